#include "app/pngencoder.h"

#include <QImage>
#include <QtGlobal>

#include <png.h>

#include <csetjmp>
#include <limits>
#include <new>

namespace pngencoder {

namespace {

// Light deflate: level 3 writes files within a few per cent of level 6 on
// these pictures in half its time.
constexpr int kDeflateLevel = 3;

void AppendToArray(png_structp png, png_bytep data, png_size_t length)
{
    auto *out = static_cast<QByteArray *>(png_get_io_ptr(png));
    bool appended = length <= png_size_t(std::numeric_limits<int>::max() - out->size());
    if (appended) {
        try {
            out->append(reinterpret_cast<const char *>(data), int(length));
        } catch (const std::bad_alloc &) {
            appended = false;
        }
    }
    // Outside the handler: the jump must not leave an exception open.
    if (!appended)
        png_error(png, "out of memory");
}

void NoFlush(png_structp) {}

// Everything between setjmp and the end lives in C structures or outside
// this function: a longjmp from libpng skips no destructor.
bool EncodeRows(const QImage &image, bool alpha, QByteArray *out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToArray, NoFlush);
    png_set_compression_level(png, kDeflateLevel);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    // Each pixel is one 32-bit word 0xAARRGGBB in memory order.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
#else
    if (alpha)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
#endif
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray Encode(const QImage &image)
{
    if (image.isNull())
        return QByteArray();
    const bool alpha = image.hasAlphaChannel();
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage pixels = image.format() == format ? image : image.convertToFormat(format);
    if (pixels.isNull())
        return QByteArray();
    QByteArray out;
    // Most of these pictures shrink to a tenth or less.
    out.reserve(int(qMin<qint64>(pixels.sizeInBytes() / 8 + 1024, 64 << 20)));
    if (!EncodeRows(pixels, alpha, &out))
        return QByteArray();
    return out;
}

} // namespace pngencoder
