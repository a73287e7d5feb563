/*
 * Checks the byte layout of device packages from both sides: composing them must give hand-written
 * hex, and reading that hex must give the expected fields. GoldenPackages is the shared table. One
 * test composes, decodes and recomposes its rows, another cuts them short at each length, and a
 * third compares their types with LayoutOf, so a new package type needs a row there. The remaining
 * tests compare the writer with QDataStream, feed the reader wrong counts, flags and sizes, and
 * check where it stops. QtTest runs a slot named like a test plus _data first, and QFETCH then
 * picks up its columns by name.
 */
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "link/packagereader.h"
#include "link/packagewriter.h"
#include "tests/support/testutil.h"

#include <QDateTime>
#include <QtTest>
#include <cmath>
#include <cstring>
#include <limits>

namespace ZERAK_TEST_UNIT {

using testutil::FromHex;
using testutil::Hex;

namespace {

// A readable rendering of a decoded package, written independently of the
// codec so that a field read into the wrong place shows.
QString Describe(const DevicePackage &p)
{
    // The three header numbers come first for any type, so a header-only package such as
    // StatusPackage(true) renders as just "5 0 1".
    QString s = QString("%1 %2 %3").arg(p.type).arg(p.a).arg(p.b);
    struct Visitor
    {
        // A reference, so the overloads append to the string that Describe returns. std::visit
        // needs a matching overload for each alternative of the payload; a new payload type
        // without one stops the build.
        QString &s;
        void operator()(const std::monostate &) {}
        void operator()(const FilePayload &f)
        {
            // The flag prints as 1 or 0. Chained arg calls fill the lowest marker still left, so a
            // text containing something like %2 would swallow the next value; texts in the table
            // must stay free of such markers.
            s += QString(" file[%1|%2|%3]").arg(f.text).arg(f.hasData).arg(QString(f.data.toHex()));
        }
        void operator()(const DeviceControlPayload &d)
        {
            s += QString(" control[%1|%2]").arg(d.value).arg(d.text);
        }
        void operator()(const InfoLabelPayload &l)
        {
            s += QString(" label[%1|%2|%3|%4]")
                     .arg(l.id)
                     .arg(l.repaint)
                     .arg(l.timeoutMs)
                     .arg(l.text);
        }
        // Only the name belongs to the payload. The value and the second number of a ui sync
        // travel in the header, which is why a sync without value reads "31 -1 5 ui[btnL]".
        void operator()(const UiSyncPayload &u) { s += QString(" ui[%1]").arg(u.name); }
        void operator()(const SpectrumPayload &sp)
        {
            // The position is printed even when hasPosition is false. Kinds 2 and 3 therefore show
            // seven zeros, which also checks that a position absent from the bytes stays at its
            // defaults.
            const SpectrumPosition &q = sp.position;
            s += QString(" spectrum[%1|%2 %3 %4 %5 %6 %7 %8|%9]")
                     .arg(sp.hasPosition)
                     .arg(q.materialId)
                     .arg(q.colour)
                     .arg(q.unused)
                     .arg(q.measureIndex)
                     .arg(q.yFrom)
                     .arg(q.yTo)
                     .arg(q.xColumn)
                     .arg(QString(sp.pixels.toHex()));
        }
        void operator()(const StartMeasurePayload &m)
        {
            // Printed in wire order. The golden row uses 1 to 8, so two exchanged fields change
            // the text.
            s += QString(" start[%1 %2 %3 %4 %5 %6 %7 %8]")
                     .arg(m.firstColumn)
                     .arg(m.yLow)
                     .arg(m.columns)
                     .arg(m.yHigh)
                     .arg(m.columnStep)
                     .arg(m.referenceRaw)
                     .arg(m.intensityPixel)
                     .arg(m.scanSpeed);
        }
        void operator()(const MapPositionPayload &m)
        {
            s += QString(" map[%1 %2 %3]").arg(m.x).arg(m.y).arg(m.mode);
        }
        void operator()(const ScanParametersPayload &m)
        {
            s += QString(" scan[%1 %2 %3 %4 %5 %6 %7 %8]")
                     .arg(m.recalX)
                     .arg(m.recalY)
                     .arg(m.startX)
                     .arg(m.startY)
                     .arg(m.endX)
                     .arg(m.endY)
                     .arg(m.scanSpeed)
                     .arg(m.stepX);
        }
        void operator()(const ScannerPositionsPayload &m)
        {
            // Integers and doubles alternate in pairs here, as they do in the bytes. Whole doubles
            // print without a fraction, so 100.0 appears as 100 in the expected text.
            s += QString(" scanner[%1 %2 %3 %4 %5 %6 %7 %8]")
                     .arg(m.u1)
                     .arg(m.u2)
                     .arg(m.x1)
                     .arg(m.y1)
                     .arg(m.u3)
                     .arg(m.u4)
                     .arg(m.x2)
                     .arg(m.y2);
        }
        void operator()(const RecalPositionPayload &r)
        {
            s += QString(" recal[%1 %2]").arg(r.x).arg(r.y);
        }
    };
    std::visit(Visitor{s}, p.payload);
    return s;
}

// One row of the table. The bytes made by the builder and the bytes typed in by hand are kept
// apart, so an error shared by composing and reading cannot hide.
struct Golden
{
    const char *name;
    // What the builder function produced.
    QByteArray composed;
    // The expected bytes, which also serve as input to the decoding and truncation tests.
    QByteArray golden;
    // The text Describe must give once golden has been read.
    QString decoded;
};

// A spectrum whose pixels all hold raw 7 and normalised 0.25.
CSpectrum &UniformSpectrum()
{
    // One static object shared by the callers and handed out by non-const reference. Refilling it
    // on each call restores the uniform values whatever an earlier caller did to it.
    static CSpectrum spectrum(kMaxPixelCount);
    for (int i = 0; i < kMaxPixelCount; ++i) {
        spectrum.raw.Set(i, 7);
        spectrum.normalized.Set(i, 0.25f);
    }
    return spectrum;
}

// One pixel as sent, 12 bytes: raw 7 as a big-endian int32, then 0.25 widened to a double, whose
// bytes are 3fd0000000000000.
const char *const kUniformPixelHex = "00000007 3fd0000000000000";

QByteArray UniformPixels()
{
    // Built from the hex constant and not with CPackageWriter, so the expected pixels do not
    // depend on the code under test.
    QByteArray pixels;
    for (int i = 0; i < kMaxPixelCount; ++i)
        pixels += FromHex(kUniformPixelHex);
    return pixels;
}

QList<Golden> GoldenPackages()
{
    using D = DevicePackage;
    // Passing the address of a byte array to FilePackage sets the flag byte to 01 and appends the
    // counted data; leaving it out gives flag 00 and nothing after it.
    static const QByteArray strokes = FromHex("010203");
    StartMeasurePayload start{1, 2, 3, 4, 5, 6, 7, 8};
    // The doubles are exactly representable, so their hex can be written down without rounding:
    // 1.5 is 3ff8000000000000 and -2.25 is c002000000000000.
    ScannerPositionsPayload scanner{1, 2, 1.5, -2.25, 3, 4, 0.0, 100.0};
    // The seven values differ, so a swap shows. The colour 0x00ff8040 is printed in decimal as
    // 16744512.
    const SpectrumPosition position{5, 0x00ff8040, 9, 3, 10, 20, 7};
    const QString pixelsHex = QString(UniformPixels().toHex());

    // The third header number is the spectrum kind, and it decides whether the position goes out.
    // Kinds 0, 1 and 4 carry seven int32, 28 bytes, before the pixels. Kinds 2 and 3 drop the
    // position even though the builder receives one. Kind 4 with a default position still sends 28
    // zero bytes, so it decodes with hasPosition set.
    QList<Golden> table{
        {"6 measured spectrum", D::SpectrumPackage(0, position, UniformSpectrum()),
         FromHex("00000006 00000000 00000000 00000005 00ff8040 00000009 00000003 0000000a "
                 "00000014 00000007")
             + UniformPixels(),
         "6 0 0 spectrum[1|5 16744512 9 3 10 20 7|" + pixelsHex + "]"},
        {"6 live spectrum", D::SpectrumPackage(1, position, UniformSpectrum()),
         FromHex("00000006 00000000 00000001 00000005 00ff8040 00000009 00000003 0000000a "
                 "00000014 00000007")
             + UniformPixels(),
         "6 0 1 spectrum[1|5 16744512 9 3 10 20 7|" + pixelsHex + "]"},
        {"6 factory reference", D::SpectrumPackage(2, position, UniformSpectrum()),
         FromHex("00000006 00000000 00000002") + UniformPixels(),
         "6 0 2 spectrum[0|0 0 0 0 0 0 0|" + pixelsHex + "]"},
        {"6 current reference", D::SpectrumPackage(3, position, UniformSpectrum()),
         FromHex("00000006 00000000 00000003") + UniformPixels(),
         "6 0 3 spectrum[0|0 0 0 0 0 0 0|" + pixelsHex + "]"},
        {"6 measured target", D::SpectrumPackage(4, SpectrumPosition(), UniformSpectrum()),
         FromHex("00000006 00000000 00000004 00000000 00000000 00000000 00000000 00000000 "
                 "00000000 00000000")
             + UniformPixels(),
         "6 0 4 spectrum[1|0 0 0 0 0 0 0|" + pixelsHex + "]"},
    };
    // A row whose bytes fit in one hex literal. The spectrum rows are built separately because
    // their pixels are appended by code.
    struct Fixed
    {
        const char *name;
        QByteArray composed;
        const char *hex;
        const char *decoded;
    };
    // Text is a byte count followed by big-endian UTF-16, so "12" is 00000004 00310032. A string
    // list nests inside the byte array of a file payload: for "a|b|c" the outer count 0x12 is 18
    // bytes, made of the element count (4), the text count (4) and 10 bytes of text. Arguments do
    // not always follow header order: FinishMeasurePackage puts its first flag in the third number
    // and its second in the second. UiSyncPackage with false sends -1 in place of the 7 it was
    // given.
    const QList<Fixed> fixed{
        {"1 discover", D::Request(1), "00000001 00000000 00000000", "1 0 0"},
        {"2 discover answer", D::FilePackage(2, 0, "7"),
         "00000002 00000000 00000000 00000000 00000002 0037 00", "2 0 0 file[7|0|]"},
        {"3 discover confirm", D::Request(3), "00000003 00000000 00000000", "3 0 0"},
        {"4 connected", D::FilePackage(4, 0, "12"),
         "00000004 00000000 00000000 00000000 00000004 00310032 00", "4 0 0 file[12|0|]"},
        {"5 status", D::StatusPackage(true), "00000005 00000000 00000001", "5 0 1"},
        {"7 info label", D::InfoLabelPackage(3, 18, "Hi", true, 1500),
         "00000007 00000000 00000003 00000012 00000001 000005dc 00000004 00480069",
         "7 0 3 label[18|1|1500|Hi]"},
        {"8 remote print", D::FilePackage(8, 0, "R", &strokes),
         "00000008 00000000 00000000 00000000 00000002 0052 01 00000003 010203",
         "8 0 0 file[R|1|010203]"},
        {"9 init file request", D::Request(9), "00000009 00000000 00000000", "9 0 0"},
        {"10 init file", D::FilePackage(10, 0, "<?x"),
         "0000000a 00000000 00000000 00000000 00000006 003c003f0078 00", "10 0 0 file[<?x|0|]"},
        {"12 screen capture request", D::Request(12), "0000000c 00000000 00000000", "12 0 0"},
        {"13 screen capture", D::FilePackage(13, 0, "/p"),
         "0000000d 00000000 00000000 00000000 00000004 002f0070 00", "13 0 0 file[/p|0|]"},
        {"16 version request", D::Request(16), "00000010 00000000 00000000", "16 0 0"},
        {"17 version", D::FilePackage(17, 0, "1.2\n"),
         "00000011 00000000 00000000 00000000 00000008 0031002e0032000a 00",
         "17 0 0 file[1.2\n|0|]"},
        {"18 calibrate", D::Request(18), "00000012 00000000 00000000", "18 0 0"},
        {"19 labels refresh", D::Request(19), "00000013 00000000 00000000", "19 0 0"},
        {"20 select net, empty text", D::FilePackage(20, 0, ""),
         "00000014 00000000 00000000 00000000 00000000 00", "20 0 0 file[|0|]"},
        {"21 detector", D::FilePackage(21, 0, "gryT"),
         "00000015 00000000 00000000 00000000 00000008 0067007200790054 00",
         "21 0 0 file[gryT|0|]"},
        {"22 calibration started", D::Request(22), "00000016 00000000 00000000", "22 0 0"},
        {"23 calibration ended, cancelled", D::Request(23, 1), "00000017 00000000 00000001",
         "23 0 1"},
        {"24 session request", D::Request(24), "00000018 00000000 00000000", "24 0 0"},
        {"25 detectors", D::DetectorsPackage({"a|b|c"}),
         "00000019 00000000 00000000 00000000 00000000 01 00000012 00000001 0000000a "
         "0061007c0062007c0063",
         "25 0 0 file[|1|000000010000000a0061007c0062007c0063]"},
        {"27 start measure", D::StartMeasurePackage(start, true),
         "0000001b 00000001 00000000 00000001 00000002 00000003 00000004 00000005 00000006 "
         "00000007 00000008",
         "27 1 0 start[1 2 3 4 5 6 7 8]"},
        {"28 finish measure, finished", D::FinishMeasurePackage(true, false),
         "0000001c 00000000 00000001", "28 0 1"},
        {"28 finish measure, recalibration stopped", D::FinishMeasurePackage(false, true),
         "0000001c 00000001 00000000", "28 1 0"},
        {"29 device control start", D::DeviceControlPackage(2, 1, ""),
         "0000001d 00000000 00000002 00000001 00000000", "29 0 2 control[1|]"},
        {"29 device control receipt", D::DeviceControlPackage(5, 0, "ab"),
         "0000001d 00000000 00000005 00000000 00000004 00610062", "29 0 5 control[0|ab]"},
        {"30 map position", D::MapPositionPackage(10, -2, 1),
         "0000001e 00000000 00000000 0000000a fffffffe 00000001", "30 0 0 map[10 -2 1]"},
        {"31 ui sync without value", D::UiSyncPackage("btnL", false, 7),
         "0000001f ffffffff 00000005 00000008 00620074006e004c", "31 -1 5 ui[btnL]"},
        {"31 ui sync with value", D::UiSyncPackage("a", true, 1, 3),
         "0000001f 00000001 00000003 00000002 0061", "31 1 3 ui[a]"},
        {"32 device notice", D::Request(32), "00000020 00000000 00000000", "32 0 0"},
        {"33 go home question", D::Request(33), "00000021 00000000 00000000", "33 0 0"},
        {"34 measure started", D::Request(34), "00000022 00000000 00000000", "34 0 0"},
        {"35 area check started", D::Request(35), "00000023 00000000 00000000", "35 0 0"},
        {"36 area check finished", D::Request(36), "00000024 00000000 00000000", "36 0 0"},
        {"37 command", D::FilePackage(37, 0, "ls"),
         "00000025 00000000 00000000 00000000 00000004 006c0073 00", "37 0 0 file[ls|0|]"},
        {"38 set clock", D::SetClockPackage(QDateTime(QDate(2024, 3, 5), QTime(7, 9))),
         "00000026 00000000 00000000 00000000 0000003a 0064006100740065 0020 002d002d007300650074 "
         "0020 0022 0032003000320034002d00300033002d00300035 0020 00300037003a00300039 0022 00",
         "38 0 0 file[date --set \"2024-03-05 07:09\"|0|]"},
        {"39 measure paused", D::Request(39), "00000027 00000000 00000000", "39 0 0"},
        {"40 measure continued", D::Request(40), "00000028 00000000 00000000", "40 0 0"},
        {"41 analyse on desktop", D::Request(41, 2), "00000029 00000000 00000002", "41 0 2"},
        {"42 scan parameters", D::ScanParametersPackage(ScanParametersPayload()),
         "0000002a 00000000 00000000 00000006 00000006 00000006 00000006 000001ef 0000014a "
         "00000003 00000003",
         "42 0 0 scan[6 6 6 6 495 330 3 3]"},
        {"43 scanner positions", D::ScannerPositionsPackage(scanner, true),
         "0000002b 00000000 00000001 00000001 00000002 3ff8000000000000 c002000000000000 "
         "00000003 00000004 0000000000000000 4059000000000000",
         "43 0 1 scanner[1 2 1.5 -2.25 3 4 0 100]"},
        {"44 warm-up started", D::Request(44), "0000002c 00000000 00000000", "44 0 0"},
        {"45 warm-up stopped", D::Request(45, 1), "0000002d 00000000 00000001", "45 0 1"},
        {"46 recalibrate at home", D::RecalibrateAtHomePackage(6, 7),
         "0000002e 00000000 00000000 00000006 00000007", "46 0 0 recal[6 7]"},
        {"47 sp sound", D::Request(47, 1), "0000002f 00000000 00000001", "47 0 1"},
        {"48 test mode", D::Request(48, 0), "00000030 00000000 00000000", "48 0 0"},
    };
    // Both kinds of row end up as Golden, so the tests need only one loop.
    for (const auto &g : fixed)
        table.append({g.name, g.composed, FromHex(g.hex), QString::fromUtf8(g.decoded)});
    return table;
}

} // namespace

class TestDevicePackage : public QObject
{
    Q_OBJECT

private slots:
    void writerMatchesDataStream_data();
    void writerMatchesDataStream();
    void nullTextGoesOutAsEmpty();
    void goldenPackages_data();
    void goldenPackages();
    void everyTypeWithALayoutHasAGoldenPackage();
    void truncatedPackagesAreMalformed_data();
    void truncatedPackagesAreMalformed();
    void hostileCountsAreRefused_data();
    void hostileCountsAreRefused();
    void typesWithoutLayout_data();
    void typesWithoutLayout();
    void packagesFollowOneAnother();
    void unknownSpectrumKindCarriesNothing();
    void detectorEntries();
    void fileFlagOtherThanOneCarriesNoData();
    void spectrumPixelsReadBackExactly();
    void spectrumOfTheWrongSizeIsRefused();
};

void TestDevicePackage::writerMatchesDataStream_data()
{
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("stream");

    // Runs the given writes on a QDataStream with default settings, which means big-endian and
    // double precision. Changing either setting would make the reference differ from the protocol.
    auto viaStream = [](auto write) {
        QByteArray bytes;
        QDataStream s(&bytes, QIODevice::WriteOnly);
        write(s);
        return bytes;
    };
    // NaN, infinity and negative zero have to keep their exact bits, sign included.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    QTest::newRow("int32") << CPackageWriter().Int32(-123456789).Int32(0x7FFFFFFF).Data()
                           << viaStream([](QDataStream &s) {
                                  s << qint32(-123456789) << qint32(0x7FFFFFFF);
                              });
    QTest::newRow("int8") << CPackageWriter().Int8(1).Int8(-1).Data()
                          << viaStream([](QDataStream &s) { s << qint8(1) << qint8(-1); });
    QTest::newRow("doubles")
        << CPackageWriter().Double(0.1).Double(-0.0).Double(inf).Double(nan).Data()
        << viaStream([&](QDataStream &s) { s << 0.1 << -0.0 << inf << nan; });
    // At its default precision QDataStream widens a float to 8 bytes. The writer has only to be
    // given the widened value to produce the same.
    QTest::newRow("float as double") << CPackageWriter().Double(double(0.3f)).Data()
                                     << viaStream([](QDataStream &s) { s << 0.3f; });
    // The third character lies outside the basic plane and takes a surrogate pair, so the string
    // has five UTF-16 units and its count is 10 bytes. This catches a count taken in characters or
    // in UTF-8 bytes.
    const QString unicode = QString::fromUtf8("Ä€\xF0\x9F\x98\x80z");
    QTest::newRow("texts") << CPackageWriter().Text("").Text("abc").Text(unicode).Data()
                           << viaStream([&](QDataStream &s) {
                                  s << QString("") << QString("abc") << unicode;
                              });
    // A null byte array and an empty one differ on the wire: QDataStream writes the count
    // 0xFFFFFFFF for null and 0 for empty. Texts are treated differently, see
    // nullTextGoesOutAsEmpty.
    QTest::newRow("byte arrays")
        << CPackageWriter().Bytes(QByteArray()).Bytes("").Bytes("xyz").Data()
        << viaStream(
               [](QDataStream &s) { s << QByteArray() << QByteArray("") << QByteArray("xyz"); });
    QTest::newRow("string list") << CPackageWriter().StringList({"a|b|c", "", "ü"}).Data()
                                 << viaStream([](QDataStream &s) {
                                        s << QStringList{"a|b|c", "", QString::fromUtf8("ü")};
                                    });
}

void TestDevicePackage::writerMatchesDataStream()
{
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, stream);
    QCOMPARE(Hex(ours), Hex(stream));

    // And every value reads back through the bounded reader as the data stream reads it.
    CPackageReader in(ours);
    // The two readers advance in step over the same bytes, so the number of reads in a branch must
    // equal the number of values its row wrote.
    QDataStream s(stream);
    const QString tag = QTest::currentDataTag();
    // The branches are chosen by row name. A row renamed only in the data function would fall
    // through to the last branch and lose its read-back check.
    if (tag == "texts") {
        for (int i = 0; i < 3; ++i) {
            QString expected;
            s >> expected;
            QCOMPARE(in.ReadText(), expected);
        }
    } else if (tag == "byte arrays") {
        for (int i = 0; i < 3; ++i) {
            QByteArray expected;
            s >> expected;
            const QByteArray got = in.ReadBytes();
            QCOMPARE(got, expected);
            // QByteArray compares null and empty as equal, so the difference needs its own check.
            QCOMPARE(got.isNull(), expected.isNull());
        }
    } else if (tag == "string list") {
        QStringList expected;
        s >> expected;
        QCOMPARE(in.ReadStringList(), expected);
    } else if (tag == "doubles") {
        for (int i = 0; i < 4; ++i) {
            double expected;
            s >> expected;
            const double got = in.ReadDouble();
            // Compared as bytes because NaN is unequal to itself and -0.0 equals 0.0.
            QCOMPARE(std::memcmp(&got, &expected, sizeof got), 0);
        }
    } else {
        // The int32, int8 and "float as double" rows end here, with only their written bytes
        // compared.
        return;
    }
    QVERIFY(in.Ok());
    QVERIFY(in.AtEnd());
}

// A null QString must give the same bytes as "", here for a text in the middle of a package and
// for one at its end.
void TestDevicePackage::nullTextGoesOutAsEmpty()
{
    // The protocol never sends a null text (0xFFFFFFFF); an empty one has count 0.
    QCOMPARE(Hex(DevicePackage::FilePackage(20, 0, QString())),
             Hex(FromHex("00000014 00000000 00000000 00000000 00000000 00")));
    QCOMPARE(Hex(DevicePackage::DeviceControlPackage(14, 0, QString())),
             Hex(FromHex("0000001d 00000000 0000000e 00000000 00000000")));
}

void TestDevicePackage::goldenPackages_data()
{
    QTest::addColumn<QByteArray>("composed");
    QTest::addColumn<QByteArray>("golden");
    QTest::addColumn<QString>("decoded");
    for (const Golden &g : GoldenPackages())
        QTest::newRow(g.name) << g.composed << g.golden << g.decoded;
}

void TestDevicePackage::goldenPackages()
{
    QFETCH(QByteArray, composed);
    QFETCH(QByteArray, golden);
    QFETCH(QString, decoded);

    // Composing is checked first; the reading below starts from the golden bytes and not from the
    // composed ones.
    QCOMPARE(Hex(composed), Hex(golden));

    CPackageReader in(golden);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    // Fields can all look right while trailing bytes are left over, which would shift the next
    // package in a datagram.
    QVERIFY(in.AtEnd());
    QCOMPARE(Describe(p), decoded);
    // Composing from the decoded struct shows that reading lost nothing that is needed to send the
    // package again.
    QCOMPARE(Hex(p.Compose()), Hex(golden));
}

void TestDevicePackage::everyTypeWithALayoutHasAGoldenPackage()
{
    // The type is the first big-endian int32 of the golden bytes, so coverage is taken from the
    // data and not from the row names.
    QSet<qint32> covered;
    for (const Golden &g : GoldenPackages())
        covered.insert(qFromBigEndian<qint32>(g.golden.constData()));

    // Numbers inside 0 to 48 for which LayoutOf must answer NoLayout. Giving one of them a layout
    // means removing it here and adding a golden row.
    const QSet<qint32> withoutLayout{0, 11, 14, 15, 26};
    // Goes one past both ends of the range, so -1 and 49 must have no layout. A type above 48
    // needs this bound and the one below raised.
    for (qint32 type = -1; type <= 49; ++type) {
        const bool hasLayout = DevicePackage::LayoutOf(type) != DevicePackage::NoLayout;
        const bool expected = type >= 0 && type <= 48 && !withoutLayout.contains(type);
        QVERIFY2(hasLayout == expected, qPrintable(QString("type %1").arg(type)));
        if (hasLayout)
            QVERIFY2(covered.contains(type), qPrintable(QString("no golden for %1").arg(type)));
    }
}

void TestDevicePackage::truncatedPackagesAreMalformed_data()
{
    // Uses the same rows; the test fetches only the golden column.
    goldenPackages_data();
}

void TestDevicePackage::truncatedPackagesAreMalformed()
{
    QFETCH(QByteArray, golden);
    // Takes the proper prefixes from 0 bytes up to one byte short; a 12-byte header-only package
    // gives 12 of them. None may pass as a shorter valid package, so the flag byte of a file
    // payload is required even when no data follows.
    for (int size = 0; size < golden.size(); ++size) {
        // A detached copy, so a read past the end is a heap overflow under ASan.
        const QByteArray prefix(golden.constData(), size);
        CPackageReader in(prefix);
        DevicePackage p;
        QVERIFY2(DevicePackage::Read(in, p) == DevicePackage::ReadMalformed,
                 qPrintable(QString("prefix of %1 bytes").arg(size)));
        // The failure must show in the reader as well as in the result, and the position may not
        // move beyond the bytes that exist.
        QVERIFY(!in.Ok());
        QVERIFY(in.Position() <= size);
    }
}

void TestDevicePackage::hostileCountsAreRefused_data()
{
    QTest::addColumn<QByteArray>("package");
    QTest::addColumn<int>("error");

    // The count 3 matches the three bytes left, so only the rule that UTF-16 takes two bytes a
    // unit can refuse it.
    QTest::newRow("odd text count")
        << FromHex("0000001d 00000000 00000002 00000001 00000003 006100")
        << int(CPackageReader::OddTextLength);
    QTest::newRow("text count past end")
        << FromHex("0000001f ffffffff 00000005 00000010 0061") << int(CPackageReader::CountPastEnd);
    // An even count, so it passes the odd-length rule, and it is not the null marker 0xFFFFFFFF.
    // Read as signed it would be -2 and slip under a plain "greater than remaining" test.
    QTest::newRow("huge text count")
        << FromHex("0000001f ffffffff 00000005 fffffffe") << int(CPackageReader::CountPastEnd);
    QTest::newRow("huge byte array count")
        << FromHex("00000008 00000000 00000000 00000000 00000000 01 fffffff0 0102")
        << int(CPackageReader::CountPastEnd);
    // The boundary case: the count says 3 and 2 bytes remain.
    QTest::newRow("byte array one byte short")
        << FromHex("00000008 00000000 00000000 00000000 00000000 01 00000003 0102")
        << int(CPackageReader::CountPastEnd);
    // Kind 2 has no position, so the pixels start right after the header. 383 bytes end inside the
    // 32nd pixel, and as no count is involved the error is PastEnd.
    QTest::newRow("spectrum cut in a pixel")
        << (FromHex("00000006 00000000 00000002") + QByteArray(32 * 12 - 1, '\0'))
        << int(CPackageReader::PastEnd);
}

void TestDevicePackage::hostileCountsAreRefused()
{
    QFETCH(QByteArray, package);
    QFETCH(int, error);
    CPackageReader in(package);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadMalformed);
    QCOMPARE(int(in.GetError()), error);
    // The failure sticks: nothing more is read.
    const int at = in.Position();
    // Reads after a failure give zero or an empty text and leave the position alone, so a decoder
    // may read several fields and check the reader once.
    QCOMPARE(in.ReadInt32(), 0);
    QCOMPARE(in.ReadText(), QString());
    QCOMPARE(in.Position(), at);
}

void TestDevicePackage::typesWithoutLayout_data()
{
    QTest::addColumn<qint32>("type");
    // The gaps in the range, both neighbours of its ends, and the largest int32, which would
    // expose an unchecked table lookup.
    for (qint32 t : {0, 11, 14, 15, 26, 49, -1, 0x7FFFFFFF})
        QTest::newRow(qPrintable(QString::number(t))) << t;
}

void TestDevicePackage::typesWithoutLayout()
{
    QFETCH(qint32, type);
    // The fourth integer stands for a body of unknown shape; it must be left unread.
    QByteArray bytes = CPackageWriter().Int32(type).Int32(0).Int32(0).Int32(5).Data();
    CPackageReader in(bytes);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadUnknownType);
    // The type is filled in even when it is unknown, so the caller can tell what arrived.
    QCOMPARE(p.type, type);
    // Only the header was taken.
    QCOMPARE(in.Position(), 12);
}

void TestDevicePackage::packagesFollowOneAnother()
{
    // Packages are joined without a separator or total length. The boundaries, at bytes 12 and 24
    // here, follow only from how much each read consumes.
    const QByteArray datagram = DevicePackage::StatusPackage(true)
                                + DevicePackage::StatusPackage(false)
                                + DevicePackage::DeviceControlPackage(3, 0, "x");
    CPackageReader in(datagram);
    QStringList got;
    while (!in.AtEnd()) {
        DevicePackage p;
        // QCOMPARE leaves the function when it fails, so a reader that stops advancing on an error
        // cannot keep this loop running.
        QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
        got << Describe(p);
    }
    QCOMPARE(got, (QStringList{"5 0 1", "5 0 0", "29 0 3 control[0|x]"}));
}

// Kind 5 is read successfully as a bare header with an empty payload. The reader stays at byte 12,
// where the status package begins.
void TestDevicePackage::unknownSpectrumKindCarriesNothing()
{
    const QByteArray bytes =
        FromHex("00000006 00000000 00000005") + DevicePackage::StatusPackage(true);
    CPackageReader in(bytes);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    QVERIFY(std::holds_alternative<std::monostate>(p.payload));
    QCOMPARE(in.Position(), 12);
}

void TestDevicePackage::detectorEntries()
{
    const QStringList entries{"btnNet1|PE|pe", "btnNet2|Mixed|mx"};
    CPackageReader in(DevicePackage::DetectorsPackage(entries));
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    // Refers into p, which must outlive it. std::get throws if the payload is of another type.
    const FilePayload &f = std::get<FilePayload>(p.payload);
    QStringList got;
    QVERIFY(DevicePackage::ReadDetectorEntries(f.data, got));
    QCOMPARE(got, entries);

    // A list that counts more elements than its bytes can hold is refused
    // before anything is sized by the count.
    QVERIFY(!DevicePackage::ReadDetectorEntries(FromHex("40000000 00000000"), got));
    // got still held the two entries from the successful read, so this shows that a refusal clears
    // the output.
    QVERIFY(got.isEmpty());
    QVERIFY(!DevicePackage::ReadDetectorEntries(FromHex("ffffffff"), got));
    // Without its last byte the first entry is still complete and only the second is cut. The
    // empty result shows that a partial list is not handed out.
    QVERIFY(!DevicePackage::ReadDetectorEntries(f.data.left(f.data.size() - 1), got));
    QVERIFY(got.isEmpty());
}

void TestDevicePackage::fileFlagOtherThanOneCarriesNoData()
{
    // Only the int8 1 announces data; whatever follows another value is the next package.
    const QByteArray bytes =
        FromHex("00000008 00000000 00000000 00000000 00000000 02") + DevicePackage::Request(19);
    CPackageReader in(bytes);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    QVERIFY(!std::get<FilePayload>(p.payload).hasData);
    // Continues in the same reader at byte 17, just after the flag, and overwrites p with the next
    // package.
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    QCOMPARE(p.type, qint32(19));
}

void TestDevicePackage::spectrumPixelsReadBackExactly()
{
    CSpectrum sent(3);
    const unsigned int raw[3] = {7, 3, 4096};
    // 0.1f has no exact binary form. Its widened bytes 3fb99999a0000000 differ from those of the
    // double 0.1, so they show that the value was a float before it was widened.
    const float normalized[3] = {0.25f, 0.5f, 0.1f};
    for (int i = 0; i < 3; ++i) {
        sent.raw.Set(i, raw[i]);
        sent.normalized.Set(i, normalized[i]);
    }
    const QByteArray bytes = DevicePackage::SpectrumPackage(2, SpectrumPosition(), sent);
    // 12 bytes a pixel: int32 raw, then the float widened to an 8-byte double.
    QCOMPARE(Hex(bytes), Hex(FromHex("00000006 00000000 00000002 "
                                     "00000007 3fd0000000000000 00000003 3fe0000000000000 "
                                     "00001000 3fb99999a0000000")));

    CPackageReader in(bytes);
    DevicePackage p;
    // The package carries no pixel count, so the reader has to be told to expect 3 pixels; the
    // other tests rely on the default, which fits kMaxPixelCount.
    QCOMPARE(DevicePackage::Read(in, p, 3), DevicePackage::ReadOk);
    QVERIFY(in.AtEnd());
    CSpectrum received(3);
    QVERIFY(std::get<SpectrumPayload>(p.payload).ReadInto(received));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(*received.raw.At(i), raw[i]);
        QCOMPARE(*received.normalized.At(i), normalized[i]);
    }

    // The same through the reader directly, as a receiver that picked its record does.
    CPackageReader direct(bytes, DevicePackage::kHeaderSize);
    CSpectrum again(3);
    QVERIFY(DevicePackage::ReadSpectrum(direct, again));
    QCOMPARE(*again.normalized.At(2), 0.1f);
}

void TestDevicePackage::spectrumOfTheWrongSizeIsRefused()
{
    const QByteArray bytes =
        DevicePackage::SpectrumPackage(0, SpectrumPosition(), UniformSpectrum());
    CPackageReader in(bytes);
    DevicePackage p;
    QCOMPARE(DevicePackage::Read(in, p), DevicePackage::ReadOk);
    CSpectrum shorter(20);
    // A marker that differs from the 7 in the package, so a write made before the size check would
    // be noticed.
    shorter.raw.Set(0, 99);
    QVERIFY(!std::get<SpectrumPayload>(p.payload).ReadInto(shorter));
    QCOMPARE(*shorter.raw.At(0), 99u);

    // A cut spectrum leaves the record as it was.
    const QByteArray cut = bytes.left(bytes.size() - 5);
    // Kind 0 has a position, so the pixels begin 28 bytes after the header, seven int32 further
    // on.
    CPackageReader direct(cut, DevicePackage::kHeaderSize + 28);
    CSpectrum record(kMaxPixelCount);
    record.raw.Set(31, 1234);
    QVERIFY(!DevicePackage::ReadSpectrum(direct, record));
    QCOMPARE(*record.raw.At(31), 1234u);
    // Pixel 0 is intact in the cut bytes with raw 7. Finding 0 here shows that nothing is stored
    // until the whole spectrum has been read.
    QCOMPARE(*record.raw.At(0), 0u);
}

#include "tst_devicepackage.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_APPLESS_MAIN(TestDevicePackage)
