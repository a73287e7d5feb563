// The result table at the window's start size under both style sheets:
// every share shows as a whole rounded number, and a name the cell cannot
// show whole is whole in its tool tip.
#include "dialogs/polymergroupdlgs.h"
#include "dialogs/stylesheet.h"
#include "tests/app/mainwindowfixture.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "ui_mainwindow.h"
#include "view/backgrounddelegate.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolTip>
#include <QtTest>
#include <cmath>

namespace ZERAK_TEST_UNIT {

namespace {

const QChar kEllipsis(0x2026);

CMaterial *AddShare(MainWindow &w, int id, const QString &name, quint32 count)
{
    auto *m = new CMaterial;
    m->id = id;
    m->name = name;
    m->runCount = count;
    m->totalCount = count;
    w.NetworkDetector().AddMaterial(m);
    return m;
}

int RowNamed(QTableWidget *table, const QString &name)
{
    for (int r = 0; r < table->rowCount(); ++r) {
        if (table->item(r, 1) && table->item(r, 1)->text() == name)
            return r;
    }
    return -1;
}

// What the cell's area of the viewport shows, as drawn.
QList<PaintRecord> TextsIn(const RecordingPaintDevice &device, const QRect &cell)
{
    QList<PaintRecord> texts;
    for (const PaintRecord &r : device.OfKind(PaintRecord::Text)) {
        if (cell.contains(r.rect.center().toPoint()))
            texts.append(r);
    }
    return texts;
}

int Decimals(const QString &text)
{
    const int point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : text.size() - point - 1;
}

// The tool tip the delegate gives the cell, with the options the view
// paints it with.
QString ToolTipOf(QTableWidget *table, int row, int column)
{
    const QModelIndex index = table->model()->index(row, column);
    QStyleOptionViewItem option;
    option.initFrom(table->viewport());
    option.font = table->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.locale = table->locale();
    option.widget = table;
    option.rect = table->visualRect(index);
    auto *delegate = qobject_cast<BackgroundDelegate *>(table->itemDelegate());
    return delegate ? delegate->ToolTip(option, index) : QStringLiteral("(no delegate)");
}

// The tool tip the view shows for a pointer resting on the cell.
QString ToolTipShown(QTableWidget *table, int row, int column)
{
    const QPoint at = table->visualRect(table->model()->index(row, column)).center();
    QHelpEvent help(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(table->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

} // namespace

class TestResultCellFit : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { qApp->setStyleSheet(QString()); }
    void startSize_data();
    void startSize();
    void narrowColumnRoundsFurther();
    void countsShowWhole_data();
    void countsShowWhole();
};

void TestResultCellFit::startSize_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("touch") << true;
    QTest::newRow("desktop") << false;
}

void TestResultCellFit::startSize()
{
    QFETCH(bool, touch);
    MainWindowFixture f;
    QVERIFY(MainWindowFixture::ClearDataDir()); // no group of an earlier row
    MainWindow &w = f.Make();
    if (touch) { // the desktop program starts in the desktop layout
        w.SetInterfaceType(0);
        w.ApplyStyleSheet();
    }
    QCOMPARE(qApp->styleSheet(), ApplicationStyleSheet(touch));
    // 13 of 71, 23 of 71, ...: shares with endless decimals.
    const QString longName = QStringLiteral("Polyethylene terephthalate");
    AddShare(w, 1, QStringLiteral("PE"), 13);
    AddShare(w, 2, QStringLiteral("PP"), 23);
    AddShare(w, 3, longName, 7);
    AddShare(w, 4, QStringLiteral("PS"), 28);
    w.UpdateResultView(true);
    QTableWidget *table = w.Form()->resultTable;

    // Two rows make a group with a name longer than the cell.
    const QString groupName = QStringLiteral("Olefins and styrenes");
    for (const char *name : {"PE", "PS"}) {
        table->selectionModel()->select(table->model()->index(RowNamed(table, name), 1),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    f.ui.dialogs.enqueue([groupName](QDialog *d) {
        auto *dlg = qobject_cast<CPolymerGroupNameDlg *>(d);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->Form().editGroupName->setText(groupName);
        dlg->accept();
        return dlg->result();
    });
    w.Form()->actionGroup_Polymers->trigger();
    table->clearSelection();
    QCOMPARE(f.ui.questions.size(), 1);
    QVERIFY2(RowNamed(table, groupName) >= 0, qPrintable(f.ui.questions.first().title));

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(1000, 900)); // the start size of a new installation
    QCoreApplication::processEvents();

    RecordingPaintDevice device(table->viewport()->size());
    table->viewport()->render(&device);
    const QLocale locale;
    int fractional = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QString name = table->item(row, 1)->text();
        const double value = table->item(row, 3)->data(Qt::DisplayRole).toDouble();
        const QRect cell = table->visualItemRect(table->item(row, 3));
        const QList<PaintRecord> texts = TextsIn(device, cell);
        QVERIFY2(texts.size() == 1, qPrintable(name));
        const QString shown = texts.first().text;
        const QString why = QStringLiteral("%1: %2 shows \"%3\"").arg(name).arg(value).arg(shown);
        QVERIFY2(!shown.contains(kEllipsis), qPrintable(why));
        QVERIFY2(QFontMetrics(texts.first().font).horizontalAdvance(shown) <= cell.width(),
                 qPrintable(why));
        // Rounded, not cut: the shown text is the value to its own decimals.
        bool number = false;
        const double read = locale.toDouble(shown, &number);
        QVERIFY2(number, qPrintable(why));
        QVERIFY2(std::abs(read - value) <= 0.5 * std::pow(10.0, -Decimals(shown)) + 1e-9,
                 qPrintable(why));
        if (value != std::floor(value)) {
            ++fractional;
            QVERIFY2(Decimals(shown) >= 2, qPrintable(why)); // 18.57, not 19
        }
        // The shown text does not lead a tool tip: the number fits.
        QVERIFY2(!ToolTipOf(table, row, 3).startsWith(shown), qPrintable(why));
    }
    QStringList names;
    for (int row = 0; row < table->rowCount(); ++row)
        names << table->item(row, 1)->text() + QLatin1Char('=') + table->item(row, 3)->text();
    QVERIFY2(fractional == table->rowCount(), qPrintable(names.join(QLatin1String(", "))));
    // The model keeps the full value for sums, sorting and export.
    QCOMPARE(table->item(RowNamed(table, longName), 3)->data(Qt::DisplayRole).toDouble(), 9.8592);
    QCOMPARE(table->item(RowNamed(table, "PP"), 3)->data(Qt::DisplayRole).toDouble(), 32.3944);

    // Names: whole in the tool tip exactly when the cell cuts them.
    const int nameWidth = table->columnWidth(1);
    const QFontMetrics nameMetrics(table->font());
    QVERIFY2(nameMetrics.horizontalAdvance(longName) > nameWidth, "the long name fits anyway");
    QCOMPARE(ToolTipOf(table, RowNamed(table, longName), 1), longName);
    QCOMPARE(ToolTipOf(table, RowNamed(table, "PP"), 1), QString());
    // A group's own tool tip follows its whole name.
    const QString members = QStringLiteral("Group contains:\nPE\nPS\n");
    QCOMPARE(ToolTipOf(table, RowNamed(table, groupName), 1), groupName + '\n' + members);
    QCOMPARE(ToolTipOf(table, RowNamed(table, groupName), 2), members);
    // The view shows them.
    QCOMPARE(ToolTipShown(table, RowNamed(table, longName), 1), longName);
    QCOMPARE(ToolTipShown(table, RowNamed(table, groupName), 1), groupName + '\n' + members);
    QToolTip::hideText();
}

// A column the operator narrows shows fewer decimals, down to the whole
// number; what no longer fits at all is whole in the tool tip.
void TestResultCellFit::narrowColumnRoundsFurther()
{
    MainWindowFixture f;
    MainWindow &w = f.Make();
    AddShare(w, 1, QStringLiteral("PE"), 2);
    AddShare(w, 2, QStringLiteral("PP"), 1);
    w.UpdateResultView(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTableWidget *table = w.Form()->resultTable;
    const int row = RowNamed(table, "PE");
    const QFontMetrics metrics(table->font());

    QStringList seen;
    for (int width = table->columnWidth(3); width > 0; width -= 4) {
        table->setColumnWidth(3, width);
        RecordingPaintDevice device(table->viewport()->size());
        table->viewport()->render(&device);
        const QList<PaintRecord> texts =
            TextsIn(device, table->visualItemRect(table->item(row, 3)));
        if (texts.isEmpty())
            break;
        const QString shown = texts.first().text;
        if (seen.isEmpty() || seen.last() != shown)
            seen << shown;
        if (shown.contains(kEllipsis) || shown.isEmpty()) {
            // Not even "67" fits: the whole value is in the tool tip.
            QVERIFY2(ToolTipOf(table, row, 3).startsWith(QStringLiteral("66.6667")),
                     qPrintable(seen.join(QLatin1String(", "))));
            break;
        }
    }
    // Wide to narrow: more decimals first, each a rounding of 66.666...
    const QStringList roundings = {"66.6667", "66.667", "66.67", "66.7", "67"};
    QVERIFY2(seen.size() >= 2, qPrintable(seen.join(QLatin1String(", "))));
    int at = 0;
    for (const QString &text : qAsConst(seen)) {
        if (text.contains(kEllipsis) || text.isEmpty())
            continue;
        const int index = roundings.indexOf(text);
        QVERIFY2(index >= at, qPrintable(seen.join(QLatin1String(", "))));
        at = index;
    }
    QCOMPARE(at, roundings.size() - 1); // the whole number came before the cut
}

void TestResultCellFit::countsShowWhole_data()
{
    QTest::addColumn<bool>("touch");
    QTest::addColumn<int>("width");
    for (const bool touch : {false, true}) {
        for (const int width : {800, 1000, 1400}) {
            QTest::addRow("%s %d", touch ? "touch" : "desktop", width) << touch << width;
        }
    }
}

// Counts of up to seven digits show whole in their own cell at every
// window width, and the column of shares beside them stays in view.
void TestResultCellFit::countsShowWhole()
{
    QFETCH(bool, touch);
    QFETCH(int, width);
    MainWindowFixture f;
    QVERIFY(MainWindowFixture::ClearDataDir());
    MainWindow &w = f.Make();
    if (touch) {
        w.SetInterfaceType(0);
        w.ApplyStyleSheet();
    }
    const QList<quint32> counts{330000, 136482, 1048576, 9999999, 7};
    for (int i = 0; i < counts.size(); ++i)
        AddShare(w, i + 1, QStringLiteral("M%1").arg(i), counts[i]);
    w.UpdateResultView(true);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.resize(width, 900);
    QCoreApplication::processEvents();
    QCOMPARE(w.width(), width);

    QTableWidget *table = w.Form()->resultTable;
    RecordingPaintDevice device(table->viewport()->size());
    table->viewport()->render(&device);
    const QLocale locale = table->locale();
    for (int row = 0; row < table->rowCount(); ++row) {
        const quint32 count = table->item(row, 2)->data(Qt::DisplayRole).toUInt();
        const QRect cell = table->visualItemRect(table->item(row, 2));
        const QList<PaintRecord> texts = TextsIn(device, cell);
        QVERIFY2(texts.size() == 1, qPrintable(QString::number(count)));
        const QString shown = texts.first().text;
        const QString why =
            QStringLiteral("%1 shows \"%2\" in %3 px").arg(count).arg(shown).arg(cell.width());
        QString digits = shown;
        digits.remove(locale.groupSeparator());
        QCOMPARE(digits, QString::number(count));
        QVERIFY2(QFontMetrics(texts.first().font).horizontalAdvance(shown) <= cell.width(),
                 qPrintable(why));
        QVERIFY2(cell.right() < table->viewport()->width(), qPrintable(why));
        const QRect share = table->visualItemRect(table->item(row, 3));
        QVERIFY2(share.right() < table->viewport()->width(),
                 qPrintable(QStringLiteral("shares end at %1 of %2")
                                .arg(share.right())
                                .arg(table->viewport()->width())));
    }
}

#include "tst_resultcellfit.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestResultCellFit)
