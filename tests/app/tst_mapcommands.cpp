// The rules of the result map's clicks and of the recompute, without a
// window: which view step and which mode step a click takes, which stored
// headers a recompute takes, how often it lets the event loop run, and the
// recompute's life.
#include "app/mapcommands.h"
#include "app/recomputerun.h"
#include "app/runrefusal.h"
#include "core/recordingfile.h"

#include <QtTest>

Q_DECLARE_METATYPE(SMapClick::View)
Q_DECLARE_METATYPE(SMapClick::Mode)

namespace ZERAK_TEST_UNIT {

namespace {

// "Z" zoom in, "S" scroll, "M" map measure, "L" btnLaser, "l" actionLaser,
// "H" btnMesskopf, "h" actionMesskopf.
SMapTools Tools(const QString &checked)
{
    SMapTools t;
    t.zoomIn = checked.contains(QLatin1Char('Z'));
    t.scroll = checked.contains(QLatin1Char('S'));
    t.mapMeasure = checked.contains(QLatin1Char('M'));
    t.btnLaser = checked.contains(QLatin1Char('L'));
    t.actionLaser = checked.contains(QLatin1Char('l'));
    t.btnHead = checked.contains(QLatin1Char('H'));
    t.actionHead = checked.contains(QLatin1Char('h'));
    return t;
}

} // namespace

class TestMapCommands : public QObject
{
    Q_OBJECT

private slots:
    void viewStep_data();
    void viewStep();
    void modeStep_data();
    void modeStep();
    void headers_data();
    void headers();
    void pacing();
    void recomputeLife_data();
    void recomputeLife();
    void recomputeMayStart();
    void recomputeReference_data();
    void recomputeReference();
    void refusal_data();
    void refusal();
};

// The view step depends only on zoom and scroll and the zoom factor.
void TestMapCommands::viewStep_data()
{
    QTest::addColumn<QString>("tools");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<SMapClick::View>("view");
    QTest::addColumn<double>("newZoom");
    QTest::addColumn<bool>("repaint");

    QTest::newRow("none") << "" << 1.0 << SMapClick::View::None << 0.0 << false;
    QTest::newRow("zoom from 1") << "Z" << 1.0 << SMapClick::View::Zoom << 2.0 << true;
    QTest::newRow("zoom from 10") << "Z" << 10.0 << SMapClick::View::Zoom << 11.0 << true;
    QTest::newRow("zoom at 11 only centres") << "Z" << 11.0 << SMapClick::View::Center << 12.0
                                             << true;
    QTest::newRow("zoom before scroll") << "ZS" << 3.0 << SMapClick::View::Zoom << 4.0 << true;
    QTest::newRow("scroll") << "S" << 3.0 << SMapClick::View::Center << 0.0 << true;
    QTest::newRow("scroll with map measure") << "SM" << 3.0 << SMapClick::View::Center << 0.0
                                             << true;
}

void TestMapCommands::viewStep()
{
    QFETCH(QString, tools);
    QFETCH(double, zoom);
    QFETCH(SMapClick::View, view);
    QFETCH(double, newZoom);
    QFETCH(bool, repaint);
    const SMapClick c = SMapClick::Plan(Tools(tools), zoom, 0, true);
    QCOMPARE(c.view, view);
    if (view == SMapClick::View::Zoom)
        QCOMPARE(c.zoom, newZoom);
    QCOMPARE(c.repaint, repaint);
}

void TestMapCommands::modeStep_data()
{
    QTest::addColumn<QString>("tools");
    QTest::addColumn<int>("busy");
    QTest::addColumn<bool>("points");
    QTest::addColumn<SMapClick::Mode>("mode");
    QTest::addColumn<bool>("laser");
    QTest::addColumn<bool>("repaint");

    using M = SMapClick::Mode;
    QTest::newRow("no mode") << "" << 0 << true << M::None << false << false;
    QTest::newRow("map measure") << "M" << 0 << true << M::ShowSpectrum << false << false;
    QTest::newRow("map measure while busy") << "M" << 5 << true << M::ShowSpectrum << false
                                            << false;
    QTest::newRow("map measure before laser") << "ML" << 0 << true << M::ShowSpectrum << false
                                              << false;
    QTest::newRow("btnLaser") << "L" << 0 << true << M::Send << true << false;
    QTest::newRow("actionLaser") << "l" << 0 << true << M::Send << true << false;
    QTest::newRow("btnMesskopf") << "H" << 0 << true << M::Send << false << false;
    QTest::newRow("actionMesskopf") << "h" << 0 << true << M::Send << false << false;
    QTest::newRow("head and action laser") << "Hl" << 0 << true << M::Send << true << false;
    QTest::newRow("head while busy") << "H" << 5 << true << M::Busy << false << false;
    // Busy takes back the repaint of a zoom.
    QTest::newRow("zoom and laser while busy") << "ZL" << 5 << true << M::Busy << false << false;
    QTest::newRow("zoom and laser") << "ZL" << 0 << true << M::Send << true << true;
    QTest::newRow("laser without points") << "L" << 0 << false << M::NoPosition << true << false;
    QTest::newRow("busy without points") << "L" << 5 << false << M::Busy << false << false;
}

void TestMapCommands::modeStep()
{
    QFETCH(QString, tools);
    QFETCH(int, busy);
    QFETCH(bool, points);
    QFETCH(SMapClick::Mode, mode);
    QFETCH(bool, laser);
    QFETCH(bool, repaint);
    const SMapClick c = SMapClick::Plan(Tools(tools), 1.0, busy, points);
    QCOMPARE(c.mode, mode);
    if (mode == SMapClick::Mode::Send || mode == SMapClick::Mode::NoPosition)
        QCOMPARE(c.laser, laser);
    QCOMPARE(c.repaint, repaint);
}

void TestMapCommands::headers_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("intensityPixel");
    QTest::addColumn<bool>("taken");

    QTest::newRow("usual") << 32 << 20 << 13 << true;
    QTest::newRow("one pixel") << 1 << 20 << 0 << true;
    QTest::newRow("negative step") << 32 << -20 << 13 << true;
    QTest::newRow("no line step") << 32 << 0 << 13 << false;
    QTest::newRow("no pixels") << 0 << 20 << 0 << false;
    QTest::newRow("negative pixels") << -3 << 20 << 0 << false;
    QTest::newRow("too many pixels") << 40 << 20 << 13 << false;
    QTest::newRow("intensity pixel past the end") << 16 << 20 << 16 << false;
    QTest::newRow("negative intensity pixel") << 32 << 20 << -1 << false;
}

void TestMapCommands::headers()
{
    QFETCH(int, pixels);
    QFETCH(int, step);
    QFETCH(int, intensityPixel);
    QFETCH(bool, taken);
    CRecordHeader h;
    h.pixelCount = pixels;
    h.stepX = step;
    h.intensityPixel = intensityPixel;
    QCOMPARE(RecomputableHeader(h), taken);
}

// The event loop runs before the 51st, 102nd, ... record, never before.
void TestMapCommands::pacing()
{
    CRecomputePacing pacing;
    QList<int> turns;
    for (int record = 1; record <= 160; ++record) {
        if (pacing.Next())
            turns << record;
    }
    QCOMPARE(turns, (QList<int>{51, 102, 153}));
}

// Events, one letter each: S start, C cancel, D device run, U unusable,
// E end, R counts reset. The states after each: i idle, r running, c
// cancel asked, p partial; upper case when the event was taken.
void TestMapCommands::recomputeLife_data()
{
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("states");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<bool>("interrupted");

    QTest::newRow("whole") << "SE" << "RI" << false << false;
    QTest::newRow("cancelled is partial") << "SCE" << "RCP" << true << false;
    QTest::newRow("cancel twice") << "SCCE" << "RCcP" << true << false;
    QTest::newRow("nothing to cancel") << "CE" << "ii" << false << false;
    QTest::newRow("no second start") << "SS" << "Rr" << false << false;
    QTest::newRow("device run owns the view") << "SDE" << "RIi" << false << true;
    QTest::newRow("device run after cancel") << "SCD" << "RCI" << false << true;
    QTest::newRow("unusable file") << "SUE" << "RIi" << false << false;
    QTest::newRow("reset ends partial") << "SCERR" << "RCPIi" << true << false;
    QTest::newRow("own reset while running") << "SRE" << "RrI" << false << false;
    QTest::newRow("counted again whole") << "SCESE" << "RCPRI" << false << false;
    QTest::newRow("partial gone with the next") << "SCESDR" << "RCPRIi" << false << true;
}

void TestMapCommands::recomputeLife()
{
    QFETCH(QString, events);
    QFETCH(QString, states);
    QFETCH(bool, cancelled);
    QFETCH(bool, interrupted);
    const QMap<QChar, CRecomputeRun::EEvent> event{
        {QLatin1Char('S'), CRecomputeRun::EEvent::Start},
        {QLatin1Char('C'), CRecomputeRun::EEvent::Cancel},
        {QLatin1Char('D'), CRecomputeRun::EEvent::DeviceRun},
        {QLatin1Char('U'), CRecomputeRun::EEvent::Unusable},
        {QLatin1Char('E'), CRecomputeRun::EEvent::End},
        {QLatin1Char('R'), CRecomputeRun::EEvent::CountsReset}};
    const QMap<CRecomputeRun::EState, QChar> state{
        {CRecomputeRun::EState::Idle, QLatin1Char('i')},
        {CRecomputeRun::EState::Running, QLatin1Char('r')},
        {CRecomputeRun::EState::CancelAsked, QLatin1Char('c')},
        {CRecomputeRun::EState::Cancelled, QLatin1Char('p')}};
    CRecomputeRun run;
    QString seen;
    for (const QChar e : events) {
        const bool taken = run.On(event.value(e));
        const QChar s = state.value(run.State());
        seen += taken ? s.toUpper() : s;
        QCOMPARE(run.Running(), s == QLatin1Char('r') || s == QLatin1Char('c'));
        QCOMPARE(run.Partial(), s == QLatin1Char('p'));
    }
    QCOMPARE(seen, states);
    QCOMPARE(run.Stats().cancelled, cancelled);
    QCOMPARE(run.Stats().interrupted, interrupted);
}

// Never while a batch runs or is held, the device measures or one runs.
void TestMapCommands::recomputeMayStart()
{
    CRecomputeRun run;
    QVERIFY(run.MayStart(false, false));
    QVERIFY(!run.MayStart(true, false));
    QVERIFY(!run.MayStart(false, true));
    run.On(CRecomputeRun::EEvent::Start);
    QVERIFY(!run.MayStart(false, false));
    run.On(CRecomputeRun::EEvent::Cancel);
    QVERIFY(!run.MayStart(false, false));
    run.On(CRecomputeRun::EEvent::End);
    QVERIFY(run.MayStart(false, false));
    QVERIFY(!run.MayStart(true, false));
}

void TestMapCommands::recomputeReference_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("given"); // the device gave its reference
    QTest::addColumn<int>("pixel");  // the intensity pixel in force
    // What a record is judged by: "f" the file's, "i" the one in force,
    // "-" no light check.
    QTest::addColumn<QString>("judged");

    QTest::newRow("version 4") << 4 << true << 7 << "f";
    QTest::newRow("version 3, none given") << 3 << false << 7 << "f";
    QTest::newRow("version 2") << 2 << true << 7 << "i";
    QTest::newRow("version 2, none given") << 2 << false << 7 << "-";
    QTest::newRow("version 2, pixel beyond its spectra") << 2 << true << 24 << "-";
}

// A recording judges its own records by its own reference; an older one
// without a reference by the one in force, or without the light check,
// told either way. Nothing else is judged by the replay's reference, and
// the reference in force is never the file's.
void TestMapCommands::recomputeReference()
{
    QFETCH(int, version);
    QFETCH(bool, given);
    QFETCH(int, pixel);
    QFETCH(QString, judged);
    CRecordHeader header;
    header.pixelCount = 24;
    // As the reader leaves them for an older version.
    header.referenceLevel = version >= 3 ? 2650 : 0;
    header.intensityPixel = version >= 3 ? 13 : 0;
    const CRecomputeRun::SReference inForce{1800, pixel};

    CRecomputeRun run;
    if (given)
        run.ReferenceGiven();
    run.On(CRecomputeRun::EEvent::Start);
    run.TakeReference(version, header, inForce);
    QCOMPARE(run.ReferenceFor(inForce), &inForce);
    run.JudgeRecord(true);
    const CRecomputeRun::SReference *record = run.ReferenceFor(inForce);
    QString seen = QStringLiteral("-");
    if (record && record->level == 2650 && record->pixel == 13)
        seen = QStringLiteral("f");
    else if (record && record->level == 1800 && record->pixel == pixel)
        seen = QStringLiteral("i");
    QCOMPARE(seen, judged);
    QVERIFY(record != &inForce);
    run.JudgeRecord(false);
    QCOMPARE(run.ReferenceFor(inForce), &inForce);

    const QString words = run.ReferenceWords(QStringLiteral("old.msr"));
    if (judged == QLatin1String("f"))
        QCOMPARE(words, QString());
    else if (judged == QLatin1String("i"))
        QCOMPARE(words, QStringLiteral("old.msr is an older recording that holds no reference "
                                       "level: its spectra are judged by the device's last "
                                       "reference (level 1800 at pixel %1).")
                            .arg(pixel));
    else
        QCOMPARE(words, QStringLiteral("old.msr is an older recording that holds no reference "
                                       "level, and no reference of the device is known for its "
                                       "spectra: they are identified without the light check."));

    // Once the replay has ended, whatever is evaluated is judged by the
    // reference in force.
    run.JudgeRecord(true);
    run.On(CRecomputeRun::EEvent::End);
    QCOMPARE(run.ReferenceFor(inForce), &inForce);
}

// Which work refuses a command, and with which words: a batch before a
// recompute before the device's run; the device's syncs and the program's
// own selections change what counts a run, except during a recompute.
void TestMapCommands::refusal_data()
{
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>(
        "now"); // b batch, r recompute, m measuring, p partial, s sync, x selecting, - not ready
    QTest::addColumn<QString>("words"); // b, r, m, p, or empty: not refused

    using E = CRunRefusal::EScope;
    const int running = int(E::Running), counting = int(E::Counting), unwhole = int(E::Unwhole);
    QTest::newRow("idle") << running << QString() << QString();
    QTest::newRow("batch first") << running << QStringLiteral("bmr") << QStringLiteral("b");
    QTest::newRow("recompute before the run")
        << running << QStringLiteral("mr") << QStringLiteral("r");
    QTest::newRow("device measures") << running << QStringLiteral("m") << QStringLiteral("m");
    QTest::newRow("partial is no run") << running << QStringLiteral("p") << QString();
    QTest::newRow("batch alone") << int(E::Batch) << QStringLiteral("m") << QString();
    QTest::newRow("recompute alone") << int(E::Recompute) << QStringLiteral("b") << QString();
    QTest::newRow("counting, run") << counting << QStringLiteral("m") << QStringLiteral("m");
    QTest::newRow("counting, sync passes") << counting << QStringLiteral("bs") << QString();
    QTest::newRow("counting, selection passes") << counting << QStringLiteral("mx") << QString();
    QTest::newRow("counting, sync during recompute")
        << counting << QStringLiteral("rs") << QStringLiteral("r");
    QTest::newRow("counting, window not built") << counting << QStringLiteral("m-") << QString();
    // The device's own state: its syncs pass whatever counts, the
    // operator's changes wait as for Counting.
    const int device = int(E::Device);
    QTest::newRow("device, sync during recompute") << device << QStringLiteral("rs") << QString();
    QTest::newRow("device, sync during batch") << device << QStringLiteral("bms") << QString();
    QTest::newRow("device, operator during recompute")
        << device << QStringLiteral("r") << QStringLiteral("r");
    QTest::newRow("device, operator during run")
        << device << QStringLiteral("m") << QStringLiteral("m");
    QTest::newRow("device, idle") << device << QString() << QString();
    QTest::newRow("unwhole, partial") << unwhole << QStringLiteral("p") << QStringLiteral("p");
    QTest::newRow("unwhole, run first") << unwhole << QStringLiteral("pm") << QStringLiteral("m");
    QTest::newRow("partial alone") << int(E::Partial) << QStringLiteral("m") << QString();
}

void TestMapCommands::refusal()
{
    QFETCH(int, scope);
    QFETCH(QString, now);
    QFETCH(QString, words);

    CRunRefusal::SNow state;
    state.ready = !now.contains(QLatin1Char('-'));
    state.batch = now.contains(QLatin1Char('b'));
    state.recomputing = now.contains(QLatin1Char('r'));
    state.measuring = now.contains(QLatin1Char('m'));
    state.partial = now.contains(QLatin1Char('p'));
    state.sync = now.contains(QLatin1Char('s'));
    state.selecting = now.contains(QLatin1Char('x'));
    const QString doing = QStringLiteral("loading results");
    const QHash<QString, QString> expected{
        {QStringLiteral("b"), QStringLiteral("A batch is running: end it before loading results.")},
        {QStringLiteral("r"),
         QStringLiteral("The measurement is being counted again: wait until it ends or cancel it "
                        "before loading results.")},
        {QStringLiteral("m"),
         QStringLiteral("A measurement is running: stop it before loading results.")},
        {QStringLiteral("p"),
         QStringLiteral("The results on show are partial: their recompute was cancelled. Refresh "
                        "to count the whole measurement before loading results.")},
    };
    const QString got = CRunRefusal::Words(CRunRefusal::EScope(scope), state, doing);
    QCOMPARE(got, words.isEmpty() ? QString() : expected.value(words));
    QCOMPARE(CRunRefusal::Refuses(CRunRefusal::EScope(scope), state), !words.isEmpty());
    if (scope == int(CRunRefusal::EScope::Counting))
        QCOMPARE(CRunRefusal::Counting(state), !words.isEmpty());
}

#include "tst_mapcommands.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_APPLESS_MAIN(TestMapCommands)
