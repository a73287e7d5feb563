#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class CBatchDefinition;
class CMeasurementTemplate;

namespace Ui {
class CBatchStatusDlg;
}

// Follows a running batch: its entries (done green, running yellow, held
// for a missing template orange, skipped grey), the
// running template and two remaining-time estimates. The buttons only report
// the operator's wishes through the signals; the main window acts on them.
// Built once with the main window and shown modeless while a batch runs.
class CBatchStatusDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CBatchStatusDlg(QWidget *parent = nullptr);
    ~CBatchStatusDlg() override;

    // Lists the batch's entries and shows its total estimated time. Neither
    // is owned; record always describes the running template.
    void Init(CBatchDefinition *batch, CMeasurementTemplate *record);
    void MarkTemplateDone(int index);
    // A job that never ran (its template was not found): not marked done.
    void MarkTemplateSkipped(int index);
    // A job held because its template was not found: marked so, in colour
    // and words, until Next skips it or the batch stops.
    void MarkTemplateMissing(int index);
    void SetCurrentTemplate(int index);
    // position: the device x position of a measured spectrum (26.666 units
    // a millimetre).
    void UpdateActiveEta(int position);
    void ShowTimeFrame(bool visible);
    // An empty text keeps the button's text.
    void ShowCancelButton(bool visible, const QString &text);
    // A paused job: the pause button stays down and shows the start icon,
    // as the window's start action does while nothing measures.
    void SetPaused(bool paused);
    bool IsPaused() const { return m_paused; }

    // "aprox. <m>min" or "< <m+1>min".
    static QString FormatDuration(double seconds);
    // The seconds left of a scan of duration over startX .. endX (mm) at the
    // device position; the whole duration when the range is empty.
    static double ActiveEta(double duration, int position, int startX, int endX);

    // While a batch runs, Escape and the window's close leave the box on
    // show (its buttons are the only way to stop, hold or skip a job) and
    // ask the window instead.
    void SetKeepOpen(bool keep) { m_keepOpen = keep; }
    void reject() override;

    int CurrentTemplate() const { return m_current; }
    // For tests and the pictures.
    Ui::CBatchStatusDlg *Form() const { return ui.get(); }

signals:
    void CancelBatchStatus();
    void PlayNext();
    void Pause();
    void CloseAsked();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_btnCancel_clicked();
    void on_btnStop_clicked();
    void on_btnPause_clicked();
    void on_btnNext_clicked();

private:
    CBatchDefinition *m_batch = nullptr;
    CMeasurementTemplate *m_record = nullptr;
    int m_current = -1;
    bool m_paused = false;
    bool m_keepOpen = false;
    std::unique_ptr<Ui::CBatchStatusDlg> ui;
};
