/*
 * Connects the form's buttons to the menu's own handling and to the slots of a receiver. ShowMenu
 * supplies the settings, loads the stored toggles and shows the window; a click then goes through
 * the mapper to buttonClicked, which stores and hides, and after that to the receiver. Until
 * ShowMenu has run there are no settings, so a click stores nothing.
 */
#include "dialogs/menudlg.h"
#include "dialogs/menudlg_form.h"

#include "core/veskconf.h"
#include "dialogs/beeper.h"

#include <QPushButton>
#include <QVBoxLayout>

CMenuDlg::CMenuDlg(QWidget *parent, CBeeper *beeper, QObject *target)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CMenuDlg>())
    , m_beeper(beeper)
{
    ui->setupUi(this);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnMenu_4, &QPushButton::toggled, this, &CMenuDlg::on_btnMenu_4_toggled);
    connect(ui->btnCancel, &QPushButton::clicked, this, &CMenuDlg::on_btnCancel_clicked);

    QPushButton *const entries[] = {ui->btnMenu_1, ui->btnMenu_2, ui->btnMenu_3, ui->btnMenu_4,
                                    ui->btnMenu_5};
    // The mapper goes first, so the menu has beeped and hidden itself
    // before the target's slot runs.
    for (QPushButton *b : entries) {
        m_mapper.setMapping(b, b);
        connect(b, &QPushButton::clicked, &m_mapper, qOverload<>(&QSignalMapper::map));
    }
    connect(&m_mapper, &QSignalMapper::mappedWidget, this, &CMenuDlg::buttonClicked);

    QObject *receiver = target ? target : parent;
    if (!receiver)
        return;
    // Matched to entries by index, so both arrays must keep the same order and length. The names
    // are resolved at run time: a receiver lacking a slot gives a Qt warning, not a build error.
    const char *const targetSlots[] = {
        SLOT(on_actionMotorTest_triggered()), SLOT(on_actionSetLedRelay_triggered()),
        SLOT(on_actionTest_mode_triggered()), SLOT(on_actionPrintViaPC_triggered()),
        SLOT(on_actionSettings_triggered()),
    };
    for (int i = 0; i < 5; ++i)
        connect(entries[i], SIGNAL(clicked()), receiver, targetSlots[i]);
}

CMenuDlg::~CMenuDlg() = default;

void CMenuDlg::ShowMenu(CVeskConf *settings)
{
    m_settings = settings;
    for (QObject *child : children()) {
        const QString key = child->property("config").toString();
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (key.isEmpty() || !button || !m_settings)
            continue;
        // setChecked emits toggled but not clicked, so loading a value neither beeps nor writes it
        // back.
        button->setChecked(m_settings->GetConfValue(key, true).toBool());
    }
    // Read once per run: a change takes effect at the next start.
    if (m_settings && m_settings->IntSetting(EKey::AllowStepperTest) == 0)
        ui->btnMenu_1->hide();
    show();
}

void CMenuDlg::buttonClicked(QWidget *widget)
{
    if (m_beeper)
        m_beeper->Beep(0);
    const QString key = widget ? widget->property("config").toString() : QString();
    auto *button = qobject_cast<QAbstractButton *>(widget);
    // A checkable button has changed its state before clicked is emitted, so isChecked is already
    // the new value.
    if (m_settings && !key.isEmpty() && button)
        m_settings->SetValue(key, button->isChecked(), true);
    hide();
}

void CMenuDlg::on_btnMenu_4_toggled(bool) {}

void CMenuDlg::on_btnCancel_clicked()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
