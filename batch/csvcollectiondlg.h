#pragma once

#include "batch/batchresultcol.h"
#include "batch/csvmerge.h"

#include <QDialog>
#include <QString>
#include <memory>

class CMaterialColorProvider;
class CMaterialDetectorBase;
class CStatisticWindow;
class CTemplateEditorHost;
class CVeskConf;

namespace Ui {
class CCreateCsvCollectionTableDlg;
}

// Collects measurement CSV files into one collection table and a
// "-stats.csv" statistics file, and shows the statistics of the last merge.
// Collect asks once before it replaces either file, unless the operator
// agreed already (the destination chooser asks about the file chosen) or
// the dialog wrote it itself.
//
// The main window opens it modally with its configuration: the options, the
// file list and the destination are read at construction and stored when the
// dialog is accepted, and the opener sets and reads back the two folders.
// The batch run builds one without parent and configuration and calls
// MergeFiles quietly; nothing is read or stored then.
class CCreateCsvCollectionTableDlg : public QDialog
{
    Q_OBJECT

public:
    // colors and detector are handed to the statistics window; both may be null.
    explicit CCreateCsvCollectionTableDlg(QWidget *parent = nullptr, CVeskConf *conf = nullptr,
                                          CMaterialColorProvider *colors = nullptr,
                                          CMaterialDetectorBase *detector = nullptr);
    ~CCreateCsvCollectionTableDlg() override;

    // Where the file chooser starts.
    QString SourceFolder() const { return m_lastSourceFolder; }
    void SetSourceFolder(const QString &folder) { m_lastSourceFolder = folder; }
    // Where the destination chooser starts while the destination is empty.
    QString DestinationFolder() const { return m_lastDestinationFolder; }
    void SetDestinationFolder(const QString &folder) { m_lastDestinationFolder = folder; }

    // Merges files into destination and its statistics file and refills the
    // result model. Unless quiet, every failure is shown naming the file and
    // the reason, and a complete merge is confirmed; quiet, the result is
    // the only report.
    SCsvMergeResult MergeFiles(const QStringList &files, const QString &destination,
                               bool includeHeader, bool firstHeaderOnly, bool includeActive,
                               bool quiet);

    CBatchResultCol *Model() { return &m_model; }
    // Set while the selection changed since the last complete merge.
    bool FilesChanged() const { return m_filesChanged; }
    // For tests and the pictures.
    Ui::CCreateCsvCollectionTableDlg *Form() const { return ui.get(); }
    CStatisticWindow *StatisticWindow() const { return m_statWindow.get(); }
    // Handed to the statistics window: asked before it writes correction
    // factors into a template.
    CTemplateEditorHost *templateHost = nullptr;

    // Closes the statistics window first, which stores the factors changed
    // in it as when it is closed on its own.
    void done(int result) override;

public slots:
    void on_btnSelectFiles_clicked();
    void on_btnClearSelection_clicked();
    void on_btnBrowsDestination_clicked();
    void on_btnCollect_clicked();
    void on_btnShowStats_clicked();
    void on_btnMerge_clicked();
    void on_CCreateCsvCollectionTableDlg_accepted();

private:
    QStringList SelectedFiles() const;
    void ReadSettings();
    // False when the operator declined to replace files already there.
    bool MayReplace(const QStringList &files, const QString &destination);
    // False when nothing was collected: the operator was told why, or kept
    // the files already there.
    bool Collect();

    QString m_lastSourceFolder;
    QString m_lastDestinationFolder;
    CBatchResultCol m_model;
    CVeskConf *m_conf;
    CMaterialColorProvider *m_colors;
    CMaterialDetectorBase *m_detector;
    bool m_filesChanged = false;
    // Files that may be replaced without asking, as absolute paths; a
    // statistics file only with the table it belongs to (two tables can
    // share one: the name leaves out every ".csv").
    QStringList m_mayReplace;
    std::unique_ptr<Ui::CCreateCsvCollectionTableDlg> ui;
    // Built on first showing; destroyed before the model it shows.
    std::unique_ptr<CStatisticWindow> m_statWindow;
};
