#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class CAboutDialog;
}

// The desktop about box: name, icon and version of the program, the maker's
// notice and a pane with what is known of the connected device.
class CAboutDialog : public QDialog
{
    Q_OBJECT

public:
    static const char *const kVersion; // "3.3.6.0"

    explicit CAboutDialog(QWidget *parent = nullptr);
    ~CAboutDialog() override;

    // Replaces the device pane's content.
    void SetDeviceInfo(const QString &text);

    // The device pane's text: the device's information text without its
    // trailing line feeds, then "Device: sNN" when the device told its
    // number; "unknown" when neither says anything. A number that does not
    // read as a non-negative integer tells nothing.
    static QString DeviceText(const QString &deviceInfo, const QString &deviceNumber);

    // For tests and the pictures.
    Ui::CAboutDialog *Form() const { return ui.get(); }

private:
    std::unique_ptr<Ui::CAboutDialog> ui;
};
