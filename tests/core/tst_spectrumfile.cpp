/*
 * Tests how spectra are read and written in three forms: the two-column text file, the calibration
 * pair file and the binary stream. initTestCase puts the process under a comma-decimal locale
 * first, so the later format checks also show that the locale has no say. A typical test writes a
 * file into the shared temporary folder, fills a spectrum with recognisable marks, calls the
 * reader, and compares both the values it stored and those it had to leave alone. Golden tests pin
 * the exact bytes, round trips pin that reader and writer agree. Each slot uses file names of its
 * own, so the slots need no order beyond initTestCase.
 */
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QDataStream>
#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace ZERAK_TEST_UNIT {

namespace {

// Copies the first n raw values into a vector, so that one QCOMPARE can judge them together. n may
// exceed the pixel count: callers also look at pixels past it, up to kMaxPixelCount.
QVector<unsigned int> Raw(CSpectrum &s, int n)
{
    QVector<unsigned int> v;
    for (int i = 0; i < n; ++i)
        v << *s.raw.At(i);
    return v;
}

QVector<float> Norm(CSpectrum &s, int n)
{
    QVector<float> v;
    for (int i = 0; i < n; ++i)
        v << *s.normalized.At(i);
    return v;
}

// Marks every value, so that untouched pixels can be told apart.
void Mark(CSpectrum &s)
{
    // The loop covers the whole room and not PixelCount(), so a write past the count shows up as
    // well.
    for (int i = 0; i < kMaxPixelCount; ++i) {
        // The raw mark differs per pixel (pixel 3 gets 7003), so a value stored at the wrong index
        // is noticed too.
        s.raw.Set(i, 7000u + unsigned(i));
        s.normalized.Set(i, 0.75f);
    }
}

// Lays the text out as the writer does, so Lines(2) gives "100\t0.250000\n101\t0.250000\n". As
// 0.25 prints exactly, such a file comes back byte for byte when it is read and saved again;
// readSpcCountFollowsTheFile relies on that.
QByteArray Lines(int count, const char *lineEnd = "\n")
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(100 + i) + "\t0.250000" + lineEnd;
    return text;
}

} // namespace

// Runs under a comma-decimal locale: the formats must not follow it.
class TestSpectrumFile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others and runs none of them if it fails.
    void initTestCase();

    void spcGoldenBytes();
    void spcRoundTrip();
    void matrixLineIgnoresLocale();
    // A slot named like a test with _data added fills the table; the test then runs once for each
    // row.
    void readSpc_data();
    void readSpc();
    void readSpcLongLineComesInPieces();
    void readSpcCountFollowsTheFile_data();
    void readSpcCountFollowsTheFile();
    void readSpcKeepsCountOnEmptyFileAndRefusesMissing();
    void readSpcSpectrum_data();
    void readSpcSpectrum();
    void writeSpcFailureKeepsPath();
    void noneIsRefused();
    void nonLatin1Path();
    void pairGoldenBytesAndRoundTrip();
    void readPair_data();
    void readPair();
    void streamGoldenBytes();
    void streamRoundTripIsExact();
    void shortStreamYieldsZeros();

private:
    // Subfolders in the name are not created, which writeSpcFailureKeepsPath uses to get a path
    // that cannot be written.
    QString Path(const QString &name) const { return m_dir.filePath(name); }
    // Deletes the folder with its files when the test object goes away.
    QTemporaryDir m_dir;
};

void TestSpectrumFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // CI generates this locale; a missing one is a broken set-up, not a
    // reason to skip.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        QFAIL("locale de_DE.UTF-8 is not available");
    // A successful setlocale alone proves little, so printing and parsing are both tried out:
    // without the comma in force, the locale tests would pass for no reason.
    char probe[32];
    std::snprintf(probe, sizeof probe, "%f", 0.5);
    QCOMPARE(QByteArray(probe), QByteArray("0,500000")); // the trap is armed
    float parsed = 0.0f;
    // The returned 1 only says that a field was converted. With a point as decimal sign "0,5"
    // would also return 1 but leave 0 in parsed, so the value is compared as well.
    QCOMPARE(std::sscanf("0,5", "%f", &parsed), 1);
    QCOMPARE(parsed, 0.5f);
    // Qt keeps a default locale apart from the C library's, so code that formats through QLocale
    // needs this second switch to be caught.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestSpectrumFile::spcGoldenBytes()
{
    CSpectrum s(3);
    s.raw.Set(0, 1234);
    s.normalized.Set(0, 0.5f);
    s.raw.Set(1, 0);
    s.normalized.Set(1, 0.1f); // float widened to double: 0.100000001...
    // The largest 32-bit value: a signed conversion would print -1 here.
    s.raw.Set(2, 4294967295u);
    // Exact in a float, as 1234567 takes 21 bits and .125 three more, 24 in all. So every digit
    // must appear, with a point and without group separators.
    s.normalized.Set(2, -1234567.125f);
    const QString path = Path("golden.SPC");
    QVERIFY(WriteSpcFile(path, &s));
    QCOMPARE(testutil::ReadFile(path),
             QByteArray("1234\t0.500000\n0\t0.100000\n4294967295\t-1234567.125000\n"));
    // A successful write makes the target the spectrum's own path.
    QCOMPARE(s.filePath, path);
}

void TestSpectrumFile::matrixLineIgnoresLocale()
{
    CSpectrum s(2);
    s.raw.Set(0, 9);
    s.raw.Set(1, 3);
    s.normalized.Set(0, 0.25f);
    s.normalized.Set(1, 1234567.0f);
    // The prefix is taken over as given, and neither raw 9 nor raw 3 shows up. Normalised values
    // have six significant digits, so 1234567 becomes 1.23457e+06, and a tab follows the last one
    // too.
    QCOMPARE(s.ToTextLine("x.SPC\t"), QString("x.SPC\t1\t0.25\t1.23457e+06\t"));
}

void TestSpectrumFile::spcRoundTrip()
{
    CSpectrum s(32);
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    for (int i = 0; i < 32; ++i) {
        s.raw.Set(i, rng.generate());
        // Values with at most 6 decimals survive "%f" unchanged.
        s.normalized.Set(i, float(rng.bounded(2000001) - 1000000) / 1048576.0f);
    }
    // Fixed values replace the first three random ones, so that zero, one and an exact binary
    // fraction are always among them.
    s.normalized.Set(0, 0.0f);
    s.normalized.Set(1, 1.0f);
    s.normalized.Set(2, 0.125f);
    const QString path = Path("roundtrip.SPC");
    QVERIFY(WriteSpcFile(path, &s));

    CSpectrum back(32);
    back.drawnFlat = true; // judged on its old values, not on the file's
    QVERIFY(ReadSpcFile(path, &back));
    QVERIFY(!back.drawnFlat);
    QCOMPARE(back.PixelCount(), 32);
    QCOMPARE(Raw(back, 32), Raw(s, 32));
    // Six printed decimals are off by at most half of the last one, hence the tolerance of 5e-7.
    for (int i = 0; i < 32; ++i)
        QVERIFY2(std::fabs(*back.normalized.At(i) - *s.normalized.At(i)) <= 5e-7f,
                 qPrintable(QString::number(i)));
    // 0.125 needs just three decimals, so it must come back exactly and not merely within the
    // tolerance.
    QCOMPARE(*back.normalized.At(2), 0.125f);
    QCOMPARE(back.filePath, path);
}

void TestSpectrumFile::readSpc_data()
{
    // raw and normalized may list fewer values than pixelCount; readSpc compares only as many
    // leading values as a row gives.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("pixelCount");
    QTest::addColumn<QVector<unsigned int>>("raw");
    QTest::addColumn<QVector<float>>("normalized");

    QTest::newRow("one line") << QByteArray("1234\t0.500000\n") << 1 << QVector<unsigned int>{1234}
                              << QVector<float>{0.5f};
    QTest::newRow("crlf") << QByteArray("1\t0.250000\r\n2\t0.500000\r\n") << 2
                          << QVector<unsigned int>{1, 2} << QVector<float>{0.25f, 0.5f};
    QTest::newRow("no line end at the end")
        << QByteArray("1\t0.25\n2\t0.5") << 2 << QVector<unsigned int>{1, 2}
        << QVector<float>{0.25f, 0.5f};
    // The columns convert one after the other: 1234 is kept although the second field yields
    // nothing and becomes 0.
    QTest::newRow("letters after the tab")
        << QByteArray("1234\tabc\n") << 1 << QVector<unsigned int>{1234} << QVector<float>{0.0f};
    // When the raw field fails, the rest of the line is dropped with it: the 0.5 after abc is not
    // stored. The line still takes a pixel, so the 3 lands at index 2.
    QTest::newRow("garbage line still counts")
        << QByteArray("abc\t0.5\n\n3\t0.125\n") << 3 << QVector<unsigned int>{0, 0, 3}
        << QVector<float>{0.0f, 0.0f, 0.125f};
    // Parsing stops at the comma and leaves 0, although the C locale in force would read 0.5.
    QTest::newRow("comma decimal is not ours")
        << QByteArray("5\t0,5\n") << 1 << QVector<unsigned int>{5} << QVector<float>{0.0f};
    QTest::newRow("blanks for the tab, exponent")
        << QByteArray("  17   5e-1\n+3\t+0.25\n") << 2 << QVector<unsigned int>{17, 3}
        << QVector<float>{0.5f, 0.25f};
    // No separator is needed: the raw scan takes digits up to the point, 12340, and the second
    // scan goes on with ".5".
    QTest::newRow("digits run into the decimal point")
        << QByteArray("12340.5\n") << 1 << QVector<unsigned int>{12340} << QVector<float>{0.5f};
    // Values no spectrum has read as 0, like fields that do not parse.
    QTest::newRow("negative raw reads as 0, huge raw saturates")
        << QByteArray("-1\t-0.5\n99999999999999999999999\t1\n-0\t0.5\n") << 3
        << QVector<unsigned int>{0, 4294967295u, 0} << QVector<float>{-0.5f, 1.0f, 0.5f};
    // The length 11 is given because the literal holds a NUL, at which a plain C string would end.
    // The reader stops there too, so 34 and 0.5 are lost.
    QTest::newRow("NUL ends the line's text") << QByteArray("12\0 34\t0.5\n", 11) << 1
                                              << QVector<unsigned int>{12} << QVector<float>{0.0f};
    // Overflow gives 0 and not infinity: a float ends near 3.4e38. 1e-60 lies below the smallest
    // subnormal and is 0 as well.
    QTest::newRow("out of float range reads as 0")
        << QByteArray("1\t1e60\n2\t1e-60\n3\t-1e60\n") << 3 << QVector<unsigned int>{1, 2, 3}
        << QVector<float>{0.0f, 0.0f, 0.0f};
    QTest::newRow("inf and nan read as 0")
        << QByteArray("1\tinf\n2\tnan\n3\t-infinity\n") << 3 << QVector<unsigned int>{1, 2, 3}
        << QVector<float>{0.0f, 0.0f, 0.0f};
    // 0x1p-2 is 1 times 2 to the power of -2, that is 0.25.
    QTest::newRow("hexadecimal float")
        << QByteArray("1\t0x1p-2\n") << 1 << QVector<unsigned int>{1} << QVector<float>{0.25f};
    QTest::newRow("twenty lines") << Lines(20) << 20 << QVector<unsigned int>{100, 101}
                                  << QVector<float>{0.25f};
    // The room is 32 pixels, so the last eight lines are dropped and the read still succeeds.
    QTest::newRow("forty lines keep 32")
        << Lines(40) << 32 << QVector<unsigned int>{100, 101} << QVector<float>{0.25f};
    // Blank lines at the end end the file; one among the values is a line.
    QTest::newRow("a blank line at the end")
        << QByteArray("1\t0.25\n2\t0.5\n\n") << 2 << QVector<unsigned int>{1, 2}
        << QVector<float>{0.25f, 0.5f};
    // A line of blanks, tabs or a carriage return counts as blank: three such lines follow the ten
    // values and add no pixel.
    QTest::newRow("blank lines at the end, crlf")
        << Lines(10, "\r\n") + "\r\n \t\r\n\r\n"
        << 10 << QVector<unsigned int>{100, 101} << QVector<float>{0.25f};
    // Whether a blank line counts depends on what follows it. The one before "2" becomes a pixel
    // of zeros, the last one is ignored, so the count is 3.
    QTest::newRow("blank line among the values still counts")
        << QByteArray("1\t0.25\n \n2\t0.5\n\n") << 3 << QVector<unsigned int>{1, 0, 2}
        << QVector<float>{0.25f, 0.0f, 0.5f};
}

void TestSpectrumFile::readSpc()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pixelCount);
    QFETCH(QVector<unsigned int>, raw);
    QFETCH(QVector<float>, normalized);

    const QString path = Path("read.SPC");
    QVERIFY(testutil::WriteFile(path, content));
    CSpectrum s(32);
    Mark(s);
    QVERIFY(ReadSpcFile(path, &s));
    QCOMPARE(s.PixelCount(), pixelCount);
    // The value arrays have counts of their own, which must move together with the pixel count.
    QCOMPARE(s.raw.Count(), pixelCount);
    QCOMPARE(s.maxNormalized.Count(), pixelCount);
    QCOMPARE(Raw(s, raw.size()), raw);
    QCOMPARE(Norm(s, normalized.size()), normalized);
    // Pixels beyond the lines read keep their values.
    for (int i = pixelCount; i < kMaxPixelCount; ++i) {
        // At still reaches the stored value past the count, so a short file lowers the count
        // without clearing what lies behind it.
        QCOMPARE(*s.raw.At(i), 7000u + unsigned(i));
        QCOMPARE(*s.normalized.At(i), 0.75f);
    }
    QCOMPARE(s.filePath, path);
    // The extremes follow the values read.
    unsigned int hi = 0;
    // Null stands for the minimum, which is not wanted. A maximum left over from the marks would
    // be 7000 or more and so differ from that of the small values read.
    s.raw.GetMinMax(nullptr, &hi);
    QCOMPARE(hi, *std::max_element(s.raw.Values(), s.raw.Values() + pixelCount));
}

void TestSpectrumFile::readSpcLongLineComesInPieces()
{
    // 499 characters per piece: the padding after the first piece makes a
    // second "line" of blanks, read as zeros.
    QByteArray text = "1\t0.5" + QByteArray(600, ' ') + "\n2\t0.25\n";
    const QString path = Path("long.SPC");
    QVERIFY(testutil::WriteFile(path, text));
    CSpectrum s(32);
    QVERIFY(ReadSpcFile(path, &s));
    // The first line has 605 characters: 499 go into the first piece, and the 106 blanks left form
    // a line of their own. As a value line follows, it counts, and two lines in the file give
    // three pixels.
    QCOMPARE(s.PixelCount(), 3);
    QCOMPARE(Raw(s, 3), (QVector<unsigned int>{1, 0, 2}));
    QCOMPARE(Norm(s, 3), (QVector<float>{0.5f, 0.0f, 0.25f}));
}

// A file is never cut by what an earlier file left in the spectrum (a slot
// that once read a short file): both readers fill up to the room of 32
// pixels, the count follows the file, and a save writes it back whole.
void TestSpectrumFile::readSpcCountFollowsTheFile_data()
{
    QTest::addColumn<bool>("strict"); // ReadSpcSpectrum, else ReadSpcFile
    QTest::addColumn<int>("before");  // lines of the file read first
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("pixelCount");

    // Both readers get the same rows, as they must agree on the count.
    for (const bool strict : {false, true}) {
        const QString reader = strict ? "ReadSpcSpectrum: " : "ReadSpcFile: ";
        // Returns the new row with its first column already filled, so the calls below add just
        // the three numbers.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(reader + name)) << strict;
        };
        row("1 line, then 32") << 1 << 32 << 32;
        row("2 lines, then 5") << 2 << 5 << 5;
        row("20 lines, then 40") << 20 << 40 << 32;
        row("32 lines, then 20") << 32 << 20 << 20;
        row("32 lines, then 1") << 32 << 1 << 1;
    }
}

void TestSpectrumFile::readSpcCountFollowsTheFile()
{
    QFETCH(bool, strict);
    QFETCH(int, before);
    QFETCH(int, lines);
    QFETCH(int, pixelCount);
    // The two readers share one signature, so the choice yields a plain function pointer and one
    // body serves both.
    const auto read = strict ? ReadSpcSpectrum : ReadSpcFile;
    const QString first = Path("first.SPC");
    const QString second = Path("second.SPC");
    QVERIFY(testutil::WriteFile(first, Lines(before)));
    QVERIFY(testutil::WriteFile(second, Lines(lines)));

    CSpectrum s(32);
    QVERIFY(read(first, &s));
    QCOMPARE(s.PixelCount(), before);
    // The first load has set the count to before. In the row "1 line, then 32" a reader that took
    // this count as its limit would stop after one line.
    QVERIFY(read(second, &s));
    QCOMPARE(s.PixelCount(), pixelCount);
    QCOMPARE(s.normalized.Count(), pixelCount);
    QCOMPARE(s.filePath, second);

    const QString saved = Path("saved.SPC");
    QVERIFY(WriteSpcFile(saved, &s));
    // The saved bytes check the values as well: of 40 lines read, exactly the first 32 are written
    // back.
    QCOMPARE(testutil::ReadFile(saved), Lines(pixelCount));
}

void TestSpectrumFile::readSpcKeepsCountOnEmptyFileAndRefusesMissing()
{
    const QString path = Path("empty.SPC");
    QVERIFY(testutil::WriteFile(path, QByteArray()));
    CSpectrum s(32);
    Mark(s);
    // ReadSpcFile takes an empty file as a success: the path is set, but with no line read the
    // count stays at 32 and does not fall to 0.
    QVERIFY(ReadSpcFile(path, &s));
    QCOMPARE(s.PixelCount(), 32);
    QCOMPARE(*s.raw.At(0), 7000u);
    QCOMPARE(s.filePath, path);

    // Replaces the path that the successful read has just set, so that a failed read touching it
    // would show.
    s.filePath = "kept";
    QVERIFY(!ReadSpcFile(Path("missing.SPC"), &s));
    QCOMPARE(s.filePath, QString("kept"));
    QCOMPARE(*s.raw.At(0), 7000u);
    // The folder does exist, so a test for mere existence would not be enough to refuse it.
    QVERIFY(!ReadSpcFile(m_dir.path(), &s)); // a folder is no spectrum file
}

// The operator's loads take a file only when it reads as a spectrum by the
// reader's own scan: every line the reader takes (up to the pixel count)
// converts both columns. What they take is then exactly what ReadSpcFile
// reads; anything else leaves the spectrum as it was.
void TestSpectrumFile::readSpcSpectrum_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<int>("pixelCount");     // of the spectrum before
    QTest::addColumn<bool>("spectrum");

    QTest::newRow("as written") << QByteArray("1200\t0.500000\n1300\t0.600000\n") << 32 << true;
    QTest::newRow("three value lines") << Lines(3) << 32 << true;
    QTest::newRow("crlf, no line end at the end")
        << QByteArray("1\t0.250000\r\n2\t0.5") << 32 << true;
    QTest::newRow("blanks for the tab, signs, exponent")
        << QByteArray("  17   5e-1\n+3\t+0.25\n") << 32 << true;
    QTest::newRow("forty lines, 32 taken") << Lines(40) << 32 << true;
    // The 32 lines fill the room, so the text after them is not judged. The old count of two does
    // not set that limit, as the row with text on the third line shows.
    QTest::newRow("text past the lines taken") << Lines(32) + "notes\n" << 2 << true;
    QTest::newRow("text among the lines taken") << Lines(2) + "notes\n" << 32 << false;
    // A spectrum of two pixels takes three lines and more as well.
    QTest::newRow("text on the third line, two pixels") << Lines(2) + "notes\n" << 2 << false;
    // ReadSpcFile fills a missing second column with 0, whereas this reader demands both columns
    // on each line it takes.
    QTest::newRow("raw column only") << QByteArray("  17\r\n18\n") << 32 << false;
    QTest::newRow("letters after the tab") << QByteArray("1234\tabc\n") << 32 << false;
    // Values no spectrum has: a raw value below zero wraps to some four
    // billion, one that is not finite draws a flat line.
    QTest::newRow("a negative raw value") << QByteArray("3\t0.5\n-1\t0.25\n") << 32 << false;
    QTest::newRow("all inf") << QByteArray("1\tinf\n2\tINF\n3\t-inf\n") << 32 << false;
    QTest::newRow("nan") << QByteArray("1\t0.5\n2\tnan\n") << 32 << false;
    // 1e39 is a well-formed number, but a float ends near 3.4e38.
    QTest::newRow("beyond the float range") << QByteArray("1\t0.5\n2\t1e39\n") << 32 << false;
    // A raw "-0" is zero and so not below zero; the normalised column may be negative.
    QTest::newRow("minus zero, negative normalised")
        << QByteArray("-0\t-0.125\n+2\t-0\n") << 32 << true;
    QTest::newRow("NUL ends the line's text") << QByteArray("12\0 34\t0.5\n", 11) << 32 << false;
    QTest::newRow("a header line") << QByteArray("Spectrum\n17\t1\n") << 32 << false;
    // Here the readers differ: ReadSpcFile would store a pixel of zeros for the blank line, this
    // one refuses the file.
    QTest::newRow("a blank line among the values")
        << QByteArray("1\t0.5\n\n2\t0.5\n") << 32 << false;
    // As editors and many programs end a file.
    QTest::newRow("a blank line at the end") << Lines(10) + "\n" << 32 << true;
    QTest::newRow("blank lines at the end, crlf") << Lines(5, "\r\n") + "\r\n \r\n" << 32 << true;
    // The reader's 499-character pieces: the rest of a long line is a
    // line of its own.
    QTest::newRow("a line longer than a piece")
        << QByteArray("1\t0.5" + QByteArray(600, ' ') + "\n2\t0.25\n") << 32 << false;
    // QByteArray("") is empty but not null, so the test does write a file, one without bytes. The
    // null array of the last row means that no file is written.
    QTest::newRow("empty") << QByteArray("") << 32 << false;
    // Blank lines at the end are ignored, which leaves no value line here, and at least one is
    // needed.
    QTest::newRow("blank lines") << QByteArray("\n \n\t\n") << 32 << false;
    QTest::newRow("a note") << QByteArray("PE 12\nnot a spectrum\n") << 32 << false;
    // The explicit length of 16 keeps the bytes after the first NUL in the array.
    QTest::newRow("a picture") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << 32 << false;
    QTest::newRow("a sign alone") << QByteArray("+\n-5\n") << 32 << false;
    // Some of its pieces start with a digit, as a spectrum's lines do.
    QTest::newRow("3000 random bytes") << testutil::RandomBytes(3000, 7) << 32 << false;
    QTest::newRow("no file") << QByteArray() << 32 << false;
}

void TestSpectrumFile::readSpcSpectrum()
{
    QFETCH(QByteArray, content);
    QFETCH(int, pixelCount);
    QFETCH(bool, spectrum);
    const QString path = Path("rule.SPC");
    // The rows share one file name, so what the row before left must go, or the row "no file"
    // would find it.
    QFile::remove(path);
    if (!content.isNull())
        QVERIFY(testutil::WriteFile(path, content));

    CSpectrum s(pixelCount);
    Mark(s);
    s.filePath = "kept";
    QCOMPARE(ReadSpcSpectrum(path, &s), spectrum);
    if (!spectrum) {
        QCOMPARE(s.PixelCount(), pixelCount);
        CSpectrum marked(pixelCount);
        Mark(marked);
        // Compared over the whole room, so a reader that stores values first and refuses
        // afterwards is caught even past the count.
        QCOMPARE(Raw(s, kMaxPixelCount), Raw(marked, kMaxPixelCount));
        QCOMPARE(Norm(s, kMaxPixelCount), Norm(marked, kMaxPixelCount));
        QCOMPARE(s.filePath, QString("kept"));
        return;
    }
    CSpectrum read(pixelCount);
    Mark(read);
    // For an accepted file ReadSpcFile itself supplies the expected result, so the two readers
    // cannot drift apart unnoticed.
    QVERIFY(ReadSpcFile(path, &read));
    QCOMPARE(s.PixelCount(), read.PixelCount());
    QCOMPARE(Raw(s, kMaxPixelCount), Raw(read, kMaxPixelCount));
    QCOMPARE(Norm(s, kMaxPixelCount), Norm(read, kMaxPixelCount));
    QCOMPARE(s.filePath, path);
    // The file is a good one at this point, so only the null spectrum can be the reason for the
    // refusal.
    QVERIFY(!ReadSpcSpectrum(path, nullptr));
}

void TestSpectrumFile::writeSpcFailureKeepsPath()
{
    CSpectrum s(2);
    s.filePath = "kept";
    // The writer does not create missing folders; it fails and leaves the path as it was.
    QVERIFY(!WriteSpcFile(Path("no/such/folder/x.SPC"), &s));
    QCOMPARE(s.filePath, QString("kept"));
    CSpectrum pair[2];
    QVERIFY(!WriteCalibrationPair(Path("no/such/folder/REF.DAT"), pair));

    // A disk that fills up mid-write: a failure, and the file that was
    // there stays whole.
    const QString path = Path("full.SPC");
    QVERIFY(testutil::WriteFile(path, Lines(3)));
    CSpectrum big(32);
    big.filePath = "kept";
    {
        // Both writes outgrow the limit: 32 lines take at least 11 characters each in the spectrum
        // file and at least 4 in the pair file. The inner block ends the limit before the results
        // are checked.
        CFileSizeLimit full(16);
        QVERIFY(!WriteSpcFile(path, &big));
        QVERIFY(!WriteCalibrationPair(path, pair));
    }
    QCOMPARE(big.filePath, QString("kept"));
    // Holds after two failed writes, so neither writer may cut the target before its new content
    // is complete.
    QCOMPARE(testutil::ReadFile(path), Lines(3));
}

void TestSpectrumFile::noneIsRefused()
{
    const QString path = Path("none.SPC");
    QVERIFY(testutil::WriteFile(path, Lines(3)));
    QVERIFY(!ReadSpcFile(path, nullptr));
    QVERIFY(!WriteSpcFile(path, nullptr));
    QVERIFY(!ReadCalibrationPair(path, nullptr));
    QVERIFY(!WriteCalibrationPair(path, nullptr));
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QVERIFY(!WriteSpectrumToStream(out, nullptr));
    // The refusal comes before the first byte, so a caller's stream is not left with part of a
    // record.
    QVERIFY(bytes.isEmpty());
    // Built from a byte array, the stream is read-only and keeps its own buffer, so the temporary
    // may go.
    QDataStream in(Lines(3));
    QVERIFY(!ReadSpectrumFromStream(in, nullptr));
    QCOMPARE(testutil::ReadFile(path), Lines(3)); // untouched
}

void TestSpectrumFile::nonLatin1Path()
{
    // Greek and Japanese letters do not fit into Latin-1, so a path passed through it would come
    // out changed.
    const QString name = QString::fromUtf8("Spektrum Ωμέγα 試料.SPC");
    const QString path = Path(name);
    CSpectrum s(2);
    s.raw.Set(0, 11);
    s.raw.Set(1, 22);
    QVERIFY(WriteSpcFile(path, &s));
    // Looks at the name in the folder itself: a writer and a reader that garble it in the same way
    // would still pass the round trip.
    QVERIFY(QDir(m_dir.path()).entryList(QDir::Files).contains(name));
    CSpectrum back(32);
    QVERIFY(ReadSpcFile(path, &back));
    QCOMPARE(back.PixelCount(), 2);
    QCOMPARE(Raw(back, 2), (QVector<unsigned int>{11, 22}));
    QCOMPARE(back.filePath, path);

    CSpectrum pair[2];
    const QString pairPath = Path(QString::fromUtf8("Kalibrierung Ω.DAT"));
    QVERIFY(WriteCalibrationPair(pairPath, pair));
    QVERIFY(ReadCalibrationPair(pairPath, pair));
}

void TestSpectrumFile::pairGoldenBytesAndRoundTrip()
{
    CSpectrum pair[2];
    pair[0].SetPixelCount(3);
    pair[1].SetPixelCount(3);
    // pair[0] holds the dark values and pair[1] the reference, but the file puts the reference
    // first: dark 10 and reference 3000 give "3000\t10".
    const unsigned int dark[] = {10, 20, 4294967295u};
    const unsigned int ref[] = {3000, 3100, 0};
    for (int i = 0; i < 3; ++i) {
        pair[0].raw.Set(i, dark[i]);
        pair[1].raw.Set(i, ref[i]);
    }
    const QString path = Path("REF.DAT");
    QVERIFY(WriteCalibrationPair(path, pair));
    QCOMPARE(testutil::ReadFile(path), QByteArray("3000\t10\n3100\t20\n0\t4294967295\n"));
    QVERIFY(pair[0].filePath.isEmpty()); // pair files leave the paths alone

    CSpectrum back[2];
    back[0].SetPixelCount(3);
    back[1].normalized.Set(0, 0.25f);
    QVERIFY(ReadCalibrationPair(path, back));
    QCOMPARE(Raw(back[0], 3), (QVector<unsigned int>{10, 20, 4294967295u}));
    QCOMPARE(Raw(back[1], 3), (QVector<unsigned int>{3000, 3100, 0}));
    QCOMPARE(back[0].PixelCount(), 3);
    // Reading a pair sets no count: the reference keeps its 32 although three lines were read.
    QCOMPARE(back[1].PixelCount(), 32);
    // The file holds raw values only, so the normalised ones must survive the read.
    QCOMPARE(*back[1].normalized.At(0), 0.25f);
    QVERIFY(back[0].filePath.isEmpty());

    QVERIFY(!ReadCalibrationPair(Path("ORG.DAT"), back));
}

void TestSpectrumFile::readPair_data()
{
    // The expected vectors may run past the lines read; a 7000-based mark at the end shows where
    // the reader stopped.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVector<unsigned int>>("reference");
    QTest::addColumn<QVector<unsigned int>>("dark");

    QTest::newRow("crlf") << QByteArray("3000\t10\r\n3100\t20\r\n")
                          << QVector<unsigned int>{3000, 3100, 7002}
                          << QVector<unsigned int>{10, 20, 7002};
    QTest::newRow("short file keeps the rest")
        << QByteArray("5\t6\n") << QVector<unsigned int>{5, 7001} << QVector<unsigned int>{6, 7001};
    // A dark value that is missing or does not parse is stored as 0; the old value does not stay.
    QTest::newRow("second field missing")
        << QByteArray("5\n7\tx\n") << QVector<unsigned int>{5, 7} << QVector<unsigned int>{0, 0};
    // Four bytes without a line end make one line. Neither field parses, yet pixel 0 is
    // overwritten with zeros.
    QTest::newRow("garbage") << QByteArray("\xff\xfe\x00\x01", 4) << QVector<unsigned int>{0, 7001}
                             << QVector<unsigned int>{0, 7001};
    QTest::newRow("a blank line at the end")
        << QByteArray("5\t6\n\n") << QVector<unsigned int>{5, 7001}
        << QVector<unsigned int>{6, 7001};
    QTest::newRow("longer than the dark count")
        << QByteArray("1\t1\n2\t2\n3\t3\n4\t4\n5\t5\n") << QVector<unsigned int>{1, 2, 3, 7003}
        << QVector<unsigned int>{1, 2, 3, 7003};
}

void TestSpectrumFile::readPair()
{
    QFETCH(QByteArray, content);
    QFETCH(QVector<unsigned int>, reference);
    QFETCH(QVector<unsigned int>, dark);
    const QString path = Path("pair.DAT");
    QVERIFY(testutil::WriteFile(path, content));
    CSpectrum pair[2];
    Mark(pair[0]);
    Mark(pair[1]);
    pair[0].SetPixelCount(3); // the dark count limits the lines
    QVERIFY(ReadCalibrationPair(path, pair));
    QCOMPARE(Raw(pair[1], reference.size()), reference);
    QCOMPARE(Raw(pair[0], dark.size()), dark);
}

void TestSpectrumFile::streamGoldenBytes()
{
    CSpectrum s(2);
    s.raw.Set(0, 1234);
    s.normalized.Set(0, 0.5f);
    s.raw.Set(1, 4294967295u);
    s.normalized.Set(1, -2.0f);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QVERIFY(WriteSpectrumToStream(out, &s));
    // A pixel takes 12 bytes, big-endian: the raw value in four (1234 is 4d2), then the normalised
    // float widened to an eight-byte double. No count is stored, so the reading side has to set it
    // beforehand.
    QCOMPARE(bytes, testutil::FromHex("000004d2 3fe0000000000000 ffffffff c000000000000000"));

    CSpectrum full(32);
    QByteArray all;
    QDataStream out32(&all, QIODevice::WriteOnly);
    WriteSpectrumToStream(out32, &full);
    QCOMPARE(all.size(), 32 * 12);
}

void TestSpectrumFile::streamRoundTripIsExact()
{
    CSpectrum s(32);
    QRandomGenerator rng(99);
    for (int i = 0; i < 32; ++i) {
        s.raw.Set(i, rng.generate());
        // Random bit patterns reach the whole float range, infinities included; memcpy takes the
        // bits over without converting them.
        quint32 bits = rng.generate();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        // NaNs are left out because the way to double and back may change their bits, and the
        // comparison below is bitwise.
        s.normalized.Set(i, std::isnan(f) ? 0.25f : f);
    }
    // Below the smallest normal float, about 1.2e-38; flushing such values to zero on the way
    // would show.
    s.normalized.Set(0, 1e-40f); // subnormal
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QVERIFY(WriteSpectrumToStream(out, &s));

    CSpectrum back(32);
    back.drawnFlat = true;
    QDataStream in(bytes);
    QVERIFY(ReadSpectrumFromStream(in, &back));
    QVERIFY(!back.drawnFlat);
    QCOMPARE(in.status(), QDataStream::Ok);
    // The reader must take exactly its 32 pixels of 12 bytes, or whatever follows in a stream
    // would be read from the wrong place.
    QVERIFY(in.atEnd());
    QCOMPARE(Raw(back, 32), Raw(s, 32));
    // Comparing bytes also tells -0 from 0, which == does not.
    QCOMPARE(std::memcmp(back.normalized.Values(), s.normalized.Values(), 32 * sizeof(float)), 0);
}

void TestSpectrumFile::shortStreamYieldsZeros()
{
    // One whole pixel, then half of the next raw value.
    const QByteArray bytes = testutil::FromHex("00000005 3fd0000000000000 0000");
    CSpectrum s(3);
    Mark(s);
    QDataStream in(bytes);
    // The read reports success although the data ran out; only the stream's status tells the
    // caller.
    QVERIFY(ReadSpectrumFromStream(in, &s));
    QCOMPARE(in.status(), QDataStream::ReadPastEnd);
    // The marks 7001 and 7002 must be gone: pixels inside the count that the stream no longer
    // covers become 0.
    QCOMPARE(Raw(s, 3), (QVector<unsigned int>{5, 0, 0}));
    QCOMPARE(Norm(s, 3), (QVector<float>{0.25f, 0.0f, 0.0f}));
    QCOMPARE(*s.raw.At(3), 7003u); // beyond the count: untouched
}

#include "tst_spectrumfile.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSpectrumFile)
