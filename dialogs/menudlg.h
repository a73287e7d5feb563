#pragma once

#include <QDialog>
#include <QSignalMapper>
#include <memory>

class CBeeper;
class CVeskConf;

namespace Ui {
class CMenuDlg;
}

// The device's touch main menu: one column of large entries, shown without
// blocking. A press beeps, stores a configured toggle and hides the menu;
// then the target's slot of that entry does the work.
class CMenuDlg : public QDialog
{
    Q_OBJECT

public:
    // target receives the entries (the main window); it defaults to parent.
    CMenuDlg(QWidget *parent, CBeeper *beeper, QObject *target = nullptr);
    ~CMenuDlg() override;

    void ShowMenu(CVeskConf *settings);

    // For tests and the pictures.
    Ui::CMenuDlg *Form() const { return ui.get(); }

public slots:
    void buttonClicked(QWidget *widget);

private slots:
    void on_btnMenu_4_toggled(bool checked);
    void on_btnCancel_clicked();

private:
    std::unique_ptr<Ui::CMenuDlg> ui;
    CBeeper *m_beeper;
    CVeskConf *m_settings = nullptr;
    QSignalMapper m_mapper;
};
