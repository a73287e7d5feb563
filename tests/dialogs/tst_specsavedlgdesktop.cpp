// The desktop spectrum save dialog: the upper-case name, the accept check
// with the folder it creates and the targets it refuses, the start number,
// the tree, cancel and one real modal run.
#include "dialogs/specsavedlgdesktop.h"
#include "dialogs/uppercasevalidator.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/scriptedui.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_specsavedlgdesktop.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QIntValidator>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

namespace ZERAK_TEST_UNIT {

namespace {

using Steps = std::function<void(CSpecSaveDlgDesktop *)>;

// Queues an answer that runs the operator's steps, presses Ok and, when the
// dialog is still open, cancels it.
void QueueOk(ScriptedUi &ui, Steps steps, bool *stayedOpen = nullptr)
{
    // The lambda runs later, while ChooseTarget waits for the dialog's answer. It holds its own
    // copy of steps, but stayedOpen and whatever the steps capture by reference must still be
    // alive then, so callers keep these as locals of the test.
    ui.dialogs.enqueue([steps, stayedOpen](QDialog *d) {
        auto *dlg = qobject_cast<CSpecSaveDlgDesktop *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        if (steps)
            steps(dlg);
        // Created after the steps and just before the click, so it records only a close caused by
        // Ok. An empty spy afterwards means the accept check refused.
        QSignalSpy finished(dlg, &QDialog::finished);
        dlg->Form()->btnAccept->click();
        if (stayedOpen)
            *stayedOpen = finished.isEmpty();
        // A refused dialog still needs an end. Cancel supplies it, so ChooseTarget returns 0 in
        // refused cases instead of being left without an answer.
        if (finished.isEmpty())
            dlg->Form()->btnReject->click();
        return d->result();
    });
}

QFileSystemModel *FolderModel(CSpecSaveDlgDesktop *dlg)
{
    return qobject_cast<QFileSystemModel *>(dlg->Form()->treeView->model());
}

// Makes the process's working directory an empty temporary folder for the
// lifetime of the object, so a test sees what would land there.
class CWorkingDir
{
public:
    // m_old is read in the initializer list, before the body switches the working directory; read
    // any later, it would hold the temporary folder.
    CWorkingDir()
        : m_old(QDir::currentPath())
    {
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    // The destructor body runs before the members are destroyed, so the process has left the
    // temporary folder by the time m_dir removes it.
    ~CWorkingDir() { QDir::setCurrent(m_old); }
    QStringList Entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

} // namespace

// QtTest runs the private slots in the order they are declared here and calls a test once per row
// of the slot with the same name plus _data. A renamed test needs its _data slot renamed as well.
class TestSpecSaveDlgDesktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void form();
    void validator_data();
    void validator();
    void typedNameIsUpperCase_data();
    void typedNameIsUpperCase();
    void acceptCheck_data();
    void acceptCheck();
    void startNumber_data();
    void startNumber();
    void tree();
    void treeKeepsTheFolderInView();
    void cancelWritesNothing();
    void modalRun();
};

void TestSpecSaveDlgDesktop::form()
{
    CSpecSaveDlgDesktop dlg;
    Ui::CSpecSaveDlgDesktop *f = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Save Spectra"));
    QCOMPARE(dlg.size(), QSize(544, 364));
    QVERIFY(qobject_cast<const UppercaseValidator *>(f->filterEdit->validator()));
    auto *start = qobject_cast<const QIntValidator *>(f->multiStart->validator());
    QVERIFY(start);
    QCOMPARE(start->bottom(), 0);
    QCOMPARE(start->top(), 100);
    QCOMPARE(f->multiStart->text(), QStringLiteral("1"));
    // With no validator on the folder field, any text can be entered, so bad targets have to be
    // caught when Ok is pressed. acceptCheck covers that.
    QVERIFY(!f->targetFolder->validator());
    QVERIFY(f->btnAccept->isDefault());
    QCOMPARE(FolderModel(&dlg)->filter(), QDir::AllDirs | QDir::NoDotAndDotDot);
    // In a QFileSystemModel these are size, type and date; only the name in column 0 stays
    // visible.
    for (int column : {1, 2, 3})
        QVERIFY(f->treeView->isColumnHidden(column));
    QCOMPARE(f->treeView->columnWidth(0), 300);
    QCOMPARE(f->treeView->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

void TestSpecSaveDlgDesktop::validator_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("upper");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("mixed") << "pp-a 1.spc"
                           << "PP-A 1.SPC";
    QTest::newRow("non-Latin-1") << "\u03c9\u03bc\u03ad\u03b3\u03b1"
                                 << "\u03a9\u039c\u0388\u0393\u0391";
}

void TestSpecSaveDlgDesktop::validator()
{
    QFETCH(QString, input);
    QFETCH(QString, upper);
    UppercaseValidator v;
    QString text = input;
    int pos = text.size();
    QCOMPARE(v.validate(text, pos), QValidator::Acceptable);
    QCOMPARE(text, upper);
    // validate() changed text in place, so the input is restored; otherwise fixup() would be
    // handed text that is already upper case and would prove nothing.
    text = input;
    v.fixup(text);
    QCOMPARE(text, upper);
}

void TestSpecSaveDlgDesktop::typedNameIsUpperCase_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown"); // before typing
    QTest::addColumn<QString>("result");

    QTest::newRow("typed pp-a") << ""
                                << "pp-a"
                                << ""
                                << "PP-A";
    // No key is sent in this row, so the caller's name has to come back exactly as it was passed
    // in, lower case included.
    QTest::newRow("caller's lower case stays") << "pp-low"
                                               << ""
                                               << "pp-low"
                                               << "pp-low";
    // A single key is enough: the validator sees the whole text, so pp-low plus x becomes PP-LOWX
    // and not pp-lowX.
    QTest::newRow("an edit converts the whole name") << "pp-low"
                                                     << "x"
                                                     << "pp-low"
                                                     << "PP-LOWX";
}

void TestSpecSaveDlgDesktop::typedNameIsUpperCase()
{
    QFETCH(QString, given);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, result);

    QTemporaryDir tmp;
    ScriptedUi ui;
    QString seen;
    QString afterTyping;
    QueueOk(ui, [&](CSpecSaveDlgDesktop *dlg) {
        QLineEdit *edit = dlg->Form()->filterEdit;
        seen = edit->text();
        // Puts the cursor behind the given name with nothing selected, so that the keys append to
        // it instead of replacing or splitting it.
        edit->end(false);
        QTest::keyClicks(edit, typed);
        afterTyping = edit->text();
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = tmp.path();
    QString name = given;
    int start = 1;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 1);
    QCOMPARE(seen, shown);
    // Compared apart from name, because this proves the conversion happens while typing and not
    // only when Ok hands the name back.
    QCOMPARE(afterTyping, result);
    QCOMPARE(name, result);
}

void TestSpecSaveDlgDesktop::acceptCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("target"); // "<tmp>" is a temporary folder
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<QString>("created"); // a folder that exists afterwards; empty: none

    const QStringList none;
    const QString missing = QStringLiteral("Target folder does not exist!");
    const QString unable = QStringLiteral("Unable to create target folder!");
    QTest::newRow("existing folder") << "PP"
                                     << "<tmp>" << true << none << "<tmp>";
    // The returned folder must keep the slash, since it is compared with the target as entered.
    QTest::newRow("trailing slash") << "PP"
                                    << "<tmp>/" << true << none << "<tmp>";
    QTest::newRow("missing folders are created")
        << "PP"
        << "<tmp>/new/sub" << true << none << "<tmp>/new/sub";
    QTest::newRow("non-Latin-1 folder is created")
        << "PP"
        << "<tmp>/Spektren-\u03a9\u03bc\u03ad\u03b3\u03b1/\u65e5\u672c" << true << none
        << "<tmp>/Spektren-\u03a9\u03bc\u03ad\u03b3\u03b1/\u65e5\u672c";
    // The target is a missing folder on purpose: if it were created before the name is checked, it
    // would show up in the listing compared at the end.
    QTest::newRow("empty name: nothing created")
        << ""
        << "<tmp>/new" << false << QStringList{"Enter a Spec name first!"} << "";
    QTest::newRow("name with a folder in it")
        << "../PP"
        << "<tmp>/new" << false << QStringList{"The Spec name must not contain \"/\"!"} << "";
    // The working directory is nobody's choice.
    QTest::newRow("empty target refused") << "PP"
                                          << "" << false << QStringList{missing} << "";
    // If it were accepted, rel/sub would land in the working directory, which CWorkingDir makes an
    // empty folder so that this is noticed.
    QTest::newRow("relative target refused") << "PP"
                                             << "rel/sub" << false << QStringList{missing} << "";
    // file.txt is a regular file, so no folder can be made below it. Two warnings are expected, in
    // this order: first the failed creation, then the missing folder.
    QTest::newRow("under a file: cannot be created")
        << "PP"
        << "<tmp>/file.txt/sub" << false << QStringList{unable, missing} << "";
    QTest::newRow("a file, not a folder")
        << "PP"
        << "<tmp>/file.txt" << false << QStringList{unable, missing} << "";
}

void TestSpecSaveDlgDesktop::acceptCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, target);
    QFETCH(bool, accepted);
    QFETCH(QStringList, warnings);
    QFETCH(QString, created);

    QTemporaryDir tmp;
    QVERIFY(testutil::WriteFile(tmp.path() + "/file.txt", "x"));
    // Taken after file.txt is written, so the baseline contains it and a refused target must leave
    // exactly this listing.
    const QStringList before = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    target.replace("<tmp>", tmp.path());
    created.replace("<tmp>", tmp.path());
    CWorkingDir cwd;

    ScriptedUi ui;
    bool stayedOpen = false;
    QueueOk(
        ui,
        [&](CSpecSaveDlgDesktop *dlg) {
            dlg->Form()->filterEdit->setText(name);
            dlg->Form()->targetFolder->setText(target);
        },
        &stayedOpen);
    CSpecSaveDlgDesktop dlg;
    // These three start values differ from what the rows enter, so after a refusal they show
    // whether ChooseTarget touched its arguments.
    QString folder = QStringLiteral("/kept");
    QString outName = QStringLiteral("KEPT");
    int start = 7;
    QCOMPARE(dlg.ChooseTarget(folder, outName, start), int(accepted));
    QCOMPARE(stayedOpen, !accepted);

    QStringList texts;
    // The recorder also lists the dialog itself, which is skipped; whatever remains must be a
    // plain warning with one Ok button.
    for (const ScriptedUi::Question &q : ui.questions) {
        if (q.kind == QLatin1String("dialog"))
            continue;
        QCOMPARE(q.kind, QStringLiteral("warning"));
        QCOMPARE(q.title, QStringLiteral("Vesk"));
        QCOMPARE(q.buttons, int(QMessageBox::Ok));
        QCOMPARE(q.defaultButton, int(QMessageBox::NoButton));
        texts.append(q.text);
    }
    // Compares number and order as well as wording, so an extra or repeated warning fails too.
    QCOMPARE(texts, warnings);
    if (accepted) {
        QCOMPARE(folder, target); // the text as typed
        QCOMPARE(outName, name);
        QVERIFY(QFileInfo(created).isDir());
        // Named on disk as typed, not through a narrower encoding.
        const QFileInfo leaf(QDir::cleanPath(created));
        // Reads the name back from the parent's listing. For <tmp>/new/sub it lists <tmp>/new and
        // looks for sub. isDir() alone could pass if creating and looking up garbled the name in
        // the same way.
        QVERIFY(leaf.dir().entryList(QDir::Dirs).contains(leaf.fileName()));
    } else {
        QCOMPARE(folder, QStringLiteral("/kept"));
        QCOMPARE(outName, QStringLiteral("KEPT"));
        QCOMPARE(start, 7);
        // Nothing new beside the file, nothing in the working directory.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }
    // Checked for accepted rows too: creating an absolute target must leave nothing in the working
    // directory either.
    QCOMPARE(cwd.Entries(), QStringList());
}

void TestSpecSaveDlgDesktop::startNumber_data()
{
    QTest::addColumn<int>("given");
    // Null and empty differ here: QString() skips the edit, while "" clears the field.
    QTest::addColumn<QString>("typed"); // null: left as shown
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("result");

    QTest::newRow("caller's number") << 1 << QString() << "1" << 1;
    QTest::newRow("typed") << 1 << "42"
                           << "1" << 42;
    QTest::newRow("empty field: 0") << 3 << ""
                                    << "3" << 0;
    QTest::newRow("not a number: 0") << 3 << "abc"
                                     << "3" << 0;
    // 150 is above the validator's top of 100, yet it must be neither clamped nor refused, both
    // when shown and when returned.
    QTest::newRow("caller's number above the range stays") << 150 << QString() << "150" << 150;
}

void TestSpecSaveDlgDesktop::startNumber()
{
    QFETCH(int, given);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, result);

    QTemporaryDir tmp;
    ScriptedUi ui;
    QString seen;
    QueueOk(ui, [&](CSpecSaveDlgDesktop *dlg) {
        seen = dlg->Form()->multiStart->text();
        // isNull() and not isEmpty(), or the empty field row would leave the 3 in place and never
        // reach its expected 0.
        if (!typed.isNull())
            dlg->Form()->multiStart->setText(typed);
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = tmp.path();
    QString name = QStringLiteral("PP");
    int start = given;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 1);
    QCOMPARE(seen, shown);
    QCOMPARE(start, result);
}

void TestSpecSaveDlgDesktop::tree()
{
    QTemporaryDir tmp;
    const QString a = tmp.path() + "/a";
    const QString b = tmp.path() + "/b";
    QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
    // Made last although it sorts first, so the expected order 0, a, b cannot come from the order
    // of creation.
    QVERIFY(QDir().mkpath(tmp.path() + "/0"));
    ScriptedUi ui;
    QString current;
    QString afterClick;
    QString currentAfterTyping;
    QStringList siblings;
    QueueOk(ui, [&](CSpecSaveDlgDesktop *dlg) {
        QTreeView *tree = dlg->Form()->treeView;
        current = FolderModel(dlg)->filePath(tree->currentIndex());
        // The tree opens to the folder; its siblings are sorted by name.
        const QModelIndex parent = FolderModel(dlg)->index(tmp.path());
        // QFileSystemModel reads folders in the background and adds rows as events are processed,
        // so the rows are polled until all three are there in order. The result of the wait is
        // ignored because siblings is compared after the dialog ends.
        const auto children = [&] {
            QStringList names;
            for (int row = 0; row < FolderModel(dlg)->rowCount(parent); ++row)
                names.append(FolderModel(dlg)->index(row, 0, parent).data().toString());
            return names;
        };
        (void)QTest::qWaitFor([&] { return children() == QStringList{"0", "a", "b"}; });
        siblings = children();
        // A click overwrites the typed text; typing does not move the tree.
        dlg->Form()->targetFolder->setText(QStringLiteral("/typed"));
        // Only the signal is sent, not a mouse event, so the tree's current index stays at a. That
        // makes currentAfterTyping a check on typing alone.
        emit tree->clicked(FolderModel(dlg)->index(b));
        afterClick = dlg->Form()->targetFolder->text();
        QTest::keyClicks(dlg->Form()->targetFolder, QStringLiteral("/x"));
        currentAfterTyping = FolderModel(dlg)->filePath(tree->currentIndex());
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = a;
    QString name = QStringLiteral("PP");
    int start = 1;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 1);
    QCOMPARE(current, a);
    QCOMPARE(siblings, (QStringList{"0", "a", "b"}));
    QCOMPARE(afterClick, b);
    QCOMPARE(currentAfterTyping, a);
    // The text field decides the result, not the tree: the click put b there, the keys added /x,
    // and Ok created that folder.
    QCOMPARE(folder, b + "/x");
    QVERIFY(QFileInfo(b + "/x").isDir());
}

void TestSpecSaveDlgDesktop::treeKeepsTheFolderInView()
{
    // The tree opens at a deep folder; reading and sorting the folders
    // above it moves the item, and the tree follows it.
    QTemporaryDir tmp;
    const QString deep = tmp.path() + "/x/y/z";
    QVERIFY(QDir().mkpath(deep));
    QStringList above;
    // Collects each ancestor from the root down, without the deep folder itself. For /t/x/y/z the
    // list is /, /t, /t/x, /t/x/y.
    for (QDir d(deep); d.cdUp();) {
        above.prepend(d.absolutePath());
        if (d.isRoot())
            break;
    }
    ScriptedUi ui;
    bool listed = false;
    bool inView = false;
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSpecSaveDlgDesktop *>(d);
        QTreeView *tree = dlg->Form()->treeView;
        QFileSystemModel *model = FolderModel(dlg);
        // The answer runs without exec(), so the dialog is shown here to give the tree a real
        // layout; the item rectangle below depends on it.
        d->show();
        const auto complete = [&] {
            for (const QString &folder : above) {
                // Uses the same filter as the model, so equal counts mean that this folder has
                // been read completely.
                const int folders =
                    QDir(folder).entryList(QDir::AllDirs | QDir::NoDotAndDotDot).size();
                if (model->rowCount(model->index(folder)) != folders)
                    return false;
            }
            return true;
        };
        listed = QTest::qWaitFor(complete);
        // The sort after the last listing, then the tree's scroll.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The rectangle is empty when the index is invalid or an ancestor is collapsed, and lies
        // outside the viewport when the row is scrolled away. Both cases must count as not in
        // view.
        const QRect item = tree->visualRect(tree->currentIndex());
        inView = !item.isEmpty() && tree->viewport()->rect().contains(item);
        d->reject();
        return d->result();
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = deep;
    QString name = QStringLiteral("PP");
    int start = 1;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 0);
    QVERIFY(listed);
    QVERIFY(inView);
}

void TestSpecSaveDlgDesktop::cancelWritesNothing()
{
    QTemporaryDir tmp;
    ScriptedUi ui;
    // Does not use QueueOk, which would press Ok first. All three fields are changed before
    // Cancel, so any value written back would show.
    ui.dialogs.enqueue([&](QDialog *d) {
        auto *dlg = qobject_cast<CSpecSaveDlgDesktop *>(d);
        dlg->Form()->filterEdit->setText(QStringLiteral("OTHER"));
        dlg->Form()->targetFolder->setText(tmp.path() + "/new");
        dlg->Form()->multiStart->setText(QStringLiteral("9"));
        dlg->Form()->btnReject->click();
        return d->result();
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = tmp.path();
    QString name = QStringLiteral("pp");
    int start = 4;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 0);
    QCOMPARE(folder, tmp.path());
    QCOMPARE(name, QStringLiteral("pp"));
    QCOMPARE(start, 4);
    QVERIFY(!QFileInfo::exists(tmp.path() + "/new"));
}

void TestSpecSaveDlgDesktop::modalRun()
{
    // The real dialog through exec(), with the warnings still scripted: Ok
    // without a name keeps it open, a typed name and Ok create the folder.
    struct CRealExecUi : ScriptedUi
    {
        // Runs the dialog's own event loop in place of a queued answer, so modality, focus and the
        // default button behave as they do for an operator.
        int Exec(QDialog *dialog) override { return dialog->exec(); }
    } ui;
    QTemporaryDir tmp;
    const QString target = tmp.path() + "/run";
    bool modal = false;
    bool openAfterEmpty = false;
    // Has to be set up before ChooseTarget, because exec() blocks until the dialog closes and only
    // this action closes it.
    CModalDriver::WhenModal([&](QWidget *w) {
        auto *d = qobject_cast<CSpecSaveDlgDesktop *>(w);
        QVERIFY(d);
        modal = d->isModal();
        QTest::mouseClick(d->Form()->btnAccept, Qt::LeftButton);
        openAfterEmpty = d->isVisible();
        QTest::keyClicks(d->Form()->filterEdit, QStringLiteral("pp-a"));
        CModalDriver::Key(d->Form()->filterEdit, Qt::Key_Return); // the default button
    });
    CSpecSaveDlgDesktop dlg;
    QString folder = target;
    QString name;
    int start = 1;
    QCOMPARE(dlg.ChooseTarget(folder, name, start), 1);
    // Shows that the action really ran inside the modal dialog.
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QVERIFY(modal);
    QVERIFY(openAfterEmpty);
    // One entry in total: the empty name was warned about once and the second Ok raised nothing.
    QCOMPARE(ui.questions.size(), 1);
    QCOMPARE(ui.questions[0].text, QStringLiteral("Enter a Spec name first!"));
    QCOMPARE(name, QStringLiteral("PP-A"));
    QCOMPARE(folder, target);
    QVERIFY(QFileInfo(target).isDir());
}

#include "tst_specsavedlgdesktop.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpecSaveDlgDesktop)
