/*
 * Tests the reader and writer of binary recording files, against each other and against bytes put
 * together without the writer. The layout they pin down is big-endian: a version, the header
 * integers (14 in version 4), then records of four integers plus a 32-bit count and a 64-bit float
 * per pixel. That makes 60 bytes of header and 16 + 12 * pixelCount bytes per record, the sums
 * behind the size checks. Most tests write a file, close it and read it back; others inject write
 * failures or damaged content. All files live in one temporary directory, under names that differ
 * from test to test.
 */
#include "core/recordingfile.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

namespace ZERAK_TEST_UNIT {

namespace {

// The fields get different values, so two fields swapped on the way to disk or back show up. The
// -1 checks that a sign survives.
CRecordHeader SampleHeader(int pixelCount = 32)
{
    CRecordHeader h;
    h.pixelCount = pixelCount;
    h.xFirst = 2;
    h.yLow = 3;
    h.columns = 4;
    h.yHigh = 5;
    h.scanValidation = 6;
    h.lightD = 7;
    h.lowLimit = 8;
    h.overflowLimit = 9;
    h.signalQuality = -1;
    h.stepX = 11;
    h.referenceLevel = 12;
    h.intensityPixel = 13;
    h.scanSpeed = 14;
    return h;
}

// Flattens a header into its order in the file, so one QCOMPARE covers all fields. The expected
// lists in versions_data() and missingFile() rely on this order.
QVector<int> Values(const CRecordHeader &h)
{
    return {h.pixelCount,     h.xFirst,         h.yLow,           h.columns,       h.yHigh,
            h.scanValidation, h.lightD,         h.lowLimit,       h.overflowLimit, h.signalQuality,
            h.stepX,          h.referenceLevel, h.intensityPixel, h.scanSpeed};
}

// A file written by hand: version, the given header ints, then the bytes.
QByteArray HandMade(qint32 version, const QVector<qint32> &header,
                    const QByteArray &rest = QByteArray())
{
    QByteArray bytes;
    // QDataStream writes big-endian by default, and each qint32 takes four bytes.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << version;
    for (qint32 v : header)
        out << v;
    return bytes + rest;
}

// Builds the bytes of one record independently of the writer: 16 for the four integers, then 4 + 8
// for each pixel.
QByteArray Record(qint32 index, qint32 yFrom, qint32 yTo, qint32 x,
                  const QVector<QPair<qint32, double>> &pixels)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << index << yFrom << yTo << x;
    for (const auto &p : pixels)
        out << p.first << p.second;
    return bytes;
}

// Multiples of 1/64 are exact in both float and double, so values can be compared exactly after
// the trip through the file. A different base per record tells the records apart.
void Fill(CSpectrum &s, unsigned int base)
{
    for (int i = 0; i < s.PixelCount(); ++i) {
        s.raw.Set(i, base + unsigned(i));
        s.normalized.Set(i, float(i) / 64.0f);
    }
}

} // namespace

class TestRecordingFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and skips the test functions if it fails, so they can rely on the
    // directory.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void goldenBytes();
    void roundTrip();
    void versions_data();
    void versions();
    void headerWithoutRecords();
    void truncatedLastRecord();
    void refusesBadHeaders_data();
    void refusesBadHeaders();
    void missingFile();
    void readerTakesHeaderPixelCount();
    void writerReplacesExistingFile();
    void writerKeepsRecordSize();
    void recordBytesAsDataStream();
    void writerFailures();
    void writerStopsAtFailedWrite_data();
    void writerStopsAtFailedWrite();
    void writerTellsWhyTheDiskRefused();
    void nonLatin1Path();

private:
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestRecordingFile::goldenBytes()
{
    const QString path = Path("golden.msr");
    {
        CRecordWriter w;
        QVERIFY(!w.IsOpen());
        // A writer that has opened nothing reports version 1; opening a file makes it 4, the
        // version it writes.
        QCOMPARE(w.Version(), 1);
        QVERIFY(w.Open(path, SampleHeader(1)));
        QVERIFY(w.IsOpen());
        QCOMPARE(w.Version(), 4);
        CSpectrum s(1);
        s.raw.Set(0, 1234);
        s.normalized.Set(0, 0.5f);
        QVERIFY(w.WriteRecord(&s, 1, -2, 3, 258));
        // Already on disk before Close.
        QCOMPARE(testutil::ReadFile(path).size(), 60 + 28);
    }
    // The first 60 bytes are the version and 14 integers, 15 * 4. In the record, -2 is fffffffe,
    // 258 is 00000102, 1234 is 000004d2, and 0.5f is stored widened to a double, 3fe0000000000000.
    QCOMPARE(testutil::ReadFile(path),
             testutil::FromHex("00000004"
                               "00000001 00000002 00000003 00000004 00000005 00000006 00000007"
                               "00000008 00000009 ffffffff 0000000b 0000000c 0000000d 0000000e"
                               "00000001 fffffffe 00000003 00000102"
                               "000004d2 3fe0000000000000"));

    // 32 pixels: 16 + 32 * 12 = 400 bytes per record.
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader(32)));
    CSpectrum s(32);
    QVERIFY(w.WriteRecord(&s, 0, 0, 0, 0));
    QVERIFY(w.WriteRecord(&s, 1, 0, 0, 0));
    w.Close();
    QVERIFY(!w.IsOpen());
    QCOMPARE(testutil::ReadFile(path).size(), 60 + 2 * 400);
}

void TestRecordingFile::roundTrip()
{
    const QString path = Path("roundtrip.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader()));
    for (int k = 0; k < 3; ++k) {
        CSpectrum s(32);
        Fill(s, 100u * unsigned(k));
        QVERIFY(w.WriteRecord(&s, k, 10 + k, 20 + k, 30 + k));
    }
    w.Close();

    CRecordReader r;
    QCOMPARE(r.Progress(), 0);
    QVERIFY(r.Open(path));
    QCOMPARE(r.Version(), 4);
    QCOMPARE(Values(r.Header()), Values(SampleHeader()));
    QCOMPARE(r.Size(), qint64(60 + 3 * 400));
    // Reading the header does not count as progress, although 60 of the 1260 bytes are already
    // consumed.
    QCOMPARE(r.Progress(), 0);
    int progress = 0;
    for (int k = 0; k < 3; ++k) {
        CSpectrum s(32);
        int index = -1, yFrom = -1, yTo = -1, x = -1;
        QVERIFY(r.ReadRecord(&s, &index, &yFrom, &yTo, &x));
        QCOMPARE(index, k);
        QCOMPARE(yFrom, 10 + k);
        QCOMPARE(yTo, 20 + k);
        QCOMPARE(x, 30 + k);
        CSpectrum expected(32);
        Fill(expected, 100u * unsigned(k));
        for (int i = 0; i < 32; ++i) {
            QCOMPARE(*s.raw.At(i), *expected.raw.At(i));
            QCOMPARE(*s.normalized.At(i), *expected.normalized.At(i));
        }
        // Progress must grow with each record and reach exactly 100 after the last.
        QVERIFY(r.Progress() > progress);
        progress = r.Progress();
    }
    QCOMPARE(r.Progress(), 100);
    CSpectrum s(32);
    // The four output pointers are optional. At the end of the file, and after Close, the call
    // returns false.
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
    r.Close();
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
}

void TestRecordingFile::versions_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QVector<qint32>>("stored");
    QTest::addColumn<QVector<int>>("header");

    // Version 1 stores ten integers, version 2 adds stepX, version 3 adds referenceLevel and
    // intensityPixel, and version 4 adds scanSpeed. Fields an older file lacks read as 0, except
    // scanSpeed, which reads as 3.
    const QVector<qint32> ten{2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("version 1") << 1 << ten
                               << QVector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 3};
    QTest::newRow("version 2") << 2 << (ten + QVector<qint32>{10})
                               << QVector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 3};
    QTest::newRow("version 3") << 3 << (ten + QVector<qint32>{10, 11, 12})
                               << QVector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 3};
    QTest::newRow("version 4") << 4 << (ten + QVector<qint32>{10, 11, 12, 13})
                               << QVector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // A higher version is accepted and read with the version 4 layout, while Version() still
    // reports the stored 5.
    QTest::newRow("version 5 reads like 4")
        << 5 << (ten + QVector<qint32>{10, 11, 12, 13})
        << QVector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
}

void TestRecordingFile::versions()
{
    QFETCH(int, version);
    QFETCH(QVector<qint32>, stored);
    QFETCH(QVector<int>, header);
    // The record right after the header proves the header's length.
    const QString path = Path("versions.msr");
    // If the reader took one header integer too many or too few, the record's index would no
    // longer come out as 7.
    QVERIFY(testutil::WriteFile(
        path, HandMade(version, stored, Record(7, 8, 9, 10, {{100, 0.25}, {200, 0.75}}))));
    CRecordReader r;
    QVERIFY(r.Open(path));
    QCOMPARE(r.Version(), version);
    QCOMPARE(Values(r.Header()), header);
    CSpectrum s(2);
    int index = 0, x = 0;
    QVERIFY(r.ReadRecord(&s, &index, nullptr, nullptr, &x));
    QCOMPARE(index, 7);
    QCOMPARE(x, 10);
    QCOMPARE(*s.raw.At(1), 200u);
    QCOMPARE(*s.normalized.At(1), 0.75f);
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, &x));
}

void TestRecordingFile::headerWithoutRecords()
{
    const QString path = Path("empty.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader()));
    w.Close();
    CRecordReader r;
    QVERIFY(r.Open(path));
    CSpectrum s(32);
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
    // With no records there is nothing to advance through, so progress stays at 0 instead of
    // jumping to 100.
    QCOMPARE(r.Progress(), 0);
}

void TestRecordingFile::truncatedLastRecord()
{
    // A record the disk took only a part of is no measured point: the
    // reader stops before it, reads nothing of it and says how much is left.
    QVector<qint32> header{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    const QByteArray whole = Record(1, 2, 3, 4, {{10, 0.5}, {20, 0.25}});
    // Keeps 34 of the 40 bytes: the four integers, the first pixel, and of the second its count
    // and two of the eight bytes of its double.
    const QByteArray cut = Record(5, 6, 7, 8, {{30, 0.125}, {40, 1.0}}).left(16 + 12 + 6);
    const QString path = Path("truncated.msr");
    QVERIFY(testutil::WriteFile(path, HandMade(4, header, whole + cut)));

    CRecordReader r;
    QVERIFY(r.Open(path));
    CSpectrum s(2);
    int index = 0, x = 0;
    QVERIFY(r.ReadRecord(&s, &index, nullptr, nullptr, &x));
    QCOMPARE(index, 1);
    QCOMPARE(*s.raw.At(1), 20u);
    // The torn tail is not reported yet: TornBytes() stays 0 until a read runs into it.
    QCOMPARE(r.TornBytes(), qint64(0));
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, &x));
    QCOMPARE(index, 1); // nothing of the torn record reached the caller
    // The first pixel of the torn record was complete on disk, with 30, yet the spectrum still
    // holds the 10 of the record before.
    QCOMPARE(*s.raw.At(0), 10u);
    QCOMPARE(r.Records(), 1);
    QCOMPARE(r.TornBytes(), qint64(cut.size()));
    // Asking again after the torn record fails again; the reader does not try to resume in the
    // middle of it.
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, &x));

    // Cut inside the four record integers.
    QVERIFY(testutil::WriteFile(path, HandMade(4, header, whole + Record(9, 9, 9, 9, {}).left(6))));
    // Opening again resets the counters: TornBytes() was 34 a moment ago and must be 0 here.
    QVERIFY(r.Open(path));
    QCOMPARE(r.TornBytes(), qint64(0));
    QVERIFY(r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, &x));
    QCOMPARE(r.Records(), 1);
    QCOMPARE(r.TornBytes(), qint64(6));

    // Only a torn record: the header is all there is.
    QVERIFY(testutil::WriteFile(path, HandMade(4, header, cut)));
    QVERIFY(r.Open(path));
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, &x));
    QCOMPARE(r.Records(), 0);
    QCOMPARE(r.TornBytes(), qint64(cut.size()));
}

void TestRecordingFile::refusesBadHeaders_data()
{
    QTest::addColumn<QByteArray>("content");
    // The 13 integers after the pixel count, so the rows below have a complete version 4 header
    // and only the count is wrong. Counts from 1 to 32 are valid; 0 and 33 lie just outside.
    const QVector<qint32> rest{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    const QByteArray record = Record(1, 1, 1, 1, {{1, 0.5}});
    QTest::newRow("pixel count 0") << HandMade(4, QVector<qint32>{0} + rest, record);
    QTest::newRow("pixel count 33") << HandMade(4, QVector<qint32>{33} + rest, record);
    QTest::newRow("pixel count -1") << HandMade(4, QVector<qint32>{-1} + rest, record);
    // With this count, 16 + 12 * pixelCount would overflow a 32-bit int, so the count has to be
    // refused before any size is worked out from it.
    QTest::newRow("huge pixel count") << HandMade(4, QVector<qint32>{0x7fffffff} + rest, record);
    // Five of the fourteen integers; the pixel count of 32 is valid, so only the missing rest can
    // cause the refusal.
    QTest::newRow("header cut short") << HandMade(4, {32, 1, 2, 3, 4});
    QTest::newRow("empty file") << QByteArray();
    // Read as integers, "this" is the version and the next four characters give a pixel count of
    // 0x20697320, far above 32.
    QTest::newRow("garbage") << QByteArray("this is not a recording at all, just text");
}

void TestRecordingFile::refusesBadHeaders()
{
    QFETCH(QByteArray, content);
    const QString path = Path("bad.msr");
    QVERIFY(testutil::WriteFile(path, content));
    CRecordReader r;
    QVERIFY(!r.Open(path));
    CSpectrum s(32);
    // A marker value: after a refused Open, a read must leave both the pixels and the pixel count
    // of the caller's spectrum alone.
    s.raw.Set(0, 77);
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(*s.raw.At(0), 77u);
    QCOMPARE(s.PixelCount(), 32);
}

void TestRecordingFile::missingFile()
{
    CRecordReader r;
    QVERIFY(!r.Open(Path("missing.msr")));
    QCOMPARE(r.Size(), qint64(0));
    QCOMPARE(r.Version(), 0);
    // A reader that never opened a file shows the default header, where scanSpeed is 3 and not 0.
    // The extra parentheses keep the macro from splitting its arguments at the commas inside the
    // braces.
    QCOMPARE(Values(r.Header()), (QVector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}));
    CSpectrum s(32);
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
}

void TestRecordingFile::readerTakesHeaderPixelCount()
{
    const QString path = Path("count.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader(3)));
    CSpectrum s(3);
    Fill(s, 40);
    QVERIFY(w.WriteRecord(&s, 1, 1, 1, 1));
    QVERIFY(w.WriteRecord(&s, 2, 1, 1, 1));
    w.Close();

    CRecordReader r;
    QVERIFY(r.Open(path));
    CSpectrum target(32); // the caller's count would misalign the records
    int index = 0;
    QVERIFY(r.ReadRecord(&target, &index, nullptr, nullptr, nullptr));
    // The read changes the spectrum to the 3 pixels of the header. A record here is 16 + 3 * 12 =
    // 52 bytes, whereas 32 pixels would ask for 400.
    QCOMPARE(target.PixelCount(), 3);
    QVERIFY(r.ReadRecord(&target, &index, nullptr, nullptr, nullptr));
    QCOMPARE(index, 2);
    QCOMPARE(*target.raw.At(2), 42u);
    QVERIFY(!r.ReadRecord(&target, &index, nullptr, nullptr, nullptr));
}

void TestRecordingFile::writerReplacesExistingFile()
{
    const QString path = Path("replace.msr");
    // The old content is longer than a header and a record together (460 bytes), so any leftover
    // would show in the size.
    QVERIFY(testutil::WriteFile(path, QByteArray(5000, 'x')));
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader()));
    CSpectrum s(32);
    QVERIFY(w.WriteRecord(&s, 0, 0, 0, 0));
    // Opening again closes and replaces the file.
    QVERIFY(w.Open(path, SampleHeader()));
    w.Close();
    // Only the new header is left; the record written before the second Open is gone.
    QCOMPARE(testutil::ReadFile(path).size(), 60);
}

// The writer puts records together by hand; every value must come out as a
// data stream writes it, the awkward floats included.
void TestRecordingFile::recordBytesAsDataStream()
{
    const QVector<float> values = {-0.0f,         -1.5f,          3.4e38f,        1e-45f,
                                   float(qInf()), -float(qInf()), float(qQNaN()), 0.1f};
    // The counts include both sides of the signed limit, because an unsigned count goes to disk as
    // the same 32 bits as a qint32.
    const QVector<quint32> counts = {0u,          1u,     0x7fffffffu, 0x80000000u,
                                     0xffffffffu, 65535u, 42u,         7u};
    CSpectrum s(values.size());
    for (int i = 0; i < values.size(); ++i) {
        s.raw.Set(i, counts[i]);
        s.normalized.Set(i, values[i]);
    }
    const QString path = Path("stream.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader(values.size())));
    // The arguments cover negative numbers, and 0x12345678 has four different bytes, so a wrong
    // byte order would show.
    QVERIFY(w.WriteRecord(&s, -7, 0x12345678, -1, 65536));
    w.Close();

    QByteArray expected;
    QDataStream out(&expected, QIODevice::WriteOnly);
    out << qint32(-7) << qint32(0x12345678) << qint32(-1) << qint32(65536);
    // QDataStream writes a float as a 64-bit double at its default precision, which is why each
    // value takes eight bytes.
    for (int i = 0; i < values.size(); ++i)
        out << qint32(counts[i]) << values[i];
    QCOMPARE(testutil::ReadFile(path).mid(60), expected);
}

void TestRecordingFile::writerKeepsRecordSize()
{
    const QString path = Path("size.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader(4)));
    // The header fixes the record at 4 pixels. A shorter spectrum is filled up with zeros and a
    // longer one is cut, because a record of another size would shift all that follow it.
    CSpectrum shorter(2), longer(32);
    Fill(shorter, 500);
    Fill(longer, 900);
    QVERIFY(w.WriteRecord(&shorter, 1, 0, 0, 0));
    QVERIFY(w.WriteRecord(&longer, 2, 0, 0, 0));
    w.Close();
    // 60 + 2 * 64 = 188 bytes, whatever the pixel counts of the two spectra.
    QCOMPARE(testutil::ReadFile(path).size(), 60 + 2 * (16 + 4 * 12));

    CRecordReader r;
    QVERIFY(r.Open(path));
    CSpectrum s(4);
    QVERIFY(r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
    QCOMPARE(*s.raw.At(1), 501u);
    QCOMPARE(*s.raw.At(2), 0u);
    QCOMPARE(*s.normalized.At(3), 0.0f);
    int index = 0;
    QVERIFY(r.ReadRecord(&s, &index, nullptr, nullptr, nullptr));
    QCOMPARE(index, 2);
    // 900 + 3: the last of the pixels kept from the longer spectrum.
    QCOMPARE(*s.raw.At(3), 903u);
    QVERIFY(!r.ReadRecord(&s, nullptr, nullptr, nullptr, nullptr));
}

void TestRecordingFile::writerFailures()
{
    CRecordWriter w;
    CSpectrum s(32);
    QVERIFY(!w.WriteRecord(&s, 0, 0, 0, 0)); // never opened
    QVERIFY(!w.Open(Path("no/such/folder/x.msr"), SampleHeader()));
    QVERIFY(!w.IsOpen());
    // The count is checked before the file is created, so a refused header leaves no file behind,
    // as the exists() check below shows.
    QVERIFY(!w.Open(Path("bad-count.msr"), SampleHeader(0)));
    QVERIFY(!w.Open(Path("bad-count.msr"), SampleHeader(33)));
    QVERIFY(!w.IsOpen());
    QVERIFY(!QFile::exists(Path("bad-count.msr")));

    QVERIFY(w.Open(Path("null.msr"), SampleHeader()));
    // A null spectrum is refused before any byte is written, so the file keeps just its header.
    QVERIFY(!w.WriteRecord(nullptr, 0, 0, 0, 0));
    w.Close();
    QCOMPARE(testutil::ReadFile(Path("null.msr")).size(), 60); // nothing half-written
    QVERIFY(!w.WriteRecord(&s, 0, 0, 0, 0));
}

void TestRecordingFile::writerStopsAtFailedWrite_data()
{
    QTest::addColumn<int>("taken"); // whole records before the disk fills
    QTest::newRow("first record") << 0;
    QTest::newRow("after one") << 1;
    QTest::newRow("after three") << 3;
}

void TestRecordingFile::writerStopsAtFailedWrite()
{
    QFETCH(int, taken);
    const QString path = Path("full.msr");
    CFaultyFileOps ops;
    // The header is an append too: with taken = 3, four appends succeed and the fourth record is
    // the first to fail.
    ops.FailAppendsAfter(1 + taken); // the header, then the records
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader()));
    CSpectrum s(32);
    for (int k = 0; k < taken; ++k) {
        Fill(s, 10u * unsigned(k));
        QVERIFY(w.WriteRecord(&s, k, 0, 0, k));
    }
    QVERIFY(!w.Stopped());
    QVERIFY(!w.WriteRecord(&s, taken, 0, 0, taken));
    QVERIFY(w.Stopped());
    // A failed write stops the recording but does not close the file; that takes Close or another
    // Open.
    QVERIFY(w.IsOpen());
    QCOMPARE(w.LastError(), QStringLiteral("No space left on device"));
    QCOMPARE(w.Records(), taken);
    // Cut back: the half of the record the disk took is gone.
    QCOMPARE(testutil::ReadFile(path).size(), 60 + taken * 400);

    // Room again: still nothing after the gap.
    ops.FailAppendsAfter(-1);
    // Even with room again the writer refuses. A record accepted now would follow a missing one,
    // and the file would hide the gap.
    QVERIFY(!w.WriteRecord(&s, taken + 1, 0, 0, 0));
    w.Close();
    QCOMPARE(testutil::ReadFile(path).size(), 60 + taken * 400);

    CRecordReader r;
    QVERIFY(r.Open(path));
    int index = -1;
    for (int k = 0; k < taken; ++k) {
        QVERIFY(r.ReadRecord(&s, &index, nullptr, nullptr, nullptr));
        QCOMPARE(index, k);
    }
    QVERIFY(!r.ReadRecord(&s, &index, nullptr, nullptr, nullptr));
    // Zero torn bytes: the file ends exactly after the last whole record, so the reader sees an
    // ordinary end.
    QCOMPARE(r.TornBytes(), qint64(0));

    // The next run records again.
    QVERIFY(w.Open(path, SampleHeader()));
    QVERIFY(!w.Stopped());
    QVERIFY(w.LastError().isEmpty());
    QVERIFY(w.WriteRecord(&s, 0, 0, 0, 0));
    QCOMPARE(w.Records(), 1);

    // A header the disk does not take opens nothing.
    ops.FailAppendsAfter(0);
    QVERIFY(!w.Open(path, SampleHeader()));
    QVERIFY(!w.IsOpen());
    // The reason outlives the failed Open, so a caller can still show it although no file is open.
    QCOMPARE(w.LastError(), QStringLiteral("No space left on device"));
}

// A real full disk (the file-size cap stands in for it) takes part of a
// record without an error; the operator reads why the rest did not fit.
void TestRecordingFile::writerTellsWhyTheDiskRefused()
{
    const QString path = Path("capped.msr");
    CRecordWriter w;
    QVERIFY(w.Open(path, SampleHeader()));
    CSpectrum s(32);
    QVERIFY(w.WriteRecord(&s, 0, 0, 0, 0));
    {
        // The header and first record fill 460 of the 660 bytes allowed, so 200 of the next 400
        // fit. The block ends the cap's lifetime before the file is closed and inspected.
        CFileSizeLimit cap(60 + 400 + 200); // half of the second record
        QVERIFY(!w.WriteRecord(&s, 1, 0, 0, 0));
    }
    QVERIFY(w.Stopped());
    // The expected text comes from strerror, so the check follows the system's wording and is not
    // tied to one language.
    QCOMPARE(w.LastError(), QString::fromLocal8Bit(strerror(EFBIG)));
    QCOMPARE(w.Records(), 1);
    w.Close();
    // The 200 bytes that did fit have been cut off again.
    QCOMPARE(testutil::ReadFile(path).size(), 60 + 400);
}

void TestRecordingFile::nonLatin1Path()
{
    // Greek and Japanese characters have no Latin-1 form, so a path converted through Latin-1
    // would lose them. Writer and reader must both reach the same file.
    const QString path = Path(QString::fromUtf8("Messung Ωμέγα 測定.msr"));
    {
        CRecordWriter w;
        QVERIFY(w.Open(path, SampleHeader()));
        CSpectrum s(32);
        QVERIFY(w.WriteRecord(&s, 4, 0, 0, 0));
    } // the destructor closes
    CRecordReader r;
    QVERIFY(r.Open(path));
    CSpectrum s(32);
    int index = 0;
    QVERIFY(r.ReadRecord(&s, &index, nullptr, nullptr, nullptr));
    QCOMPARE(index, 4);
}

#include "tst_recordingfile.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestRecordingFile)
