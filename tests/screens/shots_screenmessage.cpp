/*
 * Builds two message windows, a yes/no question and a notice without buttons, through one helper
 * that sets the text, the buttons and the window frame.
 */
#include "dialogs/screenmessage.h"
#include "tests/screens/screens.h"
#include "ui_screenmessage.h"

#include <QDialogButtonBox>

namespace ZERAK_SCREEN_UNIT {

// Dressed the way ShowMessage dresses its window.
std::unique_ptr<QWidget> Message(const QString &text, QDialogButtonBox::StandardButtons buttons)
{
    auto msg = std::make_unique<CScreenMessage>();
    msg->SetText(text);
    msg->Form()->buttonBox->setStandardButtons(buttons);
    // CustomizeWindowHint turns off the default title bar extras, so just the title is asked for
    // and no close button.
    msg->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    return msg;
}

ZERAK_SCREEN("screenmessage_question", [] {
    return Message(QStringLiteral("File already exists! Overwrite?"),
                   QDialogButtonBox::Yes | QDialogButtonBox::No);
});

ZERAK_SCREEN("screenmessage_notice", [] {
    return Message(QStringLiteral("Spectrum is empty!"), QDialogButtonBox::NoButton);
});

} // namespace ZERAK_SCREEN_UNIT
