/*
 * Checks a small frame with a checkable spectrum button and three command buttons, mostly by
 * rendering the spectrum button to an image and examining pixels. ShownFrame() supplies a laid-out
 * frame with an empty caption, Grab() takes the picture, and DifferingColumns() finds what a text
 * or a sample line has changed against a reference picture. The tool tip tests send mouse, leave
 * and help events by hand and then look at the tip on screen. The tip and the application style
 * sheet are shared by the whole process, so cleanup() resets both after each test.
 */
#include "dialogs/menubutton.h"
#include "dialogs/specframe.h"
#include "dialogs/spectrumwidget2.h"
#include "dialogs/stylesheet.h"
#include "tests/support/widgets/widgettest.h"
#include "ui_specframe.h"
#include "ui_spectrumwidget2.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <QtTest>
#include <memory>

// Lets the pen style serve as a test data column in lineInColourAndStyle_data(). The macro
// specialises a Qt template, so it stands at global scope, ahead of the namespace.
Q_DECLARE_METATYPE(Qt::PenStyle)

namespace ZERAK_TEST_UNIT {

namespace {

// A shown frame of the given width, laid out, with a clean caption.
std::unique_ptr<QSpecFrame> ShownFrame(int width)
{
    // The frame has no parent, so the returned pointer is its only owner and it goes away at the
    // end of the test.
    auto frame = std::make_unique<QSpecFrame>();
    frame->resize(width, 25);
    frame->show();
    // Places the children now instead of waiting for a layout event; textPlacement() computes its
    // expectations from the button's geometry.
    frame->layout()->activate();
    // A new frame carries a running number as its caption, which would otherwise show up in every
    // picture.
    frame->Form()->spcbtn->setText(QString());
    return frame;
}

QImage Grab(QWidget *w)
{
    // RGB32 pixels read back as fully opaque, so they can be compared directly with QColor::rgb(),
    // whose alpha is 255 as well.
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Columns in which two pictures of the same size differ.
QList<int> DifferingColumns(const QImage &a, const QImage &b, QRect *bounds = nullptr)
{
    // The columns come out in ascending order, so callers may take first() and last() as the
    // extremes. Picture b is read at the coordinates of a and must be at least as large.
    QList<int> columns;
    QRect box;
    for (int x = 0; x < a.width(); ++x) {
        bool differs = false;
        for (int y = 0; y < a.height(); ++y) {
            if (a.pixel(x, y) != b.pixel(x, y)) {
                // No early exit from the column here: the remaining rows are still needed for the
                // bounding box.
                differs = true;
                box |= QRect(x, y, 1, 1);
            }
        }
        if (differs)
            columns << x;
    }
    // For equal pictures the box stays a null rectangle, for which isEmpty() is true.
    if (bounds)
        *bounds = box;
    return columns;
}

// Qt shows its tips in a top-level label of this object name. The visibility test passes over one
// that is already hidden but not yet deleted. Returns null when no tip is up; the label belongs to
// Qt and must not be kept for long.
QWidget *ToolTipLabel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible())
            return w;
    }
    return nullptr;
}

// The framework hides a tool tip only after a delay, except when it sees a
// window close somewhere; tests use that to start from no tool tip.
void DropToolTip()
{
    // Any receiver will do, because the tip label watches the events of the whole application.
    // sendEvent() delivers before it returns, so both objects can live on the stack.
    QObject anyone;
    QCloseEvent close;
    QCoreApplication::sendEvent(&anyone, &close);
}

// The real cursor stays where it is; the widget learns the position from the event alone. With no
// button held, QApplication drops a move for a widget without mouse tracking, so the tool tip test
// depends on the tracking that form() checks.
void Move(QWidget *w, const QPoint &local)
{
    QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

void Leave(QWidget *w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

} // namespace

class TestSpecFrame : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // style sheet or tip left behind by an early return does not reach the next row.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        DropToolTip();
    }
    void captionCountsFrames();
    void form();
    void unplacedWidgets();
    void lineInColourAndStyle_data();
    void lineInColourAndStyle();
    void emptyTextDrawsFaceAndLine_data();
    void emptyTextDrawsFaceAndLine();
    void textPlacement_data();
    void textPlacement();
    void toolTipEventIsSwallowed();
    void toolTipShowsAtOnceUntilLeave();
    void checkedIsRedUnderTheStyleSheet_data();
    void checkedIsRedUnderTheStyleSheet();
};

// Compares the numbers only with each other, since other tests in the same process create frames
// too and the first number depends on them. If the first frame says 5, the next two must say 6 and
// 7. No other frame may be created in between.
void TestSpecFrame::captionCountsFrames()
{
    QSpecFrame first;
    QSpecFrame second;
    bool ok1 = false, ok2 = false;
    const uint n1 = first.Form()->spcbtn->text().toUInt(&ok1);
    const uint n2 = second.Form()->spcbtn->text().toUInt(&ok2);
    QVERIFY(ok1 && ok2);
    QCOMPARE(n2, n1 + 1);
    QSpecFrame third;
    QCOMPARE(third.Form()->spcbtn->text(), QString::number(n1 + 2));
}

void TestSpecFrame::form()
{
    QSpecFrame frame;
    Ui::QSpecFrame *ui = frame.Form();
    QCOMPARE(frame.objectName(), QStringLiteral("QSpecFrame"));
    QVERIFY(frame.windowTitle().isEmpty());
    QCOMPARE(frame.size(), QSize(130, 25));
    QCOMPARE(frame.minimumSize(), QSize(0, 25));
    // 16777215 is Qt's limit for a widget's size, so the width is free, while equal minimum and
    // maximum heights fix the height at 25.
    QCOMPARE(frame.maximumSize(), QSize(16777215, 25));
    QCOMPARE(frame.frameShape(), QFrame::StyledPanel);
    QCOMPARE(frame.frameShadow(), QFrame::Raised);

    auto *layout = qobject_cast<QHBoxLayout *>(frame.layout());
    QVERIFY(layout);
    QCOMPARE(layout->objectName(), QStringLiteral("horizontalLayout"));
    QCOMPARE(layout->spacing(), 0);
    QCOMPARE(layout->contentsMargins(), QMargins());
    QCOMPARE(layout->count(), 4);
    const QList<QWidget *> order{ui->spcbtn, ui->btnDelete, ui->btnOpen, ui->btnSave};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(layout->itemAt(i)->widget(), order[i]);

    CSpecBtn *b = ui->spcbtn;
    QCOMPARE(b->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(b->sizePolicy().verticalPolicy(), QSizePolicy::MinimumExpanding);
    QCOMPARE(b->font().pointSize(), 9);
    QVERIFY(b->font().bold());
    QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    QCOMPARE(b->iconSize(), QSize(14, 14));
    QVERIFY(b->isCheckable());
    QVERIFY(!b->isChecked());
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QCOMPARE(b->property("cmd").toString(), QStringLiteral("sel"));
    QCOMPARE(b->property("class").toString(), QStringLiteral("hotcheck"));
    QVERIFY(b->hasMouseTracking());
    // These defaults are what the first row of lineInColourAndStyle_data() expects to see painted.
    QCOMPARE(b->color, QColor(255, 0, 0));
    QCOMPARE(b->penStyle, Qt::SolidLine);

    struct Command
    {
        QToolButton *button;
        const char *icon, *tip, *cmd;
    };
    const Command commands[] = {{ui->btnDelete, ":/img/delete", "Clear this Spetrum", "del"},
                                {ui->btnOpen, ":/img/open", "Load Spetrum", "open"},
                                {ui->btnSave, ":/img/save", "Save this Spetrum", "save"}};
    for (const Command &c : commands) {
        QCOMPARE(c.button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(c.button->iconSize(), QSize(14, 14));
        QCOMPARE(c.button->toolTip(), QString::fromLatin1(c.tip));
        QVERIFY(c.button->text().isEmpty());
        QCOMPARE(c.button->property("cmd").toString(), QString::fromLatin1(c.cmd));
        QVERIFY(c.button->property("spec").isNull()); // the owner fills it
        const QImage shown = c.button->icon().pixmap(14, 14).toImage();
        // Two missing pictures would both be null images and compare equal, so the null test has
        // to come first.
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, QIcon(QString::fromLatin1(c.icon)).pixmap(14, 14).toImage());
    }
    // The three pictures are different ones.
    QVERIFY(ui->btnDelete->icon().pixmap(14).toImage() != ui->btnOpen->icon().pixmap(14).toImage());
    QVERIFY(ui->btnOpen->icon().pixmap(14).toImage() != ui->btnSave->icon().pixmap(14).toImage());
}

void TestSpecFrame::unplacedWidgets()
{
    QWidget parent;
    // Declared after its parent and therefore destroyed before it. The other way round, the parent
    // would try to delete an object on the stack.
    QSpectrumWidget2 panel(&parent);
    QCOMPARE(panel.objectName(), QStringLiteral("QSpectrumWidget2"));
    QCOMPARE(panel.size(), QSize(320, 240));
    QCOMPARE(panel.frameShape(), QFrame::StyledPanel);
    QCOMPARE(panel.frameShadow(), QFrame::Raised);
    QCOMPARE(panel.windowTitle(), QStringLiteral("Frame"));
    QVERIFY(panel.children().size() <= 1); // nothing but what the frame makes itself
    QVERIFY(panel.findChildren<QWidget *>().isEmpty());

    auto *menu = new QMenuButton(&parent);
    QCOMPARE(menu->parentWidget(), &parent);
    // The name is QMenuButton only if the class has its own meta object; otherwise that of the
    // base would be reported. The next check shows that QPushButton is the direct base.
    QCOMPARE(menu->metaObject()->className(), "QMenuButton");
    QCOMPARE(menu->metaObject()->superClass(), &QPushButton::staticMetaObject);
}

void TestSpecFrame::lineInColourAndStyle_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<Qt::PenStyle>("style");

    // The invalid colour is a marker: the test then leaves the button's own colour alone and
    // expects red.
    QTest::newRow("default red, solid") << QColor() << Qt::SolidLine;
    QTest::newRow("blue, solid") << QColor(0, 0, 255) << Qt::SolidLine;
    QTest::newRow("green, dashed") << QColor(0, 160, 0) << Qt::DashLine;
    QTest::newRow("magenta, dotted") << QColor(255, 0, 255) << Qt::DotLine;
}

void TestSpecFrame::lineInColourAndStyle()
{
    QFETCH(QColor, colour);
    QFETCH(Qt::PenStyle, style);

    auto frame = ShownFrame(200);
    CSpecBtn *b = frame->Form()->spcbtn;
    if (colour.isValid())
        b->color = colour;
    else
        colour = QColor(255, 0, 0);
    b->penStyle = style;
    const QImage img = Grab(b);
    const int w = img.width(), h = img.height();
    // From 13 rows on, the rows sampled below lie inside the picture: for h = 13, h - 8 is 5 and h
    // / 2 - 4 is 2.
    QVERIFY(h > 12);

    // Runs of line colour along y = height - 5, between the ends.
    const QRgb ink = colour.rgb();
    // Counts the pixels on the line that have its colour, those that do not, and the longest
    // unbroken stretch. The stretch tells dashes from dots, which a count of gaps alone could not.
    int inked = 0, gaps = 0, run = 0, longestRun = 0;
    for (int x = 6; x <= w - 6; ++x) {
        if (img.pixel(x, h - 5) == ink) {
            ++inked;
            // qMax is a function, not a macro, so ++run takes effect once.
            longestRun = qMax(longestRun, ++run);
        } else {
            ++gaps;
            run = 0;
        }
    }
    QVERIFY2(inked > 0, "no pixel of the line colour on the line");
    // Three pixels thick.
    QCOMPARE(img.pixel(6, h - 6), ink);
    QCOMPARE(img.pixel(6, h - 4), ink);
    // The line covers rows h - 6 to h - 4. The rows right beside it, h - 7 and h - 3, are left out
    // of the check.
    QVERIFY(img.pixel(6, h - 8) != ink);
    QVERIFY(img.pixel(6, h - 2) != ink);
    // Nothing beyond the ends, nothing elsewhere in the face.
    for (int y = 0; y < h; ++y) {
        QVERIFY(img.pixel(1, y) != ink);
        QVERIFY(img.pixel(w - 2, y) != ink);
    }
    for (int x = 0; x < w; ++x)
        QVERIFY(img.pixel(x, h / 2 - 4) != ink);

    if (style == Qt::SolidLine) {
        QCOMPARE(gaps, 0);
    } else {
        // Dashes are four pen widths long and dots one, with gaps of two;
        // the square caps add half a pen width at either end.
        QVERIFY(gaps > 0);
        // With a pen 3 wide a dash is 12 long plus 1.5 at either end, so 15, and the limits 12 to
        // 16 leave room for rounding. A dot is 3 plus the same caps, so 6, and must not exceed 7.
        // The caps narrow a gap from 6 to 3, which still leaves gaps to count.
        if (style == Qt::DashLine)
            QVERIFY2(longestRun >= 12 && longestRun <= 16, qPrintable(QString::number(longestRun)));
        else
            QVERIFY2(longestRun <= 7, qPrintable(QString::number(longestRun)));
    }
}

void TestSpecFrame::emptyTextDrawsFaceAndLine_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("unchecked") << false;
    QTest::newRow("checked") << true;
}

void TestSpecFrame::emptyTextDrawsFaceAndLine()
{
    QFETCH(bool, checked);

    // The same face drawn by a plain tool button: the pictures may differ
    // only in the band of the sample line.
    CSpecBtn spec;
    QToolButton plain;
    // Both buttons get the same font, state and size, so a difference between the pictures comes
    // from CSpecBtn itself. The cast gives the braced list one element type; without it the list's
    // type could not be deduced.
    for (QToolButton *b : {static_cast<QToolButton *>(&spec), &plain}) {
        b->setFont(QFont(b->font().family(), 9, QFont::Bold));
        b->setCheckable(true);
        b->setChecked(checked);
        b->setFixedSize(120, 21);
    }
    spec.color = QColor(0, 0, 255);
    const QImage a = Grab(&spec);
    const QImage b = Grab(&plain);
    QCOMPARE(a.size(), b.size());
    const int w = a.width(), h = a.height();
    QRect changed;
    DifferingColumns(a, b, &changed);
    // Without this, a button that draws no line at all would pass the limits on rows and columns
    // less clearly.
    QVERIFY(!changed.isEmpty());
    // At a height of 21 the line is centred on row 16 and covers 15 to 17; the allowed band of 14
    // to 18 adds one row on either side.
    QVERIFY2(changed.top() >= h - 7 && changed.bottom() <= h - 3,
             qPrintable(QStringLiteral("rows %1..%2").arg(changed.top()).arg(changed.bottom())));
    QVERIFY(changed.left() >= 2 && changed.right() <= w - 3);
    for (int x = 6; x <= w - 6; ++x)
        QCOMPARE(a.pixel(x, h - 5), QColor(0, 0, 255).rgb());

    // A text with more than three parts draws nothing either.
    spec.setText(QStringLiteral("a\tb\tc\td"));
    QCOMPARE(Grab(&spec), a);
    spec.setText(QStringLiteral("a"));
    // The counterpart to the check above: a text of one part does change the picture, so the
    // equality for four parts means that nothing was drawn.
    QVERIFY(Grab(&spec) != a);
}

void TestSpecFrame::textPlacement_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("placement"); // one letter per drawn part: l, c, r

    QTest::newRow("one part, centred") << "Slot 12"
                                       << "c";
    QTest::newRow("two parts") << "PE 98%\t3"
                               << "lr";
    // The blank keeps the place of the empty part, so that letter i always belongs to part i of
    // the split text.
    QTest::newRow("two parts, first empty") << "\t3"
                                            << " r";
    QTest::newRow("three parts") << "PE\t98%\t3"
                                 << "lcr";
    QTest::newRow("three parts, middle empty") << "PE\t\t3"
                                               << "l r";
    QTest::newRow("four parts: nothing") << "PE\t98%\t3\tx"
                                         << "";
    QTest::newRow("five empty parts: nothing") << "\t\t\t\t"
                                               << "";
    QTest::newRow("empty: nothing") << ""
                                    << "";
}

// Finds the text by comparing pictures of the same button before and after setText(), then checks
// both directions: each expected part must fill its range, and each changed column must belong to
// some range. The sample line is in both pictures and so cancels out.
void TestSpecFrame::textPlacement()
{
    QFETCH(QString, text);
    QFETCH(QString, placement);

    auto frame = ShownFrame(320);
    CSpecBtn *b = frame->Form()->spcbtn;
    const QImage blank = Grab(b);
    b->setText(text);
    QRect bounds;
    const QList<int> columns = DifferingColumns(blank, Grab(b), &bounds);

    if (placement.isEmpty()) {
        QVERIFY2(columns.isEmpty(), "text drawn where none belongs");
        // Has to leave here, since a text such as four tabs splits into five parts and could not
        // match an empty placement.
        return;
    }
    const QRect g = b->geometry();
    // For a button at x = 0 and 100 wide, right() is 99, so the rectangle is 90 wide and spans 5
    // to 94, with five pixels free on either side.
    const QRect r(5, g.top(), g.right() - 9, b->height() - 7);
    const QFontMetrics fm(b->font());
    // split() keeps empty parts, so "PE\t\t3" yields three entries, the middle one empty, to match
    // the three characters of "l r".
    const QStringList parts = placement.size() == 1 ? QStringList{text} : text.split('\t');
    QCOMPARE(parts.size(), placement.size());

    // Glyphs seldom fill their advance width exactly, so the drawn edges may be off by a few
    // pixels.
    const int slack = 3;
    QList<QPair<int, int>> expected;
    for (int i = 0; i < parts.size(); ++i) {
        // With the rectangle from 5, 90 wide, and a part 30 wide, the left edge is 5 for l, 5 + 60
        // / 2 = 35 for c and 5 + 90 - 30 = 65 for r.
        const int adv = fm.horizontalAdvance(parts[i]);
        int left = r.left();
        if (placement[i] == 'c')
            left = r.left() + (r.width() - adv) / 2;
        else if (placement[i] == 'r')
            left = r.left() + r.width() - adv;
        if (placement[i] != ' ')
            expected << qMakePair(left, left + adv);
    }
    for (const auto &range : expected) {
        QList<int> inside;
        for (int x : columns) {
            if (x >= range.first - slack && x <= range.second + slack)
                inside << x;
        }
        // Must precede the next check, because first() and last() may not be called on an empty
        // list.
        QVERIFY2(
            !inside.isEmpty(),
            qPrintable(QStringLiteral("nothing in %1..%2").arg(range.first).arg(range.second)));
        QVERIFY2(inside.first() <= range.first + slack && inside.last() >= range.second - slack,
                 qPrintable(QStringLiteral("drawn %1..%2, expected %3..%4")
                                .arg(inside.first())
                                .arg(inside.last())
                                .arg(range.first)
                                .arg(range.second)));
    }
    // The other direction: a column that changed outside all ranges means text where none was
    // expected, for instance a part drawn twice.
    for (int x : columns) {
        bool placed = false;
        for (const auto &range : expected)
            placed = placed || (x >= range.first - slack && x <= range.second + slack);
        QVERIFY2(placed, qPrintable(QStringLiteral("stray text at x = %1").arg(x)));
    }
    // Vertically centred in the text rectangle, above the sample line.
    const int textTop = r.top() + (r.height() - fm.height()) / 2;
    // The bounds enclose all parts together, so one part that is too high or too low is enough to
    // fail.
    QVERIFY2(bounds.top() >= textTop - slack && bounds.bottom() <= textTop + fm.height() + slack,
             qPrintable(QStringLiteral("rows %1..%2, font from %3 height %4")
                            .arg(bounds.top())
                            .arg(bounds.bottom())
                            .arg(textTop)
                            .arg(fm.height())));
}

void TestSpecFrame::toolTipEventIsSwallowed()
{
    // A tip left over from elsewhere would make the check for no visible tip fail.
    DropToolTip();
    CSpecBtn spec;
    spec.setToolTip(QStringLiteral("info"));
    spec.show();
    const QPoint at = spec.mapToGlobal(QPoint(4, 4));
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), at);
    // The button has no parent, so an event it does not handle cannot travel on to another widget,
    // and the result is the button's own answer.
    QVERIFY(!QCoreApplication::sendEvent(&spec, &help)); // reported as not handled
    QVERIFY(!QToolTip::isVisible());

    // A plain tool button shows the same tip: the event never got that far.
    QToolButton plain;
    // Serves as the control: the same kind of event with the same text does bring up a tip here,
    // so its absence above is due to CSpecBtn and not to the test setup.
    plain.setToolTip(QStringLiteral("info"));
    plain.show();
    QHelpEvent again(QEvent::ToolTip, QPoint(4, 4), plain.mapToGlobal(QPoint(4, 4)));
    QVERIFY(QCoreApplication::sendEvent(&plain, &again));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("info"));
}

void TestSpecFrame::toolTipShowsAtOnceUntilLeave()
{
    DropToolTip();
    auto frame = ShownFrame(200);
    frame->move(100, 100);
    CSpecBtn *b = frame->Form()->spcbtn;
    b->setToolTip(QStringLiteral("PE 98%"));
    QVERIFY(!QToolTip::isVisible());

    // First move: shown at once, at the mouse.
    const QPoint first(10, 8);
    Move(b, first);
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("PE 98%"));
    QWidget *label = ToolTipLabel();
    QVERIFY(label);
    // Kept as a copy, since the label's own position is compared with it after the next moves.
    const QPoint shownAt = label->pos();
    // Qt sets the tip a little off the given point, so its corner may lie from 0 to 23 pixels
    // right of and below the mouse.
    QVERIFY2(QRect(b->mapToGlobal(first), QSize(24, 24)).contains(shownAt),
             qPrintable(QStringLiteral("tip at %1,%2").arg(shownAt.x()).arg(shownAt.y())));

    // Further moves neither move it nor show it again.
    b->setToolTip(QStringLiteral("PE 97%"));
    // Text and mouse position have both changed by now, the latter by 140 pixels, so showing the
    // tip anew would be noticed in at least one of them.
    Move(b, QPoint(150, 10));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("PE 98%"));
    QCOMPARE(label->pos(), shownAt);

    // After a leave the next move shows it again, with the current text.
    Leave(b);
    // Nothing is checked between the leave and this move, because the framework takes the old tip
    // down only after a delay.
    Move(b, QPoint(150, 10));
    QVERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("PE 97%"));
    // Looks the label up again, as the earlier pointer may no longer be the one in use.
    QVERIFY(ToolTipLabel()->pos() != shownAt);
}

void TestSpecFrame::checkedIsRedUnderTheStyleSheet_data()
{
    QTest::addColumn<bool>("applicationWide");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<bool>("checked");

    QTest::newRow("widget sheet, checked") << false << false << true;
    QTest::newRow("widget sheet, unchecked") << false << false << false;
    QTest::newRow("application sheet, checked") << true << false << true;
    QTest::newRow("application sheet, unchecked") << true << false << false;
    QTest::newRow("touch sheet, checked") << true << true << true;
}

void TestSpecFrame::checkedIsRedUnderTheStyleSheet()
{
    QFETCH(bool, applicationWide);
    QFETCH(bool, touch);
    QFETCH(bool, checked);

    QWidget box;
    // The layout and the frame belong to box and are deleted with it.
    auto *layout = new QHBoxLayout(&box);
    auto *frame = new QSpecFrame(&box);
    layout->addWidget(frame);
    if (applicationWide)
        qApp->setStyleSheet(ApplicationStyleSheet(touch));
    else
        box.setStyleSheet(ApplicationStyleSheet(touch));
    box.resize(240, 40);
    box.show();
    CSpecBtn *b = frame->Form()->spcbtn;
    b->setText(QString());
    // Blue stands out from the red face; with the default red the last check could not tell the
    // line from the background.
    b->color = QColor(0, 0, 255);
    b->setChecked(checked);

    const QImage img = Grab(b);
    // The face between the edges, above the sample line. The style draws
    // its own bevel in the background colour, so the red is shaded.
    int red = 0, total = 0;
    // Stops at row h - 9, clear of the line that begins at h - 6. The inner loop raises total with
    // x, so it counts each sampled pixel, red or not.
    for (int y = 3; y < img.height() - 8; ++y) {
        for (int x = 4; x < img.width() - 4; ++x, ++total) {
            const QColor c = QColor::fromRgb(img.pixel(x, y));
            // Accepts shaded reds such as 200, 60, 60 and rejects a light grey such as 200, 200,
            // 200, whose green and blue are too high.
            if (c.red() >= 180 && c.green() <= 120 && c.blue() <= 120)
                ++red;
        }
    }
    if (checked)
        QVERIFY2(red == total, qPrintable(QStringLiteral("%1 of %2 red").arg(red).arg(total)));
    else
        QCOMPARE(red, 0);
    // The sample line is still drawn over it.
    QCOMPARE(img.pixel(img.width() / 2, img.height() - 5), qRgb(0, 0, 255));
}

#include "tst_specframe.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestSpecFrame)
