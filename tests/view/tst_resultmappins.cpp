// The map's pins: where AddPin puts them, and the pin side file that lies
// beside every measurement file.
#include "core/xmlsettings.h"
#include "tests/support/faultyfileops.h"
#include "view/resultmap.h"

#include <QDir>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// 400 x 400 map image shown in a 400 x 400 view: scale factors 1.
void Map400(CResultMap &map)
{
    // QVERIFY returns only from this helper, so a failure here is recorded but the calling test
    // still runs on.
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    map.AddPoint(1, Qt::red, 100, 1100, 0, 1200, nullptr);
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
}

// Paints into an off-screen image so that the map learns its view rectangle, from which the scale
// factors follow. Both corners are inclusive: x2 = 799 means a view 800 wide, and a 400-column
// image in it gives 400 / 800 = 0.5.
void ScreenPaint(CResultMap &map, int x2, int y2)
{
    QImage target(x2 + 1, y2 + 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    map.Paint(painter, 0, 0, x2, y2, false);
}

// Returns the full path, or an empty string if the file cannot be opened or is written short.
// Opening with WriteOnly truncates, so a name can be used again by the next data row. The file is
// closed on return, before the caller loads it.
QString WriteFile(const QTemporaryDir &dir, const char *name, const QByteArray &text)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return QString();
    return path;
}

// The pin elements are pasted in unescaped, so a caller can pass them in any order, with gaps or
// with odd values.
QByteArray PinFile(const QByteArray &pins)
{
    return "<?xml version=\"1.0\"?>\n<Settings><Pins>" + pins + "</Pins></Settings>\n";
}

// A null argument leaves its element out altogether. PinXml(0, "2", QByteArray(), QByteArray())
// gives a Pin-0 that holds only a type of 2.
QByteArray PinXml(int n, const QByteArray &type, const QByteArray &x, const QByteArray &y)
{
    const QByteArray tag = "Pin-" + QByteArray::number(n);
    QByteArray out = "<" + tag + ">";
    if (!type.isNull())
        out += "<type>" + type + "</type>";
    if (!x.isNull())
        out += "<x>" + x + "</x>";
    if (!y.isNull())
        out += "<y>" + y + "</y>";
    return out + "</" + tag + ">";
}

// The fields start with the type, while AddPin takes it last: AddPin(10, 20, 2) is expected as {2,
// 10, 20}.
struct ExpectedPin
{
    int type;
    double x, y;
};

// Compares the doubles exactly, without a tolerance, so expected positions must be written with
// the same arithmetic or as values that survive the trip through text.
bool operator==(const CResultMapPin &a, const ExpectedPin &b)
{
    return a.type == b.type && a.x == b.x && a.y == b.y;
}

// Text for failure messages; a pin of type 1 at 2, 3 reads as 1@(2,3).
QString Describe(const std::vector<CResultMapPin> &pins)
{
    QStringList out;
    for (const CResultMapPin &p : pins)
        out << QStringLiteral("%1@(%2,%3)").arg(p.type).arg(p.x).arg(p.y);
    return out.join(QLatin1Char(' '));
}

} // namespace

} // namespace ZERAK_TEST_UNIT
// The macro specialises a Qt template and must stand at global scope, so the namespace is closed
// around it. Without it the vector could not be a test data column.
Q_DECLARE_METATYPE(QVector<ZERAK_TEST_UNIT::ExpectedPin>)
namespace ZERAK_TEST_UNIT {

class TestResultMapPins : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the other slots and skips them all if it fails, so they can rely on
    // the folder.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void addPinStoresTheImagePosition();
    void pinFileHoldsThePinsInListOrder();
    void elevenPinsLoadInNumericOrder();
    void loadPins_data();
    void loadPins();
    void savePinsReportsFailure_data();
    void savePinsReportsFailure();

private:
    // Shared by the tests of this class and removed with its contents at the end. Tests therefore
    // use file names of their own, and none.meta must never be created.
    QTemporaryDir m_dir;
};

// A pin is stored as (view position + scroll) * scale factor. The first one is 100 * 0.5 = 50 and
// 50 * 2 = 100, and it must stay so after the later zoom and scroll.
void TestResultMapPins::addPinStoresTheImagePosition()
{
    CResultMap map;
    Map400(map);
    ScreenPaint(map, 799, 199); // scale factors 0.5 and 2
    map.AddPin(100, 50, 2);
    // The scaled image measures zoom * (view size - 1) + 1: 2 * 799 + 1 = 1599 across and 2 * 199
    // + 1 = 399 down. With scroll 40, 60 the view position 10, 20 becomes 50, 80 before scaling.
    map.SetZoom(2.0); // scale factors 400/1599 and 400/399
    map.SetScroll(40, 60);
    map.AddPin(10, 20, 7);
    QCOMPARE(int(map.Pins().size()), 2);
    // The parentheses around the braces keep the preprocessor from taking the commas for macro
    // argument separators.
    QVERIFY(map.Pins()[0] == (ExpectedPin{2, 50.0, 100.0}));
    QVERIFY(map.Pins()[1] == (ExpectedPin{7, 50 * (400.0 / 1599), 80 * (400.0 / 399)}));
    map.ClearPins();
    QVERIFY(map.Pins().empty());
}

// Follows one file through its life: saved, read as plain settings, checked as raw text, loaded
// into another map and then overwritten by an empty list.
void TestResultMapPins::pinFileHoldsThePinsInListOrder()
{
    CResultMap map;
    Map400(map);
    ScreenPaint(map, 399, 399);
    map.AddPin(10, 20, 2);
    map.AddPin(300, 5, 0);
    map.AddPin(7, 390, 1);
    const QString path = m_dir.filePath(QStringLiteral("three.msr.meta"));
    QVERIFY(map.SavePins(path));

    QSettings::SettingsMap stored;
    QVERIFY(LoadXmlSettings(stored, path));
    QSettings::SettingsMap expected;
    const ExpectedPin pins[] = {{2, 10, 20}, {0, 300, 5}, {1, 7, 390}};
    for (int n = 0; n < 3; ++n) {
        const QString prefix = QStringLiteral("Pins/Pin-%1/").arg(n);
        expected.insert(prefix + "type", QString::number(pins[n].type));
        // QString::number writes 10.0 as "10", the form the file is expected to hold.
        expected.insert(prefix + "x", QString::number(pins[n].x));
        expected.insert(prefix + "y", QString::number(pins[n].y));
    }
    QCOMPARE(stored, expected); // nothing else in the file

    // The settings map is sorted by key and cannot show the order of elements in the file, so that
    // is checked in the raw text.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("<Settings>"));
    const int pin0 = text.indexOf("<Pin-0>");
    // If the pin element is absent, pin0 is -1 and this fails too, since indexOf never returns
    // less than -1.
    QVERIFY(pin0 > text.indexOf("<Pins>"));
    QVERIFY(text.indexOf("<type>", pin0) < text.indexOf("<x>", pin0));
    QVERIFY(text.indexOf("<x>", pin0) < text.indexOf("<y>", pin0));

    CResultMap back;
    back.AddPin(1, 1, 1); // replaced by the file's pins
    back.LoadPins(path);
    QCOMPARE(int(back.Pins().size()), 3);
    for (int n = 0; n < 3; ++n)
        QVERIFY2(back.Pins()[size_t(n)] == pins[n], qPrintable(Describe(back.Pins())));

    // Saving again rewrites the file completely.
    map.ClearPins();
    QVERIFY(map.SavePins(path));
    QVERIFY(LoadXmlSettings(stored, path));
    // The map still held nine entries from the first load, so this also needs LoadXmlSettings to
    // drop what was there before.
    QVERIFY(stored.isEmpty());
    back.LoadPins(path);
    QVERIFY(back.Pins().empty());
}

// Eleven is the smallest count at which text order and numeric order differ, because "Pin-10"
// sorts before "Pin-2". Loading must go by number, or pin 10 would come back third.
void TestResultMapPins::elevenPinsLoadInNumericOrder()
{
    CResultMap map;
    Map400(map);
    ScreenPaint(map, 399, 399);
    for (int i = 0; i < 11; ++i)
        map.AddPin(10 + i, 100 + 3 * i, i % 3);
    const QString path = m_dir.filePath(QStringLiteral("eleven.meta"));
    QVERIFY(map.SavePins(path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.indexOf("<Pin-10>") > text.indexOf("<Pin-1>"));
    QVERIFY(text.indexOf("<Pin-10>") < text.indexOf("<Pin-2>")); // text order

    CResultMap back;
    back.LoadPins(path);
    QCOMPARE(int(back.Pins().size()), 11);
    for (int i = 0; i < 11; ++i)
        QVERIFY(back.Pins()[size_t(i)] == (ExpectedPin{i % 3, 10.0 + i, 100.0 + 3 * i}));

    // Elements in any order come back by number.
    QByteArray shuffled;
    // Each x equals the pin's number, so a pin that lands in the wrong place shows up in the
    // comparison.
    for (int n : {7, 3, 10, 0, 9, 1, 5, 2, 8, 4, 6})
        shuffled += PinXml(n, QByteArray::number(n % 3), QByteArray::number(n), "1.5");
    back.LoadPins(WriteFile(m_dir, "shuffled.meta", PinFile(shuffled)));
    QCOMPARE(int(back.Pins().size()), 11);
    for (int i = 0; i < 11; ++i)
        QVERIFY(back.Pins()[size_t(i)] == (ExpectedPin{i % 3, double(i), 1.5}));
}

// The rows fall into three groups: documents that cannot be read, which yield no pins and an
// error; lists that end early; and odd values that are replaced or kept. A missing file counts as
// an empty list, not as an error.
void TestResultMapPins::loadPins_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QVector<ExpectedPin>>("pins");
    QTest::addColumn<bool>("malformed"); // the store warns about it; the load says so

    QTest::newRow("missing file") << QByteArray() << QVector<ExpectedPin>{} << false;
    QTest::newRow("not XML") << QByteArray("\x01\x02 binary \xff") << QVector<ExpectedPin>{}
                             << true;
    // An empty array is not a null one: this row writes a file of zero bytes, while the first row
    // writes none.
    QTest::newRow("empty file") << QByteArray("") << QVector<ExpectedPin>{} << true;
    // Byte 70 falls just after the opening y tag of pin 0: 22 bytes of XML line, 23 of opening
    // tags, 14 for type, 8 for x and 3 more. The type and x already read must not leave a partial
    // pin behind.
    QTest::newRow("cut off after pin 0")
        << PinFile(PinXml(0, "1", "2", "3")).left(70) << QVector<ExpectedPin>{} << true;
    // Loading counts up from 0 and stops at the first number that is missing, so pin 2 is never
    // reached.
    QTest::newRow("gap after pin 0") << PinFile(PinXml(0, "1", "2", "3") + PinXml(2, "2", "4", "5"))
                                     << QVector<ExpectedPin>{{1, 2, 3}} << false;
    QTest::newRow("no pin 0") << PinFile(PinXml(1, "1", "2", "3")) << QVector<ExpectedPin>{}
                              << false;
    QTest::newRow("type text is not a number")
        << PinFile(PinXml(0, "red", "2", "3")) << QVector<ExpectedPin>{{0, 2, 3}} << false;
    QTest::newRow("missing x and y") << PinFile(PinXml(0, "2", QByteArray(), QByteArray()))
                                     << QVector<ExpectedPin>{{2, 0, 0}} << false;
    // Type -1 acts as the end mark, just like a missing type, and the valid pin 2 behind it is
    // dropped. Other negative types are ordinary values.
    QTest::newRow("type -1 ends the list")
        << PinFile(PinXml(0, "1", "2", "3") + PinXml(1, "-1", "4", "5") + PinXml(2, "2", "6", "7"))
        << QVector<ExpectedPin>{{1, 2, 3}} << false;
    QTest::newRow("other types are kept")
        << PinFile(PinXml(0, "-7", "2", "3") + PinXml(1, "12", "4", "5"))
        << QVector<ExpectedPin>{{-7, 2, 3}, {12, 4, 5}} << false;
    QTest::newRow("no pin without its type")
        << PinFile(PinXml(0, QByteArray(), "2", "3")) << QVector<ExpectedPin>{} << false;
    // 1e999 is too large for a double and is treated like a written infinity. Only the coordinate
    // becomes 0; the pin itself stays.
    QTest::newRow("not finite positions read as 0")
        << PinFile(PinXml(0, "1", "nan", "inf") + PinXml(1, "2", "-inf", "1e999"))
        << QVector<ExpectedPin>{{1, 0, 0}, {2, 0, 0}} << false;
    QTest::newRow("far away positions are kept")
        << PinFile(PinXml(0, "1", "-1e300", "1e300")) << QVector<ExpectedPin>{{1, -1e300, 1e300}}
        << false;
    QTest::newRow("other keys are ignored")
        << QByteArray("<Settings><Other>1</Other><Pins><Pin-0><type>2</type><x>1</x><y>1</y>"
                      "<z>4</z></Pin-0><Pin-x><type>1</type></Pin-x></Pins></Settings>")
        << QVector<ExpectedPin>{{2, 1, 1}} << false;
}

void TestResultMapPins::loadPins()
{
    QFETCH(QByteArray, content);
    QFETCH(QVector<ExpectedPin>, pins);
    QFETCH(bool, malformed);

    const QString path = content.isNull() ? m_dir.filePath(QStringLiteral("none.meta"))
                                          : WriteFile(m_dir, "load.meta", content);
    QVERIFY(!path.isEmpty());
    CResultMap map;
    Map400(map);
    ScreenPaint(map, 399, 399);
    // This pin must be gone after the load, even a failed one; otherwise the rows that expect no
    // pins would prove nothing.
    map.AddPin(5, 5, 1);
    // The settings store reports documents it cannot read to the end.
    if (malformed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: ")));
    QString error;
    QCOMPARE(map.LoadPins(path, &error), !malformed);
    QCOMPARE(error.isEmpty(), !malformed);
    QCOMPARE(int(map.Pins().size()), pins.size());
    for (int i = 0; i < pins.size(); ++i)
        QVERIFY2(map.Pins()[size_t(i)] == pins[i], qPrintable(Describe(map.Pins())));

    // Whatever was read paints without trouble.
    ScreenPaint(map, 399, 399);

    // The same answer before a write, which must not lose such a file.
    if (malformed)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Settings: ")));
    // True only for a file that exists and cannot be read to its end; a missing file gives false.
    // The check reads the file again, so the warning is expected a second time.
    QCOMPARE(CResultMap::UnreadablePinFile(path), malformed);
}

void TestResultMapPins::savePinsReportsFailure_data()
{
    QTest::addColumn<int>("step"); // the file step that fails; 0: the folder is missing
    QTest::newRow("no such folder") << 0;
    QTest::newRow("new file not created") << 1;
    QTest::newRow("not put in place") << 2;
}

// A save that fails says why and leaves the stored pins byte for byte,
// with nothing beside them.
void TestResultMapPins::savePinsReportsFailure()
{
    QFETCH(int, step);
    // A folder of its own, so that the listing at the end can demand exactly one file.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    CResultMap map;
    map.AddPin(1, 2, 0);
    QString path = dir.filePath(QStringLiteral("no-such-folder/a.meta"));
    QByteArray before;
    // The earlier file is saved before the fault is armed. It holds two pins and the new map only
    // one, so any part of the new content would change the bytes.
    if (step > 0) {
        path = dir.filePath(QStringLiteral("a.msr.meta"));
        CResultMap stored;
        stored.AddPin(7, 8, 2);
        stored.AddPin(9, 3, 1);
        QVERIFY(stored.SavePins(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
        QVERIFY(before.contains("<Pin-1>"));
    }
    CFaultyFileOps ops;
    ops.Arm(CFaultyFileOps::EFault::FailOne, step);
    QString error;
    QVERIFY(!map.SavePins(path, &error));
    QVERIFY(!error.isEmpty());
    // There was no earlier file to preserve here; it is enough that none was created.
    if (step == 0) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // Also shows that no half-written new file is left beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.msr.meta"});
}

#include "tst_resultmappins.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestResultMapPins)
