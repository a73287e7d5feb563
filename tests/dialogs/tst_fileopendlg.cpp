// The touch file chooser on temporary folders: paging, the three modes,
// the letter cycle, the search, several names at once, the title line,
// the nested delete flow and what a deletion may touch.
#include "dialogs/fileopendlg.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/recordingbeeper.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// A temporary folder holding the named files (empty ones).
struct SFolder
{
    // The temporary folder is removed together with this object, so a test declares it before the
    // chooser that reads from it.
    QTemporaryDir dir;
    QString path;
    explicit SFolder(const QStringList &names)
    {
        // The separator at the end lets Touch() and Has() get a full path by plain joining with a
        // name.
        path = dir.path() + QLatin1Char('/');
        for (const QString &n : names)
            Touch(path + n);
    }
    // Opening for writing is what creates the file; the QFile destructor closes it again. QVERIFY
    // leaves the function it stands in with a bare return, so this has to be void, and a failed
    // open ends Touch() but not the test that called it.
    static void Touch(const QString &file)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    bool Has(const QString &name) const { return QFile::exists(path + name); }
};

// "F01.SPC" .. "Fnn.SPC".
QStringList Numbered(int count)
{
    QStringList names;
    // Padding to two digits makes name order equal number order: 3 gives "F03.SPC", which sorts
    // before "F10.SPC", while "F3.SPC" would not. Tests compare this list directly with sorted
    // results, which holds up to 99 names.
    for (int i = 1; i <= count; ++i)
        names << QStringLiteral("F%1.SPC").arg(i, 2, 10, QLatin1Char('0'));
    return names;
}

// Takes a plain QWidget so that it serves the chooser and the on-screen keyboard alike. The result
// is null for an unknown name, and the callers use it without a check.
QPushButton *Button(QWidget *d, const char *name)
{
    return d->findChild<QPushButton *>(QLatin1String(name));
}

// The captions of the shown file buttons, "" for a hidden one.
QStringList Page(const CFileOpenDlg &dlg)
{
    QStringList page;
    // The tests that use this do not run the dialog, so isVisible() would be false for its
    // children. isHidden() still tells which buttons were hidden one by one.
    for (const QPushButton *b : dlg.FileButtons())
        page << (b->isHidden() ? QString() : b->text());
    return page;
}

// Fills the expected captions up to a whole page with "", the value Page() gives for a hidden
// button. Comparing the two thus also checks that the unused buttons are hidden: two captions on a
// page of ten are followed by eight empty ones.
QStringList Shown(const QStringList &captions)
{
    QStringList page = captions;
    while (page.size() < CFileOpenDlg::kPageSize)
        page << QString();
    return page;
}

// A chooser set up as ChooseFiles does, without running it.
void Prepare(CFileOpenDlg &dlg, const QString &folder, int mode, const QStringList &selection = {})
{
    dlg.SetSelection(selection);
    dlg.SetMode(mode);
    dlg.LoadFolder(folder);
    dlg.SetTexts(QStringLiteral("Load Spectrum"), QStringLiteral("Delete Spectrum"),
                 QStringLiteral("Load Spectra"), QStringLiteral("Spectra selected"));
    // The title is built from the texts and the selection, so this comes after both are set.
    dlg.UpdateTitle();
}

// Answers the screen message: keeps its text and presses the button.
void AnswerMessage(QString *text, const QString &button)
{
    // Has to be armed before the click that opens the message, because that click does not return
    // until the message is closed. The button caption is captured by value, but the text pointer
    // must stay valid until the action has run.
    CModalDriver::WhenModal([text, button](QWidget *w) {
        *text = w->findChild<QLabel *>(QStringLiteral("lblMessage"))->text();
        CModalDriver::Click(CModalDriver::ButtonByText(w, button));
    });
}

} // namespace

// Qt Test runs the private slots one by one and calls a slot ending in _data first to fill the
// rows for its namesake. The class has no fields: each test builds its own chooser, directly or
// through ChooseFiles().
class TestFileOpenDlg : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests, so the resources are in place when the first dialog is built.
    void initTestCase() { InitZerakResources(); }
    void pagesOfTen();
    void captions();
    void modes_data();
    void modes();
    void pickInModeZeroCloses();
    void upToFourWhileChecked();
    void severalDropOldestAndAllTakesEvery();
    void letterCycle();
    void search();
    void titleLine();
    void cancelHandsSelectionBack();
    void missingFolderListsNothing();
    void deleteFlow_data();
    void deleteFlow();
    void deletingLastPageReloadsFirst();
    void removalStaysInFolder_data();
    void removalStaysInFolder();
    void folderWithoutSeparator();
};

// 25 files make pages starting at 0, 10 and 20, the last with five buttons in use.
void TestFileOpenDlg::pagesOfTen()
{
    SFolder folder(Numbered(25));
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 1);
    const auto names = [](int from, int to) {
        QStringList n;
        for (int i = from; i <= to; ++i)
            n << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        return Shown(n);
    };
    QCOMPARE(Page(dlg), names(1, 10));
    Button(&dlg, "btnDn")->click();
    QCOMPARE(Page(dlg), names(11, 20));
    Button(&dlg, "btnDn")->click();
    QCOMPARE(Page(dlg), names(21, 25));
    // A further step would start at 30, past the 25 files, so the last page stays. The step up
    // then goes from 20 to 10.
    Button(&dlg, "btnDn")->click();
    QCOMPARE(Page(dlg), names(21, 25));
    Button(&dlg, "btnUp")->click();
    QCOMPARE(Page(dlg), names(11, 20));
    // The caption has lost its extension; the full name travels in the "filename" property of the
    // button.
    QCOMPARE(dlg.FileButtons().at(0)->property("filename").toString(), QStringLiteral("F11.SPC"));
}

void TestFileOpenDlg::captions()
{
    // Other extensions and folders stay out; the extension matches in any case.
    SFolder folder({QStringLiteral("ABC.SPC"), QStringLiteral("A.B.SPC"), QStringLiteral("c&d.spc"),
                    QStringLiteral("other.SMR"), QStringLiteral("Ünï.SPC")});
    // The name matches the extension, so being a folder is the one thing that keeps it off the
    // list.
    QDir().mkdir(folder.path + QStringLiteral("dir.SPC"));
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 1);
    // Only the last extension is cut, so "A.B.SPC" becomes "A.B". The ampersand is doubled because
    // a single one in a button text marks a shortcut letter and would not be drawn.
    QCOMPARE(Page(dlg), Shown({QStringLiteral("A.B"), QStringLiteral("ABC"), QStringLiteral("c&&d"),
                               QStringLiteral("Ünï")}));
}

void TestFileOpenDlg::modes_data()
{
    // "shown" names those of the four mode-dependent buttons that the mode displays; "maximum" is
    // the number of names that can be picked one by one.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("maximum");
    QTest::newRow("0 one") << 0 << QStringList{"btnMultiSpec", "btnDelete"} << 1;
    QTest::newRow("1 several") << 1 << QStringList{"btnAll", "btnOk", "btnDelete"} << 50;
    QTest::newRow("2 no delete") << 2 << QStringList{"btnAll", "btnOk"} << 50;
}

void TestFileOpenDlg::modes()
{
    QFETCH(int, mode);
    QFETCH(QStringList, shown);
    QFETCH(int, maximum);
    CFileOpenDlg dlg;
    dlg.SetMode(mode);
    // Checks both directions: a button in the row must be shown, and one missing from the row must
    // be hidden.
    for (const char *name : {"btnMultiSpec", "btnDelete", "btnAll", "btnOk"})
        QCOMPARE(!Button(&dlg, name)->isHidden(), shown.contains(QLatin1String(name)));
    for (const char *name : {"btnSearch", "btnClear", "btnUp", "btnDn", "btnEsc", "btnAE"})
        QVERIFY(!Button(&dlg, name)->isHidden());
    QCOMPARE(dlg.MaxSelection(), maximum);
}

void TestFileOpenDlg::pickInModeZeroCloses()
{
    SFolder folder(Numbered(3));
    ScriptedUi ui;
    RecordingBeeper beeper;
    // The queued function plays the user while ChooseFiles() runs the dialog. No OK is pressed,
    // because in mode 0 the pick itself accepts the dialog, and the result read afterwards is
    // already 1.
    ui.dialogs.enqueue([](QDialog *d) {
        Button(d, "btnFile_2")->click();
        return d->result();
    });
    QStringList selection{QStringLiteral("old.SPC")};
    QCOMPARE(CFileOpenDlg::ChooseFiles(folder.path, QStringLiteral("Load Spectrum"), selection,
                                       nullptr, &beeper, 0, QString(), QString(), QString(),
                                       QString(), QString()),
             1);
    // With room for one name, the pick pushes out the name handed in instead of joining it.
    QCOMPARE(selection, QStringList{QStringLiteral("F02.SPC")});
    QCOMPARE(beeper.durations, QList<int>{0});
}

void TestFileOpenDlg::upToFourWhileChecked()
{
    SFolder folder(Numbered(6));
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 0);
    Button(&dlg, "btnMultiSpec")->click();
    QVERIFY(!Button(&dlg, "btnOk")->isHidden());
    QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("Load Spectra"));
    // Five picks against a limit of four: F01 is the oldest and drops out when F05 is added, which
    // also unchecks its button.
    for (int i = 0; i < 5; ++i)
        dlg.FileButtons().at(i)->click();
    QCOMPARE(dlg.result(), 0); // still open: several are chosen with OK
    QCOMPARE(dlg.Selection(), (QStringList{"F02.SPC", "F03.SPC", "F04.SPC", "F05.SPC"}));
    QVERIFY(!dlg.FileButtons().at(0)->isChecked());
    QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("4 Spectra selected"));

    // Switching back to a single choice empties the selection, hides OK and restores the limit of
    // one and the singular title.
    Button(&dlg, "btnMultiSpec")->click();
    QVERIFY(dlg.Selection().isEmpty());
    QVERIFY(Button(&dlg, "btnOk")->isHidden());
    QCOMPARE(dlg.MaxSelection(), 1);
    QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("Load Spectrum"));
}

void TestFileOpenDlg::severalDropOldestAndAllTakesEvery()
{
    SFolder folder(Numbered(60));
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 1);
    // Clicks F01 to F51 across six pages. On the sixth, page * 10 + i is 50 for the first button
    // and 51 for the second, so one click is made there. That is one more than the limit of 50,
    // and F01 falls out; the other picks survive the paging.
    for (int page = 0; page < 6; ++page) {
        for (int i = 0; i < 10 && page * 10 + i < 51; ++i)
            dlg.FileButtons().at(i)->click();
        // The sixth press finds no page after the one starting at 50, so F51 stays on the first
        // button for the checks below.
        Button(&dlg, "btnDn")->click();
    }
    QCOMPARE(dlg.Selection().size(), 50);
    QCOMPARE(dlg.Selection().first(), QStringLiteral("F02.SPC"));
    QCOMPARE(dlg.Selection().last(), QStringLiteral("F51.SPC"));

    // Unchecking a button takes its name out.
    QPushButton *shown = dlg.FileButtons().at(0); // F51 on the last page
    QCOMPARE(shown->property("filename").toString(), QStringLiteral("F51.SPC"));
    shown->click();
    QVERIFY(!dlg.Selection().contains(QStringLiteral("F51.SPC")));

    // Taking all files is not bound by the limit of 50: all 60 are selected, in list order. A
    // second press with everything selected clears them again.
    Button(&dlg, "btnAll")->click();
    QCOMPARE(dlg.Selection(), Numbered(60));
    QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("60 Spectra selected"));
    Button(&dlg, "btnAll")->click();
    QVERIFY(dlg.Selection().isEmpty());
    QCOMPARE(dlg.TitleLabel()->text(), QStringLiteral("Load Spectra"));
    Button(&dlg, "btnAll")->click();
    Button(&dlg, "btnClear")->click();
    QVERIFY(dlg.Selection().isEmpty());
    // Clearing must reach the buttons too, or a checked button would stand for a name no longer
    // selected.
    for (const QPushButton *b : dlg.FileButtons())
        QVERIFY(!b->isChecked());
}

void TestFileOpenDlg::letterCycle()
{
    QStringList names{QStringLiteral("APPLE.SPC"), QStringLiteral("avocado.SPC"),
                      QStringLiteral("BANANA.SPC")};
    // The sorted list ignores case: APPLE 0, avocado 1, BANANA 2, and the twelve Kiwi files 3 to
    // 14.
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("Kiwi%1.SPC").arg(i, 2, 10, QLatin1Char('0'));
    SFolder folder(names);
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 1);
    QPushButton *ae = Button(&dlg, "btnAE");
    QPushButton *ko = Button(&dlg, "btnKO");
    // The page starts right at the first match, index 3, and not at a multiple of ten.
    ko->click(); // K
    QCOMPARE(dlg.FirstShown(), 3);
    QCOMPARE(dlg.FileButtons().at(0)->text(), QStringLiteral("Kiwi00"));
    ae->click(); // A
    QCOMPARE(dlg.FirstShown(), 0);
    ae->click(); // B
    QCOMPARE(dlg.FirstShown(), 2);
    QCOMPARE(dlg.FileButtons().at(0)->text(), QStringLiteral("BANANA"));
    // After a jump, paging goes on in tens from there.
    Button(&dlg, "btnDn")->click();
    // The jump to B left the page at 2, so one step down gives 12, still within the 15 files.
    QCOMPARE(dlg.FirstShown(), 12);
    ae->click(); // C: no file, the page stays
    QCOMPARE(dlg.FirstShown(), 12);
    // Neither D nor E has a file, but each press still moves the cycle on, so the third press
    // wraps round to A.
    ae->click(); // D
    ae->click(); // E
    ae->click(); // A again
    QCOMPARE(dlg.FirstShown(), 0);
    QVERIFY(dlg.Selection().isEmpty());
    ko->click(); // L: the K-O button kept its own place
    // No file starts with L, so the page stays at 0. Had the button started again at K, the page
    // would have moved to 3.
    QCOMPARE(dlg.FirstShown(), 0);
}

void TestFileOpenDlg::search()
{
    // The match is on the start of the name in any case: "AB1" and "ab2" fit "ab", "XAB" merely
    // contains it, "AC" differs in the second letter, and "ABC.SMR" has the wrong extension.
    SFolder folder({QStringLiteral("AB1.SPC"), QStringLiteral("ab2.spc"), QStringLiteral("ABC.SMR"),
                    QStringLiteral("XAB.SPC"), QStringLiteral("AC.SPC"), QStringLiteral("B.SPC")});
    RecordingBeeper beeper;
    CFileOpenDlg dlg;
    dlg.SetBeeper(&beeper);
    Prepare(dlg, folder.path, 1);
    QString prompt;
    // Armed before the search button is clicked, because that click blocks until the keyboard is
    // closed.
    CModalDriver::WhenModal([&prompt](QWidget *w) {
        prompt = w->findChild<QLabel *>(QStringLiteral("lblPrompt"))->text();
        w->findChild<QLineEdit *>(QStringLiteral("textInput"))->setText(QStringLiteral("ab"));
        CModalDriver::Click(Button(w, "btnOk"));
    });
    Button(&dlg, "btnSearch")->click();
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(prompt, QStringLiteral("Find spectrum"));
    QCOMPARE(dlg.SearchText(), QStringLiteral("ab"));
    QCOMPARE(Page(dlg), Shown({QStringLiteral("AB1"), QStringLiteral("ab2")}));
    QVERIFY(Button(&dlg, "btnSearch")->isChecked());
    // The letter index knows only A now.
    Button(&dlg, "btnAE")->click();
    Button(&dlg, "btnAE")->click(); // B: not listed
    // B.SPC is in the folder but filtered out, so the second press moves nothing.
    QCOMPARE(dlg.FirstShown(), 0);

    // A cancelled keyboard keeps the search and the button's state.
    CModalDriver::WhenModal([](QWidget *w) { CModalDriver::Click(Button(w, "btnESC")); });
    Button(&dlg, "btnSearch")->click();
    QVERIFY(CModalDriver::ActionRan());
    QCOMPARE(dlg.SearchText(), QStringLiteral("ab"));
    // A click toggles a checkable button by itself, so after a cancel the chooser has to set the
    // state back to match the search still in force.
    QVERIFY(Button(&dlg, "btnSearch")->isChecked());
    QCOMPARE(dlg.FileCount(), 2);

    // An empty text ends the search.
    CModalDriver::WhenModal([](QWidget *w) {
        w->findChild<QLineEdit *>(QStringLiteral("textInput"))->clear();
        CModalDriver::Click(Button(w, "btnOk"));
    });
    Button(&dlg, "btnSearch")->click();
    QVERIFY(!Button(&dlg, "btnSearch")->isChecked());
    // All five .SPC files are listed again; ABC.SMR stays out.
    QCOMPARE(dlg.FileCount(), 5);
    QVERIFY(!CModalDriver::Failed());
}

void TestFileOpenDlg::titleLine()
{
    SFolder folder(Numbered(3));
    ScriptedUi ui;
    QString before, after;
    // Capturing by reference is fine here, as the function runs inside the ChooseFiles() call
    // below while the locals are alive.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = static_cast<CFileOpenDlg *>(d);
        before = dlg->TitleLabel()->text();
        dlg->FileButtons().at(0)->click();
        after = dlg->TitleLabel()->text();
        // Ends the dialog without a button; the test looks only at the two titles.
        dlg->reject();
        return d->result();
    });
    QStringList selection;
    CFileOpenDlg::ChooseFiles(folder.path, QStringLiteral("Select User-Samples"), selection,
                              nullptr, nullptr, 1, QStringLiteral("Select User-Samples"),
                              QStringLiteral("Sample(s) selected"), QString(),
                              QStringLiteral("Select for: PE"), QString());
    // The initial label stays until the first update.
    QCOMPARE(before, QStringLiteral("Select for: PE"));
    QCOMPARE(after, QStringLiteral("1 Sample(s) selected"));
}

// The selection is an in and out parameter that is written back even on cancel. A return value of
// 0 is therefore the caller's sole sign that the user backed out.
void TestFileOpenDlg::cancelHandsSelectionBack()
{
    SFolder folder(Numbered(3));
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *d) {
        Button(d, "btnFile_3")->click();
        // The chooser's button is "btnEsc" and the keyboard's is "btnESC"; findChild() tells the
        // two spellings apart.
        Button(d, "btnEsc")->click();
        return d->result();
    });
    QStringList selection{QStringLiteral("F01.SPC")};
    QCOMPARE(CFileOpenDlg::ChooseFiles(folder.path, QStringLiteral("T"), selection, nullptr,
                                       nullptr, 1, QString(), QString(), QString(), QString(),
                                       QString()),
             0);
    QCOMPARE(selection, (QStringList{"F01.SPC", "F03.SPC"}));
}

void TestFileOpenDlg::missingFolderListsNothing()
{
    QTemporaryDir dir;
    CFileOpenDlg dlg;
    // The temporary folder exists but its "none" folder does not. The outcome is an empty list
    // with all file buttons hidden.
    Prepare(dlg, dir.path() + QStringLiteral("/none/"), 1);
    QCOMPARE(dlg.FileCount(), 0);
    QCOMPARE(Page(dlg), Shown({}));
}

void TestFileOpenDlg::deleteFlow_data()
{
    // "pick" holds button positions in the nested chooser, so 0 and 2 are F01 and F03; "left" is
    // what must remain on disk. The row without picks shows that the question is still asked, with
    // a count of 0.
    QTest::addColumn<QList<int>>("pick");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("two, yes") << QList<int>{0, 2} << "Yes" << QStringList{"F02.SPC", "F04.SPC"};
    QTest::newRow("two, no") << QList<int>{0, 2} << "No" << Numbered(4);
    QTest::newRow("none, yes") << QList<int>{} << "Yes" << Numbered(4);
}

void TestFileOpenDlg::deleteFlow()
{
    QFETCH(QList<int>, pick);
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    SFolder folder(Numbered(4));
    ScriptedUi ui;
    RecordingBeeper beeper;
    QString message, deleteTitle, listedAfter;
    QStringList ownSelection;
    // Queued functions are used in the order the dialogs run: this one drives the outer chooser,
    // the next one the chooser that its delete button opens.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = static_cast<CFileOpenDlg *>(d);
        AnswerMessage(&message, answer);
        // Returns only after the nested chooser and the message are both done, so the selection
        // and file count read next are those after the deletion.
        Button(d, "btnDelete")->click();
        ownSelection = dlg->Selection();
        listedAfter = QString::number(dlg->FileCount());
        dlg->reject();
        return d->result();
    });
    bool deleteHidden = false;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *chooser = static_cast<CFileOpenDlg *>(d);
        deleteTitle = chooser->TitleLabel()->text();
        // Mode 2 has no delete button, so a delete chooser cannot open another one.
        deleteHidden = Button(d, "btnDelete")->isHidden(); // mode 2
        for (int i : pick)
            chooser->FileButtons().at(i)->click();
        Button(d, "btnOk")->click();
        return d->result();
    });
    // Preselects a file in the outer chooser to prove that deleting neither uses nor changes this
    // selection.
    QStringList selection{QStringLiteral("F04.SPC")};
    CFileOpenDlg::ChooseFiles(folder.path, QStringLiteral("Load Spectrum"), selection, nullptr,
                              &beeper, 1, QStringLiteral("Load Spectra"),
                              QStringLiteral("Spectra selected"), QStringLiteral("Delete Spectrum"),
                              QString(), QString());
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(deleteTitle, QStringLiteral("Delete Spectrum"));
    QVERIFY(deleteHidden);
    // The count covers the picks alone. If F04 were carried over into the nested chooser, the
    // first row would say 3 and not 2.
    QCOMPARE(message, QStringLiteral("Are you sure to delete\n%1 spectra").arg(pick.size()));
    QStringList present;
    for (const QString &n : Numbered(4)) {
        if (folder.Has(n))
            present << n;
    }
    QCOMPARE(present, left);
    // The outer chooser has to read the folder again after a deletion; otherwise it would still
    // count four files in the first row.
    QCOMPARE(listedAfter, QString::number(left.size()));
    // The chooser's own selection is left as it was.
    QCOMPARE(ownSelection, QStringList{QStringLiteral("F04.SPC")});
    // The press, each pick, OK, and one after the answer.
    QCOMPARE(beeper.Count(), 1 + pick.size() + 1 + 1);
}

void TestFileOpenDlg::deletingLastPageReloadsFirst()
{
    // Eleven files leave F11 alone on the second page. Once it is gone, start 10 lies past the ten
    // remaining files, so the chooser goes back to 0.
    SFolder folder(Numbered(11));
    CFileOpenDlg dlg;
    Prepare(dlg, folder.path, 1);
    ScriptedUi ui;
    Button(&dlg, "btnDn")->click();
    QCOMPARE(dlg.FirstShown(), 10);
    ui.dialogs.enqueue([](QDialog *d) {
        auto *chooser = static_cast<CFileOpenDlg *>(d);
        // The nested chooser opens on its own first page, whatever page the outer one shows, so it
        // needs its own step down to reach F11.
        Button(d, "btnDn")->click();
        chooser->FileButtons().at(0)->click();
        Button(d, "btnOk")->click();
        return d->result();
    });
    QString message;
    AnswerMessage(&message, QStringLiteral("Yes"));
    Button(&dlg, "btnDelete")->click();
    QVERIFY(!folder.Has(QStringLiteral("F11.SPC")));
    QCOMPARE(dlg.FirstShown(), 0);
    QCOMPARE(dlg.FileButtons().at(0)->text(), QStringLiteral("F01"));
}

void TestFileOpenDlg::removalStaysInFolder_data()
{
    QTest::addColumn<QString>("name");
    // The names in these rows, apart from the empty one, lead to something that exists, so a
    // refusal cannot come from a missing file.
    QTest::newRow("climbs out") << "../outside.SPC";
    QTest::newRow("link out") << "link.SPC";
    QTest::newRow("sub folder") << "sub/inner.SPC";
    QTest::newRow("folder") << "sub";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("empty") << "";
}

void TestFileOpenDlg::removalStaysInFolder()
{
    QFETCH(QString, name);
    QTemporaryDir root;
    const QString outside = root.path() + QStringLiteral("/outside.SPC");
    SFolder::Touch(outside);
    const QString folder = root.path() + QStringLiteral("/samples/");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("sub")));
    SFolder::Touch(folder + QStringLiteral("sub/inner.SPC"));
    SFolder::Touch(folder + QStringLiteral("kept.SPC"));
    QVERIFY(QFile::link(outside, folder + QStringLiteral("link.SPC")));

    // Only a plain file directly in the folder may be removed; each row breaks that rule in its
    // own way and must return false.
    QVERIFY(!CFileOpenDlg::RemoveInFolder(folder, name));
    QVERIFY(QFile::exists(outside));
    QVERIFY(QFile::exists(folder + QStringLiteral("sub/inner.SPC")));
    // The link is not even listed.
    CFileOpenDlg dlg;
    Prepare(dlg, folder, 1);
    QCOMPARE(Page(dlg), Shown({QStringLiteral("kept")}));
    // The counterpart to the refusals: an ordinary name is removed, so the function does not
    // simply fail for everything.
    QVERIFY(CFileOpenDlg::RemoveInFolder(folder, QStringLiteral("kept.SPC")));
    QVERIFY(!QFile::exists(folder + QStringLiteral("kept.SPC")));
}

void TestFileOpenDlg::folderWithoutSeparator()
{
    // Without the separator a deletion would join "samples" + name beside
    // the folder.
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/samples");
    QVERIFY(QDir().mkpath(folder));
    // Two files one separator apart: "samples/A.SPC" lies inside the folder, "samplesA.SPC" beside
    // it. Joining without the separator would hit the second.
    SFolder::Touch(folder + QStringLiteral("/A.SPC"));
    SFolder::Touch(folder + QStringLiteral("A.SPC"));
    ScriptedUi ui;
    ui.dialogs.enqueue([](QDialog *d) {
        // The nested chooser and the message run within this click; the outer chooser is then
        // closed without a choice.
        Button(d, "btnDelete")->click();
        d->reject();
        return d->result();
    });
    ui.dialogs.enqueue([](QDialog *d) {
        static_cast<CFileOpenDlg *>(d)->FileButtons().at(0)->click();
        Button(d, "btnOk")->click();
        return d->result();
    });
    QString message;
    AnswerMessage(&message, QStringLiteral("Yes"));
    QStringList selection;
    CFileOpenDlg::ChooseFiles(folder, QStringLiteral("T"), selection, nullptr, nullptr, 1,
                              QString(), QString(), QStringLiteral("D"), QString(), QString());
    // Both checks are needed: the first shows that the deletion took place, the second that it
    // stayed inside the folder.
    QVERIFY(!QFile::exists(folder + QStringLiteral("/A.SPC")));
    QVERIFY(QFile::exists(folder + QStringLiteral("A.SPC")));
}

#include "tst_fileopendlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestFileOpenDlg)
