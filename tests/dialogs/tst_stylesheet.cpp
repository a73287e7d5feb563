/*
 * Applies the sheet from ApplicationStyleSheet to real widgets and reads back what they draw or
 * report, so a rule counts only if it takes effect. The data functions supply rows for both the
 * desktop and the touch variant. Widgets opt into rules through a dynamic "class" property, which
 * is set before they are polished. Most tests put the sheet on the application and rely on
 * cleanup() to take it off again; the colour test puts it on a single parent, so that an unstyled
 * button can serve as the reference.
 */
#include "dialogs/specframe.h"
#include "dialogs/stylesheet.h"
#include "tests/support/widgets/widgettest.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

// A Qt message handler is a plain function pointer and cannot capture anything, so the texts go
// into a global. parsesCleanly() empties it before installing the handler.
QStringList g_warnings;

void Collect(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    // Warnings and anything more severe are kept. While this handler is installed it replaces the
    // previous one, so the messages are not printed on the way.
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

// Mean colour of a widget's face, a few pixels inside its edges.
QColor Face(QWidget *w)
{
    // A fixed pixel format makes the channel sums independent of what grab() delivers.
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    qint64 r = 0, g = 0, b = 0, n = 0;
    // Skipping five pixels on each side leaves the frame out of the mean. At one image pixel per
    // widget pixel, a 100 x 40 button averages x 5..94 and y 5..34, which is 90 x 30 = 2700
    // pixels.
    for (int y = 5; y < img.height() - 5; ++y) {
        for (int x = 5; x < img.width() - 5; ++x, ++n) {
            const QRgb p = img.pixel(x, y);
            r += qRed(p);
            g += qGreen(p);
            b += qBlue(p);
        }
    }
    // An image 10 pixels or less in width or height has no inner pixels. It then yields an invalid
    // colour instead of a division by zero.
    return n ? QColor(int(r / n), int(g / n), int(b / n)) : QColor();
}

// Compares channel by channel with the limit included: at tolerance 6, a red of 186 is near 180
// and 187 is not.
bool Near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString Text(const QColor &c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue());
}

} // namespace

class TestStyleSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { InitZerakResources(); }
    // Runs after each data row, so one row's sheet cannot style the widgets of the next.
    // classColours() needs this for its unstyled reference button.
    void cleanup() { qApp->setStyleSheet(QString()); }
    void parsesCleanly_data();
    void parsesCleanly();
    void classColours_data();
    void classColours();
    void sizesAndFonts_data();
    void sizesAndFonts();
    void touchOnlyRules_data();
    void touchOnlyRules();
};

void TestStyleSheet::parsesCleanly_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("desktop") << false;
    QTest::newRow("touch") << true;
}

void TestStyleSheet::parsesCleanly()
{
    QFETCH(bool, touch);
    const QString sheet = ApplicationStyleSheet(touch);
    QVERIFY(!sheet.isEmpty());
    // A cheap check for an unclosed block, which could swallow the rules that follow it.
    QCOMPARE(sheet.count(QLatin1Char('{')), sheet.count(QLatin1Char('}')));

    g_warnings.clear();
    // The handler covers setting the sheet, building the widgets and drawing them, so messages
    // that appear only when rules are applied to a widget are caught too.
    const QtMessageHandler previous = qInstallMessageHandler(Collect);
    qApp->setStyleSheet(sheet);
    QWidget w;
    auto *button = new QPushButton(QStringLiteral("x"), &w);
    button->setProperty("class", QStringLiteral("btnred"));
    new QLabel(QStringLiteral("y"), &w);
    new QLineEdit(&w);
    w.show();
    w.grab();
    // Restored before the check below, because a failing QVERIFY2 returns from the function at
    // once and would leave Collect installed for later tests.
    qInstallMessageHandler(previous);
    // Only texts containing "parse" fail the test, but the failure message prints everything that
    // was collected.
    QVERIFY2(g_warnings.filter(QStringLiteral("parse")).isEmpty(),
             qPrintable(g_warnings.join('\n')));
}

// Where classes combine, the rows fix which rule wins. "hotgreen btnred" is (0, 180, 0) when
// checked and (180, 0, 0) when not, with white text both times: the checked state changes the face
// but not the text colour. "btnredx xbtnred" must match nothing, since a class counts only as a
// whole word.
void TestStyleSheet::classColours_data()
{
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("styleClass");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("face");       // invalid: the style's own face
    QTest::addColumn<QColor>("textColour"); // invalid: not changed

    const QColor none, white(255, 255, 255);
    // Both variants get identical expectations, so a colour changed in one of them alone fails
    // here.
    for (const bool touch : {false, true}) {
        const char *v = touch ? "touch: " : "desktop: ";
        auto row = [&](const char *name) {
            // The address is returned because a lambda without a declared return type would drop
            // the reference and copy the row. Callers dereference it to stream the columns. The
            // prefix keeps the tags distinct, as in "touch: btnred".
            return &QTest::newRow(qPrintable(QString::fromLatin1(v) + QLatin1String(name)));
        };
        *row("btnred") << touch << "btnred" << false << QColor(180, 0, 0) << white;
        *row("btnblue") << touch << "btnblue" << false << QColor(0, 0, 200) << white;
        *row("btngreen") << touch << "btngreen" << false << QColor(0, 180, 0) << white;
        *row("btnorange") << touch << "btnorange" << false << QColor(255, 170, 0) << white;
        *row("btnmagenta") << touch << "btnmagenta" << false << QColor(255, 0, 255) << white;
        *row("btnred2") << touch << "btnred2" << false << QColor(255, 0, 0) << white;
        *row("btnyellow") << touch << "btnyellow" << false << QColor(255, 170, 0) << white;
        *row("btnlabel") << touch << "btnlabel" << false << QColor(255, 255, 255)
                         << QColor(0, 0, 0);
        *row("hotcheck checked") << touch << "hotcheck" << true << QColor(255, 0, 0) << none;
        *row("hotcheck unchecked") << touch << "hotcheck" << false << none << none;
        *row("hotgreen checked") << touch << "hotgreen" << true << QColor(0, 180, 0) << none;
        *row("hotgreen unchecked") << touch << "hotgreen" << false << none << none;
        *row("hotblue checked") << touch << "hotblue" << true << QColor(0, 0, 200) << none;
        *row("hotyellow checked") << touch << "hotyellow" << true << QColor(255, 170, 0) << none;
        *row("several classes, checked")
            << touch << "hotcheck btnbig img_btn" << true << QColor(255, 0, 0) << none;
        *row("several classes, unchecked")
            << touch << "hotcheck btnbig img_btn" << false << none << none;
        *row("blue key") << touch << "btnblue btnbig" << false << QColor(0, 0, 200) << white;
        *row("checked beats colour")
            << touch << "hotgreen btnred" << true << QColor(0, 180, 0) << white;
        *row("colour when unchecked")
            << touch << "hotgreen btnred" << false << QColor(180, 0, 0) << white;
        *row("whole words only") << touch << "btnredx xbtnred" << false << none << none;
        *row("no rule of its own") << touch << "btnbig dlgbox" << false << none << none;
    }
}

void TestStyleSheet::classColours()
{
    QFETCH(bool, touch);
    QFETCH(QString, styleClass);
    QFETCH(bool, checked);
    QFETCH(QColor, face);
    QFETCH(QColor, textColour);

    // What the style draws for a button of the expected colour, without
    // any style sheet: the sheet only hands the colour to the style, which
    // shades it in its own way.
    QWidget plainBox;
    // The reference has the same size and checked state as the button under test, since both
    // influence how the style shades the face.
    QPushButton plain(&plainBox);
    plain.setCheckable(true);
    plain.setChecked(checked);
    plain.resize(100, 40);
    // With an invalid face the palette stays as it is, and the row then states that the class
    // leaves the button looking like an ordinary one.
    if (face.isValid()) {
        QPalette pal = plain.palette();
        pal.setColor(QPalette::Button, face);
        plain.setPalette(pal);
    }
    plainBox.show();
    const QColor expected = Face(&plain);
    const QColor styleText = plain.palette().color(QPalette::ButtonText);

    QWidget box;
    // Set on the parent, not on the application, so the sheet reaches this button but not the
    // reference.
    box.setStyleSheet(ApplicationStyleSheet(touch));
    QPushButton button(&box);
    // Set before the button is polished, because Qt does not re-evaluate property selectors when a
    // dynamic property changes later.
    button.setProperty("class", styleClass);
    button.setCheckable(true);
    button.setChecked(checked);
    button.resize(100, 40);
    box.show();
    button.ensurePolished();

    const QColor seen = Face(&button);
    QVERIFY2(Near(seen, expected, 6),
             qPrintable(QStringLiteral("face %1, expected %2").arg(Text(seen), Text(expected))));
    // The text colour is read from the palette and compared exactly, as the drawn glyphs are
    // blended with the face and would give no clean value.
    const QColor text = button.palette().color(QPalette::ButtonText);
    QCOMPARE(text, textColour.isValid() ? textColour : styleText);
}

void TestStyleSheet::sizesAndFonts_data()
{
    QTest::addColumn<bool>("touch");
    QTest::addColumn<int>("iconSize");
    // QFont reports -1 for whichever of pixel and point size was not the one set, so each row
    // names one unit and puts 0 in the other.
    QTest::addColumn<int>("detectorPixels"); // 0: point size instead
    QTest::addColumn<int>("detectorPoints");
    QTest::addColumn<bool>("detectorBold");
    QTest::addColumn<int>("titlePixels");

    QTest::newRow("desktop") << false << 35 << 0 << 13 << false << 13;
    QTest::newRow("touch") << true << 60 << 20 << 0 << true << 20;
}

void TestStyleSheet::sizesAndFonts()
{
    QFETCH(bool, touch);
    QFETCH(int, iconSize);
    QFETCH(int, detectorPixels);
    QFETCH(int, detectorPoints);
    QFETCH(bool, detectorBold);
    QFETCH(int, titlePixels);

    qApp->setStyleSheet(ApplicationStyleSheet(touch));
    QPushButton plain, image, hot, both, detector, label, medium;
    image.setProperty("class", QStringLiteral("img_btn"));
    hot.setProperty("class", QStringLiteral("hotcheck"));
    both.setProperty("class", QStringLiteral("img_btn hotcheck"));
    detector.setProperty("class", QStringLiteral("btnblue detectorbtn"));
    label.setProperty("class", QStringLiteral("btnlabel"));
    medium.setProperty("class", QStringLiteral("btnmedium"));
    QLabel title, other;
    title.setProperty("class", QStringLiteral("TitleLabel"));
    QTableWidget table(2, 2);
    // None of these widgets is shown, so polishing is forced here; until then the sheet's fonts
    // and icon sizes are not in place.
    for (QWidget *w : std::initializer_list<QWidget *>{&plain, &image, &hot, &both, &detector,
                                                       &label, &medium, &title, &other, &table})
        w->ensurePolished();
    table.horizontalHeader()->ensurePolished();

    QCOMPARE(image.iconSize(), QSize(iconSize, iconSize));
    QCOMPARE(hot.iconSize(), QSize(iconSize, iconSize));
    QCOMPARE(both.iconSize(), QSize(iconSize, iconSize));
    // Guards the three checks above: if ordinary buttons had this size too, a match would prove
    // nothing about the classes.
    QVERIFY(plain.iconSize() != QSize(iconSize, iconSize));

    if (detectorPixels)
        QCOMPARE(detector.font().pixelSize(), detectorPixels);
    else
        QCOMPARE(detector.font().pointSize(), detectorPoints);
    QCOMPARE(detector.font().bold(), detectorBold);
    QCOMPARE(label.font().pointSize(), 12);
    // Strictly heavier than bold, so a rule that merely says bold would fail.
    QVERIFY(label.font().weight() > QFont::Bold);
    QCOMPARE(medium.font().pointSize(), 17);
    QVERIFY(medium.font().weight() > QFont::Bold);

    QCOMPARE(title.font().pixelSize(), titlePixels);
    QVERIFY(title.font().bold());
    QVERIFY(!other.font().bold());
    QCOMPARE(table.horizontalHeader()->font().pixelSize(), 20);
    QVERIFY(table.horizontalHeader()->font().bold());
}

void TestStyleSheet::touchOnlyRules_data()
{
    QTest::addColumn<bool>("touch");
    QTest::newRow("desktop") << false;
    QTest::newRow("touch") << true;
}

// Each check compares a condition with the touch flag, so the desktop row demands that the
// condition is false. For joined conditions it is enough that one part fails: on the desktop the
// OK button may be 150 wide as long as it is less than 70 high.
void TestStyleSheet::touchOnlyRules()
{
    QFETCH(bool, touch);

    qApp->setStyleSheet(ApplicationStyleSheet(touch));
    QLabel title2;
    title2.setProperty("class", QStringLiteral("TitleLabel2"));
    QLineEdit edit;
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QMessageBox box(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("text"),
                    QMessageBox::Ok);
    QScrollBar bar(Qt::Vertical);
    for (QWidget *w : std::initializer_list<QWidget *>{&title2, &edit, &buttons, &box, &bar})
        w->ensurePolished();
    QPushButton *ok = buttons.button(QDialogButtonBox::Ok);
    ok->ensurePolished();
    QLabel *boxLabel = nullptr;
    // The message box creates its labels itself and may hold others, so the right one is picked
    // out by the text passed to the constructor.
    for (QLabel *l : box.findChildren<QLabel *>()) {
        if (l->text() == QLatin1String("text"))
            boxLabel = l;
    }
    QVERIFY(boxLabel);
    boxLabel->ensurePolished();

    QCOMPARE(title2.font().pixelSize() == 20, touch);
    QCOMPARE(title2.palette().color(QPalette::WindowText) == QColor(0, 0, 200), touch);
    QCOMPARE(edit.font().pixelSize() == 20 && edit.font().bold(), touch);
    QCOMPARE(ok->font().pixelSize() == 20 && ok->font().bold(), touch);
    QCOMPARE(ok->minimumSizeHint().width() >= 150 && ok->minimumSizeHint().height() >= 70, touch);
    QCOMPARE(boxLabel->font().pixelSize() == 20 && boxLabel->font().bold(), touch);
    QCOMPARE(bar.sizeHint().width() == 40, touch);
}

#include "tst_stylesheet.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestStyleSheet)
