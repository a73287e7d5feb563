#include "dialogs/stepperctrldlg.h"
#include "tests/screens/screens.h"

#include <QPushButton>

ZERAK_SCREEN("stepperdlg", [] {
    auto dlg = std::make_unique<CStepperCtrlDlg>(nullptr, nullptr);
    // The two toggles pressed, as the operator would see them during a run.
    dlg->findChild<QPushButton *>(QStringLiteral("btnEnable"))->setChecked(true);
    dlg->findChild<QPushButton *>(QStringLiteral("btnLoopX"))->setChecked(true);
    return std::unique_ptr<QWidget>(std::move(dlg));
});
