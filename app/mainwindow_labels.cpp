// Info labels of the spectrum view and the window title.
#include "app/mainwindow.h"

#include "ui_mainwindow.h"
#include "view/spectrumwidget.h"

// SetText reports whether the label really changed. If it did not, the call ends before the
// repaint and the send, so setting the same text again costs neither.
void MainWindow::SetInfoText(int id, const QString &text, bool repaint, int timeoutMs)
{
    QSpectrumWidget *view = ui->spectralView;
    const bool changed = view->SetText(id, text, timeoutMs);
    if (!changed)
        return;
    if (repaint)
        view->RepaintInGuiThread();
    if (m_interfaceType == 0)
        SendInfoLabel(id, text, repaint, timeoutMs, 0);
}

void MainWindow::ShowInfoLabel(int id, bool visible)
{
    ui->spectralView->SetActive(id, visible);
    // Visibility goes out through the same call as a text: the last argument is 3 to show and 4 to
    // hide, where SetInfoText passes 0.
    if (m_interfaceType == 0)
        SendInfoLabel(id, QString(), false, 0, visible ? 3 : 4);
}

void MainWindow::ShowResultLabels(bool visible, bool reset)
{
    for (int id : {1, 2, 3, 7, 8, 4, 10, 14, 18, 19, 20})
        ShowInfoLabel(id, visible);
    if (reset)
        ResetInfoLabels();
}

void MainWindow::ResetSpectrumInfoLabels()
{
    const struct
    {
        int id;
        const char *text;
    } texts[] = {{1, "---"}, {2, ""},  {3, ""},   {8, ""},  {7, ""},  {6, ""},  {9, ""},
                 {4, "0"},   {5, "0%"}, {17, ""}, {15, ""}, {24, "0"}};
    for (const auto &t : texts)
        SetInfoText(t.id, QString::fromLatin1(t.text), false, 0);
}

void MainWindow::UpdateWindowTitle(const QString &name)
{
    QString shown = QStringLiteral("New Measurement");
    if (!name.isEmpty()) {
        shown = name;
        // Removes each occurrence, in any case: "Part7.MSR" is shown as "Part7".
        shown.remove(QStringLiteral(".msr"), Qt::CaseInsensitive);
        // Stored before the suffixes below are added, so they stay out of the name. An empty name
        // leaves the stored one as it was.
        m_shown.SetName(shown);
    }
    if (m_recompute.Partial())
        shown += tr(" (partial: recompute cancelled)");
    if (m_shown.Incomplete())
        shown += tr(" (incomplete)");
    setWindowTitle(QStringLiteral("Zerak Communication Module 3.3.6 -   ") + shown);
}
