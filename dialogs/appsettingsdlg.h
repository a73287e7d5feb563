#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class CVeskConf;
class QAbstractButton;

namespace Ui {
class CAppSettingsDlg;
}

// The four settings of a finished single measurement: the warning before an
// unsaved one is replaced, the automatic save, its folder and its file name
// template. Read when built; Ok checks and stores them, anything else
// stores nothing.
class CAppSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CAppSettingsDlg(CVeskConf *conf, QWidget *parent = nullptr);
    ~CAppSettingsDlg() override;

    // What is wrong with a folder and template before they are stored, or
    // empty when they may be stored. The template is a file name, so it may
    // not hold a path separator. With autosave on the folder must be given
    // and writable the way the automatic save uses it: place-holders filled
    // in, a relative folder under dataFolder, and only its last level made
    // when missing.
    // The template is also checked by CheckFileName with the longest name
    // of the templates in dataFolder's "templates" ("Default" at least).
    static QString CheckAutosave(bool autosave, const QString &folder, const QString &pattern,
                                 const QString &dataFolder);
    // What is wrong with a file name template, or empty when it may be
    // stored: a path separator, or a name too long for the file system
    // once "{n}" is templateName, "{d}" and "{t}" the date and time at their
    // full width, and the counter of a taken name and the suffix are added
    // (as "-9999.msr"). The save writes longer names beside it (its copy,
    // "." + name + ".saving." + six letters, the longest), so the name may
    // have kMaxNameBytes - kSaveCopyBytes in UTF-8. An empty template
    // stands for the default one.
    static QString CheckFileName(const QString &pattern, const QString &templateName);
    // What is wrong with a template name under the file name template in
    // force, by the same measure, or empty when it may be taken. A template
    // that names no file (no "{n}") takes any name.
    static QString CheckTemplateName(const QString &pattern, const QString &templateName);
    static constexpr int kMaxNameBytes = 255;
    static constexpr int kSaveCopyBytes = 15;

    // Asked on Ok when the automatic save's options were changed: true
    // refuses them (it says why), and nothing is stored.
    void SetAutosaveGuard(std::function<bool()> refused) { m_autosaveRefused = std::move(refused); }

    // For tests and the pictures.
    Ui::CAppSettingsDlg *Form() const { return ui.get(); }

private slots:
    void on_btnSelectFolder_clicked();
    void on_buttonBox_accepted();
    void on_buttonBox_clicked(QAbstractButton *button);

private:
    std::unique_ptr<Ui::CAppSettingsDlg> ui;
    CVeskConf *m_conf;
    std::function<bool()> m_autosaveRefused;
};
