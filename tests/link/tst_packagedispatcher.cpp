// Which packages of a received buffer the dispatcher hands over, and where
// it stops: checked with a sink that only records.
#include "core/spectrum.h"
#include "link/devicepackage.h"
#include "link/packagedispatcher.h"
#include "link/packagewriter.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QtEndian>
#include <QtTest>
#include <sys/resource.h>
#include <unistd.h>

// Makes the two enums usable as test data columns. The macro specialises a Qt template and
// therefore has to stand outside the test namespace.
Q_DECLARE_METATYPE(CPackageDispatcher::Channel)
Q_DECLARE_METATYPE(CPackageDispatcher::Stop)

namespace ZERAK_TEST_UNIT {

using Channel = CPackageDispatcher::Channel;
using Stop = CPackageDispatcher::Stop;

#if defined(__SANITIZE_ADDRESS__)
#define ZERAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has its own nested condition because a preprocessor that does not know
// __has_feature could not parse it in one expression with defined().
#define ZERAK_ASAN 1
#endif
#endif

namespace {

// Types the desktop acts on, and the ones it never takes.
const QList<int> kHandled = {1,  2,  4,  5,  6,  7,  8,  9,  10, 12, 13, 16, 17, 18,
                             19, 21, 22, 23, 25, 27, 28, 29, 30, 31, 32, 33, 34, 35,
                             36, 37, 38, 39, 40, 41, 43, 44, 45, 46, 47, 48};
// Together with the handled types this covers every number from -1 to 49 once: the gaps in the
// range, 0, and one value beyond each end.
const QList<int> kUnhandled = {0, 3, 11, 14, 15, 20, 24, 26, 42, 49, -1};

// Keeps a copy of each package, so that a test can still look at order, fields and payload after
// Dispatch has returned.
class RecordingSink final : public CPackageSink
{
public:
    void OnPackage(const DevicePackage &package) override { packages.append(package); }

    // "type:b" of every package handed over, in order.
    QStringList Seen() const
    {
        QStringList seen;
        for (const DevicePackage &p : packages)
            seen << QStringLiteral("%1:%2").arg(p.type).arg(p.b);
        return seen;
    }

    QList<DevicePackage> packages;
};

// Turns the stop reason into text, so that a failed comparison prints a name. The switch has no
// default, which lets the compiler warn when an enum value is added and not named here.
QString StopName(Stop stop)
{
    switch (stop) {
    case Stop::EndOfData:
        return QStringLiteral("EndOfData");
    case Stop::Unhandled:
        return QStringLiteral("Unhandled");
    case Stop::Truncated:
        return QStringLiteral("Truncated");
    case Stop::WrongChannel:
        return QStringLiteral("WrongChannel");
    }
    return QStringLiteral("?");
}

// Builds a bare 12-byte header from any numbers, including types and kinds that no whole package
// has.
QByteArray Header(qint32 type, qint32 a, qint32 b)
{
    CPackageWriter w;
    w.Int32(type).Int32(a).Int32(b);
    return w.Take();
}

// Accepted on both channels, which makes it the marker package for datagram tests; the flag
// arrives as b, so true is seen as "5:1".
QByteArray Status(bool flag)
{
    return DevicePackage::StatusPackage(flag);
}

// A package with a visible argument, allowed on the link only.
QByteArray Analyse(qint32 value)
{
    // The value arrives as b, so Analyse(2) is seen as "41:2" and the markers in one buffer can be
    // told apart.
    return DevicePackage::Request(VSK_PKG_ANALYSE_ON_DESKTOP, value);
}

// Returns one shared static spectrum that each call refills, so the result has to be used before
// the next call. The raw values rise with the index, which makes pixels in the wrong place
// visible.
CSpectrum &Pixels(int count = kMaxPixelCount)
{
    static CSpectrum spectrum;
    spectrum.SetPixelCount(count);
    for (int i = 0; i < count; ++i) {
        spectrum.raw.Set(i, unsigned(100 + i));
        spectrum.normalized.Set(i, 0.5f);
    }
    return spectrum;
}

QByteArray SpectrumOf(qint32 kind, int pixelCount = kMaxPixelCount)
{
    // The position fields all have different values, so two swapped fields would change the
    // composed bytes.
    return DevicePackage::SpectrumPackage(kind, SpectrumPosition{3, 0x102030, 0, 4, 5, 6, 7},
                                          Pixels(pixelCount));
}

// A whole, well-formed package of the type. File packages carry data, and
// the data holds a status package: a reader that left the array unread
// would take it for the next package.
QByteArray WholePackage(qint32 type)
{
    using D = DevicePackage;
    static const QByteArray data = Status(true);
    switch (type) {
    case VSK_PKG_DISCOVER_ANSWER:
    case VSK_PKG_CONNECTED:
    case VSK_PKG_REMOTE_PRINT:
    case VSK_PKG_INIT_FILE:
    case VSK_PKG_SCREEN_CAPTURE:
    case VSK_PKG_VERSION:
    case VSK_PKG_SELECT_NET:
    case VSK_PKG_DETECTOR:
    case VSK_PKG_DETECTORS:
    case VSK_PKG_COMMAND:
        return D::FilePackage(type, 0, QStringLiteral("text"), &data);
    case VSK_PKG_SET_CLOCK:
        return D::SetClockPackage(QDateTime(QDate(2024, 5, 6), QTime(7, 8)));
    case VSK_PKG_SPECTRUM:
        return SpectrumOf(VSK_SPEC_MEASURED);
    case VSK_PKG_INFO_LABEL:
        return D::InfoLabelPackage(VSK_LABEL_SET_TEXT, 6, QStringLiteral("label"), true, 100);
    case VSK_PKG_START_MEASURE:
        return D::StartMeasurePackage(StartMeasurePayload{1, 2, 3, 4, 5, 6, 7, 8}, true);
    case VSK_PKG_DEVICE_CONTROL:
        return D::DeviceControlPackage(VSK_CTRL_LASER, 1, QStringLiteral("x"));
    case VSK_PKG_MAP_POSITION:
        return D::MapPositionPackage(10, 20, 1);
    case VSK_PKG_UISYNC:
        return D::UiSyncPackage(QStringLiteral("btnLaser"), true, 1);
    case VSK_PKG_SCAN_PARAMETERS:
        return D::ScanParametersPackage(ScanParametersPayload());
    case VSK_PKG_SCANNER_POSITIONS:
        return D::ScannerPositionsPackage(ScannerPositionsPayload{1, 2, 1.5, 2.5, 3, 4, 5.5, 6.5},
                                          true);
    case VSK_PKG_RECALIBRATE_AT_HOME:
        return D::RecalibrateAtHomePackage(6, 7);
    default:
        // Covers the types that consist of a header alone. Numbers that the dispatcher refuses
        // also end up here, so the tests can place them between two good packages.
        return D::Request(type, 0);
    }
}

qint32 ArgumentB(qint32 type)
{
    // Reads b, the third header field, out of the built package, so expected values follow what
    // the builders put there. For a measured spectrum this is its kind, 0.
    return qFromBigEndian<qint32>(WholePackage(type).constData() + 8);
}

// Caps the address space of this process for the lifetime of the object, so
// that an allocation sized by a count from the input fails loudly. The
// sanitizer reserves terabytes of shadow memory, so there it does nothing.
class AddressSpaceLimit
{
public:
    // Adds the headroom to the address space already in use, since a fixed cap could lie below
    // what the process has mapped. If a step fails, the object stays inactive and the test runs
    // without a cap.
    explicit AddressSpaceLimit(qint64 headroom)
    {
#ifndef ZERAK_ASAN
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!statm.open(QIODevice::ReadOnly))
            return;
        // The first number in statm is the total virtual size in pages, the same quantity that
        // RLIMIT_AS limits in bytes.
        const qint64 pages = statm.readAll().split(' ').value(0).toLongLong();
        if (pages <= 0 || getrlimit(RLIMIT_AS, &m_old) != 0)
            return;
        rlimit limit = m_old;
        // Only the soft limit is changed. An ordinary process may raise it again up to the hard
        // limit, and the destructor depends on that.
        limit.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + headroom);
        // A soft limit above the hard one would be refused; in that case the existing hard limit
        // is already tighter than the cap wanted here.
        if (m_old.rlim_max != RLIM_INFINITY && limit.rlim_cur > m_old.rlim_max)
            return;
        m_active = setrlimit(RLIMIT_AS, &limit) == 0;
#else
        Q_UNUSED(headroom);
#endif
    }
    ~AddressSpaceLimit()
    {
        // Restores only what was really changed; after an early return m_old may never have been
        // filled.
        if (m_active)
            setrlimit(RLIMIT_AS, &m_old);
    }
    // A copy would put the old limit back when it dies, while the first object still relies on the
    // cap.
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

private:
    rlimit m_old{};
    bool m_active = false;
};

// Header, the fields in front of a count, then the count and a few bytes.
QByteArray WithCount(const QByteArray &front, quint32 count, int following = 6)
{
    CPackageWriter w;
    // The cast keeps the bit pattern, so 0xfffffffe goes out as those four bytes although Int32
    // takes a signed value. The bytes that follow are deliberately fewer than most counts ask for.
    w.Raw(front).Int32(qint32(count)).Raw(QByteArray(following, 'A'));
    return w.Take();
}

} // namespace

// Runs Dispatch on buffers built by the helpers above and compares the packages handed over, the
// number handled and the reason for the stop. Many buffers put a marker package on both sides of
// the doubtful one: the marker in front must stay handled, and the one behind shows whether
// reading went on.
class TestPackageDispatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void dispatch_data();
    void dispatch();
    void everyHandledTypeIsReadWhole_data();
    void everyHandledTypeIsReadWhole();
    void truncatedPackageIsDropped_data();
    void truncatedPackageIsDropped();
    void hugeCountsEndTheBuffer_data();
    void hugeCountsEndTheBuffer();
    void spectrumPixelsAreNeverPackages_data();
    void spectrumPixelsAreNeverPackages();
    void pixelCountSizesTheSpectrum();
};

void TestPackageDispatcher::initTestCase()
{
    // Every dropped package says so; the cut-point loops would drown the log.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
}

void TestPackageDispatcher::dispatch_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<int>("handled");
    QTest::addColumn<Stop>("stop");
    QTest::addColumn<QStringList>("seen");

    // No bytes at all is a normal end and not a truncated package.
    QTest::newRow("empty") << QByteArray() << Channel::Datagram << 0 << Stop::EndOfData
                           << QStringList();
    QTest::newRow("two status packages in one datagram")
        << Status(true) + Status(false) << Channel::Datagram << 2 << Stop::EndOfData
        << QStringList{"5:1", "5:0"};
    QTest::newRow("discovery, answer, announcement and status by datagram")
        << WholePackage(1) + WholePackage(2) + WholePackage(4) + Status(true) << Channel::Datagram
        << 4 << Stop::EndOfData << QStringList{"1:0", "2:0", "4:0", "5:1"};
    // A package carries no total length, so behind an unknown type nobody can tell where the next
    // one starts. The rest of the buffer is given up, here the second status.
    QTest::newRow("unknown type ends the datagram, the status before it stays")
        << Status(true) + Header(99, 0, 0) + Status(false) << Channel::Datagram << 1
        << Stop::Unhandled << QStringList{"5:1"};
    QTest::newRow("unknown type ends the frame, the package before it stays")
        << Analyse(2) + Header(99, 0, 0) + Analyse(3) << Channel::Link << 1 << Stop::Unhandled
        << QStringList{"41:2"};

    for (int type : kUnhandled) {
        QTest::addRow("type %d ends the frame", type)
            << Analyse(1) + WholePackage(type) + Analyse(2) << Channel::Link << 1 << Stop::Unhandled
            << QStringList{"41:1"};
    }
    for (int type : {0, 3, 49, -1}) {
        QTest::addRow("type %d ends the datagram", type)
            << Status(true) + WholePackage(type) + Status(false) << Channel::Datagram << 1
            << Stop::Unhandled << QStringList{"5:1"};
    }
    // These types are known but belong to the link, so the datagram stops with WrongChannel and
    // not Unhandled. The same bytes sent by the link give all three packages.
    for (int type : {6, 7, 27, 29, 31, 37, 38}) {
        QTest::addRow("type %d never comes by datagram", type)
            << Status(true) + WholePackage(type) + Status(false) << Channel::Datagram << 1
            << Stop::WrongChannel << QStringList{"5:1"};
        QTest::addRow("type %d by the link", type)
            << Status(true) + WholePackage(type) + Status(false) << Channel::Link << 3
            << Stop::EndOfData
            << QStringList{"5:1", QStringLiteral("%1:%2").arg(type).arg(ArgumentB(type)), "5:0"};
    }

    for (int kind : {5, -1, 1000}) {
        // Puts a header with a bad kind in front of an otherwise valid body; mid(12) removes the
        // original header. The kind decides whether a position is present, so an unknown kind
        // leaves the package without a known size.
        QTest::addRow("spectrum kind %d", kind)
            << Analyse(1) + Header(VSK_PKG_SPECTRUM, 0, kind) + SpectrumOf(0).mid(12) + Analyse(2)
            << Channel::Link << 1 << Stop::Unhandled << QStringList{"41:1"};
    }

    // Seven of the twelve header bytes are left here; the next row leaves eleven, one short of a
    // header.
    QTest::newRow("header cut off in a datagram")
        << Status(true) + Status(false).left(7) << Channel::Datagram << 1 << Stop::Truncated
        << QStringList{"5:1"};
    QTest::newRow("header cut off in a frame") << Analyse(1) + Analyse(2).left(11) << Channel::Link
                                               << 1 << Stop::Truncated << QStringList{"41:1"};
    QTest::newRow("lone byte") << QByteArray(1, '\0') << Channel::Link << 0 << Stop::Truncated
                               << QStringList();
}

void TestPackageDispatcher::dispatch()
{
    QFETCH(QByteArray, data);
    QFETCH(Channel, channel);
    QFETCH(int, handled);
    QFETCH(Stop, stop);
    QFETCH(QStringList, seen);

    RecordingSink sink;
    const CPackageDispatcher::Result result =
        CPackageDispatcher::Dispatch(data, channel, kMaxPixelCount, sink);
    QCOMPARE(sink.Seen(), seen);
    QCOMPARE(result.handled, handled);
    QCOMPARE(StopName(result.stop), StopName(stop));
}

void TestPackageDispatcher::everyHandledTypeIsReadWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<int>("handled");
    QTest::addColumn<Stop>("stop");

    for (int type : kHandled) {
        QTest::addRow("%d by the link", type) << type << Channel::Link << 2 << Stop::EndOfData;
        // Only the types from discovery to status come by datagram. For the others nothing is
        // handled, because the stop falls on the first package and the status behind it is not
        // reached.
        const bool datagram = type >= VSK_PKG_DISCOVER && type <= VSK_PKG_STATUS;
        QTest::addRow("%d by datagram", type) << type << Channel::Datagram << (datagram ? 2 : 0)
                                              << (datagram ? Stop::EndOfData : Stop::WrongChannel);
    }
}

// Each handled type, followed by a status package: the status is found
// exactly where the first package ends.
void TestPackageDispatcher::everyHandledTypeIsReadWhole()
{
    QFETCH(int, type);
    QFETCH(Channel, channel);
    QFETCH(int, handled);
    QFETCH(Stop, stop);

    const QByteArray package = WholePackage(type);
    RecordingSink sink;
    const CPackageDispatcher::Result result =
        CPackageDispatcher::Dispatch(package + Status(false), channel, kMaxPixelCount, sink);
    QCOMPARE(result.handled, handled);
    QCOMPARE(StopName(result.stop), StopName(stop));
    QCOMPARE(sink.packages.size(), handled);
    // On the wrong channel the sink is empty, and the index accesses below would run past its end.
    if (handled == 0)
        return;
    QCOMPARE(sink.packages[0].type, type);
    // Composing the parsed package again must give the same bytes, which shows that no field was
    // lost or changed on the way in.
    QCOMPARE(sink.packages[0].Compose(), package);
    QCOMPARE(sink.packages[1].type, qint32(VSK_PKG_STATUS));
    // The status inside the file data has flag 1 and the one behind the package flag 0, so b = 0
    // proves that the data was skipped and not read as a package.
    QCOMPARE(sink.packages[1].b, 0);
}

void TestPackageDispatcher::truncatedPackageIsDropped_data()
{
    using D = DevicePackage;
    QTest::addColumn<QByteArray>("package");

    static const QByteArray data("\x01\x02\x03\x04\x05", 5);
    // Runs through all kinds between the two, because some carry a position and others do not,
    // which moves the later cut points into different fields.
    for (int kind = VSK_SPEC_MEASURED; kind <= VSK_SPEC_MEASURED_TARGET; ++kind)
        QTest::addRow("6 kind %d", kind) << SpectrumOf(kind);
    QTest::newRow("7") << D::InfoLabelPackage(VSK_LABEL_SET_TEXT, 6, "label text", true, 100);
    QTest::newRow("27") << D::StartMeasurePackage(StartMeasurePayload{1, 2, 3, 4, 5, 6, 7, 8},
                                                  false);
    QTest::newRow("29") << D::DeviceControlPackage(VSK_CTRL_LASER, 1, "some text");
    // With no characters behind the count, the last cut points fall into the count itself.
    QTest::newRow("29 empty text") << D::DeviceControlPackage(VSK_CTRL_ENABLE_MOTOR, 1, "");
    QTest::newRow("31") << D::UiSyncPackage("btnLaser", true, 0, VSK_UI_CHECK);
    QTest::newRow("10 with data") << D::FilePackage(VSK_PKG_INIT_FILE, 0, "init", &data);
    QTest::newRow("13 with data") << D::FilePackage(VSK_PKG_SCREEN_CAPTURE, 0, "/p.png", &data);
    QTest::newRow("25") << D::DetectorsPackage({"btnNet1|A|a", "btnNet2|B|b"});
    QTest::newRow("30") << D::MapPositionPackage(1, 2, 3);
    QTest::newRow("43") << D::ScannerPositionsPackage(ScannerPositionsPayload(), false);
    QTest::newRow("46") << D::RecalibrateAtHomePackage(6, 6);
}

// Every cut point of the package: nothing of it is handed over, whatever
// came before stays handled.
void TestPackageDispatcher::truncatedPackageIsDropped()
{
    QFETCH(QByteArray, package);

    // Starts at 1 because an empty buffer would stop with EndOfData, and ends one byte before the
    // whole package, which must be accepted.
    for (int cut = 1; cut < package.size(); ++cut) {
        const QByteArray part = package.left(cut);
        RecordingSink alone;
        const CPackageDispatcher::Result first =
            CPackageDispatcher::Dispatch(part, Channel::Link, kMaxPixelCount, alone);
        QVERIFY2(first.handled == 0 && first.stop == Stop::Truncated && alone.packages.isEmpty(),
                 qPrintable(QStringLiteral("cut at %1: %2 handled, %3")
                                .arg(cut)
                                .arg(first.handled)
                                .arg(StopName(first.stop))));

        RecordingSink after;
        // The same part behind a whole package: the 12 bytes in front are handled and must not be
        // taken back when the rest turns out to be cut.
        const CPackageDispatcher::Result second =
            CPackageDispatcher::Dispatch(Analyse(4) + part, Channel::Link, kMaxPixelCount, after);
        QVERIFY2(second.handled == 1 && second.stop == Stop::Truncated
                     && after.Seen() == QStringList{"41:4"},
                 qPrintable(QStringLiteral("cut at %1 after a whole package: %2")
                                .arg(cut)
                                .arg(after.Seen().join(' '))));
    }
    // The whole package goes through.
    RecordingSink whole;
    // Shows that the row itself is well formed, so the refusals above come from the cut and
    // nothing else.
    QCOMPARE(CPackageDispatcher::Dispatch(package, Channel::Link, kMaxPixelCount, whole).handled,
             1);
}

void TestPackageDispatcher::hugeCountsEndTheBuffer_data()
{
    QTest::addColumn<QByteArray>("package");

    // The writers and arrays here hold just the fields in front of a count; WithCount then adds
    // the count and a few bytes.
    CPackageWriter label;
    label.Int32(VSK_PKG_INFO_LABEL).Int32(0).Int32(VSK_LABEL_SET_TEXT);
    label.Int32(6).Int32(1).Int32(100); // id, repaint, time-out
    const QByteArray file = Header(VSK_PKG_VERSION, 0, 0) + QByteArray(4, '\0');
    CPackageWriter withData;
    // The text "r" is complete and the byte 1 says that data follows, so the oversized count is
    // that of the data and not of the text.
    withData.Int32(VSK_PKG_REMOTE_PRINT).Int32(0).Int32(0).Int32(0).Text("r").Int8(1);
    CPackageWriter detectors;
    detectors.Int32(VSK_PKG_DETECTORS).Int32(0).Int32(0).Int32(0).Text("").Int8(1);
    const QByteArray control =
        Header(VSK_PKG_DEVICE_CONTROL, 0, VSK_CTRL_LASER) + QByteArray(4, '\0'); // value
    const QByteArray sync = Header(VSK_PKG_UISYNC, 1, VSK_UI_TRIGGER);

    // The text counts are even, so that the size is refused and not an odd length. 0xffffffff is
    // not used, since the data stream format reserves it for null.
    QTest::newRow("label text 0x7ffffffe") << WithCount(label.Data(), 0x7ffffffeu);
    QTest::newRow("label text 0xfffffffe") << WithCount(label.Data(), 0xfffffffeu);
    QTest::newRow("file text 0x7ffffffe") << WithCount(file, 0x7ffffffeu);
    QTest::newRow("file text 0x40000000") << WithCount(file, 0x40000000u, 64);
    QTest::newRow("file data 0x7fffffff") << WithCount(withData.Data(), 0x7fffffffu);
    QTest::newRow("file data 0xfffffffe") << WithCount(detectors.Data(), 0xfffffffeu);
    // The lowest count that turns negative when read as a signed 32-bit number.
    QTest::newRow("device control text 0x80000000") << WithCount(control, 0x80000000u);
    QTest::newRow("ui sync text 0x7ffffff0") << WithCount(sync, 0x7ffffff0u);
    // The test puts a 12-byte package behind: 7 + 12 bytes follow the count.
    QTest::newRow("file text one byte past the end") << WithCount(file, 20u, 7);
    // Five bytes plus the 12 of the next package are enough for this count. It is refused because
    // text is stored as two-byte units, and 5 is no multiple of 2.
    QTest::newRow("odd text length") << WithCount(sync, 5u, 5);
}

// A count larger than the bytes left ends the buffer before anything the
// size of the count exists.
void TestPackageDispatcher::hugeCountsEndTheBuffer()
{
    QFETCH(QByteArray, package);

    RecordingSink sink;
    CPackageDispatcher::Result result;
    {
        // 256 << 20 is 268435456 bytes, or 256 MiB, far below the 2 GiB that a count such as
        // 0x7ffffffe would ask for. The block ends the cap before the comparisons, which may need
        // memory for their messages.
        AddressSpaceLimit limit(qint64(256) << 20);
        result = CPackageDispatcher::Dispatch(Analyse(7) + package + Analyse(8), Channel::Link,
                                              kMaxPixelCount, sink);
    }
    QCOMPARE(sink.Seen(), QStringList{"41:7"});
    QCOMPARE(result.handled, 1);
    QCOMPARE(StopName(result.stop), StopName(Stop::Truncated));
}

void TestPackageDispatcher::spectrumPixelsAreNeverPackages_data()
{
    QTest::addColumn<int>("kind");
    // The two kinds place the pixels at different offsets, once without and once with a position
    // in front.
    QTest::newRow("factory reference, no position") << int(VSK_SPEC_FACTORY_REFERENCE);
    QTest::newRow("measured, with position") << int(VSK_SPEC_MEASURED);
}

// The pixel bytes of a spectrum hold a valid clock package and an analyse
// package; they stay pixels.
void TestPackageDispatcher::spectrumPixelsAreNeverPackages()
{
    QFETCH(int, kind);

    const QByteArray clock =
        DevicePackage::SetClockPackage(QDateTime(QDate(2030, 1, 2), QTime(3, 4)));
    QByteArray pixels = clock + Analyse(9);
    // Fills up with zeros to the exact size of the pixel block, so the spectrum ends where the
    // buffer ends. Had the two packages been longer than the block, the size check below would
    // fail.
    pixels += QByteArray(kMaxPixelCount * DevicePackage::kSpectrumPixelBytes - pixels.size(), '\0');
    QCOMPARE(pixels.size(), kMaxPixelCount * DevicePackage::kSpectrumPixelBytes);

    const QByteArray whole = SpectrumOf(kind);
    // The pixels are the last field, so their offset is the total size minus their own; everything
    // in front is kept from a valid spectrum.
    const int pixelsAt = whole.size() - pixels.size();
    const QByteArray data = whole.left(pixelsAt) + pixels;

    RecordingSink sink;
    const CPackageDispatcher::Result result =
        CPackageDispatcher::Dispatch(data, Channel::Link, kMaxPixelCount, sink);
    // If pixel bytes were read as packages, the clock package or "41:9" would appear here as well.
    QCOMPARE(sink.Seen(), QStringList{QStringLiteral("6:%1").arg(kind)});
    QCOMPARE(result.handled, 1);
    QCOMPARE(StopName(result.stop), StopName(Stop::EndOfData));
    const auto *spectrum = std::get_if<SpectrumPayload>(&sink.packages[0].payload);
    QVERIFY(spectrum);
    QCOMPARE(spectrum->pixels, pixels);
    QCOMPARE(spectrum->pixelCount, kMaxPixelCount);
}

// The spectrum form carries no count: the agreed pixel count decides where
// the next package starts.
void TestPackageDispatcher::pixelCountSizesTheSpectrum()
{
    // A spectrum of four pixels with a marker directly behind it; only a reader that expects four
    // pixels finds the marker.
    const QByteArray data = SpectrumOf(VSK_SPEC_MEASURED, 4) + Analyse(5);

    RecordingSink four;
    const CPackageDispatcher::Result agreed =
        CPackageDispatcher::Dispatch(data, Channel::Link, 4, four);
    QCOMPARE(four.Seen(), QStringList({"6:0", "41:5"}));
    QCOMPARE(agreed.handled, 2);
    QCOMPARE(std::get<SpectrumPayload>(four.packages[0].payload).pixels.size(),
             4 * DevicePackage::kSpectrumPixelBytes);

    RecordingSink full;
    const CPackageDispatcher::Result larger =
        CPackageDispatcher::Dispatch(data, Channel::Link, kMaxPixelCount, full);
    // With the full pixel count the same bytes are too few: the marker is counted as pixel data,
    // the spectrum is still incomplete, and nothing is handed over.
    QCOMPARE(full.Seen(), QStringList());
    QCOMPARE(StopName(larger.stop), StopName(Stop::Truncated));
}

#undef ZERAK_ASAN
#include "tst_packagedispatcher.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestPackageDispatcher)
