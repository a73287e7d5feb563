// Slot names and looks, load walks over the slots, file names of loads and
// saves, and the overwrite answers and summary of a series save.
#include "app/slotrules.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"
#include "tests/support/filesizelimit.h"

#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>
#include <limits>

namespace ZERAK_TEST_UNIT {

namespace {

// The marker text keeps a file that cannot be opened apart from an empty one, which would give an
// empty array.
QByteArray Content(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

// Most slots feed numbers or names to the slot rules and compare the answer; the two replace slots
// work on real files in a temporary folder that is removed when the test ends.
class TestSlotRules : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void count_data();
    void count();
    void firstLoadSlot_data();
    void firstLoadSlot();
    void walk_data();
    void walk();
    void fileNames_data();
    void fileNames();
    void join();
    void overwriteAnswers_data();
    void overwriteAnswers();
    void summary_data();
    void summary();
    void replaceFile();
    void replaceFailureKeepsOld();
    void unreadReport();
};

// Colours repeat every 16 slots and the pen changes with each block of 16, through Qt's five line
// styles 1 to 5. Slot 50 has colour 50 % 16 = 2 and pen 50 / 16 + 1 = 4; slot 80 starts over with
// the solid line.
void TestSlotRules::layout_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("color");
    QTest::addColumn<int>("pen");
    QTest::newRow("first") << 0 << "SPC_0" << "1" << 0 << 1;
    QTest::newRow("last solid") << 15 << "SPC_15" << "16" << 15 << 1;
    QTest::newRow("first dashed, colour of 0") << 16 << "SPC_16" << "17" << 0 << 2;
    QTest::newRow("dotted") << 32 << "SPC_32" << "33" << 0 << 3;
    QTest::newRow("dash-dot") << 50 << "SPC_50" << "51" << 2 << 4;
    QTest::newRow("dash-dot-dot") << 64 << "SPC_64" << "65" << 0 << 5;
    QTest::newRow("last of 80") << 79 << "SPC_79" << "80" << 15 << 5;
    QTest::newRow("solid again") << 80 << "SPC_80" << "81" << 0 << 1;
}

void TestSlotRules::layout()
{
    QFETCH(int, index);
    // QTEST fetches the expected value from the named column, so these names must match those in
    // layout_data().
    QTEST(CSlotLayout::Name(index), "name");
    QTEST(CSlotLayout::Caption(index), "caption");
    QTEST(CSlotLayout::ColorIndex(index), "color");
    QTEST(CSlotLayout::PenStyle(index), "pen");
}

void TestSlotRules::count_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<int>("frameHeight");
    QTest::addColumn<int>("count");
    QTest::newRow("default") << 80 << 25 << 80;
    QTest::newRow("none") << 0 << 25 << 0;
    QTest::newRow("negative") << -5 << 25 << 0;
    // 1310 frames of 25 make 32750, which fits within 32767; one more would make 32775.
    QTest::newRow("just fits") << 1310 << 25 << 1310;
    QTest::newRow("one more than fits") << 1311 << 25 << 1310;
    QTest::newRow("largest int") << std::numeric_limits<int>::max() << 25 << 1310;
    QTest::newRow("taller frames") << 1000 << 100 << 327;
    // A height of 0 is taken as 1, which avoids a division by zero and leaves 32767 slots at most.
    QTest::newRow("no height") << 100000 << 0 << 32767;
}

// "spec_slots" bounded by the frames a column within kMaxListHeight holds.
void TestSlotRules::count()
{
    QFETCH(int, setting);
    QFETCH(int, frameHeight);
    QFETCH(int, count);
    QCOMPARE(CSlotLayout::Count(setting, frameHeight), count);
    // The product is formed in 64 bits, so a count that is far too large fails the check instead
    // of wrapping round to a small number.
    QVERIFY(qint64(count) * qMax(1, frameHeight) <= CSlotLayout::kMaxListHeight);
}

// With selection 1 the start number counts from 1, so 5 means index 4, and numbers outside the
// slots move to the nearest end: -1 gives 0 and 81 gives 79. With selection 0 the load begins
// after the selected slot.
void TestSlotRules::firstLoadSlot_data()
{
    QTest::addColumn<int>("selection");
    QTest::addColumn<int>("startNumber");
    QTest::addColumn<int>("selectedIndex");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("first");
    QTest::newRow("number") << 1 << 5 << 0 << 80 << 4;
    QTest::newRow("number below 1") << 1 << -1 << 3 << 80 << 0;
    QTest::newRow("next free, none free") << 1 << 81 << 3 << 80 << 79;
    QTest::newRow("after selected") << 0 << -1 << 3 << 80 << 4;
    QTest::newRow("nothing selected") << 0 << -1 << -1 << 80 << 0;
    // After the last slot comes the first again, whereas a number too large stays at the last one.
    QTest::newRow("selected is last") << 0 << -1 << 79 << 80 << 0;
    // Without slots there is no valid index, and -1 says so even though a start number is given.
    QTest::newRow("no slots") << 1 << 1 << -1 << 0 << -1;
}

void TestSlotRules::firstLoadSlot()
{
    QFETCH(int, selection);
    QFETCH(int, startNumber);
    QFETCH(int, selectedIndex);
    QFETCH(int, count);
    QTEST(FirstLoadSlot(selection, startNumber, selectedIndex, count), "first");
}

// The stop is a slot number counting from 1, so 80 ends the walk after index 79. A stop of 0 means
// there is no end, and the walk wraps to index 0.
void TestSlotRules::walk_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("files");
    QTest::addColumn<QList<int>>("slots");
    QTest::newRow("stops at end slot") << 78 << 80 << 80 << 5 << QList<int>{78, 79};
    QTest::newRow("wraps without end slot") << 78 << 80 << 0 << 5 << QList<int>{78, 79, 0, 1, 2};
    // The end slot 3 already lies behind the start, so it cannot be reached; the walk ends at the
    // last slot, 7, instead of wrapping.
    QTest::newRow("stops at last slot past end") << 5 << 8 << 3 << 5 << QList<int>{5, 6, 7};
    QTest::newRow("stop inside") << 0 << 80 << 2 << 5 << QList<int>{0, 1};
    // With one slot and no end, every file goes to the same slot in turn.
    QTest::newRow("single slot wraps") << 0 << 1 << 0 << 3 << QList<int>{0, 0, 0};
}

void TestSlotRules::walk()
{
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, stop);
    QFETCH(int, files);
    CSlotLoadWalk w(start, count, stop);
    QList<int> visited;
    for (int f = 0; f < files; ++f) {
        visited << w.Slot();
        // Slot() is read first and Advance() called afterwards, because the start slot belongs to
        // the walk. A false from Advance() means there is no slot for the next file.
        if (!w.Advance())
            break;
    }
    QTEST(visited, "slots");
}

void TestSlotRules::fileNames_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no extension") << "pe1" << "pe1.SPC" << "pe1";
    QTest::newRow("upper") << "pe1.SPC" << "pe1.SPC" << "pe1";
    QTest::newRow("lower") << "pe1.spc" << "pe1.spc" << "pe1";
    // The extension is looked for in any case and anywhere in the name. It is found in the middle
    // here, so nothing is appended for reading, and showing the name cuts it out of the middle.
    QTest::newRow("inside") << "a.Spc.txt" << "a.Spc.txt" << "a.txt";
    QTest::newRow("non-Latin-1") << QString::fromUtf8("Проба") << QString::fromUtf8("Проба.SPC")
                                 << QString::fromUtf8("Проба");
}

void TestSlotRules::fileNames()
{
    QFETCH(QString, typed);
    QFETCH(QString, read);
    QCOMPARE(CSlotFileNames::ForLoad(typed), read);
    // The shown name is derived from the name that was read, so an extension added for the load
    // disappears again.
    QTEST(CSlotFileNames::ShownAfterLoad(read), "shown");
    // A save removes the extension in its exact case only.
    QCOMPARE(CSlotFileNames::ShownAfterSave(QStringLiteral("x.SPC")), QStringLiteral("x"));
    QCOMPARE(CSlotFileNames::ShownAfterSave(QStringLiteral("x.spc")), QStringLiteral("x.spc"));
    QCOMPARE(CSlotFileNames::SeriesFile(QStringLiteral("PE"), 12), QStringLiteral("PE12.SPC"));
}

void TestSlotRules::join()
{
    QCOMPARE(CSlotFileNames::Join(QStringLiteral("/a/b"), QStringLiteral("c.SPC")),
             QStringLiteral("/a/b/c.SPC"));
    QCOMPARE(CSlotFileNames::Join(QStringLiteral("/a/b/"), QStringLiteral("c.SPC")),
             QStringLiteral("/a/b/c.SPC"));
    // An empty folder adds no slash; "/c.SPC" would point to the root folder.
    QCOMPARE(CSlotFileNames::Join(QString(), QStringLiteral("c.SPC")), QStringLiteral("c.SPC"));
    // A name that is already absolute wins over the folder, while the relative "d/c.SPC" below is
    // put beneath it.
    QCOMPARE(CSlotFileNames::Join(QStringLiteral("/a/b"), QStringLiteral("/d/c.SPC")),
             QStringLiteral("/d/c.SPC"));
    QCOMPARE(CSlotFileNames::Join(QStringLiteral("/a/b/"), QStringLiteral("d/c.SPC")),
             QStringLiteral("/a/b/d/c.SPC"));
}

void TestSlotRules::overwriteAnswers_data()
{
    // For a series of files that all exist: the buttons given, what each
    // file became (W written, S skipped) and how many questions were asked.
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("asked");
    QTest::newRow("No to All asks no more")
        << QList<int>{QMessageBox::NoToAll} << "SSSS" << 1;
    QTest::newRow("Yes to All asks no more")
        << QList<int>{QMessageBox::YesToAll} << "WWWW" << 1;
    // Plain answers hold for one file, so every file brings its own question, and the No to All on
    // the fourth comes too late to spare any.
    QTest::newRow("Yes asks again")
        << QList<int>{QMessageBox::Yes, QMessageBox::No, QMessageBox::Yes, QMessageBox::NoToAll}
        << "WSWS" << 4;
    // The first file is skipped by the plain No; the second answer covers its own file and the two
    // after it, hence two questions.
    QTest::newRow("No then Yes to All")
        << QList<int>{QMessageBox::No, QMessageBox::YesToAll} << "SWWW" << 2;
}

void TestSlotRules::overwriteAnswers()
{
    QFETCH(QList<int>, buttons);
    COverwriteAnswers answers;
    QString outcome;
    int asked = 0;
    for (int file = 0; file < 4; ++file) {
        // Next() is asked twice for the same file, once for a standing yes and once for whether to
        // ask. That works as long as Next() only reports and leaves the state unchanged.
        bool write = answers.Next(true) == COverwriteAnswers::Write;
        if (answers.Next(true) == COverwriteAnswers::Ask) {
            // Fails the row if more questions come than it has buttons; takeFirst() on an empty
            // list is not allowed.
            QVERIFY(!buttons.isEmpty());
            ++asked;
            // Take() answers for the current file and also remembers a button that covers all the
            // remaining ones.
            write = answers.Take(buttons.takeFirst());
        }
        outcome += write ? QLatin1Char('W') : QLatin1Char('S');
        // A file that does not exist is always written, whatever was said.
        QCOMPARE(answers.Next(false), COverwriteAnswers::Write);
    }
    QTEST(outcome, "outcome");
    QTEST(asked, "asked");
}

// A part with a count of 0 is left out altogether, heading included, so "only skipped" starts
// directly with the skipped files.
void TestSlotRules::summary_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("failed");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("text");
    QTest::newRow("all saved") << 3 << 0 << 0 << "3 Spectra saved sucessfully.\n";
    QTest::newRow("all three")
        << 1 << 1 << 2
        << "1 Spectra saved sucessfully.\n1 Spectra failed to save:\nF1.SPC\n"
           "2 Spectra skipped:\nS1.SPC\nS2.SPC\n";
    QTest::newRow("only skipped") << 0 << 0 << 2 << "2 Spectra skipped:\nS1.SPC\nS2.SPC\n";
}

void TestSlotRules::summary()
{
    QFETCH(int, saved);
    QFETCH(int, failed);
    QFETCH(int, skipped);
    // The lists bring their own line break after each name; the summary puts them in as they are.
    const QString failedList = failed ? QStringLiteral("F1.SPC\n") : QString();
    const QString skippedList = skipped ? QStringLiteral("S1.SPC\nS2.SPC\n") : QString();
    QTEST(SeriesSaveSummary(saved, failed, failedList, skipped, skippedList), "text");
}

void TestSlotRules::replaceFile()
{
    // The folder name is outside Latin-1, so a path converted to a narrow encoding on the way
    // would miss the file. QTemporaryDir replaces the X characters.
    QTemporaryDir dir(QDir::tempPath() + QString::fromUtf8("/Проба-XXXXXX"));
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("PE1.SPC"));
    CSpectrum s;
    s.SetPixelCount(4);
    s.raw.Set(0, 123);
    QVERIFY(ReplaceSpcFile(path, &s));
    QCOMPARE(s.filePath, path);
    CSpectrum back;
    QVERIFY(ReadSpcFile(path, &back));
    QCOMPARE(back.PixelCount(), 4);
    QCOMPARE(*back.raw.At(0), 123u);
    // Others must be able to read the saved file. Files that start out as temporary ones are often
    // open to their owner alone, which a replacement would pass on.
    QVERIFY(QFile::permissions(path) & QFileDevice::ReadOther);

    // The second save meets an existing file, and reading it back shows the new value took its
    // place.
    s.raw.Set(0, 456);
    QVERIFY(ReplaceSpcFile(path, &s));
    QVERIFY(ReadSpcFile(path, &back));
    QCOMPARE(*back.raw.At(0), 456u);
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PE1.SPC")});
}

void TestSlotRules::replaceFailureKeepsOld()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.SPC"));
    {
        // The inner block closes the file before the replacement starts, so its content is on
        // disk.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("1\t0.5\n");
    }
    CSpectrum s; // 32 pixels: far more than the limit lets through
    s.filePath = QStringLiteral("/before.SPC");
    {
        // The limit makes the write fail partway. It lasts only for this block, so the checks
        // below run without it.
        CFileSizeLimit limit(16);
        QVERIFY(!ReplaceSpcFile(path, &s));
    }
    QCOMPARE(Content(path), QByteArray("1\t0.5\n"));
    // The path in the spectrum changes with a successful save only; after a failure it still names
    // the earlier file.
    QCOMPARE(s.filePath, QStringLiteral("/before.SPC"));
    // The failed attempt must not leave a half-written file beside the old one.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.SPC")});

    // A folder where the file belongs stays a folder.
    const QString folder = dir.filePath(QStringLiteral("taken.SPC"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!ReplaceSpcFile(folder, &s));
    QVERIFY(QFileInfo(folder).isDir());
    // An empty path is refused as well, by returning false.
    QVERIFY(!ReplaceSpcFile(QString(), &s));
}

// The flag given to Failed() says whether the file exists. Once anything was read, missing files
// are taken as the normal end of a series and left out; if nothing was read, they are reported
// too.
void TestSlotRules::unreadReport()
{
    // Nothing to tell.
    CUnreadSpectra none;
    none.Read();
    none.Failed(QStringLiteral("/s/pe9.SPC"), false); // a series past its end
    QCOMPARE(none.Text(), QString());
    QCOMPARE(CUnreadSpectra().Text(), QString());

    // Nothing read: every file tried is named, the missing ones too.
    CUnreadSpectra nothing;
    nothing.Failed(QStringLiteral("/s/a.SPC"), false);
    QCOMPARE(nothing.Text(), QStringLiteral("The spectrum file could not be read:\n/s/a.SPC"));
    nothing.Failed(QStringLiteral("/s/b.SPC"), true);
    QCOMPARE(nothing.Text(),
             QStringLiteral("2 spectrum files could not be read:\n/s/a.SPC\n/s/b.SPC"));

    // Something read: only files that are there.
    CUnreadSpectra some;
    some.Read();
    // This file is missing and something was read, so only b.SPC is named and the heading takes
    // its singular form.
    some.Failed(QStringLiteral("/s/a.SPC"), false);
    some.Failed(QStringLiteral("/s/b.SPC"), true);
    QCOMPARE(some.Text(), QStringLiteral("The spectrum file could not be read:\n/s/b.SPC"));

    // A long list is cut, the rest counted.
    CUnreadSpectra many;
    // Three more than can be listed: the heading gives the full count, the list stops at
    // kMaxListed and the last line accounts for the other 3.
    const int count = CUnreadSpectra::kMaxListed + 3;
    QStringList listed;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/s/x%1.SPC").arg(i);
        many.Failed(path, true);
        if (i < CUnreadSpectra::kMaxListed)
            listed << path;
    }
    QCOMPARE(many.Text(), QStringLiteral("%1 spectrum files could not be read:\n").arg(count)
                              + listed.join(QLatin1Char('\n')) + QStringLiteral("\n... and 3 more"));
}

#include "tst_slotrules.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestSlotRules)
