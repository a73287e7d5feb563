/*
 * Lets the user pick, and optionally delete, files of one folder from a paged grid of touch
 * buttons. LoadFolder lists the folder through the extension and search filters, ShowPage puts the
 * names from m_firstShown on into the buttons, and each click edits m_selection, which
 * UpdateChecks and UpdateTitle then mirror on screen. The selection holds file names, not
 * positions, so it survives paging and a new search. ChooseFiles runs the whole dialog for a
 * caller. Mode and extension have to be set before LoadFolder, and UpdateChecks and UpdateTitle
 * have to follow a change of the selection.
 */
#include "dialogs/fileopendlg.h"

#include "dialogs/beeper.h"
#include "dialogs/screenmessage.h"
#include "dialogs/textinputdlg.h"
#include "dialogs/uiservices.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Without an `on` image the icon has one picture for both states; with it, a checkable button
// changes its picture as it is checked.
QIcon FileOpenIcon(const char *off, const char *on = nullptr)
{
    QIcon icon;
    icon.addFile(QLatin1String(off), QSize(), QIcon::Normal, QIcon::Off);
    if (on)
        icon.addFile(QLatin1String(on), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// The object name is more than a label: connectSlotsByName ties a button to its on_<name>_clicked
// slot by it. The "class" property is there for style sheets to select on.
QPushButton *FileOpenButton(QWidget *parent, const char *name, const char *styleClass)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    // No button takes the keyboard focus, so the arrow keys stay free for the shortcuts of btnUp
    // and btnDn.
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("class", QLatin1String(styleClass));
    return b;
}

QFrame *FileOpenFrame(QWidget *parent, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

// The layout is installed on the widget, which then owns it. Without `tight` the style's own
// spacing and margins stay, and the callers here clear only the margins.
template<typename L>
L *FileOpenLayout(QWidget *on, bool tight)
{
    auto *l = new L(on);
    if (tight) {
        l->setSpacing(0);
        l->setContentsMargins(0, 0, 0, 0);
    }
    return l;
}

} // namespace

// The form, built here rather than generated: its widgets carry the names
// the slots are connected by.
struct CFileOpenDlg::SForm
{
    // Plain pointers: each widget belongs to its Qt parent, so destroying the form deletes none of
    // them.
    QPushButton *btnDelete, *btnSearch, *btnOk, *btnMultiSpec, *btnClear, *btnAll, *btnUp, *btnDn,
        *btnEsc;
    QLabel *lblTitle;
    QList<QPushButton *> files;
    QList<QPushButton *> letters;

    void setupUi(QDialog *d)
    {
        d->setObjectName(QStringLiteral("CFileOpenDlg"));
        d->setWindowTitle(QStringLiteral("Open file"));
        d->setWindowModality(Qt::WindowModal);
        d->setModal(true);
        d->resize(739, 422);
        d->setMinimumSize(320, 240);
        QFont font(QStringLiteral("DejaVu Sans"), 11);
        font.setBold(true);
        font.setWeight(75);
        d->setFont(font);

        auto *outer = FileOpenLayout<QVBoxLayout>(d, true);
        QFrame *top = FileOpenFrame(d, "frame_5");
        top->setMinimumHeight(40);
        top->setMaximumHeight(75);
        auto *topLayout = FileOpenLayout<QHBoxLayout>(top, true);
        btnDelete = FileOpenButton(top, "btnDelete", "hotcheck btnbig img_btn");
        btnDelete->setIcon(FileOpenIcon(":/img/trash"));
        lblTitle = new QLabel(top);
        lblTitle->setObjectName(QStringLiteral("lblTitle"));
        lblTitle->setMinimumHeight(40);
        QFont titleFont = font;
        titleFont.setPointSize(16);
        lblTitle->setFont(titleFont);
        lblTitle->setAlignment(Qt::AlignCenter);
        lblTitle->setProperty("class", QStringLiteral("TitleLabel"));
        lblTitle->setText(QStringLiteral("Load Spectrum"));
        btnSearch = FileOpenButton(top, "btnSearch", " img_btn");
        btnSearch->setCheckable(true);
        btnSearch->setIcon(FileOpenIcon(":/img/filter", ":/img/filtera"));
        btnOk = FileOpenButton(top, "btnOk", "btnbig img_btn");
        btnOk->setIcon(FileOpenIcon(":/img/ok"));
        btnOk->setMinimumSize(40, 40);
        for (QPushButton *b : {btnDelete, btnSearch, btnOk}) {
            b->setMinimumWidth(40);
            b->setMaximumWidth(75);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        }
        topLayout->addWidget(btnDelete);
        topLayout->addWidget(lblTitle, 1);
        topLayout->addWidget(btnSearch);
        topLayout->addWidget(btnOk);
        outer->addWidget(top);

        QFrame *body = FileOpenFrame(d, "frame");
        auto *bodyLayout = FileOpenLayout<QHBoxLayout>(body, true);
        QFrame *grid = FileOpenFrame(body, "frame_3");
        QFont gridFont = font;
        gridFont.setPointSize(13);
        grid->setFont(gridFont);
        auto *gridLayout = FileOpenLayout<QGridLayout>(grid, true);
        // Filled row by row in two columns: i = 0 goes to (0, 0), 1 to (0, 1), 2 to (1, 0). The
        // list has the same order, so files.at(j) is the j-th name of a page, while the object
        // names count from 1.
        for (int i = 0; i < kPageSize; ++i) {
            const QByteArray name = "btnFile_" + QByteArray::number(i + 1);
            QPushButton *b = FileOpenButton(grid, name.constData(), "hotgreen btnbig");
            b->setCheckable(true);
            // Keeps Enter from picking a file, since a dialog may make an auto-default button its
            // default one.
            b->setAutoDefault(false);
            b->setDefault(false);
            b->setMaximumHeight(75);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            b->setText(QStringLiteral("-"));
            gridLayout->addWidget(b, i / 2, i % 2);
            files.append(b);
        }
        for (int c = 0; c < 2; ++c)
            gridLayout->setColumnMinimumWidth(c, 140);
        for (int r = 0; r < kPageSize / 2; ++r)
            gridLayout->setRowMinimumHeight(r, 40);
        bodyLayout->addWidget(grid, 1);

        QFrame *middle = FileOpenFrame(body, "frame_4");
        middle->setMinimumWidth(40);
        middle->setMaximumWidth(75);
        auto *middleLayout = FileOpenLayout<QVBoxLayout>(middle, false);
        middleLayout->setContentsMargins(0, 0, 0, 0);
        static const struct
        {
            const char *name, *text;
            char start, end;
        } ranges[] = {{"btnAE", "A-E", 'a', 'e'},
                      {"btnFJ", "F-J", 'f', 'j'},
                      {"btnKO", "K-O", 'k', 'o'},
                      {"btnPT", "P-T", 'p', 't'},
                      {"btnUZ", "U-Z", 'u', 'z'}};
        // The range travels with the button as properties, which buttonJumpClicked reads back; one
        // slot thus serves all the letter buttons. Lower case is fine here because JumpToLetter
        // raises the letter.
        for (const auto &r : ranges) {
            QPushButton *b = FileOpenButton(middle, r.name, "btnbig");
            b->setText(QLatin1String(r.text));
            b->setMinimumSize(40, 40);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            b->setProperty("startchar", QChar(QLatin1Char(r.start)));
            b->setProperty("endchar", QChar(QLatin1Char(r.end)));
            middleLayout->addWidget(b);
            letters.append(b);
        }
        bodyLayout->addWidget(middle);

        QFrame *right = FileOpenFrame(body, "frame_2");
        right->setMinimumWidth(40);
        right->setMaximumWidth(75);
        auto *rightLayout = FileOpenLayout<QVBoxLayout>(right, false);
        rightLayout->setContentsMargins(0, 0, 0, 0);
        btnMultiSpec = FileOpenButton(right, "btnMultiSpec", "btnbig btngreen hotcheck img_btn");
        btnMultiSpec->setText(QStringLiteral("1..4"));
        btnMultiSpec->setCheckable(true);
        btnClear = FileOpenButton(right, "btnClear", "btnbig img_btn");
        btnClear->setIcon(FileOpenIcon(":/img/clear"));
        btnAll = FileOpenButton(right, "btnAll", "btnbig img_btn");
        btnAll->setCheckable(true);
        btnAll->setIcon(FileOpenIcon(":/img/selall", ":/img/selnone"));
        btnUp = FileOpenButton(right, "btnUp", "btnbig img_btn");
        btnUp->setIcon(FileOpenIcon(":/img/up"));
        // The shortcut clicks the button, so the arrow key pages and beeps just as a touch does.
        // With auto-repeat off, holding it turns one page.
        btnUp->setShortcut(QKeySequence(Qt::Key_Up));
        btnUp->setAutoRepeat(false);
        btnDn = FileOpenButton(right, "btnDn", "btnbig img_btn");
        btnDn->setIcon(FileOpenIcon(":/img/down"));
        btnDn->setShortcut(QKeySequence(Qt::Key_Down));
        btnDn->setAutoRepeat(false);
        btnEsc = FileOpenButton(right, "btnEsc", "btnbig img_btn");
        btnEsc->setIcon(FileOpenIcon(":/img/cancel"));
        btnEsc->setAutoDefault(true);
        for (QPushButton *b : {btnMultiSpec, btnClear, btnAll, btnUp, btnDn, btnEsc}) {
            b->setMinimumHeight(40);
            b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            b->setIconSize(QSize(32, 32));
            rightLayout->addWidget(b);
        }
        for (QPushButton *b : {btnDelete, btnSearch, btnOk})
            b->setIconSize(QSize(32, 32));
        bodyLayout->addWidget(right);
        outer->addWidget(body, 1);
    }
};

// setupUi has to come first: the mappings, the button lists and the connection by name all need
// the finished widgets.
CFileOpenDlg::CFileOpenDlg(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , ui(std::make_unique<SForm>())
{
    ui->setupUi(this);
    m_fileButtons = ui->files;
    m_letterButtons = ui->letters;
    for (QPushButton *b : qAsConst(m_fileButtons)) {
        // Button and mapped widget are the same, so the slot receives the clicked button itself
        // and can read its properties.
        m_fileMapper.setMapping(b, b);
        connect(b, &QAbstractButton::clicked, &m_fileMapper, qOverload<>(&QSignalMapper::map));
    }
    for (QPushButton *b : qAsConst(m_letterButtons)) {
        m_letterMapper.setMapping(b, b);
        connect(b, &QAbstractButton::clicked, &m_letterMapper, qOverload<>(&QSignalMapper::map));
    }
    // Their own slots do the work; the mapper only beeps.
    for (QPushButton *b : {ui->btnEsc, ui->btnClear, ui->btnMultiSpec, ui->btnUp, ui->btnDn}) {
        m_beepMapper.setMapping(b, b);
        connect(b, &QAbstractButton::clicked, &m_beepMapper, qOverload<>(&QSignalMapper::map));
    }
    connect(&m_fileMapper, &QSignalMapper::mappedWidget, this, &CFileOpenDlg::buttonClicked);
    connect(&m_letterMapper, &QSignalMapper::mappedWidget, this, &CFileOpenDlg::buttonJumpClicked);
    connect(&m_beepMapper, &QSignalMapper::mappedWidget, this, &CFileOpenDlg::buttonClickedBeep);
    // Made after the mapper connections, and Qt calls slots in the order they were connected, so
    // the beep comes before the button's own action, such as closing the dialog.
    QMetaObject::connectSlotsByName(this);
}

CFileOpenDlg::~CFileOpenDlg() = default;

QLabel *CFileOpenDlg::TitleLabel() const
{
    return ui->lblTitle;
}

// Returns 1 when accepted and 0 otherwise. The selection is copied back in both cases, so the
// return value tells whether the choice counts. Names passed in appear checked at the start.
int CFileOpenDlg::ChooseFiles(const QString &folder, const QString &title, QStringList &selection,
                              QWidget *parent, CBeeper *beeper, int mode, const QString &multiTitle,
                              const QString &countSuffix, const QString &deleteTitle,
                              const QString &initialLabel, const QString &extension)
{
    CFileOpenDlg dlg(parent);
    dlg.m_selection = selection;
    dlg.SetMode(mode);
    dlg.m_beeper = beeper;
    // LoadFolder builds its name filters from the extension, so it must be set by then.
    dlg.m_extension = extension;
    dlg.LoadFolder(folder);
    // LoadFolder has already called UpdateTitle, but with the texts still unset, and SetTexts only
    // stores them; the label is therefore written directly. The title or initialLabel stays until
    // the next UpdateTitle, even when files are preselected.
    dlg.ui->lblTitle->setText(title);
    dlg.SetTexts(title, deleteTitle, multiTitle, countSuffix);
    if (!initialLabel.isEmpty())
        dlg.ui->lblTitle->setText(initialLabel);
    const int result = CUiServices::Current().Exec(&dlg) == QDialog::Accepted ? 1 : 0;
    selection = dlg.m_selection;
    return result;
}

void CFileOpenDlg::SetTexts(const QString &title, const QString &deleteTitle,
                            const QString &multiTitle, const QString &countSuffix)
{
    m_title = title;
    m_deleteTitle = deleteTitle;
    m_multiTitle = multiTitle;
    m_countSuffix = countSuffix;
}

// Mode 0 picks one file by a single click, so OK and "all" are hidden until btnMultiSpec brings OK
// back. Other modes collect files and end with OK; they leave m_maxSelection as it is. Mode 2 also
// hides the delete button, which keeps the chooser opened by DeleteSelected from opening another
// one.
void CFileOpenDlg::SetMode(int mode)
{
    ui->btnMultiSpec->setVisible(mode == 0);
    ui->btnDelete->setVisible(mode != 2);
    ui->btnOk->setVisible(mode != 0);
    ui->btnAll->setVisible(mode != 0);
    if (mode == 0)
        m_maxSelection = 1;
}

// Also called to refresh after a search or a deletion: the page position is kept where possible
// and m_selection is not touched. Uses m_extension and m_searchText as they are at the call.
void CFileOpenDlg::LoadFolder(const QString &folder)
{
    // Deletions join the folder with a file name directly.
    m_folder = folder;
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
    m_dir.setPath(m_folder);
    const QString ext = m_extension.isEmpty() ? QStringLiteral(".SPC") : m_extension;
    // The search text matches the start of a name: "ab" with the default extension gives the
    // filters AB*.SPC and AB*.spc. QDir compares them without regard to case unless told
    // otherwise.
    const QString stem = m_searchText.toUpper() + QLatin1Char('*');
    m_dir.setNameFilters({stem + ext.toUpper(), stem + ext.toLower()});
    m_dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    m_dir.setSorting(QDir::Name | QDir::IgnoreCase);
    // An empty path would mean the current directory to QDir, so no folder gives an empty list
    // instead.
    m_files = m_folder.isEmpty() ? QFileInfoList() : m_dir.entryInfoList();
    // A shorter list can leave the old position past its end: at 20 with 20 files left, the view
    // returns to the first page.
    if (m_firstShown >= m_files.size())
        m_firstShown = 0;

    // Maps each initial, in upper case, to the first file that has it. Because the list is sorted
    // without regard to case, that is where the letter's files begin.
    m_letterIndex.clear();
    for (int i = 0; i < m_files.size(); ++i) {
        const QString name = m_files.at(i).fileName();
        const QChar letter = name.at(0).toUpper();
        if (!m_letterIndex.contains(letter))
            m_letterIndex.insert(letter, i);
    }
    ShowPage();
    UpdateTitle();
}

// Shows the files from m_firstShown on, which may be any index and not just a multiple of
// kPageSize. Buttons beyond the last file are hidden.
void CFileOpenDlg::ShowPage()
{
    int j = 0;
    for (; j < kPageSize && m_firstShown + j < m_files.size(); ++j) {
        const QString name = m_files.at(m_firstShown + j).fileName();
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        QPushButton *b = m_fileButtons.at(j);
        // Shown as it is: '&' would make a mnemonic.
        b->setText(QString(dot < 0 ? name : name.left(dot))
                       .replace(QLatin1Char('&'), QStringLiteral("&&")));
        // The text lacks the extension and has its '&' doubled, so the full name is kept here;
        // selection and checks work with this property.
        b->setProperty("filename", name);
        b->show();
    }
    for (; j < kPageSize; ++j)
        m_fileButtons.at(j)->hide();
    UpdateChecks();
}

// Sets the checks from m_selection rather than trusting the buttons, which are reused for other
// files on each page. setChecked does not emit clicked, so buttonClicked is not entered again.
void CFileOpenDlg::UpdateChecks()
{
    for (QPushButton *b : qAsConst(m_fileButtons))
        b->setChecked(m_selection.contains(b->property("filename").toString()));
}

// Moves only if a file lies beyond this page. With pages of 10 and 25 files the start goes 0, 10,
// 20 and stays there, as 30 is past the end.
void CFileOpenDlg::PageDown()
{
    if (m_firstShown + kPageSize < m_files.size()) {
        m_firstShown += kPageSize;
        ShowPage();
    }
}

void CFileOpenDlg::PageUp()
{
    // After a jump the start need not be a page multiple: with pages of 10, 13 goes to 3 and then
    // to 0.
    const int first = qMax(0, m_firstShown - kPageSize);
    if (first != m_firstShown) {
        m_firstShown = first;
        ShowPage();
    }
}

// The page starts exactly at the letter's first file. A letter without files leaves the view as it
// is.
void CFileOpenDlg::JumpToLetter(QChar letter)
{
    const auto it = m_letterIndex.constFind(letter.toUpper());
    if (it == m_letterIndex.constEnd() || it.value() == m_firstShown)
        return;
    m_firstShown = it.value();
    ShowPage();
}

void CFileOpenDlg::ClearSelection()
{
    m_selection.clear();
    UpdateChecks();
    UpdateTitle();
}

// The count of selected files goes first, then the multi-selection text if more than one may be
// chosen, then the plain title. Two files and the suffix "spectra" give "2 spectra".
void CFileOpenDlg::UpdateTitle()
{
    if (!m_selection.isEmpty())
        ui->lblTitle->setText(QString::number(m_selection.size()) + QLatin1Char(' ')
                              + m_countSuffix);
    else if (m_maxSelection > 1 && !m_multiTitle.isEmpty())
        ui->lblTitle->setText(m_multiTitle);
    else
        ui->lblTitle->setText(m_title);
}

// folder must end with a separator, as LoadFolder ensures, because the name is appended directly.
// Returns true only if the file was removed.
bool CFileOpenDlg::RemoveInFolder(const QString &folder, const QString &name)
{
    // Names come from the listing, but the folder is the only place a
    // deletion may touch: no separators, no "." or "..", no link.
    if (folder.isEmpty() || name.isEmpty() || name == QLatin1String(".")
        || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')))
        return false;
    const QFileInfo file(folder + name);
    // isFile follows links and would accept one that points to a file, hence the separate link
    // test.
    if (file.isSymLink() || !file.isFile())
        return false;
    // Both sides are resolved, so a folder reached through a link still equals itself. A folder
    // without its final separator is refused: "/a/b" and "X.SPC" join to "/a/bX.SPC", whose parent
    // is "/a". A folder that does not exist resolves to an empty path.
    const QString home = QFileInfo(folder).canonicalFilePath();
    if (home.isEmpty() || QFileInfo(file.absolutePath()).canonicalFilePath() != home)
        return false;
    return QFile::remove(file.absoluteFilePath());
}

// Runs a second dialog of the same class on the same folder to choose the files, then asks before
// removing them. The chooser starts with an empty selection and without this dialog's search text,
// so it can list files that are filtered out here.
void CFileOpenDlg::DeleteSelected()
{
    CFileOpenDlg chooser(this);
    chooser.SetMode(2);
    chooser.m_beeper = m_beeper;
    chooser.m_extension = m_extension;
    chooser.LoadFolder(m_folder);
    chooser.ui->lblTitle->setText(m_deleteTitle);
    chooser.SetTexts(m_deleteTitle, m_deleteTitle, m_deleteTitle, m_deleteTitle);
    if (CUiServices::Current().Exec(&chooser) != QDialog::Accepted)
        return;

    const QStringList chosen = chooser.m_selection;
    const int answer = CScreenMessage::ShowMessage(
        QStringLiteral("Are you sure to delete\n%1 spectra").arg(chosen.size()), 0,
        QDialogButtonBox::Yes | QDialogButtonBox::No);
    // Any answer other than 1 deletes nothing. After deleting, the reload rebuilds the list and
    // the letter index, whose positions have shifted.
    if (answer == 1) {
        for (const QString &name : chosen)
            RemoveInFolder(m_folder, name);
        LoadFolder(m_folder);
    }
    Beep();
}

void CFileOpenDlg::on_btnEsc_clicked()
{
    reject();
}

void CFileOpenDlg::on_btnUp_clicked()
{
    PageUp();
}

void CFileOpenDlg::on_btnDn_clicked()
{
    PageDown();
}

void CFileOpenDlg::buttonClicked(QWidget *button)
{
    Beep();
    auto *b = qobject_cast<QPushButton *>(button);
    if (!b)
        return;
    const QString name = b->property("filename").toString();
    // A checkable button has already toggled when clicked arrives, so this is the new state.
    if (b->isChecked()) {
        // A full selection drops its oldest name to make room: with a limit of 4, a fifth file
        // replaces the first one chosen. With a limit of 1 the new file replaces the old.
        if (m_selection.size() == m_maxSelection)
            m_selection.removeFirst();
        if (!m_selection.contains(name))
            m_selection.append(name);
    } else {
        m_selection.removeAll(name);
    }
    UpdateChecks();
    UpdateTitle();
    // In single selection the click that picks a file also closes the dialog. Unchecking a
    // preselected file leaves the selection empty, so the dialog stays open.
    if (m_maxSelection == 1 && !m_selection.isEmpty())
        accept();
}

// Repeated clicks step through the button's letters: A-E gives a, b, c, d, e, then f is past the
// end and it starts again at a. The position is kept on the button, so each one resumes where it
// was left. It advances even when no file has the letter; such a click moves nothing.
void CFileOpenDlg::buttonJumpClicked(QWidget *button)
{
    Beep();
    if (!button)
        return;
    const QChar start = button->property("startchar").toChar();
    const QChar end = button->property("endchar").toChar();
    const QVariant last = button->property("lastchar");
    QChar next = last.isValid() ? QChar(last.toInt() + 1) : start;
    if (next > end)
        next = start;
    button->setProperty("lastchar", int(next.unicode()));
    JumpToLetter(next);
}

void CFileOpenDlg::buttonClickedBeep(QWidget *)
{
    Beep();
}

void CFileOpenDlg::on_btnSearch_clicked()
{
    Beep();
    QString text = m_searchText;
    if (QTextInputDlg::GetText(QStringLiteral("Find spectrum"), text, this, m_beeper, 10, nullptr,
                               false)
        != 0) {
        // Taken over only when the input was confirmed. An empty text lifts the filter, since the
        // pattern then begins with '*'.
        m_searchText = text;
        LoadFolder(m_folder);
    }
    // The click itself toggled the button, so the check is set again to show whether a filter is
    // in force, also after a cancelled input.
    ui->btnSearch->setChecked(!m_searchText.isEmpty());
}

void CFileOpenDlg::on_btnDelete_clicked(bool)
{
    Beep();
    DeleteSelected();
}

// With up to four files a click can no longer close the dialog, so OK is shown for that. Going
// back to one clears the selection, which may hold more names than the new limit.
void CFileOpenDlg::on_btnMultiSpec_clicked(bool checked)
{
    if (checked) {
        m_maxSelection = 4;
        ui->btnOk->show();
    } else {
        m_maxSelection = 1;
        m_selection.clear();
        UpdateChecks();
        ui->btnOk->hide();
    }
    UpdateTitle();
}

// Accepts an empty selection too, so ChooseFiles can return 1 with an empty list.
void CFileOpenDlg::on_btnOk_clicked()
{
    Beep();
    accept();
}

void CFileOpenDlg::on_btnClear_clicked()
{
    ClearSelection();
}

// Takes all the listed files, on other pages too, but not those the search leaves out. Unchecking
// clears the whole selection, including names chosen under another search.
void CFileOpenDlg::on_btnAll_clicked()
{
    Beep();
    m_selection.clear();
    if (ui->btnAll->isChecked()) {
        for (const QFileInfo &f : qAsConst(m_files))
            m_selection.append(f.fileName());
    }
    UpdateChecks();
    UpdateTitle();
}

// Silent when no beeper was given.
void CFileOpenDlg::Beep()
{
    if (m_beeper)
        m_beeper->Beep(0);
}
