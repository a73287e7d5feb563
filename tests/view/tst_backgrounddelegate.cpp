/*
 * Shows a small table painted by BackgroundDelegate and judges the result by the colours of single
 * pixels. Each test gets a new table from init, and cleanup destroys it again. Grab's image and
 * CellRect's rectangles both use viewport coordinates, so a cell's position indexes the image
 * directly as long as the device pixel ratio is 1.
 */
#include "view/backgrounddelegate.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

// The result table's cells: material colours survive selection, and a
// selected cell carries a dashed frame instead.
class TestBackgroundDelegate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void selectedCellKeepsColourAndGetsFrame();
    void unselectedAndFocusedCellsHaveNoFrame();
    void cellWithoutBackgroundPaintsAsTheBase();

private:
    QImage Grab() const;
    QRect CellRect(int row, int column) const;

    std::unique_ptr<QTableWidget> m_table;
};

namespace {

const QColor kMaterial(40, 160, 220);

// Compares exactly, so a pixel blended from frame and cell colour does not count as frame.
bool IsFramePixel(QRgb p)
{
    return QColor(p) == QColor(Qt::darkGray) || QColor(p) == QColor(Qt::black);
}

} // namespace

void TestBackgroundDelegate::init()
{
    m_table = std::make_unique<QTableWidget>(3, 2);
    // setItemDelegate takes no ownership; the table as parent is what deletes the delegate.
    m_table->setItemDelegate(new BackgroundDelegate(m_table.get()));
    m_table->setStyleSheet(QStringLiteral("selection-background-color: transparent;"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto *item = new QTableWidgetItem();
            // Row 2 stays without a background for the comparison with the plain delegate.
            if (r < 2)
                item->setBackground(kMaterial);
            m_table->setItem(r, c, item);
        }
    }
    m_table->horizontalHeader()->setDefaultSectionSize(120);
    m_table->verticalHeader()->setDefaultSectionSize(40);
    m_table->resize(320, 200);
    m_table->show();
    // A failure here makes Qt Test skip the test function, so no pixels are read from a window
    // that never appeared.
    QVERIFY(QTest::qWaitForWindowExposed(m_table.get()));
}

void TestBackgroundDelegate::cleanup()
{
    m_table.reset();
}

QImage TestBackgroundDelegate::Grab() const
{
    return m_table->viewport()->grab().toImage();
}

QRect TestBackgroundDelegate::CellRect(int row, int column) const
{
    return m_table->visualItemRect(m_table->item(row, column));
}

void TestBackgroundDelegate::selectedCellKeepsColourAndGetsFrame()
{
    const QRect cell = CellRect(0, 0);
    const QColor unselected(Grab().pixel(cell.center()));
    m_table->selectRow(0);
    const QImage img = Grab();
    // The material colour as the unselected cell shows it, not a selection.
    QCOMPARE(QColor(img.pixel(cell.center())), unselected);
    // Guards the baseline: kMaterial has hue 200, so 198 to 202 pass, while a colourless cell has
    // hue -1 and fails.
    QCOMPARE(qAbs(unselected.hue() - kMaterial.hue()) <= 2, true);
    // The 4-pixel frame sits inset by 2: the pen centre runs 2 px inside
    // the cell, so the pixels 0..3 from the edge are frame, 4 and more the
    // material colour.
    const int y = cell.center().y();
    for (int dx = 0; dx < 4; ++dx)
        QVERIFY2(IsFramePixel(img.pixel(cell.left() + dx, y)), qPrintable(QString::number(dx)));
    QCOMPARE(QColor(img.pixel(cell.left() + 5, y)), unselected);
    // Both pens show along the top edge: grey with black dashes.
    bool grey = false, black = false;
    // Starts and stops inside the side frames, so that only the top edge can supply the two
    // colours.
    for (int x = cell.left() + 4; x < cell.right() - 4; ++x) {
        const QColor p(img.pixel(x, cell.top() + 1));
        grey |= p == QColor(Qt::darkGray);
        black |= p == QColor(Qt::black);
    }
    QVERIFY(grey);
    QVERIFY(black);
}

void TestBackgroundDelegate::unselectedAndFocusedCellsHaveNoFrame()
{
    // NoUpdate makes the cell current without selecting it, which separates focus from selection.
    m_table->setCurrentCell(1, 0, QItemSelectionModel::NoUpdate);
    m_table->setFocus();
    m_table->clearSelection();
    const QImage img = Grab();
    for (int row : {0, 1}) {
        const QRect cell = CellRect(row, 0);
        const int y = cell.center().y();
        for (int dx = 1; dx < 6; ++dx)
            QVERIFY(!IsFramePixel(img.pixel(cell.left() + dx, y)));
        // Offset 3 would be frame in a selected cell; here it must match the middle.
        QCOMPARE(QColor(img.pixel(cell.left() + 3, y)), QColor(img.pixel(cell.center())));
    }
}

void TestBackgroundDelegate::cellWithoutBackgroundPaintsAsTheBase()
{
    m_table->item(2, 0)->setText(QStringLiteral("PP"));
    const QImage withDelegate = Grab().copy(CellRect(2, 0));
    // Only the delegate changes between the two grabs, so a difference in the images can come from
    // nothing else.
    m_table->setItemDelegate(new QStyledItemDelegate(m_table.get()));
    const QImage plain = Grab().copy(CellRect(2, 0));
    QCOMPARE(withDelegate, plain);
}

#include "tst_backgrounddelegate.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestBackgroundDelegate)
