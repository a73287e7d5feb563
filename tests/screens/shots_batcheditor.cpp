/*
 * Registers two screens of the batch dialogs: an editor filled from XML files written to a
 * temporary folder, and a small dialog with a name typed in. The editor's factory writes the
 * templates and batches first, gives the definition and the dialog their folders, then picks a
 * batch and a template row. The definition is static because the dialog gets its address and
 * outlives the factory call.
 */
#include "batch/batchdefinition.h"
#include "batch/editbatchdlg.h"
#include "batch/newbatchdlg.h"
#include "core/xmlsettings.h"
#include "tests/screens/screens.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>

ZERAK_SCREEN("batcheditor_loaded", [] {
    // Three templates, two batches; the second one shown, with a repeated
    // template and every option on.
    static CBatchDefinition definition;
    // Removed with its files when the factory returns, before the window is shown, so everything
    // read from disk has to be loaded by then.
    QTemporaryDir root;
    const QString batches = root.path() + QStringLiteral("/batch");
    const QString templates = root.path() + QStringLiteral("/templates");
    QDir().mkpath(batches);
    QDir().mkpath(templates);
    for (const char *name : {"Bottles PET", "Foils mixed", "Granulate fine"})
        SaveXmlSettings({}, templates + QLatin1Char('/') + name + ".xml", nullptr);
    SaveXmlSettings({{"dest_folder", "/tmp"}}, batches + "/Daily check.xml", nullptr);
    // template_count has to agree with the numbered keys: 3 goes with template_0 to template_2.
    SaveXmlSettings({{"dest_folder", "/home/operator/results/line 2"},
                     {"check_save_measurement", "true"},
                     {"check_save_screenshot", "true"},
                     {"check_tablescreenshot", "true"},
                     {"check_save_excel", "true"},
                     {"check_create_collection", "true"},
                     {"check_pause_message", "true"},
                     {"pause_message", "Put the next tray on the table"},
                     {"template_count", "3"},
                     {"template_0", "Bottles PET"},
                     {"template_1", "Foils mixed"},
                     {"template_2", "Bottles PET"}},
                    batches + "/Line 2 sorting.xml", nullptr);
    definition.SetFolders(batches, templates);

    auto dlg = std::make_unique<EditBatchDlg>(&definition);
    dlg->ListTemplates(templates);
    dlg->ListBatches(batches);
    // Index 1 and the name given to LoadBatch are meant to be the same batch; change them
    // together.
    dlg->findChild<QComboBox *>(QStringLiteral("batchListCtrl"))->setCurrentIndex(1);
    dlg->LoadBatch(QStringLiteral("Line 2 sorting"));
    dlg->findChild<QListWidget *>(QStringLiteral("avlTemplateList"))->setCurrentRow(1);
    return std::unique_ptr<QWidget>(std::move(dlg));
});

ZERAK_SCREEN("newbatchdlg", [] {
    auto dlg = std::make_unique<NewBatchDlg>();
    dlg->findChild<QLineEdit *>(QStringLiteral("editNewName"))
        ->setText(QStringLiteral("Line 3 sorting"));
    return std::unique_ptr<QWidget>(std::move(dlg));
});
