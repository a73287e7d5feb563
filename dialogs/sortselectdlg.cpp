/*
 * Offers materials as a fixed grid of buttons and returns the ids of the checked ones.
 * SelectMaterials first calls Fill, which gives each material a button and stores its id there as
 * a property, and then Run, which shows the dialog and collects the ids on acceptance. The list
 * m_buttons, built once in the constructor, fixes the order for both filling and reading. Clicks
 * pass through two signal mappers that only cause beeps.
 */
#include "dialogs/sortselectdlg.h"

#include "dialogs/beeper.h"
#include "dialogs/uiservices.h"
#include "ui_sortselectdlg.h"

#include <QPushButton>

namespace {

// The property that ties a button to its material. A button Fill has not used lacks it.
const char *const kMaterialId = "matid";

} // namespace

CSortSelectDlg::CSortSelectDlg(QWidget *parent, CBeeper *beeper)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_beeper(beeper)
    , ui(std::make_unique<Ui::CSortSelectDlg>())
{
    ui->setupUi(this);
    // Esc and OK close through the form's connections; the mapper only beeps.
    AddButton(ui->btnEsc, true);
    AddButton(ui->btnOk, true);
    // This order is the order in which Fill hands out the buttons. The list must name kButtonCount
    // buttons, as missing entries would be null pointers.
    QPushButton *const materials[kButtonCount] = {
        ui->btnMat_0,  ui->btnMat_1,  ui->btnMat_2,  ui->btnMat_3,  ui->btnMat_4,  ui->btnMat_5,
        ui->btnMat_6,  ui->btnMat_7,  ui->btnMat_8,  ui->btnMat_9,  ui->btnMat_10, ui->btnMat_11,
        ui->btnMat_12, ui->btnMat_13, ui->btnMat_14, ui->btnMat_15, ui->btnMat_16, ui->btnMat_17,
        ui->btnMat_18, ui->btnMat_19, ui->btnMat_20, ui->btnMat_21, ui->btnMat_22, ui->btnMat_23,
        ui->btnMat_24, ui->btnMat_25, ui->btnMat_26, ui->btnMat_27, ui->btnMat_28, ui->btnMat_29,
        ui->btnMat_30, ui->btnMat_31, ui->btnMat_32, ui->btnMat_33, ui->btnMat_34, ui->btnMat_35,
        ui->btnMat_36, ui->btnMat_37, ui->btnMat_38, ui->btnMat_39};
    for (QPushButton *b : materials)
        AddButton(b, false);
    connect(&m_clickMapper, &QSignalMapper::mappedWidget, this, &CSortSelectDlg::buttonClicked);
    connect(&m_beepMapper, &QSignalMapper::mappedWidget, this, &CSortSelectDlg::buttonClickedBeep);
}

CSortSelectDlg::~CSortSelectDlg() = default;

// Returns false and leaves selection alone unless the dialog is accepted.
bool CSortSelectDlg::SelectMaterials(const CMaterialMap &materials, QList<int> &selection,
                                     bool onlyModifiable, const QString &title)
{
    Fill(materials, selection, onlyModifiable, title);
    return Run(selection);
}

// Meant for one call on a new dialog: it checks buttons but never unchecks them, and it does not
// remove ids from an earlier call.
void CSortSelectDlg::Fill(const CMaterialMap &materials, const QList<int> &selection,
                          bool onlyModifiable, const QString &title)
{
    int next = 0;
    // Id 0 leads the first walk, ahead of the positive ids.
    const auto walk = [&](bool nonNegative) {
        for (auto it = materials.constBegin(); it != materials.constEnd(); ++it) {
            // When the grid is full the remaining materials are left out. Negative ids come
            // second, so they are the first to lose their place.
            if (next == kButtonCount)
                return;
            const CMaterial *m = it.value();
            // Ids -2, 0 and 5 give buttons to 0 and 5 in the first walk and to -2 in the second.
            // Null entries use up no button.
            if (!m || (it.key() >= 0) != nonNegative)
                continue;
            QPushButton *b = m_buttons.at(next++);
            // A name is shown as it is: '&' would make a mnemonic.
            b->setText(QString(m->name).replace(QLatin1Char('&'), QStringLiteral("&&")));
            b->setProperty(kMaterialId, it.key());
            if (selection.contains(it.key()))
                b->setChecked(true);
            // A disabled button keeps its check mark, so a selected material that may not be
            // changed is still part of the result.
            b->setEnabled(!onlyModifiable || m->modifyable);
        }
    };
    walk(true);
    walk(false);
    // Buttons without a material stay in the grid but cannot be pressed.
    for (int i = next; i < kButtonCount; ++i)
        m_buttons.at(i)->setEnabled(false);
    if (!title.isEmpty())
        ui->lblTitle->setText(title);
}

bool CSortSelectDlg::Run(QList<int> &selection)
{
    if (CUiServices::Current().Exec(this) != QDialog::Accepted)
        return false;
    // Replaces the whole list, so an id that was selected but got no button is gone afterwards.
    selection = CheckedIds();
    return true;
}

// The ids follow the grid, not the order of the earlier selection: -2 and 5 come back as 5 and -2.
// Buttons without an id are passed over.
QList<int> CSortSelectDlg::CheckedIds() const
{
    QList<int> ids;
    for (const QPushButton *b : m_buttons) {
        const QVariant id = b->property(kMaterialId);
        if (b->isChecked() && id.isValid())
            ids.append(id.toInt());
    }
    return ids;
}

// The button itself does not matter here, since the check marks are read only after the dialog
// closes.
void CSortSelectDlg::buttonClicked(QWidget *)
{
    Beep();
}

void CSortSelectDlg::buttonClickedBeep(QWidget *)
{
    Beep();
}

// Maps the button to itself, so the mapper passes on which widget was clicked. Beep-only buttons
// stay out of m_buttons and therefore never receive a material or count as a choice.
void CSortSelectDlg::AddButton(QPushButton *button, bool beepOnly)
{
    QSignalMapper &mapper = beepOnly ? m_beepMapper : m_clickMapper;
    if (!beepOnly)
        m_buttons.append(button);
    mapper.setMapping(button, button);
    connect(button, &QAbstractButton::clicked, &mapper, qOverload<>(&QSignalMapper::map));
}

// Needs no flag for the filling phase: setChecked does not emit clicked, so Fill makes no sound.
void CSortSelectDlg::Beep()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
