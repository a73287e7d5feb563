/*
 * Assigns materials or user groups to LED/relay outputs through ten touch buttons. EditAssignments
 * lends the dialog the GPIO, the materials and the configuration for one modal run. UpdateButtons
 * stores each output's name in the "rel" property of its button, and buttonClicked finds the
 * output again by that name. The state of btnPlsNet decides whether a click opens the group editor
 * or the material selection, and a confirmed choice is saved at once. One signal mapper serves the
 * output buttons, a second one the buttons that just need a beep.
 */
#include "dialogs/editledrelaydlg.h"
#include "dialogs/editledrelaydlg_form.h"

#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/screenmessage.h"
#include "dialogs/sortselectdlg.h"
#include "dialogs/uiservices.h"
#include "dialogs/usergroupedits.h"
#include "hardware/beaglegpio.h"

#include <QDialogButtonBox>

CEditLedRelayDlg::CEditLedRelayDlg(const QString &folder, QWidget *parent, CBeeper *beeper)
    : QDialog(parent)
    , m_folder(folder)
    , m_beeper(beeper)
    , ui(std::make_unique<Ui::CEditLedRelayDlg>())
{
    ui->setupUi(this);
    // OK and ESC close first; their mapper then beeps.
    connect(ui->btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnEsc, &QPushButton::clicked, this, &QDialog::reject);
    // The form does not connect slots by name, so the on_ slots are connected here. Doing both
    // would run each of them twice per click.
    connect(ui->btnClear, &QPushButton::clicked, this, &CEditLedRelayDlg::on_btnClear_clicked);
    connect(ui->btnOn, &QPushButton::clicked, this, &CEditLedRelayDlg::on_btnOn_clicked);
    connect(ui->btnPlsNet, &QPushButton::clicked, this, &CEditLedRelayDlg::on_btnPlsNet_clicked);

    // The order matters: the button at index i shows the output at index i.
    for (CRelaisBtn *b : {ui->btnLed_1, ui->btnLed_2, ui->btnLed_3, ui->btnLed_4, ui->btnLed_5,
                          ui->btnLed_6, ui->btnLed_7, ui->btnLed_8, ui->btnLed_9, ui->btnLed_10})
        AddButton(b, false);
    AddButton(ui->btnOk, true);
    AddButton(ui->btnEsc, true);
    connect(&m_clickMapper, &QSignalMapper::mappedWidget, this, &CEditLedRelayDlg::buttonClicked);
    connect(&m_beepMapper, &QSignalMapper::mappedWidget, this,
            &CEditLedRelayDlg::buttonClickedBeep);
}

CEditLedRelayDlg::~CEditLedRelayDlg() = default;

// Maps the button to itself, so that the mapper's signal carries the clicked widget. With beep
// false a CRelaisBtn also joins m_buttons and from then on stands for an output.
void CEditLedRelayDlg::AddButton(QPushButton *button, bool beep)
{
    if (!beep) {
        if (auto *relais = qobject_cast<CRelaisBtn *>(button))
            m_buttons.push_back(relais);
    }
    QSignalMapper &mapper = beep ? m_beepMapper : m_clickMapper;
    mapper.setMapping(button, button);
    connect(button, &QPushButton::clicked, &mapper, qOverload<>(&QSignalMapper::map));
}

void CEditLedRelayDlg::EditAssignments(CBeagleGpio *gpio, const CMaterialMap &materials,
                                       CVeskConf *conf, bool &enabled)
{
    // The switch is inverted: pressed means the relays are off, so enabled == true opens it
    // released. The result is negated again on the way out.
    ui->btnOn->setChecked(!enabled);
    m_gpio = gpio;
    m_conf = conf;
    m_materials = &materials;
    UpdateButtons();
    SetTitle(false);
    if (CUiServices::Current().Exec(this) != 0)
        enabled = !ui->btnOn->isChecked();
    // Both belong to the caller and are not kept beyond the run. Without the GPIO, UpdateButtons
    // and the output buttons change nothing.
    m_gpio = nullptr;
    m_materials = nullptr;
}

void CEditLedRelayDlg::SetTitle(bool userMode)
{
    ui->lblTitle->setText(userMode ? QStringLiteral("Set LED/Relays for User")
                                   : QStringLiteral("Set LED/Relays for Net"));
}

void CEditLedRelayDlg::UpdateButtons()
{
    if (!m_gpio)
        return;
    const bool userMode = ui->btnPlsNet->isChecked();
    // The smaller number wins: with ten buttons and six outputs the last four buttons keep the
    // text they had.
    const int count = qMin(int(m_buttons.size()), m_gpio->RelaisCount());
    for (int i = 0; i < count; ++i) {
        const CRelais *relais = m_gpio->RelaisAt(i);
        CRelaisBtn *button = m_buttons[size_t(i)];
        if (!relais)
            continue;
        button->setText(relais->name);
        button->setProperty("rel", relais->name);
        if (userMode)
            SetGroupNames(button, relais);
        else
            SetMaterialNames(button, relais);
    }
}

void CEditLedRelayDlg::SetGroupNames(CRelaisBtn *button, const CRelais *relais)
{
    button->names = relais->groups;
    button->update();
}

// Ids without a material in the map are left out: with the ids 3 and 9 and no material 9, the
// button lists one name while the output keeps both ids.
void CEditLedRelayDlg::SetMaterialNames(CRelaisBtn *button, const CRelais *relais)
{
    button->names.clear();
    if (m_materials) {
        for (int id : relais->materials) {
            const CMaterial *material = m_materials->value(id, nullptr);
            if (material)
                button->names << material->name;
        }
    }
    button->update();
}

void CEditLedRelayDlg::buttonClicked(QWidget *w)
{
    Beep();
    auto *button = qobject_cast<CRelaisBtn *>(w);
    if (!m_gpio || !button)
        return;
    const QString name = button->property("rel").toString();
    // A button that was never given an output has no "rel" name, and its click ends here after the
    // beep.
    CRelais *relais = name.isEmpty() ? nullptr : m_gpio->FindRelais(name);
    if (!relais)
        return;

    if (ui->btnPlsNet->isChecked()) {
        if (!m_groupEditor || !m_conf)
            return;
        // The editor stores its group edits (and the outputs follow them)
        // in the same save as the output's groups.
        CVeskConf::CSaveHold hold(*m_conf);
        QStringList groups = CUserGroupEdits::StoredGroups(*m_conf);
        // The editor works on the output's own group list. Any answer but 1 leaves before the
        // filter and the save below.
        if (m_groupEditor->EditGroups(m_conf, groups, relais->groups, m_folder, this, m_beeper)
            != 1)
            return;
        // Only groups of the stored list: one known to the editor alone
        // would name nothing.
        const QStringList stored = CUserGroupEdits::StoredGroups(*m_conf);
        QStringList kept;
        // Duplicates go as well: {A, B, A, X} with A and B stored becomes {A, B}.
        for (const QString &g : qAsConst(relais->groups)) {
            if (stored.contains(g) && !kept.contains(g))
                kept << g;
        }
        relais->groups = kept;
        m_gpio->SaveRelaisConfig();
        UpdateButtons();
        // The outcome told is that of the hold's release, which covers the editor's changes
        // together with the output's.
        TellFailedSave(hold.Release());
        return;
    }

    if (!m_materials)
        return;
    CSortSelectDlg select(this, m_beeper);
    if (select.SelectMaterials(*m_materials, relais->materials, false,
                               QStringLiteral("Select Polymer(s) for ") + name)) {
        // Stored with their names: another configuration may number them
        // otherwise.
        relais->materialNames.clear();
        for (int id : qAsConst(relais->materials)) {
            if (const CMaterial *material = m_materials->value(id, nullptr))
                relais->materialNames.insert(id, material->name);
        }
        TellFailedSave(m_gpio->SaveRelaisConfig());
        SetMaterialNames(button, relais);
    }
}

// The error text comes from the configuration, so without one no message is shown.
void CEditLedRelayDlg::TellFailedSave(bool saved)
{
    if (saved || !m_conf)
        return;
    CScreenMessage::ShowMessage(QStringLiteral("The LED/Relay configuration could not be saved: ")
                                    + m_conf->LastSaveError(),
                                0, int(QDialogButtonBox::Ok));
}

void CEditLedRelayDlg::buttonClickedBeep(QWidget *)
{
    Beep();
}

void CEditLedRelayDlg::on_btnOn_clicked(bool)
{
    // Read when the dialog is accepted.
    Beep();
}

// Switching the mode changes the title and what the buttons show; the assignments of both kinds
// stay as they are.
void CEditLedRelayDlg::on_btnPlsNet_clicked(bool checked)
{
    Beep();
    SetTitle(checked);
    UpdateButtons();
}

void CEditLedRelayDlg::on_btnClear_clicked()
{
    Beep();
    const int answer = CScreenMessage::ShowMessage(
        QStringLiteral("Are you sure to reset the LED/Relay configuration?"), 0,
        int(QDialogButtonBox::Yes | QDialogButtonBox::No));
    // The second beep acknowledges the button pressed in the question. Only the answer 1, Yes,
    // goes on to the reset.
    Beep();
    if (answer != 1 || !m_gpio)
        return;
    TellFailedSave(m_gpio->ClearRelaisAssignments());
    UpdateButtons();
}

void CEditLedRelayDlg::Beep()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
