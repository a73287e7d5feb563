/*
 * Checks how a byte stream is cut into frames and how a frame is composed. A frame is three
 * big-endian 32-bit fields, magic, length and count, followed by the payload. Input goes in
 * through Append, and Next is then called until it returns false; Drain and FeedAll wrap that
 * cycle for the tests. An unfinished frame stays in the reader as pending input, while input that
 * cannot be a frame is thrown away and counted.
 */
#include "link/framereader.h"
#include "tests/support/testutil.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

using testutil::FromHex;
using testutil::Hex;

namespace {

QByteArray Frame(const QByteArray &payload)
{
    return CFrameReader::Compose(payload);
}

// Hand-made header: magic, length, count.
QByteArray Header(qint32 length, quint32 count, quint32 magic = 0x444C4150)
{
    QByteArray h(12, '\0');
    // Length and count are separate arguments because the cases below need headers in which the
    // two disagree.
    qToBigEndian<quint32>(magic, h.data());
    qToBigEndian<qint32>(length, h.data() + 4);
    qToBigEndian<quint32>(count, h.data() + 8);
    return h;
}

QList<QByteArray> Drain(CFrameReader &reader)
{
    // Only the return value of Next ends the loop, so an empty payload still counts as a frame.
    QList<QByteArray> out;
    QByteArray payload;
    while (reader.Next(payload))
        out.append(payload);
    return out;
}

QList<QByteArray> FeedAll(CFrameReader &reader, const QList<QByteArray> &chunks)
{
    QList<QByteArray> out;
    for (const QByteArray &chunk : chunks) {
        // Draining after each chunk makes the chunk borders matter: garbage takes down only what
        // has been appended by then, and a frame in a later chunk survives.
        reader.Append(chunk);
        out += Drain(reader);
    }
    return out;
}

} // namespace

class TestFrameReader : public QObject
{
    Q_OBJECT

private slots:
    void composeGolden_data();
    void composeGolden();
    void readsAlgorithmCases_data();
    void readsAlgorithmCases();
    void splitAtEveryOffset();
    void byteByByteMixedStream();
    void pendingIsBounded();
    void resetForgetsInput();
};

void TestFrameReader::composeGolden_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("frame");
    QTest::newRow("12 bytes") << FromHex("00000005 00000000 00000001")
                              << FromHex("444c4150 0000000c 0000000c 00000005 00000000 00000001");
    // Empty and null payloads both have length 0 but differ in the count: 0 for empty, ffffffff
    // for null, as QDataStream writes them.
    QTest::newRow("empty") << QByteArray("") << FromHex("444c4150 00000000 00000000");
    QTest::newRow("null") << QByteArray() << FromHex("444c4150 00000000 ffffffff");
}

void TestFrameReader::composeGolden()
{
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, frame);
    const QByteArray composed = Frame(payload);
    QCOMPARE(Hex(composed), Hex(frame));
    // The frame is the data stream's int32, int32, byte array.
    QByteArray viaStream;
    QDataStream s(&viaStream, QIODevice::WriteOnly);
    s << qint32(0x444C4150) << qint32(payload.size()) << payload;
    QCOMPARE(Hex(composed), Hex(viaStream));
}

void TestFrameReader::readsAlgorithmCases_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QList<QByteArray>>("payloads");
    QTest::addColumn<QByteArray>("pending");

    const QByteArray a = Frame("first");
    const QByteArray b = Frame("second!");
    const QByteArray c = Frame(QByteArray(40, 'c'));

    QTest::newRow("empty payload, 12 bytes")
        << QList<QByteArray>{Header(0, 0)} << QList<QByteArray>{QByteArray()} << QByteArray();
    // The tail is a 12-byte header and 8 of its 40 payload bytes; it must stay pending unchanged.
    QTest::newRow("two frames and a tail") << QList<QByteArray>{a + b + c.left(20)}
                                           << QList<QByteArray>{"first", "second!"} << c.left(20);
    // Eleven bytes are one short of a header, so nothing can be decided until the second chunk.
    QTest::newRow("11 bytes, then the rest")
        << QList<QByteArray>{a.left(11), a.mid(11)} << QList<QByteArray>{"first"} << QByteArray();
    QTest::newRow("header without payload stays whole")
        << QList<QByteArray>{c.left(12), c.mid(12, 10)} << QList<QByteArray>{} << c.left(22);
    // The reader does not search for the next magic: the four bytes at the front are wrong, so all
    // 20 bytes go.
    QTest::newRow("garbage before a frame drops both")
        << QList<QByteArray>{QByteArray("xyz") + a} << QList<QByteArray>{} << QByteArray();
    QTest::newRow("garbage after a frame drops the rest")
        << QList<QByteArray>{a + QByteArray(12, 'g') + b} << QList<QByteArray>{"first"}
        << QByteArray();
    QTest::newRow("next read after garbage starts afresh")
        << QList<QByteArray>{QByteArray(12, 'g') + a, b} << QList<QByteArray>{"second!"}
        << QByteArray();
    // Five bytes are less than a header and are kept, although the first four already differ from
    // the magic.
    QTest::newRow("short garbage waits for more input")
        << QList<QByteArray>{QByteArray(5, 'g')} << QList<QByteArray>{} << QByteArray(5, 'g');
    // The length only decides whether enough bytes have arrived, and -1 is met at once; the count
    // of 3 then takes "abc", and the next frame follows directly.
    QTest::newRow("negative length is complete at once")
        << QList<QByteArray>{Header(-1, 3) + "abc" + a} << QList<QByteArray>{"abc", "first"}
        << QByteArray();
    // The count asks for 100 bytes, but only 10 + 17 = 27 follow the header, so the good frame at
    // the end is used up as well.
    QTest::newRow("count beyond input: empty payload, rest consumed")
        << QList<QByteArray>{Header(0, 100) + "0123456789" + a} << QList<QByteArray>{QByteArray()}
        << QByteArray();
    // Count 1 takes "x" although the length is 2. The next read starts at "y", finds no magic
    // there and drops the rest.
    QTest::newRow("count decides what is taken")
        << QList<QByteArray>{Header(2, 1) + "xy" + a} << QList<QByteArray>{"x"} << QByteArray();
    QTest::newRow("null payload") << QList<QByteArray>{Header(0, 0xFFFFFFFF) + a}
                                  << QList<QByteArray>{QByteArray(), "first"} << QByteArray();
    // Length 4 asks for four bytes behind the 12-byte header. Only "abc" is there, so all 15 bytes
    // keep waiting.
    QTest::newRow("length counts the count field too")
        << QList<QByteArray>{Header(4, 4) + "abc"} << QList<QByteArray>{} << Header(4, 4) + "abc";
}

void TestFrameReader::readsAlgorithmCases()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QList<QByteArray>, payloads);
    QFETCH(QByteArray, pending);

    CFrameReader reader;
    const QList<QByteArray> got = FeedAll(reader, chunks);
    // QByteArray treats null and empty as equal, so the rows for them differ in the bytes consumed
    // and not in this comparison.
    QCOMPARE(got, payloads);
    QCOMPARE(Hex(reader.Pending()), Hex(pending));
}

void TestFrameReader::splitAtEveryOffset()
{
    QByteArray spectrumSized(424, '\0');
    // The bytes vary and wrap around: i = 37 gives 259, stored as 3.
    for (int i = 0; i < spectrumSized.size(); ++i)
        spectrumSized[i] = char(i * 7);
    const QList<QByteArray> payloads{"twelve bytes", QByteArray(""), spectrumSized, "end"};
    QByteArray stream;
    for (const QByteArray &p : payloads)
        stream += Frame(p);

    // Both ends are included, so the first or the second chunk can also be empty. The stream has
    // 439 payload bytes and four headers, 487 bytes in all.
    for (int cut = 0; cut <= stream.size(); ++cut) {
        CFrameReader reader;
        const QList<QByteArray> got = FeedAll(reader, {stream.left(cut), stream.mid(cut)});
        QVERIFY2(got == payloads, qPrintable(QString("cut at %1").arg(cut)));
        QCOMPARE(reader.PendingSize(), 0);
        QCOMPARE(reader.DroppedInputs(), quint64(0));
    }
}

void TestFrameReader::byteByByteMixedStream()
{
    QList<QByteArray> payloads;
    QByteArray stream;
    for (int i = 0; i < 50; ++i) {
        // Every fifth payload is null, which puts frames without payload bytes between frames of
        // up to 147 bytes.
        const QByteArray p = i % 5 == 0 ? QByteArray() : QByteArray(i * 3, char('a' + i % 26));
        payloads.append(p);
        stream += Frame(p);
    }
    CFrameReader reader;
    QList<QByteArray> chunks;
    for (char ch : stream)
        chunks.append(QByteArray(1, ch));
    QCOMPARE(FeedAll(reader, chunks), payloads);
}

void TestFrameReader::pendingIsBounded()
{
    // The frame limit includes the header, so the largest payload is smaller by the header size.
    const qint64 maxLength = CFrameReader::kMaxFrameSize - CFrameReader::kHeaderSize;
    CFrameReader reader;

    // The largest allowed frame waits for its bytes...
    reader.Append(Header(qint32(maxLength), quint32(maxLength)) + "abc");
    QCOMPARE(Drain(reader).size(), 0);
    QCOMPARE(reader.PendingSize(), qint64(15));
    QCOMPARE(reader.DroppedInputs(), quint64(0));

    // ...and arrives whole.
    reader.Append(QByteArray(int(maxLength - 3), 'z'));
    const QList<QByteArray> big = Drain(reader);
    QCOMPARE(big.size(), 1);
    QCOMPARE(big.first().size(), int(maxLength));
    QCOMPARE(reader.PendingSize(), qint64(0));

    // One byte more is refused at once, with whatever followed it...
    reader.Append(Header(qint32(maxLength + 1), 0) + Frame("lost"));
    // The count in that header is 0, so the length alone causes the refusal, without waiting for
    // the announced bytes.
    QCOMPARE(Drain(reader).size(), 0);
    QCOMPARE(reader.PendingSize(), qint64(0));
    QCOMPARE(reader.DroppedInputs(), quint64(1));

    // ...also when it comes in pieces, and the next good frame still passes.
    reader.Append(Header(0x7FFFFFFF, 0x7FFFFFFF).left(8));
    QCOMPARE(Drain(reader).size(), 0);
    reader.Append(Header(0x7FFFFFFF, 0x7FFFFFFF).mid(8));
    QCOMPARE(Drain(reader).size(), 0);
    // The two pieces count as one drop, from 1 to 2, and leave nothing behind that could spoil the
    // next frame.
    QCOMPARE(reader.DroppedInputs(), quint64(2));
    reader.Append(Frame("good"));
    QCOMPARE(Drain(reader), QList<QByteArray>{"good"});
}

void TestFrameReader::resetForgetsInput()
{
    CFrameReader reader;
    const QByteArray f = Frame("stale frame");
    reader.Append(f.left(15));
    QCOMPARE(Drain(reader).size(), 0);
    // Without this the reader would still wait for 8 of the 23 stale bytes and would take them
    // from the front of the fresh frame.
    reader.Reset();
    reader.Append(Frame("fresh"));
    QCOMPARE(Drain(reader), QList<QByteArray>{"fresh"});
}

#include "tst_framereader.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_APPLESS_MAIN(TestFrameReader)
