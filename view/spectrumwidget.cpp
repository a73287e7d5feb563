// Spectrum view: construction, settings, value ranges and the value scale,
// and the info-label text updates.
#include "view/spectrumwidget.h"

#include "core/spectrumcontainer.h"

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Weight value as captions have always passed it (not a named weight).
constexpr int kCaptionWeight = 500;
constexpr int kReportFontSize = 10;

// Screen coordinates far outside any device; keeps conversions to int and
// the painter's own integer maths safe for values far off the range.
constexpr double kPlotFarAway = 1 << 20;

} // namespace

QSpectrumWidget::QSpectrumWidget(QWidget *parent)
    : QWidget(parent)
{
    // With the bottom right corner at -1 both rectangles start out empty, with width and height 0.
    m_lastScreenRect = QRect(QPoint(0, 0), QPoint(-1, -1));
    m_mapViewRect = QRect(QPoint(0, 0), QPoint(-1, -1));
    m_scale.offset = 0;
    m_scale.size = 0;

    QPalette pal = palette();
    pal.setColor(QPalette::All, QPalette::Window, Qt::white);
    setPalette(pal);
    // Inside a parent the framework paints the window colour only for a
    // widget that fills its own background.
    setAutoFillBackground(true);

    busyImage = FaintImage(QImage(QStringLiteral(":/img/waitsmall")));
    upImage = StatusImage(QImage(QStringLiteral(":/img/up")));
    downImage = StatusImage(QImage(QStringLiteral(":/img/down")));
    checkImage = StatusImage(QImage(QStringLiteral(":/img/ok")));

    SetDisplayMode(NormalizedValues);

    reportFont.setPointSize(kReportFontSize);
    setMouseTracking(true);
}

QSpectrumWidget::~QSpectrumWidget() = default;

QImage QSpectrumWidget::FaintImage(const QImage &image)
{
    if (image.isNull())
        return image;
    // ARGB32 keeps colours unmultiplied by alpha, so lowering the alpha alone is enough. An alpha
    // of 255 becomes 50, one of 30 stays.
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            if (qAlpha(p) > kBusyImageAlpha)
                line[x] = qRgba(qRed(p), qGreen(p), qBlue(p), kBusyImageAlpha);
        }
    }
    return out;
}

QImage QSpectrumWidget::StatusImage(const QImage &image)
{
    if (image.isNull())
        return image;
    return image.scaledToWidth(kStatusImageWidth, Qt::SmoothTransformation);
}

bool QSpectrumWidget::IsGuiThread()
{
    // Without an application object there is no GUI thread to compare with; the answer is false
    // and repaint requests do nothing.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void QSpectrumWidget::RepaintInGuiThread()
{
    if (IsGuiThread())
        repaint();
}

// Both ranges are stored, but only the one of the current display mode becomes the full range of
// the scale; the other waits until SetDisplayMode comes back here. A call also ends auto scaling.
// Unless keepAutoRange is set, the zoom range returns to the last measured data range.
void QSpectrumWidget::SetValueRange(int rawLow, int rawHigh, float normLow, float normHigh,
                                    bool keepAutoRange)
{
    m_autoScale = false;
    m_scale.zoomed = false;
    m_rawLow = rawLow;
    m_rawHigh = rawHigh;
    m_normLow = normLow;
    m_normHigh = normHigh;
    if (m_displayMode == RawValues) {
        m_scale.fullLow = float(rawLow);
        m_scale.fullHigh = float(rawHigh);
    } else if (m_displayMode == NormalizedValues) {
        m_scale.fullLow = normLow;
        m_scale.fullHigh = normHigh;
    }
    if (!keepAutoRange) {
        m_scale.zoomLow = m_dataMin;
        m_scale.zoomHigh = m_dataMax;
    }
    RepaintInGuiThread();
}

void QSpectrumWidget::SetDisplayMode(int mode)
{
    // The mode is stored first because SetValueRange picks the range by it. Passing the stored
    // limits back leaves them as they are but ends auto scaling.
    m_displayMode = mode;
    SetValueRange(m_rawLow, m_rawHigh, m_normLow, m_normHigh, false);
    RepaintInGuiThread();
}

void QSpectrumWidget::SetRawMaximum(int value)
{
    m_rawMaximum = value;
    SetDisplayMode(m_displayMode);
}

// Takes the data range as last measured and does not measure it; AutoScale does that and, while
// the mode is on, carries new limits into the scale.
void QSpectrumWidget::SetAutoScale(bool on)
{
    m_autoScale = on;
    m_scale.zoomed = on;
    m_scale.zoomLow = m_dataMin;
    m_scale.zoomHigh = m_dataMax;
    RepaintInGuiThread();
}

void QSpectrumWidget::AutoScale()
{
    if (!spectrumList)
        return;
    float minimum = 0.0f;
    float maximum = 0.0f;
    if (m_displayMode == RawValues)
        spectrumList->GetRawRange(&minimum, &maximum);
    else
        spectrumList->GetNormalizedRange(&minimum, &maximum);
    // Stored even with auto scaling off, since DataRangePercent and a later SetAutoScale use it.
    m_dataMin = minimum;
    m_dataMax = maximum;
    if (m_autoScale) {
        m_scale.zoomLow = minimum;
        m_scale.zoomHigh = maximum;
    }
}

void QSpectrumWidget::GetDataRange(float *minimum, float *maximum) const
{
    if (minimum)
        *minimum = m_dataMin;
    if (maximum)
        *maximum = m_dataMax;
}

float QSpectrumWidget::DataRangePercent() const
{
    float lo = 0.0f;
    float hi = 0.0f;
    m_scale.GetRange(&lo, &hi);
    // An empty shown range counts as 1, as in the value mapping, so the
    // answer is a number and never a division by zero.
    float span = hi - lo;
    if (span == 0.0f)
        span = 1.0f;
    // The data range loses its fraction before the division: 1500.7 in a shown range of 3000 gives
    // 50 percent, and a data range between 0 and 1 gives 0. One that is infinite or NaN counts as
    // 0.
    const float range = m_dataMax - m_dataMin;
    const float whole = std::isfinite(range) ? std::trunc(range) : 0.0f;
    return whole * 100.0f / span;
}

// Larger values lie higher, since screen y grows downwards; a positive scale offset, in pixels,
// moves the result further up. For a range of 0 to 100, size 200, offset 0 and top 10, the value
// 25 gives 200 - 50 = 150, so y is 160.
int QSpectrumWidget::ValueToY(float value, int top) const
{
    float lo = 0.0f;
    float hi = 0.0f;
    m_scale.GetRange(&lo, &hi);
    float span = hi - lo;
    if (span == 0.0f)
        span = 1.0f;
    const float size = float(m_scale.size);
    const float y = size - ((value - lo) * size / span + float(m_scale.offset));
    // NaN is caught first: comparisons with it fail, so the clamp below would turn it into the far
    // limit.
    if (std::isnan(y))
        return top + m_scale.size; // NaN: where the range minimum lies
    const double clamped = std::max(-kPlotFarAway, std::min(kPlotFarAway, double(y)));
    return top + int(std::trunc(clamped));
}

void QSpectrumWidget::SetCaption(Caption &caption, const QString &text, const QColor &color,
                                 int pointSize)
{
    caption.text = text;
    caption.color = color;
    caption.pointSize = pointSize;
    caption.font = QFont(QStringLiteral("Arial"), pointSize, kCaptionWeight);
    RepaintInGuiThread();
}

void QSpectrumWidget::SetCenterCaption(const QString &text, const QColor &color, int pointSize)
{
    SetCaption(m_centerCaption, text, color, pointSize);
}

void QSpectrumWidget::SetTopCaption(const QString &text, const QColor &color, int pointSize)
{
    SetCaption(m_topCaption, text, color, pointSize);
}

bool QSpectrumWidget::SetInfoText(int id, const QString &text)
{
    bool changed = false;
    if (CInfoLabel *label = FindLabel(id)) {
        // Compared before the new text is stored. A pending resend counts as a change even for
        // equal text and is cleared here, so it is reported once. An unknown id returns false.
        changed = text != label->text ? true : label->resend;
        label->resend = false;
        label->text = text;
        label->timeoutMs = 0;
    }
    RepaintInGuiThread();
    return changed;
}

bool QSpectrumWidget::SetInfoText(int id, const QString &text, bool repaint, int timeoutMs)
{
    // SetText decides whether the label changed; a repaint then follows only for a change and on
    // request, while the overload above asks for one either way.
    const bool changed = SetText(id, text, timeoutMs);
    if (changed && repaint)
        RepaintInGuiThread();
    return changed;
}
