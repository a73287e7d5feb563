// Reader of the stroke stream the device sends with a print request.
// Besides not crashing and not allocating beyond what the input holds: a
// stream that reads without error writes back, reads again to the same
// bytes, and draws scaled the way the report draws it.
#include "view/paintingcontainer.h"

#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

QByteArray Written(const CPaintingContainer &strokes)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    strokes.WriteToStream(out);
    Check(out.status() == QDataStream::Ok);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size));
    QDataStream in(bytes);
    CPaintingContainer strokes;
    strokes.ReadFromStream(in);
    if (in.status() != QDataStream::Ok) {
        Check(strokes.Strokes().isEmpty());
        return 0;
    }

    // Whatever was taken comes back unchanged: colours, widths and path
    // elements bit for bit through the written bytes.
    const QByteArray written = Written(strokes);
    QDataStream again(written);
    CPaintingContainer back;
    back.ReadFromStream(again);
    Check(again.status() == QDataStream::Ok && again.atEnd());
    Check(back.Strokes().size() == strokes.Strokes().size());
    for (int i = 0; i < back.Strokes().size(); ++i) {
        const QPainterPath &path = strokes.Strokes()[i].path;
        // A path of a lone move is empty to Qt and written as such.
        if (path.isEmpty())
            Check(back.Strokes()[i].path.isEmpty());
        else
            Check(back.Strokes()[i].path == path);
    }
    Check(Written(back) == written);

    // The report's use: fitted into the remarks box.
    static QImage page(64, 48, QImage::Format_RGB32);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    strokes.DrawScaled(&painter, 2, 2, 61, 45, false);
    return 0;
}
