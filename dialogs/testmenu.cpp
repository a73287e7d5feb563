/*
 * Connects the menu's buttons to slots of a receiver and, through a signal mapper, to the common
 * work of a press: beep, store a toggle, hide the menu. The dynamic properties "config" and
 * "hidemenu", set by the form, decide which button stores or hides. Open hands over the settings
 * and loads the toggles before showing the menu; until then a press stores nothing.
 */
#include "dialogs/testmenu.h"
#include "dialogs/testmenu_form.h"

#include "core/veskconf.h"
#include "dialogs/beeper.h"

#include <QPushButton>
#include <QVBoxLayout>

CTestMenu::CTestMenu(QWidget *parent, CBeeper *beeper, QObject *target)
    : QDialog(parent)
    , ui(std::make_unique<Ui::CTestMenu>())
    , m_beeper(beeper)
{
    ui->setupUi(this);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::accept);
    // The form does no automatic connection by slot name, so this line is what makes Cancel beep.
    connect(ui->btnCancel, &QPushButton::clicked, this, &CTestMenu::on_btnCancel_clicked);

    // "Reload Configuration" and Cancel stay off the mapper: they neither
    // beep here nor hide through it.
    for (QPushButton *b :
         {ui->btnMenu_1, ui->btnMenu_2, ui->btnMenu_3, ui->btnMenu_5, ui->btnMenu_6})
        AddButton(b);

    QObject *receiver = target ? target : parent;
    if (receiver) {
        // The mapper was connected first, so this button has already beeped and hidden the menu
        // when the receiver's slot runs. For button 2 it is the reverse: toggled is emitted before
        // clicked.
        connect(ui->btnMenu_1, SIGNAL(clicked()), receiver, SLOT(on_actionSetOrgSpec_triggered()));
        connect(ui->btnMenu_2, SIGNAL(toggled(bool)), receiver,
                SLOT(on_actionLightOnOff_toggled(bool)));
        connect(ui->btnMenu_3, SIGNAL(clicked()), receiver,
                SLOT(on_actionStartScreenTest_triggered()));
        connect(ui->btnMenu_4, SIGNAL(clicked()), receiver,
                SLOT(on_actionReload_Config_triggered()));
        connect(ui->btnMenu_5, SIGNAL(clicked()), receiver,
                SLOT(on_actionStart_Laser_Calibration_triggered()));
        connect(ui->btnMenu_6, SIGNAL(clicked()), receiver,
                SLOT(on_actionStart_Offset_Calibration_triggered()));
    }
    connect(&m_mapper, &QSignalMapper::mappedWidget, this, &CTestMenu::buttonClicked);
}

CTestMenu::~CTestMenu() = default;

void CTestMenu::AddButton(QPushButton *button)
{
    m_mapper.setMapping(button, button);
    // The overload without arguments finds the button through sender(), so the signal must come
    // from the mapped button itself.
    connect(button, &QPushButton::clicked, &m_mapper, qOverload<>(&QSignalMapper::map));
}

void CTestMenu::Open(CVeskConf *settings)
{
    // Kept after the call for buttonClicked, so the settings must outlive the menu's use.
    m_settings = settings;
    for (QObject *child : children()) {
        // The children include the layout; an object without the property yields an empty key and
        // is skipped.
        const QString key = child->property("config").toString();
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (key.isEmpty() || !button || !m_settings)
            continue;
        // A changed state runs the target's toggle slot but stores nothing.
        button->setChecked(m_settings->GetConfValue(key, true).toBool());
    }
    showFullScreen();
}

void CTestMenu::buttonClicked(QWidget *widget)
{
    if (m_beeper)
        m_beeper->Beep(0);
    if (!widget)
        return;
    const QString key = widget->property("config").toString();
    auto *button = qobject_cast<QAbstractButton *>(widget);
    // The state has already changed when clicked arrives: switching the light on stores true under
    // "LightOn".
    if (m_settings && !key.isEmpty() && button)
        m_settings->SetValue(key, button->isChecked(), true);
    // A missing property reads as false, so such a button leaves the menu open.
    if (widget->property("hidemenu").toBool())
        hide();
}

void CTestMenu::on_btnCancel_clicked()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
