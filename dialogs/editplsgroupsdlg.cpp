/*
 * Edits the user groups, their member samples and the choice of current groups on pages of
 * buttons. Changes gather in m_edits, m_current and m_members, and reach the configuration when
 * the static EditGroups sees the dialog confirmed and calls Store. The toggles btnDel, btnEdit and
 * btnSlct arm what the next click on a group does: delete, rename or choose members. With none of
 * them armed, the click ticks or unticks the group. Setup must come before the dialog is shown,
 * because it loads the lists and resets the page.
 */
#include "dialogs/editplsgroupsdlg.h"

#include "core/veskconf.h"
#include "dialogs/beeper.h"
#include "dialogs/fileopendlg.h"
#include "dialogs/screenmessage.h"
#include "dialogs/textinputdlg.h"
#include "dialogs/uiservices.h"
#include "hardware/beaglegpio.h"
#include "identification/plsdetector.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// The name becomes the object name, by which connectSlotsByName finds the on_ slots: renaming a
// button here cuts it off from its handler. Without an icon the size limits are left to the
// caller.
QPushButton *PlsGroupsButton(QWidget *parent, const char *name, const char *styleClass,
                             const char *icon)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("class", QLatin1String(styleClass));
    if (icon) {
        b->setIcon(QIcon(QLatin1String(icon)));
        b->setIconSize(QSize(32, 32));
        b->setMinimumSize(40, 40);
        b->setMaximumWidth(75);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    return b;
}

QFrame *PlsGroupsFrame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// Constructing the layout on the widget installs it there, and the widget then owns it.
template<typename L>
L *PlsGroupsLayout(QWidget *on)
{
    auto *l = new L(on);
    l->setSpacing(0);
    l->setContentsMargins(0, 0, 0, 0);
    return l;
}

// Holds the group's real name. The caption cannot serve as a key, since "A&B" is shown from the
// text "A&&B".
const char *const kGroupProperty = "group";

} // namespace

// Keeps pointers to the widgets the dialog works with; the widgets themselves belong to their Qt
// parents. The index in groups is the button's position on the page.
struct CEditPlsGroupsDlg::SForm
{
    QPushButton *btnSlct, *btnEdit, *btnNew, *btnDel, *btnUp, *btnDn, *btnOk;
    QLabel *lblTitle;
    QList<QPushButton *> groups;

    void setupUi(QDialog *d)
    {
        d->setObjectName(QStringLiteral("CEditPlsGroupsDlg"));
        d->setWindowTitle(QStringLiteral("Edit User Groups"));
        d->resize(578, 417);
        auto *outer = PlsGroupsLayout<QVBoxLayout>(d);

        QFrame *top = PlsGroupsFrame(d, "frame_5");
        top->setMinimumHeight(40);
        top->setMaximumHeight(75);
        auto *topLayout = PlsGroupsLayout<QHBoxLayout>(top);
        btnSlct = PlsGroupsButton(top, "btnSlct", "hotcheck btnbig img_btn", ":/img/selspectra");
        btnSlct->setCheckable(true);
        lblTitle = new QLabel(top);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setText(QStringLiteral("User-Group Settings"));
        lblTitle->setProperty("class", QStringLiteral("TitleLabel"));
        lblTitle->setMinimumHeight(40);
        lblTitle->setAlignment(Qt::AlignCenter);
        lblTitle->setWordWrap(true);
        lblTitle->setScaledContents(true);
        btnEdit = PlsGroupsButton(top, "btnEdit", "hotcheck btnbig img_btn", ":/img/keyboard");
        btnEdit->setCheckable(true);
        topLayout->addWidget(btnSlct);
        topLayout->addWidget(lblTitle, 1);
        topLayout->addWidget(btnEdit);
        outer->addWidget(top);

        QFrame *body = PlsGroupsFrame(d, "frame");
        auto *bodyLayout = PlsGroupsLayout<QHBoxLayout>(body);
        QFrame *grid = PlsGroupsFrame(body, "frame_3");
        auto *gridLayout = PlsGroupsLayout<QGridLayout>(grid);
        for (int i = 0; i < kPageSize; ++i) {
            const QByteArray name = "btnGrp_" + QByteArray::number(i + 1);
            QPushButton *b = PlsGroupsButton(grid, name.constData(), "hotgreen btnbig", nullptr);
            b->setCheckable(true);
            b->setFlat(false);
            b->setDefault(false);
            b->setAutoDefault(false);
            b->setMaximumHeight(85);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            b->setText(QStringLiteral("-"));
            // Two buttons to a row: i = 5 is btnGrp_6 in row 2, column 1.
            gridLayout->addWidget(b, i / 2, i % 2);
            groups.append(b);
        }
        for (int c = 0; c < 2; ++c)
            gridLayout->setColumnMinimumWidth(c, 140);
        // Counts on an even page size: with nine buttons the fifth row would get no minimum
        // height.
        for (int r = 0; r < kPageSize / 2; ++r)
            gridLayout->setRowMinimumHeight(r, 40);
        bodyLayout->addWidget(grid, 1);

        QFrame *right = PlsGroupsFrame(body, "frame_2");
        right->setMinimumWidth(40);
        right->setMaximumWidth(75);
        auto *rightLayout = PlsGroupsLayout<QVBoxLayout>(right);
        btnNew = PlsGroupsButton(right, "btnNew", "btnbig img_btn", ":/img/newgrp");
        btnNew->setShortcut(QKeySequence(Qt::Key_N));
        btnDel = PlsGroupsButton(right, "btnDel", "btnbig hotcheck img_btn", ":/img/trash");
        // The Delete key presses the toggle, so it arms or disarms deleting; a group goes only
        // after a click on it and a Yes.
        btnDel->setShortcut(QKeySequence(QKeySequence::Delete));
        btnDel->setCheckable(true);
        btnUp = PlsGroupsButton(right, "btnUp", "btnbig img_btn", ":/img/up");
        btnUp->setShortcut(QKeySequence(Qt::Key_Up));
        // Holding the button down keeps paging.
        btnUp->setAutoRepeat(true);
        btnDn = PlsGroupsButton(right, "btnDn", "btnbig img_btn", ":/img/down");
        btnDn->setShortcut(QKeySequence(Qt::Key_Down));
        btnDn->setAutoRepeat(true);
        btnOk = PlsGroupsButton(right, "btnOk", "btnbig img_btn", ":/img/ok");
        // Escape presses OK here, so it confirms the edits instead of dropping them as QDialog
        // would by default.
        btnOk->setShortcut(QKeySequence(Qt::Key_Escape));
        for (QPushButton *b : {btnNew, btnDel, btnUp, btnDn, btnOk})
            rightLayout->addWidget(b);
        bodyLayout->addWidget(right);
        outer->addWidget(body, 1);
    }
};

CEditPlsGroupsDlg::CEditPlsGroupsDlg(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<SForm>())
{
    ui->setupUi(this);
    for (QPushButton *b : qAsConst(ui->groups)) {
        AddButton(b, false);
        m_buttons.append(b);
    }
    connect(&m_clickMapper, &QSignalMapper::mappedWidget, this, &CEditPlsGroupsDlg::buttonClicked);
    connect(&m_beepMapper, &QSignalMapper::mappedWidget, this,
            &CEditPlsGroupsDlg::buttonClickedBeep);
    // Looks up the children by object name, so it must follow setupUi. The group buttons have no
    // on_ slot and arrive through the mapper.
    QMetaObject::connectSlotsByName(this);
}

CEditPlsGroupsDlg::~CEditPlsGroupsDlg() = default;

// Returns 1 when the dialog was confirmed and not refused; in the other cases groups and current
// stay untouched. refused is asked after the dialog has closed, so a condition that arose while it
// was open still discards the edits.
int CEditPlsGroupsDlg::EditGroups(CVeskConf *conf, CPlsDetector *detector, QStringList &groups,
                                  QStringList &current, const QString &folder, QWidget *parent,
                                  CBeeper *beeper, const std::function<bool()> &refused,
                                  CBeagleGpio *relais)
{
    CEditPlsGroupsDlg dlg(parent);
    dlg.Setup(conf, detector, groups, current, folder, beeper);
    if (CUiServices::Current().Exec(&dlg) <= 0 || (refused && refused()))
        return 0;
    // Without a configuration the edited lists are handed back but not stored. A failed save is
    // told by Store itself, and the lists go back to the caller all the same.
    if (conf)
        dlg.Store(*conf, relais);
    groups = dlg.m_edits.Groups();
    current = dlg.m_current;
    return 1;
}

// The hold joins the saves of the single steps into one, and its release tells whether that one
// succeeded. It has to be taken before the first step and released after conf.Save().
bool CEditPlsGroupsDlg::Store(CVeskConf &conf, CBeagleGpio *relais)
{
    CVeskConf::CSaveHold hold(conf);
    // Without the detector the current groups are an output's: the ones in
    // use follow the edits.
    m_edits.Store(conf, m_detector ? &m_current : nullptr);
    if (relais && m_edits.FollowRelais(*relais))
        relais->SaveRelaisConfig();
    StoreMembers();
    conf.Save();
    if (hold.Release())
        return true;
    CScreenMessage::ShowMessage(QStringLiteral("The user groups could not be saved: ")
                                    + conf.LastSaveError(),
                                0, QDialogButtonBox::Ok);
    return false;
}

void CEditPlsGroupsDlg::Setup(CVeskConf *conf, CPlsDetector *detector, const QStringList &groups,
                              const QStringList &current, const QString &folder, CBeeper *beeper)
{
    m_conf = conf;
    m_detector = detector;
    m_beeper = beeper;
    m_edits = CUserGroupEdits(groups);
    // Only groups of the list can be current: one out of sight could not
    // be unticked.
    m_current.clear();
    // Duplicates drop out as well: {A, X, A} with the groups {A, B} becomes {A}.
    for (const QString &g : current) {
        if (groups.contains(g) && !m_current.contains(g))
            m_current << g;
    }
    m_folder = folder;
    m_members.clear();
    m_pageStart = 0;
    // Comes last because it reads the groups, the current ones and the page start set above.
    UpdateButtons();
}

// Writes the member lists chosen in this session. A group whose members were not chosen anew has
// no entry in m_members and is not written here.
void CEditPlsGroupsDlg::StoreMembers()
{
    if (!m_detector)
        return;
    // The detector saves its own list: it gets the groups in use back.
    const QStringList inUse = m_detector->SampleList();
    for (auto it = m_members.constBegin(); it != m_members.constEnd(); ++it) {
        if (!m_edits.Groups().contains(it.key()))
            continue; // only groups of the list handed back
        // SaveGroup is given a name but no members, so the chosen ones stand in for the detector's
        // list during the call. inUse is a copy for that reason: a reference would change along
        // with it.
        m_detector->SampleList() = it.value();
        m_detector->SaveGroup(m_conf, it.key());
    }
    m_detector->SampleList() = inUse;
    m_members.clear();
}

// The button is mapped to itself, so the slot behind the mapper receives the very widget that was
// clicked.
void CEditPlsGroupsDlg::AddButton(QAbstractButton *button, bool beep)
{
    QSignalMapper &mapper = beep ? m_beepMapper : m_clickMapper;
    mapper.setMapping(button, button);
    connect(button, &QAbstractButton::clicked, &mapper, qOverload<>(&QSignalMapper::map));
}

// Shows the part of the group list that starts at m_pageStart and hides the buttons left over.
// With 13 groups, ten buttons and a start of 10, three stay visible.
void CEditPlsGroupsDlg::UpdateButtons()
{
    const QStringList &groups = m_edits.Groups();
    int i = 0;
    for (; i < m_buttons.size() && m_pageStart + i < groups.size(); ++i) {
        const QString &name = groups.at(m_pageStart + i);
        QPushButton *b = m_buttons.at(i);
        // The caption is the name as it is: '&' would make a mnemonic.
        b->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        b->setProperty(kGroupProperty, name);
        b->show();
        // setChecked does not emit clicked, so refreshing the page never runs buttonClicked.
        b->setChecked(m_current.contains(name));
    }
    for (; i < m_buttons.size(); ++i)
        m_buttons.at(i)->hide();
}

// Stops at the first page; the buttons are refreshed only if the start really moved.
void CEditPlsGroupsDlg::PageUp()
{
    const int start = qMax(0, m_pageStart - kPageSize);
    if (start != m_pageStart) {
        m_pageStart = start;
        UpdateButtons();
    }
}

void CEditPlsGroupsDlg::PageDown()
{
    const int start = m_pageStart + kPageSize;
    // Strictly less, so that no empty page opens: with a page size of 10 and 20 groups, a start of
    // 10 is the last one and 20 is turned down.
    if (start < m_edits.Groups().size()) {
        m_pageStart = start;
        UpdateButtons();
    }
}

// Tells the operator why a name cannot be used and returns true in that case. renamed is the group
// being renamed, empty for a new one; it is exempt from the letter case check, so "abc" may become
// "ABC". An unchanged name must be sorted out by the caller, as the first check would report it as
// taken.
bool CEditPlsGroupsDlg::NameTaken(const QString &name, const QString &renamed)
{
    if (m_edits.Groups().contains(name)) {
        CScreenMessage::ShowMessage(QStringLiteral("This group already exits!"), 0,
                                    QDialogButtonBox::Ok);
        return true;
    }
    // The stored members of "abc" and "ABC" cannot be told apart (their keys
    // are removed ignoring letter case): one would wipe the other's.
    for (const QString &other : m_edits.Groups()) {
        if (other != renamed && other.compare(name, Qt::CaseInsensitive) == 0) {
            CScreenMessage::ShowMessage(
                QStringLiteral("The group \"%1\" differs from this name only in letter case: "
                               "please choose another name.")
                    .arg(other),
                0, QDialogButtonBox::Ok);
            return true;
        }
    }
    return false;
}

bool CEditPlsGroupsDlg::AcceptName(const QString &name)
{
    QString why;
    if (CPlsDetector::IsValidGroupName(name, &why))
        return true;
    CScreenMessage::ShowMessage(why, 2000, 0);
    return false;
}

void CEditPlsGroupsDlg::on_btnNew_clicked()
{
    Beep();
    QString name;
    if (QTextInputDlg::GetText(QStringLiteral("New User-Grp"), name, this, m_beeper, 15, nullptr,
                               false)
        == 0)
        return;
    // Each check shows its own message, and the order with || means that at most one of them
    // appears.
    if (NameTaken(name, QString()) || !AcceptName(name))
        return;
    // Starts empty: keys a former group of this name left are not its.
    m_edits.Create(name);
    // The page stays where it is, so the new group is visible at once only if it falls on this
    // page.
    UpdateButtons();
}

// The three mode toggles exclude each other by hand: Qt has already flipped the clicked one, and
// the handler releases the other two. setChecked emits no clicked signal, so the handlers do not
// set each other off.
void CEditPlsGroupsDlg::on_btnDel_clicked()
{
    Beep();
    ui->btnEdit->setChecked(false);
    ui->btnSlct->setChecked(false);
}

void CEditPlsGroupsDlg::on_btnEdit_clicked(bool)
{
    Beep();
    ui->btnDel->setChecked(false);
    ui->btnSlct->setChecked(false);
}

void CEditPlsGroupsDlg::on_btnSlct_clicked(bool)
{
    Beep();
    ui->btnDel->setChecked(false);
    ui->btnEdit->setChecked(false);
}

void CEditPlsGroupsDlg::on_btnUp_clicked()
{
    Beep();
    PageUp();
}

void CEditPlsGroupsDlg::on_btnDn_clicked()
{
    Beep();
    PageDown();
}

void CEditPlsGroupsDlg::buttonClicked(QWidget *w)
{
    Beep();
    auto *b = qobject_cast<QPushButton *>(w);
    if (!b)
        return;
    // Qt has flipped the button before this slot runs, so checked is the new state. The mode
    // branches set it back with !checked, because there the click picks a group and must not tick
    // it.
    const bool checked = b->isChecked();
    const bool del = ui->btnDel->isChecked();
    const bool edit = ui->btnEdit->isChecked();
    // Choosing members needs the detector. Without one, a click with btnSlct pressed ticks or
    // unticks the group as usual.
    const bool members = ui->btnSlct->isChecked() && m_detector;
    const QString caption = b->property(kGroupProperty).toString();
    // The built-in group can be ticked like the others, but not deleted, renamed or given members.
    // The return leaves the armed toggle pressed.
    if (caption == CPlsDetector::kAllSamples && (del || edit || members)) {
        b->setChecked(!checked);
        CScreenMessage::ShowMessage(QStringLiteral("This group is read only"), 2000, 0);
        return;
    }
    const QString group = b->property(kGroupProperty).toString();

    if (del) {
        b->setChecked(!checked);
        // Released before the question, so a mode lasts for one click whatever the answer is.
        ui->btnDel->setChecked(false);
        if (CScreenMessage::ShowMessage(QStringLiteral("Are you sure to delete group: ") + caption,
                                        0, QDialogButtonBox::Yes | QDialogButtonBox::No)
            == 1) {
            // It leaves the current groups; its members, stored or chosen
            // in this session, go with it.
            m_edits.Delete(group);
            m_current.removeAll(group);
            m_members.remove(group);
            UpdateButtons();
        }
        Beep();
    } else if (edit) {
        b->setChecked(!checked);
        ui->btnEdit->setChecked(false);
        QString name = caption;
        if (QTextInputDlg::GetText(QStringLiteral("New User-Grp"), name, this, m_beeper, 15,
                                   nullptr, false)
            == 0)
            return;
        // The old name is offered for editing; confirming it unchanged ends here, before NameTaken
        // would find the group itself.
        if (name == group)
            return;
        if (NameTaken(name, group) || !AcceptName(name))
            return;
        // Its members and its place among the current groups go with it,
        // not with its old name, which a later group may take.
        m_edits.Rename(group, name);
        // Replaced in place: with {A, B, C} current, renaming B to D gives {A, D, C}.
        const int at = m_current.indexOf(group);
        if (at >= 0)
            m_current[at] = name;
        if (m_members.contains(group))
            m_members.insert(name, m_members.take(group));
        UpdateButtons();
    } else if (members) {
        b->setChecked(!checked);
        ui->btnSlct->setChecked(false);
        // Chosen in a list of their own: the detector keeps the groups in
        // use, which a run the device begins meanwhile counts with. A group
        // edited before in this editor shows that edit.
        // A renamed group shows the members it takes along, a new one none.
        const QString origin = m_edits.Origin(group);
        // The choice of this session comes first, then the members stored under the original name,
        // else nothing. If B was renamed to D and its members were not touched yet, D offers those
        // stored for B.
        QStringList chosen;
        if (m_members.contains(group))
            chosen = m_members.value(group);
        else if (!origin.isEmpty())
            chosen = m_detector->StoredGroupSamples(m_conf, origin);
        // A cancelled choice leaves m_members alone, so the stored members stay. A confirmed one
        // is noted under the present name and written later by StoreMembers.
        if (CFileOpenDlg::ChooseFiles(
                m_folder + QStringLiteral("/spectra/"), QStringLiteral("Select User-Samples"),
                chosen, this, m_beeper, 1, QStringLiteral("Select User-Samples"),
                QStringLiteral("Sample(s) selected"), QStringLiteral("Delete User-Sample"),
                QStringLiteral("Select for: ") + group, QString())
            == 1)
            m_members.insert(group, chosen);
    } else if (checked) {
        // Appended at the end: m_current keeps the order of ticking, not that of the group list.
        if (!m_current.contains(group))
            m_current.append(group);
    } else {
        m_current.removeAll(group);
    }
}

void CEditPlsGroupsDlg::buttonClickedBeep(QWidget *)
{
    Beep();
}

void CEditPlsGroupsDlg::on_btnOk_clicked()
{
    Beep();
    // Accepting gives EditGroups the positive result on which it stores the edits.
    accept();
}

void CEditPlsGroupsDlg::Beep()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
