// The group name dialog hands the name back exactly as typed; the members
// form has its table and buttons.
#include "dialogs/polymergroupdlgs.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// Runs two dialogs through Qt Test and checks both their layout and what they return. Resources
// are set up once in initTestCase, before the other slots run. Tests that need a running dialog
// queue a lambda with CModalDriver first and then call exec(), which blocks until a click in that
// lambda closes the dialog. The name test runs once per data row, while the two form tests mostly
// compare fixed texts, sizes and table contents.
class TestPolymerGroupDlgs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void nameAsTyped_data();
    void nameAsTyped();
    void form();
    void membersForm();
};

void TestPolymerGroupDlgs::nameAsTyped_data()
{
    QTest::addColumn<QString>("typed"); // null: keep the proposed name
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<QString>("name");
    QTest::newRow("proposed") << QString() << true << "PE_grp";
    QTest::newRow("cleared") << "" << true << "";
    QTest::newRow("blanks kept") << "  Olefins " << true << "  Olefins ";
    // Cancel changes only the result code: the typed "Other" is still expected from GroupName(),
    // so the caller has to look at what exec() returned.
    QTest::newRow("cancelled") << "Other" << false << "Other";
}

void TestPolymerGroupDlgs::nameAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, name);
    CPolymerGroupNameDlg dlg(nullptr, QStringLiteral("PE_grp"));
    QCOMPARE(dlg.Form().editGroupName->text(), QStringLiteral("PE_grp"));
    // Must be queued before exec(), since nothing after that call runs until the dialog closes.
    // Capturing locals by reference works because they outlive exec().
    CModalDriver::WhenModal([&](QWidget *) {
        // Tests for null rather than empty, so an empty but non-null string would still replace
        // the proposed name.
        if (!typed.isNull())
            dlg.Form().editGroupName->setText(typed);
        QPushButton *b =
            dlg.Form().buttonBox->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel);
        CModalDriver::Click(b);
    });
    // QCOMPARE needs both sides to have the same type, hence the casts of the enum values to the
    // int that exec() returns.
    QCOMPARE(dlg.exec(), confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(dlg.GroupName(), name);
}

void TestPolymerGroupDlgs::form()
{
    CPolymerGroupNameDlg dlg(nullptr, QString());
    QCOMPARE(dlg.objectName(), QStringLiteral("CPolymerGroupNameDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit Polymer Group"));
    QCOMPARE(dlg.windowModality(), Qt::ApplicationModal);
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QCOMPARE(dlg.size(), QSize(383, 123));
    // The field ends where the form puts it and starts after the whole label.
    const QRect edit = dlg.Form().editGroupName->geometry();
    // QRect::right() is left + width - 1, so the 1 is added back to get the true edge: 371 of the
    // 383 pixel width, leaving 12 to its right.
    QCOMPARE(edit.right() + 1, 371);
    QVERIFY(edit.left() >= 80);
    QVERIFY(edit.left() > dlg.Form().label->geometry().right());
    // A label narrower than its size hint would cut off its text.
    QVERIFY(dlg.Form().label->width() >= dlg.Form().label->sizeHint().width());
    // Compared with a fresh QLineEdit, so the form must leave Qt's default length limit alone.
    QCOMPARE(dlg.Form().editGroupName->maxLength(), QLineEdit().maxLength());
    QVERIFY(!dlg.Form().editGroupName->validator());
}

void TestPolymerGroupDlgs::membersForm()
{
    CEditPolymerGroupDlg dlg;
    const Ui::CEditPolymerGroupDlg &f = dlg.Form();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Edit polymer group"));
    QCOMPARE(f.resultTable->columnCount(), 1);
    QStringList rows;
    for (int r = 0; r < f.resultTable->rowCount(); ++r)
        rows << f.resultTable->item(r, 0)->text();
    QCOMPARE(rows, (QStringList{"PE", "PET", "PES"}));
    QVERIFY(f.resultTable->horizontalHeader()->isHidden());
    QCOMPARE(f.resultTable->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(f.pushButton->text(), QStringLiteral("Remove Polymer"));
    // OK accepts; "Remove Polymer" does nothing.
    CModalDriver::WhenModal([&f](QWidget *) {
        // Has to come before the OK click, which ends the dialog.
        CModalDriver::Click(f.pushButton);
        CModalDriver::Click(f.buttonBox->button(QDialogButtonBox::Ok));
    });
    QCOMPARE(dlg.exec(), int(QDialog::Accepted));
    // Still the three rows read before exec(), so the Remove Polymer click took none away.
    QCOMPARE(f.resultTable->rowCount(), 3);
}

#include "tst_polymergroupdlgs.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestPolymerGroupDlgs)
