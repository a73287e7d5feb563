// Renders one SVG picture into a square PNG or ICO file for the compiled-in
// resources: zerak_mkicon <output.png|output.ico> <input.svg> <size>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: zerak_mkicon <output.png|output.ico> <input.svg> <size>\n");
        return 2;
    }
    // The application object gives the image writer its plugin folders (ICO).
    QCoreApplication app(argc, argv);
    const QString output = QString::fromLocal8Bit(argv[1]);
    const QString input = QString::fromLocal8Bit(argv[2]);
    bool ok = false;
    const int size = QByteArray(argv[3]).toInt(&ok);
    if (!ok || size < 1 || size > 1024) {
        std::fprintf(stderr, "zerak_mkicon: bad size %s\n", argv[3]);
        return 2;
    }
    QSvgRenderer renderer(input);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "zerak_mkicon: cannot read %s\n", argv[2]);
        return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QImageWriter writer(output, output.endsWith(QLatin1String(".ico")) ? "ico" : "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "zerak_mkicon: cannot write %s: %s\n", argv[1],
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
