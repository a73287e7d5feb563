/*
 * Checks how a CInfoLabelManager keeps its label records, lets texts expire and paints the labels.
 * Each test starts with a fresh fake counter and manager, adds labels by id, then compares return
 * values and record fields or paints and reads back what was drawn. The tests move time by hand
 * through the counter, so the expiry limits can be hit to the millisecond. Painted runs one paint
 * into a recording device and hands out the recorded text items. A paint also stores boxes in the
 * labels, and later placements read them, so the order of paints within a test matters.
 */
#include "tests/support/fakecounter.h"
#include "tests/support/widgets/recordingpaintdevice.h"
#include "view/infolabel.h"

#include <QPainter>
#include <QtMath>
#include <QtTest>
#include <memory>

namespace ZERAK_TEST_UNIT {

namespace {

// Spans x 0 to 399 and y 0 to 299, because QRect corners are inclusive. The expected positions
// below are worked out from these numbers, and from the device size of 400 by 300 that Painted
// uses.
const QRect kArea(0, 0, 400, 300);

// Paints the labels into a fresh recording device.
struct Painted
{
    // The labels come in by non-const reference because a paint writes their lastBox. Making a
    // second Painted from the same manager is therefore a second paint that starts from the boxes
    // of the first.
    explicit Painted(CInfoLabelManager &labels, bool print, const QRect &rect = kArea)
        : dev(QSize(400, 300))
    {
        // The painter lives only in this constructor body, so painting has ended before a test
        // reads the device.
        QPainter p(&dev);
        labels.PaintLabels(&p, rect, print);
    }
    // Finds the one item whose text matches exactly. With no match it returns a default-made
    // record and with several the first one; both cases log a warning with the texts that were
    // drawn, which explains the comparison that then fails.
    PaintRecord Text(const QString &text) const
    {
        const auto found = dev.TextsEqual(text);
        if (found.size() != 1)
            qWarning() << "expected one text item" << text << "got" << dev.Texts();
        return found.value(0);
    }
    RecordingPaintDevice dev;
};

// Measures with the font recorded for the item, on the device it was painted to, so text scale and
// device resolution are already in the numbers. Using the label's own font would give wrong sizes
// once textScale differs from 1.
QFontMetricsF Metrics(const PaintRecord &r, const RecordingPaintDevice &dev)
{
    return QFontMetricsF(r.font, const_cast<RecordingPaintDevice *>(&dev));
}

// Top of the glyph line (ascent line) of a text item.
qreal LineTop(const PaintRecord &r, const RecordingPaintDevice &dev)
{
    // The recorded origin lies on the baseline, so the ascent is taken off: a baseline at 114 with
    // an ascent of 14 gives a line top of 100.
    return r.origin.y() - Metrics(r, dev).ascent();
}

} // namespace

// Qt Test calls init before and cleanup after every test function and every data row, so no label,
// box or elapsed time carries over. A test function must be a private slot to be run, and one with
// a matching _data slot runs once per row.
class TestInfoLabels : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addLabelMakesRecord();
    void addLabelReplacesSameId();
    void setTextRule();
    void setTextWithTimeoutRestartsExpiry();
    void markAllChangedResendsOnce();
    void expiry_data();
    void expiry();
    void expireReportsAnyChange();
    void setActive();
    void setAllActive();

    void screenDrawsActiveLabelsWithText();
    void fontAndColour();
    void placement_data();
    void placement();
    void tabStops();
    void anchors();
    void belowTwoLines();
    void anchorsToUnknownIdsAreIgnored();
    void anchorOnHigherIdUsesEarlierPaint();
    void emptyOrInactiveAnchorKeepsItsBox();
    void printFlavour();
    void printLaysOutEmptyAndInactiveLabels();

private:
    // Declared before m_labels so that it is also destroyed after it, the same order that cleanup
    // follows.
    std::unique_ptr<FakeCounter> m_clock;
    std::unique_ptr<CInfoLabelManager> m_labels;
};

void TestInfoLabels::init()
{
    // The clock first: stopwatches take the counter's frequency when made.
    m_clock = std::make_unique<FakeCounter>();
    m_labels = std::make_unique<CInfoLabelManager>();
}

void TestInfoLabels::cleanup()
{
    // The manager goes before the counter, the reverse of init, so the counter outlives the labels
    // that measure time with it.
    m_labels.reset();
    m_clock.reset();
}

// Pins which argument ends up in which field. The order is id, text, colour, point size,
// alignment, bold, the margins left, top, right and bottom, split flags and default text. The four
// margins differ, so swapped ones would show.
void TestInfoLabels::addLabelMakesRecord()
{
    // The main window's result label.
    CInfoLabel *l = m_labels->AddLabel(1, QStringLiteral("---"), QColor(0, 200, 0, 200), 75, 132,
                                       true, 1, 2, 3, 50, 132, QStringLiteral("XXX"));
    QVERIFY(l);
    QCOMPARE(m_labels->FindLabel(1), l);
    QCOMPARE(l->text, QStringLiteral("---"));
    QCOMPARE(l->defaultText, QStringLiteral("XXX"));
    QCOMPARE(l->color, QColor(0, 200, 0, 200));
    QCOMPARE(l->marginLeft, 1);
    QCOMPARE(l->marginTop, 2);
    QCOMPARE(l->marginRight, 3);
    QCOMPARE(l->marginBottom, 50);
    QVERIFY(l->active);
    QVERIFY(l->bold);
    QVERIFY(l->resend);
    QCOMPARE(l->timeoutMs, 0);
    // 132 is Qt::AlignCenter, that is AlignHCenter (4) plus AlignVCenter (128).
    QCOMPARE(int(l->textOption.alignment()), 132);
    QCOMPARE(l->splitFlags, 132);
    // An anchor field of 0 means no anchor. Anchors have no argument in AddLabel; callers set them
    // on the returned record.
    QCOMPARE(l->rightOf + l->leftOf + l->below + l->above, 0);
    // This is the empty rectangle: its right and bottom are -1. It stays until a paint lays the
    // label out, and anchorOnHigherIdUsesEarlierPaint depends on that.
    QCOMPARE(l->lastBox, QRect(QPoint(0, 0), QPoint(-1, -1)));
    QCOMPARE(l->font.family(), QStringLiteral("Arial"));
    QCOMPARE(l->font.pointSize(), 75);
    // The weight value 500 as it stands, not a named weight.
    QCOMPARE(l->font.weight(), QFont(QStringLiteral("Arial"), 75, 500).weight());
    QVERIFY(l->font.weight() != QFont::Bold);

    CInfoLabel *plain = m_labels->AddLabel(2, QString(), Qt::red, 12, Qt::AlignLeft, false, 0, 0,
                                           0, 0, 0, QString());
    QCOMPARE(plain->font.weight(), int(QFont::Normal));
    QVERIFY(!plain->bold);
    QVERIFY(!m_labels->FindLabel(3));
}

// Adding an id again starts a new record rather than updating the old one: anchors are back to 0
// and the resend flag is set again, although SetText had cleared it. The pointer from the first
// call is not used after the second one; callers should fetch or keep the new one.
void TestInfoLabels::addLabelReplacesSameId()
{
    CInfoLabel *first = m_labels->AddLabel(4, QStringLiteral("old"), Qt::red, 12, Qt::AlignLeft,
                                           false, 0, 0, 0, 0, 0, QString());
    first->below = 1;
    first->rightOf = 2;
    m_labels->SetText(4, QStringLiteral("older"), 0); // clears the resend flag

    CInfoLabel *second = m_labels->AddLabel(4, QStringLiteral("new"), Qt::blue, 14,
                                            Qt::AlignRight, false, 0, 0, 0, 0, 0, QString());
    QCOMPARE(m_labels->FindLabel(4), second);
    QCOMPARE(second->text, QStringLiteral("new"));
    QCOMPARE(second->below, 0);
    QCOMPARE(second->rightOf, 0);
    QVERIFY(second->resend);
}

// SetText reports a change when the text differs, when the label's resend flag is set or when a
// time-out is given. Otherwise it returns false. The steps below go through these cases one at a
// time, so their order matters.
void TestInfoLabels::setTextRule()
{
    m_labels->AddLabel(1, QStringLiteral("---"), Qt::green, 20, 132, true, 0, 0, 0, 0, 132,
                       QString());
    // Unknown ids: false, and nothing is created.
    QVERIFY(!m_labels->SetText(9, QStringLiteral("x"), 0));
    QVERIFY(!m_labels->FindLabel(9));

    // First update after creation reports a change through the resend flag.
    QVERIFY(m_labels->SetText(1, QStringLiteral("---"), 0));
    QVERIFY(!m_labels->FindLabel(1)->resend);
    // The call before used up the resend flag, so the same text is now no change.
    QVERIFY(!m_labels->SetText(1, QStringLiteral("---"), 0));
    QVERIFY(m_labels->SetText(1, QStringLiteral("PP"), 0));
    QCOMPARE(m_labels->FindLabel(1)->text, QStringLiteral("PP"));
    QVERIFY(!m_labels->SetText(1, QStringLiteral("PP"), 0));

    // A time-out, then the same text without: no change, and no expiry.
    QVERIFY(m_labels->SetText(1, QStringLiteral("PE"), 2000));
    QCOMPARE(m_labels->FindLabel(1)->timeoutMs, 2000);
    // Returning false does not mean that nothing was stored: the time-out still drops from 2000 to
    // 0.
    QVERIFY(!m_labels->SetText(1, QStringLiteral("PE"), 0));
    QCOMPARE(m_labels->FindLabel(1)->timeoutMs, 0);
    // Ten seconds is well past the earlier 2000 ms, so a time-out that had survived the last call
    // would empty the text here.
    m_clock->AdvanceUs(10'000'000);
    QVERIFY(!m_labels->ExpireLabels());
    QCOMPARE(m_labels->FindLabel(1)->text, QStringLiteral("PE"));
}

// Shows that a repeated text with a time-out counts from the latest call and not from the first
// one.
void TestInfoLabels::setTextWithTimeoutRestartsExpiry()
{
    m_labels->AddLabel(2, QString(), Qt::black, 20, Qt::AlignLeft, false, 0, 0, 0, 0, 0,
                       QString());
    QVERIFY(m_labels->SetText(2, QStringLiteral("Scan"), 2000));
    m_clock->AdvanceUs(1'500'000);
    // The same text with a time-out is a change and starts the expiry anew.
    QVERIFY(m_labels->SetText(2, QStringLiteral("Scan"), 2000));
    m_clock->AdvanceUs(1'000'000); // 2.5 s after the first, 1 s after the second
    QVERIFY(!m_labels->ExpireLabels());
    QCOMPARE(m_labels->FindLabel(2)->text, QStringLiteral("Scan"));
    // Now 2.001 s after the second call, 1 ms over the limit. Expiry needs more than the time-out,
    // so exactly 2.000 s would not be enough.
    m_clock->AdvanceUs(1'001'000);
    QVERIFY(m_labels->ExpireLabels());
    QVERIFY(m_labels->FindLabel(2)->text.isEmpty());
}

// The resend flag belongs to each label and is used up by that label's next SetText. The update of
// label 1 after MarkAllChanged therefore leaves the flag of label 2 in place, and each label
// reports exactly one change for an unchanged text.
void TestInfoLabels::markAllChangedResendsOnce()
{
    m_labels->AddLabel(1, QStringLiteral("a"), Qt::black, 20, 0, false, 0, 0, 0, 0, 0, QString());
    m_labels->AddLabel(2, QStringLiteral("b"), Qt::black, 20, 0, false, 0, 0, 0, 0, 0, QString());
    // Uses up the flags set at creation, so that the later changes can only come from
    // MarkAllChanged.
    QVERIFY(m_labels->SetText(1, QStringLiteral("a"), 0));
    QVERIFY(m_labels->SetText(2, QStringLiteral("b"), 0));
    QVERIFY(!m_labels->SetText(1, QStringLiteral("a"), 0));

    m_labels->MarkAllChanged();
    QVERIFY(m_labels->SetText(1, QStringLiteral("a"), 0));
    QVERIFY(m_labels->SetText(2, QStringLiteral("b"), 0));
    QVERIFY(!m_labels->SetText(1, QStringLiteral("a"), 0));
    QVERIFY(!m_labels->SetText(2, QStringLiteral("b"), 0));
}

// The rows sit on both sides of the limit for a time-out of 2000 ms. The middle one fixes the
// comparison as strictly greater: a label whose age equals its time-out keeps its text.
void TestInfoLabels::expiry_data()
{
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<bool>("expired");
    QTest::newRow("1999 ms") << qint64(1999) << false;
    QTest::newRow("exactly 2000 ms") << qint64(2000) << false;
    QTest::newRow("2001 ms") << qint64(2001) << true;
}

void TestInfoLabels::expiry()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(bool, expired);
    CInfoLabel *l = m_labels->AddLabel(3, QString(), Qt::black, 20, 0, false, 0, 0, 0, 0, 0,
                                       QStringLiteral("dflt"));
    // The label is hidden on purpose: time-outs run and expire on inactive labels too.
    m_labels->SetActive(3, false);
    QVERIFY(m_labels->SetText(3, QStringLiteral("Measuring"), 2000));
    // The counter is advanced in microseconds and the rows are in milliseconds, hence the factor
    // 1000.
    m_clock->AdvanceUs(elapsedMs * 1000);

    QCOMPARE(m_labels->ExpireLabels(), expired);
    // An expired text becomes empty and does not fall back to the default text "dflt".
    QCOMPARE(l->text, expired ? QString() : QStringLiteral("Measuring"));
    QCOMPARE(l->timeoutMs, expired ? 0 : 2000);
    // Expiry touches nothing else.
    QVERIFY(!l->active);
    QVERIFY(!l->resend);
    QCOMPARE(l->defaultText, QStringLiteral("dflt"));
    // An expired label stays quiet afterwards.
    if (expired) {
        // Expiry set timeoutMs to 0, so however much time passes there is nothing left to expire
        // and nothing to report.
        m_clock->AdvanceUs(5'000'000);
        QVERIFY(!m_labels->ExpireLabels());
    }
}

// One call checks all labels, each against its own start and limit, and returns true if at least
// one expired. The clock reaches 1.5 s, where only label 1 (1 s) is due, then 2.0 s, where none
// is, then 3.1 s, where label 2 (3 s) is due. Label 3 has no time-out and keeps its text.
void TestInfoLabels::expireReportsAnyChange()
{
    for (int id : {1, 2, 3})
        m_labels->AddLabel(id, QString(), Qt::black, 20, 0, false, 0, 0, 0, 0, 0, QString());
    m_labels->SetText(1, QStringLiteral("short"), 1000);
    m_labels->SetText(2, QStringLiteral("long"), 3000);
    m_labels->SetText(3, QStringLiteral("stays"), 0);

    m_clock->AdvanceUs(1'500'000);
    QVERIFY(m_labels->ExpireLabels());
    QVERIFY(m_labels->FindLabel(1)->text.isEmpty());
    QCOMPARE(m_labels->FindLabel(2)->text, QStringLiteral("long"));
    m_clock->AdvanceUs(500'000);
    QVERIFY(!m_labels->ExpireLabels());
    m_clock->AdvanceUs(1'100'000);
    QVERIFY(m_labels->ExpireLabels());
    QVERIFY(m_labels->FindLabel(2)->text.isEmpty());
    QCOMPARE(m_labels->FindLabel(3)->text, QStringLiteral("stays"));
}

// The result tells whether the state changed, not whether the label is active. New labels are
// active, so the first call returns false. An unknown id gives false as well and creates no label.
void TestInfoLabels::setActive()
{
    m_labels->AddLabel(5, QStringLiteral("x"), Qt::black, 20, 0, false, 0, 0, 0, 0, 0, QString());
    QVERIFY(!m_labels->SetActive(5, true));
    QVERIFY(m_labels->SetActive(5, false));
    QVERIFY(!m_labels->FindLabel(5)->active);
    QVERIFY(!m_labels->SetActive(5, false));
    QVERIFY(m_labels->SetActive(5, true));
    QVERIFY(!m_labels->SetActive(6, true));
    QVERIFY(!m_labels->FindLabel(6));
}

// The return value follows the active states alone, never the texts. The text argument is only
// tested for being empty: its content is not shown in a label, which is why "x" and "anything" do
// not turn up below. The third argument forces the default texts over existing ones.
void TestInfoLabels::setAllActive()
{
    CInfoLabel *a = m_labels->AddLabel(1, QStringLiteral("A"), Qt::black, 20, 0, false, 0, 0, 0,
                                       0, 0, QStringLiteral("dA"));
    CInfoLabel *b = m_labels->AddLabel(2, QString(), Qt::black, 20, 0, false, 0, 0, 0, 0, 0,
                                       QStringLiteral("dB"));
    CInfoLabel *c = m_labels->AddLabel(3, QString(), Qt::black, 20, 0, false, 0, 0, 0, 0, 0,
                                       QStringLiteral("dC"));
    m_labels->SetActive(3, false);
    m_labels->SetText(1, QStringLiteral("A"), 5000); // a running expiry and a cleared resend

    // Only empty texts get their default back; true because label 3 changed.
    QVERIFY(m_labels->SetAllActive(true, QStringLiteral("x"), false));
    QCOMPARE(a->text, QStringLiteral("A"));
    QCOMPARE(b->text, QStringLiteral("dB"));
    QCOMPARE(c->text, QStringLiteral("dC"));
    QVERIFY(a->active && b->active && c->active);
    // All labels are active by now, so the same call reports no change.
    QVERIFY(!m_labels->SetAllActive(true, QStringLiteral("x"), false));

    // An empty text leaves every text alone.
    b->text.clear();
    // An empty text argument wins over the force flag: the cleared text of label 2 stays empty.
    // The result is true because the labels went from active to inactive.
    QVERIFY(m_labels->SetAllActive(false, QString(), true));
    QVERIFY(b->text.isEmpty());
    QCOMPARE(a->text, QStringLiteral("A"));
    QVERIFY(!a->active && !b->active && !c->active);

    // Forced: every label shows its default text.
    QVERIFY(!m_labels->SetAllActive(false, QStringLiteral("anything"), true));
    QCOMPARE(a->text, QStringLiteral("dA"));
    QCOMPARE(b->text, QStringLiteral("dB"));
    QCOMPARE(c->text, QStringLiteral("dC"));
    // Time-outs and resend flags are not touched.
    QCOMPARE(a->timeoutMs, 5000);
    QVERIFY(!a->resend);
    // Label 2 never went through SetText, so its flag from creation is still set.
    QVERIFY(b->resend);
}

// On screen a label needs both the active state and a text. Label 3 is active, but its default
// text is not drawn in place of the empty one; only SetAllActive copies defaults into texts.
void TestInfoLabels::screenDrawsActiveLabelsWithText()
{
    m_labels->AddLabel(1, QStringLiteral("shown"), Qt::black, 12, 0, false, 0, 0, 0, 0, 0,
                       QString());
    m_labels->AddLabel(2, QStringLiteral("hidden"), Qt::black, 12, 0, false, 0, 40, 0, 0, 0,
                       QString());
    m_labels->AddLabel(3, QString(), Qt::black, 12, 0, false, 0, 80, 0, 0, 0,
                       QStringLiteral("default"));
    m_labels->SetActive(2, false);

    Painted screen(*m_labels, false);
    QCOMPARE(screen.dev.Texts(), QStringList{QStringLiteral("shown")});
}

void TestInfoLabels::fontAndColour()
{
    m_labels->AddLabel(1, QStringLiteral("Result"), QColor(0, 200, 0, 200), 20, 132, true, 0, 0,
                       0, 50, 132, QString());
    // Alignment 33 is Qt::AlignLeft (1) plus Qt::AlignTop (32).
    m_labels->AddLabel(2, QStringLiteral("plain"), QColor(10, 20, 30), 11, 33, false, 0, 0, 0, 0,
                       0, QString());

    Painted screen(*m_labels, false);
    const PaintRecord bold = screen.Text(QStringLiteral("Result"));
    QCOMPARE(bold.pen.color(), QColor(0, 200, 0, 200));
    QCOMPARE(bold.font.family(), QStringLiteral("Arial"));
    QCOMPARE(bold.font.pointSizeF(), 20.0);
    QCOMPARE(bold.font.weight(), m_labels->FindLabel(1)->font.weight());
    const PaintRecord plain = screen.Text(QStringLiteral("plain"));
    QCOMPARE(plain.pen.color(), QColor(10, 20, 30));
    QCOMPARE(plain.font.weight(), int(QFont::Normal));

    // The text scale multiplies the integer point size on screen only.
    m_labels->textScale = 1.25f;
    Painted scaled(*m_labels, false);
    QCOMPARE(scaled.Text(QStringLiteral("Result")).font.pointSizeF(), 25.0);
    QCOMPARE(scaled.Text(QStringLiteral("plain")).font.pointSizeF(), 11 * 1.25);
    Painted print(*m_labels, true);
    QCOMPARE(print.Text(QStringLiteral("Result")).font.pointSizeF(), 20.0);
    // Print takes the colour without its alpha.
    QCOMPARE(print.Text(QStringLiteral("Result")).pen.color(), QColor(0, 200, 0, 255));
}

// Each row gives the label settings and the rectangle and alignment that should result. Split
// flags matter for centred labels: they pick the part of the area beside the centre line, and the
// text is then aligned inside that part. Flags that are centred as well leave the whole area in
// use.
void TestInfoLabels::placement_data()
{
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("splitFlags");
    QTest::addColumn<QRect>("margins"); // left, top, right, bottom as x1, y1, x2, y2
    // The rectangle the text goes into, as left, top, right, bottom; and how
    // it sits there.
    QTest::addColumn<QRect>("target");
    QTest::addColumn<int>("expectAlign");

    const int center = Qt::AlignCenter; // 132
    // Built from two corner points on purpose, so right() and bottom() read back as 0. QRect(0, 0,
    // 0, 0) means width and height 0 and would give -1 for both, which would then be used as
    // margins.
    const QRect none(QPoint(0, 0), QPoint(0, 0));
    QTest::newRow("top left, margins")
        << int(Qt::AlignLeft | Qt::AlignTop) << 0 << QRect(QPoint(10, 20), QPoint(0, 0))
        << QRect(QPoint(10, 20), QPoint(399, 299)) << int(Qt::AlignLeft | Qt::AlignTop);
    // Right and bottom margins come off the inclusive corners: 399 - 15 = 384 and 299 - 25 = 274.
    QTest::newRow("bottom right, margins")
        << int(Qt::AlignRight | Qt::AlignBottom) << 0 << QRect(QPoint(0, 0), QPoint(15, 25))
        << QRect(QPoint(0, 0), QPoint(384, 274)) << int(Qt::AlignRight | Qt::AlignBottom);
    QTest::newRow("centred, split centred, bottom margin")
        << center << center << QRect(QPoint(0, 0), QPoint(0, 50))
        << QRect(QPoint(0, 0), QPoint(399, 249)) << center;
    // The centre line is at 0 + 400 / 2 = 200. That pixel belongs to both halves: this rectangle
    // ends with it and the one in the next row starts with it.
    QTest::newRow("centred, split right: ends at the centre line")
        << center << int(Qt::AlignRight | Qt::AlignVCenter) << none
        << QRect(QPoint(0, 0), QPoint(200, 299)) << int(Qt::AlignRight | Qt::AlignVCenter);
    QTest::newRow("centred, split left: starts at the centre line")
        << center << int(Qt::AlignLeft | Qt::AlignVCenter) << none
        << QRect(QPoint(200, 0), QPoint(399, 299)) << int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("centred, split top: lower half")
        << center << int(Qt::AlignHCenter | Qt::AlignTop) << none
        << QRect(QPoint(0, 150), QPoint(399, 299)) << int(Qt::AlignHCenter | Qt::AlignTop);
    QTest::newRow("centred, split bottom: upper half")
        << center << int(Qt::AlignHCenter | Qt::AlignBottom) << none
        << QRect(QPoint(0, 0), QPoint(399, 150)) << int(Qt::AlignHCenter | Qt::AlignBottom);
    QTest::newRow("centred, split right and top")
        << center << int(Qt::AlignRight | Qt::AlignTop) << none
        << QRect(QPoint(0, 150), QPoint(200, 299)) << int(Qt::AlignRight | Qt::AlignTop);
    // The left margin comes off first, leaving a width of 400 - 5 = 395. Half of that is 197 in
    // integer division, so the half starts at 5 + 197 = 202 and not at 200.
    QTest::newRow("split after the margins: odd width 395 halves to 197")
        << center << int(Qt::AlignLeft | Qt::AlignVCenter) << QRect(QPoint(5, 0), QPoint(0, 0))
        << QRect(QPoint(202, 0), QPoint(399, 299)) << int(Qt::AlignLeft | Qt::AlignVCenter);
}

// Works out the expected origin from the target rectangle and the font's measures, then compares
// it with the recorded one. The text is a single line, so one text item is enough to judge the
// placement.
void TestInfoLabels::placement()
{
    QFETCH(int, alignment);
    QFETCH(int, splitFlags);
    QFETCH(QRect, margins);
    QFETCH(QRect, target);
    QFETCH(int, expectAlign);
    m_labels->AddLabel(7, QStringLiteral("42.5 %"), Qt::black, 18, alignment, false,
                       margins.left(), margins.top(), margins.right(), margins.bottom(),
                       splitFlags, QString());

    Painted screen(*m_labels, false);
    const PaintRecord r = screen.Text(QStringLiteral("42.5 %"));
    const QFontMetricsF fm = Metrics(r, screen.dev);
    const qreal advance = fm.horizontalAdvance(r.text);
    // Ascent plus descent, without the leading, is the height that vertical centring uses for one
    // line.
    const qreal lineHeight = fm.ascent() + fm.descent();
    // Text is laid out in the floating rectangle (left, top, width, height).
    const qreal left = target.left(), right = target.right() + 1;
    // The corners are inclusive pixels while the layout works with edges, so the far edge is one
    // more: 399 gives 400, and the 200 of a split label gives 201.
    const qreal top = target.top(), bottom = target.bottom() + 1;

    qreal x;
    if (expectAlign & Qt::AlignRight)
        x = right - advance;
    else if (expectAlign & Qt::AlignHCenter)
        x = left + (right - left - advance) / 2;
    else
        x = left;
    qreal baseline;
    if (expectAlign & Qt::AlignBottom)
        baseline = bottom - fm.descent();
    else if (expectAlign & Qt::AlignVCenter)
        baseline = top + (bottom - top - lineHeight) / 2 + fm.ascent();
    else
        baseline = top + fm.ascent();

    // Origins are floating point and may differ by small rounding steps, so an exact comparison
    // would be too strict.
    QVERIFY2(qAbs(r.origin.x() - x) < 0.01,
             qPrintable(QStringLiteral("x %1, expected %2").arg(r.origin.x()).arg(x)));
    QVERIFY2(qAbs(r.origin.y() - baseline) < 0.01,
             qPrintable(QStringLiteral("baseline %1, expected %2").arg(r.origin.y()).arg(baseline)));
}

// Compares the labels with the same text drawn directly by a QPainter, since the exact position
// after a tab depends on the font. Both devices have the same size, and the items are compared by
// index, so the reference must draw in the order in which the labels are painted.
void TestInfoLabels::tabStops()
{
    const QString text = QStringLiteral("a\tb");
    // Own alignment: tab stop 70. A split label: the framework's default.
    m_labels->AddLabel(1, text, Qt::black, 14, Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0,
                       0, QString());
    m_labels->AddLabel(2, text, Qt::black, 14, Qt::AlignCenter, false, 0, 0, 0, 0,
                       Qt::AlignLeft | Qt::AlignTop, QString());
    Painted screen(*m_labels, false);

    RecordingPaintDevice ref(QSize(400, 300));
    {
        // The inner block ends the reference painter before its records are read.
        QPainter p(&ref);
        p.setFont(m_labels->FindLabel(1)->font);
        QTextOption own(Qt::AlignLeft | Qt::AlignTop);
        own.setTabStopDistance(70);
        p.drawText(QRectF(0, 0, 400, 300), text, own);
        // Label 2 is centred and split to the left and top, so it gets the quarter right of and
        // below the centre: x from 200, y from 150, 200 by 150 in size.
        p.drawText(QRectF(200, 150, 200, 150), text, QTextOption(Qt::AlignLeft | Qt::AlignTop));
    }
    const auto got = screen.dev.OfKind(PaintRecord::Text);
    const auto want = ref.OfKind(PaintRecord::Text);
    QCOMPARE(got.size(), want.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].text, want[i].text);
        QCOMPARE(got[i].origin, want[i].origin);
    }
    // The two stops really differ, so the comparison above means something.
    QVERIFY(ref.TextsEqual(QStringLiteral("b")).size() == 1);
}

// Tries all four anchor directions against one label. The anchor has the lowest id, so it is laid
// out first and its box is ready for the others within the same paint.
void TestInfoLabels::anchors()
{
    // Anchor label: top-left at (100, 100).
    m_labels->AddLabel(1, QStringLiteral("Anchor"), Qt::black, 16, Qt::AlignLeft | Qt::AlignTop,
                       false, 100, 100, 0, 0, 0, QString());
    CInfoLabel *below = m_labels->AddLabel(2, QStringLiteral("Below"), Qt::black, 10,
                                           Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0, 0,
                                           QString());
    // Anchors are set on the returned record before painting; the value is the id of the other
    // label.
    below->below = 1;
    CInfoLabel *right = m_labels->AddLabel(3, QStringLiteral("Right"), Qt::black, 10,
                                           Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0, 0,
                                           QString());
    right->rightOf = 1;
    CInfoLabel *left = m_labels->AddLabel(4, QStringLiteral("Left"), Qt::black, 10,
                                          Qt::AlignRight | Qt::AlignTop, false, 0, 0, 0, 0, 0,
                                          QString());
    left->leftOf = 1;
    // Left-aligned, unlike the label before it, so its start shows where the rectangle's left edge
    // went.
    CInfoLabel *farLeft = m_labels->AddLabel(8, QStringLiteral("Far left"), Qt::black, 10,
                                             Qt::AlignLeft | Qt::AlignBottom, false, 0, 0, 0, 0,
                                             0, QString());
    farLeft->leftOf = 1;
    CInfoLabel *above = m_labels->AddLabel(5, QStringLiteral("Above"), Qt::black, 10,
                                           Qt::AlignLeft | Qt::AlignBottom, false, 0, 0, 0, 0, 0,
                                           QString());
    above->above = 1;
    CInfoLabel *gap = m_labels->AddLabel(6, QStringLiteral("Gap"), Qt::black, 10,
                                         Qt::AlignLeft | Qt::AlignTop, false, 7, 9, 0, 0, 0,
                                         QString());
    gap->below = 1; // margins apply after the anchor

    Painted screen(*m_labels, false);
    const PaintRecord a = screen.Text(QStringLiteral("Anchor"));
    const QFontMetrics fa(m_labels->FindLabel(1)->font, &screen.dev);
    QCOMPARE(a.origin, QPointF(100, 100 + fa.ascent()));

    // The anchor's box: the text's bounds, its bottom one above the baseline
    // (the last pixel row of the glyphs' body).
    const QRect box = m_labels->FindLabel(1)->lastBox;
    const int advance = qCeil(QFontMetricsF(m_labels->FindLabel(1)->font, &screen.dev).horizontalAdvance(a.text));
    // With an ascent of 19 and a descent of 5 the height is 24, so the bottom is 100 + 24 - 1 - 5
    // = 118, one above the baseline at 119. Both corners are inclusive, hence the -1 on the
    // advance as well.
    QCOMPARE(box, QRect(QPoint(100, 100), QPoint(100 + advance - 1,
                                                 100 + fa.height() - 1 - fa.descent())));
    QCOMPARE(box.bottom(), int(a.origin.y()) - 1);

    const PaintRecord b = screen.Text(QStringLiteral("Below"));
    // An anchor below moves only the top edge; the left edge does not follow the anchor's 100.
    QCOMPARE(b.origin.x(), 0.0);
    // The text starts on the last row of the anchor's box and not one row further down. The same
    // overlap by one pixel holds for the right side below.
    QCOMPARE(LineTop(b, screen.dev), qreal(box.bottom()));

    const PaintRecord r = screen.Text(QStringLiteral("Right"));
    QCOMPARE(r.origin.x(), qreal(box.right()));
    QCOMPARE(LineTop(r, screen.dev), 0.0);

    // Left of: the full rectangle width (400), ending at the anchor's left
    // edge: the text rectangle runs from -300 to 100 inclusive.
    const PaintRecord l = screen.Text(QStringLiteral("Left"));
    // The far edge of an inclusive 100 is 101, which is where right-aligned text must end.
    const qreal leftEnd = l.origin.x() + Metrics(l, screen.dev).horizontalAdvance(l.text);
    QVERIFY2(qAbs(leftEnd - 101) < 0.01, qPrintable(QString::number(leftEnd)));
    QCOMPARE(screen.Text(QStringLiteral("Far left")).origin.x(), -300.0);

    // Above: the rectangle ends at the anchor's top, 0..100 inclusive.
    const PaintRecord ab = screen.Text(QStringLiteral("Above"));
    QVERIFY(qAbs(ab.origin.y() + Metrics(ab, screen.dev).descent() - 101) < 0.01);
    QCOMPARE(ab.origin.x(), 0.0);

    const PaintRecord g = screen.Text(QStringLiteral("Gap"));
    // The anchor has no say in x here, so the left margin counts from the area's edge; the top
    // margin of 9 is added to the box's bottom.
    QCOMPARE(g.origin.x(), 7.0);
    QCOMPARE(LineTop(g, screen.dev), qreal(box.bottom() + 9));
}

// The box of a text with a line break covers all its lines, so the label below it starts at the
// last line and not under the first one.
void TestInfoLabels::belowTwoLines()
{
    m_labels->AddLabel(1, QStringLiteral("Line 1\nLine 2"), Qt::black, 16,
                       Qt::AlignLeft | Qt::AlignTop, false, 20, 30, 0, 0, 0, QString());
    m_labels->AddLabel(2, QStringLiteral("Next"), Qt::black, 10, Qt::AlignLeft | Qt::AlignTop,
                       false, 0, 0, 0, 0, 0, QString())
        ->below = 1;
    Painted screen(*m_labels, false);
    const PaintRecord second = screen.Text(QStringLiteral("Line 2"));
    const PaintRecord next = screen.Text(QStringLiteral("Next"));
    QVERIFY(second.origin.y() > screen.Text(QStringLiteral("Line 1")).origin.y());
    QCOMPARE(m_labels->FindLabel(1)->lastBox.bottom(), int(second.origin.y()) - 1);
    QVERIFY2(qAbs(LineTop(next, screen.dev) - (second.origin.y() - 1)) < 0.01,
             qPrintable(QStringLiteral("next starts at %1, second baseline %2")
                            .arg(LineTop(next, screen.dev))
                            .arg(second.origin.y())));
}

// An anchor id without a label is skipped and does not collapse the placement: the label sits at
// its own margins of 5 and 6 in the full area.
void TestInfoLabels::anchorsToUnknownIdsAreIgnored()
{
    CInfoLabel *l = m_labels->AddLabel(3, QStringLiteral("Alone"), Qt::black, 12,
                                       Qt::AlignLeft | Qt::AlignTop, false, 5, 6, 0, 0, 0,
                                       QString());
    l->below = 99;
    l->rightOf = 98;
    Painted screen(*m_labels, false);
    const PaintRecord r = screen.Text(QStringLiteral("Alone"));
    QCOMPARE(r.origin.x(), 5.0);
    QCOMPARE(LineTop(r, screen.dev), 6.0);
}

// Labels are laid out in the order of their ids, so label 2 reads the box of label 3 before label
// 3 is placed in that paint. Such an anchor lags one paint behind, and the test needs two paints
// of the same manager to show that.
void TestInfoLabels::anchorOnHigherIdUsesEarlierPaint()
{
    m_labels->AddLabel(1, QStringLiteral("Top"), Qt::black, 12, Qt::AlignLeft | Qt::AlignTop,
                       false, 0, 50, 0, 0, 0, QString());
    m_labels->AddLabel(2, QStringLiteral("Third"), Qt::black, 12, Qt::AlignLeft | Qt::AlignTop,
                       false, 0, 0, 0, 0, 0, QString())
        ->below = 3;
    m_labels->AddLabel(3, QStringLiteral("Second"), Qt::black, 12, Qt::AlignLeft | Qt::AlignTop,
                       false, 0, 0, 0, 0, 0, QString())
        ->below = 1;

    // First paint: label 3 has no box yet when label 2 is placed.
    Painted first(*m_labels, false);
    // The starting box has its bottom at -1, so label 2 lands at the top of the area, above the
    // anchor label at 50.
    QVERIFY(LineTop(first.Text(QStringLiteral("Third")), first.dev) < 50);
    // Second paint: label 2 sits below label 3's box of the first paint.
    Painted second(*m_labels, false);
    const PaintRecord mid = second.Text(QStringLiteral("Second"));
    // Label 1 does not move, so label 3 has the same place in both paints. Its box from the first
    // paint ends one above the baseline that is read here from the second.
    QCOMPARE(LineTop(second.Text(QStringLiteral("Third")), second.dev), mid.origin.y() - 1);
}

// On screen a label without text or active state is skipped altogether, so its lastBox keeps the
// values of the last paint that laid it out. Labels anchored to it stay where they are and do not
// jump when it disappears.
void TestInfoLabels::emptyOrInactiveAnchorKeepsItsBox()
{
    m_labels->AddLabel(1, QStringLiteral("Anchor text"), Qt::black, 16,
                       Qt::AlignLeft | Qt::AlignTop, false, 40, 60, 0, 0, 0, QString());
    m_labels->AddLabel(2, QStringLiteral("Follower"), Qt::black, 10, Qt::AlignLeft | Qt::AlignTop,
                       false, 0, 0, 0, 0, 0, QString())
        ->rightOf = 1;
    Painted before(*m_labels, false);
    const QPointF where = before.Text(QStringLiteral("Follower")).origin;
    const QRect box = m_labels->FindLabel(1)->lastBox;

    // The anchor's text is emptied, or it is hidden with a longer text.
    m_labels->SetText(1, QString(), 0);
    Painted emptied(*m_labels, false);
    QCOMPARE(emptied.dev.Texts(), QStringList{QStringLiteral("Follower")});
    QCOMPARE(emptied.Text(QStringLiteral("Follower")).origin, where);

    // The longer text would widen the box and push the follower to the right if a hidden label
    // were laid out.
    m_labels->SetText(1, QStringLiteral("A much longer anchor text"), 0);
    m_labels->SetActive(1, false);
    Painted hidden(*m_labels, false);
    QCOMPARE(hidden.Text(QStringLiteral("Follower")).origin, where);
    QCOMPARE(m_labels->FindLabel(1)->lastBox, box);
}

// Paints the same label both ways. Printing ignores textScale, makes the colour opaque and changes
// the line breaks, while the label record keeps its own colour.
void TestInfoLabels::printFlavour()
{
    m_labels->AddLabel(1, QStringLiteral("Line 1\nLine 2"), QColor(200, 0, 0, 60), 16,
                       Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0, 0, QString());
    m_labels->textScale = 2.0f;

    Painted screen(*m_labels, false);
    QCOMPARE(screen.dev.Texts(), (QStringList{QStringLiteral("Line 1"), QStringLiteral("Line 2")}));
    Painted print(*m_labels, true);
    // Line breaks go out as "\r\n"; the carriage return shows as a blank.
    QCOMPARE(print.dev.Texts(), (QStringList{QStringLiteral("Line 1 "), QStringLiteral("Line 2")}));
    const PaintRecord r = print.Text(QStringLiteral("Line 2"));
    QCOMPARE(r.pen.color(), QColor(200, 0, 0, 255));
    QCOMPARE(r.font.pointSizeF(), 16.0);
    QCOMPARE(screen.Text(QStringLiteral("Line 2")).font.pointSizeF(), 32.0);
    // The label keeps its own colour.
    QCOMPARE(m_labels->FindLabel(1)->color.alpha(), 60);
}

// Printing lays out each label, even an empty or inactive one, and so refreshes its box; the
// screen paint skips those. A print can thus change where later screen paints put anchored labels.
void TestInfoLabels::printLaysOutEmptyAndInactiveLabels()
{
    m_labels->AddLabel(1, QString(), Qt::black, 16, Qt::AlignLeft | Qt::AlignTop, false, 30, 40,
                       0, 0, 0, QString());
    m_labels->AddLabel(2, QStringLiteral("Hidden anchor"), Qt::black, 16,
                       Qt::AlignLeft | Qt::AlignTop, false, 30, 150, 0, 0, 0, QString());
    m_labels->SetActive(2, false);
    m_labels->AddLabel(3, QStringLiteral("Under empty"), Qt::black, 10,
                       Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0, 0, QString())
        ->below = 1;
    m_labels->AddLabel(4, QStringLiteral("Under hidden"), Qt::black, 10,
                       Qt::AlignLeft | Qt::AlignTop, false, 0, 0, 0, 0, 0, QString())
        ->below = 2;

    Painted print(*m_labels, true);
    // Being laid out does not mean being drawn: the inactive text leaves a box but no text item.
    QVERIFY(print.dev.TextsEqual(QStringLiteral("Hidden anchor")).isEmpty());
    // The empty label is laid out as one blank: its box has the font's
    // line, so the label below it starts at that line's baseline.
    const QFontMetrics anchorFont(m_labels->FindLabel(1)->font, &print.dev);
    const PaintRecord underEmpty = print.Text(QStringLiteral("Under empty"));
    QCOMPARE(LineTop(underEmpty, print.dev), 40 + anchorFont.ascent() - 1);
    const PaintRecord underHidden = print.Text(QStringLiteral("Under hidden"));
    // Both anchors use the same 16 point font, so the one set of metrics serves for label 2 as
    // well.
    QCOMPARE(LineTop(underHidden, print.dev), 150 + anchorFont.ascent() - 1);
    QCOMPARE(m_labels->FindLabel(1)->lastBox.left(), 30);

    // On screen neither anchor takes part: they keep the print boxes.
    Painted screen(*m_labels, false);
    QCOMPARE(screen.Text(QStringLiteral("Under empty")).origin, underEmpty.origin);
    QCOMPARE(screen.Text(QStringLiteral("Under hidden")).origin, underHidden.origin);
}

#include "tst_infolabels.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_MAIN(TestInfoLabels)
