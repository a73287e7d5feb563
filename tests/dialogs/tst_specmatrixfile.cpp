// The spectrum matrix file without a window: which files of a folder are
// collected and in which order, each line byte for byte, a record of its own
// per file, names beyond Latin-1, and a destination that cannot be written
// or a disk that fills up.
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "dialogs/specmatrixfile.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace ZERAK_TEST_UNIT {

using testutil::ReadFile;
using testutil::WriteFile;

namespace {

#ifdef Q_OS_WIN
// The line end the matrix must carry on this platform. Line() is compared with it as well, so the
// ending belongs to the bytes it returns and is not added later by a text-mode device.
const QByteArray kEnd = "\r\n";
#else
const QByteArray kEnd = "\n";
#endif

// A ".SPC" file as the system writes it: "%u\t%f\n" per pixel.
bool WriteSpc(const QString &path, const QList<QPair<uint, double>> &pixels)
{
    // Six fixed decimals, as "%f" gives: 123456.7 becomes "123456.700000" and 1e-05 becomes
    // "0.000010". Digits beyond the sixth decimal are lost here, so values for this helper must
    // fit in them.
    QByteArray text;
    for (const auto &p : pixels)
        text += QByteArray::number(p.first) + '\t' + QByteArray::number(p.second, 'f', 6) + '\n';
    return WriteFile(path, text);
}

// The fixture folder and the matrix expected of it, written out by hand.
struct SFixture
{
    // Removed with everything in it when the fixture goes out of scope. The spectra lie in a
    // sub-folder, so the destination beside it is no part of what is collected.
    QTemporaryDir root;
    QString folder;
    QByteArray expected;
    QStringList collected; // names in collection order

    explicit SFixture(const QString &folderName = QStringLiteral("spectra"))
    {
        folder = root.path() + QLatin1Char('/') + folderName;
        QDir().mkpath(folder);
        const auto at = [this](const char *name) { return folder + QLatin1Char('/') + name; };
        // Four pixels each, smallest raw value at pixel 1.
        WriteSpc(at("a.spc"), {{300, 0.5}, {100, 0.25}, {200, 1.0}, {400, 0.0}});
        // The smallest raw value, 50, stands at pixels 1 and 2; the expected index 1 means that
        // the first one wins. The values cover the number layout too: 1e-05 keeps its exponent and
        // 123456.7 is rounded to 123457.
        WriteSpc(at("B.SPC"), {{70, 1e-05}, {50, 123456.7}, {50, -0.125}, {60, 2.0}});
        WriteSpc(at("c.Spc"), {{9, 0.1}, {8, 3.0}, {10, 0.5}, {11, 0.5}});
        // Hidden files are spectra too.
        WriteSpc(at(".hidden.SPC"), {{5, 0.75}, {6, 0.75}, {7, 0.75}, {8, 0.75}});
        // No spectrum in it: no line, no made-up values.
        WriteFile(at("empty.spc"), QByteArray());
        // Not collected: another suffix, a folder, a link.
        WriteSpc(at("notes.txt"), {{1, 1.0}});
        // The suffix fits but it is a folder, and the spectrum inside it would show up if the
        // listing went down into sub-folders.
        QDir().mkpath(at("x.SPC"));
        WriteSpc(at("x.SPC") + QStringLiteral("/inner.spc"), {{1, 1.0}});
        // The target is a good spectrum, so a link taken for a file would add a sixth row to the
        // matrix.
        QFile::link(at("a.spc"), at("link.spc"));
        // A name beyond Latin-1.
        WriteSpc(folder + QStringLiteral("/\u03A9mega.spc"),
                 {{12, 0.5}, {11, 0.5}, {13, 0.5}, {14, 0.5}});

        // A row is the file name, the zero-based pixel with the smallest raw value, the values
        // with six significant digits, and the name again, parted by tabs. The order ignores
        // letter case: by byte value B.SPC would come before a.spc. The bytes CE A9 are the UTF-8
        // form of the Omega.
        expected = QByteArray(".hidden.SPC\t0\t0.75\t0.75\t0.75\t0.75\t.hidden.SPC") + kEnd
                   + QByteArray("a.spc\t1\t0.5\t0.25\t1\t0\ta.spc") + kEnd
                   + QByteArray("B.SPC\t1\t1e-05\t123457\t-0.125\t2\tB.SPC") + kEnd
                   + QByteArray("c.Spc\t1\t0.1\t3\t0.5\t0.5\tc.Spc") + kEnd
                   + QByteArray("\xCE\xA9mega.spc\t1\t0.5\t0.5\t0.5\t0.5\t\xCE\xA9mega.spc") + kEnd;
        // One name more than there are rows: empty.spc is listed, and the writing drops it. That
        // is why the same folder gives 5 lines but 6 steps of progress.
        collected = QStringList{QStringLiteral(".hidden.SPC"), QStringLiteral("a.spc"),
                                QStringLiteral("B.SPC"),       QStringLiteral("c.Spc"),
                                QStringLiteral("empty.spc"),   QStringLiteral("\u03A9mega.spc")};
    }
    QString Destination() const { return root.path() + QStringLiteral("/matrix.int"); }
};

QStringList Names(const QFileInfoList &files)
{
    QStringList names;
    for (const QFileInfo &f : files)
        names << f.fileName();
    return names;
}

// Hidden entries are included, so a temporary file with a leading dot that a write left behind
// would show up. Sorting by name makes the result comparable with a fixed list.
QStringList FolderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Qt Test runs the private slots in the order declared; a slot ending in "_data" fills the table
// for the slot it is named after, which then runs once per row. Every test makes its own temporary
// folder, so none depends on another.
class TestSpecMatrixFile : public QObject
{
    Q_OBJECT

private slots:
    void listing();
    void matrixBytes_data();
    void matrixBytes();
    void lineMatchesRecordText();
    void emptyFolder();
    void secondRunReplaces();
    void unreadableFileGivesNoLine();
    void noSpectrumGivesNoLine_data();
    void noSpectrumGivesNoLine();
    void otherPixelCountGivesNoLine_data();
    void otherPixelCountGivesNoLine();
    void canWrite_data();
    void canWrite();
    void failedWriteLeavesNothingHalf_data();
    void failedWriteLeavesNothingHalf();
    void fullDiskLeavesNothingHalf();
};

void TestSpecMatrixFile::listing()
{
    SFixture f;
    QCOMPARE(Names(CSpecMatrixFile::SpectrumFiles(f.folder)), f.collected);
    // An empty path needs its own rule, since QDir takes it for the current folder and would list
    // whatever lies there.
    QVERIFY(CSpecMatrixFile::SpectrumFiles(QString()).isEmpty());
    QVERIFY(CSpecMatrixFile::SpectrumFiles(f.root.path() + QStringLiteral("/missing")).isEmpty());
}

void TestSpecMatrixFile::matrixBytes_data()
{
    QTest::addColumn<QString>("folderName");
    QTest::newRow("plain folder") << "spectra";
    QTest::newRow("folder beyond Latin-1") << QStringLiteral("Spektren \u03A9\u4E2D");
}

void TestSpecMatrixFile::matrixBytes()
{
    QFETCH(QString, folderName);
    SFixture f(folderName);
    const QFileInfoList files = CSpecMatrixFile::SpectrumFiles(f.folder);
    QList<int> progress;
    // A count no run can give, so the check below proves that Write() filled it in.
    int lines = -1;
    QString error;
    QVERIFY2(CSpecMatrixFile::Write(files, f.Destination(), &lines, &error,
                                    [&](int i) { progress << i; }),
             qPrintable(error));
    QCOMPARE(ReadFile(f.Destination()), f.expected);
    QCOMPARE(lines, 5);
    // Every listed file moves the progress, the empty one included.
    QCOMPARE(progress, (QList<int>{0, 1, 2, 3, 4, 5}));
}

void TestSpecMatrixFile::lineMatchesRecordText()
{
    // The line is the record's own text line plus the name; values of every
    // size, the edges of "%g"'s two layouts and roundings among them.
    QTemporaryDir root;
    QList<double> values{0.0,      -0.0,      1e-05,    9.99999e-05,   0.0001,    0.000123456,
                         123456.5, 999999.5,  999999.4, 1e6,           1234567.0, 5e-324,
                         3.4e38,   -2.5e-7,   0.1,      0.3,           2.675,     1.0000005,
                         65536.0,  -99999.95, 7.0e-45,  1.17549435e-38};
    // The fixed seed gives the same values in every run, so a mismatch can be repeated.
    QRandomGenerator random(7);
    // The 22 values written by hand are filled up to 1280, which makes 40 files of 32 pixels. The
    // exponents lie in -12..11, as the upper bound is exclusive.
    while (values.size() < 32 * 40) {
        const double mantissa = random.generateDouble() * 2.0 - 1.0;
        values << mantissa * std::pow(10.0, random.bounded(-12, 12));
    }
    // 1280 / 32 + 1 = 41: the extra file, index 40, finds no values left in the list and gets its
    // text below.
    const int files = values.size() / 32 + 1;
    for (int file = 0; file < files; ++file) {
        // The raw values stay within 100..112 and repeat: pixel 0 has 100, pixel 1 has 107, and
        // pixels 13 and 26 have 100 again, so the smallest stands in several places. Nine
        // significant digits are enough to tell neighbouring floats apart.
        QByteArray text;
        for (int p = 0; p < 32 && file * 32 + p < values.size(); ++p)
            text += QByteArray::number(100 + (p * 7) % 13) + '\t'
                    + QByteArray::number(values[file * 32 + p], 'g', 9) + '\n';
        // As floats, -1e-50 shrinks to zero with its sign kept, 1e-45 becomes the smallest value
        // above zero, and 3.4028234e38 lies at the upper end of the range.
        if (file == files - 1) // what a float barely holds
            text = "1\t-1e-50\n2\t1e-45\n3\t-0\n4\t3.4028234e38\n";
        const QString path = root.path() + QStringLiteral("/F%1.SPC").arg(file);
        QVERIFY(WriteFile(path, text));
        CSpectrum record(kMaxPixelCount);
        QVERIFY(ReadSpcFile(path, &record));
        const QString name = QFileInfo(path).fileName();
        // Line() must agree with what the reader and ToTextLine() make of the same file: the
        // prefix is the name with its tab, the name follows once more at the end, and the whole
        // text is turned into UTF-8.
        const QByteArray expected =
            (record.ToTextLine(name + QLatin1Char('\t')) + name).toUtf8() + kEnd;
        QCOMPARE(CSpecMatrixFile::Line(QFileInfo(path)), expected);
    }
}

void TestSpecMatrixFile::emptyFolder()
{
    QTemporaryDir root;
    const QString destination = root.path() + QStringLiteral("/m.int");
    int lines = -1;
    // A folder without spectra is a success and not an error: the file is created, empty, with a
    // count of 0. The error pointer may be null.
    QVERIFY(CSpecMatrixFile::Write(CSpecMatrixFile::SpectrumFiles(root.path()), destination, &lines,
                                   nullptr));
    QCOMPARE(lines, 0);
    QVERIFY(QFileInfo(destination).isFile());
    QCOMPARE(QFileInfo(destination).size(), 0);
}

void TestSpecMatrixFile::secondRunReplaces()
{
    SFixture f;
    // Longer than the matrix, so writing over the old bytes without cutting the file would leave a
    // tail of "z".
    QVERIFY(WriteFile(f.Destination(), QByteArray(4096, 'z')));
    const QFileInfoList files = CSpecMatrixFile::SpectrumFiles(f.folder);
    for (int run = 0; run < 2; ++run) {
        QVERIFY(CSpecMatrixFile::Write(files, f.Destination(), nullptr, nullptr));
        QCOMPARE(ReadFile(f.Destination()), f.expected);
    }
    // Nothing but the destination is left beside it.
    QCOMPARE(FolderEntries(f.root.path()),
             (QStringList{QStringLiteral("matrix.int"), QStringLiteral("spectra")}));
}

void TestSpecMatrixFile::unreadableFileGivesNoLine()
{
    SFixture f;
    // The seventh file of the folder. It must leave no trace in the matrix or the line count, yet
    // it moves the progress.
    const QString locked = f.folder + QStringLiteral("/b0.spc");
    QVERIFY(WriteSpc(locked, {{1, 9.0}}));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    // An administrator may read the file in spite of its permissions. Trying to open it settles
    // whether the case can be tested at all.
    if (QFile(locked).open(QIODevice::ReadOnly))
        QSKIP("this user reads files without read permission");
    int lines = 0;
    QList<int> progress;
    QVERIFY(CSpecMatrixFile::Write(CSpecMatrixFile::SpectrumFiles(f.folder), f.Destination(),
                                   &lines, nullptr, [&](int i) { progress << i; }));
    QCOMPARE(ReadFile(f.Destination()), f.expected);
    QCOMPARE(lines, 5);
    QCOMPARE(progress.size(), 7);
}

// A file that does not read as a spectrum (the reader's own rule: values no
// spectrum has included) gives no line of made-up zeros, is not counted, and
// is named among the files left out; the matrix stays square.
void TestSpecMatrixFile::noSpectrumGivesNoLine_data()
{
    QTest::addColumn<QByteArray>("content");
    // The length is given because the bytes contain zeros; without it the array would end after
    // the first 8 bytes.
    QTest::newRow("a picture")
        << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\x01\xff\xfe\x13\x88", 21);
    QTest::newRow("3000 random bytes") << testutil::RandomBytes(3000, 7);
    QTest::newRow("a header line") << QByteArray("Spectrum\n17\t1\n");
    QTest::newRow("raw values only") << QByteArray("3\n1\n");
    // Both value lines are good by themselves; the file is refused as a whole, not cut down to its
    // first pixel or closed up to two.
    QTest::newRow("a blank line among the values") << QByteArray("3\t0.5\n\n1\t0.25\n");
    QTest::newRow("a note") << QByteArray("PE 12\nnot a spectrum\n");
    QTest::newRow("blank lines") << QByteArray("\n \n\t\n");
    QTest::newRow("a sign alone") << QByteArray("+\n-\n");
    QTest::newRow("empty") << QByteArray();
    // Values no spectrum has.
    QTest::newRow("a negative value") << QByteArray("3\t0.5\n-1\t0.25\n");
    // Number parsers commonly accept "inf" and "nan", so these rows call for a check of the value
    // and not just of the syntax.
    QTest::newRow("all inf") << QByteArray("3\tinf\n1\tinf\n");
    QTest::newRow("nan") << QByteArray("3\tnan\n1\t0.25\n");
}

void TestSpecMatrixFile::noSpectrumGivesNoLine()
{
    QFETCH(QByteArray, content);
    QTemporaryDir root;
    const QString folder = root.path();
    // Good files of two pixels stand on both sides of the one under test, so a row for it would
    // fall between theirs, and stopping at it would lose c.SPC.
    QVERIFY(WriteSpc(folder + QStringLiteral("/a.SPC"), {{3, 0.5}, {1, 0.25}}));
    QVERIFY(WriteFile(folder + QStringLiteral("/b.SPC"), content));
    QVERIFY(WriteSpc(folder + QStringLiteral("/c.SPC"), {{2, 1.0}, {4, 0.5}}));
    const QString destination = folder + QStringLiteral("/m.int");
    int lines = -1;
    QStringList unread;
    QList<int> progress;
    QVERIFY(CSpecMatrixFile::Write(
        CSpecMatrixFile::SpectrumFiles(folder), destination, &lines, nullptr,
        [&](int i) { progress << i; }, &unread));
    QCOMPARE(ReadFile(destination), QByteArray("a.SPC\t1\t0.5\t0.25\ta.SPC") + kEnd
                                        + QByteArray("c.SPC\t0\t1\t0.5\tc.SPC") + kEnd);
    QCOMPARE(lines, 2);
    QCOMPARE(unread, QStringList(QFileInfo(folder + QStringLiteral("/b.SPC")).absoluteFilePath()));
    QCOMPARE(progress, (QList<int>{0, 1, 2}));
    QVERIFY(CSpecMatrixFile::Line(QFileInfo(folder + QStringLiteral("/b.SPC"))).isEmpty());
}

// Every row holds as many values as most of the spectra have (the larger
// count on a tie), wherever in the listing the others stand; a file of
// another pixel count is named among the files left out.
void TestSpecMatrixFile::otherPixelCountGivesNoLine_data()
{
    QTest::addColumn<QList<int>>("pixels");    // per file, in listing order
    QTest::addColumn<QList<int>>("collected"); // indices of the files with a line
    QTest::newRow("1 and 5 values among 32") << QList<int>{32, 1, 32, 5} << QList<int>{0, 2};
    // If the first spectrum decided, this one would set the row length to 1. The common count has
    // to be known before a row is written.
    QTest::newRow("a short file first") << QList<int>{1, 32, 32} << QList<int>{1, 2};
    QTest::newRow("most have 3") << QList<int>{3, 32, 3} << QList<int>{0, 2};
    // One file has 20 pixels and one has 32, so neither count leads; 32 is taken and file 0 gets
    // no row.
    QTest::newRow("a tie goes to the larger") << QList<int>{20, 32} << QList<int>{1};
    QTest::newRow("all alike") << QList<int>{20, 20} << QList<int>{0, 1};
}

void TestSpecMatrixFile::otherPixelCountGivesNoLine()
{
    QFETCH(QList<int>, pixels);
    QFETCH(QList<int>, collected);
    QTemporaryDir root;
    QStringList paths;
    for (int f = 0; f < pixels.size(); ++f) {
        QList<QPair<uint, double>> values;
        for (int i = 0; i < pixels[f]; ++i)
            values << qMakePair(uint(100 + i), 0.25);
        // Names with a single digit sort as their numbers do, so the table's indices and the
        // listing order agree.
        paths << root.path() + QStringLiteral("/f%1.SPC").arg(f);
        QVERIFY(WriteSpc(paths.last(), values));
    }
    const QString destination = root.path() + QStringLiteral("/m.int");
    int lines = -1;
    QStringList unread;
    QVERIFY(CSpecMatrixFile::Write(CSpecMatrixFile::SpectrumFiles(root.path()), destination, &lines,
                                   nullptr, {}, &unread));
    // The rows come from Line(), whose bytes other tests check; this one is about which files get
    // a row and in what order.
    QByteArray expected;
    QStringList left;
    for (int f = 0; f < pixels.size(); ++f) {
        if (collected.contains(f))
            expected += CSpecMatrixFile::Line(QFileInfo(paths[f]));
        else
            left << QFileInfo(paths[f]).absoluteFilePath();
    }
    QCOMPARE(ReadFile(destination), expected);
    QCOMPARE(lines, collected.size());
    QCOMPARE(unread, left);
    // Name, index, the values, the name again: one field count for all.
    const int fields = pixels[collected.first()] + 3;
    // With 32 values there are 35 fields and so 34 tabs. The split leaves an empty piece after the
    // last line end, which is passed over; a carriage return stays in the last field and adds no
    // tab.
    for (const QByteArray &row : ReadFile(destination).split('\n'))
        QVERIFY(row.isEmpty() || row.count('\t') + 1 == fields);
}

void TestSpecMatrixFile::canWrite_data()
{
    QTest::addColumn<QString>("relative"); // below a temporary folder
    QTest::addColumn<bool>("writable");
    QTest::newRow("new file") << "m.int" << true;
    QTest::newRow("existing file") << "old.int" << true;
    QTest::newRow("new file beyond Latin-1") << QStringLiteral("\u4E2D\u6587.int") << true;
    QTest::newRow("missing folder") << "nowhere/m.int" << false;
    QTest::newRow("a folder") << "sub" << false;
    QTest::newRow("empty") << "" << false;
}

void TestSpecMatrixFile::canWrite()
{
    QFETCH(QString, relative);
    QFETCH(bool, writable);
    QTemporaryDir root;
    QVERIFY(WriteFile(root.path() + QStringLiteral("/old.int"), "x"));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
    // The empty row stands for no path at all; joined to the root it would name an existing folder
    // and repeat the "sub" case.
    const QString path = relative.isEmpty() ? QString() : root.path() + QLatin1Char('/') + relative;
    QCOMPARE(CSpecMatrixFile::CanWrite(path), writable);
}

void TestSpecMatrixFile::failedWriteLeavesNothingHalf_data()
{
    // Which file operation fails: by the rows below, 1 is the creating and 2 the renaming, so a
    // write is expected to fill a file of another name and put it in place last.
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("existing");
    QTest::newRow("new file, creating fails") << 1 << false;
    QTest::newRow("new file, renaming fails") << 2 << false;
    QTest::newRow("old file, creating fails") << 1 << true;
    QTest::newRow("old file, renaming fails") << 2 << true;
}

void TestSpecMatrixFile::failedWriteLeavesNothingHalf()
{
    QFETCH(int, step);
    QFETCH(bool, existing);
    SFixture f;
    const QByteArray old("old matrix\n");
    if (existing)
        QVERIFY(WriteFile(f.Destination(), old));
    // Armed once the fixture and the old matrix are on disk, so that preparing them cannot trip
    // the fault.
    CFaultyFileOps ops;
    ops.Arm(CFaultyFileOps::EFault::FailOne, step);
    QString error;
    QVERIFY(!CSpecMatrixFile::Write(CSpecMatrixFile::SpectrumFiles(f.folder), f.Destination(),
                                    nullptr, &error));
    QVERIFY(!error.isEmpty());
    // One check for both cases: a destination that was there stays, and one that was not does not
    // appear.
    QCOMPARE(QFile::exists(f.Destination()), existing);
    if (existing)
        QCOMPARE(ReadFile(f.Destination()), old);
    const QStringList left = FolderEntries(f.root.path());
    QCOMPARE(left, existing ? (QStringList{QStringLiteral("matrix.int"), QStringLiteral("spectra")})
                            : QStringList{QStringLiteral("spectra")});
}

void TestSpecMatrixFile::fullDiskLeavesNothingHalf()
{
    SFixture f;
    const QByteArray old("old matrix\n");
    QVERIFY(WriteFile(f.Destination(), old));
    const QFileInfoList files = CSpecMatrixFile::SpectrumFiles(f.folder);
    bool written = true;
    {
        // The limit falls inside the second row: with a one-byte line end the first row takes 46
        // bytes and the second 27, together 73. The block confines the limit to the write, so the
        // checks run without it.
        CFileSizeLimit limit(64); // the matrix is longer
        written = CSpecMatrixFile::Write(files, f.Destination(), nullptr, nullptr);
    }
    QVERIFY(!written);
    QCOMPARE(ReadFile(f.Destination()), old);
    QCOMPARE(FolderEntries(f.root.path()),
             (QStringList{QStringLiteral("matrix.int"), QStringLiteral("spectra")}));
}

#include "tst_specmatrixfile.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSpecMatrixFile)
