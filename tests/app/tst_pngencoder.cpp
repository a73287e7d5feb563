// The window's PNG encoder: whatever the image's format, the file reads
// back to the same pixels, opaque images without an alpha channel.
#include "app/pngencoder.h"

#include <QImage>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Every pixel different from its neighbours, so that a channel swap, a
// shifted row or a lost column shows.
QImage Noise(int w, int h, QImage::Format format, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y,
                           qRgba((x * 37 + y) % 256, (y * 91 + 7) % 256, (x * y + 13) % 256,
                                 translucent ? (x * 5 + y * 3) % 256 : 255));
    return image.convertToFormat(format);
}

} // namespace

class TestPngEncoder : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void nullImage();
};

void TestPngEncoder::roundTrip_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<bool>("alpha");
    QTest::newRow("opaque rgb32") << Noise(333, 17, QImage::Format_RGB32, false) << false;
    QTest::newRow("opaque argb32") << Noise(64, 48, QImage::Format_ARGB32, false) << true;
    QTest::newRow("translucent argb32") << Noise(101, 9, QImage::Format_ARGB32, true) << true;
    QTest::newRow("premultiplied") << Noise(50, 50, QImage::Format_ARGB32_Premultiplied, true)
                                   << true;
    QTest::newRow("rgb888") << Noise(77, 3, QImage::Format_RGB888, false) << false;
    QTest::newRow("grayscale") << Noise(40, 40, QImage::Format_Grayscale8, false) << false;
    QTest::newRow("one pixel") << Noise(1, 1, QImage::Format_RGB32, false) << false;
    QImage flat(1175, 800, QImage::Format_RGB32);
    flat.fill(Qt::white);
    QTest::newRow("white picture") << flat << false;
}

void TestPngEncoder::roundTrip()
{
    QFETCH(QImage, image);
    QFETCH(bool, alpha);
    const QByteArray png = pngencoder::Encode(image);
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    QImage read;
    QVERIFY(read.loadFromData(png, "png"));
    QCOMPARE(read.size(), image.size());
    QCOMPARE(read.hasAlphaChannel(), alpha);
    // Compared as straight ARGB: premultiplied pixels are converted once,
    // on the way in, exactly as the reference here is.
    const QImage expected = image.convertToFormat(QImage::Format_ARGB32);
    const QImage actual = read.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 instead of %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(actual.pixel(x, y), 8, 16)
                                     .arg(expected.pixel(x, y), 8, 16)));
}

void TestPngEncoder::nullImage()
{
    QCOMPARE(pngencoder::Encode(QImage()), QByteArray());
}

#include "tst_pngencoder.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestPngEncoder)
