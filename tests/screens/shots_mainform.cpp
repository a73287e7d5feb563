#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
// The form lives in app/; the pictures' uic finds it next to dialogs/.
#include "app/mainform.h"
#include "ui_mainwindow.h"

#include <QGridLayout>
#include <QToolButton>

namespace ZERAK_SCREEN_UNIT {

// The bare form on a plain window, as the main window sets it up. The style
// sheet goes on the window after the form is set up: the buttons on stacked
// pages are polished while the form is built, before retranslation gives
// them their "class", so a sheet applied earlier misses them.
class FormWindow : public QMainWindow
{
public:
    explicit FormWindow(bool touch)
    {
        SetUpMainForm(ui, this);
        setStyleSheet(ApplicationStyleSheet(touch));
    }
    Ui::MainWindow ui;
};

// The desktop's monitor layout: no touch bars, the tool bars shown; with
// "Analyse Measurements in WQM" checked the device's own bottom bar shows.
std::unique_ptr<FormWindow> Desktop()
{
    auto w = std::make_unique<FormWindow>(false);
    Ui::MainWindow &ui = w->ui;
    ui.topBar->hide();
    ui.calBar->hide();
    ui.specBar->hide();
    ui.specToolsBar->hide();
    ui.bottomBar2->setVisible(!ui.actionAnalyse_Measures_in_WQM->isChecked());
    ui.bottomBar->setVisible(ui.actionAnalyse_Measures_in_WQM->isChecked());
    return w;
}

// The device's touch layout: the touch bars instead of most tool bars, and
// the touch variant of the style sheet.
std::unique_ptr<FormWindow> Touch()
{
    auto w = std::make_unique<FormWindow>(true);
    Ui::MainWindow &ui = w->ui;
    for (QToolBar *t : {ui.mainToolBar, ui.specToolBar, ui.deviceConfigToolBar, ui.connectToolBar,
                        ui.measureCtlToolBar})
        t->hide();
    ui.calBar->hide();
    ui.specBar->hide();
    ui.specToolsBar->hide();
    ui.topBar->setCurrentIndex(0);
    ui.topBar->show();
    ui.bottomBar2->hide();
    return w;
}

ZERAK_SCREEN("mainform_desktop", [] { return std::unique_ptr<QWidget>(Desktop()); });

// The remote bar of the desktop, shown while the analysis is left to the device.
ZERAK_SCREEN("mainform_desktop_remote", [] {
    auto w = Desktop();
    w->ui.actionAnalyse_Measures_in_WQM->setChecked(false);
    w->ui.bottomBar->hide();
    w->ui.bottomBar2->show();
    w->ui.remotePages->setCurrentIndex(0);
    return std::unique_ptr<QWidget>(std::move(w));
});

ZERAK_SCREEN("mainform_touch", [] { return std::unique_ptr<QWidget>(Touch()); });

// The other pages of the touch bars: spectrum slots, calibration positions,
// position tools, test bar and the reference-sample settings.
ZERAK_SCREEN("mainform_touch_pages", [] {
    auto w = Touch();
    Ui::MainWindow &ui = w->ui;
    ui.topBar->setCurrentIndex(1);
    ui.calBar->show();
    ui.specToolsBar->show();
    ui.specBar->show();
    ui.bottomBtns->setCurrentIndex(1);
    return std::unique_ptr<QWidget>(std::move(w));
});

ZERAK_SCREEN("mainform_touch_recal", [] {
    auto w = Touch();
    Ui::MainWindow &ui = w->ui;
    ui.topBar->hide();
    ui.bottomBtns->setCurrentIndex(0);
    ui.detectBtns->setCurrentIndex(1);
    ui.bottomBar2->show();
    return std::unique_ptr<QWidget>(std::move(w));
});

// Every action with an icon as a tool bar shows it, with its text, so that
// each picture can be read against what it does.
ZERAK_SCREEN("mainform_actions", [] {
    auto sheet = std::make_unique<QWidget>();
    auto *form = new FormWindow(false);
    form->setParent(sheet.get());
    form->hide();
    auto *grid = new QGridLayout(sheet.get());
    grid->setSpacing(2);
    int n = 0;
    const QList<QAction *> actions =
        form->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly);
    for (QAction *a : actions) {
        if (a->icon().isNull())
            continue;
        for (bool checked : {false, true}) {
            if (checked && !a->isCheckable())
                continue;
            auto *b = new QToolButton(sheet.get());
            b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            b->setIconSize(QSize(32, 32));
            b->setFixedSize(150, 64);
            b->setIcon(a->icon());
            b->setCheckable(a->isCheckable());
            b->setChecked(checked);
            b->setText(a->text().left(22)
                       + (a->isCheckable() ? (checked ? " [on]" : " [off]") : ""));
            QFont f = b->font();
            f.setPointSize(7);
            b->setFont(f);
            grid->addWidget(b, n / 10, n % 10);
            ++n;
        }
    }
    return sheet;
});

} // namespace ZERAK_SCREEN_UNIT
