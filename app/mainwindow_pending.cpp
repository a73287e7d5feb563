// Operations the window already calls whose features are still to come.
// Each says what it waits for; none pretends to do its work.
#include "app/mainwindow.h"

#include "core/timersource.h"

CSpectrum *MainWindow::LiveSpectrum()
{
    return m_conf.workingSpectrum;
}

// The dialogs behind these menu entries are still to come.
void MainWindow::on_actionSettings_triggered() {}
void MainWindow::on_btnMenu_clicked() {}
void MainWindow::on_btnTestMenu_clicked() {}
