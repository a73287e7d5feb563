#pragma once

#include <QList>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>

class QWidget;
class CMeasurementTemplate;
class CVeskConf;

// Keys of a batch file.
namespace BatchKey {
inline constexpr char DestFolder[] = "dest_folder";
inline constexpr char SaveMeasurement[] = "check_save_measurement";
inline constexpr char SaveScreenshot[] = "check_save_screenshot";
inline constexpr char TableScreenshot[] = "check_tablescreenshot";
inline constexpr char SaveExcel[] = "check_save_excel";
inline constexpr char CreateCollection[] = "check_create_collection";
inline constexpr char CollectionFoundOnly[] = "check_collection_foundonly";
inline constexpr char PauseMessage[] = "check_pause_message";
inline constexpr char PauseText[] = "pause_message";
inline constexpr char TemplateCount[] = "template_count";
inline constexpr char TemplatePrefix[] = "template_";
// "template_<index>".
QString Template(int index);
} // namespace BatchKey

// The pause text of a batch that has none of its own: shown by the editor
// and the run, never written into the file for it.
inline constexpr char kDefaultPauseText[] = "Click Ok to continue...";

// What the batch editor's start buttons ask of the main window.
class CBatchStarter
{
public:
    virtual ~CBatchStarter() = default;
    virtual void StartBatch(const QString &name, bool areaCheck) = 0;
};

// The current batch (an ordered list of templates and what to save of each
// job) and the operations on batch files: one XML settings file per batch
// in the batch folder. The main window owns one for its whole run. Every
// option the run reads comes from the store, which only Start loads.
class CBatchDefinition
{
public:
    CBatchDefinition();

    // The batch folder + "/" + name + ".xml".
    QString FilePath(const QString &name) const;
    // Deletes nothing for a name that is no plain file name of the folder.
    void RemoveFile(const QString &name);

    bool IsSaveMeasurement() const;
    bool IsSaveScreenshot() const;
    bool IsTableScreenshot() const;
    bool IsSaveExcel() const;
    bool IsCreateCollection() const;
    bool IsCollectionFoundOnly() const;
    bool IsPauseMessage() const;
    QString DestFolder() const;
    QString PauseMessage() const;
    int TemplateCount() const;
    // Empty outside 0 .. TemplateCount() - 1.
    QString TemplateName(int index) const;
    // counter + 1, then that entry's name.
    QString NextTemplateName(int &counter) const;

    // Estimates every entry's duration into the duration list; the total.
    double ComputeDurations(const CMeasurementTemplate &record);
    // -1.0 without a computed duration for index.
    double TemplateDuration(int index) const;
    double RemainingDuration(int index) const;

    void ResetRunning();
    // Loads the batch file and makes sure the destination folder exists;
    // sets the running or area-check flag (cleared by ResetRunning). A name
    // that is no plain file name of the batch folder fails like a missing
    // file.
    bool Start(const QString &name, bool areaCheck);
    // Runs the batch editor unless a batch runs; a start request goes to
    // starter.
    void Edit(QWidget *mainWindow, CBatchStarter *starter, const QString &batchFolder,
              const QString &templateFolder, CVeskConf *conf);

    bool Running() const { return m_running; }
    bool AreaCheckRunning() const { return m_areaCheckRunning; }
    QString BatchFolder() const { return m_batchFolder; }
    QString TemplateFolder() const { return m_templateFolder; }
    // The window's start sets both folders without the editor.
    void SetFolders(const QString &batchFolder, const QString &templateFolder);
    // Parent of Start's warning.
    void SetParentWindow(QWidget *parent) { m_parent = parent; }
    const QSettings::SettingsMap &Store() const { return m_store; }

    // How a batch file's values read: a boolean is false when empty, "0" or
    // "false" (any case), true otherwise; the count is a decimal number, 0
    // when the text is none.
    static bool BoolValue(const QSettings::SettingsMap &map, const char *key);
    static int CountValue(const QSettings::SettingsMap &map);
    // The count, but no more than the entries up to the first one the map
    // lacks: a run ends at that entry's empty name, and a file may claim
    // any count or hold a stray entry far out.
    static int HeldCountValue(const QSettings::SettingsMap &map);
    // Reads a batch file into map only when it is a whole settings
    // document; false (map untouched) when it cannot be opened or is damaged.
    static bool ReadBatchFile(const QString &path, QSettings::SettingsMap &map);
    // The template names the batch files of folder hold, each with the
    // batches that name it (in listing order): the entries a run reaches.
    // A file that cannot be read names none.
    static QMap<QString, QStringList> NamedTemplates(const QString &folder);

private:
    QString m_batchFolder;
    QString m_templateFolder;
    QWidget *m_parent = nullptr;
    bool m_running = false;
    bool m_areaCheckRunning = false;
    QList<double> m_durations;
    QSettings::SettingsMap m_store;
    // HeldCountValue of the store, taken when it is loaded.
    int m_templateCount = 0;
};
