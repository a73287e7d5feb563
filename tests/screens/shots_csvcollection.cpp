/*
 * Registers one picture: a CSV collection dialog filled through its child widgets and handed over
 * as a plain QWidget.
 */
#include "batch/csvcollectiondlg.h"
#include "tests/screens/screens.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>

ZERAK_SCREEN("csvcollection_selected", [] {
    // Three job files of a batch chosen, a destination set, the Active
    // column included.
    auto dlg = std::make_unique<CCreateCsvCollectionTableDlg>();
    // The lookup matches both widget type and object name and yields null otherwise, so renaming a
    // widget in the dialog must be followed here.
    dlg->findChild<QListWidget *>(QStringLiteral("listCollection"))
        ->addItems({QStringLiteral("/home/operator/results/Lot 7(20260312-0815)-Default-1.csv"),
                    QStringLiteral("/home/operator/results/Lot 7(20260312-0815)-Default-2.csv"),
                    QStringLiteral("/home/operator/results/Lot 7(20260312-0815)-Default-3.csv")});
    dlg->findChild<QLineEdit *>(QStringLiteral("editDstFile"))
        ->setText(QStringLiteral("/home/operator/results/Lot 7 collection.csv"));
    dlg->findChild<QCheckBox *>(QStringLiteral("checkIncActiveCol"))->setChecked(true);
    return std::unique_ptr<QWidget>(std::move(dlg));
});
