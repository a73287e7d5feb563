// The desktop spectrum open dialog: where it starts, the name filter, the
// names of a series, the folder and slot results, single-spectrum mode,
// cancel, the empty-name warning, the stored geometry and one real modal run.
#include "core/veskconf.h"
#include "dialogs/specopendlgdesktop.h"
#include "tests/support/conffolders.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_specopendlgdesktop.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIntValidator>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

using Answer = std::function<void(CSpecOpenDlgDesktop *)>;

// A configuration on temporary folders whose spectra folder holds a few
// files, a sub-folder and a folder with a non-Latin-1 name.
class CFixture
{
public:
    CFixture()
    {
        // The init file is written before the configuration is built, which is then asked whether
        // it took it. The spectra path ends with a slash, so file names are appended to it
        // directly here and in the tests.
        QVERIFY(dirs.IsValid());
        QVERIFY(dirs.WriteInit({}));
        conf = std::make_unique<CVeskConf>(dirs.app, dirs.data);
        QVERIFY(conf->InitSucceeded());
        spectra = conf->SpectraDir();
        for (const char *name : {"PP-1.SPC", "PP-2.spc", "PE-1.SPC", "notes.txt"})
            Touch(spectra + QLatin1String(name));
        Touch(spectra + QStringLiteral("other/X.SPC"));
        Touch(spectra + Greek() + QStringLiteral("/\u00c41.SPC"));
    }
    // The body runs before the members are destroyed, so the current configuration is reset while
    // conf is still alive.
    ~CFixture() { CVeskConf::ResetCurrent(); }

    static QString Greek() { return QStringLiteral("Spektren-\u03a9\u03bc\u03ad\u03b3\u03b1"); }
    static void Touch(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(testutil::WriteFile(path, "100\t0.5\n"));
    }
    // "<spectra>" stands for the spectra folder, "<root>" for the data
    // folder's parent: paths in test tables do not know the temporary names.
    QString Path(QString text) const
    {
        // Taken by value because replace() edits the text in place. cleanPath() folds the "..", so
        // that the result can be compared as plain text.
        return text.replace(QLatin1String("<spectra>"), spectra)
            .replace(QLatin1String("<root>"), QDir::cleanPath(dirs.data + QStringLiteral("/..")));
    }

    // Declared first and so destroyed last: the temporary folders outlive the configuration that
    // works on them.
    CConfFolders dirs;
    std::unique_ptr<CVeskConf> conf;
    QString spectra;
};

// The list and the tree have a model each, one showing files and the other folders, so an index
// from this one must not be used in the tree.
QFileSystemModel *FileModel(CSpecOpenDlgDesktop *dlg)
{
    return qobject_cast<QFileSystemModel *>(dlg->Form()->listView->model());
}

QFileSystemModel *FolderModel(CSpecOpenDlgDesktop *dlg)
{
    return qobject_cast<QFileSystemModel *>(dlg->Form()->treeView->model());
}

// The file names the list shows, in its order.
QStringList ListedFiles(CSpecOpenDlgDesktop *dlg)
{
    // Rows are counted below the list's root index, because the model holds other parts of the
    // file system as well.
    QFileSystemModel *model = FileModel(dlg);
    const QModelIndex root = dlg->Form()->listView->rootIndex();
    QStringList names;
    for (int row = 0; row < model->rowCount(root); ++row)
        names.append(model->fileName(model->index(row, 0, root)));
    return names;
}

// The model reads folders and sorts on a thread of its own: wait until the
// list shows what the test expects (the sort ignores letter case).
bool WaitForList(CSpecOpenDlgDesktop *dlg, const QStringList &expected)
{
    // qWaitFor() keeps the event loop running, without which the results of the model's thread
    // would not arrive. The order is part of the comparison, so the wait covers the sorting too.
    if (QTest::qWaitFor([&] { return ListedFiles(dlg) == expected; }))
        return true;
    qWarning() << "the list shows" << ListedFiles(dlg) << "instead of" << expected;
    return false;
}

// By character code notes.txt would come last, as lower case follows upper case; here it comes
// first. It is no spectrum but is listed all the same.
const QStringList kSpectraFiles{"notes.txt", "PE-1.SPC", "PP-1.SPC", "PP-2.spc"};

QModelIndex FileIndex(CSpecOpenDlgDesktop *dlg, const QString &path)
{
    // Looked up by path, so the result does not depend on the row the file has been sorted to.
    return FileModel(dlg)->index(path);
}

void ClickOk(CSpecOpenDlgDesktop *dlg)
{
    // Goes through the real button, so whatever the dialog does on OK is run, the check for an
    // empty name included.
    dlg->Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
}

// Queues an answer that runs the operator's steps, presses Ok, and rejects
// a dialog that is still open.
void QueueOk(ScriptedUi &ui, Answer steps)
{
    // The steps are copied into the answer, because the parameter is gone by the time the dialog
    // comes up. The locals they refer to belong to the test, which is still waiting inside
    // ChooseSpectra() then.
    ui.dialogs.enqueue([steps](QDialog *d) {
        auto *dlg = qobject_cast<CSpecOpenDlgDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        if (steps)
            steps(dlg);
        // The steps may have accepted the dialog already; a second OK would then be one too many.
        if (d->result() != QDialog::Accepted)
            ClickOk(dlg);
        // An OK that was refused, as with an empty name, leaves the dialog open. Rejecting it
        // gives the run a definite result, and Choose() comes back with 0.
        if (d->result() != QDialog::Accepted)
            d->reject();
        return d->result();
    });
}

// Every output of ChooseSpectra, set to values the dialog never makes.
struct SOutputs
{
    QString folder = QStringLiteral("/kept/");
    // An entry from before the run shows whether names are appended or the list is replaced.
    QStringList files{QStringLiteral("EARLIER.SPC")};
    int startSlot = 5;
    int endSlot = 24;
    QString name;
    int slotMode = 1;
    bool multiLoad = true;
};

// Passes every output. The selected slot is 5 and the next free one 9, so a result tells which of
// the two was used. The return value is 1 after OK and 0 after Cancel.
int Choose(CSpecOpenDlgDesktop &dlg, SOutputs &o, bool single = false, int nextFree = 9)
{
    return dlg.ChooseSpectra(o.folder, o.files, single, &o.startSlot, &o.endSlot, &o.name,
                             &o.slotMode, nextFree, &o.multiLoad);
}

} // namespace

// ScriptedUi answers a dialog with a queued function that works on the widgets while the dialog is
// not shown. The answer has to be queued before ChooseSpectra() is called, as that call does not
// return before the dialog is answered. modalRun() replaces this with a real modal run.
class TestSpecOpenDlgDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void startsInTheSpectraFolder();
    void nameFilter_data();
    void nameFilter();
    void clickedFileBecomesTheName_data();
    void clickedFileBecomesTheName();
    void names_data();
    void names();
    void folderResult_data();
    void folderResult();
    void missingSpectraFolder();
    void slotChoice_data();
    void slotChoice();
    void singleSpectrumMode();
    void cancelWritesNothing();
    void emptyNameWarnsAndStaysOpen();
    void geometryIsKept();
    void modalRun();
};

void TestSpecOpenDlgDesktop::startsInTheSpectraFolder()
{
    CFixture fx;
    // Made before the dialog, so the tree finds it when it first reads the folder. It sorts before
    // "spectra" and gives the order check below a second name to compare.
    QVERIFY(QDir().mkpath(fx.dirs.app + "aaa"));
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    Ui::CSpecOpenDlgDesktop *f = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Load spectra"));
    QCOMPARE(dlg.size(), QSize(689, 441));

    // The tree: folders only, current item the spectra folder, name column.
    QFileSystemModel *folders = FolderModel(&dlg);
    QCOMPARE(folders->filter(), QDir::AllDirs | QDir::NoDotAndDotDot);
    // filePath() gives a folder without the closing slash, which the spectra path has.
    QCOMPARE(folders->filePath(f->treeView->currentIndex()) + "/", fx.spectra);
    for (int column : {1, 2, 3})
        QVERIFY(f->treeView->isColumnHidden(column));
    QVERIFY(!f->treeView->isColumnHidden(0));
    QCOMPARE(f->treeView->columnWidth(0), 300);
    QCOMPARE(f->treeView->header()->sortIndicatorOrder(), Qt::AscendingOrder);
    // Sorted above the start folder too, where the tree opens to reach it.
    const QModelIndex app = folders->index(fx.dirs.app);
    // Read anew at every try of the wait below, since the rows and their order change while the
    // model loads.
    const auto children = [&] {
        QStringList names;
        for (int row = 0; row < folders->rowCount(app); ++row)
            names.append(folders->index(row, 0, app).data().toString());
        return names;
    };
    QVERIFY(QTest::qWaitFor([&] { return children() == QStringList{"aaa", "spectra"}; }));

    // The list: the files of that folder by name; one that is no spectrum
    // stays listed but cannot be chosen.
    QFileSystemModel *files = FileModel(&dlg);
    QCOMPARE(files->filter(), QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY(WaitForList(&dlg, kSpectraFiles));
    // Whether a file can be chosen is read from its enabled flag: QFileSystemModel can keep names
    // that miss the filter in view and disable them.
    QVERIFY(files->flags(FileIndex(&dlg, fx.spectra + "PP-2.spc")) & Qt::ItemIsEnabled);
    QVERIFY(!(files->flags(FileIndex(&dlg, fx.spectra + "notes.txt")) & Qt::ItemIsEnabled));

    // These limits apply to what is typed. An end field left empty still lets a series run up to
    // 1000, as names() shows.
    const struct
    {
        QLineEdit *edit;
        int top;
    } ranges[] = {{f->multiStart, 100}, {f->multiEnd, 100}, {f->startSlot, 72}};
    for (const auto &r : ranges) {
        auto *v = qobject_cast<const QIntValidator *>(r.edit->validator());
        QVERIFY(v);
        QCOMPARE(v->bottom(), 0);
        QCOMPARE(v->top(), r.top);
    }
    // Without a validator the end slot takes text that is no number, and the dialog has to cope
    // with it; slotChoice() tries "many".
    QVERIFY(!f->endSlot->validator());
}

void TestSpecOpenDlgDesktop::nameFilter_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("enabled"); // files that can be chosen

    // The typed text is put into upper case and gets "*.SPC" appended unless it ends with the
    // extension already: "pp" gives "PP*.SPC", but "pp-2.spc" gives "PP-2.SPC" without a star.
    // Matching ignores letter case, so PP-2.spc can still be chosen.
    QTest::newRow("prefix, any case") << "pp"
                                      << "PP*.SPC" << QStringList{"PP-1.SPC", "PP-2.spc"};
    QTest::newRow("abc") << "abc"
                         << "ABC*.SPC" << QStringList{};
    QTest::newRow("whole name: nothing appended") << "pp-2.spc"
                                                  << "PP-2.SPC" << QStringList{"PP-2.spc"};
    QTest::newRow("x.spc") << "x.spc"
                           << "X.SPC" << QStringList{};
    QTest::newRow("extension in any case") << "pe-1.Spc"
                                           << "PE-1.SPC" << QStringList{"PE-1.SPC"};
}

void TestSpecOpenDlgDesktop::nameFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, filter);
    QFETCH(QStringList, enabled);
    CFixture fx;
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    QVERIFY(WaitForList(&dlg, kSpectraFiles));
    // Neither Enter nor a wait follows the typing, so the filter has to keep up with the field by
    // itself.
    QTest::keyClicks(dlg.Form()->filterEdit, typed);
    QCOMPARE(FileModel(&dlg)->nameFilters(), QStringList{filter});
    QStringList chosen;
    for (const QString &name : kSpectraFiles) {
        if (FileModel(&dlg)->flags(FileIndex(&dlg, fx.spectra + name)) & Qt::ItemIsEnabled)
            chosen.append(name);
    }
    QCOMPARE(chosen, enabled);
    // Clearing the field lists every spectrum again.
    dlg.Form()->filterEdit->clear();
    QCOMPARE(FileModel(&dlg)->nameFilters(), QStringList{"*.SPC"});
}

void TestSpecOpenDlgDesktop::clickedFileBecomesTheName_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");

    QTest::newRow("single file: whole name") << false << "PP-2.spc"
                                             << "PP-2.spc";
    QTest::newRow("series: without the extension, any case") << true << "PP-2.spc"
                                                             << "PP-2";
    QTest::newRow("series: upper-case extension") << true << "PE-1.SPC"
                                                  << "PE-1";
}

void TestSpecOpenDlgDesktop::clickedFileBecomesTheName()
{
    QFETCH(bool, multi);
    QFETCH(QString, file);
    QFETCH(QString, name);
    CFixture fx;
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    QVERIFY(WaitForList(&dlg, kSpectraFiles));
    Ui::CSpecOpenDlgDesktop *f = dlg.Form();
    f->checkMulti->setChecked(multi);
    // Emitted by hand, because the dialog is not shown and there is nothing to hit with the mouse;
    // modalRun() uses real clicks.
    emit f->listView->clicked(FileIndex(&dlg, fx.spectra + file));
    QCOMPARE(f->filterEdit->text(), name);

    // Turning the series on strips the extension; turning it off keeps the text.
    f->filterEdit->setText(QStringLiteral("ab.spc.SPC"));
    // Put into the opposite state first, so that the click ends at multi. With multi false,
    // setChecked(true) turns the series on and the text still keeps both extensions: the stripping
    // belongs to the click, not to the state. With multi true the click cuts ".SPC" and then
    // ".spc", which leaves "ab".
    f->checkMulti->setChecked(!multi);
    f->checkMulti->click();
    QCOMPARE(f->filterEdit->text(), multi ? QStringLiteral("ab") : QStringLiteral("ab.spc.SPC"));
}

void TestSpecOpenDlgDesktop::names_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");

    QTest::newRow("series 1..3") << true << "PP-"
                                 << "1"
                                 << "3" << 3 << "PP-1.SPC"
                                 << "PP-3.SPC";
    // The open end stands for the number 1000, so counting from 1 gives 1000 names, the last of
    // them PP-1000.SPC.
    QTest::newRow("empty end: up to 1000") << true << "PP-"
                                           << "1"
                                           << "" << 1000 << "PP-1.SPC"
                                           << "PP-1000.SPC";
    // A range with nothing in it is still accepted: the run returns 1 and adds no name.
    QTest::newRow("start above end: none") << true << "PP-"
                                           << "5"
                                           << "3" << 0 << ""
                                           << "";
    // The empty start field reads as 0, so 0, 1 and 2 make three names.
    QTest::newRow("empty start counts 0") << true << "A"
                                          << ""
                                          << "2" << 3 << "A0.SPC"
                                          << "A2.SPC";
    QTest::newRow("one name") << true << "B"
                              << "7"
                              << "7" << 1 << "B7.SPC"
                              << "B7.SPC";
    // Outside a series the start and end fields are ignored and no extension is added, so the one
    // name is the text itself.
    QTest::newRow("no series: the text as it is") << false << "PP-1"
                                                  << "1"
                                                  << "3" << 1 << "PP-1"
                                                  << "PP-1";
    QTest::newRow("no series, with extension") << false << "pp-1.spc"
                                               << "1"
                                               << "3" << 1 << "pp-1.spc"
                                               << "pp-1.spc";
}

void TestSpecOpenDlgDesktop::names()
{
    QFETCH(bool, multi);
    QFETCH(QString, base);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(QString, last);

    CFixture fx;
    ScriptedUi ui;
    // Starts with the value the check below does not expect, so the test fails if the steps were
    // not run.
    bool shownMulti = multi;
    QueueOk(ui, [&](CSpecOpenDlgDesktop *dlg) {
        Ui::CSpecOpenDlgDesktop *f = dlg->Form();
        shownMulti = f->checkMulti->isChecked();
        f->filterEdit->setText(base);
        f->multiStart->setText(start);
        f->multiEnd->setText(end);
        // The dialog opens with the opposite flag, so the click is needed in every row, and the
        // table covers switching the series both on and off.
        if (f->checkMulti->isChecked() != multi)
            f->checkMulti->click();
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    o.multiLoad = !multi;
    QCOMPARE(Choose(dlg, o), 1);
    QCOMPARE(shownMulti, !multi); // the caller's flag, then the operator's click
    QCOMPARE(o.multiLoad, multi);
    QCOMPARE(o.name, base);
    // Names are appended after what the list held.
    QCOMPARE(o.files.size(), count + 1);
    QCOMPARE(o.files.first(), QStringLiteral("EARLIER.SPC"));
    if (count > 0) {
        QCOMPARE(o.files.at(1), first);
        QCOMPARE(o.files.last(), last);
    }
    // The second name shows that the numbers go up by one. For the empty start toInt() gives 0, so
    // "A1.SPC" is expected.
    if (count > 2)
        QCOMPARE(o.files.at(2), base + QString::number(start.toInt() + 1) + ".SPC");
}

void TestSpecOpenDlgDesktop::folderResult_data()
{
    QTest::addColumn<QString>("given");   // the folder passed in
    QTest::addColumn<QString>("current"); // moved to without a click; empty: none
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("listed"); // what the list shows meanwhile

    const QStringList spectra = kSpectraFiles;
    QTest::newRow("none given: the spectra folder") << ""
                                                    << ""
                                                    << "<spectra>" << spectra;
    // The result gets its closing slash even when the given folder has none, so a caller can
    // append a file name to it.
    QTest::newRow("given without slash") << "<spectra>other"
                                         << ""
                                         << "<spectra>other/" << QStringList{"X.SPC"};
    QTest::newRow("given with slash") << "<spectra>other/"
                                      << ""
                                      << "<spectra>other/" << QStringList{"X.SPC"};
    QTest::newRow("non-Latin-1 folder")
        << "<spectra>" + CFixture::Greek() << ""
        << "<spectra>" + CFixture::Greek() + "/" << QStringList{"\u00c41.SPC"};
    // Moving the current item without a click changes the result but not the list, so the two can
    // differ: the list still shows the spectra folder while the result is "other".
    QTest::newRow("current moved: the tree counts, the list stays") << ""
                                                                    << "<spectra>other"
                                                                    << "<spectra>other/" << spectra;
    // This path ends with its slash already and must not come back as "//".
    QTest::newRow("the file system's root") << ""
                                            << "/"
                                            << "/" << spectra;
    // A remembered folder that is gone: the dialog stays in the spectra
    // folder, and that is the result.
    QTest::newRow("given folder is gone") << "<root>/gone"
                                          << ""
                                          << "<spectra>" << spectra;
}

void TestSpecOpenDlgDesktop::folderResult()
{
    QFETCH(QString, given);
    QFETCH(QString, current);
    QFETCH(QString, result);
    QFETCH(QStringList, listed);

    CFixture fx;
    ScriptedUi ui;
    QStringList seen;
    QueueOk(ui, [&](CSpecOpenDlgDesktop *dlg) {
        if (!current.isEmpty()) {
            // Resolved through the tree's own model, as an index is valid in the model that made
            // it and in no other.
            const QModelIndex index = FolderModel(dlg)->index(fx.Path(current));
            QVERIFY(index.isValid());
            dlg->Form()->treeView->setCurrentIndex(index);
        }
        // If the list does not get there in time, seen stays empty and the comparison at the end
        // of the test fails.
        if (WaitForList(dlg, listed))
            seen = ListedFiles(dlg);
        // OK needs a name: with an empty field the dialog warns and stays open, and QueueOk()
        // would then reject it.
        dlg->Form()->filterEdit->setText(QStringLiteral("A"));
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    o.folder = fx.Path(given);
    QCOMPARE(Choose(dlg, o), 1);
    QCOMPARE(o.folder, fx.Path(result));
    QCOMPARE(seen, listed);
}

void TestSpecOpenDlgDesktop::missingSpectraFolder()
{
    // A start folder that does not exist has no entry in the tree; the
    // result is still that folder, never the file system's root.
    CFixture fx;
    // Removed after the configuration was built, so the configuration still names a folder that is
    // no longer there.
    QVERIFY(QDir(fx.spectra).removeRecursively());
    ScriptedUi ui;
    QString nameAfterClick;
    QueueOk(ui, [&](CSpecOpenDlgDesktop *dlg) {
        QVERIFY(!dlg->Form()->treeView->currentIndex().isValid());
        dlg->Form()->filterEdit->setText(QStringLiteral("A"));
        // What the list shows then is the file system's top, a folder:
        // clicking it names no file.
        const QModelIndex top = FileModel(dlg)->index(0, 0, dlg->Form()->listView->rootIndex());
        emit dlg->Form()->listView->clicked(top);
        nameAfterClick = dlg->Form()->filterEdit->text();
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    // With no folder given the dialog falls back on the spectra folder, which is the one just
    // removed.
    o.folder.clear();
    QCOMPARE(Choose(dlg, o), 1);
    QCOMPARE(nameAfterClick, QStringLiteral("A"));
    QCOMPARE(o.folder, fx.spectra);
}

// Mode 0 goes by the selected slot and comes back with a start of -1, mode 1 takes the next free
// slot, and mode 2 takes the number in the field. Mode 2 is not handed back: a chosen number
// returns as mode 1 with that number as the start.
void TestSpecOpenDlgDesktop::slotChoice_data()
{
    QTest::addColumn<int>("modeIn");
    QTest::addColumn<QString>("click");       // radio button pressed, or none
    QTest::addColumn<QString>("typed");       // put into startSlot after the click; null: nothing
    QTest::addColumn<QString>("shownBefore"); // startSlot on entry
    QTest::addColumn<QString>("shownAfter");  // startSlot after the click
    QTest::addColumn<int>("modeOut");
    QTest::addColumn<int>("startOut");

    // Selected slot 5, next free slot 9.
    QTest::newRow("Sel. +1") << 0 << "" << QString() << "5"
                             << "5" << 0 << -1;
    QTest::newRow("next free") << 1 << "" << QString() << "5"
                               << "5" << 1 << 9;
    QTest::newRow("No.: mode comes back as 1") << 2 << ""
                                               << "12"
                                               << "5"
                                               << "12" << 1 << 12;
    QTest::newRow("No.: field shows the selected slot") << 2 << "" << QString() << "5"
                                                        << "5" << 1 << 5;
    // An empty text is not a null one: the field is cleared here. It then holds no number, so the
    // start keeps the 5 it came in with.
    QTest::newRow("No.: empty field leaves the slot") << 2 << ""
                                                      << ""
                                                      << "5"
                                                      << "" << 1 << 5;
    // Mode 7 matches none of the three choices; the result is the same as for mode 1, slot 9.
    QTest::newRow("unknown mode keeps next free") << 7 << "" << QString() << "5"
                                                  << "5" << 1 << 9;
    QTest::newRow("click next free shows its number") << 0 << "slotSelFree" << QString() << "5"
                                                      << "9" << 1 << 9;
    QTest::newRow("click Sel. +1 shows the selected slot") << 2 << "slotSel" << QString() << "5"
                                                           << "5" << 0 << -1;
    // The first click writes 9 into the field and the second leaves it there, so the result is the
    // same as after the first click alone.
    QTest::newRow("next free, then No.: that number")
        << 0 << "slotSelFree+slotSelNo" << QString() << "5"
        << "9" << 1 << 9;
}

void TestSpecOpenDlgDesktop::slotChoice()
{
    QFETCH(int, modeIn);
    QFETCH(QString, click);
    QFETCH(QString, typed);
    QFETCH(QString, shownBefore);
    QFETCH(QString, shownAfter);
    QFETCH(int, modeOut);
    QFETCH(int, startOut);

    CFixture fx;
    ScriptedUi ui;
    QString before;
    QString after;
    QString endShown;
    QueueOk(ui, [&](CSpecOpenDlgDesktop *dlg) {
        Ui::CSpecOpenDlgDesktop *f = dlg->Form();
        before = f->startSlot->text();
        endShown = f->endSlot->text();
        // The column may name several radio buttons joined by "+", which are pressed in turn; an
        // empty text presses none.
        for (const QString &name : click.split('+', Qt::SkipEmptyParts))
            dlg->findChild<QAbstractButton *>(name)->click();
        if (!typed.isNull())
            f->startSlot->setText(typed);
        after = f->startSlot->text();
        // Differs from the 24 passed in, so the result shows that the field was read back.
        f->endSlot->setText(QStringLiteral("30"));
        f->filterEdit->setText(QStringLiteral("A"));
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    o.slotMode = modeIn;
    QCOMPARE(Choose(dlg, o, false, 9), 1);
    QCOMPARE(before, shownBefore);
    QCOMPARE(after, shownAfter);
    QCOMPARE(endShown, QStringLiteral("24"));
    QCOMPARE(o.slotMode, modeOut);
    QCOMPARE(o.startSlot, startOut);
    QCOMPARE(o.endSlot, 30);

    // The end slot: a text that is no number leaves it; without one given
    // the form's 80 stays. Without a start slot the selected slot is 0.
    ScriptedUi ui2;
    QueueOk(ui2, [&](CSpecOpenDlgDesktop *d) {
        endShown = d->Form()->endSlot->text();
        before = d->Form()->startSlot->text();
        d->Form()->endSlot->setText(QStringLiteral("many"));
        d->Form()->filterEdit->setText(QStringLiteral("A"));
    });
    CSpecOpenDlgDesktop second(fx.conf.get());
    QString folder;
    QStringList files;
    // The output pointers may be null, in which case the form's own values are shown; the folder
    // and the list are references and must be given.
    QCOMPARE(
        second.ChooseSpectra(folder, files, false, nullptr, nullptr, nullptr, nullptr, 3, nullptr),
        1);
    QCOMPARE(endShown, QStringLiteral("80"));
    QCOMPARE(before, QStringLiteral("0"));
    ScriptedUi ui3;
    QueueOk(ui3, [&](CSpecOpenDlgDesktop *d) {
        d->Form()->endSlot->setText(QStringLiteral("many"));
        d->Form()->filterEdit->setText(QStringLiteral("A"));
    });
    CSpecOpenDlgDesktop third(fx.conf.get());
    // 44 differs from the form's 80 as well as from the other end slots used here, so finding it
    // unchanged shows that "many" wrote nothing.
    int end = 44;
    QCOMPARE(third.ChooseSpectra(folder, files, false, nullptr, &end, nullptr, nullptr, 3, nullptr),
             1);
    QCOMPARE(end, 44);
}

void TestSpecOpenDlgDesktop::singleSpectrumMode()
{
    CFixture fx;
    ScriptedUi ui;
    QStringList visible;
    bool multiShown = true;
    // An answer of its own instead of QueueOk(), which would press OK if the double click had not
    // accepted the dialog and so hide a failure.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSpecOpenDlgDesktop *>(d);
        Ui::CSpecOpenDlgDesktop *f = dlg->Form();
        multiShown = f->checkMulti->isChecked();
        // isVisibleTo: the dialog itself is not shown.
        for (QWidget *w : dlg->findChildren<QWidget *>()) {
            // Keeps the named direct children of the dialog. The inner parts of the views and Qt's
            // own helpers, whose names start with "qt_", are passed over.
            if (!w->objectName().isEmpty() && !w->objectName().startsWith("qt_")
                && w->parentWidget() == dlg && w->isVisibleTo(dlg))
                visible.append(w->objectName());
        }
        // Without the file in the list there is nothing to click. The rejection makes Choose()
        // return 0, and the test fails at that check.
        if (!WaitForList(dlg, kSpectraFiles)) {
            d->reject();
            return d->result();
        }
        // A click puts the name in, the double click takes it at once.
        const QModelIndex file = FileIndex(dlg, fx.spectra + "PP-2.spc");
        emit f->listView->clicked(file);
        emit f->listView->doubleClicked(file);
        return d->result();
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    o.folder = fx.spectra;
    o.name = QStringLiteral("PE-");
    QCOMPARE(Choose(dlg, o, true), 1);
    // The dialog itself is recorded as a question with its window title as the text. Single mode
    // has a title of its own; otherwise it reads "Load spectra".
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].text, QStringLiteral("Load Spectrum"));
    visible.sort();
    QCOMPARE(visible, (QStringList{"buttonBox", "filterEdit", "label_2", "listView", "treeView"}));
    QVERIFY(!multiShown);
    // The name is taken with its extension and in its own letter case, although multiLoad came in
    // as true: single mode overrides the flag.
    QCOMPARE(o.files, (QStringList{"EARLIER.SPC", "PP-2.spc"}));
    QCOMPARE(o.name, QStringLiteral("PP-2.spc"));
    QCOMPARE(o.multiLoad, false);
    QCOMPARE(o.folder, fx.spectra);
}

void TestSpecOpenDlgDesktop::cancelWritesNothing()
{
    CFixture fx;
    ScriptedUi ui;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSpecOpenDlgDesktop *>(d);
        Ui::CSpecOpenDlgDesktop *f = dlg->Form();
        // Each change from here to the Cancel would alter an output if OK were pressed: the
        // folder, the name and with it the list, the series flag, slot mode 0 instead of 1 with a
        // start of -1, and end slot 3 instead of 24.
        dlg->Form()->treeView->setCurrentIndex(FolderModel(dlg)->index(fx.spectra + "other"));
        f->filterEdit->setText(QStringLiteral("NEW"));
        f->checkMulti->setChecked(false);
        f->slotSel->click();
        f->endSlot->setText(QStringLiteral("3"));
        f->buttonBox->button(QDialogButtonBox::Cancel)->click();
        return d->result();
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    o.name = QStringLiteral("OLD");
    const SOutputs before = o;
    QCOMPARE(Choose(dlg, o), 0);
    QCOMPARE(o.folder, before.folder);
    QCOMPARE(o.files, before.files);
    QCOMPARE(o.startSlot, before.startSlot);
    QCOMPARE(o.endSlot, before.endSlot);
    QCOMPARE(o.name, before.name);
    QCOMPARE(o.slotMode, before.slotMode);
    QCOMPARE(o.multiLoad, before.multiLoad);
}

void TestSpecOpenDlgDesktop::emptyNameWarnsAndStaysOpen()
{
    CFixture fx;
    ScriptedUi ui;
    bool closedOnEmpty = true;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSpecOpenDlgDesktop *>(d);
        // The spy tells whether the first OK closed the dialog. result() could not, because it is
        // 0 for a dialog still open as well as for a rejected one.
        QSignalSpy finished(dlg, &QDialog::finished);
        dlg->Form()->filterEdit->clear();
        ClickOk(dlg);
        closedOnEmpty = !finished.isEmpty();
        dlg->Form()->filterEdit->setText(QStringLiteral("PE-1.SPC"));
        ClickOk(dlg);
        return d->result();
    });
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    SOutputs o;
    // With the series off the text goes into the list unchanged, with no number and no extension
    // added.
    o.multiLoad = false;
    QCOMPARE(Choose(dlg, o), 1);
    QVERIFY(!closedOnEmpty);
    // Question 0 is the dialog itself and question 1 the warning, so the second OK raised no
    // further one.
    QCOMPARE(ui.questions.size(), 2);
    const ScriptedUi::Question &warning = ui.questions[1];
    QCOMPARE(warning.kind, QStringLiteral("warning"));
    QCOMPARE(warning.title, QString());
    QCOMPARE(warning.text, QStringLiteral("Please choose a spectrum first!"));
    QCOMPARE(warning.buttons, int(QMessageBox::Ok));
    QCOMPARE(warning.defaultButton, int(QMessageBox::NoButton));
    QCOMPARE(o.files.last(), QStringLiteral("PE-1.SPC"));
}

void TestSpecOpenDlgDesktop::geometryIsKept()
{
    CFixture fx;
    const QString key = QStringLiteral("WindowPos_SpecOpenDialog");
    {
        CSpecOpenDlgDesktop dlg(fx.conf.get());
        QCOMPARE(dlg.size(), QSize(689, 441)); // nothing stored: the form's size
    }
    // The four numbers are left, top, right and bottom, with the last pixel included: 10 + 600 - 1
    // = 609 and 20 + 400 - 1 = 419.
    fx.conf->SetValue(key, QStringLiteral("10,20,609,419"), false);
    {
        CSpecOpenDlgDesktop dlg(fx.conf.get());
        QCOMPARE(dlg.geometry(), QRect(10, 20, 600, 400));
        // The new rectangle has to be in the configuration once the block has destroyed the
        // dialog: 30 + 500 - 1 = 529 and 40 + 300 - 1 = 339.
        dlg.setGeometry(30, 40, 500, 300);
    }
    QCOMPARE(fx.conf->GetConfValue(key, QVariant()).toString(), QStringLiteral("30,40,529,339"));
}

void TestSpecOpenDlgDesktop::modalRun()
{
    // The real dialog runs through exec(); a double click on a file loads it.
    CUiServices::Install(nullptr);
    CFixture fx;
    CSpecOpenDlgDesktop dlg(fx.conf.get());
    // Waited for before the modal run starts, so that the action finds the file in the list and in
    // its final row.
    QVERIFY(WaitForList(&dlg, kSpectraFiles));
    bool modal = false;
    // Set up beforehand, because Choose() does not return until the dialog closes; the action runs
    // while that call is still waiting.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *d = qobject_cast<CSpecOpenDlgDesktop *>(w);
        QVERIFY(d);
        modal = d->isModal();
        QListView *list = d->Form()->listView;
        // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to
        // the list. An empty rectangle would mean that the row is not laid out or lies out of
        // sight.
        const QRect rect = list->visualRect(FileIndex(d, fx.spectra + "PE-1.SPC"));
        QVERIFY(!rect.isEmpty());
        // The single click comes first, as with a double click by hand: it puts the name into the
        // field, and the double click then accepts what stands there.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    });
    SOutputs o;
    o.folder.clear();
    o.files.clear();
    QCOMPARE(Choose(dlg, o), 1);
    // A failed check inside the action leaves the action and not this function, so the driver is
    // asked separately whether the action ran and whether the run failed.
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QVERIFY(modal);
    // The click took the name without extension (series on), the double
    // click turned the series off and accepted.
    QCOMPARE(o.files, QStringList{"PE-1"});
    QCOMPARE(o.multiLoad, false);
    QCOMPARE(o.folder, fx.spectra);
}

#include "tst_specopendlgdesktop.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpecOpenDlgDesktop)
