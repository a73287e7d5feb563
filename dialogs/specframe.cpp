/*
 * Draws a spectrum slot's caption button, times its tool tip and builds the frame that holds it.
 * The button swallows the framework's tool tip event and shows the tip on the first mouse move
 * instead; one flag, set again when the mouse leaves, keeps later moves from repeating it.
 * Painting lets the style draw the bare face, then adds the curve sample and the texts.
 */
#include "dialogs/specframe.h"

#include "ui_specframe.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QToolTip>

namespace {

// Frames are numbered in the order the process builds them.
unsigned g_frameCount = 0;

void HideToolTip()
{
    // An empty text makes QToolTip hide the tip on show.
    QToolTip::showText(QPoint(0, 0), QString());
}

} // namespace

CSpecBtn::CSpecBtn(QWidget *parent)
    : QToolButton(parent)
{
    // Without tracking, move events come only while a mouse button is held, and hovering would
    // show no tip.
    setMouseTracking(true);
}

void CSpecBtn::testSlot()
{
    HideToolTip();
}

bool CSpecBtn::event(QEvent *e)
{
    // The framework's delayed tool tip never shows; mouseMoveEvent shows
    // ours at once.
    if (e->type() == QEvent::ToolTip)
        return false;
    return QWidget::event(e);
}

void CSpecBtn::mouseMoveEvent(QMouseEvent *e)
{
    QToolButton::mouseMoveEvent(e);
    m_lastMousePos = e->globalPos();
    if (m_toolTipPending) {
        m_toolTipPending = false;
        QToolTip::showText(m_lastMousePos, toolTip(), this);
    }
}

void CSpecBtn::leaveEvent(QEvent *e)
{
    QToolButton::leaveEvent(e);
    m_toolTipPending = true;
    HideToolTip();
}

void CSpecBtn::paintEvent(QPaintEvent *)
{
    const QRect g = geometry();
    const int top = g.top();
    const int right = g.right();

    QPainter p(this);
    p.save();
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QString text = opt.text;
    // Taken out so that the style draws no text of its own over the parts placed below.
    opt.text.clear();
    style()->drawComplexControl(QStyle::CC_ToolButton, &opt, &p, this);
    p.setPen(QPen(color, 3.0, penStyle));
    p.drawLine(5, height() - 5, width() - 5, height() - 5);
    p.restore();

    // Empty parts keep their place: "a", two tabs and "b" give three parts, so b still goes to the
    // right.
    const QStringList parts = text.split(QLatin1Char('\t'), Qt::KeepEmptyParts);
    const QRect r(5, top, right - 9, height() - 7);
    switch (parts.size()) {
    case 0:
    case 1:
        p.drawText(r, Qt::AlignCenter, text);
        break;
    case 2:
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, parts[0]);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, parts[1]);
        break;
    case 3:
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, parts[0]);
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, parts[1]);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, parts[2]);
        break;
    default:
        break; // more parts than places
    }
}

QSpecFrame::QSpecFrame(QWidget *parent)
    : QFrame(parent)
    , ui(std::make_unique<Ui::QSpecFrame>())
{
    ui->setupUi(this);
    // The first frame shows 0, the next 1; destroying a frame does not free its number.
    ui->spcbtn->setText(QString::number(g_frameCount));
    ++g_frameCount;
}

QSpecFrame::~QSpecFrame() = default;
