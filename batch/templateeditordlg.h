#pragma once

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class CTemplateEditorHost;
class QSpinBox;

namespace Ui {
class QSettingsDlgPaldDesktop;
}

// Edits one measurement template: its name, net, light and quality limits,
// scan speed, line step and the three table positions. Holds its own copy
// of the values: the caller sets them, calls SetNetList and LoadValues, runs
// it and reads them back when it was accepted. It never touches a file.
class QSettingsDlgPaldDesktop : public QDialog
{
    Q_OBJECT

public:
    // host gives the table limits and the last reported table position; may
    // be null (default limits, position 0).
    QSettingsDlgPaldDesktop(const QString &initialName, QWidget *parent,
                            CTemplateEditorHost *host);
    ~QSettingsDlgPaldDesktop() override;

    // Appends nets to the net list after the items it holds.
    void SetNetList(const QStringList &nets);
    // Puts the values into the widgets and narrows the positions to the
    // table limits.
    void LoadValues();
    // The last reported table position in whole mm (truncated).
    void GetDevicePosition(int &x, int &y) const;

    // For tests and the pictures.
    Ui::QSettingsDlgPaldDesktop *Form() const { return ui.get(); }

    int scanValidation = 0;
    int lowLightLimit = 0;
    int highLightLimit = 0;
    int lightDistance = 0;
    int signalQuality = 0;
    int useSignalQuality = 0; // 0 ignore, 1 use as valid, 2 use as maximum
    int scanSpeed = 1;
    int recalPositionX = 0;
    int recalPositionY = 0;
    int startPositionX = 0;
    int startPositionY = 0;
    int endPositionX = 0;
    int endPositionY = 0;
    int scanlineStepX = 0;
    QString templateName; // as typed; set when the operator confirms
    QString autoNet;
    // The owner's words refusing a new name (one too long for the files
    // named after it), empty when it may be taken; asked by accept.
    std::function<QString(const QString &)> nameCheck;

public slots:
    // Refuses, with a message, a number field whose text is no value of its
    // range (a spin box keeps its last value then) or was no value when the
    // operator last typed in it and was put back by the spin box on leaving
    // or Enter, a scan area whose start lies beyond its end, a name that would leave the template folder while that
    // name is going to be used, and a new name nameCheck refuses; the
    // dialog then stays open with what was typed.
    void accept() override;

    void on_buttonBox_accepted();
    void on_btnGetRecalPos_clicked();
    void on_btnGetStartPos_clicked();
    void on_btnGetStopPos_clicked();

private:
    // Names the first number field, top to bottom, whose text is no value
    // in its range, or whose typed text was put back unnoticed, and puts the
    // focus there; false when there is none.
    bool RefuseUnfinishedNumber();
    // Names the first axis, X before Y, in which the scan area starts
    // beyond its end, and puts the focus on its start; false when there is
    // none.
    bool RefuseBackwardArea();

    // Number fields whose last typed text was no value, with the value then
    // in force.
    QHash<const QSpinBox *, int> m_unfinishedEdits;

    CTemplateEditorHost *m_host;
    QString m_initialName;
    std::unique_ptr<Ui::QSettingsDlgPaldDesktop> ui;
};
