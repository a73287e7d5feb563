// The template editor on a template being edited, and the batch status
// dialog during a run (three entries done, the fourth running) and during
// an area check.
#include "batch/batchdefinition.h"
#include "batch/batchstatusdlg.h"
#include "batch/measurementtemplate.h"
#include "batch/templateeditordlg.h"
#include "core/xmlsettings.h"
#include "tests/screens/screens.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>

namespace ZERAK_SCREEN_UNIT {

// Fills the dialog's public fields directly, then calls LoadValues last, once the fields and the
// net list are in place. The value of autoNet is spelled exactly like the second entry of that
// list, which begins with an empty one.
std::unique_ptr<QWidget> EditorShot()
{
    auto dlg = std::make_unique<QSettingsDlgPaldDesktop>(QStringLiteral("Line_A"), nullptr, nullptr);
    dlg->scanValidation = 4;
    dlg->lowLightLimit = 30;
    dlg->highLightLimit = 300;
    dlg->lightDistance = 120;
    dlg->signalQuality = 60;
    dlg->useSignalQuality = 1;
    dlg->scanSpeed = 3;
    dlg->recalPositionX = 6;
    dlg->recalPositionY = 6;
    dlg->startPositionX = 20;
    dlg->startPositionY = 15;
    dlg->endPositionX = 480;
    dlg->endPositionY = 320;
    dlg->scanlineStepX = 3;
    dlg->autoNet = QStringLiteral("Net PET");
    dlg->SetNetList({QString(), QStringLiteral("Net PET"), QStringLiteral("Net PP-PE")});
    dlg->LoadValues();
    return std::unique_ptr<QWidget>(std::move(dlg));
}

// The batch and its templates live as long as the dialog that shows them.
class CShotBatch : public QObject
{
public:
    // Builds the folders, two template files and a batch file, then starts the batch. The result
    // gathers in ok: each && stops at the first failure, so after a failed mkpath no file is saved
    // and Start is not called.
    explicit CShotBatch(QObject *parent)
        : QObject(parent)
    {
        const QString templates = dir.filePath(QStringLiteral("templates"));
        const QString batches = dir.filePath(QStringLiteral("batch"));
        ok = dir.isValid() && QDir().mkpath(templates) && QDir().mkpath(batches);
        record.FillTemplateList(templates, nullptr, {});
        batch.SetFolders(batches, templates);
        ok = ok
             && SaveXmlSettings({{QStringLiteral("end_position_y"), 120}},
                                record.FilePath(QStringLiteral("QTL")), nullptr)
             && SaveXmlSettings({}, record.FilePath(QStringLiteral("QBL")), nullptr);
        QSettings::SettingsMap map{{QStringLiteral("dest_folder"), dir.path()}};
        const QStringList entries{QStringLiteral("Default"), QStringLiteral("Default"),
                                  QStringLiteral("QTL"), QStringLiteral("QBL"), QStringLiteral("QBL")};
        // The count comes from the list itself, so five entries give 5 and the keys template_0 to
        // template_4.
        map.insert(QStringLiteral("template_count"), entries.size());
        for (int i = 0; i < entries.size(); ++i)
            map.insert(QStringLiteral("template_%1").arg(i), entries.at(i));
        ok = ok && SaveXmlSettings(map, batch.FilePath(QStringLiteral("Run")), nullptr)
             && batch.Start(QStringLiteral("Run"), false);
    }

    // Declared first and therefore destroyed last: the folder is still there while batch and
    // record are torn down.
    QTemporaryDir dir;
    CMeasurementTemplate record;
    CBatchDefinition batch;
    bool ok = false;
};

// Builds the status dialog for both screens. The batch is a child of the dialog, so Qt deletes it
// only after the dialog's own destructor has run. If the setup failed, a label with the reason is
// returned instead, since the callers need a window and not null.
std::unique_ptr<QWidget> StatusShot(bool areaCheck)
{
    auto dlg = std::make_unique<CBatchStatusDlg>();
    auto *shot = new CShotBatch(dlg.get());
    if (!shot->ok)
        return std::make_unique<QLabel>(QStringLiteral("no temporary batch folder"));
    dlg->Init(&shot->batch, &shot->record);
    // Runs over -1, 0, 1 and 2, so entries 0 to 2 are done and entry 3 is the current one.
    for (int i = -1; i < 3; ++i)
        dlg->MarkTemplateDone(i);
    dlg->SetCurrentTemplate(3);
    // Has to name the same template as the current entry: index 3 of the batch's list is QBL.
    shot->record.Load(QStringLiteral("QBL"));
    // A third of the way across the table.
    dlg->UpdateActiveEta(4400);
    // The two calls take opposite values: a run shows the time frame without the cancel button, an
    // area check the reverse.
    dlg->ShowTimeFrame(!areaCheck);
    dlg->ShowCancelButton(areaCheck, QString());
    return std::unique_ptr<QWidget>(std::move(dlg));
}

ZERAK_SCREEN("templateeditor", EditorShot);
// Registration only stores the lambda; each call builds a new dialog with its own temporary
// folder.
ZERAK_SCREEN("batchstatus_running", [] { return StatusShot(false); });
ZERAK_SCREEN("batchstatus_areacheck", [] { return StatusShot(true); });

} // namespace ZERAK_SCREEN_UNIT
