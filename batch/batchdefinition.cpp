/*
 * Reads batch files and holds the one loaded batch that a run steps through. Start checks the
 * name, fills the store and the entry count from the file and then settles the destination folder;
 * the option getters and template names answer from that store. The durations are a separate list,
 * filled by ComputeDurations from the loaded entries, so Start has to come first. Edit runs the
 * editor and passes a start request to the starter instead of calling Start itself. The static
 * readers work on a map given to them and need no loaded batch.
 */
#include "batch/batchdefinition.h"

#include "batch/editbatchdlg.h"
#include "batch/measurementtemplate.h"
#include "batch/settingsfiles.h"
#include "core/xmlsettings.h"
#include "dialogs/messagebox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

QString BatchKey::Template(int index)
{
    return QLatin1String(BatchKey::TemplatePrefix) + QString::number(index);
}

CBatchDefinition::CBatchDefinition() = default;

// Only these exact texts count as false: "FALSE" is false, while "no", "00" or "0" with a space
// beside it is true.
bool CBatchDefinition::BoolValue(const QSettings::SettingsMap &map, const char *key)
{
    const QString text = SettingsValue(map, QLatin1String(key)).toString();
    return !(text.isEmpty() || text == QLatin1String("0")
             || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0);
}

int CBatchDefinition::CountValue(const QSettings::SettingsMap &map)
{
    bool ok = false;
    const int count =
        SettingsValue(map, QLatin1String(BatchKey::TemplateCount)).toString().toInt(&ok, 10);
    // Text such as "0x10" or a number beyond the int range gives 0, but a negative count passes
    // through unchanged.
    return ok ? count : 0;
}

// With a claimed count of 5 and the keys template_0, template_1 and template_3, the walk stops at
// the missing template_2 and gives 2.
int CBatchDefinition::HeldCountValue(const QSettings::SettingsMap &map)
{
    const int claimed = CountValue(map);
    if (claimed <= 0)
        return claimed;
    // Each step needs a key of its own, so the walk ends with the keys the
    // file holds; count < claimed keeps the step within the int range.
    int count = 0;
    while (count < claimed && SettingsContain(map, BatchKey::Template(count)))
        ++count;
    return count;
}

bool CBatchDefinition::ReadBatchFile(const QString &path, QSettings::SettingsMap &map)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The whole file is taken into memory so that the document check and the parser see the same
    // bytes.
    QByteArray content = file.readAll();
    file.close();
    if (!IsXmlSettingsDocument(content))
        return false;
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly);
    // Parsing goes into a local map, so a failure halfway leaves the caller's map as it was.
    QSettings::SettingsMap read;
    if (!ReadXmlSettings(buffer, read))
        return false;
    map = read;
    return true;
}

QMap<QString, QStringList> CBatchDefinition::NamedTemplates(const QString &folder)
{
    QMap<QString, QStringList> named;
    for (const QString &batch : ListSettingsFiles(folder)) {
        QSettings::SettingsMap map;
        if (!ReadBatchFile(SettingsFilePath(folder, batch), map))
            continue;
        const int count = HeldCountValue(map);
        for (int i = 0; i < count; ++i) {
            // The first mention of a template creates its empty list here; later files add to the
            // same list.
            QStringList &batches = named[SettingsValue(map, BatchKey::Template(i)).toString()];
            // A batch may run one template several times but is listed once for it.
            if (!batches.contains(batch))
                batches.append(batch);
        }
    }
    return named;
}

// Does not check the name; RemoveFile and Start test it with IsSafeEntryName before they use the
// path.
QString CBatchDefinition::FilePath(const QString &name) const
{
    return SettingsFilePath(m_batchFolder, name);
}

void CBatchDefinition::RemoveFile(const QString &name)
{
    // "../x" would delete a file outside the batch folder.
    if (IsSafeEntryName(name))
        QFile::remove(FilePath(name));
}

bool CBatchDefinition::IsSaveMeasurement() const
{
    return BoolValue(m_store, BatchKey::SaveMeasurement);
}

bool CBatchDefinition::IsSaveScreenshot() const
{
    return BoolValue(m_store, BatchKey::SaveScreenshot);
}

bool CBatchDefinition::IsTableScreenshot() const
{
    return BoolValue(m_store, BatchKey::TableScreenshot);
}

bool CBatchDefinition::IsSaveExcel() const
{
    return BoolValue(m_store, BatchKey::SaveExcel);
}

bool CBatchDefinition::IsCreateCollection() const
{
    return BoolValue(m_store, BatchKey::CreateCollection);
}

bool CBatchDefinition::IsCollectionFoundOnly() const
{
    return BoolValue(m_store, BatchKey::CollectionFoundOnly);
}

bool CBatchDefinition::IsPauseMessage() const
{
    return BoolValue(m_store, BatchKey::PauseMessage);
}

QString CBatchDefinition::DestFolder() const
{
    return SettingsValue(m_store, QLatin1String(BatchKey::DestFolder)).toString();
}

QString CBatchDefinition::PauseMessage() const
{
    return SettingsValue(m_store, QLatin1String(BatchKey::PauseText)).toString();
}

int CBatchDefinition::TemplateCount() const
{
    return m_templateCount;
}

QString CBatchDefinition::TemplateName(int index) const
{
    if (index < 0 || index >= TemplateCount())
        return QString();
    return SettingsValue(m_store, BatchKey::Template(index)).toString();
}

// The counter moves before the read, so a walk over all entries starts at -1. Past the last entry
// the counter still grows and the name is empty, which marks the end.
QString CBatchDefinition::NextTemplateName(int &counter) const
{
    ++counter;
    return TemplateName(counter);
}

double CBatchDefinition::ComputeDurations(const CMeasurementTemplate &record)
{
    // Emptied first, so that a repeated call does not append a second set behind the first and
    // shift entries against their indexes.
    m_durations.clear();
    double total = 0.0;
    const int count = TemplateCount();
    for (int i = 0; i < count; ++i) {
        const double duration = record.EstimateDuration(TemplateName(i));
        m_durations.append(duration);
        total += duration;
    }
    return total;
}

double CBatchDefinition::TemplateDuration(int index) const
{
    // The size check covers a loaded batch whose durations have not been computed yet.
    if (index < 0 || index >= TemplateCount() || index >= m_durations.size())
        return -1.0;
    return m_durations.at(index);
}

// Counts the entry at index in full: with durations 10, 20 and 30, index 1 gives 50. A valid index
// gives 0.0 while the duration list is empty.
double CBatchDefinition::RemainingDuration(int index) const
{
    if (index < 0 || index >= TemplateCount())
        return -1.0;
    double total = 0.0;
    for (int i = index; i < m_durations.size(); ++i)
        total += m_durations.at(i);
    return total;
}

void CBatchDefinition::ResetRunning()
{
    m_running = false;
    m_areaCheckRunning = false;
}

void CBatchDefinition::SetFolders(const QString &batchFolder, const QString &templateFolder)
{
    m_batchFolder = batchFolder;
    m_templateFolder = templateFolder;
}

// The flag is set before anything can fail and stays set when false is returned, so ResetRunning
// is needed after a failed start too. A refused name or file returns without a message, and leaves
// the earlier store and count in place; the folder failures show a warning here.
bool CBatchDefinition::Start(const QString &name, bool areaCheck)
{
    if (areaCheck)
        m_areaCheckRunning = true;
    else
        m_running = true;

    // A file cut short or damaged is refused whole: a batch run on half of
    // its entries or without its options would look like a finished one.
    if (!IsSafeEntryName(name) || !ReadBatchFile(FilePath(name), m_store))
        return false;
    m_templateCount = HeldCountValue(m_store);

    // An empty or relative folder would name the current directory.
    const QString dest = DestFolder();
    // An empty folder is let through here and ends at the general warning below.
    if (!dest.isEmpty() && QDir::isRelativePath(dest)) {
        ShowWarningBox(m_parent, QString(),
                       QStringLiteral("The batch's destination folder \"%1\" is no whole path: "
                                      "its files would go wherever the program was started. "
                                      "Choose the folder in the batch editor.")
                           .arg(dest),
                       QMessageBox::Ok);
        return false;
    }
    if (!dest.isEmpty()) {
        if (QDir(dest).exists())
            return true;
        // mkdir creates the last level only, so the parent of the destination must already exist.
        if (QDir().mkdir(dest))
            return true;
    }
    ShowWarningBox(m_parent, QString(),
                   QStringLiteral("Unable to create Batch target folder!\n\n") + dest,
                   QMessageBox::Ok);
    return false;
}

void CBatchDefinition::Edit(QWidget *mainWindow, CBatchStarter *starter, const QString &batchFolder,
                            const QString &templateFolder, CVeskConf *conf)
{
    if (m_running) {
        ShowInformationBox(
            mainWindow, QString(),
            QStringLiteral("Batch is currently running! Stop batch processing first."),
            QMessageBox::Ok);
        return;
    }
    if (m_areaCheckRunning) {
        ShowInformationBox(
            mainWindow, QString(),
            QStringLiteral("Batch area check is currently running! Stop batch area check first."),
            QMessageBox::Ok);
        return;
    }
    // Unlike the destination folder in Start, missing parent folders are created here as well.
    QDir().mkpath(batchFolder);
    // Kept after the editor closes, as the parent for warnings of a later Start.
    m_parent = mainWindow;
    m_batchFolder = batchFolder;
    m_templateFolder = templateFolder;

    EditBatchDlg dlg(this);
    const int result = dlg.Run(conf);
    // Result 1 asks for a measurement run and 2 for an area check; any other result starts
    // nothing. Without a starter the editor still runs, but a start request is dropped.
    if ((result == 1 || result == 2) && starter)
        starter->StartBatch(dlg.BatchToStart(), result == 2);
}
