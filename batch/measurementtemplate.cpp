#include "batch/measurementtemplate.h"

#include "batch/batchdefinition.h"
#include "batch/batchnames.h"
#include "batch/settingsfiles.h"
#include "batch/templateeditordlg.h"
#include "batch/templatehost.h"
#include "core/fileguard.h"
#include "core/xmlsettings.h"
#include "dialogs/messagebox.h"
#include "dialogs/uiservices.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace {

const QString kTemplateDefaultName = QStringLiteral("Default");
const QString kTemplateCorrectionSection = QStringLiteral("correction/");
const QString kTemplateCorrectionCount = QStringLiteral("correction/count");
const QString kTemplateCorrectionPrefix = QStringLiteral("correction/correction_");

QString TemplateCorrectionKey(int index, const char *field)
{
    return kTemplateCorrectionPrefix + QString::number(index) + QLatin1Char('/')
           + QLatin1String(field);
}

enum class ETemplateRead { Read, Missing, Refused };

// Takes a template file only when it is a whole settings document, so that a
// truncated file is never half-loaded and then saved back cut short. map is
// replaced only on Read.
ETemplateRead ReadTemplateFile(const QString &path, QSettings::SettingsMap &map)
{
    QFile file(path);
    if (!file.exists())
        return ETemplateRead::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return ETemplateRead::Refused;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError || !IsXmlSettingsDocument(content))
        return ETemplateRead::Refused;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    QSettings::SettingsMap read;
    if (!ReadXmlSettings(buffer, read))
        return ETemplateRead::Refused;
    map = read;
    return ETemplateRead::Read;
}

int TemplateInt(const QSettings::SettingsMap &map, const char *key, int defaultValue)
{
    // A text that is not a whole number reads as 0.
    return SettingsValue(map, QLatin1String(key), defaultValue).toInt();
}

void TemplateWarn(QWidget *parent, const QString &text)
{
    ShowWarningBox(parent, QStringLiteral("WQM"), text, QMessageBox::Ok);
}

void TemplateWarnBadName(QWidget *parent, const QString &name)
{
    TemplateWarn(parent, QStringLiteral("\"%1\" is not a valid template name: a name must not be "
                                        "empty and must not contain \"/\" or \"\\\".")
                             .arg(name));
}

// True when no stored batch names the template, or the operator agreed to
// save it under that name all the same.
bool AcceptBatchesNaming(QWidget *parent, const CMeasurementTemplate &record,
                         const QString &name)
{
    if (record.BatchFolder().isEmpty())
        return true;
    // Compared as the proposed names are: a batch naming "line_a" runs a
    // template saved as "Line_A" where the file system folds case.
    const QString key = CBatchNames::TemplateNameKey(name);
    QStringList batches;
    const QMap<QString, QStringList> named =
        CBatchDefinition::NamedTemplates(record.BatchFolder());
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        if (CBatchNames::TemplateNameKey(it.key()) != key)
            continue;
        for (const QString &batch : it.value()) {
            if (!batches.contains(batch))
                batches.append(batch);
        }
    }
    // In the batch folder's order.
    std::stable_sort(batches.begin(), batches.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    if (batches.isEmpty())
        return true;
    QStringList quoted;
    for (const QString &batch : batches)
        quoted.append(QLatin1Char('"') + batch + QLatin1Char('"'));
    const QString text =
        batches.size() == 1
            ? QObject::tr("The batch %1 names a template \"%2\": it will run this template. "
                          "Do you want to save the template as \"%2\"?")
            : QObject::tr("The batches %1 name a template \"%2\": they will run this "
                          "template. Do you want to save the template as \"%2\"?");
    return ShowQuestionBox(parent, QStringLiteral("WQM"),
                           text.arg(quoted.join(QStringLiteral(", ")), name),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

bool TemplateWrite(QWidget *parent, const QSettings::SettingsMap &map, const QString &path)
{
    QString error;
    if (SaveXmlSettings(map, path, &error))
        return true;
    TemplateWarn(parent, QStringLiteral("The template could not be saved to %1 (%2).")
                             .arg(QDir::toNativeSeparators(path), error));
    return false;
}

// The values a template file gives the record, each key missing taking its
// default.
void TakeTemplateValues(CMeasurementTemplate &t, const QSettings::SettingsMap &map)
{
    t.scanValidation = TemplateInt(map, "scan_validation", 3);
    t.scanSpeed = TemplateInt(map, "scan_speed", 3);
    t.lowLightLimit = TemplateInt(map, "low_light_limit", 20);
    t.lightDistance = TemplateInt(map, "light_distance", 150);
    t.highLightLimit = TemplateInt(map, "high_light_limit", 300);
    t.signalQuality = TemplateInt(map, "signal_quality", 60);
    t.useSignalQuality = TemplateInt(map, "use_signal_quality", 0);
    t.recalPositionX = TemplateInt(map, "recal_position_x", 6);
    t.recalPositionY = TemplateInt(map, "recal_position_y", 6);
    t.startPositionX = TemplateInt(map, "start_position_x", 6);
    t.startPositionY = TemplateInt(map, "start_position_y", 6);
    t.endPositionX = TemplateInt(map, "end_position_x", 494);
    t.endPositionY = TemplateInt(map, "end_position_y", 331);
    t.scanlineStepX = TemplateInt(map, "scanline_step_x", 3);
    t.autoNet = SettingsValue(map, QStringLiteral("auto_net"), QString()).toString();
}

// What a damaged template file still holds: the keys its settings document
// closed before the damage; nothing of a file that is no settings document.
// False, with the reason, when the file cannot be read at all.
bool ReadDamagedTemplate(const QString &path, QSettings::SettingsMap &map, QString *error)
{
    map.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    QXmlStreamReader root(content);
    root.setNamespaceProcessing(false);
    while (!root.atEnd() && root.readNext() != QXmlStreamReader::StartElement) {
    }
    if (root.tokenType() != QXmlStreamReader::StartElement
        || root.qualifiedName() != QLatin1String("Settings"))
        return true;
    QBuffer buffer;
    buffer.setData(content);
    buffer.open(QIODevice::ReadOnly);
    ReadXmlSettings(buffer, map);
    return true;
}

// Where a damaged file is kept beside itself: "Q.xml.damaged", or
// "Q.xml.damaged.2" ... when earlier copies are kept there; empty when
// all of them are taken.
QString DamagedCopyPath(const QString &path)
{
    const QString first = path + QStringLiteral(".damaged");
    for (int i = 1; i < 1000; ++i) {
        const QString kept = i == 1 ? first : first + QLatin1Char('.') + QString::number(i);
        const QFileInfo info(kept);
        if (!info.exists() && !info.isSymLink())
            return kept;
    }
    return QString();
}

// Copies a damaged file to DamagedCopyPath; false with the reason.
bool KeepDamagedFile(const QString &path, QString *error)
{
    const QString kept = DamagedCopyPath(path);
    if (kept.isEmpty()) {
        *error = QStringLiteral("too many damaged copies are kept already");
        return false;
    }
    QFile file(path);
    if (file.copy(kept))
        return true;
    *error = file.errorString();
    return false;
}

} // namespace

CMeasurementTemplate::CMeasurementTemplate() = default;

QString CMeasurementTemplate::FilePath(const QString &name) const
{
    return SettingsFilePath(m_folder, name);
}

bool CMeasurementTemplate::Load(const QString &name)
{
    m_name.clear();
    if (!IsSafeEntryName(name))
        return false;
    QSettings::SettingsMap map;
    const ETemplateRead read = ReadTemplateFile(FilePath(name), map);
    // "Default" without a file is the keys' defaults, not whatever the
    // template before it left in force.
    if (read == ETemplateRead::Missing && name == kTemplateDefaultName)
        map.clear();
    else if (read != ETemplateRead::Read)
        return false;
    m_store = map;
    m_name = name;
    TakeTemplateValues(*this, m_store);
    return true;
}

bool CMeasurementTemplate::Save(const QString &path)
{
    const struct
    {
        const char *key;
        int value;
    } values[] = {
        {"scan_validation", scanValidation},   {"scan_speed", scanSpeed},
        {"low_light_limit", lowLightLimit},    {"light_distance", lightDistance},
        {"high_light_limit", highLightLimit},  {"signal_quality", signalQuality},
        {"use_signal_quality", useSignalQuality}, {"recal_position_x", recalPositionX},
        {"recal_position_y", recalPositionY},  {"start_position_x", startPositionX},
        {"start_position_y", startPositionY},  {"end_position_x", endPositionX},
        {"end_position_y", endPositionY},      {"scanline_step_x", scanlineStepX},
    };
    for (const auto &v : values)
        SetSettingsValue(m_store, QLatin1String(v.key), v.value);
    SetSettingsValue(m_store, QStringLiteral("auto_net"), autoNet);
    return TemplateWrite(m_parent, m_store, path);
}

bool CMeasurementTemplate::SaveNamed(QString &name)
{
    if (name.isEmpty())
        name = m_name;
    if (name.isEmpty())
        name = kTemplateDefaultName;
    if (!IsSafeEntryName(name)) {
        TemplateWarnBadName(m_parent, name);
        return false;
    }
    if (name != kTemplateDefaultName
        && name.compare(kTemplateDefaultName, Qt::CaseInsensitive) == 0) {
        TemplateWarn(m_parent, QStringLiteral("\"%1\" differs from \"Default\" only in letter "
                                              "case: the template list could not show it.")
                                   .arg(name));
        return false;
    }
    return Save(FilePath(name));
}

QString CMeasurementTemplate::NewTemplateName() const
{
    // Compared as the typed names are, without letter case.
    QSet<QString> named;
    if (!m_batchFolder.isEmpty()) {
        const QStringList names = CBatchDefinition::NamedTemplates(m_batchFolder).keys();
        for (const QString &name : names)
            named.insert(CBatchNames::TemplateNameKey(name));
    }
    for (unsigned i = 1; i <= 4999; ++i) {
        const QString name = QStringLiteral("Template_%1").arg(i);
        if (!QFileInfo::exists(FilePath(name))
            && !named.contains(CBatchNames::TemplateNameKey(name)))
            return name;
    }
    return QString();
}

void CMeasurementTemplate::Remove(const QString &name)
{
    if (IsSafeEntryName(name))
        QFile::remove(FilePath(name));
}

QVariant CMeasurementTemplate::Value(const QString &key, const QVariant &defaultValue) const
{
    return SettingsValue(m_store, key, defaultValue);
}

CMeasurementTemplate::ESetValue CMeasurementTemplate::SetValue(const QString &key,
                                                              const QVariant &value, bool save)
{
    // A record that holds no template's values (a file that could not be
    // read) is no template's to write.
    const bool write = save && !m_name.isEmpty();
    // The value alone would bring back a template that was removed or
    // renamed, and a batch naming it would run it again.
    if (write && m_name != kTemplateDefaultName && !CFileOps::Current().Exists(FilePath(m_name)))
        return ESetValue::TemplateGone;
    SetSettingsValue(m_store, key, value);
    if (!write)
        return ESetValue::Stored;
    QString name;
    return SaveNamed(name) ? ESetValue::Stored : ESetValue::NotWritten;
}

void CMeasurementTemplate::ForgetCorrections()
{
    for (auto it = m_store.begin(); it != m_store.end();) {
        if (it.key().startsWith(kTemplateCorrectionSection))
            it = m_store.erase(it);
        else
            ++it;
    }
}

bool CMeasurementTemplate::RemoveFromAll(const QString &key)
{
    // The record too: its next save writes it whole.
    RemoveSetting(m_store, key);
    bool written = true;
    for (const QString &name : HeldTemplates()) {
        QSettings::SettingsMap map;
        if (!IsSafeEntryName(name) || ReadTemplateFile(FilePath(name), map) != ETemplateRead::Read
            || !SettingsValue(map, key, QVariant()).isValid())
            continue;
        RemoveSetting(map, key);
        written = TemplateWrite(m_parent, map, FilePath(name)) && written;
    }
    return written;
}

void CMeasurementTemplate::FillTemplateList(const QString &folder, QComboBox *combo,
                                            const QStringList &nets)
{
    m_folder = folder;
    if (combo)
        combo->clear();
    m_templateList = HeldTemplates();
    if (combo)
        combo->addItems(m_templateList);
    m_netList = nets;
}

QStringList CMeasurementTemplate::HeldTemplates() const
{
    QStringList names{kTemplateDefaultName};
    for (const QString &name : ListSettingsFiles(m_folder)) {
        if (name.compare(kTemplateDefaultName, Qt::CaseInsensitive) != 0)
            names.append(name);
    }
    return names;
}

double CMeasurementTemplate::EstimateDuration(const QString &name) const
{
    int startX = startPositionX;
    int startY = startPositionY;
    int endX = endPositionX;
    int endY = endPositionY;
    int step = scanlineStepX;
    if (!name.isEmpty() && name != m_name) {
        QSettings::SettingsMap map;
        if (!IsSafeEntryName(name) || ReadTemplateFile(FilePath(name), map) != ETemplateRead::Read)
            return 0.0;
        startX = TemplateInt(map, "start_position_x", 6);
        startY = TemplateInt(map, "start_position_y", 6);
        endX = TemplateInt(map, "end_position_x", 494);
        endY = TemplateInt(map, "end_position_y", 331);
        step = TemplateInt(map, "scanline_step_x", 3);
    }
    // A line step below 1 (only a hand-edited file holds one) scans a single
    // line rather than dividing by zero.
    long long lines = 1;
    if (step > 0) {
        const long long q = (static_cast<long long>(endX) - startX) / (2LL * step);
        lines = 2 * q + 1;
    }
    const double h = (static_cast<double>(endY) - startY) / 10.0 - 2.0;
    const double perLine = h > 0 ? 0.149 * h + 1.176 : 1.176;
    return perLine * static_cast<double>(lines) + 36.0;
}

bool CMeasurementTemplate::SaveCorrections(const QString &name,
                                           const QMap<QString, double> &corrections)
{
    if (!IsSafeEntryName(name)) {
        TemplateWarnBadName(m_parent, name);
        return false;
    }
    const QString path = FilePath(name);
    QSettings::SettingsMap map;
    const ETemplateRead read = ReadTemplateFile(path, map);
    // The factors alone would bring back a template that was removed or
    // renamed, and a batch would run it. "Default" is offered without a
    // file, and a file of factors alone loads as it does without one.
    if (read == ETemplateRead::Missing && name != kTemplateDefaultName) {
        TemplateWarn(m_parent, QStringLiteral("The correction factors were not saved: the "
                                              "template \"%1\" does not exist any more.")
                                   .arg(name));
        return false;
    }
    if (read == ETemplateRead::Refused) {
        // Writing the factors alone over it would lose the rest of the file.
        TemplateWarn(m_parent, QStringLiteral("The correction factors were not saved: %1 cannot "
                                              "be read or is damaged.")
                                   .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    QSettings::SettingsMap written;
    int i = 0;
    for (auto it = corrections.constBegin(); it != corrections.constEnd(); ++it, ++i) {
        SetSettingsValue(written, TemplateCorrectionKey(i, "material"), it.key());
        SetSettingsValue(written, TemplateCorrectionKey(i, "correct"), it.value());
    }
    SetSettingsValue(written, kTemplateCorrectionCount, corrections.size());
    for (auto it = written.constBegin(); it != written.constEnd(); ++it)
        map.insert(it.key(), it.value());
    if (!TemplateWrite(m_parent, map, path))
        return false;
    // The loaded template's store is written whole by its next save; without
    // the new factors that save would bring the old ones back.
    if (name == m_name) {
        for (auto it = written.constBegin(); it != written.constEnd(); ++it)
            m_store.insert(it.key(), it.value());
    }
    return true;
}

bool CMeasurementTemplate::LoadCorrections(const QString &name, QMap<QString, double> &corrections,
                                           bool tell, QStringList *unusableTypes) const
{
    corrections.clear();
    if (unusableTypes)
        unusableTypes->clear();
    QSettings::SettingsMap map;
    if (!IsSafeEntryName(name) || ReadTemplateFile(FilePath(name), map) != ETemplateRead::Read)
        return false;
    const int count = SettingsValue(map, kTemplateCorrectionCount, 0).toInt();
    // Only the entries the file holds are visited. Every entry it lacks
    // below the count reads as material "0" with factor 1.0, so one such
    // entry per gap stands for all of them: the later ones overwrite the
    // earlier ones, as in the entries' own order.
    const auto missing = [&corrections]() { corrections.insert(QStringLiteral("0"), 1.0); };
    QStringList unusable;
    QStringList unusableMaterials;
    int next = 0; // the first entry not visited yet
    const QVector<int> held = HeldEntryIndices(
        map, kTemplateCorrectionPrefix, {QStringLiteral("/material"), QStringLiteral("/correct")},
        count);
    for (const int i : held) {
        if (i > next)
            missing();
        const QString material =
            SettingsValue(map, TemplateCorrectionKey(i, "material"), QStringLiteral("0")).toString();
        const QVariant stored = SettingsValue(map, TemplateCorrectionKey(i, "correct"), 1.0);
        bool ok = false;
        const double factor = stored.toDouble(&ok);
        // A factor below 0, or not a number at all, would turn every share
        // of the statistics: it is left out, so factor 1 applies, and the
        // file stays as it is.
        if (ok && std::isfinite(factor) && factor >= 0.0) {
            corrections.insert(material, factor + 0.0);
        } else {
            corrections.remove(material);
            unusable << QStringLiteral("%1 \"%2\"").arg(material, stored.toString());
            unusableMaterials << material;
        }
        next = i + 1; // i < count: no overflow
    }
    if (next < count)
        missing();
    // A later usable entry of the material is the one in force.
    if (unusableTypes) {
        for (const QString &material : qAsConst(unusableMaterials))
            if (!corrections.contains(material) && !unusableTypes->contains(material))
                unusableTypes->append(material);
    }
    if (tell && !unusable.isEmpty())
        TemplateWarn(m_parent, QStringLiteral("The template \"%1\" holds correction factors that are "
                                              "not numbers of at least 0: %2. They are not used: "
                                              "the factor 1 applies to those types.")
                                   .arg(name, unusable.join(QStringLiteral(", "))));
    return true;
}

bool CMeasurementTemplate::Edit(QString &name, QWidget *parent, CTemplateEditorHost *host)
{
    QSettingsDlgPaldDesktop dlg(name, parent, host);
    QWidget *const boxParent = parent ? parent : m_parent;
    // A damaged file is repaired from what it still holds and the keys'
    // defaults: the values in force are another template's, and saving them
    // under this name would copy that one's colours and factors into it.
    QString damaged;
    if (!name.isEmpty() && !Load(name) && IsSafeEntryName(name)
        && QFileInfo::exists(FilePath(name))) {
        damaged = FilePath(name);
        QSettings::SettingsMap readable;
        QString error;
        if (!ReadDamagedTemplate(damaged, readable, &error)) {
            TemplateWarn(boxParent, QStringLiteral("The template \"%1\" cannot be read (%2); "
                                                   "it was left as it is.")
                                        .arg(name, error));
            return false;
        }
        m_store = readable;
        TakeTemplateValues(*this, m_store);
        ShowInformationBox(boxParent, QStringLiteral("WQM"),
                           QStringLiteral("The template \"%1\" is damaged: the editor shows "
                                          "what could be read of it and the default values for "
                                          "the rest. When you confirm, the damaged file is "
                                          "kept as %2.")
                               .arg(name, QDir::toNativeSeparators(DamagedCopyPath(damaged))),
                           QMessageBox::Ok);
    }

    dlg.scanValidation = scanValidation;
    dlg.lowLightLimit = lowLightLimit;
    dlg.highLightLimit = highLightLimit;
    dlg.lightDistance = lightDistance;
    dlg.signalQuality = signalQuality;
    dlg.useSignalQuality = useSignalQuality;
    dlg.scanSpeed = scanSpeed;
    dlg.recalPositionX = recalPositionX;
    dlg.recalPositionY = recalPositionY;
    dlg.startPositionX = startPositionX;
    dlg.startPositionY = startPositionY;
    dlg.endPositionX = endPositionX;
    dlg.endPositionY = endPositionY;
    dlg.scanlineStepX = scanlineStepX;
    dlg.autoNet = autoNet;
    dlg.SetNetList(m_netList);
    dlg.LoadValues();
    dlg.nameCheck = m_nameCheck;

    CFileOps &ops = CFileOps::Current();
    // A new template's name was free when it was proposed; another window
    // may save a template of that name while this editor is open.
    const bool existedAtOpen = !name.isEmpty() && IsSafeEntryName(name) && ops.Exists(FilePath(name));
    if (CUiServices::Current().Exec(&dlg) != QDialog::Accepted)
        return false;
    // A name another template holds would replace that template's file:
    // asked first, and No changes neither a file nor the record. "Default"
    // ignores a typed name.
    const bool renamed =
        !name.isEmpty() && name != kTemplateDefaultName && dlg.templateName != name;
    // Where letter case is folded, a name differing only in case is this
    // template's own file: it is renamed, not replaced and then removed.
    const QString &typed = dlg.templateName;
    const bool caseOnly = renamed && IsSafeEntryName(name) && IsSafeEntryName(typed)
                          && typed.compare(name, Qt::CaseInsensitive) == 0
                          && typed.compare(kTemplateDefaultName, Qt::CaseInsensitive) != 0
                          && ops.SameFile(FilePath(name), FilePath(typed));
    const bool appeared = !renamed && !existedAtOpen && !name.isEmpty() && IsSafeEntryName(name)
                          && ops.Exists(FilePath(name));
    const QString replaced = renamed ? dlg.templateName : name;
    if (((renamed && !caseOnly && IsSafeEntryName(dlg.templateName)
          && ops.Exists(FilePath(dlg.templateName)))
         || appeared)
        && ShowQuestionBox(parent ? parent : m_parent, QStringLiteral("WQM"),
                           QObject::tr("The template \"%1\" exists already. Do you want to "
                                       "replace it?")
                               .arg(replaced),
                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               != QMessageBox::Yes)
        return false;
    // A new name that a stored batch names would make the batch run this
    // template in place of the one it was made with: the operator is told
    // which batches before anything is written.
    const QString target = renamed ? dlg.templateName : name;
    const bool newName = renamed
                         || (!name.isEmpty() && name != kTemplateDefaultName
                             && !QFileInfo::exists(FilePath(name)));
    if (newName && IsSafeEntryName(target)
        && !AcceptBatchesNaming(parent ? parent : m_parent, *this, target))
        return false;
    // The dialog and the question let events in: whatever the host has
    // begun since may forbid the change, and then nothing is written.
    if (host && host->RefuseTemplateChange())
        return false;
    // Kept before the repair replaces it or a rename removes it.
    if (!damaged.isEmpty()) {
        QString error;
        if (!KeepDamagedFile(damaged, &error)) {
            TemplateWarn(boxParent, QStringLiteral("The damaged template %1 could not be kept "
                                                   "(%2): nothing was saved.")
                                        .arg(QDir::toNativeSeparators(damaged), error));
            return false;
        }
    }

    scanValidation = dlg.scanValidation;
    lowLightLimit = dlg.lowLightLimit;
    highLightLimit = dlg.highLightLimit;
    lightDistance = dlg.lightDistance;
    signalQuality = dlg.signalQuality;
    useSignalQuality = dlg.useSignalQuality;
    scanSpeed = dlg.scanSpeed;
    recalPositionX = dlg.recalPositionX;
    recalPositionY = dlg.recalPositionY;
    startPositionX = dlg.startPositionX;
    startPositionY = dlg.startPositionY;
    endPositionX = dlg.endPositionX;
    endPositionY = dlg.endPositionY;
    scanlineStepX = dlg.scanlineStepX;
    autoNet = dlg.autoNet;

    if (name.isEmpty())
        return true;

    QWidget *const oldParent = m_parent;
    if (parent)
        m_parent = parent;
    // The editor refuses a name outside the folder already; SaveNamed warns
    // again for a caller that filled the dialog another way.
    QString used = caseOnly ? name : target;
    const bool saved = !target.isEmpty() && SaveNamed(used);
    if (target.isEmpty())
        TemplateWarnBadName(m_parent, target);
    if (saved && caseOnly) {
        QString error;
        if (ops.Rename(FilePath(name), FilePath(target), &error))
            used = target;
        else
            TemplateWarn(m_parent, QStringLiteral("The template was saved as \"%1\" but could "
                                                  "not be renamed to \"%2\" (%3).")
                                       .arg(name, target, error));
    }
    m_parent = oldParent;
    if (!saved)
        return false;
    // The old file goes only once the new one is whole on disk; a file
    // renamed in place has no old one.
    if (used != name) {
        if (!caseOnly)
            Remove(name);
        name = used;
    }
    return true;
}
