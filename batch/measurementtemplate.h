#pragma once

#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QComboBox;
class QWidget;
class CTemplateEditorHost;

// The current measurement template (the scan settings of one kind of
// sample) and the operations on template files: one XML settings file per
// template in the template folder; "Default" is always offered. The main
// window owns one for its whole run. The store keeps every key of the file
// last loaded, so keys the record does not know (material colours,
// correction factors) survive a load and a save.
class CMeasurementTemplate
{
public:
    CMeasurementTemplate();

    // The template folder + "/" + name + ".xml".
    QString FilePath(const QString &name) const;
    // False when the file cannot be opened or is not a whole settings
    // document; the values and the store then stay as they were, but the
    // name is empty. "Default" without a file loads the keys' defaults.
    bool Load(const QString &name);
    // Puts the 15 values into the store and writes it. False, after a
    // warning naming the file, when it could not be written; the old file
    // then stays whole.
    bool Save(const QString &path);
    // An empty name becomes the record's name, then "Default"; name receives
    // the name used. A case variant of "Default" is refused with a warning.
    bool SaveNamed(QString &name);
    // The first "Template_<n>" (n = 1 .. 4999) without a file that no
    // batch of the batch folder names (in any letter case): a batch would
    // run the new template in place of the one it was made with. Empty when
    // none is left, and the caller refuses to create one.
    QString NewTemplateName() const;
    void Remove(const QString &name);
    QVariant Value(const QString &key, const QVariant &defaultValue) const;
    enum class ESetValue { Stored, TemplateGone, NotWritten };
    // save writes the record's template; a record without a name (no
    // template's values) writes nothing. A value never creates a template's
    // file ("Default" aside, which is offered without one): for a template
    // whose file has gone nothing is stored and TemplateGone comes back, for
    // the caller to tell. NotWritten: the write failed (warned).
    ESetValue SetValue(const QString &key, const QVariant &value, bool save);
    // Takes key out of the record and out of every template file of the
    // folder that holds it (a value that belonged to something now gone, a
    // dissolved group's colour). A file that cannot be read is left as it
    // is. False when a write failed (warned).
    bool RemoveFromAll(const QString &key);
    // Lists the folder's templates into combo ("Default" first) and keeps
    // nets as the identification nets the editor offers.
    void FillTemplateList(const QString &folder, QComboBox *combo, const QStringList &nets);
    // Seconds one scan of the template takes; 0 when its file is unreadable
    // or damaged. A line step below 1 counts as a single line.
    double EstimateDuration(const QString &name) const;
    // Correction factors per material name, kept in the template's file.
    // Saving never creates the file of a template other than "Default": the
    // factors of a template that has gone are refused with a warning.
    bool SaveCorrections(const QString &name, const QMap<QString, double> &corrections);
    // A stored factor that is not a finite number of at least 0 is not
    // taken (factor 1 applies) and the file stays as it is; tell names such
    // factors in a warning, and unusable, when given, receives their
    // material names.
    bool LoadCorrections(const QString &name, QMap<QString, double> &corrections, bool tell = true,
                         QStringList *unusable = nullptr) const;
    // A new template made from this record starts without correction
    // factors: they belong to the template they were set for.
    void ForgetCorrections();
    // Runs the template editor on name (parent: the main window); true when
    // the operator confirmed. name may come back renamed. A new name that a
    // batch of the batch folder names is asked about first, naming them.
    bool Edit(QString &name, QWidget *parent, CTemplateEditorHost *host);

    QString Name() const { return m_name; }
    QString Folder() const { return m_folder; }
    // The list as FillTemplateList made it.
    QStringList TemplateList() const { return m_templateList; }
    // The templates the folder holds now, "Default" first, as
    // FillTemplateList lists them; templates made or removed since count.
    QStringList HeldTemplates() const;
    QStringList NetList() const { return m_netList; }
    const QSettings::SettingsMap &Store() const { return m_store; }
    // Parent of the warnings about files that cannot be written (the main
    // window); Edit uses its own parent while it runs.
    void SetParentWindow(QWidget *parent) { m_parent = parent; }
    // The batch files whose template names a new name must not take
    // unasked; empty: none.
    void SetBatchFolder(const QString &folder) { m_batchFolder = folder; }
    QString BatchFolder() const { return m_batchFolder; }
    // The owner's words refusing a new name (one too long for the files
    // named after it), or empty when the name may be taken; the editor asks
    // it and stays open, before anything is asked or written.
    void SetNameCheck(std::function<QString(const QString &)> check)
    {
        m_nameCheck = std::move(check);
    }

    // The template's values, set directly by the owner.
    int scanValidation = 4;
    int lowLightLimit = 30;
    int highLightLimit = 300;
    int lightDistance = 120;
    int signalQuality = 60;
    int useSignalQuality = 0; // 0 ignore quality, 1 use as valid, 2 use as maximum
    int scanSpeed = 3;
    int recalPositionX = 6;
    int recalPositionY = 6;
    int startPositionX = 6;
    int startPositionY = 6;
    int endPositionX = 495;
    int endPositionY = 330;
    int scanlineStepX = 3;
    QString autoNet; // net to select at a start; empty keeps the current one

private:
    QStringList m_netList;
    QStringList m_templateList;
    QString m_name;
    QString m_folder;
    QString m_batchFolder;
    QSettings::SettingsMap m_store;
    QWidget *m_parent = nullptr;
    std::function<QString(const QString &)> m_nameCheck;
};
