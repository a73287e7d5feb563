/*
 * Checks the icons in the compiled resources from two sides. One test reads the sources of three
 * folders at run time and makes a row of each icon name it finds, so the source tree must still
 * lie where the test was compiled. Another walks the resource folder itself and looks for blank or
 * equal pictures, and the last compares a fixed table of off and on pairs. The tests judge
 * pictures as Render() draws them at 32 by 32, and initTestCase() sets up the resources before the
 * first of them.
 */
#include "tests/support/widgets/widgettest.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QIcon>
#include <QRegularExpression>
#include <QtTest>
#include <map>

namespace ZERAK_TEST_UNIT {

namespace {

// The source tree, found from this file's own path (tests/app/).
QString SourceRoot()
{
    return QFileInfo(QStringLiteral(__FILE__))
        .absoluteDir()
        .absoluteFilePath(QStringLiteral("../.."));
}

// Every ":/img/..." name written in the sources of the layers that show
// icons, with the files that use it.
std::map<QString, QStringList> UsedResourceNames()
{
    std::map<QString, QStringList> used;
    // The group leaves out the prefix, so ":/img/res/zerakwqm.ico" is stored as
    // "res/zerakwqm.ico". The text is not parsed as C++: a name in a comment counts too, while a
    // bare ":/img/" joined to a variable gives no match, as at least one character must follow.
    const QRegularExpression name(QStringLiteral(":/img/([A-Za-z0-9_.\\-/]+)"));
    for (const char *folder : {"app", "dialogs", "view"}) {
        QDirIterator it(SourceRoot() + QLatin1Char('/') + QLatin1String(folder),
                        {"*.cpp", "*.h", "*.ui"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = name.globalMatch(text); m.hasNext();) {
                // The index operator makes an empty list at the first sight of a name. One file
                // may write the same name many times, hence the check before adding it.
                QStringList &files = used[m.next().captured(1)];
                const QString rel = QDir(SourceRoot()).relativeFilePath(file.fileName());
                if (!files.contains(rel))
                    files << rel;
            }
        }
    }
    return used;
}

QImage Render(const QString &path, int size)
{
    // The fixed format makes the bytes of two renders comparable. A picture that cannot be drawn
    // comes back as a null image, which the callers test for.
    return QIcon(path).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with alpha above 64 of 255, so faint edges do not make a picture count as drawn. A
// null image has no rows and gives 0.
int OpaquePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 64 ? 1 : 0;
    return n;
}

} // namespace

class TestMainFormIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void everyUsedNameResolves_data();
    void everyUsedNameResolves();
    void iconsAreDistinguishable();
    void onOffPairsDiffer_data();
    void onOffPairsDiffer();
};

void TestMainFormIcons::everyUsedNameResolves_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("usedIn");
    const std::map<QString, QStringList> used = UsedResourceNames();
    // The main form alone names about a hundred; far fewer means the walk
    // missed the sources.
    QVERIFY2(used.size() >= 100, qPrintable(QString::number(used.size())));
    // These two names show that the pattern keeps slashes, dots and underscores; a narrower one
    // would cut them short.
    QVERIFY(used.count(QStringLiteral("res/zerakwqm.ico")));
    QVERIFY(used.count(QStringLiteral("engine_on")));
    for (const auto &entry : used)
        QTest::newRow(qPrintable(entry.first))
            << QStringLiteral(":/img/") + entry.first << entry.second.join(QLatin1Char(' '));
}

void TestMainFormIcons::everyUsedNameResolves()
{
    QFETCH(QString, path);
    QFETCH(QString, usedIn);
    QVERIFY2(QFile::exists(path), qPrintable(usedIn));
    QVERIFY2(!QIcon(path).isNull(), qPrintable(usedIn));
    // An icon made from a file name loads the file only when needed, so a non-null icon does not
    // prove that the picture can be read. Rendering it does.
    const QImage image = Render(path, 32);
    QVERIFY2(!image.isNull(), qPrintable(usedIn));
    QVERIFY2(!QImage(path).isNull(), qPrintable(usedIn)); // the view loads some as images
}

void TestMainFormIcons::iconsAreDistinguishable()
{
    // No two names share a picture, and none is blank.
    std::map<QByteArray, QString> seen;
    // Offenders are gathered and checked after the loop, so one run names them all.
    QStringList same, blank;
    int count = 0;
    for (QDirIterator it(QStringLiteral(":/img"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        ++count;
        const QImage image = Render(path, 32);
        if (OpaquePixels(image) < 20)
            blank << path;
        // The key is a deep copy of the pixels, so it outlives the image. Only byte-equal renders
        // count as the same picture.
        QByteArray key(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
        auto found = seen.find(key);
        if (found != seen.end())
            same << found->second + QLatin1Char('=') + path;
        else
            seen.emplace(key, path);
    }
    QVERIFY2(count >= 100, qPrintable(QString::number(count)));
    QVERIFY2(same.isEmpty(), qPrintable(same.join(QLatin1Char(' '))));
    QVERIFY2(blank.isEmpty(), qPrintable(blank.join(QLatin1Char(' '))));
}

void TestMainFormIcons::onOffPairsDiffer_data()
{
    // The pairs shown for the unchecked and the checked state: each must look
    // clearly different, not only in a few pixels.
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("on");
    const char *pairs[][2] = {{"play", "pause"},
                              {"circular", "single"},
                              {"filter", "filtera"},
                              {"spec_nir", "spec_measure"},
                              {"laser", "messkopf"},
                              {"dummy", "check_active"},
                              {"engine_off", "engine_on"},
                              {"pls", "calcnet"},
                              {"move", "move_on"},
                              {"lightoff", "lighton"},
                              {"lasertoggleoff", "lasertoggle"},
                              {"sound_off", "sound_on"},
                              {"link", "linkr"}};
    for (const auto &p : pairs)
        QTest::addRow("%s/%s", p[0], p[1])
            << QString::fromLatin1(p[0]) << QString::fromLatin1(p[1]);
}

void TestMainFormIcons::onOffPairsDiffer()
{
    QFETCH(QString, off);
    QFETCH(QString, on);
    const QImage a = Render(QStringLiteral(":/img/") + off, 32);
    const QImage b = Render(QStringLiteral(":/img/") + on, 32);
    QVERIFY(!a.isNull() && !b.isNull());
    int differing = 0, drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // The four channel differences are added, giving 0 to 1020. A change of 24 in each
            // channel sums to 96 and does not count yet; black to opaque white gives 765 and does.
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q))
                          + qAbs(qBlue(p) - qBlue(q)) + qAbs(qAlpha(p) - qAlpha(q));
            differing += d > 96 ? 1 : 0;
            // A pixel drawn in either picture counts, so with 300 drawn pixels at least 100 must
            // differ.
            drawn += qMax(qAlpha(p), qAlpha(q)) > 64 ? 1 : 0;
        }
    // At least a third of what either draws changes: more than a small badge.
    QVERIFY2(differing * 3 >= drawn,
             qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(drawn)));
}

#include "tst_mainformicons.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainFormIcons)
