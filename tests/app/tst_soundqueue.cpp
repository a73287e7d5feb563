/*
 * Tests the sound queue with a recording sink in place of real output. Sounds enter through
 * Enqueue or QueueVoice, PlayNext stands for the timer tick, and the sink's End for a sound
 * running out. The checks then read the sink's records: what was created, played, cut off or
 * overlapped, and what is still alive. The sink has to be made before the queue, because building
 * a queue already creates a sound. Further tests cover the embedded wave files, the single
 * question for a sound output and the search for a sound server.
 */
#include "app/soundqueue.h"
#include "core/veskconf.h"
#include "tests/support/conffolders.h"
#include "tests/support/envoverride.h"
#include "tests/support/widgets/apptest.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Serves as queueing order, as rows of the wave test and as the expected content of :/sound, so a
// voice resource added or removed without a change here fails a test.
const QStringList kVoices{"m_started",   "m_finished",   "m_stopped",   "m_paused",
                          "m_continues", "ac_started",   "ac_finished", "ac_stopped",
                          "wu_started",  "wu_finished",  "wu_stopped",  "re_finished",
                          "re_stopped",  "cal_finished", "cal_stopped", "mv2recalpos"};

// Also the bound on waiting: a sound held up by another must start less than this long after that
// one's end.
const int kTickMs = 100; // the main window's timer loop

// These paths match no file in the resource tree, which holds just the names in kVoices. They
// serve as names that can be told apart.
QString Path(int i)
{
    return QStringLiteral(":/sound/s%1").arg(i);
}

// The sample data of a RIFF/WAVE file with a PCM "fmt " chunk; empty, with
// the reason in *why, when the file is not one.
QByteArray WaveSamples(const QByteArray &file, QString *why)
{
    // Neither reader checks bounds, so the range has to be settled before the call: 12 bytes for
    // the header, 8 for a chunk's id and size, and size >= 16 before the format fields, the last
    // of which ends at at + 24.
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(file.constData() + at); };
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(file.constData() + at); };
    if (file.size() < 12 || file.left(4) != "RIFF" || file.mid(8, 4) != "WAVE") {
        *why = "no RIFF/WAVE header";
        return {};
    }
    // The RIFF size leaves out the id and the size field itself, so a file of 1044 bytes must say
    // 1036. Bytes appended after the RIFF data fail here too.
    if (u32(4) != quint32(file.size() - 8)) {
        *why = QString("RIFF size %1 for a file of %2 bytes").arg(u32(4)).arg(file.size());
        return {};
    }
    // Set by the "fmt " chunk and asked for at "data", so the format has to come first.
    bool pcm = false;
    // Chunks begin after the 12-byte header. A remainder of 1 to 7 bytes cannot hold a chunk
    // header and ends the walk.
    for (int at = 12; at + 8 <= file.size();) {
        const QByteArray id = file.mid(at, 4);
        const quint32 size = u32(at + 4);
        // The loop condition keeps the subtraction from going below zero. Comparing with what is
        // left, instead of adding size to at, avoids an overflow for a huge claimed size and keeps
        // int(size) below within the file.
        if (size > quint32(file.size() - at - 8)) {
            *why = "chunk " + id + " runs past the end";
            return {};
        }
        if (id == "fmt ") {
            // PCM, 1 or 2 channels, a sample rate, 16 bits
            pcm = size >= 16 && u16(at + 8) == 1 && (u16(at + 10) == 1 || u16(at + 10) == 2)
                  && u32(at + 12) > 0 && u16(at + 22) == 16;
        } else if (id == "data") {
            if (!pcm) {
                *why = "no 16-bit PCM format before the data";
                return {};
            }
            return file.mid(at + 8, int(size));
        }
        // Chunks are padded to an even length, and size does not count the pad byte: a chunk of 5
        // bytes moves at by 8 + 5 + 1 = 14.
        at += 8 + int(size) + int(size & 1);
    }
    *why = "no data chunk";
    return {};
}

// Warnings logged while an object of this lives.
class CWarningLog
{
public:
    CWarningLog() { s_previous = qInstallMessageHandler(Handler); }
    ~CWarningLog() { qInstallMessageHandler(s_previous); }
    // A copy's destructor would put the previous handler back while the first object still expects
    // to collect.
    CWarningLog(const CWarningLog &) = delete;
    CWarningLog &operator=(const CWarningLog &) = delete;
    QStringList Warnings() const { return s_warnings; }

private:
    // Static because Qt takes a plain function pointer, which is why the fields are static as
    // well. Warnings are kept here and not passed on; other messages go to the handler that was
    // there before.
    static void Handler(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg)
            s_warnings.append(text);
        else if (s_previous)
            s_previous(type, context, text);
    }
    // There is one slot, so one object may live at a time. A second would store Handler itself
    // here, and the next message that is no warning would call Handler without end.
    static inline QtMessageHandler s_previous = nullptr;
    static inline QStringList s_warnings;
};

} // namespace

// The class has no fields: a test that needs a sink or a queue makes its own, sink first, so that
// the queue is destroyed while its sink still exists. QtTest runs a test with a _data partner once
// per row.
class TestSoundQueue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void firstTickDropsTheSilentStartSound();
    void soundsFollowOneAnother_data();
    void soundsFollowOneAnother();
    void playingSoundIsOnlyAsked();
    void destructionStopsTheCurrentSound();
    void voicesFollowTheSetting_data();
    void voicesFollowTheSetting();
    void switchingVoicesAtRunTime();
    void voiceResourcesAreSpokenWaves_data();
    void voiceResourcesAreSpokenWaves();
    void resourceTreeHoldsTheSixteenDistinctVoices();
    void installedSinkTakesSoundsAndBeeps();
    void soundOutputIsAskedOnce_data();
    void soundOutputIsAskedOnce();
    void soundServerAnswersOnItsSocket();
};

void TestSoundQueue::initTestCase()
{
    InitZerakVoices();
}

void TestSoundQueue::firstTickDropsTheSilentStartSound()
{
    RecordingSoundSink sink;
    CSoundQueue queue;
    QCOMPARE(sink.Created(), QStringList{QString()}); // made, never played
    QCOMPARE(sink.Alive(), 1);
    QVERIFY(sink.Played().isEmpty());

    queue.PlayNext();
    QCOMPARE(sink.Alive(), 0);
    QVERIFY(sink.Played().isEmpty());

    // The same after a real sound: once it has ended, an empty tick drops it.
    queue.Enqueue(Path(1));
    QCOMPARE(sink.Playing(), Path(1));
    // s1 has not ended yet, so this tick must leave it alive.
    queue.PlayNext();
    QCOMPARE(sink.Alive(), 1);
    QVERIFY(sink.End());
    queue.PlayNext();
    QCOMPARE(sink.Alive(), 0);
    // No current sound is left at this point. The tick must cope with that and start nothing,
    // which Played shows.
    queue.PlayNext();
    QCOMPARE(sink.Played(), QStringList{Path(1)});
    QCOMPARE(sink.CutOffs(), 0);
}

// Time runs in steps of 1 ms; each sound is queued at its time and ends
// (the test says so) its duration after it started; every 100 ms the timer
// loop calls PlayNext. An end comes before a queueing and a tick of the
// same millisecond.
void TestSoundQueue::soundsFollowOneAnother_data()
{
    // The two lists run in parallel, one entry per sound. The times must not decrease, since the
    // test takes the last as the latest and expects the sounds to play in list order.
    QTest::addColumn<QList<int>>("queuedAt");
    QTest::addColumn<QList<int>>("durations");

    // The first sound ends at 1230, so the second waits for the tick at 1300.
    QTest::newRow("two at once") << QList<int>{0, 0} << QList<int>{1230, 800};
    QTest::newRow("end on a tick") << QList<int>{0, 0} << QList<int>{1000, 500};
    // The end at 1001 just misses a tick, and the second sound starts at 1100: a wait of 99 ms,
    // the longest the test allows.
    QTest::newRow("end just after a tick") << QList<int>{0, 0} << QList<int>{1001, 300};
    QTest::newRow("end just before a tick") << QList<int>{0, 0} << QList<int>{999, 300};
    QTest::newRow("queued while one plays") << QList<int>{0, 450} << QList<int>{700, 300};
    // The first sound ended at 1020, but no tick has dropped it when the second arrives at 1050.
    // Enqueue has to notice the end itself and start at once, not at 1100.
    QTest::newRow("queued between end and tick") << QList<int>{0, 1050} << QList<int>{1020, 400};
    QTest::newRow("queued at the end") << QList<int>{0, 1050} << QList<int>{1050, 400};
    QTest::newRow("queued long after") << QList<int>{0, 2000} << QList<int>{500, 500};
    QTest::newRow("queued on a tick") << QList<int>{30, 400} << QList<int>{200, 100};
    // A tick starts one sound at most, so these start at 0, 100 and 200 although they last 30, 40
    // and 1 ms.
    QTest::newRow("shorter than a tick") << QList<int>{0, 0, 0} << QList<int>{30, 40, 1};
    // Starts at 0, 300, 600, 1500 and 1700: the second ends at 550 and the fourth at 1620, which
    // both wait for a tick, while the first and third end right on one.
    QTest::newRow("burst of five")
        << QList<int>{0, 10, 20, 30, 40} << QList<int>{300, 250, 900, 120, 60};
    QTest::newRow("mixed") << QList<int>{5, 5, 1300, 1310, 4000, 4050}
                           << QList<int>{1250, 77, 2000, 10, 3333, 100};
}

void TestSoundQueue::soundsFollowOneAnother()
{
    QFETCH(QList<int>, queuedAt);
    QFETCH(QList<int>, durations);
    const int n = queuedAt.size();

    RecordingSoundSink sink;
    CSoundQueue queue;
    QList<int> startedAt;
    QList<int> endedAt;
    // Stamps newly played sounds with the current time. It follows both calls that can start a
    // sound, so startedAt stays as long as Played and the indexes match.
    auto noteStarts = [&](int t) {
        while (startedAt.size() < sink.Played().size())
            startedAt.append(t);
    };

    // Leaves time for the waiting sounds and for the tick that drops the last one. The row "mixed"
    // gives 4050 + 6000 + 10000 = 20050, while its last sound ends at 7500.
    const int horizon = queuedAt.last() + 1000 * n + 10000;
    for (int t = 0; t <= horizon; ++t) {
        // IsPlaying comes first because startedAt is empty until something has played. Durations
        // must be at least 1, since a sound started in step t is first looked at in step t + 1.
        if (sink.IsPlaying() && t == startedAt.last() + durations.at(startedAt.size() - 1)) {
            QVERIFY(sink.End());
            endedAt.append(t);
        }
        for (int i = 0; i < n; ++i) {
            if (queuedAt.at(i) == t) {
                queue.Enqueue(Path(i));
                noteStarts(t);
            }
        }
        if (t % kTickMs == 0) {
            queue.PlayNext();
            noteStarts(t);
        }
        QCOMPARE(sink.Overlaps(), 0);
        QCOMPARE(sink.CutOffs(), 0);
    }

    QStringList expected;
    for (int i = 0; i < n; ++i)
        expected << Path(i);
    QCOMPARE(sink.Played(), expected);
    QCOMPARE(endedAt.size(), n);
    QCOMPARE(sink.Alive(), 0); // the last one was dropped at a later tick

    for (int i = 0; i < n; ++i) {
        const int start = startedAt.at(i);
        QVERIFY2(start >= queuedAt.at(i), qPrintable(Path(i)));
        if (i == 0) {
            QCOMPARE(start, queuedAt.at(0)); // nothing played: starts at once
            continue;
        }
        const int previousEnd = endedAt.at(i - 1);
        const QString where = QString("%1: queued %2, previous ended %3, started %4")
                                  .arg(Path(i)).arg(queuedAt.at(i)).arg(previousEnd).arg(start);
        QVERIFY2(start >= previousEnd, qPrintable(where));
        // The wait counts from the moment when the sound was queued and the previous one had
        // ended, whichever came later. A wait of 100 ms or more would mean that a tick was missed.
        QVERIFY2(start - qMax(previousEnd, queuedAt.at(i)) < kTickMs, qPrintable(where));
        if (queuedAt.at(i) >= previousEnd)
            QVERIFY2(start == queuedAt.at(i), qPrintable(where)); // queue idle: at once
        else
            QVERIFY2(start % kTickMs == 0, qPrintable(where)); // waited: on the first tick
    }
}

void TestSoundQueue::playingSoundIsOnlyAsked()
{
    RecordingSoundSink sink;
    CSoundQueue queue;
    queue.Enqueue(Path(1));
    queue.Enqueue(Path(2));
    queue.Enqueue(Path(3));
    const QStringList created = sink.Created();
    // Queueing may already have asked, so the count is taken as a difference: one question per
    // tick.
    const int asked = sink.FinishedAsks();
    for (int tick = 0; tick < 50; ++tick)
        queue.PlayNext();
    QCOMPARE(sink.Created(), created);
    QCOMPARE(sink.Played(), QStringList{Path(1)});
    QCOMPARE(sink.Alive(), 1);
    QCOMPARE(sink.FinishedAsks() - asked, 50);

    QVERIFY(sink.End());
    queue.PlayNext();
    QCOMPARE(sink.Playing(), Path(2));
    QCOMPARE(sink.Alive(), 1); // the ended one was deleted before the next was made
    QCOMPARE(sink.Overlaps(), 0);
}

void TestSoundQueue::destructionStopsTheCurrentSound()
{
    RecordingSoundSink sink;
    {
        // The block ends the queue before the sink, whose records are read afterwards. s2 is still
        // waiting then and must not start.
        CSoundQueue queue;
        queue.Enqueue(Path(1));
        queue.Enqueue(Path(2));
    }
    QCOMPARE(sink.Alive(), 0);
    QCOMPARE(sink.CutOffs(), 1); // the window closes: the voice stops with it
    QCOMPARE(sink.Played(), QStringList{Path(1)});
}

// conf.xml of the run: "play_voices" as given, or absent (default 1).
void TestSoundQueue::voicesFollowTheSetting_data()
{
    QTest::addColumn<QString>("playVoices");
    QTest::addColumn<bool>("plays");

    // A null string leaves the key out of conf.xml; isNull below tells it from a key with an empty
    // value.
    QTest::newRow("absent") << QString() << true;
    QTest::newRow("1") << "1" << true;
    QTest::newRow("2") << "2" << true;
    QTest::newRow("0") << "0" << false;
}

void TestSoundQueue::voicesFollowTheSetting()
{
    QFETCH(QString, playVoices);
    QFETCH(bool, plays);

    CConfFolders dirs;
    QVERIFY(dirs.IsValid());
    QVERIFY(dirs.WriteInit({}));
    QSettings::SettingsMap conf{{"veskver", "2"}};
    if (!playVoices.isNull())
        conf.insert("play_voices", playVoices);
    QVERIFY(dirs.WriteSealed("conf.xml", conf));
    CVeskConf vesk(dirs.app, dirs.data);
    QVERIFY(vesk.InitSucceeded());

    RecordingSoundSink sink;
    CSoundQueue queue;
    QStringList expected;
    for (const QString &name : kVoices) {
        QueueVoice(queue, vesk, name);
        expected << ":/sound/" + name;
    }
    // The first voice starts as it is queued, so 15 ticks bring out the other 15. The ticks beyond
    // that would show a voice played twice.
    for (int tick = 0; tick < 2 * kVoices.size(); ++tick) {
        sink.End();
        queue.PlayNext();
    }
    QCOMPARE(sink.Played(), plays ? expected : QStringList());
    if (!plays)
        QCOMPARE(sink.Created(), QStringList{QString()}); // only the silent start sound
    QCOMPARE(sink.Overlaps(), 0);
    QCOMPARE(sink.CutOffs(), 0);
}

void TestSoundQueue::switchingVoicesAtRunTime()
{
    CConfFolders dirs;
    QVERIFY(dirs.WriteInit({}));
    QVERIFY(dirs.WriteSealed("conf.xml", {{"veskver", "2"}, {"play_voices", "1"}}));
    CVeskConf vesk(dirs.app, dirs.data);
    QVERIFY(vesk.InitSucceeded());
    // Reading the value first matters: SetSetting then has to replace a cached 1, not just store a
    // value nobody has read.
    QCOMPARE(vesk.PlayVoices(), 1); // read once into its cache slot

    RecordingSoundSink sink;
    CSoundQueue queue;
    QVERIFY(vesk.SetSetting(EKey::PlayVoices, 0));
    QueueVoice(queue, vesk, "m_started");
    QVERIFY(sink.Played().isEmpty());

    QVERIFY(vesk.SetSetting(EKey::PlayVoices, 1));
    QueueVoice(queue, vesk, "m_finished");
    QCOMPARE(sink.Played(), QStringList{":/sound/m_finished"});
}

void TestSoundQueue::voiceResourcesAreSpokenWaves_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : kVoices)
        QTest::newRow(qPrintable(name)) << name;
}

void TestSoundQueue::voiceResourcesAreSpokenWaves()
{
    QFETCH(QString, name);
    QFile file(":/sound/" + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    QString why;
    const QByteArray samples = WaveSamples(file.readAll(), &why);
    QVERIFY2(!samples.isEmpty(), qPrintable(name + ": " + why));
    // At least a quarter second at 22 kHz, and not silence.
    QVERIFY2(samples.size() >= 11000, qPrintable(QString::number(samples.size())));
    // 11000 bytes are 5500 samples of 16 bits, a quarter second in mono. The loop steps through
    // the samples and counts those beyond 1000 either way; a file of near silence stays under the
    // limit.
    int loud = 0;
    for (int at = 0; at + 1 < samples.size(); at += 2)
        loud += qAbs(qFromLittleEndian<qint16>(samples.constData() + at)) > 1000;
    QVERIFY2(loud > 100, qPrintable(QString("%1 loud samples").arg(loud)));
}

void TestSoundQueue::resourceTreeHoldsTheSixteenDistinctVoices()
{
    QStringList names = QDir(":/sound").entryList(QDir::Files);
    names.sort();
    QStringList expected = kVoices;
    expected.sort();
    QCOMPARE(names, expected);

    QSet<QByteArray> contents;
    for (const QString &name : kVoices) {
        QFile file(":/sound/" + name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The set drops equal contents, so two voices with the same recording would leave 15
        // entries for 16 names.
        contents.insert(file.readAll());
    }
    QCOMPARE(contents.size(), kVoices.size()); // each one says its own text
}

void TestSoundQueue::installedSinkTakesSoundsAndBeeps()
{
    CSoundSink *const standard = &CSoundSink::Current();
    {
        RecordingSoundSink sink;
        QCOMPARE(&CSoundSink::Current(), static_cast<CSoundSink *>(&sink));
        CSoundSink::Current().Beep();
        CSoundSink::Current().Beep();
        QCOMPARE(sink.Beeps(), 2);
    }
    QCOMPARE(&CSoundSink::Current(), standard);
}

void TestSoundQueue::soundOutputIsAskedOnce_data()
{
    QTest::addColumn<bool>("present");
    QTest::newRow("sound output") << true;
    QTest::newRow("no sound output") << false;
}

// Asked once per run, on the first sound with a file: without an output the
// queue drains silently, nothing reaches the sound library and the log says
// so once, however many sounds follow.
void TestSoundQueue::soundOutputIsAskedOnce()
{
    QFETCH(bool, present);
    RecordingSoundSink library;
    int asked = 0;
    CProbedSoundSink probed(library, [&asked, present] {
        ++asked;
        return present;
    });
    // library became the current sink when it was made. From here on the queue reaches it through
    // probed, which decides by the lambda's answer.
    CSoundSink::Install(&probed);
    CWarningLog log;
    QStringList expected;
    {
        CSoundQueue queue;
        queue.PlayNext();
        QCOMPARE(asked, 0); // the silent start sound asks nothing
        QVERIFY(library.Created().isEmpty());
        for (int i = 1; i <= 3; ++i) {
            queue.Enqueue(Path(i));
            expected << Path(i);
        }
        // s1 already plays, so two ticks start s2 and s3, the third drops s3 and the rest find
        // nothing to do.
        for (int tick = 0; tick < 6; ++tick) {
            library.End();
            queue.PlayNext();
        }
        queue.Enqueue(Path(4)); // a later sound asks again nothing
        expected << Path(4);
    }
    QCOMPARE(asked, 1);
    if (present) {
        QCOMPARE(library.Played(), expected);
        QCOMPARE(library.Overlaps(), 0);
        QVERIFY(log.Warnings().isEmpty());
    } else {
        QVERIFY(library.Created().isEmpty());
        QCOMPARE(log.Warnings().size(), 1);
        QVERIFY2(log.Warnings().first().contains(QLatin1String("No sound output")),
                 qPrintable(log.Warnings().first()));
    }
    // The beep is the platform's, not the sound output's.
    CSoundSink::Current().Beep();
    QCOMPARE(library.Beeps(), 1);
    // probed is destroyed before library, so it must not stay installed.
    CSoundSink::Install(&library);
}

void TestSoundQueue::soundServerAnswersOnItsSocket()
{
#ifndef Q_OS_LINUX
    QVERIFY(SoundServerAnswers());
    QSKIP("only Linux asks for a sound server");
#endif
    QFile systemConf(QStringLiteral("/etc/pulse/client.conf"));
    const bool systemNamed = systemConf.open(QIODevice::ReadOnly)
                             && QString::fromUtf8(systemConf.readAll())
                                    .contains(QRegularExpression(
                                        QStringLiteral("^\\s*default-server\\s*=\\s*\\S"),
                                        QRegularExpression::MultilineOption));
    // The overrides below do not reach these system paths, and a server found through them would
    // break the checks that expect none.
    if (systemNamed || QFileInfo::exists(QStringLiteral("/run/pulse/native")))
        QSKIP("this machine names or runs a system-wide sound server");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    const QString socket = runtime.path() + QStringLiteral("/pulse/native");
    QVERIFY(QDir().mkpath(runtime.path() + QStringLiteral("/pulse")));
    QVERIFY(QDir().mkpath(runtime.path() + QStringLiteral("/config/pulse")));
    CEnvOverride named("PULSE_SERVER", QString());
    CEnvOverride path("PULSE_RUNTIME_PATH", QString());
    CEnvOverride xdg("XDG_RUNTIME_DIR", runtime.path());
    CEnvOverride config("XDG_CONFIG_HOME", runtime.path() + QStringLiteral("/config"));

    QVERIFY(!SoundServerAnswers()); // no socket at all
    QFile stale(socket);             // a plain file where the socket belongs
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.close();
    QVERIFY(!SoundServerAnswers());
    // The file has to go, or listen could not create its socket under the same path.
    QVERIFY(stale.remove());

    {
        QLocalServer server;
        QVERIFY(server.listen(socket));
        QVERIFY(SoundServerAnswers());
    }
    QVERIFY(!SoundServerAnswers()); // the server has gone

    // The server's own runtime folder comes first.
    QTemporaryDir own;
    QVERIFY(own.isValid());
    // PULSE_RUNTIME_PATH names the folder of the socket itself, without the pulse subfolder used
    // under XDG_RUNTIME_DIR. No server listens there any more, so a yes must come from this one.
    QLocalServer server;
    QVERIFY(server.listen(own.path() + QStringLiteral("/native")));
    {
        CEnvOverride ownPath("PULSE_RUNTIME_PATH", own.path());
        QVERIFY(SoundServerAnswers());
    }

    // A client configuration names a server only with a value, and not in
    // a comment.
    QFile clientConf(runtime.path() + QStringLiteral("/config/pulse/client.conf"));
    // Replaces the whole file and closes it before returning, so that the next question reads the
    // complete text.
    const auto writeConf = [&clientConf](const QByteArray &text) {
        if (!clientConf.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool written = clientConf.write(text) == text.size();
        clientConf.close();
        return written;
    };
    QVERIFY(writeConf("; default-server = tcp:elsewhere\ndefault-server =\n"));
    QVERIFY(!SoundServerAnswers());
    // The blank before the key and the other setting ahead of it must not hide the name. No server
    // is needed for a yes here.
    QVERIFY(writeConf("autospawn = no\n default-server = tcp:elsewhere\n"));
    QVERIFY(SoundServerAnswers());
    QVERIFY(clientConf.remove());
    QVERIFY(!SoundServerAnswers());

    // A server named in the environment is taken on trust.
    CEnvOverride elsewhere("PULSE_SERVER", QStringLiteral("unix:") + runtime.path()
                                               + QStringLiteral("/elsewhere"));
    // Nothing listens at that path, so the yes rests on the variable alone.
    QVERIFY(SoundServerAnswers());
}

#include "tst_soundqueue.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSoundQueue)
