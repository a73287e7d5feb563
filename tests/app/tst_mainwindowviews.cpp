// Result views and the controls of the spectrum view: the result area and
// map switches, the colour selector, value scaling, display type, the map
// zoom and the map tools.
#include "tests/app/mainwindowfixture.h"
#include "ui_mainwindow.h"
#include "view/resultmap.h"
#include "view/spectrumwidget.h"

#include <QActionGroup>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// The full value range the view shows in the given display mode.
QPair<float, float> FullRange(QSpectrumWidget *view, int displayMode)
{
    // The mode is set on the view and stays set afterwards, so a test has to check the current
    // display mode before it calls FullRange().
    view->SetDisplayMode(displayMode);
    return {view->ValueScale().fullLow, view->ValueScale().fullHigh};
}

// Packs the two output values into a point, so that a scroll position can be kept and compared in
// one step.
QPoint Scroll(const CResultMap &map)
{
    int x = 0, y = 0;
    map.GetScroll(&x, &y);
    return QPoint(x, y);
}

const QStringList kMapTools = {QStringLiteral("btnLaser"), QStringLiteral("btnMesskopf"),
                               QStringLiteral("btnZoomIn"), QStringLiteral("btnScroll")};

// Returns the checked tools in the order of kMapTools. Two names in the list mean that the tools
// were not kept exclusive, which a check of a single button would miss.
QStringList CheckedTools(MainWindow &w)
{
    QStringList checked;
    for (const QString &name : kMapTools) {
        if (w.Buttons().head.Button(name)->isChecked())
            checked << name;
    }
    return checked;
}

} // namespace

// A test stores its settings, makes its own window from them, puts the controls into a state that
// differs from the expected one and then acts by click, menu entry or direct call. It compares the
// buttons and menu entries that show the same state with the view itself, and for the table and
// the map also with the stored setting.
class TestMainWindowViews : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void showTable_data();
    void showTable();
    void showMap_data();
    void showMap();
    void hidingTableClosesColorSelector();
    void colorButtonPicks();
    void lowValueZoom_data();
    void lowValueZoom();
    void scaleButtons_data();
    void scaleButtons();
    void displayType_data();
    void displayType();
    void mapZoomOut_data();
    void mapZoomOut();
    void mapZoomFullTwice();
    void laserOrHead_data();
    void laserOrHead();
    void quickToggleLaser_data();
    void quickToggleLaser();
    void exclusiveMapTools_data();
    void exclusiveMapTools();
};

// Runs before every data row, so a setting stored by one row does not reach the window of the
// next.
void TestMainWindowViews::init()
{
    QVERIFY(MainWindowFixture::ClearDataDir());
}

void TestMainWindowViews::showTable_data()
{
    QTest::addColumn<bool>("viaAction"); // the menu entry stores, a direct call may not
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("store");
    QTest::newRow("show, stored") << false << true << true;
    QTest::newRow("show, not stored") << false << true << false;
    QTest::newRow("hide, stored") << false << false << true;
    QTest::newRow("hide, not stored") << false << false << false;
    QTest::newRow("menu: show") << true << true << true;
    QTest::newRow("menu: hide") << true << false << true;
}

void TestMainWindowViews::showTable()
{
    QFETCH(bool, viaAction);
    QFETCH(bool, show);
    QFETCH(bool, store);
    MainWindowFixture f;
    // The stored setting is the opposite of what the row asks for, so the call has something to
    // change. It must be written before Make(), which builds the window from it.
    QVERIFY(f.StoreConf({{QStringLiteral("show_table"), show ? 0 : 1}}));
    MainWindow &w = f.Make();
    // isVisible() is true only when the parents are visible too, so without showing the window the
    // checks for a visible table would fail.
    w.show();
    Ui::MainWindow *ui = w.Form();
    QCOMPARE(ui->ResultTabWidget->isVisible(), !show);

    if (viaAction) {
        // The menu entry toggles, so it has to start in the opposite state to end at "show".
        QCOMPARE(ui->actionShow_Measure_Results->isChecked(), !show);
        ui->actionShow_Measure_Results->trigger();
    } else {
        w.ShowTable(show, store);
    }

    for (QWidget *widget :
         {static_cast<QWidget *>(ui->resultTable), static_cast<QWidget *>(ui->resultTableLayout),
          static_cast<QWidget *>(ui->lblSummary), static_cast<QWidget *>(ui->ResultTabWidget)})
        QVERIFY2(widget->isVisible() == show, qPrintable(widget->objectName()));
    QCOMPARE(ui->btnSwitchPadView->isChecked(), show);
    QCOMPARE(ui->actionShow_Measure_Results->isChecked(), show);
    // With "store" the setting takes the new value; without it the old, opposite value stays. For
    // "show, not stored" the table becomes visible while the setting remains 0.
    const int kept = store ? (show ? 1 : 0) : (show ? 0 : 1);
    // Both the configuration in memory and the value in storage are checked, since either could be
    // updated without the other.
    QCOMPARE(w.Conf().ShowTable(), kept);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("show_table")).toInt(), kept);
}

void TestMainWindowViews::showMap_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<bool>("store");
    QTest::addColumn<QString>("toolBefore"); // checked map tool, empty for none
    QTest::addColumn<QString>("toolAfter");
    // Showing the map without a tool selects the measuring head button, while a tool already
    // chosen is kept. Hiding leaves the tools as they are, even when none is checked.
    QTest::newRow("show, no tool: head") << true << true << ""
                                         << "btnMesskopf";
    QTest::newRow("show, not stored") << true << false << ""
                                      << "btnMesskopf";
    QTest::newRow("show keeps zoom tool") << true << true << "btnZoomIn"
                                          << "btnZoomIn";
    QTest::newRow("show keeps laser") << true << false << "btnLaser"
                                      << "btnLaser";
    QTest::newRow("hide, stored") << false << true << ""
                                  << "";
    QTest::newRow("hide, not stored") << false << false << "btnScroll"
                                      << "btnScroll";
}

void TestMainWindowViews::showMap()
{
    QFETCH(bool, show);
    QFETCH(bool, store);
    QFETCH(QString, toolBefore);
    QFETCH(QString, toolAfter);
    MainWindowFixture f;
    QVERIFY(f.StoreConf({{QStringLiteral("show_graphic"), show ? 0 : 1}}));
    MainWindow &w = f.Make();
    w.show();
    Ui::MainWindow *ui = w.Form();
    // An empty name leaves no tool checked.
    w.Buttons().head.CheckExclusive(toolBefore);
    // Shown by hand, so that finding it hidden after the map was switched off is the work of
    // ShowMap().
    ui->analyseBar->show();

    w.ShowMap(show, store);

    QCOMPARE(w.SpectrumView()->showMap, show);
    QCOMPARE(ui->actionShow_Result_Map->isChecked(), show);
    QCOMPARE(ui->btnShowGrafik->isChecked(), show);
    QCOMPARE(CheckedTools(w), toolAfter.isEmpty() ? QStringList() : QStringList{toolAfter});
    if (!show)
        QVERIFY(!ui->analyseBar->isVisible());
    const int kept = store ? (show ? 1 : 0) : (show ? 0 : 1);
    QCOMPARE(w.Conf().ShowGraphic(), kept);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("show_graphic")).toInt(), kept);

    // The menu entry always stores.
    ui->actionShow_Result_Map->trigger();
    // The entry toggles away from the state that ShowMap() set. In the row "show, stored" the
    // setting goes from 0 to 1 by the call and back to 0 here.
    QCOMPARE(w.SpectrumView()->showMap, !show);
    QCOMPARE(MainWindowFixture::Stored(QStringLiteral("show_graphic")).toInt(), show ? 0 : 1);
}

void TestMainWindowViews::hidingTableClosesColorSelector()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    Ui::MainWindow *ui = w.Form();
    ui->btnSelectColors->setChecked(true);
    // setChecked() does not emit clicked(), so the handler is called directly with the matching
    // state.
    w.on_btnSelectColors_clicked(true);
    QVERIFY(ui->colorSelector->isVisible());
    QVERIFY(!ui->spectralView->isVisible());
    QVERIFY(ui->ResultTabWidget->isVisible()); // opened with the result area
    ui->colBtn2->click();
    QVERIFY(w.ColorPicking());

    // Hiding the result area has to end the picking as well. Otherwise the window would stay in
    // picking mode with the selector out of sight, and the spectral view would stay hidden.
    w.ShowTable(false, false);

    QVERIFY(!ui->colorSelector->isVisible());
    QVERIFY(!ui->btnSelectColors->isChecked());
    QVERIFY(!w.ColorPicking());
    QVERIFY(ui->spectralView->isVisible());
    QVERIFY(!ui->ResultTabWidget->isVisible());
}

void TestMainWindowViews::colorButtonPicks()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.show();
    Ui::MainWindow *ui = w.Form();
    w.on_btnSelectColors_clicked(true);
    const QColor colour(12, 150, 34);
    // The button's palette is the source of the picked colour. Giving it an unusual colour shows
    // that the value is read from the button at the click and not from a fixed table.
    QPalette palette = ui->colBtn3->palette();
    palette.setColor(QPalette::Button, colour);
    ui->colBtn3->setPalette(palette);
    // Checked without a click, so no picking starts yet. The click on colBtn3 must clear both of
    // them.
    ui->colBtn1->setChecked(true);
    ui->colBtn17->setChecked(true);
    QVERIFY(!w.ColorPicking());

    ui->colBtn3->click();

    QVERIFY(w.ColorPicking());
    QCOMPARE(w.PickedColor(), colour);
    QVERIFY(ui->colBtn3->isChecked());
    const QList<QPushButton *> buttons = ui->colorSelector->findChildren<QPushButton *>();
    // Guards the loop below, which would prove nothing if the search found no or few buttons.
    QVERIFY(buttons.size() >= 20);
    for (QPushButton *b : buttons) {
        if (b != ui->colBtn3)
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    }
    // Clicking the checked button again keeps it chosen.
    ui->colBtn3->click();
    QVERIFY(ui->colBtn3->isChecked());
    QCOMPARE(w.PickedColor(), colour);

    // Closing the selector ends the picking.
    w.on_btnSelectColors_clicked(false);
    QVERIFY(!w.ColorPicking());
    QVERIFY(!ui->colorSelector->isVisible());
    QVERIFY(ui->spectralView->isVisible());
}

void TestMainWindowViews::lowValueZoom_data()
{
    QTest::addColumn<int>("maxRange"); // "display_max_range"
    QTest::addColumn<bool>("zoom");
    QTest::addColumn<float>("rawHigh");
    QTest::addColumn<float>("normHigh");
    // Zoomed in, the upper end is a tenth of the full one: 3400 / 10 = 340 for raw values and 1.0
    // / 10 = 0.1 for normalised ones.
    QTest::newRow("3400, zoomed") << 3400 << true << 340.0f << 0.1f;
    QTest::newRow("3400, full") << 3400 << false << 3400.0f << 1.0f;
    // The division is in whole numbers: 3405 / 10 gives 340 and not 340.5.
    QTest::newRow("3405, zoomed: whole tenth") << 3405 << true << 340.0f << 0.1f;
    QTest::newRow("1000, zoomed") << 1000 << true << 100.0f << 0.1f;
}

void TestMainWindowViews::lowValueZoom()
{
    QFETCH(int, maxRange);
    QFETCH(bool, zoom);
    QFETCH(float, rawHigh);
    QFETCH(float, normHigh);
    MainWindowFixture f;
    QVERIFY(f.SetInitValues({{QStringLiteral("display_max_range"), maxRange}}));
    MainWindow &w = f.Make();
    QCOMPARE(w.DisplayMaximum(), maxRange);
    Ui::MainWindow *ui = w.Form();
    QSpectrumWidget *view = w.SpectrumView();
    // Starts from raw values, so that the switch to normalised values by the zoom is a visible
    // change.
    ui->btnScaleNet->setChecked(true);
    w.on_btnScaleNet_clicked();
    QCOMPARE(view->GetDisplayMode(), int(QSpectrumWidget::RawValues));
    if (!zoom) {
        ui->btnZoom_2->click(); // in, so that the click below comes out
        // The first click has already left raw mode, so the upper end reads 0.1 and not a tenth of
        // the raw maximum.
        QCOMPARE(view->ValueScale().fullHigh, 0.1f);
    }

    ui->btnZoom_2->click();

    QCOMPARE(ui->btnZoom_2->isChecked(), zoom);
    // Zooming in shows normalised values; zooming out keeps the display mode.
    QVERIFY(!ui->btnScaleNet->isChecked());
    // Holds for both directions: in the full rows the first click switched to normalised values
    // and the second one left the mode alone.
    QCOMPARE(view->GetDisplayMode(), int(QSpectrumWidget::NormalizedValues));
    QCOMPARE(view->ValueScale().fullLow, 0.0f);
    QCOMPARE(view->ValueScale().fullHigh, normHigh);
    // Stays after the mode checks because FullRange() changes the mode. Both ranges are checked,
    // since the zoom applies to the mode that is not on display as well.
    QCOMPARE(FullRange(view, QSpectrumWidget::RawValues), qMakePair(0.0f, rawHigh));
    QCOMPARE(FullRange(view, QSpectrumWidget::NormalizedValues), qMakePair(0.0f, normHigh));
}

void TestMainWindowViews::scaleButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<int>("displayMode");
    QTest::newRow("btnScaleNet checked")
        << "btnScaleNet" << true << int(QSpectrumWidget::RawValues);
    QTest::newRow("btnScaleNet unchecked")
        << "btnScaleNet" << false << int(QSpectrumWidget::NormalizedValues);
    QTest::newRow("btnScaleNet2 checked")
        << "btnScaleNet2" << true << int(QSpectrumWidget::RawValues);
    QTest::newRow("btnScaleNet2 unchecked")
        << "btnScaleNet2" << false << int(QSpectrumWidget::NormalizedValues);
}

void TestMainWindowViews::scaleButtons()
{
    QFETCH(QString, button);
    QFETCH(bool, checked);
    QFETCH(int, displayMode);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    auto *b = w.findChild<QPushButton *>(button);
    QVERIFY(b);
    QVERIFY(b->isCheckable());
    // The click toggles the button, so it starts in the opposite state to end at "checked".
    b->setChecked(!checked);
    // Selects the other of the two modes, which relies on their values being 0 and 1.
    w.SpectrumView()->SetDisplayMode(1 - displayMode);

    b->click();

    QCOMPARE(b->isChecked(), checked);
    QCOMPARE(w.SpectrumView()->GetDisplayMode(), displayMode);
}

void TestMainWindowViews::displayType_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("style");
    QTest::newRow("Default") << "actionDefault"
                             << "Default" << 0;
    QTest::newRow("Gradient") << "action1A"
                              << "Gradient" << 1;
    QTest::newRow("Extremum") << "action2A"
                              << "Extremum" << 2;
}

void TestMainWindowViews::displayType()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QFETCH(int, style);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    QSpectrumWidget *view = w.SpectrumView();
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    QVERIFY(w.ActionGroups().displayAs->actions().contains(a));
    // A low-value zoom and a checked zoom button before the choice.
    ui->btnZoom_2->click();
    QCOMPARE(view->ValueScale().fullHigh, 0.1f);
    ui->btnZoom->setChecked(true);
    // Picks a start style that differs from the wanted one: 2 when 1 is expected, and 1 when 0 or
    // 2 is expected.
    view->curveStyle = style == 1 ? 2 : 1;
    if (style == 0)
        w.Form()->action1A->setChecked(true); // so that choosing the default is a change

    a->trigger();

    QVERIFY(a->isChecked());
    QCOMPARE(view->curveStyle, style);
    // Choosing a display type also ends the zoom: the button is released and, as checked next, the
    // tenfold enlargement of low values is gone.
    QVERIFY(!ui->btnZoom->isChecked());
    // The full value ranges are back.
    QCOMPARE(FullRange(view, QSpectrumWidget::NormalizedValues), qMakePair(0.0f, 1.0f));
    // No display_max_range is set in this test, so the raw range ends at the default of 3400.
    QCOMPARE(FullRange(view, QSpectrumWidget::RawValues), qMakePair(0.0f, 3400.0f));
}

void TestMainWindowViews::mapZoomOut_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("after");
    QTest::newRow("at 1 nothing") << 1.0 << 1.0;
    // A step out takes 1 off the zoom, but only if at least 1 remains. From 1.5 it would give 0.5,
    // so nothing happens, while 2 goes down to 1.
    QTest::newRow("at 1.5 nothing") << 1.5 << 1.5;
    QTest::newRow("at 2 to 1") << 2.0 << 1.0;
    QTest::newRow("at 3 to 2") << 3.0 << 2.0;
}

void TestMainWindowViews::mapZoomOut()
{
    QFETCH(double, zoom);
    QFETCH(double, after);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CResultMap &map = w.SpectrumView()->resultMap;
    map.SetZoom(zoom);

    w.Form()->actionZoomOut->trigger();

    QCOMPARE(map.Zoom(), after);
}

void TestMainWindowViews::mapZoomFullTwice()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    CResultMap &map = w.SpectrumView()->resultMap;
    // A 400 x 400 map image painted into a 400 x 400 view area.
    QVERIFY(map.SetArea(100, 1000, 400, 1400, 1));
    map.AddPoint(1, Qt::red, 150, 1100, 0, 1200, nullptr);
    // The image is built from the point first; without one there would be nothing to paint or to
    // zoom into.
    map.RebuildImage(true);
    QVERIFY(map.HasImage());
    {
        // The corners 0 and 399 are inclusive, which makes 400 pixels each way. The block ends the
        // painter before the image it draws on is destroyed.
        QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&target);
        map.Paint(painter, 0, 0, 399, 399, false);
    }
    // The point lies away from the centre, so that zooming also moves the scroll position.
    map.ZoomAt(3.0, 100, 300);
    const QPoint scroll = Scroll(map);
    // With a scroll position of 0, 0 the return to it at the end would prove nothing.
    QVERIFY(scroll != QPoint(0, 0));
    const double scaleX = map.ScaleX();

    // The first full view goes to zoom 1 and scroll 0, 0 but keeps the earlier view. The second
    // one, called while at full view, brings back zoom 3, the scroll position and the scale.
    w.Form()->actionZoomFull->trigger();
    QCOMPARE(map.Zoom(), 1.0);
    QCOMPARE(Scroll(map), QPoint(0, 0));

    w.Form()->actionZoomFull->trigger();
    QCOMPARE(map.Zoom(), 3.0);
    QCOMPARE(Scroll(map), scroll);
    QCOMPARE(map.ScaleX(), scaleX);
}

void TestMainWindowViews::laserOrHead_data()
{
    QTest::addColumn<bool>("checked");         // btnSwitchLaserMesskopf after the click
    QTest::addColumn<QString>("actionBefore"); // checked tool action before, empty for none
    QTest::newRow("to head") << true << "";
    QTest::newRow("to head from laser") << true << "actionLaser";
    // The chosen action is already checked here. It must still be triggered and must stay checked,
    // not toggle off.
    QTest::newRow("to head, already head") << true << "actionMesskopf";
    QTest::newRow("to laser") << false << "";
    QTest::newRow("to laser from head") << false << "actionMesskopf";
    QTest::newRow("to laser, already laser") << false << "actionLaser";
}

void TestMainWindowViews::laserOrHead()
{
    QFETCH(bool, checked);
    QFETCH(QString, actionBefore);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    if (!actionBefore.isEmpty())
        w.findChild<QAction *>(actionBefore)->setChecked(true);
    // Preset to the opposite, because the click toggles it: checked after the click means head,
    // unchecked means laser.
    ui->btnSwitchLaserMesskopf->setChecked(!checked);
    QAction *chosen = checked ? ui->actionMesskopf : ui->actionLaser;
    QAction *other = checked ? ui->actionLaser : ui->actionMesskopf;
    // The spies start after the preparation. They watch triggered(), which setChecked() does not
    // emit, so a change of the check mark alone would not count.
    QSignalSpy chosenSpy(chosen, &QAction::triggered);
    QSignalSpy otherSpy(other, &QAction::triggered);

    ui->btnSwitchLaserMesskopf->click();

    QCOMPARE(ui->btnSwitchLaserMesskopf->isChecked(), checked);
    QVERIFY(chosen->isChecked());
    QVERIFY(!other->isChecked());
    // One signal with the value true: the tool's handler runs once and for switching on, and the
    // other tool's handler is not called at all.
    QCOMPARE(chosenSpy.count(), 1);
    QCOMPARE(chosenSpy.first().first().toBool(), true);
    QCOMPARE(otherSpy.count(), 0);
}

void TestMainWindowViews::quickToggleLaser_data()
{
    QTest::addColumn<bool>("laserButton");
    QTest::addColumn<bool>("laserAction");
    QTest::addColumn<bool>("headAction");
    QTest::addColumn<bool>("toHead");
    // A checked laser button or a checked laser action is enough to go to the head. In any other
    // state, also with no tool chosen, the toggle goes to the laser.
    QTest::newRow("laser button -> head") << true << false << false << true;
    QTest::newRow("laser action -> head") << false << true << false << true;
    QTest::newRow("head -> laser") << false << false << true << false;
    QTest::newRow("none -> laser") << false << false << false << false;
}

void TestMainWindowViews::quickToggleLaser()
{
    QFETCH(bool, laserButton);
    QFETCH(bool, laserAction);
    QFETCH(bool, headAction);
    QFETCH(bool, toHead);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    Ui::MainWindow *ui = w.Form();
    // Clears the tool buttons first, so that the row alone decides which signs of the laser are
    // present.
    w.Buttons().head.CheckExclusive(QString());
    ui->btnLaser->setChecked(laserButton);
    if (laserAction)
        ui->actionLaser->setChecked(true);
    if (headAction)
        ui->actionMesskopf->setChecked(true);
    QAction *chosen = toHead ? ui->actionMesskopf : ui->actionLaser;
    QAction *other = toHead ? ui->actionLaser : ui->actionMesskopf;
    QSignalSpy chosenSpy(chosen, &QAction::triggered);
    QSignalSpy otherSpy(other, &QAction::triggered);

    ui->actionQuickToggleLaser->trigger();

    QVERIFY(chosen->isChecked());
    QVERIFY(!other->isChecked());
    QCOMPARE(chosenSpy.count(), 1);
    QCOMPARE(chosenSpy.first().first().toBool(), true);
    QCOMPARE(otherSpy.count(), 0);
}

void TestMainWindowViews::exclusiveMapTools_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after"); // the one checked tool, empty for none
    QTest::newRow("zoom in from head") << "actionZoomIn" << true << "btnMesskopf"
                                       << "btnZoomIn";
    QTest::newRow("zoom in from scroll") << "actionZoomIn" << true << "btnScroll"
                                         << "btnZoomIn";
    // Switching a tool off leaves no tool checked; there is no fall back to the head here, unlike
    // when the map is shown.
    QTest::newRow("zoom in off") << "actionZoomIn" << false << "btnZoomIn"
                                 << "";
    QTest::newRow("scroll from laser") << "actionScroll" << true << "btnLaser"
                                       << "btnScroll";
    QTest::newRow("scroll from zoom in") << "actionScroll" << true << "btnZoomIn"
                                         << "btnScroll";
    QTest::newRow("scroll off") << "actionScroll" << false << "btnScroll"
                                << "";
}

void TestMainWindowViews::exclusiveMapTools()
{
    QFETCH(QString, action);
    QFETCH(bool, checked);
    QFETCH(QString, before);
    QFETCH(QString, after);
    MainWindowFixture f;
    MainWindow &w = f.Make();
    w.Buttons().head.CheckExclusive(before);
    QCOMPARE(CheckedTools(w), QStringList{before});
    auto *a = w.findChild<QAction *>(action);
    QVERIFY(a);
    if (checked) {
        // A checkable action toggles when triggered, so it is unchecked first and the trigger then
        // delivers true to the handler.
        a->setChecked(false);
        a->trigger();
        QVERIFY(a->isChecked());
    } else {
        // Inside its exclusive group a click never unchecks the action, so
        // the unchecked call comes straight to the handler.
        const QByteArray slot = "on_" + action.toLatin1() + "_triggered";
        // The name becomes, for example, "on_actionZoomIn_triggered". invokeMethod() finds the
        // slot by that name at run time and returns false if there is none taking a bool, so a
        // renamed slot fails here and does not pass unnoticed.
        QVERIFY(QMetaObject::invokeMethod(&w, slot.constData(), Q_ARG(bool, false)));
    }

    // The whole list is compared, so the tool that was checked before must be gone as well as the
    // new one being there.
    QCOMPARE(CheckedTools(w), after.isEmpty() ? QStringList() : QStringList{after});
}

#include "tst_mainwindowviews.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestMainWindowViews)
