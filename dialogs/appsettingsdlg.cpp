/*
 * Edits the settings of the automatic save and checks them before anything is stored. The
 * constructor copies the stored values into the form; on Ok the form is read back, CheckAutosave
 * looks at it, the guard is asked, and only then are the values written and the dialog closed. The
 * checks are static and return the message to show, so they also work without a dialog.
 * CheckFileName and CheckTemplateName share one measure, SavedNameBytes, and differ in which of
 * the two names the user is asked to shorten.
 */
#include "dialogs/appsettingsdlg.h"

#include "core/filedialogrules.h"
#include "core/settingskeys.h"
#include "core/veskconf.h"
#include "dialogs/uiservices.h"
#include "ui_appsettingsdlg.h"

#include <QDir>
#include <QFileInfo>

// The configuration is kept as a plain pointer and used again on Ok, so it must outlive the
// dialog.
CAppSettingsDlg::CAppSettingsDlg(CVeskConf *conf, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CAppSettingsDlg>())
    , m_conf(conf)
{
    ui->setupUi(this);
    ui->editDestFolder->setText(m_conf->TextSetting(EKey::AutosaveFolder));
    ui->editFileName->setText(m_conf->TextSetting(EKey::AutosaveFilename));
    ui->checkShowNotSavedMessage->setChecked(m_conf->BoolSetting(EKey::ShowSaveWarning));
    ui->checkAutosaveMeasurement->setChecked(m_conf->BoolSetting(EKey::AutosaveSingleMeasurement));
}

CAppSettingsDlg::~CAppSettingsDlg() = default;

namespace {

// The longest name of the templates in folder; "Default" is always offered.
QString LongestTemplateName(const QString &folder)
{
    QString longest = QStringLiteral("Default");
    // A missing folder gives an empty list, which leaves "Default" as the answer.
    const QStringList files =
        QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden);
    for (const QString &file : files) {
        // Drops the four characters of ".xml", which the filter guarantees are there.
        const QString name = file.chopped(4);
        // Lengths are compared in UTF-8 bytes because the limit counts bytes: "ä" is one character
        // but two bytes. On a tie the first name found stays.
        if (name.toUtf8().size() > longest.toUtf8().size())
            longest = name;
    }
    return longest;
}

QString PatternInForce(const QString &pattern)
{
    // An empty pattern is measured as the default one, so every check must go through here rather
    // than test the raw pattern.
    return pattern.isEmpty() ? SettingDefault(EKey::AutosaveFilename).toString() : pattern;
}

// The bytes of the longest name the automatic save gives a measurement.
int SavedNameBytes(const QString &pattern, const QString &templateName)
{
    QString name = PatternInForce(pattern);
    // The automatic save puts "_" for a separator in the template name: one
    // byte for one.
    name.replace(QStringLiteral("{n}"), templateName, Qt::CaseSensitive);
    name.replace(QStringLiteral("{d}"), QStringLiteral("yyyy-MM-dd"), Qt::CaseSensitive);
    name.replace(QStringLiteral("{t}"), QStringLiteral("hh-mm"), Qt::CaseSensitive);
    name += QStringLiteral("-9999.msr");
    return name.toUtf8().size();
}

} // namespace

QString CAppSettingsDlg::CheckTemplateName(const QString &pattern, const QString &templateName)
{
    const QString inForce = PatternInForce(pattern);
    const int bytes = SavedNameBytes(pattern, templateName);
    // 255 - 15 leaves 240 bytes for the name itself.
    const int most = kMaxNameBytes - kSaveCopyBytes;
    // Without "{n}" the template name is no part of the file name, so no other choice of it could
    // shorten the result.
    if (!inForce.contains(QLatin1String("{n}")) || bytes <= most)
        return QString();
    return tr("The template name \"%1\" is too long for the file name template \"%2\": a "
              "measurement saved automatically would be named with %3 bytes, and a file name "
              "may have at most %4. Please choose a shorter template name.")
        .arg(templateName, inForce, QString::number(bytes), QString::number(most));
}

QString CAppSettingsDlg::CheckFileName(const QString &pattern, const QString &templateName)
{
    if (pattern.contains(QLatin1Char('/')) || pattern.contains(QLatin1Char('\\')))
        return tr("The file name template may not contain \"/\" or \"\\\".");
    const bool named = PatternInForce(pattern).contains(QLatin1String("{n}"));
    const int bytes = SavedNameBytes(pattern, templateName);
    const int most = kMaxNameBytes - kSaveCopyBytes;
    if (bytes <= most)
        return QString();
    // One pass, so that a "%" in the template name stays as it is.
    if (named)
        return tr("The file name template makes file names too long: with the template \"%1\" "
                  "a saved measurement would be named with %2 bytes, and a file name may have "
                  "at most %3. Please shorten the file name template.")
            .arg(templateName, QString::number(bytes), QString::number(most));
    // Both values are numbers, so the second arg() cannot meet a place-holder brought in by the
    // first.
    return tr("The file name template makes file names too long: a saved measurement would be "
              "named with %1 bytes, and a file name may have at most %2. Please shorten the "
              "file name template.")
        .arg(bytes)
        .arg(most);
}

QString CAppSettingsDlg::CheckAutosave(bool autosave, const QString &folder, const QString &pattern,
                                       const QString &dataFolder)
{
    // With no data folder there are no templates to list, and "Default" alone is measured below.
    const QString templates =
        dataFolder.isEmpty() ? QString() : dataFolder + QStringLiteral("/templates");
    const QString problem =
        CheckFileName(pattern, templates.isEmpty() ? QStringLiteral("Default")
                                                   : LongestTemplateName(templates));
    // Comes before the autosave test because the pattern is stored even when autosave is off.
    if (!problem.isEmpty())
        return problem;
    if (!autosave)
        return QString();
    if (folder.isEmpty())
        return tr("Please select a destination folder");
    // Any name stands for the place-holders: they never hold a separator.
    QString dir = folder;
    for (const char *field : {"{n}", "{d}", "{t}"})
        dir.replace(QLatin1String(field), QStringLiteral("x"));
    // A relative folder without a data folder has nothing to start from; the empty path then
    // counts as not writable.
    if (QDir::isRelativePath(dir))
        dir = dataFolder.isEmpty() ? QString() : dataFolder + QLatin1Char('/') + dir;
    // cleanPath removes a trailing "/", without which absolutePath would answer the folder itself:
    // for "/data/out/" the parent must be "/data".
    const QFileInfo target(QDir::cleanPath(dir));
    const QFileInfo parent(target.absolutePath());
    // An existing target must be a writable directory, so a plain file of that name is refused. A
    // missing one needs an existing writable parent, as only the last level may be created:
    // "/data/a/b" fails while "/data/a" is missing.
    const bool writable = dir.isEmpty()     ? false
                          : target.exists() ? target.isDir() && target.isWritable()
                                            : parent.isDir() && parent.isWritable();
    if (!writable)
        return tr("The destination folder cannot be written:\n%1").arg(folder);
    return QString();
}

void CAppSettingsDlg::on_btnSelectFolder_clicked()
{
    const QString start =
        CFileDialogRules::StartFolder(ui->editDestFolder->text(), m_conf->ConfDir());
    const QString folder = CUiServices::Current().ExistingDirectory(
        this, tr("Select target folder for auto save measurement results"), start);
    // An empty answer means the choice was cancelled, and the folder typed so far stays.
    if (!folder.isEmpty())
        ui->editDestFolder->setText(folder);
}

void CAppSettingsDlg::on_buttonBox_accepted()
{
    const QString folder = ui->editDestFolder->text();
    const QString pattern = ui->editFileName->text();
    const QString problem = CheckAutosave(ui->checkAutosaveMeasurement->isChecked(), folder,
                                          pattern, m_conf->ConfDir());
    if (!problem.isEmpty()) {
        CUiServices::Current().MessageBox(QMessageBox::Warning, this, tr("WQM"), problem,
                                          QMessageBox::Ok, QMessageBox::NoButton);
        return;
    }
    const bool autosave = ui->checkAutosaveMeasurement->isChecked();
    // The save warning is not compared, so changing it alone never asks the guard.
    const bool changed = folder != m_conf->TextSetting(EKey::AutosaveFolder)
                         || pattern != m_conf->TextSetting(EKey::AutosaveFilename)
                         || autosave != m_conf->BoolSetting(EKey::AutosaveSingleMeasurement);
    // Asked before the first SetValue, so a refusal leaves all four settings as they were and the
    // dialog open. Without a guard set, nothing is refused.
    if (changed && m_autosaveRefused && m_autosaveRefused())
        return;
    m_conf->SetValue(QStringLiteral("autosave_folder"), folder, true);
    m_conf->SetValue(QStringLiteral("autosave_filename"), pattern, true);
    m_conf->SetValue(QStringLiteral("show_save_warning"), ui->checkShowNotSavedMessage->isChecked(),
                     true);
    m_conf->SetValue(QStringLiteral("autosave_single_measurement"),
                     ui->checkAutosaveMeasurement->isChecked(), true);
    accept();
}

void CAppSettingsDlg::on_buttonBox_clicked(QAbstractButton *) {}
