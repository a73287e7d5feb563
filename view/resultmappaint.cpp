// Painting of the result map and its overview, and the map's pins with
// their side file.
#include "view/resultmap.h"

#include "core/fileguard.h"
#include "core/xmlsettings.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cmath>

namespace {

const QString kPinPrefix = QStringLiteral("Pins/Pin-%1/");

// Pins further out than this lie far outside any view; keeping their
// drawing rectangles small keeps the painter's own integer maths safe.
constexpr int kMapFarAway = 1 << 20;

int Far(int v)
{
    return std::clamp(v, -kMapFarAway, kMapFarAway);
}

QString PinTemporaryName(const QString &path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

} // namespace

void CResultMap::AddPin(int viewX, int viewY, int type)
{
    CResultMapPin pin;
    pin.type = type;
    pin.x = (double(viewX) + m_scrollX) * m_scaleX;
    pin.y = (double(viewY) + m_scrollY) * m_scaleY;
    m_pins.push_back(pin);
}

void CResultMap::ClearPins()
{
    m_pins.clear();
}

bool CResultMap::SavePins(const QString &path, QString *error) const
{
    QSettings::SettingsMap map;
    for (size_t n = 0; n < m_pins.size(); ++n) {
        const QString prefix = kPinPrefix.arg(n);
        SetSettingsValue(map, prefix + QStringLiteral("x"), m_pins[n].x);
        SetSettingsValue(map, prefix + QStringLiteral("y"), m_pins[n].y);
        SetSettingsValue(map, prefix + QStringLiteral("type"), m_pins[n].type);
    }
    QByteArray doc;
    {
        QBuffer buffer(&doc);
        buffer.open(QIODevice::WriteOnly);
        WriteXmlSettings(buffer, map);
    }
    // Written beside the file and renamed over it: a full disk or a folder
    // that cannot be written leaves the stored pins as they were.
    CFileOps &ops = CFileOps::Current();
    QString temp;
    CFileOps::ECreate created = CFileOps::ECreate::NameTaken;
    for (int attempt = 0; attempt < 16 && created == CFileOps::ECreate::NameTaken; ++attempt) {
        temp = PinTemporaryName(path);
        created = ops.Create(temp, doc, error);
    }
    if (created != CFileOps::ECreate::Done) {
        if (created == CFileOps::ECreate::Failed)
            ops.Remove(temp, nullptr);
        else if (error)
            *error = QStringLiteral("No free temporary name beside %1").arg(path);
        return false;
    }
    if (!ops.Rename(temp, path, error)) {
        ops.Remove(temp, nullptr);
        return false;
    }
    ops.SyncFolder(QFileInfo(path).absolutePath());
    return true;
}

namespace {

// Opens and reads a pin file into map. False, with the reason, when a file
// is there but cannot be read whole; a missing file reads as empty.
bool ReadPinSettings(const QString &path, QSettings::SettingsMap &map, QString *error)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A document cut short could hold half a pin: a malformed file gives
    // no pins at all.
    if (!ReadXmlSettings(file, map)) {
        if (error)
            *error = QStringLiteral("not a complete pin file");
        return false;
    }
    return true;
}

} // namespace

bool CResultMap::UnreadablePinFile(const QString &path, QString *error)
{
    QSettings::SettingsMap map;
    return !ReadPinSettings(path, map, error);
}

bool CResultMap::LoadPins(const QString &path, QString *error)
{
    m_pins.clear();
    QSettings::SettingsMap map;
    if (!ReadPinSettings(path, map, error))
        return false;
    // Every pin needs its own "type" key, so the count is bounded by the
    // file's content.
    for (int n = 0;; ++n) {
        const QString prefix = kPinPrefix.arg(n);
        const int type = SettingsValue(map, prefix + QStringLiteral("type"), -1).toInt();
        if (type == -1)
            break;
        CResultMapPin pin;
        pin.type = type;
        pin.x = SettingsValue(map, prefix + QStringLiteral("x"), 0).toDouble();
        pin.y = SettingsValue(map, prefix + QStringLiteral("y"), 0).toDouble();
        // "nan" and "inf" read as numbers; like any other text that is no
        // usable position they count as 0.
        if (!std::isfinite(pin.x))
            pin.x = 0.0;
        if (!std::isfinite(pin.y))
            pin.y = 0.0;
        m_pins.push_back(pin);
    }
    return true;
}

void CResultMap::Paint(QPainter &painter, int x1, int y1, int x2, int y2, bool printing)
{
    CLockGuard guard(m_lock);
    if (printing)
        SetZoom(1.0);
    else
        m_viewRect = QRect(QPoint(x1, y1), QPoint(x2, y2));
    if (!m_image)
        return; // the view paints the map only once it has an image

    const double z = m_zoom;
    const double w = double(TruncToInt(x2 * z)) - x1 + 1;
    const double h = double(TruncToInt(y2 * z)) - y1 + 1;
    if (!printing) {
        // An empty rectangle leaves the factors the hit tests use as they were.
        if (w > 0)
            m_scaleX = m_image->width() / w;
        if (h > 0)
            m_scaleY = m_image->height() / h;
    }
    // On screen the corner only shortens the size; a printed map starts at
    // the corner of the report's graphics box instead of the page origin.
    const double left = printing ? x1 : 0;
    const double top = printing ? y1 : 0;
    const QRectF target(left - m_scrollX, top - m_scrollY, w, h);
    const QRectF source(0, 0, m_image->width(), m_image->height());
    if (printing) {
        // The image has one pixel per scan line: a PDF writer's JPEG would
        // blend neighbouring cells into colours of no material.
        painter.save();
        painter.setRenderHint(QPainter::LosslessImageRendering, true);
        painter.drawImage(target, *m_image, source);
        painter.restore();
        return;
    }
    painter.drawImage(target, *m_image, source);

    // Each phase of the blink lasts at least 500 ms; repaints decide when
    // it ends.
    const int elapsed = int(m_blink.ElapsedMs());
    if (elapsed == 0) {
        m_blinkOn = true;
        m_blink.Start();
    } else if (elapsed > 500) {
        m_blinkOn = !m_blinkOn;
        m_blink.Start();
    }
    if (m_blinkOn && m_highlight)
        painter.drawImage(target, *m_highlight, source);

    if (m_cursorX != -1 && m_cursorY != -1) {
        const int cx = m_cursorX;
        const int cy = m_cursorY;
        painter.drawRect(QRect(cx - 8, cy - 8, 16, 16));
        painter.drawLine(QPoint(cx - 12, cy), QPoint(cx + 12, cy));
        painter.drawLine(QPoint(cx, cy - 12), QPoint(cx, cy + 12));
    }

    PaintPins(painter);
}

void CResultMap::PaintPins(QPainter &painter)
{
    const QImage blue(QStringLiteral(":/img/mappin"));
    // Without the picture a square pin is assumed.
    const int h = blue.width() > 0 ? kPinWidth * blue.height() / blue.width() : kPinWidth;
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_pins.empty())
        return;
    const QImage green(QStringLiteral(":/img/mappingreen"));
    const QImage red(QStringLiteral(":/img/mappinred"));
    const QRectF source(0, 0, blue.width(), blue.height());
    for (const CResultMapPin &pin : m_pins) {
        const QImage &picture = pin.type == 1 ? green : pin.type == 2 ? red : blue;
        const double xs = pin.x / m_scaleX - m_scrollX;
        const double ys = pin.y / m_scaleY - m_scrollY;
        const int left = Far(TruncToInt(xs - kPinWidth / 2));
        if (h > ys) {
            // It would reach above the view: hang it below the tip instead.
            painter.drawImage(QRectF(left, Far(TruncToInt(ys)), kPinWidth, h),
                              picture.mirrored(false, true), source);
        } else {
            painter.drawImage(QRectF(left, Far(TruncToInt(ys - h)), kPinWidth, h), picture, source);
        }
    }
}

void CResultMap::PaintOverview(QPainter &painter, int x1, int y1, int x2, int y2)
{
    CLockGuard guard(m_lock);
    if (m_zoom == 1.0 || !m_image)
        return;
    const qint64 w = qint64(x2) - x1 + 1;
    const qint64 h = qint64(y2) - y1 + 1;
    int ow = m_overviewWidth;
    if (w <= 0 || h <= 0 || ow <= 0)
        return;
    if (double(w) / ow < 2.6)
        ow = TruncToInt(w / 2.6);
    int oh = TruncToInt(ow / (double(w) / h));
    if (ow < oh) {
        oh = ow;
        ow = TruncToInt(ow * double(w) / h);
    }
    const int vw = m_viewRect.width();
    const int vh = m_viewRect.height();
    if (ow <= 0 || oh <= 0 || vw <= 0 || vh <= 0)
        return;
    const int vx1 = m_viewRect.left();
    const int vy1 = m_viewRect.top();
    const double rx = double(vw) / ow;
    const double ry = double(vh) / oh;
    const double sx = double(m_image->width()) / ow;
    const double sy = double(m_image->height()) / oh;
    const double z = m_zoom;

    // The visible part, in box pixels.
    const double px = m_scrollX * m_scaleX / sx;
    const double py = m_scrollY * m_scaleY / sy;
    const double a = ((vw + vx1) / z) / rx - vx1;
    const double b = ((vh + vy1) / z) / ry - vy1;

    const int left = x2 - ow;
    int top = 0;
    if (px + a > ow - a && oh / 2 > py)
        top = y2 - oh; // it would cover the visible part
    const QRect box(QPoint(left, top), QPoint(left + ow - x1, top + oh - y1));

    painter.drawImage(QRectF(left, top, double(ow) - x1 + 1, double(oh) - y1 + 1), *m_image,
                      QRectF(0, 0, m_image->width(), m_image->height()));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(128, 128, 128), 2.2));
    painter.drawRect(box);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.drawRect(QRectF(left + px, top + py, a, b));
}
