// Clicks and moves on the result map: what the map tools make the window
// send to a scripted device on loopback, whether the view repaints, the
// zoom steps, showing a point's spectrum, Refresh when the device does the
// evaluation, and Refresh asked for while a large measurement is saved.
#include "app/measurementfiles.h"
#include "dialogs/screenmessage.h"
#include "tests/app/linkedwindow.h"
#include "tests/support/testutil.h"
#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

using linkedwindow::CLinkedWindow;
using linkedwindow::Control;

namespace {

// Counts the paints of a widget.
class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget *w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Three scan lines 30 units apart (the map starts a new column past 20) of
// two points each, every point with a spectrum of the given pixel count
// whose pixels tell it apart.
void FillMap(MainWindow &w, int pixels = 32)
{
    w.ShowMap(true, false);
    CResultMap &map = w.SpectrumView()->resultMap;
    QString error;
    QVERIFY2(map.SetArea(0, 100, 3, 5000, 30, &error), qPrintable(error));
    CSpectrum s(pixels);
    int n = 0;
    for (int line = 0; line < 3; ++line) {
        for (int k = 0; k < 2; ++k, ++n) {
            for (int i = 0; i < pixels; ++i) {
                s.normalized.Set(i, 0.01f * float(i + n));
                s.raw.Set(i, unsigned(1000 + 10 * n + i));
            }
            map.AddPoint(1 + k, k ? QColor(Qt::red) : QColor(Qt::green), 30 * line,
                         200 + 2000 * k, 0, 2100 + 2000 * k, &s);
        }
    }
    map.RebuildImage(true);
    w.SpectrumView()->repaint();
}

// A view position on the given point of the map, found by the map's own
// hit test, so it holds at any scale.
QPoint OnPoint(MainWindow &w, int index)
{
    const CResultMap &map = w.SpectrumView()->resultMap;
    const auto wanted = map.Points().begin() + index;
    const QSize size = w.SpectrumView()->size();
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (map.FindPointAt(x, y) == wanted)
                return QPoint(x, y);
        }
    }
    qWarning() << "no view position on point" << index << map.HasImage() << map.ScaleX()
               << map.ScaleY() << map.ViewRect() << size << wanted->column << wanted->yFrom;
    return QPoint(-1, -1);
}

// "Z" zoom in, "S" scroll, "M" map measure, "L" btnLaser, "l" actionLaser,
// "H" btnMesskopf, "h" actionMesskopf; the others off. Set without their
// slots, as the click reads only the states.
void SetTools(MainWindow &w, const QString &tools)
{
    Ui::MainWindow *ui = w.Form();
    const QList<QPair<QChar, QObject *>> all = {
        {QLatin1Char('Z'), ui->btnZoomIn},     {QLatin1Char('S'), ui->btnScroll},
        {QLatin1Char('M'), ui->actionMapMeasure}, {QLatin1Char('L'), ui->btnLaser},
        {QLatin1Char('l'), ui->actionLaser},   {QLatin1Char('H'), ui->btnMesskopf},
        {QLatin1Char('h'), ui->actionMesskopf},
    };
    for (const auto &t : all) {
        const QSignalBlocker block(t.second);
        const bool on = tools.contains(t.first);
        if (auto *a = qobject_cast<QAction *>(t.second))
            a->setChecked(on);
        else if (auto *b = qobject_cast<QAbstractButton *>(t.second))
            b->setChecked(on);
    }
}

QVector<float> Normalized(CSpectrum *s)
{
    QVector<float> v;
    for (int i = 0; i < s->PixelCount(); ++i)
        v << *s->normalized.At(i);
    return v;
}

// The text of the screen message on show; empty without one.
QString ShownMessageText()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *message = qobject_cast<CScreenMessage *>(widget);
        if (message && message->isVisible())
            return message->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
    }
    return QString();
}

} // namespace

class TestMainWindowMap : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void clickSends_data();
    void clickSends();
    void zoomSteps();
    void showMapSpectrum();
    void mapSpectrumHasTheRecordingsPixels_data();
    void mapSpectrumHasTheRecordingsPixels();
    void refreshOnTheDevice();
    void refreshDuringALargeSave_data();
    void refreshDuringALargeSave();
};

void TestMainWindowMap::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowMap::clickSends_data()
{
    QTest::addColumn<QString>("tools");
    QTest::addColumn<int>("busy");
    QTest::addColumn<bool>("points");
    QTest::addColumn<int>("sent"); // -1 nothing, else the laser flag
    QTest::addColumn<bool>("repaint");

    QTest::newRow("btnLaser") << "L" << 0 << true << 1 << false;
    QTest::newRow("actionLaser") << "l" << 0 << true << 1 << false;
    QTest::newRow("btnMesskopf") << "H" << 0 << true << 0 << false;
    QTest::newRow("actionMesskopf") << "h" << 0 << true << 0 << false;
    QTest::newRow("zoom and head") << "ZH" << 0 << true << 0 << true;
    QTest::newRow("scroll and laser") << "SL" << 0 << true << 1 << true;
    QTest::newRow("head while measuring") << "H" << 5 << true << -1 << false;
    QTest::newRow("zoom and laser while measuring") << "ZL" << 5 << true << -1 << false;
    QTest::newRow("map measure before laser") << "ML" << 0 << true << -1 << false;
    QTest::newRow("no mode") << "" << 0 << true << -1 << false;
    QTest::newRow("scroll only") << "S" << 0 << true << -1 << true;
    // No scan line to take an x position from: nothing goes out.
    QTest::newRow("laser on an empty map") << "L" << 0 << false << -1 << false;
}

void TestMainWindowMap::clickSends()
{
    QFETCH(QString, tools);
    QFETCH(int, busy);
    QFETCH(bool, points);
    QFETCH(int, sent);
    QFETCH(bool, repaint);
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    if (points)
        FillMap(w);
    const QPoint at = points ? OnPoint(w, 3) : QPoint(40, 40);
    QVERIFY(at.x() >= 0);
    int x = 0, y = 0;
    w.SpectrumView()->resultMap.DevicePositionAt(at.x(), at.y(), &x, &y);
    SetTools(w, tools);
    w.SetScanActive(busy);

    CPaintCounter paints(w.SpectrumView());
    QByteArrayList frames;
    QVERIFY(l.Collect([&] { emit w.SpectrumView()->ResultMapClicked(at.x(), at.y()); },
                      &frames));
    w.SetScanActive(0);
    const QByteArrayList expected =
        sent < 0 ? QByteArrayList() : QByteArrayList{DevicePackage::MapPositionPackage(30, y, sent)};
    QCOMPARE(frames, expected);
    QCOMPARE(paints.paints > 0, repaint);
    QCOMPARE(linkedwindow::NoDeviceWarnings(l.f.ui), 0);
    if (sent >= 0) {
        int cx = -1, cy = -1;
        w.SpectrumView()->resultMap.GetCursorPosition(&cx, &cy);
        QCOMPARE(QPoint(cx, cy), at);
    }
}

// Each zoom click adds 1.0 while the result stays below 12.0; at 11.0 the
// click only centres.
void TestMainWindowMap::zoomSteps()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FillMap(w);
    CResultMap &map = w.SpectrumView()->resultMap;
    SetTools(w, QStringLiteral("Z"));
    map.SetZoom(10.0);
    emit w.SpectrumView()->ResultMapClicked(30, 30);
    QCOMPARE(map.Zoom(), 11.0);
    emit w.SpectrumView()->ResultMapClicked(30, 30);
    QCOMPARE(map.Zoom(), 11.0);
}

// Map measure: a click or a move over a point puts its spectrum into the
// live spectrum; a move over an empty spot or in another mode changes
// nothing and does not repaint.
void TestMainWindowMap::showMapSpectrum()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FillMap(w);
    CResultMap &map = w.SpectrumView()->resultMap;
    CSpectrum *live = w.LiveSpectrum();
    QVERIFY(live);
    const QPoint first = OnPoint(w, 1);
    const QPoint second = OnPoint(w, 4);
    QVERIFY(first.x() >= 0 && second.x() >= 0);
    const CResultMapPoint &p1 = map.Points()[1];
    const CResultMapPoint &p4 = map.Points()[4];
    auto values = [](const CResultMapPoint &p) {
        return QVector<float>(p.normalized, p.normalized + 32);
    };

    SetTools(w, QStringLiteral("M"));
    emit w.SpectrumView()->ResultMapClicked(first.x(), first.y());
    QCOMPARE(Normalized(live), values(p1));
    QCOMPARE(*live->raw.At(5), p1.raw[5]);
    int cx = -1, cy = -1;
    map.GetCursorPosition(&cx, &cy);
    QCOMPARE(QPoint(cx, cy), first);

    CPaintCounter paints(w.SpectrumView());
    emit w.SpectrumView()->ResultMapMoved(second.x(), second.y());
    QCOMPARE(Normalized(live), values(p4));
    QVERIFY(paints.paints > 0);

    // Below every point of the line: no point there.
    paints.paints = 0;
    emit w.SpectrumView()->ResultMapMoved(w.SpectrumView()->width() - 1,
                                          w.SpectrumView()->height() - 1);
    QCOMPARE(Normalized(live), values(p4));
    QCOMPARE(paints.paints, 0);

    SetTools(w, QString());
    emit w.SpectrumView()->ResultMapMoved(first.x(), first.y());
    QCOMPARE(Normalized(live), values(p4));
    QCOMPARE(paints.paints, 0);
}

void TestMainWindowMap::mapSpectrumHasTheRecordingsPixels_data()
{
    QTest::addColumn<int>("pixels"); // of the recorded spectra
    QTest::addColumn<int>("before"); // of the live spectrum before the click
    QTest::newRow("the device's count") << 32 << 32;
    QTest::newRow("fewer than the device's") << 20 << 32;
    QTest::newRow("one pixel") << 1 << 32;
    QTest::newRow("live spectrum from a smaller slot") << 24 << 10;
}

// A point of a recording with fewer pixels than the device's shows its own
// pixels, with no tail of zeros after them.
void TestMainWindowMap::mapSpectrumHasTheRecordingsPixels()
{
    QFETCH(int, pixels);
    QFETCH(int, before);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QCOMPARE(w.Conf().PixelCount(), 32);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    FillMap(w, pixels);
    CSpectrum *live = w.LiveSpectrum();
    QVERIFY(live);
    live->SetPixelCount(before);
    const QPoint at = OnPoint(w, 2);
    QVERIFY(at.x() >= 0);
    const CResultMapPoint &p = w.SpectrumView()->resultMap.Points()[2];

    SetTools(w, QStringLiteral("M"));
    emit w.SpectrumView()->ResultMapClicked(at.x(), at.y());
    QCOMPARE(live->PixelCount(), pixels);
    QCOMPARE(Normalized(live), QVector<float>(p.normalized, p.normalized + pixels));
    QVector<quint32> raw;
    for (int i = 0; i < live->PixelCount(); ++i)
        raw << *live->raw.At(i);
    QCOMPARE(raw, QVector<quint32>(p.raw, p.raw + pixels));
}

// With the evaluation on the device, Refresh asks the device and leaves the
// shown result alone; the device's own refresh command is not sent back.
void TestMainWindowMap::refreshOnTheDevice()
{
    CLinkedWindow l;
    QVERIFY(l.Ready());
    QVERIFY(l.MakeLinked());
    MainWindow &w = *l.f.window;
    FillMap(w);
    {
        const QSignalBlocker block(w.Form()->actionAnalyse_Measures_in_WQM);
        w.Form()->actionAnalyse_Measures_in_WQM->setChecked(false);
    }
    QByteArrayList frames;
    QVERIFY(l.Collect([&] { w.Form()->actionRefresh->trigger(); }, &frames));
    QCOMPARE(frames, QByteArrayList{Control(VSK_CTRL_REFRESH, 0)});
    QCOMPARE(int(w.SpectrumView()->resultMap.Points().size()), 6);
    QVERIFY(!w.Progress().isVisible());

    QVERIFY(l.Collect(
        [&] {
            w.ProcessPackage(Control(VSK_CTRL_REFRESH, 0), linkedwindow::kDeviceAddress, false);
        },
        &frames));
    QCOMPARE(frames, QByteArrayList());
    QCOMPARE(int(w.SpectrumView()->resultMap.Points().size()), 6);
}

void TestMainWindowMap::refreshDuringALargeSave_data()
{
    QTest::addColumn<bool>("byDevice"); // else the operator's Refresh
    QTest::addColumn<bool>("cancel");   // Cancel at the next figure
    QTest::newRow("the device asks, the save ends") << true << false;
    QTest::newRow("the device asks, then Cancel") << true << true;
    QTest::newRow("the operator asks, the save ends") << false << false;
}

// The operator's save of a large measurement shows its progress box and lets
// the events run. A Refresh asked for meanwhile starts no recompute inside
// it (which would take the box over and hide it): it is refused with words,
// the box stays, and the save can still be cancelled or runs to its end.
void TestMainWindowMap::refreshDuringALargeSave()
{
    QFETCH(bool, byDevice);
    QFETCH(bool, cancel);
    QTemporaryDir out;
    QVERIFY(out.isValid());
    MainWindowFixture f;
    MainWindow &w = f.Make();
    QVERIFY(w.Form()->actionAnalyse_Measures_in_WQM->isChecked());
    const QByteArray bytes =
        testutil::RandomBytes(int(CMeasurementFiles::kSaveProgressBytes) * 3 / 2, 5);
    QVERIFY(testutil::WriteFile(w.MeasureFilePath(), bytes));
    const QString target = out.filePath(QStringLiteral("Run.msr"));

    auto *bar = w.Progress().findChild<QProgressBar *>();
    QVERIFY(bar);
    QList<int> shown; // the figures while the box is on screen
    bool stayed = false;
    bool recomputed = false;
    QString told;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (!w.Progress().isVisible())
            return;
        shown << value;
        if (shown.size() == 2) {
            if (byDevice)
                w.HandleDeviceControl(VSK_CTRL_REFRESH, DeviceControlPayload());
            else
                w.Form()->actionRefresh->trigger();
            stayed = w.Progress().isVisible();
            recomputed = w.Recomputing() || w.RecomputeStats().eventTurns != 0;
            told = byDevice ? ShownMessageText() : f.ui.questions.last().text;
        } else if (shown.size() == 3 && cancel) {
            w.Progress().findChild<QAbstractButton *>(QStringLiteral("btnCancel"))->click();
        }
    });
    f.ui.files.enqueue({target});
    for (int n = !byDevice + cancel; n > 0; --n)
        f.ui.buttons.enqueue(QMessageBox::Ok);

    const bool saved = w.SaveMeasurement(QString());

    QVERIFY(stayed);
    QVERIFY(!recomputed);
    QCOMPARE(told, QStringLiteral("A measurement is being saved: it is not counted again now. "
                                  "Refresh once the save has ended."));
    QCOMPARE(f.ui.Unanswered(), 0);
    QVERIFY(!w.Progress().isVisible());
    QCOMPARE(saved, !cancel);
    QStringList kinds;
    for (const ScriptedUi::Question &q : f.ui.questions)
        kinds << q.kind;
    QStringList expected{QStringLiteral("save")};
    if (!byDevice)
        expected << QStringLiteral("warning");
    if (cancel) {
        expected << QStringLiteral("warning");
        QVERIFY(shown.last() < 100);
        QVERIFY(f.ui.questions.last().text.startsWith(QStringLiteral("Saving was cancelled: ")));
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QCOMPARE(shown.last(), 100);
        QVERIFY(testutil::ReadFile(target) == bytes);
        QCOMPARE(w.CurrentMeasurementPath(), target);
    }
    QCOMPARE(kinds, expected);
}

#include "tst_mainwindowmap.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowMap)
