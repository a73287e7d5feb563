// The rules of measurement files without a window: automatic names, the
// dialog's start, the record of the measurement on show (what a save
// copies, where pins go, when replacing asks), the save decision, the
// replacing copy and the result picture's size and writing.
#include "app/measurementfiles.h"
#include "app/pinfiles.h"
#include "app/shownmeasurement.h"
#include "dialogs/appsettingsdlg.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/testutil.h"
#include "view/resultmap.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

// Qt Test calls the private slots one after another. A slot whose name ends in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once for each row and
// reads its columns with QFETCH. The class has no fields, so no test depends on another: those
// that touch files work in a QTemporaryDir of their own, and the tests of the shown measurement
// need no disk, since they use paths only as text.
class TestMeasurementFiles : public QObject
{
    Q_OBJECT

private slots:
    void autoSaveBase_data();
    void autoSaveBase();
    void freeAutoSaveBase_data();
    void freeAutoSaveBase();
    void everyCounterTaken();
    void checkedNameSaves_data();
    void checkedNameSaves();
    void shownMeasurement_data();
    void shownMeasurement();
    void unsavedAgainOnce();
    void savedBeforeLateRecords();
    void decideSave();
    void copyReplacesTarget();
    void copyInPieces_data();
    void copyInPieces();
    void failedCopyKeepsTarget_data();
    void failedCopyKeepsTarget();
    void saveLeftoversRemoved();
    void pictureMapSize_data();
    void pictureMapSize();
    void saveImage();
    void nullImageWritesNothing();
};

// Each row gives the four inputs and the whole path expected for the fixed date 2016-03-01 and
// time 09-05. The fields are {n} for the template name, {d} for the date and {t} for the time, and
// they are filled in the folder as well as in the pattern.
void TestMeasurementFiles::autoSaveBase_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("dataFolder");
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("expected");

    const QString data = QStringLiteral("/home/u/.config/Zerak");
    const QString def = QStringLiteral("{n}-{d}-{t}");
    QTest::newRow("default pattern") << "/m/D" << def << data << "T"
                                     << "/m/D/T-2016-03-01-09-05";
    QTest::newRow("empty folder: data folder")
        << "" << def << data << "T" << data + "/T-2016-03-01-09-05";
    QTest::newRow("relative folder: under the data folder")
        << "runs" << def << data << "T" << data + "/runs/T-2016-03-01-09-05";
    QTest::newRow("trailing separator") << "/m/D/" << def << data << "T"
                                        << "/m/D/T-2016-03-01-09-05";
    // A plain join of folder, separator and name would give //T here.
    QTest::newRow("root folder joins once") << "/"
                                            << "{n}" << data << "T"
                                            << "/T";
    QTest::newRow("fields in the folder") << "/m/{d}"
                                          << "{t}_{n}" << data << "T"
                                          << "/m/2016-03-01/09-05_T";
    QTest::newRow("every occurrence") << "/m"
                                      << "{n}{n}-{d}" << data << "T"
                                      << "/m/TT-2016-03-01";
    // Only the lower case fields are replaced. {N} and {D} stay in the name as typed, while {t} in
    // the same pattern still becomes 09-05.
    QTest::newRow("case matters") << "/m"
                                  << "{N}-{D}-{t}" << data << "T"
                                  << "/m/{N}-{D}-09-05";
    QTest::newRow("empty pattern: default") << "/m"
                                            << "" << data << "T"
                                            << "/m/T-2016-03-01-09-05";
    QTest::newRow("no template name") << "/m" << def << data << ""
                                      << "/m/-2016-03-01-09-05";
    // Each slash and backslash of a template name becomes an underscore, so ../a/b\c turns into
    // .._a_b_c. Without that the name could lead out of the chosen folder or into folders that do
    // not exist.
    QTest::newRow("separators in the name stay in the folder") << "/m" << def << data << "../a/b\\c"
                                                               << "/m/.._a_b_c-2016-03-01-09-05";
    QTest::newRow("no data folder, absolute folder") << "/m" << def << ""
                                                     << "T"
                                                     << "/m/T-2016-03-01-09-05";
    // With no data folder there is nothing to put an empty or relative folder under. The result is
    // then empty and not a path relative to wherever the program runs; only an absolute folder
    // still works, as in the row before.
    QTest::newRow("no data folder, empty folder") << "" << def << ""
                                                  << "T"
                                                  << "";
    QTest::newRow("no data folder, relative folder") << "runs" << def << ""
                                                     << "T"
                                                     << "";
}

// The date and time are passed in as text, so the expected paths don't depend on the clock. The
// result has no suffix: callers add .msr or .png to the same base.
void TestMeasurementFiles::autoSaveBase()
{
    QFETCH(QString, folder);
    QFETCH(QString, pattern);
    QFETCH(QString, dataFolder);
    QFETCH(QString, templateName);
    QFETCH(QString, expected);
    QCOMPARE(CMeasurementFiles::AutoSaveBase(folder, pattern, dataFolder, templateName,
                                             QStringLiteral("2016-03-01"), QStringLiteral("09-05")),
             expected);
}

// A base is taken when its .msr or its .png exists, and the search goes on with T-2, T-3 and so
// on. The exception is a base whose measurement file already is the current measurement: saving
// again then keeps the name.
void TestMeasurementFiles::freeAutoSaveBase_data()
{
    QTest::addColumn<QStringList>("present"); // files in the folder; "x->y" a link x to y
    QTest::addColumn<QString>("source");      // the current measurement
    QTest::addColumn<QString>("expected");

    const QString scratch = QStringLiteral("measure.msr");
    QTest::newRow("free") << QStringList{} << scratch << "T";
    QTest::newRow("measurement taken") << QStringList{"T.msr"} << scratch << "T-2";
    QTest::newRow("picture taken") << QStringList{"T.png"} << scratch << "T-2";
    // T is taken twice over, T-2 only by a picture and T-3 only by a measurement. Separate
    // counters would offer T-2.msr beside T-4.png; a shared one gives T-4 for both, so a
    // measurement and its picture keep matching names.
    QTest::newRow("one counter for both files")
        << QStringList{"T.msr", "T.png", "T-2.png", "T-3.msr"} << scratch << "T-4";
    QTest::newRow("a gap is filled")
        << QStringList{"T.msr", "T.png", "T-3.msr"} << scratch << "T-2";
    QTest::newRow("other files do not count")
        << QStringList{"T.csv", "T-msr", "T.msr.bak", "T-2x.msr"} << scratch << "T";
    // The link's target is missing, so a check that follows links would report the name as free.
    // The entry itself has to count.
    QTest::newRow("a dangling link is taken") << QStringList{"T.msr->gone"} << scratch << "T-2";
    QTest::newRow("a folder is taken") << QStringList{"T.png/"} << scratch << "T-2";
    QTest::newRow("already saved under the name") << QStringList{"T.msr", "T.png"} << "T.msr"
                                                  << "T";
    // T belongs to another measurement, so it is passed over. T-2 exists too, but it is the source
    // itself, so the search stops there and does not move on to T-3.
    QTest::newRow("already saved under a counted name")
        << QStringList{"T.msr", "T.png", "T-2.msr", "T-2.png"} << "T-2.msr"
        << "T-2";
    // T.msr and the source are one file under two names. The comparison has to go by the file
    // behind the link, not by the text of the path.
    QTest::newRow("saved through a link")
        << QStringList{"T.msr->kept.msr", "kept.msr"} << "kept.msr"
        << "T";
    // The next run records into it: never the measurement's own name.
    QTest::newRow("the working recording through a link")
        << QStringList{"T.msr->measure.msr"} << scratch << "T-2";
}

// The working recording measure.msr is there in every row, besides the files the row plants. It is
// also passed as the third argument, which lets the last row tell the recording from a measurement
// that was already saved.
void TestMeasurementFiles::freeAutoSaveBase()
{
    QFETCH(QStringList, present);
    QFETCH(QString, source);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(testutil::WriteFile(dir.filePath(QStringLiteral("measure.msr")), "new run"));
    QVERIFY(testutil::Plant(dir.path(), present));
    // The System filter makes Qt list dangling links as well. Without it the link planted by one
    // of the rows would be missing from both listings, and its loss would go unnoticed.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::System);

    QCOMPARE(CMeasurementFiles::FreeAutoSaveBase(dir.filePath(QStringLiteral("T")),
                                                 dir.filePath(source),
                                                 dir.filePath(QStringLiteral("measure.msr"))),
             dir.filePath(expected));
    // Only a name is chosen; nothing is written or reserved.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System), before);
}

// Fills the counters up to the limit to show both sides of it: the last counter is still handed
// out, and once that is taken too the answer is an empty string, not a name that would overwrite
// something.
void TestMeasurementFiles::everyCounterTaken()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString base = dir.filePath(QStringLiteral("T"));
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    QVERIFY(testutil::WriteFile(source, "new run"));
    QVERIFY(testutil::WriteFile(base + QStringLiteral(".msr"), "first"));
    // Counting begins at 2, because the plain base stands for the first file. The loop stops one
    // short of the limit, so the limit itself is the only free counter left.
    for (int n = 2; n < CMeasurementFiles::kMaxAutoSaveCounter; ++n)
        QVERIFY(testutil::WriteFile(base + QStringLiteral("-%1.png").arg(n), QByteArray()));
    QCOMPARE(CMeasurementFiles::FreeAutoSaveBase(base, source),
             base + QStringLiteral("-%1").arg(CMeasurementFiles::kMaxAutoSaveCounter));
    QVERIFY(testutil::WriteFile(
        base + QStringLiteral("-%1.msr").arg(CMeasurementFiles::kMaxAutoSaveCounter), "last"));
    QCOMPARE(CMeasurementFiles::FreeAutoSaveBase(base, source), QString());
}

namespace {

// Files as the window leaves them when it does what the record tells it:
// record counts of measurement files, the pins of side files, the pins on
// show. Names without folder or suffix; all in "/d".
class CShownDisk
{
public:
    // The scratch recording is /d/measure.msr from the start. The events that write to it change
    // the entry "measure" in the maps below.
    CShownMeasurement shown{Path(QStringLiteral("measure"))};
    // QMap keeps its keys sorted, so State lists the files in alphabetical order whatever the
    // order of the events. The expected texts rely on this.
    QMap<QString, int> records;      // "name" -> records
    QMap<QString, QString> sideFiles; // "name.meta" -> pins
    QString pins;                    // on show

    // Path and Name convert between the short names of the events and the full paths the record
    // works with. Name also turns an empty path into an empty name, which matches no entry.
    static QString Path(const QString &name) { return QStringLiteral("/d/%1.msr").arg(name); }
    static QString Name(const QString &path)
    {
        return QFileInfo(path).fileName().remove(QStringLiteral(".msr"));
    }

    // One event: "start", "fail" (a start whose recording cannot be made),
    // "r<n>" (records arrive), "end", "save:<name>", "load:<name>",
    // "pin:<p>", "replay:<n>" (the scratch file rewritten to n records
    // without a start), "side:<name>=<pins>" (a side file already there).
    bool Do(const QString &event)
    {
        const QString arg = event.section(QLatin1Char(':'), 1);
        if (event == QLatin1String("start") || event == QLatin1String("fail")) {
            const bool opened = event == QLatin1String("start");
            // A failed start leaves the old records in the scratch entry but still drops its side
            // file and the pins on show. The row with "fail save:b" builds on this: measure still
            // holds 5 records, so the missing b shows that Source no longer names it.
            if (opened)
                records[QStringLiteral("measure")] = 0;
            sideFiles.remove(QStringLiteral("measure.meta"));
            pins.clear();
            // Started is called for a failed start too, since the old measurement is off the
            // screen either way.
            shown.Started(opened);
        } else if (event.startsWith(QLatin1String("replay:"))) {
            records[QStringLiteral("measure")] = arg.toInt();
        } else if (event.startsWith(QLatin1Char('r'))) {
            for (int n = event.mid(1).toInt(); n > 0; --n) {
                // The file grows only while the record says that it is recording, but
                // RecordArrived is called for every record. The file count and the record's own
                // count can therefore be checked against each other.
                if (shown.Recording())
                    ++records[QStringLiteral("measure")];
                shown.RecordArrived();
            }
        } else if (event == QLatin1String("end")) {
            shown.Ended();
        } else if (event.startsWith(QLatin1String("save:"))) {
            // The source is read before Saved is called, because Saved may make the new copy the
            // source. Read afterwards, it could name the target itself.
            const QString source = Name(shown.Source());
            if (shown.Source().isEmpty() || !records.contains(source))
                return true; // nothing to save: the window beeps
            records[arg] = records[source];
            shown.Saved(Path(arg));
            // The side file follows the pins on show in both directions. With no pins an old side
            // file of the target has to go, or a later load of that name would show pins of the
            // measurement that was replaced.
            if (pins.isEmpty())
                sideFiles.remove(arg + QStringLiteral(".meta"));
            else
                sideFiles[arg + QStringLiteral(".meta")] = pins;
        } else if (event.startsWith(QLatin1String("load:"))) {
            shown.Loaded(Path(arg));
            // A name without a side file gives an empty string, so a load also clears the pins of
            // the measurement shown before.
            pins = sideFiles.value(arg + QStringLiteral(".meta"));
        } else if (event.startsWith(QLatin1String("pin:"))) {
            pins += arg;
            // All pins on show are written to each file the record names, not just the new one.
            // Five characters are cut off for .meta, and Name then removes the folder and .msr.
            for (const QString &file : shown.PinFiles())
                sideFiles[Name(file.chopped(5)) + QStringLiteral(".meta")] = pins;
        } else if (event.startsWith(QLatin1String("side:"))) {
            sideFiles[arg.section(QLatin1Char('='), 0, 0) + QStringLiteral(".meta")] =
                arg.section(QLatin1Char('='), 1);
        } else {
            return false;
        }
        return true;
    }

    // Describes the result as one line: the files with their records, the side files with their
    // pins, the pins on show or a dash, and whether the next replacement asks. With no files at
    // all the line starts with the blank before the first bar.
    QString State(bool warning) const
    {
        QStringList files;
        for (auto it = records.begin(); it != records.end(); ++it)
            files << QStringLiteral("%1=%2").arg(it.key()).arg(it.value());
        for (auto it = sideFiles.begin(); it != sideFiles.end(); ++it)
            files << QStringLiteral("%1=%2").arg(it.key(), it.value());
        return QStringLiteral("%1 | on show %2 | %3")
            .arg(files.join(QLatin1Char(' ')), pins.isEmpty() ? QStringLiteral("-") : pins,
                 shown.AskBeforeReplacing(1, warning) ? QStringLiteral("asks")
                                                      : QStringLiteral("quiet"));
    }
};

} // namespace

void TestMeasurementFiles::checkedNameSaves_data()
{
    QTest::addColumn<int>("bytes"); // the file name template, filled in
    QTest::addColumn<bool>("accepted");
    // The copy written beside the target adds a leading dot, .msr, .saving. and six random
    // characters, 1 + 4 + 8 + 6 = 19 bytes. With 231 bytes that makes 250, which leaves five of
    // the 255 bytes common Linux file systems allow for a dash and the counter. With 232 the first
    // name's copy still fits at 251, but the last counter's does not.
    QTest::newRow("231 bytes") << 231 << true;
    QTest::newRow("232 bytes: the last counter's copy too long") << 232 << false;
    QTest::newRow("240 bytes") << 240 << false;
    QTest::newRow("246 bytes") << 246 << false;
}

// A file name template the settings take is one the automatic save can
// write at its first and at its last counter: the measurement through its
// copy beside it, its pins' side file and its picture.
void TestMeasurementFiles::checkedNameSaves()
{
    QFETCH(int, bytes);
    QFETCH(bool, accepted);
    // The pattern holds no fields and only ASCII letters, so its length is exactly the length of
    // the name in bytes.
    const QString pattern(bytes, QLatin1Char('a'));
    // CheckFileName answers with an empty text when it accepts the pattern. Its verdict is
    // compared here, and the files written below then have to bear it out.
    QCOMPARE(CAppSettingsDlg::CheckFileName(pattern, QStringLiteral("Default")).isEmpty(),
             accepted);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    QVERIFY(testutil::WriteFile(source, testutil::RandomBytes(5000, 3)));
    const QString base =
        CMeasurementFiles::AutoSaveBase(dir.path(), pattern, dir.path(), QStringLiteral("Default"),
                                        QStringLiteral("2016-03-01"), QStringLiteral("09-05"));
    CResultMap map;
    CResultMapPin pin;
    pin.x = 10;
    pin.y = 20;
    pin.type = 1;
    // One pin is set so that there is a side file to write for each name; the count at the end
    // includes it.
    map.SetPins({pin});
    QImage picture(16, 12, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    // Failures are collected, not asserted on the spot, because a refused length is expected to
    // fail somewhere. The settings must not refuse a name that would have worked, any more than
    // accept one that fails.
    QStringList failed;
    for (const QString &name :
         {base,
          base + QLatin1Char('-') + QString::number(CMeasurementFiles::kMaxAutoSaveCounter)}) {
        const QString msr = name + QStringLiteral(".msr");
        QString error;
        if (!CMeasurementFiles::CopyReplacing(source, msr, &error))
            failed << error;
        else if (testutil::ReadFile(msr) != testutil::ReadFile(source))
            failed << msr + QStringLiteral(": not the measurement");
        const CPinFiles::SOutcome pins =
            CPinFiles::Write(map, {CShownMeasurement::SideFile(msr)}, true);
        if (!pins.Ok())
            failed << pins.Words();
        if (!CMeasurementFiles::SaveImage(picture, name + QStringLiteral(".png"), &error))
            failed << error;
    }
    QCOMPARE(failed.isEmpty(), accepted);
    // Seven files are the source and, for each of the two names, the measurement, the side file
    // and the picture: 1 + 2 * 3. Hidden files are listed too, so a temporary copy left behind
    // would raise the count.
    if (accepted)
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 7);
}

// Each row is a line of events for CShownDisk::Do, separated by blanks, and the text State gives
// after the last one.
void TestMeasurementFiles::shownMeasurement_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("state"); // files, pins on show, the next replacement

    QTest::newRow("nothing saved yet") << "" << true << " | on show - | asks";
    QTest::newRow("warning off") << "start r3 end" << false << "measure=3 | on show - | quiet";
    QTest::newRow("a run, not saved") << "start r240 end" << true
                                      << "measure=240 | on show - | asks";
    QTest::newRow("saved after its end")
        << "start r240 end save:run" << true << "measure=240 run=240 | on show - | quiet";
    // The save during a scan holds what had arrived; the rest makes the
    // measurement unsaved again, and the automatic save at the end copies
    // the whole run from the recording, not the snapshot.
    QTest::newRow("saved during the scan")
        << "start r128 save:mid r112 end" << true << "measure=240 mid=128 | on show - | asks";
    QTest::newRow("saved during the scan, then automatically")
        << "start r128 save:mid r112 end save:auto" << true
        << "auto=240 measure=240 mid=128 | on show - | quiet";
    // All 128 records are in mid when the scan ends, so there is nothing left to lose. A save
    // during a scan is enough if no record follows it.
    QTest::newRow("saved during the scan, nothing after")
        << "start r128 save:mid end" << true << "measure=128 mid=128 | on show - | quiet";
    // While the scan runs the recording stays the source, so each save takes all that has arrived:
    // 10, then 10 + 5 = 15, then 16 at the end. If the first save moved the source to a, then b
    // and c would hold 10.
    QTest::newRow("saved twice during the scan")
        << "start r10 save:a r5 save:b r1 end save:c" << true
        << "a=10 b=15 c=16 measure=16 | on show - | quiet";
    // Once whole, a save moves the measurement to its copy: a second save
    // copies that copy, whatever the scratch file holds since.
    QTest::newRow("a second save copies the saved copy")
        << "start r5 end save:a replay:9 save:b" << true
        << "a=5 b=5 measure=9 | on show - | quiet";
    QTest::newRow("a new start is unsaved")
        << "start r5 end save:a start r2" << true << "a=5 measure=2 | on show - | asks";
    QTest::newRow("a start without a recording has nothing to save")
        << "start r5 end save:a fail save:b" << true << "a=5 measure=5 | on show - | asks";
    QTest::newRow("loaded") << "start r5 end load:old" << true << "measure=5 | on show - | quiet";
    QTest::newRow("loaded, then a start")
        << "load:old start r1" << true << "measure=1 | on show - | asks";
    // Pins belong to the measurement on show.
    QTest::newRow("pins saved with their scan")
        << "start r10 pin:B end save:p1" << true
        << "measure=10 p1=10 measure.meta=B p1.meta=B | on show B | quiet";
    QTest::newRow("pins after a save go to the saved file")
        << "start r10 end save:p1 pin:G" << true << "measure=10 p1=10 p1.meta=G | on show G | quiet";
    // The scan is still running, so both the saved copy and the recording belong to the
    // measurement on show. A pin written only to p1 would be missing from a later save made from
    // the recording.
    QTest::newRow("pins after a save during the scan go to both")
        << "start r10 save:p1 pin:R r2 end" << true
        << "measure=12 p1=10 measure.meta=R p1.meta=R | on show R | asks";
    QTest::newRow("a new scan starts without pins")
        << "start r10 pin:B end start r3 end" << true << "measure=3 | on show - | asks";
    QTest::newRow("a save over a file removes its stale pins")
        << "side:p1=R start r10 end save:p1" << true << "measure=10 p1=10 | on show - | quiet";
    // The load replaces B on show by G from the side file of x, and the next pin makes it GR. Only
    // x.meta is written; measure.meta keeps B, because the recording is no longer on show.
    QTest::newRow("a load shows its own pins")
        << "side:x=G start r4 pin:B end load:x pin:R" << true
        << "measure=4 measure.meta=B x.meta=GR | on show GR | quiet";
    QTest::newRow("a load of a file without pins shows none")
        << "start r4 pin:B end load:x" << true << "measure=4 measure.meta=B | on show - | quiet";
}

// Plays the events of a row on a fresh disk and compares the final state. Along the way it counts
// the events that put another measurement on show.
void TestMeasurementFiles::shownMeasurement()
{
    QFETCH(QString, events);
    QFETCH(bool, warning);
    QFETCH(QString, state);
    CShownDisk disk;
    const int before = disk.shown.Generation();
    int changes = 0;
    for (const QString &event : events.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QVERIFY2(disk.Do(event), qPrintable(event));
        // A failed start counts as well, since it takes the old measurement off the screen. Saves,
        // records, pins and the end of a scan leave the generation as it is: they concern the same
        // measurement.
        changes += event == QLatin1String("start") || event == QLatin1String("fail")
                           || event.startsWith(QLatin1String("load:"))
                       ? 1
                       : 0;
    }
    QCOMPARE(disk.State(warning), state);
    // A command that asked something sees each new measurement on show.
    QCOMPARE(disk.shown.Generation() - before, changes);
}

// RecordArrived returns true only when the record turns a saved measurement into an unsaved one. A
// caller can thus change the title on true and need not compare states at every record.
void TestMeasurementFiles::unsavedAgainOnce()
{
    // The title changes once, at the first record a save lacks.
    CShownMeasurement shown(QStringLiteral("/d/measure.msr"));
    shown.Started(true);
    QVERIFY(!shown.RecordArrived()); // unsaved all along
    shown.Saved(QStringLiteral("/d/mid.msr"));
    QVERIFY(!shown.Unsaved());
    // A save during the scan does not move the source, because the recording is still growing and
    // mid.msr is not.
    QCOMPARE(shown.Source(), QStringLiteral("/d/measure.msr"));
    QVERIFY(shown.RecordArrived());
    QVERIFY(!shown.RecordArrived());
    QVERIFY(shown.Unsaved());
    // One record came before the save and two after it, so three have arrived and one is saved.
    QCOMPARE(shown.Records(), 3);
    QCOMPARE(shown.SavedRecords(), 1);
    shown.Ended();
    QVERIFY(!shown.RecordArrived()); // nothing is written after the end
    QCOMPARE(shown.Records(), 3);
}

// Records that arrive while a long copy runs are not in it: the measurement
// stays unsaved, and its records stay in the working recording once the run
// ends, for the next save to take.
void TestMeasurementFiles::savedBeforeLateRecords()
{
    CShownMeasurement shown(QStringLiteral("/d/measure.msr"));
    shown.Started(true);
    shown.RecordArrived();
    shown.RecordArrived();
    shown.RecordArrived();
    shown.Ended();
    // The second argument is the number of records the copy really holds. Here 2 of the 3 are in
    // the file, so run.msr is known as the saved path but does not become the source. If it did,
    // the third record would be left out of the next save.
    shown.Saved(QStringLiteral("/d/run.msr"), 2);
    QCOMPARE(shown.SavedRecords(), 2);
    QVERIFY(shown.Unsaved());
    QCOMPARE(shown.Source(), QStringLiteral("/d/measure.msr"));
    QCOMPARE(shown.SavedPath(), QStringLiteral("/d/run.msr"));
    // The same path saved again with all 3 records completes the measurement, and only now does
    // the source move to the copy.
    shown.Saved(QStringLiteral("/d/run.msr"), 3);
    QVERIFY(!shown.Unsaved());
    QCOMPARE(shown.Source(), QStringLiteral("/d/run.msr"));
}

void TestMeasurementFiles::decideSave()
{
    using E = CMeasurementFiles::ESave;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a.msr"));
    const QString b = dir.filePath(QStringLiteral("b.msr"));
    QVERIFY(testutil::WriteFile(a, "A"));
    QVERIFY(testutil::WriteFile(b, "B"));
    // The folder serves twice: as a source that exists but is no file, and as the detour in
    // sub/../a.msr, which leads back to a.msr.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(QFile::link(a, dir.filePath(QStringLiteral("link.msr"))));
    // QFile::link makes symbolic links, so the hard link needs the system call. A hard link has a
    // real path of its own, so neither comparing paths nor resolving links shows that it is the
    // same file; its identity on the disk does.
    QCOMPARE(::link(QFile::encodeName(a).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("hard.msr"))).constData()),
             0);

    QCOMPARE(CMeasurementFiles::DecideSave(dir.filePath(QStringLiteral("none.msr")), b),
             E::NoSource);
    QCOMPARE(CMeasurementFiles::DecideSave(dir.filePath(QStringLiteral("sub")), b), E::NoSource);
    QCOMPARE(CMeasurementFiles::DecideSave(QString(), b), E::NoSource);
    // An empty target stands for a dialog closed without a choice. It has its own answer, so that
    // it is not taken for a missing source.
    QCOMPARE(CMeasurementFiles::DecideSave(a, QString()), E::Cancelled);
    // An existing target is no obstacle here. Whether to ask before replacing it is a separate
    // question, answered by the record of the measurement on show.
    QCOMPARE(CMeasurementFiles::DecideSave(a, b), E::Copy);
    QCOMPARE(CMeasurementFiles::DecideSave(a, dir.filePath(QStringLiteral("new.msr"))), E::Copy);
    // The same file under every name it has.
    QCOMPARE(CMeasurementFiles::DecideSave(a, a), E::SameFile);
    QCOMPARE(CMeasurementFiles::DecideSave(a, dir.filePath(QStringLiteral("sub/../a.msr"))),
             E::SameFile);
    QCOMPARE(CMeasurementFiles::DecideSave(a, dir.filePath(QStringLiteral("link.msr"))),
             E::SameFile);
    QCOMPARE(CMeasurementFiles::DecideSave(a, dir.filePath(QStringLiteral("hard.msr"))),
             E::SameFile);
}

void TestMeasurementFiles::copyReplacesTarget()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    const QString target = dir.filePath(QStringLiteral("run.msr"));
    const QByteArray bytes = testutil::RandomBytes(70000, 7);
    QVERIFY(testutil::WriteFile(source, bytes));
    // The old content is shorter than the new and differs from it, so the comparison below shows
    // that the file was really replaced.
    QVERIFY(testutil::WriteFile(target, "older and different"));

    QString error;
    QVERIFY2(CMeasurementFiles::CopyReplacing(source, target, &error), qPrintable(error));
    QCOMPARE(testutil::ReadFile(target), bytes);
    QCOMPARE(testutil::ReadFile(source), bytes);
    // Nothing left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("measure.msr"), QStringLiteral("run.msr")}));
}

void TestMeasurementFiles::copyInPieces_data()
{
    QTest::addColumn<int>("stopAt"); // the step that answers false; 0: none
    QTest::addColumn<bool>("grows"); // the source grows during the copy
    QTest::newRow("whole") << 0 << false;
    QTest::newRow("source grows meanwhile") << 0 << true;
    QTest::newRow("stopped at the first piece") << 1 << false;
    // By the third step all bytes have been copied, yet the answer still counts: false at that
    // point has to keep the copy from replacing the target.
    QTest::newRow("stopped at the last piece") << 3 << false;
}

// A copy is told its progress between pieces, holds the bytes its source
// had when it began, and stopped on the way leaves the target as it was.
void TestMeasurementFiles::copyInPieces()
{
    QFETCH(int, stopAt);
    QFETCH(bool, grows);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    const QString target = dir.filePath(QStringLiteral("run.msr"));
    // (5 << 20) / 2 is 2621440 bytes, or 2.5 MiB. The copy has to report three times, as it does
    // with two pieces of 1 MiB and a last one of half that size.
    const QByteArray bytes = testutil::RandomBytes((5 << 20) / 2, 11);
    QVERIFY(testutil::WriteFile(source, bytes));
    QVERIFY(testutil::WriteFile(target, "older and different"));

    QList<qint64> done;
    const auto step = [&](qint64 now, qint64 total) {
        // The total has to stay the size the source had at the start, even while it grows. Any
        // other total stops the copy, and the checks below then fail.
        if (total != bytes.size())
            return false;
        done << now;
        if (grows) {
            // The text is 13 bytes long. The file object is destroyed at the end of this block,
            // which flushes it, so the late bytes are in the source before the copy goes on to its
            // next piece.
            QFile more(source);
            if (!more.open(QIODevice::Append) || more.write("a late record") != 13)
                return false;
        }
        return done.size() != stopAt;
    };
    QString error;
    const bool copied = CMeasurementFiles::CopyReplacing(source, target, &error, step);

    QCOMPARE(copied, stopAt == 0);
    // The step that answers false is in the list too, because it is added before the answer.
    // Stopped at step 1 the list has one entry, and none may follow.
    QCOMPARE(done.size(), stopAt == 0 ? 3 : stopAt);
    for (int i = 1; i < done.size(); ++i)
        QVERIFY(done[i] > done[i - 1]);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("measure.msr"), QStringLiteral("run.msr")}));
    if (copied) {
        // The last report comes after the last piece and names the full size, so a progress
        // display reaches its end.
        QCOMPARE(done.last(), qint64(bytes.size()));
        QVERIFY(testutil::ReadFile(target) == bytes);
    } else {
        QCOMPARE(error, QStringLiteral("cancelled"));
        QCOMPARE(testutil::ReadFile(target), QByteArray("older and different"));
    }
}

// Steps are counted as the file operations are logged: creating the copy is the first and renaming
// it the second. In both cases the removal of the copy has to follow as the last step.
void TestMeasurementFiles::failedCopyKeepsTarget_data()
{
    QTest::addColumn<int>("failingStep");
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("writing the copy") << 1 << QStringList{"create .run.msr", "remove .run.msr"};
    QTest::newRow("renaming it over")
        << 2 << QStringList{"create .run.msr", "rename run.msr", "remove .run.msr"};
}

void TestMeasurementFiles::failedCopyKeepsTarget()
{
    QFETCH(int, failingStep);
    QFETCH(QStringList, steps);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    const QString target = dir.filePath(QStringLiteral("run.msr"));
    QVERIFY(testutil::WriteFile(source, testutil::RandomBytes(5000, 3)));
    QVERIFY(testutil::WriteFile(target, "the earlier save"));

    CFaultyFileOps ops;
    ops.Arm(CFaultyFileOps::EFault::FailOne, failingStep);
    QString error;
    QVERIFY(!CMeasurementFiles::CopyReplacing(source, target, &error));
    QVERIFY(!error.isEmpty());
    // Temporary names end in a mark and six random letters or digits.
    QStringList log = ops.Log();
    log.replaceInStrings(QRegularExpression(QStringLiteral("\\.saving(\\.[A-Za-z0-9]{6})?$")),
                         QString());
    QCOMPARE(log, steps);
    QCOMPARE(testutil::ReadFile(target), QByteArray("the earlier save"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("measure.msr"), QStringLiteral("run.msr")}));
}

// A save cut off by the end of the program leaves its copy beside the
// target; the next save there, or a call at the start, removes such copies
// and nothing else: no copy a save still writes, no file of the operator's
// that merely looks like one.
void TestMeasurementFiles::saveLeftoversRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString source = dir.filePath(QStringLiteral("measure.msr"));
    const QString target = dir.filePath(QStringLiteral("run.msr"));
    const QByteArray bytes = testutil::RandomBytes(5000, 9);
    QVERIFY(testutil::WriteFile(source, bytes));
    QVERIFY(testutil::WriteFile(target, "the earlier save"));

    // The program ends once the copy is written, before it is put in place.
    {
        CFaultyFileOps ops;
        // Unlike FailOne, this fault leaves no chance to clean up: after the first step nothing
        // more is carried out, so the finished copy stays on the disk. The inner block ends the
        // fault before the real operations below.
        ops.Arm(CFaultyFileOps::EFault::KillAfter, 1);
        QString error;
        QVERIFY(!CMeasurementFiles::CopyReplacing(source, target, &error));
    }
    const QStringList left =
        QDir(dir.path())
            .entryList({QStringLiteral(".run.msr.saving.*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(left.size(), 1);
    // The name is made of a dot, the target's name, the mark and six random characters. The
    // cleanup recognises leftovers by this form, so a change to it has to be made in both places.
    QCOMPARE(left[0].size(), QStringLiteral(".run.msr.saving.").size() + 6);
    QCOMPARE(testutil::ReadFile(dir.filePath(left[0])), bytes);

    const QStringList lookAlikes{
        "run.msr.AbC123",          // a name with six letters after a dot
        "run.msr.saving.AbC123",   // not hidden
        ".run.msr.saving.AbC12",   // five letters
        ".run.msr.saving.AbC1234", // seven
        ".run.msr.saving.AbC-23",  // not a letter or digit
        ".run.msr.Saving.AbC123",  // another mark
        ".saving.AbC123",          // no target's name
    };
    for (const QString &name : lookAlikes)
        QVERIFY(testutil::WriteFile(dir.filePath(name), "the operator's"));
    // A folder and a link with fitting names must stay too: the name alone is not enough, the
    // entry has to be a regular file.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".folder.msr.saving.AbC123")));
    QVERIFY(QFile::link(source, dir.filePath(QStringLiteral(".link.msr.saving.AbC123"))));
    // Another save still writes this one: it holds its lock.
    const QString busy = dir.filePath(QStringLiteral(".busy.msr.saving.Busy99"));
    QVERIFY(testutil::WriteFile(busy, "being written"));
    const int fd = ::open(QFile::encodeName(busy).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    // A flock lock belongs to the open file, not to the process. It therefore also holds against a
    // second open of the file within this same program, and the test can play the other save
    // without starting one.
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    // This is a leftover of another target. Saving run.msr has to remove it as well, since the
    // cleanup covers the whole folder and not only copies of the file being saved.
    QVERIFY(testutil::WriteFile(dir.filePath(QStringLiteral(".other.msr.saving.Zz0099")), "x"));

    const auto all = [&dir] {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    // The listing is taken with everything in place, and just the two real leftovers are taken out
    // of it. If the save removed anything else or left a copy of its own, the comparison after it
    // would fail.
    QStringList expected = all();
    expected.removeOne(left[0]);
    expected.removeOne(QStringLiteral(".other.msr.saving.Zz0099"));

    // The next save removes them before it copies.
    QString error;
    QVERIFY2(CMeasurementFiles::CopyReplacing(source, target, &error), qPrintable(error));
    QCOMPARE(testutil::ReadFile(target), bytes);
    QCOMPARE(all(), expected);
    for (const QString &name : lookAlikes)
        QCOMPARE(testutil::ReadFile(dir.filePath(name)), QByteArray("the operator's"));

    // Once its save is done, the busy one is a leftover too.
    QCOMPARE(CMeasurementFiles::RemoveSaveLeftovers(dir.path()), 0);
    ::close(fd);
    // Closing the descriptor released the lock, so the same file that counted 0 a moment ago is
    // now removed and counted as 1.
    QCOMPARE(CMeasurementFiles::RemoveSaveLeftovers(dir.path()), 1);
    QVERIFY(!QFile::exists(busy));
    QCOMPARE(CMeasurementFiles::RemoveSaveLeftovers(QString()), 0);
}

// The width is ten pixels for each column, kept within 800 and 6000. The height is a tenth of
// yHigh - yLow, kept within 600 and 3000. For the full table that gives 490 * 10 = 4900 and (8930
// - 100) / 10 = 883.
void TestMeasurementFiles::pictureMapSize_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("yLow");
    QTest::addColumn<int>("yHigh");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("small area: the minimum") << 50 << 1000 << 9000 << QSize(800, 800);
    QTest::newRow("no area") << 400 << -1 << -1 << QSize(4000, 600);
    // The range is the plain difference: 6019 / 10 gives 601. Counting both ends would make it
    // 6020 and the height 602.
    QTest::newRow("integer division") << 81 << 0 << 6019 << QSize(810, 601);
    QTest::newRow("full table") << 490 << 100 << 8930 << QSize(4900, 883);
    QTest::newRow("wide: capped") << 4096 << 1 << 8193 << QSize(6000, 819);
    QTest::newRow("long: capped") << 512 << 1 << 65537 << QSize(5120, 3000);
    // Neither INT_MAX * 10 nor INT_MAX - INT_MIN fits into an int, so the sums need a wider type
    // before the limits are applied. Values that wrapped around would turn negative and end at the
    // minimum, not at the maximum.
    QTest::newRow("extreme values") << INT_MAX << INT_MIN << INT_MAX << QSize(6000, 3000);
    // A negative width or height is raised to the minimum like any other small one, so an image
    // can be made even from a reversed range.
    QTest::newRow("reversed and negative") << -5 << INT_MAX << INT_MIN << QSize(800, 600);
}

void TestMeasurementFiles::pictureMapSize()
{
    QFETCH(int, columns);
    QFETCH(int, yLow);
    QFETCH(int, yHigh);
    QFETCH(QSize, expected);
    QCOMPARE(CMeasurementFiles::PictureMapSize(columns, yLow, yHigh), expected);
}

// Covers three outcomes: a picture that replaces an older file, a suffix without a writer, and a
// write that breaks off in the middle. In the last two the file already there must keep its bytes.
void TestMeasurementFiles::saveImage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("run.png"));
    QVERIFY(testutil::WriteFile(path, "older"));
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QString error;
    QVERIFY2(CMeasurementFiles::SaveImage(image, path, &error), qPrintable(error));
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage read = reader.read();
    QCOMPARE(read.size(), QSize(30, 20));
    QCOMPARE(read.pixelColor(5, 5), QColor(Qt::red));

    // A suffix no writer knows writes nothing and keeps the file there.
    const QString odd = dir.filePath(QStringLiteral("run.nosuchformat"));
    QVERIFY(testutil::WriteFile(odd, "kept"));
    QVERIFY(!CMeasurementFiles::SaveImage(image, odd, &error));
    QCOMPARE(testutil::ReadFile(odd), QByteArray("kept"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    // A disk that fills up mid-write is a failure, and the picture that
    // was there stays whole.
    QImage noisy(300, 200, QImage::Format_ARGB32);
    for (int y = 0; y < noisy.height(); ++y)
        for (int x = 0; x < noisy.width(); ++x)
            noisy.setPixel(x, y, qRgb((x * 37) % 256, (y * 91) % 256, (x * y) % 256));
    const QByteArray before = testutil::ReadFile(path);
    {
        // The limit is half the size of the small picture already there. It holds only within this
        // block, so the comparison afterwards runs without it.
        CFileSizeLimit full(before.size() / 2);
        QVERIFY(!CMeasurementFiles::SaveImage(noisy, path, &error));
    }
    QCOMPARE(testutil::ReadFile(path), before);
}

// A null image has nothing to encode. It has to be refused before the target is touched, both
// where no file exists and where an earlier picture would otherwise be lost or emptied.
void TestMeasurementFiles::nullImageWritesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString fresh = dir.filePath(QStringLiteral("fresh.png"));
    const QString earlier = dir.filePath(QStringLiteral("earlier.png"));
    QVERIFY(testutil::WriteFile(earlier, "earlier picture"));
    QString error;
    QVERIFY(!CMeasurementFiles::SaveImage(QImage(), fresh, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!CMeasurementFiles::SaveImage(QImage(), earlier, &error));
    QVERIFY(!QFile::exists(fresh));
    QCOMPARE(testutil::ReadFile(earlier), QByteArray("earlier picture"));
    // The listing shows that the refused saves left neither an empty fresh.png nor any other
    // visible file behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("earlier.png")});
}

#include "tst_measurementfiles.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestMeasurementFiles)
