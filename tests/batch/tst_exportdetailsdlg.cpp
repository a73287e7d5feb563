// The export options: the form, the run-wide answers across one run of the
// program (only accepting changes them, nothing is stored), and one real
// modal run.
#include "batch/exportdetailsdlg.h"
#include "tests/support/widgets/modaldriver.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_exportdetailsdlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// Every file below the test's home and configuration folders, so a test
// sees anything written where settings could land.
QStringList UserFiles()
{
    QStringList files;
    for (const QString &root :
         {QDir::homePath(), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
          QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)}) {
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// The run-wide values: all polymers, first use, never ask.
QList<bool> Options()
{
    return {CExcelExportDetailsDlg::ExportAllPolymers,
            CExcelExportDetailsDlg::ExportOptionsFirstUse,
            CExcelExportDetailsDlg::ExportOptionsNeverAsk};
}

// What a dialog shows: all, found only, the box.
QList<bool> Shown(const CExcelExportDetailsDlg &dlg)
{
    return {dlg.Form()->radioAll->isChecked(), dlg.Form()->radioFounds->isChecked(),
            dlg.Form()->checkAsk->isChecked()};
}

using B = QList<bool>;

} // namespace

class TestExportDetailsDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    void init() { CExcelExportDetailsDlg::ResetOptions(); }
    void cleanup() { CExcelExportDetailsDlg::ResetOptions(); }

    void form();
    void answersAcrossOneRun();
    void modalRun_data();
    void modalRun();
};

void TestExportDetailsDlg::form()
{
    CExcelExportDetailsDlg dlg;
    Ui::CExcelExportDetailsDlg *f = dlg.Form();
    QCOMPARE(dlg.objectName(), QStringLiteral("CExcelExportDetailsDlg"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Export options"));
    QCOMPARE(dlg.size(), QSize(437, 177));
    QCOMPARE(dlg.windowModality(), Qt::NonModal);
    QCOMPARE(dlg.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    QVERIFY(dlg.windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
    QVERIFY(!dlg.layout());

    const struct
    {
        QWidget *widget;
        QRect geometry;
        const char *text;
    } widgets[] = {
        {f->buttonBox, {220, 140, 201, 32}, nullptr},
        {f->label, {10, 10, 61, 61}, ""},
        {f->label_2, {100, 10, 331, 21}, "Excel export options"},
        {f->radioAll, {100, 50, 301, 17}, "Export all polymers incl.zero founds"},
        {f->radioFounds, {100, 80, 291, 17}, "Export only found polymers"},
        // Under the radio buttons: at the bottom left its text ran under
        // the buttons.
        {f->checkAsk, {100, 110, 331, 20}, "Never ask again for this session"},
    };
    for (const auto &w : widgets) {
        QCOMPARE(w.widget->parentWidget(), &dlg);
        QCOMPARE(w.widget->geometry(), w.geometry);
        if (!w.text)
            continue;
        const QString text = QString::fromLatin1(w.text);
        if (auto *l = qobject_cast<QLabel *>(w.widget))
            QCOMPARE(l->text(), text);
        else
            QCOMPARE(qobject_cast<QAbstractButton *>(w.widget)->text(), text);
    }

    const QPixmap icon = f->label->pixmap(Qt::ReturnByValue);
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.toImage(), QPixmap(QStringLiteral(":/img/export")).toImage());
    // The box's caption fits, clear of the buttons' row; the title too.
    QVERIFY2(f->checkAsk->sizeHint().width() <= f->checkAsk->width(),
             qPrintable(QString::number(f->checkAsk->sizeHint().width())));
    QVERIFY(!f->checkAsk->geometry().intersects(f->buttonBox->geometry()));
    QVERIFY(QFontMetrics(f->label_2->font()).horizontalAdvance(f->label_2->text())
            <= f->label_2->width());
    QVERIFY(f->label->hasScaledContents());
    QCOMPARE(f->label_2->font().pointSize(), 12);
    QCOMPARE(f->label_2->font().weight(), 75);
    QCOMPARE(f->buttonBox->orientation(), Qt::Horizontal);
    QCOMPARE(f->buttonBox->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    // The radio buttons exclude each other.
    f->radioFounds->click();
    QVERIFY(!f->radioAll->isChecked());
    f->radioAll->click();
    QVERIFY(!f->radioFounds->isChecked());
}

void TestExportDetailsDlg::answersAcrossOneRun()
{
    const QStringList filesBefore = UserFiles();
    QCOMPARE(Options(), (B{true, true, false}));

    // Cancelled on its first showing: nothing changes, and the next one
    // shows the same, the box ticked.
    {
        CExcelExportDetailsDlg dlg;
        QCOMPARE(Shown(dlg), (B{true, false, true}));
        dlg.Form()->radioFounds->click();
        dlg.Form()->checkAsk->click();
        dlg.Form()->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }
    QCOMPARE(Options(), (B{true, true, false}));

    // OK without changes: all polymers, never ask again.
    {
        CExcelExportDetailsDlg dlg;
        QCOMPARE(Shown(dlg), (B{true, false, true}));
        dlg.Form()->buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }
    QCOMPARE(Options(), (B{true, false, true}));

    // Shown again (the caller chose to): found only, box unticked.
    {
        CExcelExportDetailsDlg dlg;
        QCOMPARE(Shown(dlg), (B{true, false, true}));
        dlg.Form()->radioFounds->click();
        dlg.Form()->checkAsk->click();
        dlg.accept();
    }
    QCOMPARE(Options(), (B{false, false, false}));

    // The next one shows the last choice with the box unticked; accepting
    // it unchanged keeps asking.
    {
        CExcelExportDetailsDlg dlg;
        QCOMPARE(Shown(dlg), (B{false, true, false}));
        dlg.accept();
    }
    QCOMPARE(Options(), (B{false, false, false}));
    {
        CExcelExportDetailsDlg dlg;
        QCOMPARE(Shown(dlg), (B{false, true, false}));
        dlg.Form()->radioAll->click();
        dlg.reject();
    }
    QCOMPARE(Options(), (B{false, false, false}));

    // Nothing of it went into a settings file.
    QCOMPARE(UserFiles(), filesBefore);
}

void TestExportDetailsDlg::modalRun_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestExportDetailsDlg::modalRun()
{
    QFETCH(bool, confirm);
    CModalDriver::WhenModal([confirm](QWidget *w) {
        auto *dlg = qobject_cast<CExcelExportDetailsDlg *>(w);
        QVERIFY(dlg);
        CModalDriver::Click(dlg->Form()->radioFounds);
        CModalDriver::Click(CModalDriver::ButtonByText(w, confirm ? "OK" : "Cancel"));
    });
    CExcelExportDetailsDlg dlg;
    const int result = dlg.exec();
    QVERIFY(CModalDriver::ActionRan());
    QVERIFY(!CModalDriver::Failed());
    QCOMPARE(result, confirm ? int(QDialog::Accepted) : int(QDialog::Rejected));
    if (confirm)
        QCOMPARE(Options(), (B{false, false, true}));
    else
        QCOMPARE(Options(), (B{true, true, false}));
}

#include "tst_exportdetailsdlg.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestExportDetailsDlg)
