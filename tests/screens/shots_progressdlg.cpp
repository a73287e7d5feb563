/*
 * Feeds a progress dialog a run of updates, with a fake counter supplying the elapsed time.
 */
#include "dialogs/progressdlg.h"
#include "tests/screens/screens.h"
#include "tests/support/fakecounter.h"

ZERAK_SCREEN("progressdlg_running", [] {
    // Ten seconds into a recomputation, a quarter done.
    FakeCounter counter;
    auto dlg = std::make_unique<CProgressDlg>();
    dlg->SetProgress(0, QStringLiteral("Calculating..."));
    dlg->ShowProgress(true);
    // Integer division keeps the steps small: 41 gives 0, 42 gives 1 and 999 gives 23.
    for (int i = 1; i < 1000; ++i)
        dlg->SetProgress(i * 24 / 1000, QStringLiteral("NULL"));
    counter.Advance(10 * counter.Frequency());
    dlg->SetProgress(25, QStringLiteral("NULL"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});
