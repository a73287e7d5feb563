#include "batch/editbatchdlg.h"

#include "batch/batchdefinition.h"
#include "batch/newbatchdlg.h"
#include "batch/settingsfiles.h"
#include "core/veskconf.h"
#include "core/xmlsettings.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"
#include "ui_editbatchdlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char *EditBatchBool(bool value)
{
    return value ? "true" : "false";
}

} // namespace

EditBatchDlg::EditBatchDlg(CBatchDefinition *definition, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::EditBatchDlg>())
    , m_definition(definition)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    ui->groupSummary->hide();
    ui->checkFoundOnly->hide();
    // The untitled group box below it starts 10 pixels down and would
    // take the clicks on the lower half of the check box.
    ui->checkCheckSaveScreenShot->raise();
}

EditBatchDlg::~EditBatchDlg() = default;

int EditBatchDlg::Run(CVeskConf *conf)
{
    m_ready = false;
    m_conf = conf;
    ListTemplates(m_definition->TemplateFolder());
    ListBatches(m_definition->BatchFolder());
    m_ready = true;

    const QString last = conf ? conf->Setting(EKey::LastSelectedBatch).toString() : QString();
    const int remembered = last.isEmpty() ? -1 : ui->batchListCtrl->findText(last);
    if (remembered >= 0 && remembered != ui->batchListCtrl->currentIndex()) {
        // The list's change selects it; once, so that its damage is told once.
        ui->batchListCtrl->setCurrentIndex(remembered);
    } else if (remembered >= 0) {
        SelectBatch(last);
    } else {
        // Nothing remembered, or a batch that is gone: the fields show the
        // entry the combo box shows, so that they are saved under its name.
        SelectBatch(ui->batchListCtrl->currentText());
    }
    return CUiServices::Current().Exec(this);
}

void EditBatchDlg::ListBatches(const QString &folder)
{
    ui->batchListCtrl->clear();
    ui->batchListCtrl->addItems(ListSettingsFiles(folder));
}

void EditBatchDlg::ListTemplates(const QString &folder)
{
    ui->avlTemplateList->clear();
    ui->avlTemplateList->addItems(ListSettingsFiles(folder));
}

bool EditBatchDlg::LoadBatch(const QString &name)
{
    QSettings::SettingsMap map;
    if (!IsSafeEntryName(name)
        || !CBatchDefinition::ReadBatchFile(m_definition->FilePath(name), map))
        return false;
    ShowBatch(map);
    return true;
}

void EditBatchDlg::ShowBatch(const QSettings::SettingsMap &map)
{
    const auto flag = [&map](const char *key) { return CBatchDefinition::BoolValue(map, key); };
    ui->editDestFolder->setText(SettingsValue(map, QLatin1String(BatchKey::DestFolder)).toString());
    ui->checkCheckSaveMeasurement->setChecked(flag(BatchKey::SaveMeasurement));
    ui->checkCheckSaveScreenShot->setChecked(flag(BatchKey::SaveScreenshot));
    ui->checkCheckSaveExcel->setChecked(flag(BatchKey::SaveExcel));
    ui->checkCreateCollection->setChecked(flag(BatchKey::CreateCollection));
    ui->checkPauseMessage->setChecked(flag(BatchKey::PauseMessage));
    m_storedPause = SettingsValue(map, QLatin1String(BatchKey::PauseText)).toString();
    ui->editPauseMessage->setText(m_storedPause.isEmpty() ? QLatin1String(kDefaultPauseText)
                                                          : m_storedPause);
    ui->checkInclTable->setChecked(flag(BatchKey::TableScreenshot));
    ui->checkFoundOnly->setChecked(flag(BatchKey::CollectionFoundOnly));

    // The entries the file lacks below its count are dropped: only the keys
    // it holds are visited. An entry whose template is gone stays until the
    // operator removes it (the batch stops there when it runs); it is shown
    // greyed, so that the save that follows every look keeps the batch
    // whole.
    ui->selTemplateList->clear();
    const QVector<int> held = HeldEntryIndices(map, QLatin1String(BatchKey::TemplatePrefix),
                                               {QString()}, CBatchDefinition::CountValue(map));
    for (const int i : held) {
        const QString name = SettingsValue(map, BatchKey::Template(i)).toString();
        auto *item = new QListWidgetItem(name, ui->selTemplateList);
        if (ui->avlTemplateList->findItems(name, Qt::MatchExactly | Qt::MatchCaseSensitive)
                .isEmpty()) {
            item->setForeground(palette().brush(QPalette::Disabled, QPalette::Text));
            item->setToolTip(tr("No template of this name is listed: the batch stops at this "
                                "entry."));
        }
    }
}

QSettings::SettingsMap EditBatchDlg::FieldsMap() const
{
    QSettings::SettingsMap map;
    const auto set = [&map](const char *key, const QVariant &value) {
        SetSettingsValue(map, QLatin1String(key), value);
    };
    set(BatchKey::DestFolder, ui->editDestFolder->text());
    set(BatchKey::SaveMeasurement, EditBatchBool(ui->checkCheckSaveMeasurement->isChecked()));
    set(BatchKey::SaveScreenshot, EditBatchBool(ui->checkCheckSaveScreenShot->isChecked()));
    set(BatchKey::TableScreenshot, EditBatchBool(ui->checkInclTable->isChecked()));
    set(BatchKey::SaveExcel, EditBatchBool(ui->checkCheckSaveExcel->isChecked()));
    // The text shown for a batch without one is the run's default, not an
    // edit.
    const QString pause = ui->editPauseMessage->text();
    set(BatchKey::PauseText,
        m_storedPause.isEmpty() && pause == QLatin1String(kDefaultPauseText) ? QString() : pause);
    set(BatchKey::PauseMessage, EditBatchBool(ui->checkPauseMessage->isChecked()));
    set(BatchKey::CreateCollection, EditBatchBool(ui->checkCreateCollection->isChecked()));
    set(BatchKey::CollectionFoundOnly, EditBatchBool(ui->checkFoundOnly->isChecked()));
    const int count = ui->selTemplateList->count();
    set(BatchKey::TemplateCount, QString::number(count));
    for (int i = 0; i < count; ++i)
        SetSettingsValue(map, BatchKey::Template(i), ui->selTemplateList->item(i)->text());
    return map;
}

bool EditBatchDlg::SaveBatch(const QString &name)
{
    const QString path = m_definition->FilePath(name);
    if (!IsSafeEntryName(name)) {
        ShowWarningBox(this, QString(),
                       tr("Unable to save the batch file %1!\n\n%2")
                           .arg(path, tr("The name is no file name of the batch folder.")),
                       QMessageBox::Ok);
        return false;
    }
    const QSettings::SettingsMap map = FieldsMap();
    QString error;
    if (SaveXmlSettings(map, path, &error)) {
        if (name == m_currentBatch) {
            m_shownMap = map;
            m_storedPause = SettingsValue(map, QLatin1String(BatchKey::PauseText)).toString();
            m_unreadable = false;
        }
        return true;
    }
    ShowWarningBox(this, QString(), tr("Unable to save the batch file %1!\n\n%2").arg(path, error),
                   QMessageBox::Ok);
    return false;
}

void EditBatchDlg::SelectBatch(const QString &name)
{
    if (!m_ready)
        return;
    StoreCurrent();
    m_currentBatch = name;
    m_unreadable = false;
    // Opening the editor on the remembered batch writes no settings file.
    if (!name.isEmpty() && m_conf && m_conf->Setting(EKey::LastSelectedBatch).toString() != name)
        m_conf->SetSetting(EKey::LastSelectedBatch, name);
    m_loaded = LoadBatch(name);
    if (!m_loaded && m_added.contains(name) && !QFile::exists(m_definition->FilePath(name))) {
        // A batch added in this run has no file yet. It starts blank when
        // the fields hold another batch's values; what was chosen in an
        // editor that showed no batch yet is its own.
        if (m_fieldsOfABatch)
            ShowBatch({});
        m_storedPause.clear();
        m_loaded = true;
    } else if (!m_loaded && IsSafeEntryName(name)) {
        ShowUnreadable(name);
        m_loaded = true;
    }
    m_fieldsOfABatch = m_fieldsOfABatch || m_loaded;
    m_shownMap = FieldsMap();
}

void EditBatchDlg::ShowUnreadable(const QString &name)
{
    const QString path = m_definition->FilePath(name);
    QSettings::SettingsMap partial;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        ReadXmlSettings(file, partial);
    ShowBatch(partial);
    m_unreadable = true;
    ShowWarningBox(this, QString(),
                   tr("The batch file %1 could not be read.\n\nThe fields show what could be "
                      "read of it. A change is saved as a repair only when you agree, and the "
                      "damaged file is then kept beside it.")
                       .arg(QDir::toNativeSeparators(path)),
                   QMessageBox::Ok);
}

bool EditBatchDlg::RepairAgreed(QString *movedTo)
{
    const QString path = m_definition->FilePath(m_currentBatch);
    const bool present = QFileInfo::exists(path) || QFileInfo(path).isSymLink();
    QString kept = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
        kept = path + QStringLiteral(".damaged.%1").arg(n);
    const QString question =
        present ? tr("The batch file %1 could not be read.\n\nSave the batch as shown, as a "
                     "repair? The damaged file is kept as %2.")
                      .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept))
                : tr("The batch file %1 could not be read and is gone.\n\nSave the batch as "
                     "shown?")
                      .arg(QDir::toNativeSeparators(path));
    if (ShowQuestionBox(this, QString(), question, QMessageBox::Yes | QMessageBox::No,
                        QMessageBox::No)
        != QMessageBox::Yes)
        return false;
    if (present && !QFile::rename(path, kept)) {
        ShowWarningBox(this, QString(),
                       tr("Unable to save the batch file %1!\n\nThe damaged file could not be "
                          "kept as %2.")
                           .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(kept)),
                       QMessageBox::Ok);
        return false;
    }
    if (present)
        *movedTo = kept;
    return true;
}

bool EditBatchDlg::StoreCurrent()
{
    if (m_currentBatch.isEmpty() || !m_loaded)
        return true;
    const bool fresh =
        m_added.contains(m_currentBatch) && !QFile::exists(m_definition->FilePath(m_currentBatch));
    // A batch only looked at (or started) keeps its file as it is.
    if (!fresh && FieldsMap() == m_shownMap)
        return true;
    QString kept;
    if (m_unreadable && !RepairAgreed(&kept))
        return false;
    if (SaveBatch(m_currentBatch))
        return true;
    // The repair could not be written: the damaged file goes back to its
    // name, so that the batch is still listed and nothing was replaced.
    if (!kept.isEmpty())
        QFile::rename(kept, m_definition->FilePath(m_currentBatch));
    return false;
}

bool EditBatchDlg::SaveShown()
{
    if (ui->batchListCtrl->currentText() == m_currentBatch)
        return StoreCurrent();
    return true;
}

void EditBatchDlg::on_btnAdd_clicked()
{
    NewBatchDlg dlg;
    while (CUiServices::Current().Exec(&dlg) == QDialog::Accepted) {
        const QString name = dlg.Name();
        if (!IsSafeEntryName(name)) {
            ShowInformationBox(this, QString(),
                               tr("Please enter a batch name that is not empty and holds no "
                                  "\"/\" or \"\\\" and is not \"..\"!"),
                               QMessageBox::Ok);
            continue;
        }
        if (ui->batchListCtrl->findText(name) >= 0) {
            ShowInformationBox(this, QString(), tr("Batch name already exits!"), QMessageBox::Ok);
            continue;
        }
        // Where letter case is folded both names are one file: the new
        // batch would be saved over the other one.
        const int variant = ui->batchListCtrl->findText(name, Qt::MatchFixedString);
        if (variant >= 0) {
            ShowInformationBox(this, QString(),
                               tr("\"%1\" differs from the batch \"%2\" only in letter case: "
                                  "both would be kept in one file.")
                                   .arg(name, ui->batchListCtrl->itemText(variant)),
                               QMessageBox::Ok);
            continue;
        }
        m_added.insert(name);
        ui->batchListCtrl->addItem(name);
        // The new batch is the one shown, so that what is typed next is
        // its own; the batch shown before is saved as it moves off.
        ui->batchListCtrl->setCurrentIndex(ui->batchListCtrl->count() - 1);
        return;
    }
}

void EditBatchDlg::on_btnRemove_clicked()
{
    const int index = ui->batchListCtrl->currentIndex();
    if (index < 0)
        return;
    const QString name = ui->batchListCtrl->currentText();
    m_definition->RemoveFile(name);
    m_added.remove(name);
    // The selection moves on next; the removed batch must not be saved again.
    m_currentBatch.clear();
    m_loaded = false;
    ui->batchListCtrl->removeItem(index);
}

void EditBatchDlg::on_btnAddTempl_clicked()
{
    for (const QListWidgetItem *item : ui->avlTemplateList->selectedItems())
        ui->selTemplateList->addItem(item->text());
}

void EditBatchDlg::on_btnRemoveTempl_clicked()
{
    qDeleteAll(ui->selTemplateList->selectedItems());
}

void EditBatchDlg::on_btnBrowseDest_clicked()
{
    const QString folder = CUiServices::Current().ExistingDirectory(
        this, tr("Select target folder for batch measurement results"), ui->editDestFolder->text());
    if (!folder.isEmpty())
        ui->editDestFolder->setText(folder);
}

void EditBatchDlg::on_batchListCtrl_currentIndexChanged(int index)
{
    SelectBatch(ui->batchListCtrl->itemText(index));
}

bool EditBatchDlg::HasNameToStart()
{
    if (IsSafeEntryName(ui->batchListCtrl->currentText()))
        return true;
    // Without a name there is no batch file to start from; the editor stays
    // open with the choices made, for the name to be added.
    ShowInformationBox(this, tr("Error"),
                       tr("The batch has no name. Please add a batch with a name "
                          "before starting it!"),
                       QMessageBox::Ok);
    return false;
}

void EditBatchDlg::on_btnStartBatch_clicked()
{
    if (!HasNameToStart())
        return;
    m_batchToStart = ui->batchListCtrl->currentText();
    // Not started on the stored values when the shown ones could not be kept.
    if (!SaveShown())
        return;
    const QString dest = ui->editDestFolder->text();
    if (dest.isEmpty()) {
        ShowInformationBox(this, tr("Error"), tr("Please enter a valid destination folder!"),
                           QMessageBox::Ok);
        return;
    }
    // A relative text would be taken against wherever the program was
    // started: the operator chooses a folder instead.
    if (QDir::isRelativePath(dest)) {
        ShowInformationBox(this, tr("Error"),
                           tr("The destination folder \"%1\" is no whole path: the results would "
                              "go wherever the program was started. Please choose the folder.")
                               .arg(dest),
                           QMessageBox::Ok);
        on_btnBrowseDest_clicked();
        return;
    }
    if (!QDir(dest).exists() && !QDir().mkdir(dest)) {
        ShowInformationBox(this, tr("Error"), tr("Unable to create destination folder!"),
                           QMessageBox::Ok);
        return;
    }
    done(1);
}

void EditBatchDlg::on_btnStartAreaCheck_clicked()
{
    if (!HasNameToStart())
        return;
    m_batchToStart = ui->batchListCtrl->currentText();
    if (!SaveShown())
        return;
    done(2);
}

void EditBatchDlg::on_btnClose_clicked()
{
    // The end of the dialog saves the shown batch.
    reject();
}

void EditBatchDlg::on_EditBatchDlg_finished(int)
{
    if (m_ready)
        StoreCurrent();
}
