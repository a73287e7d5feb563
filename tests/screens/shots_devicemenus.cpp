/*
 * Builds pictures of the device's dialogs as they sit on its touch screen. Each entry creates a
 * dialog, puts it into a chosen state and passes it to OnTouchScreen, which wraps it in a backdrop
 * of the screen's size that owns it from then on. The two LED/relay entries share LedRelayShot,
 * where one flag picks the net or the user variant.
 */
#include "dialogs/editledrelaydlg.h"
#include "dialogs/editledrelaydlg_form.h"
#include "dialogs/menudlg.h"
#include "dialogs/menudlg_form.h"
#include "dialogs/setdatetimedlg.h"
#include "dialogs/settingsdlg.h"
#include "dialogs/settingsdlg_form.h"
#include "dialogs/stylesheet.h"
#include "dialogs/testmenu.h"
#include "dialogs/testmenu_form.h"
#include "tests/screens/screens.h"

#include <QDialog>
#include <QSpinBox>

namespace ZERAK_SCREEN_UNIT {

// The device's 800 x 480 touch screen with one dialog on it: centred at its
// own size, or filling the screen where it is larger or shown full screen.
std::unique_ptr<QWidget> OnTouchScreen(std::unique_ptr<QDialog> dialog, bool fill)
{
    auto screen = std::make_unique<QWidget>();
    screen->setFixedSize(800, 480);
    // Qt applies a widget's style sheet to its children as well, so the touch sheet set here also
    // reaches the dialog.
    screen->setStyleSheet(ApplicationStyleSheet(true));
    screen->setAutoFillBackground(true);
    QPalette palette = screen->palette();
    palette.setColor(QPalette::Window, QColor(60, 60, 60));
    screen->setPalette(palette);
    QDialog *d = dialog.release();
    // The backdrop becomes the parent and so deletes the released dialog. Qt::Widget replaces the
    // dialog's window flags, so it is drawn inside the backdrop instead of opening as a window of
    // its own.
    d->setParent(screen.get(), Qt::Widget);
    d->setAutoFillBackground(true);
    // Without fill, a dialog of 400 x 300 keeps its size and lands at (200, 90), while one of 1000
    // x 300 is cut to 800 x 300 and lands at (0, 90).
    const QSize size = fill ? QSize(800, 480) : d->size().boundedTo(QSize(800, 480));
    d->setGeometry(QRect(QPoint((800 - size.width()) / 2, (480 - size.height()) / 2), size));
    // Changing the parent leaves a widget hidden, so it has to be shown explicitly to appear on
    // the backdrop.
    d->show();
    return screen;
}

ZERAK_SCREEN("devicemenu_touch", [] {
    // Without the motor test, as "allow_stepper_test" 0 leaves it.
    auto dlg = std::make_unique<CMenuDlg>(nullptr, nullptr);
    dlg->Form()->btnMenu_1->hide();
    return OnTouchScreen(std::move(dlg), false);
});

ZERAK_SCREEN("devicemenu_touch_motor",
             [] { return OnTouchScreen(std::make_unique<CMenuDlg>(nullptr, nullptr), false); });

ZERAK_SCREEN("devicesettings_touch", [] {
    auto dlg = std::make_unique<QSettingsDlg>(nullptr, nullptr, nullptr, nullptr);
    dlg->Form()->sleepTime->setValue(15);
    dlg->Form()->scanCount->setValue(600);
    dlg->SetVersionInfo(QStringLiteral("v3.3.6.0<br/>2026-12-01"));
    return OnTouchScreen(std::move(dlg), false);
});

ZERAK_SCREEN("devicesettings_touch_soundoff", [] {
    auto dlg = std::make_unique<QSettingsDlg>(nullptr, nullptr, nullptr, nullptr);
    dlg->Form()->btnSoundOn->setChecked(false);
    dlg->Form()->scanCount->setValue(10000);
    dlg->Form()->sleepTime->setValue(60);
    dlg->SetVersionInfo(QStringLiteral("v3.3.6.0"));
    return OnTouchScreen(std::move(dlg), false);
});

ZERAK_SCREEN("setdatetimedlg_touch", [] {
    auto dlg = std::make_unique<CSetDateTimeDlg>(nullptr, nullptr,
                                                 QDateTime(QDate(2016, 3, 5), QTime(14, 7)));
    return OnTouchScreen(std::move(dlg), true);
});

ZERAK_SCREEN("testmenu_touch", [] {
    auto dlg = std::make_unique<CTestMenu>(nullptr, nullptr);
    dlg->Form()->btnMenu_2->setChecked(true);
    return OnTouchScreen(std::move(dlg), true);
});

std::unique_ptr<QWidget> LedRelayShot(bool userMode)
{
    auto dlg = std::make_unique<CEditLedRelayDlg>(QString(), nullptr, nullptr);
    // One list per output, in button order, ranging from no name at all to eleven names on one
    // button.
    const QList<QStringList> net{
        {"PP"},
        {"PE", "PS"},
        {"PVC", "PET", "PA"},
        {},
        {"ABS", "PMMA", "POM", "PBT", "PU", "PC", "PA-GF", "PE-HD", "PE-LD", "PP-GF", "PS-HI"}};
    const QList<QStringList> user{{"Bottles"}, {"Films", "Caps"}, {}, {"Crates"}, {}};
    // Outputs are named by number: the names begin 28 pixels in.
    const QStringList names{"1", "2", "3", "4", "5"};
    for (int i = 0; i < CEditLedRelayDlg::kButtonCount; ++i) {
        CRelaisBtn *b = dlg->RelaisButtons()[size_t(i)];
        // The three lists hold five entries each, so this one bound guards all the lookups below;
        // any button from the sixth on keeps the state the dialog gave it.
        if (i >= names.size())
            continue;
        b->setText(names[i]);
        b->names = userMode ? user[i] : net[i];
    }
    dlg->Form()->btnPlsNet->setChecked(userMode);
    dlg->Form()->lblTitle->setText(userMode ? QStringLiteral("Set LED/Relays for User")
                                            : QStringLiteral("Set LED/Relays for Net"));
    dlg->Form()->btnOn->setChecked(userMode);
    return OnTouchScreen(std::move(dlg), true);
}

ZERAK_SCREEN("editledrelaydlg_touch_net", [] { return LedRelayShot(false); });
ZERAK_SCREEN("editledrelaydlg_touch_user", [] { return LedRelayShot(true); });

} // namespace ZERAK_SCREEN_UNIT
