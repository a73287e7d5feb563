// "conf.xml" under a full disk and under kills: at the next start the
// settings are the last sealed generation or the one being saved, never an
// older one, never the factory copy while a newer file can be read, never a
// mix of two, and no temporary file is left behind.
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "tests/support/conffolders.h"
#include "tests/support/faultyfileops.h"
#include "tests/support/filesizelimit.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>
#include <csignal>
#include <memory>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZERAK_TEST_UNIT {

using Map = QSettings::SettingsMap;
using EFault = CFaultyFileOps::EFault;
using testutil::ReadFile;
using testutil::WriteFile;

namespace {

const QStringList kGuardedFiles{"conf.xml", "conf.xml.bak", "conf.xml.bak.md5", "conf.xml.md5"};
const Map kFactory{{"veskver", "2"}, {"gen", "-1"}, {"factory", "1"}};

int KeyCount(int gen, int keys)
{
    return gen % 2 ? keys + keys / 2 : keys; // sizes alternate
}

// One generation of settings: "gen" names it and every other value tells it
// too, so a mix of two generations shows.
Map Generation(int gen, int keys)
{
    Map map{{"veskver", "2"}, {"gen", QString::number(gen)}};
    const QString pad(gen % 2 ? 60 : 4, QLatin1Char('x'));
    for (int i = 0; i < KeyCount(gen, keys); ++i)
        map.insert(QStringLiteral("k/%1").arg(i, 3, 10, QLatin1Char('0')),
                   QStringLiteral("g%1 #%2 %3").arg(gen).arg(i).arg(pad));
    return map;
}

// Every key a generation or the factory copy may hold.
QStringList AllKeys(int keys)
{
    QStringList all{"veskver", "gen", "factory"};
    for (int i = 0; i < KeyCount(1, keys); ++i)
        all << QStringLiteral("k/%1").arg(i, 3, 10, QLatin1Char('0'));
    return all;
}

Map AsText(const Map &map)
{
    Map out;
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        out.insert(it.key(), it.value().toString());
    return out;
}

// The generation a map holds exactly (-1 the factory copy), or -2 for
// anything else: a mix, a torn file, a file of keys from nowhere.
int GenerationOf(const Map &map, int keys)
{
    bool ok = false;
    const int gen = map.value("gen").toString().toInt(&ok);
    if (!ok || gen < -1)
        return -2;
    return AsText(map) == AsText(gen == -1 ? kFactory : Generation(gen, keys)) ? gen : -2;
}

// What the configuration holds in memory, over every key that matters.
Map Memory(CVeskConf &conf, int keys)
{
    Map map;
    for (const QString &key : AllKeys(keys)) {
        const QVariant value = conf.GetConfValue(key, QVariant());
        if (value.isValid())
            map.insert(key, value.toString());
    }
    return map;
}

void Apply(CVeskConf &conf, const Map &map)
{
    conf.RemoveWithPrefix(QString());
    for (auto it = map.constBegin(); it != map.constEnd(); ++it)
        conf.SetValue(it.key(), it.value(), false);
}

// Files of a folder that are not guarded files nor in keep.
QStringList Strays(const QString &dir, const QStringList &keep = {})
{
    QStringList strays;
    for (const QString &name : QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot)) {
        if (!kGuardedFiles.contains(name) && !keep.contains(name))
            strays << name;
    }
    return strays;
}

// Left by earlier cut-off saves (the old writer's temporary names included).
const QStringList kStaleTemporaries{"conf.xml.Qx3bZ9", "conf.xml.bak.md5.AbCdEf",
                                    "conf.xml.md5.zzzzzz", "conf.xml.bak.R2d2C3"};
// Names that only look alike: never touched.
const QStringList kLookAlikes{"conf.xml.old",     "conf.xml.1234567",   "conf.xml.ab_cde",
                              "other.xml.AbCdEf", "conf.xml.bak.md5.x", "conf.xml.Folder"};

enum Scenario {
    SaveWhileRunning,  // g1, g2 saved; the save of g3 is hit
    StartAfterCutSeal, // g3 written completely, its seal cut off; the start is hit
    StartFromBackup,   // "conf.xml" torn, g2 in the backup; the start is hit
    ScenarioCount
};
const char *const kScenarioNames[] = {"save g3", "start, seal cut off", "start, torn file"};
const char *const kFaultNames[] = {"none", "full once", "full from", "killed after",
                                   "full and killed"};

const int kKeys = 30;

} // namespace

class TestFileGuardFault : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fullDiskTable_data();
    void fullDiskTable();
    void killedWriterNeverLosesASave();

private:
    // Brings the folders to the state just before the step under test.
    void Prepare(Scenario scenario, CConfFolders &d, std::unique_ptr<CVeskConf> *running);
    // Runs the part under test; answers the lowest and highest generation
    // the next start may give.
    void RunUnderTest(Scenario scenario, CConfFolders &d, std::unique_ptr<CVeskConf> &running,
                      CFaultyFileOps &ops, EFault fault, int step, int *low, int *high);

    bool MountSmallDisk();
    void SetFreePages(int pages);

    QStringList m_stepNames[ScenarioCount];
    int m_tableRuns = 0;

    QTemporaryDir m_root;
    QString m_disk; // a 256 KiB tmpfs in a private mount namespace, or empty
};

void TestFileGuardFault::initTestCase()
{
    QVERIFY(m_root.isValid());
    // The steps of each scenario, from a run without faults.
    CFaultyFileOps ops;
    for (int s = 0; s < ScenarioCount; ++s) {
        CConfFolders d;
        std::unique_ptr<CVeskConf> running;
        Prepare(Scenario(s), d, &running);
        if (QTest::currentTestFailed())
            return;
        ops.Arm(EFault::None, 0);
        int low = 0;
        int high = 0;
        RunUnderTest(Scenario(s), d, running, ops, EFault::None, 0, &low, &high);
        m_stepNames[s] = ops.Log();
        QVERIFY2(ops.Steps() > 0, kScenarioNames[s]);
    }
}

void TestFileGuardFault::cleanupTestCase()
{
    if (!m_disk.isEmpty())
        umount2(QFile::encodeName(m_disk).constData(), MNT_DETACH);
    qInfo("full-disk table: %d cases run", m_tableRuns);
}

void TestFileGuardFault::Prepare(Scenario scenario, CConfFolders &d,
                                 std::unique_ptr<CVeskConf> *running)
{
    QVERIFY(d.IsValid());
    QVERIFY(d.WriteInit({{"pixel_count", "32"}}));
    QVERIFY(d.WriteFactory(kFactory));
    running->reset(new CVeskConf(d.app, d.data));
    QVERIFY((*running)->InitSucceeded());
    for (int gen : {1, 2}) {
        Apply(**running, Generation(gen, kKeys));
        QVERIFY((*running)->Save());
    }
    if (scenario == SaveWhileRunning)
        return;       // g2 sealed, g1 in the backup
    running->reset(); // saves g2 once more: g2 sealed, g2 in the backup

    if (scenario == StartAfterCutSeal) {
        QVERIFY(d.WriteUnsealed("conf.xml", Generation(3, kKeys)));
    } else {
        QVERIFY(d.WriteUnsealed("conf.xml", Generation(3, kKeys)));
        const QByteArray whole = ReadFile(d.data + "conf.xml");
        QVERIFY(WriteFile(d.data + "conf.xml", whole.left(whole.size() / 2)));
    }
    QCOMPARE(d.Check("conf.xml"), -2);
    for (const QString &name : kStaleTemporaries)
        QVERIFY(WriteFile(d.data + name, "stale"));
    for (const QString &name : kLookAlikes) {
        if (name.endsWith("Folder"))
            QVERIFY(QDir().mkpath(d.data + name));
        else
            QVERIFY(WriteFile(d.data + name, "keep"));
    }
}

void TestFileGuardFault::RunUnderTest(Scenario scenario, CConfFolders &d,
                                      std::unique_ptr<CVeskConf> &running, CFaultyFileOps &ops,
                                      EFault fault, int step, int *low, int *high)
{
    const bool killed = fault == EFault::KillAfter || fault == EFault::FailAndKill;
    if (scenario == SaveWhileRunning) {
        Apply(*running, Generation(3, kKeys));
        const bool saved = running->Save();
        // The steps after this save's are those of the save at destruction.
        const bool hit = ops.Steps() >= step;
        if (fault == EFault::None)
            QVERIFY2(saved, qPrintable(running->LastSaveError()));
        if (hit && (fault == EFault::FailOne || fault == EFault::FailFrom)) {
            // Every step of a save is needed: a failure is never reported as
            // success, and the message names the file and the reason.
            QVERIFY(!saved);
            QVERIFY2(running->LastSaveError().contains(d.data + "conf.xml")
                         && running->LastSaveError().contains("No space left on device"),
                     qPrintable(running->LastSaveError()));
        }
        if (hit && fault == EFault::FailOne) {
            // Room again: the next save of the same run goes through.
            QVERIFY2(running->Save(), qPrintable(running->LastSaveError()));
            QCOMPARE(GenerationOf(d.LoadConf(), kKeys), 3);
            QCOMPARE(d.Check("conf.xml"), 1);
        }
        *low = saved || (hit && fault == EFault::FailOne) ? 3 : 2;
        *high = 3;
        running.reset();
        return;
    }

    const int expected = scenario == StartAfterCutSeal ? 3 : 2;
    *low = *high = expected;
    CVeskConf start(d.app, d.data);
    QVERIFY(start.InitSucceeded());
    // The settings of this run are the right ones even when nothing could
    // be written: the next save that works stores them.
    if (!killed)
        QCOMPARE(GenerationOf(Memory(start, kKeys), kKeys), expected);
}

void TestFileGuardFault::fullDiskTable_data()
{
    QTest::addColumn<int>("scenario");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("nextFull");
    for (int s = 0; s < ScenarioCount; ++s) {
        for (int step = 1; step <= m_stepNames[s].size(); ++step) {
            for (EFault fault :
                 {EFault::FailOne, EFault::FailFrom, EFault::KillAfter, EFault::FailAndKill}) {
                for (bool nextFull : {false, true}) {
                    QTest::addRow("%s, step %d (%s), %s, next start %s", kScenarioNames[s], step,
                                  qPrintable(m_stepNames[s].at(step - 1)), kFaultNames[int(fault)],
                                  nextFull ? "full" : "with room")
                        << s << step << int(fault) << nextFull;
                }
            }
        }
    }
}

void TestFileGuardFault::fullDiskTable()
{
    QFETCH(int, scenario);
    QFETCH(int, step);
    QFETCH(int, fault);
    QFETCH(bool, nextFull);

    CFaultyFileOps ops;
    CConfFolders d;
    std::unique_ptr<CVeskConf> running;
    Prepare(Scenario(scenario), d, &running);
    if (QTest::currentTestFailed())
        return;
    ops.Arm(EFault(fault), step);
    int low = 0;
    int high = 0;
    RunUnderTest(Scenario(scenario), d, running, ops, EFault(fault), step, &low, &high);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(ops.Log().value(step - 1), m_stepNames[scenario].at(step - 1));
    // The backup never takes a damaged file, whatever happened.
    QVERIFY(GenerationOf(d.Load(d.data + "conf.xml.bak"), kKeys) >= 1);

    // The next start, with the disk still full or not.
    ops.Disarm();
    ops.SetFull(nextFull);
    int found = -2;
    {
        CVeskConf next(d.app, d.data);
        QVERIFY(next.InitSucceeded());
        found = GenerationOf(Memory(next, kKeys), kKeys);
        QVERIFY2(
            found >= low && found <= high,
            qPrintable(
                QStringLiteral("generation %1, expected %2 to %3").arg(found).arg(low).arg(high)));
    }
    QCOMPARE(Strays(d.data, kLookAlikes), QStringList());
    if (!nextFull) {
        QCOMPARE(GenerationOf(d.LoadConf(), kKeys), found);
        QCOMPARE(d.Check("conf.xml"), 1);
    }

    // And the one after, with room: nothing goes back.
    ops.SetFull(false);
    {
        CVeskConf after(d.app, d.data);
        QCOMPARE(GenerationOf(Memory(after, kKeys), kKeys), found);
    }
    QCOMPARE(GenerationOf(d.LoadConf(), kKeys), found);
    QCOMPARE(d.Check("conf.xml"), 1);
    QCOMPARE(d.Check("conf.xml.bak"), 1);
    QCOMPARE(Strays(d.data, kLookAlikes), QStringList());
    if (scenario != SaveWhileRunning) {
        for (const QString &name : kLookAlikes)
            QVERIFY2(QFileInfo::exists(d.data + name), qPrintable(name));
    }
    ++m_tableRuns;
}

// ---------------------------------------------------------------------------
// Real processes: a writer saving in a loop is killed at random moments, on
// a nearly full disk, and a fresh start checks what it left.

namespace {

enum Record : int { Begin = 1, Started, SavedOk, SaveFailed };

struct Message
{
    int what;
    int gen;
};

const int kKillKeys = 300;

[[noreturn]] void WriterLoop(const QString &app, const QString &data, int fd, bool limited)
{
    std::unique_ptr<CFileSizeLimit> limit;
    if (limited)
        limit.reset(new CFileSizeLimit(20 * 1024)); // the large generations do not fit
    auto report = [fd](int what, int gen) {
        const Message m{what, gen};
        if (write(fd, &m, sizeof m) != ssize_t(sizeof m))
            _exit(2);
    };
    report(Begin, 0);
    CVeskConf conf(app, data);
    int gen = conf.GetConfValue("gen", 0).toInt();
    for (int i = 0; i < 100000; ++i) {
        Apply(conf, Generation(++gen, kKillKeys));
        report(Started, gen);
        report(conf.Save() ? SavedOk : SaveFailed, gen);
    }
    _exit(3);
}

} // namespace

bool TestFileGuardFault::MountSmallDisk()
{
    // Only in a mount namespace of this process, private all the way down,
    // so that nothing shows outside it.
    const QString dir = m_root.path() + QStringLiteral("/disk");
    if (!QDir().mkpath(dir) || unshare(CLONE_NEWNS) != 0
        || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return false;
    if (mount("zerak-test", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              "size=256k")
        != 0)
        return false;
    m_disk = dir + QLatin1Char('/');
    return true;
}

void TestFileGuardFault::SetFreePages(int pages)
{
    const QString filler = m_disk + QStringLiteral("filler");
    QFile::remove(filler);
    struct statvfs st;
    QVERIFY(statvfs(QFile::encodeName(m_disk).constData(), &st) == 0);
    QFile file(filler);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Page by page, up to what fits.
    const QByteArray page(int(st.f_frsize), 'f');
    for (qint64 n = qint64(st.f_bavail) - pages; n > 0; --n) {
        if (file.write(page) != page.size())
            break;
    }
}

void TestFileGuardFault::killedWriterNeverLosesASave()
{
    const bool small = MountSmallDisk();
    const QString app = m_root.path() + QStringLiteral("/app/");
    const QString data =
        (small ? m_disk : m_root.path() + QLatin1Char('/')) + QStringLiteral("data/");
    QVERIFY(QDir().mkpath(app) && QDir().mkpath(data));
    QVERIFY(SaveXmlSettings({{"pixel_count", "32"}}, app + "init_wqm.xml", nullptr));
    // Small, so that it fits where the settings do not.
    QVERIFY(SaveXmlSettings(kFactory, app + "conf.xml.org", nullptr));
    {
        CVeskConf first(app, data);
        Apply(first, Generation(1, kKillKeys));
        QVERIFY(first.Save());
    }

    QRandomGenerator random(19);
    QElapsedTimer budget;
    budget.start();
    int verified = 1; // the generation the last start found
    int runs = 0;
    int killedInStart = 0;
    int failedSaves = 0;
    int newer = 0;
    int nextFull = 0;
    // At least a hundred kills however busy the machine; more while the
    // time allows.
    const int least = 100;
    const int wanted = 500;
    for (; runs < wanted && (runs < least || budget.elapsed() < 120000); ++runs) {
        const bool fullNow = random.bounded(2) == 0;
        if (small)
            SetFreePages(int(random.bounded(17)));

        int pipeFd[2];
        QVERIFY(pipe(pipeFd) == 0);
        const pid_t pid = fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives a failed test
            close(pipeFd[0]);
            WriterLoop(app, data, pipeFd[1], !small && fullNow);
        }
        close(pipeFd[1]);

        // Kill at a random moment: while it starts, or during one of its
        // first saves.
        const int saves = int(random.bounded(5));
        int savedOk = 0;
        int started = 0;
        auto take = [&](const Message &m) {
            if (m.what == Started)
                started = m.gen;
            if (m.what == SavedOk)
                savedOk = m.gen;
            if (m.what == SaveFailed)
                ++failedSaves;
        };
        int seen = 0;
        Message m;
        while (read(pipeFd[0], &m, sizeof m) == ssize_t(sizeof m)) {
            take(m);
            if ((m.what == Begin && saves == 0)
                || ((m.what == SavedOk || m.what == SaveFailed) && ++seen == saves))
                break;
        }
        volatile quint32 spin = 0;
        for (quint32 n = random.bounded(3000000u); spin < n;)
            spin = spin + 1;
        kill(pid, SIGKILL);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the writer ended by itself");
        while (read(pipeFd[0], &m, sizeof m) == ssize_t(sizeof m))
            take(m);
        const bool inStart = started == 0;
        close(pipeFd[0]);
        killedInStart += inStart ? 1 : 0;

        // The next start, on a disk still full or with room.
        const int low = qMax(verified, savedOk);
        const int high = qMax(verified, started);
        std::unique_ptr<CFileSizeLimit> limit;
        if (fullNow) {
            ++nextFull;
            if (small)
                SetFreePages(0);
            else
                limit.reset(new CFileSizeLimit(20 * 1024));
        } else if (small) {
            QFile::remove(m_disk + QStringLiteral("filler"));
        }
        int found = -2;
        {
            CVeskConf next(app, data);
            found = GenerationOf(Memory(next, kKillKeys), kKillKeys);
        }
        limit.reset();
        QVERIFY2(found >= low && found <= high,
                 qPrintable(QStringLiteral("run %1: generation %2, expected %3 to %4")
                                .arg(runs)
                                .arg(found)
                                .arg(low)
                                .arg(high)));
        QVERIFY2(Strays(data).isEmpty(),
                 qPrintable(QStringLiteral("run %1: %2").arg(runs).arg(Strays(data).join(' '))));
        newer += found > verified ? 1 : 0;
        verified = found;
    }
    qInfo("%d kills on %s (%d during the start, %d next starts on a full disk), %d saves "
          "failed for room, %d starts found a newer generation, last generation %d, %lld ms",
          runs, small ? "a 256 KiB tmpfs with 0-16 pages free" : "a size-limited folder",
          killedInStart, nextFull, failedSaves, newer, verified, qint64(budget.elapsed()));
    QVERIFY(runs >= least);
}

#include "tst_fileguardfault.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_GUILESS_MAIN(TestFileGuardFault)
