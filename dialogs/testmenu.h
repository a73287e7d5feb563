#pragma once

#include <QDialog>
#include <QSignalMapper>
#include <memory>

class CBeeper;
class CVeskConf;
class QPushButton;

namespace Ui {
class CTestMenu;
}

// The device's full-screen service menu: six service operations of the
// target (the main window) and Cancel. The light button is a toggle kept in
// "LightOn".
class CTestMenu : public QDialog
{
    Q_OBJECT

public:
    // target receives the operations; it defaults to parent.
    CTestMenu(QWidget *parent, CBeeper *beeper, QObject *target = nullptr);
    ~CTestMenu() override;

    // Shows every toggle's stored state and the menu full screen; returns
    // at once.
    void Open(CVeskConf *settings);
    void AddButton(QPushButton *button);

    // For tests and the pictures.
    Ui::CTestMenu *Form() const { return ui.get(); }

private slots:
    void buttonClicked(QWidget *widget);
    void on_btnCancel_clicked();

private:
    std::unique_ptr<Ui::CTestMenu> ui;
    CBeeper *m_beeper;
    CVeskConf *m_settings = nullptr;
    QSignalMapper m_mapper;
};
