#include "dialogs/screenmessage.h"

#include "core/timersource.h"
#include "ui_screenmessage.h"

#include <QDialogButtonBox>
#include <QLayout>

CScreenMessage::CScreenMessage(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::CScreenMessage>())
{
    ui->setupUi(this);
}

CScreenMessage::~CScreenMessage() = default;

int CScreenMessage::ShowMessage(const QString &text, int timeout, int buttons)
{
    CScreenMessage msg;
    msg.ui->lblMessage->setText(text);
    msg.SetTimeout(timeout);
    msg.ui->buttonBox->setStandardButtons(QDialogButtonBox::StandardButtons(QFlag(buttons)));
    msg.GrowToText();
    // A title bar without close, minimise or maximise buttons.
    msg.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    return msg.exec();
}

void CScreenMessage::ShowModeless(const QString &text, int timeout)
{
    SetText(text);
    if (timeout != 0) {
        SetTimeout(timeout);
    } else if (text.isEmpty()) {
        hide();
        return;
    }
    ui->buttonBox->clear();
    // Inverted, not set: successive calls alternate between full screen and
    // the normal size.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
    // Back at its own size, which an earlier, shorter text set.
    GrowToText();
    show();
    // The caller may keep the event loop busy; the text must be visible now.
    update();
    repaint();
}

void CScreenMessage::SetText(const QString &text)
{
    ui->lblMessage->setText(text);
    GrowToText();
    ui->lblMessage->repaint();
}

void CScreenMessage::GrowToText()
{
    // A top-level window's minimum size ignores the height a wrapped label
    // needs at its width, so a second line would be cut off at the bottom.
    // Also when full screen is asked: a window manager may not give it, and
    // a window it gave is taller than any text needs.
    ensurePolished();
    const int needed = layout() ? layout()->minimumHeightForWidth(width()) : -1;
    if (needed <= height())
        return;
    // A resize drops the full-screen state, which the next text flips.
    const Qt::WindowStates state = windowState();
    resize(width(), needed);
    if (windowState() != state)
        setWindowState(state);
}

void CScreenMessage::SetTimeout(int timeout)
{
    m_timeout = timeout;
    if (timeout != 0)
        CTimerSource::Current().SingleShot(timeout, this, [this] { TimoutSlot(); });
}

void CScreenMessage::TimoutSlot()
{
    if (m_timeout != 0)
        reject();
}

void CScreenMessage::on_buttonBox_accepted()
{
    accept();
}

void CScreenMessage::on_buttonBox_rejected()
{
    reject();
}

void CScreenMessage::on_buttonBox_clicked(QAbstractButton *)
{
}
