// Operations the window already calls whose features are still to come.
// Each says what it waits for; none pretends to do its work.
#include "app/mainwindow.h"

#include "core/timersource.h"

void MainWindow::ReloadUserSamples() {}   // waits for the reference-spectrum controls
void MainWindow::InitPlsThresholds() {}   // waits for the reference-spectrum controls

bool MainWindow::FetchDefinitionFromDevice()
{
    return false; // waits for the net synchronisation dialog
}

void MainWindow::on_btnRemotePrint2_clicked() {}              // waits for the reports


CSpectrum *MainWindow::LiveSpectrum()
{
    return m_conf.workingSpectrum;
}

// The dialogs behind these menu entries are still to come.
void MainWindow::on_actionApplication_settings_triggered() {}
void MainWindow::on_actionCreate_spectra_table_triggered() {}
void MainWindow::on_actionSet_minimum_NIR_Value_triggered() {}
void MainWindow::on_actionAbout_Vesk_Software_triggered() {}
void MainWindow::on_actionUpdate_Firmware_triggered() {}
