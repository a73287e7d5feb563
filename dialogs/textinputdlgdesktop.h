#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class QTextInputDlgDesktop;
}

// One line of text on the desktop: a prompt, a line edit (optionally hidden)
// and optionally one check box. Callers use the static GetText and
// GetTextWithOption, which go through CUiServices; RunText and
// RunTextWithOption show the dialog itself.
class QTextInputDlgDesktop : public QDialog
{
    Q_OBJECT

public:
    explicit QTextInputDlgDesktop(QWidget *parent = nullptr);
    ~QTextInputDlgDesktop() override;

    // true when confirmed; text is handed back also after a cancel.
    static bool GetText(const QString &prompt, QString &text, QWidget *parent, int maxLength,
                        bool hidden);
    // option is read and written only when optionCaption is not empty, and
    // written only on a confirmation.
    static bool GetTextWithOption(const QString &prompt, QString &text,
                                  const QString &optionCaption, bool &option, QWidget *parent,
                                  int maxLength);

    static bool RunText(const QString &prompt, QString &text, QWidget *parent, int maxLength,
                        bool hidden);
    static bool RunTextWithOption(const QString &prompt, QString &text,
                                  const QString &optionCaption, bool &option, QWidget *parent,
                                  int maxLength);

    void SetText(const QString &text);
    void SetPasswordMode(bool hidden);

    // For tests and the pictures.
    Ui::QTextInputDlgDesktop *Form() const { return ui.get(); }

private:
    void Prepare(const QString &prompt, const QString &text, int maxLength);

    std::unique_ptr<Ui::QTextInputDlgDesktop> ui;
};
