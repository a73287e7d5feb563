// Spectrum view pointer input: picking curves, dragging a zoomed map,
// clicks versus drags on the map, Ctrl moves over the map, and the wheel.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "tests/support/widgets/widgettest.h"
#include "view/spectrumwidget.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <thread>

namespace ZERAK_TEST_UNIT {

namespace {

// Builds the event by hand and sends it straight to the widget. sendEvent() returns after the
// handler has run, so results can be checked right away, and neither a visible window nor the real
// pointer is needed. Positions outside the widget are possible too, as in a drag that leaves it.
void Mouse(QWidget *w, QEvent::Type type, const QPoint &pos, Qt::MouseButton button,
           Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, modifiers);
    QCoreApplication::sendEvent(w, &event);
}

void Press(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // As in a real press, the button appears both as the cause of the event and among the buttons
    // held.
    Mouse(w, QEvent::MouseButtonPress, pos, button, button);
}

void MoveHeld(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // A move has no causing button; the one held shows up only in the set of buttons.
    Mouse(w, QEvent::MouseMove, pos, Qt::NoButton, button);
}

void Release(QWidget *w, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    // By the time of a release the button no longer counts as held.
    Mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

QPoint Scroll(const QSpectrumWidget &view)
{
    // Packs the two output values into one point, so that a single QCOMPARE covers and prints
    // both.
    int x = 0, y = 0;
    view.resultMap.GetScroll(&x, &y);
    return QPoint(x, y);
}

// A 400 x 400 view showing a 400 x 400 map, painted once, zoomed to 2 and
// scrolled to (100, 50): room to scroll in every direction.
void ShowZoomedMap(QSpectrumWidget &view)
{
    view.resize(400, 400);
    QVERIFY(view.resultMap.SetArea(100, 1000, 400, 1400, 1));
    view.resultMap.RebuildImage(true);
    view.showMap = true;
    // The map rectangle of the view comes from painting the map, so one paint has to happen before
    // the rectangle is checked or the mouse is used on it.
    view.grab();
    QCOMPARE(view.MapViewRect(), QRect(0, 0, 400, 400));
    // Zoom comes before scroll: at 2 the map measures 800 x 800 in a 400 x 400 view, and only that
    // leaves room for the scroll set next.
    view.resultMap.SetZoom(2.0);
    view.resultMap.SetScroll(100, 50);
    QCOMPARE(Scroll(view), QPoint(100, 50));
}

std::unique_ptr<CSpectrum> Spectrum(const QString &name, int pixels, float first, float last)
{
    auto s = std::make_unique<CSpectrum>(pixels);
    s->name = name;
    // Values rise evenly from first to last, so 2 pixels from 0 to 1 get exactly 0 and 1. At least
    // 2 pixels are needed, as the step divides by pixels - 1.
    for (int i = 0; i < pixels; ++i)
        s->normalized.Set(i, first + (last - first) * float(i) / float(pixels - 1));
    return s;
}

// Tries the view's input lock from another thread while the list
// changes its highlight.
class ProbeList : public CSpectrumContainer
{
public:
    // Has to be set before the first Highlight(), which uses it without a null check.
    CLock *probe = nullptr;
    int calls = 0;
    int probeWasFree = 0;

    // Runs in place of the normal call while the view handles a press. The try is made on a second
    // thread, since a lock may let in the thread that already holds it, and the base class then
    // does the real work.
    void Highlight(CSpectrum *spectrum, bool visibleOnly, bool toggle) override
    {
        ++calls;
        bool free = false;
        std::thread other([this, &free] {
            if (probe->tryLock()) {
                free = true;
                probe->unlock();
            }
        });
        // The thread has to end before the flag it writes is read.
        other.join();
        probeWasFree += free ? 1 : 0;
        CSpectrumContainer::Highlight(spectrum, visibleOnly, toggle);
    }
};

// Counts the wheel events that reach it.
class WheelCounter : public QWidget
{
public:
    int wheels = 0;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // Qt offers a wheel event to the parent when the child does not accept it, so this count
        // shows which events a child let through.
        ++wheels;
        event->accept();
    }
};

} // namespace

// The slots run under QtTest, with _data slots supplying rows for their namesakes. Map tests start
// from ShowZoomedMap(), picking tests from a list of flat or sloping curves that has been painted
// once. Signal spies are attached before the input they watch.
class TestSpectrumWidgetMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void curvePicking_data();
    void curvePicking();
    void pickingOffOrOtherButtons();
    void pickingWithoutList();
    void differenceCurveLeavesNoStalePoints();
    void pressHoldsTheInputLock();

    void clickVersusDrag_data();
    void clickVersusDrag();
    void dragFollowsThePointer();
    void pressWhileMapHiddenKeepsThePress();
    void ctrlMoveOverTheMap();

    void wheelIsSwallowed();
};

void TestSpectrumWidgetMouse::initTestCase()
{
    InitZerakResources();
}

void TestSpectrumWidgetMouse::curvePicking_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QString>("picked");
    // "flat" lies on row 150 (its segments have no height, so only that row
    // hits); "diagonal" runs from (0, 300) to (300, 0): x + y = 300.
    QTest::newRow("on the diagonal") << QPoint(100, 200) << "diagonal";
    // The distance is |150 + 163 - 300| / sqrt(2) = 9.2 pixels, still within reach of the pick.
    QTest::newRow("9.2 px off the diagonal") << QPoint(150, 163) << "diagonal";
    // 16 / sqrt(2) = 11.3 pixels is too far, so the reach ends somewhere between this row and the
    // one before.
    QTest::newRow("11.3 px off the diagonal") << QPoint(150, 166) << "";
    QTest::newRow("on both: first in the list") << QPoint(150, 150) << "flat";
    // The diagonal is no help here either: |60 + 151 - 300| / sqrt(2) is about 63 pixels.
    QTest::newRow("one row off the flat curve") << QPoint(60, 151) << "";
    // An empty name stands for no curve picked. The third curve, at 0.9, lies on row 30 and is
    // missed as well.
    QTest::newRow("empty space") << QPoint(20, 20) << "";
}

void TestSpectrumWidgetMouse::curvePicking()
{
    QFETCH(QPoint, press);
    QFETCH(QString, picked);
    CSpectrumContainer list;
    auto flat = Spectrum(QStringLiteral("flat"), 32, 0.5f, 0.5f);
    auto diagonal = Spectrum(QStringLiteral("diagonal"), 2, 0.0f, 1.0f);
    auto other = Spectrum(QStringLiteral("other"), 32, 0.9f, 0.9f);
    list.Add(flat.get());
    list.Add(diagonal.get());
    list.Add(other.get());
    // With a curve already selected, a press on empty space has to clear it to pass, not merely
    // select nothing.
    list.Highlight(other.get(), true, false); // selected before the press
    QSpectrumWidget view;
    view.resize(300, 300);
    view.spectrumList = &list;
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    view.curvePicking = true;
    view.grab(); // lays out the polylines the hit test reads
    QSignalSpy selection(&view, &QSpectrumWidget::SpecSelectionChanged);

    Press(&view, press);
    QCOMPARE(selection.count(), 1); // hit or not
    CSpectrum *highlighted = list.Highlighted();
    // A null QString equals an empty one, so no highlight matches the rows with an empty name.
    QCOMPARE(highlighted ? highlighted->name : QString(), picked);
    // Also covers the curve selected before the press, which must get its normal line width back.
    for (CSpectrum *s : list) {
        if (s != highlighted)
            QCOMPARE(s->lineWidth, list.normalWidth);
    }
    Release(&view, press);
    // Selection belongs to the press; the release adds no second signal.
    QCOMPARE(selection.count(), 1);
}

void TestSpectrumWidgetMouse::pickingOffOrOtherButtons()
{
    CSpectrumContainer list;
    auto a = Spectrum(QStringLiteral("a"), 32, 0.5f, 0.5f);
    auto b = Spectrum(QStringLiteral("b"), 32, 0.2f, 0.2f);
    list.Add(a.get());
    list.Add(b.get());
    list.Highlight(b.get(), true, false);
    QSpectrumWidget view;
    view.resize(300, 300);
    view.spectrumList = &list;
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    view.grab();
    QSignalSpy selection(&view, &QSpectrumWidget::SpecSelectionChanged);

    // Curve a lies on row 150, so this press would hit it if picking were on.
    Press(&view, QPoint(150, 150)); // on a, picking off
    QCOMPARE(selection.count(), 0);
    QCOMPARE(list.Highlighted(), b.get());

    view.curvePicking = true;
    Press(&view, QPoint(150, 150), Qt::RightButton);
    Press(&view, QPoint(150, 150), Qt::MiddleButton);
    QCOMPARE(selection.count(), 0);
    QCOMPARE(list.Highlighted(), b.get());

    // The same spot with the left button does pick the curve, so the silent presses before were
    // not simply misses.
    Press(&view, QPoint(150, 150));
    QCOMPARE(selection.count(), 1);
    QCOMPARE(list.Highlighted(), a.get());
}

void TestSpectrumWidgetMouse::pickingWithoutList()
{
    // No list is assigned and nothing has been painted, so the press has to cope without curves
    // and still send its signal.
    QSpectrumWidget view;
    view.resize(300, 300);
    view.curvePicking = true;
    QSignalSpy selection(&view, &QSpectrumWidget::SpecSelectionChanged);
    Press(&view, QPoint(10, 10));
    QCOMPARE(selection.count(), 1);
}

void TestSpectrumWidgetMouse::differenceCurveLeavesNoStalePoints()
{
    CSpectrumContainer list;
    auto s = Spectrum(QStringLiteral("s"), 32, 0.5f, 0.5f);
    list.Add(s.get());
    QSpectrumWidget view;
    view.resize(630, 300); // pixels at 5 + 20 i, row 150
    view.spectrumList = &list;
    view.SetValueRange(0, 1000, 0.0f, 1.0f, false);
    view.curvePicking = true;
    view.grab(); // values: the last point at (625, 150)
    view.curveStyle = QSpectrumWidget::FirstDifference;
    // A first difference lies between two neighbouring pixels, so 32 values give 31 points, the
    // first at (5 + 25) / 2 = 15 and the last at 615.
    view.grab(); // 31 points from x 15 to 615, row 150 (no shape: the middle)

    // Beyond the first-difference curve, where the values curve ended.
    Press(&view, QPoint(620, 150));
    // The values curve reached from 605 to 625 in its last segment. If its 32nd point were still
    // in use, 620 would count as a hit.
    QCOMPARE(list.Highlighted(), nullptr);
    // Within the new curve, which shows that the difference curve itself can be picked.
    Press(&view, QPoint(600, 150));
    QCOMPARE(list.Highlighted(), s.get());
}

void TestSpectrumWidgetMouse::pressHoldsTheInputLock()
{
    QSpectrumWidget view;
    ProbeList list;
    // The probe watches the input lock of the view, and it is set before the press that leads to
    // Highlight().
    list.probe = &view.InputLock();
    view.resize(300, 300);
    view.spectrumList = &list;
    view.curvePicking = true;
    Press(&view, QPoint(10, 10));
    // The list is empty, yet the press still reaches Highlight() once; without that call the next
    // check would pass without having tested anything.
    QCOMPARE(list.calls, 1);
    QCOMPARE(list.probeWasFree, 0);
    QVERIFY(view.InputLock().tryLock()); // given back
    // Undoes the tryLock() of the line before, so the view is not destroyed with its input lock
    // held.
    view.InputLock().unlock();
}

void TestSpectrumWidgetMouse::clickVersusDrag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("mapShown");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QVector<QPoint>>("moves"); // with the button held
    QTest::addColumn<QPoint>("release");
    QTest::addColumn<bool>("click");
    QTest::addColumn<QPoint>("scroll");
    QTest::addColumn<bool>("dragging"); // after the release
    QTest::addColumn<QPoint>("pressAfter");

    const int left = Qt::LeftButton;
    const QPoint at(200, 200);
    // The position reported while no press is recorded.
    const QPoint none(-1, -1);
    // The scroll set by ShowZoomedMap(), expected wherever nothing was dragged.
    const QPoint still(100, 50);
    QTest::newRow("3 px apart: click") << left << true << at << QVector<QPoint>{}
                                       << QPoint(203, 197) << true << still << false << at;
    // 4 pixels off on both axes is still a click, although the straight distance is 5.7. The limit
    // therefore applies to x and y separately.
    QTest::newRow("4 px apart: click") << left << true << at << QVector<QPoint>{QPoint(204, 196)}
                                       << QPoint(204, 196) << true << still << false << at;
    // A click allows up to 4 pixels and a drag needs more than 5, so exactly 5 is neither. The
    // release still clears the recorded press.
    QTest::newRow("5 px apart: neither click nor drag")
        << left << true << at << QVector<QPoint>{QPoint(205, 200)} << QPoint(205, 200) << false
        << still << false << none;
    // The scroll runs against the pointer: 6 pixels to the right take it from 100 to 94.
    QTest::newRow("6 px with the button held: drag")
        << left << true << at << QVector<QPoint>{QPoint(206, 200)} << QPoint(206, 200) << false
        << QPoint(94, 50) << false << none;
    // The first move starts the drag, the second sets the scroll to 100 - 2 and 50 - 3. The
    // release is judged only by its distance from the press, so it reports a click, and the press
    // and drag state stay as they are.
    QTest::newRow("dragged away and back within 4 px: click")
        << left << true << at << QVector<QPoint>{QPoint(230, 240), QPoint(202, 203)}
        << QPoint(202, 203) << true << QPoint(98, 47) << true << at;
    QTest::newRow("right button at the same spot: click")
        << int(Qt::RightButton) << true << at << QVector<QPoint>{} << at << true << still << false
        << at;
    QTest::newRow("right-button moves do not drag")
        << int(Qt::RightButton) << true << at << QVector<QPoint>{QPoint(240, 200)}
        << QPoint(240, 200) << false << still << false << none;
    // The press is not recorded while the map is hidden, so the position remains (-1, -1).
    QTest::newRow("map hidden: nothing reported")
        << left << false << at << QVector<QPoint>{QPoint(240, 200)} << at << false << still << false
        << none;
    // Only 3 pixels lie between press and release, but the release falls outside the map
    // rectangle, which begins at (0, 0).
    QTest::newRow("outside the map rectangle") << left << true << QPoint(1, 1) << QVector<QPoint>{}
                                               << QPoint(-2, -2) << false << still << false << none;
}

void TestSpectrumWidgetMouse::clickVersusDrag()
{
    QFETCH(int, button);
    QFETCH(bool, mapShown);
    QFETCH(QPoint, press);
    QFETCH(QVector<QPoint>, moves);
    QFETCH(QPoint, release);
    QFETCH(bool, click);
    QFETCH(QPoint, scroll);
    QFETCH(bool, dragging);
    QFETCH(QPoint, pressAfter);
    QSpectrumWidget view;
    ShowZoomedMap(view);
    // Hidden only after ShowZoomedMap() has painted the map, so the map rectangle exists even in
    // the hidden row.
    view.showMap = mapShown;
    QSignalSpy clicked(&view, &QSpectrumWidget::ResultMapClicked);
    QSignalSpy moved(&view, &QSpectrumWidget::ResultMapMoved);

    const auto b = Qt::MouseButton(button);
    Press(&view, press, b);
    for (const QPoint &p : moves)
        MoveHeld(&view, p, b);
    Release(&view, release, b);

    QCOMPARE(clicked.count(), click ? 1 : 0);
    // The signal carries the release position, not that of the press: (203, 197) in the first row.
    if (click)
        QCOMPARE(clicked.first(), (QList<QVariant>{release.x(), release.y()}));
    // Moves with a button held do not send ResultMapMoved; that signal belongs to Ctrl moves
    // without a button.
    QCOMPARE(moved.count(), 0);
    QCOMPARE(Scroll(view), scroll);
    QCOMPARE(view.IsDragging(), dragging);
    QCOMPARE(view.PressPosition(), pressAfter);
    if (!click)
        QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
}

void TestSpectrumWidgetMouse::dragFollowsThePointer()
{
    QSpectrumWidget view;
    ShowZoomedMap(view);
    QSignalSpy clicked(&view, &QSpectrumWidget::ResultMapClicked);

    Press(&view, QPoint(200, 200));
    MoveHeld(&view, QPoint(195, 195)); // 5 px: not yet
    QVERIFY(!view.IsDragging());
    QCOMPARE(Scroll(view), QPoint(100, 50));
    MoveHeld(&view, QPoint(190, 185));
    QVERIFY(view.IsDragging());
    QCOMPARE(view.cursor().shape(), Qt::SizeAllCursor);
    // The new scroll is the scroll at the press plus the way back to the press: 100 + (200 - 190)
    // and 50 + (200 - 185).
    QCOMPARE(Scroll(view), QPoint(110, 65));
    MoveHeld(&view, QPoint(197, 199)); // close again, still dragging
    // Again counted from the press, 100 + 3 and 50 + 1, not added to the scroll of the move
    // before. Once begun, a drag goes on even within the click distance.
    QCOMPARE(Scroll(view), QPoint(103, 51));
    MoveHeld(&view, QPoint(-500, 900)); // the map clamps
    // Unclamped this would be 100 + 700 = 800 and 50 - 700 = -650.
    QCOMPARE(Scroll(view), QPoint(399, 0));
    Release(&view, QPoint(-500, 900));
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!view.IsDragging());
    // Unlike a click, the end of this drag forgets the press, and that is what keeps the next move
    // from scrolling.
    QCOMPARE(view.PressPosition(), QPoint(-1, -1));

    // After the release, moves with the button held (a press elsewhere, on
    // another widget) do not drag.
    MoveHeld(&view, QPoint(100, 100));
    QCOMPARE(Scroll(view), QPoint(399, 0));
}

void TestSpectrumWidgetMouse::pressWhileMapHiddenKeepsThePress()
{
    QSpectrumWidget view;
    ShowZoomedMap(view);
    QSignalSpy clicked(&view, &QSpectrumWidget::ResultMapClicked);
    Press(&view, QPoint(200, 200));
    Release(&view, QPoint(200, 200));
    QCOMPARE(clicked.count(), 1); // the press stays recorded

    view.showMap = false;
    // Differs from the scroll stored with the first press, so the drag below shows which of the
    // two it starts from.
    view.resultMap.SetScroll(10, 10);
    Press(&view, QPoint(50, 50));
    QCOMPARE(view.PressPosition(), QPoint(200, 200));
    view.showMap = true;
    // A drag measures from the press that was recorded, with its scroll.
    MoveHeld(&view, QPoint(190, 200));
    // Stored scroll (100, 50) plus 10 pixels to the left of the press gives 110. Starting from
    // (10, 10) would give (20, 10).
    QCOMPARE(Scroll(view), QPoint(110, 50));

    // A release with no press recorded is no click, even at the corner.
    Release(&view, QPoint(300, 300));
    QCOMPARE(view.PressPosition(), QPoint(-1, -1));
    // The corner is just one pixel from the (-1, -1) that marks "no press", so the distance alone
    // would make this a click. The marker has to be tested as well.
    Release(&view, QPoint(0, 0));
    QCOMPARE(clicked.count(), 1);
}

void TestSpectrumWidgetMouse::ctrlMoveOverTheMap()
{
    QSpectrumWidget view;
    view.resize(400, 400);
    view.showMap = true;
    QSignalSpy moved(&view, &QSpectrumWidget::ResultMapMoved);
    // No map painted yet: no map rectangle to be over.
    Mouse(&view, QEvent::MouseMove, QPoint(50, 60), Qt::NoButton, Qt::NoButton,
          Qt::ControlModifier);
    QCOMPARE(moved.count(), 0);

    ShowZoomedMap(view);
    // Neighbouring positions are all reported, one signal per move, and (399, 399) is the last
    // pixel that still counts as inside.
    for (const QPoint &p : {QPoint(50, 60), QPoint(51, 60), QPoint(399, 399)})
        Mouse(&view, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::ControlModifier);
    QCOMPARE(moved.count(), 3);
    QCOMPARE(moved.at(1), (QList<QVariant>{51, 60}));
    QCOMPARE(view.cursor().shape(), Qt::CrossCursor);

    Mouse(&view, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::NoButton);
    QCOMPARE(moved.count(), 3);
    // A move without Ctrl sends nothing but does put the arrow back in place of the cross.
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);

    // Outside the map rectangle, or with a button held: nothing.
    Mouse(&view, QEvent::MouseMove, QPoint(400, 60), Qt::NoButton, Qt::NoButton,
          Qt::ControlModifier);
    // Column 400 is the first one outside a map rectangle that spans 0 to 399.
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    Mouse(&view, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::RightButton,
          Qt::ControlModifier);
    QCOMPARE(moved.count(), 3);

    // Map hidden: the cursor is left alone.
    view.showMap = false;
    // A cursor that the mouse handling is not seen to set in these tests, so a change by the view
    // would show up.
    view.setCursor(Qt::WaitCursor);
    Mouse(&view, QEvent::MouseMove, QPoint(60, 60), Qt::NoButton, Qt::NoButton,
          Qt::ControlModifier);
    QCOMPARE(moved.count(), 3);
    QCOMPARE(view.cursor().shape(), Qt::WaitCursor);
}

void TestSpectrumWidgetMouse::wheelIsSwallowed()
{
    WheelCounter parent;
    parent.resize(400, 400);
    // The parent widget owns both children and deletes them when it goes out of scope.
    auto *view = new QSpectrumWidget(&parent);
    ShowZoomedMap(*view);
    view->move(0, 0);
    auto *plain = new QWidget(&parent); // the fixture's control: it lets wheels pass
    plain->setGeometry(0, 0, 10, 10);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

    // Turns the wheel by one usual notch (120) over the target and tells whether the event ended
    // up accepted. It goes to notify() directly because sendEvent() would clear the spontaneous
    // mark set just before.
    auto turn = [](QWidget *target) {
        QWheelEvent event(QPointF(5, 5), QPointF(target->mapToGlobal(QPoint(5, 5))), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&event); // as from the window system
        qApp->notify(target, &event);
        return event.isAccepted();
    };
    turn(plain);
    // Proves that an event nobody wants does arrive at the parent in this setup. Without it, an
    // unchanged count for the view would mean little.
    QCOMPARE(parent.wheels, 1);

    QVERIFY(turn(view));
    // Still the one event from the plain widget: the view accepted its own, so the parent was not
    // asked.
    QCOMPARE(parent.wheels, 1);
    QCOMPARE(view->resultMap.Zoom(), 2.0); // no zoom either
    QCOMPARE(Scroll(*view), QPoint(100, 50));
}

#include "tst_spectrumwidgetmouse.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpectrumWidgetMouse)
