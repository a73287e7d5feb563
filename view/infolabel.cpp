/*
 * Holds text labels by id and paints them into a rectangle, on screen or for a report. The setters
 * and the expiry sweep only alter the records and return whether something changed, so repainting
 * is left to the caller. A time-out takes effect only when ExpireLabels runs. Painting is also the
 * layout step: it stores each painted label's box, and anchored labels take their position from
 * those boxes.
 */
#include "view/infolabel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Tab stop of labels drawn with their own alignment.
constexpr qreal kLabelTabStop = 70.0;
// Weight value as the labels have always passed it (not a named weight).
constexpr int kBoldWeight = 500;

} // namespace

CInfoLabelManager::CInfoLabelManager() = default;

CInfoLabelManager::~CInfoLabelManager() = default;

CInfoLabel *CInfoLabelManager::AddLabel(int id, const QString &text, const QColor &color,
                                        int pointSize, int alignment, bool bold, int marginLeft,
                                        int marginTop, int marginRight, int marginBottom,
                                        int splitFlags, const QString &defaultText)
{
    auto label = std::make_unique<CInfoLabel>();
    label->text = text;
    label->defaultText = defaultText;
    label->color = color;
    label->marginLeft = marginLeft;
    label->marginTop = marginTop;
    label->marginRight = marginRight;
    label->marginBottom = marginBottom;
    label->bold = bold;
    label->font = QFont(QStringLiteral("Arial"), pointSize, bold ? kBoldWeight : -1);
    label->textOption = QTextOption(Qt::Alignment(alignment));
    label->splitFlags = splitFlags;
    // Taken before the move, which leaves label empty.
    CInfoLabel *raw = label.get();
    m_labels[id] = std::move(label); // destroys a label of the same id
    return raw;
}

CInfoLabel *CInfoLabelManager::FindLabel(int id) const
{
    const auto it = m_labels.find(id);
    return it == m_labels.end() ? nullptr : it->second.get();
}

bool CInfoLabelManager::SetText(int id, const QString &text, int timeoutMs)
{
    CInfoLabel *label = FindLabel(id);
    if (!label)
        return false;
    // The same text with a non-zero time-out does not stop here: it goes on below to start the
    // watch again and returns true.
    if (text == label->text && timeoutMs == 0) {
        label->timeoutMs = 0;
        // Reading the flag also uses it up, so after AddLabel or MarkAllChanged an unchanged text
        // reports a change once.
        const bool changed = label->resend;
        label->resend = false;
        return changed;
    }
    label->resend = false;
    label->text = text;
    label->timeoutMs = timeoutMs;
    if (timeoutMs != 0)
        label->timeoutWatch.Start();
    return true;
}

bool CInfoLabelManager::SetActive(int id, bool active)
{
    CInfoLabel *label = FindLabel(id);
    if (!label)
        return false;
    const bool changed = label->active != active;
    label->active = active;
    return changed;
}

bool CInfoLabelManager::SetAllActive(bool active, const QString &text, bool force)
{
    bool changed = false;
    for (auto &entry : m_labels) {
        CInfoLabel &label = *entry.second;
        if (label.active != active)
            changed = true;
        label.active = active;
        // The content of text is not used, only whether it is empty; each label gets its own
        // default.
        if (!text.isEmpty() && (force || label.text.isEmpty()))
            label.text = label.defaultText;
    }
    return changed;
}

bool CInfoLabelManager::ExpireLabels()
{
    bool changed = false;
    for (auto &entry : m_labels) {
        CInfoLabel &label = *entry.second;
        if (label.timeoutMs == 0)
            continue;
        // The limit itself still counts as in time: with 3000 the text stays at 3000 ms elapsed
        // and goes at 3001.
        if (label.timeoutWatch.ElapsedMs() > label.timeoutMs) {
            label.timeoutMs = 0;
            label.timeoutWatch.Stop();
            label.text.clear();
            changed = true;
        }
    }
    return changed;
}

void CInfoLabelManager::MarkAllChanged()
{
    for (auto &entry : m_labels)
        entry.second->resend = true;
}

void CInfoLabelManager::PaintLabels(QPainter *painter, const QRect &rect, bool print)
{
    // Free labels first, so that anchored ones find this paint's boxes.
    for (const bool anchoredPass : {false, true}) {
        // Each pass runs in ascending id order. A label anchored to another anchored label
        // therefore needs the higher id, or it is placed by a box from an earlier paint.
        for (auto &entry : m_labels) {
            CInfoLabel &label = *entry.second;
            const bool anchored = label.rightOf || label.leftOf || label.below || label.above;
            if (anchored != anchoredPass)
                continue;
            // A label skipped on screen keeps its previous lastBox, and labels anchored to it
            // still use that.
            if (!print && (!label.active || label.text.isEmpty()))
                continue;
            PaintLabel(painter, rect, print, label);
        }
    }
}

void CInfoLabelManager::PaintLabel(QPainter *painter, const QRect &rect, bool print,
                                   CInfoLabel &label)
{
    painter->save();
    int left = rect.left();
    int top = rect.top();
    // QRect edges are inclusive, hence the + 1 in the widths and heights below.
    int right = rect.right();
    int bottom = rect.bottom();

    QColor color = label.color;
    if (print)
        color.setAlpha(255);
    painter->setPen(color);

    // Scaling a copy keeps the factor from building up from paint to paint.
    QFont font = label.font;
    if (!print && textScale != 1.0f)
        font.setPointSizeF(font.pointSize() * textScale);
    painter->setFont(font);

    // An unset anchor id of 0 finds nothing only while no label is stored under 0.
    if (const CInfoLabel *anchor = FindLabel(label.below))
        top = anchor->lastBox.bottom();
    if (const CInfoLabel *anchor = FindLabel(label.above))
        bottom = anchor->lastBox.top();
    // Both edges move, so the text keeps its room: 0 to 99 with an anchor starting at 60 becomes
    // -40 to 60.
    if (const CInfoLabel *anchor = FindLabel(label.leftOf)) {
        const int width = right - left + 1;
        right = anchor->lastBox.left();
        left = anchor->lastBox.left() - width;
    }
    if (const CInfoLabel *anchor = FindLabel(label.rightOf))
        left = anchor->lastBox.right();

    // Applied after the anchors, so margins also serve as the distance from the anchor's box.
    left += label.marginLeft;
    top += label.marginTop;
    right -= label.marginRight;
    bottom -= label.marginBottom;

    // A centred label whose split flags are not centred takes one half of
    // the rectangle and is aligned by the split flags there.
    const int alignment = int(label.textOption.alignment());
    bool split = false;
    if ((alignment & Qt::AlignHCenter) && !(label.splitFlags & Qt::AlignHCenter)) {
        // From 0 to 199 half is 100: right-aligned text ends at 100, other text starts there.
        const int half = (right - left + 1) / 2;
        if (label.splitFlags & Qt::AlignRight)
            right = left + half;
        else
            left = left + half;
        split = true;
    }
    if ((alignment & Qt::AlignVCenter) && !(label.splitFlags & Qt::AlignVCenter)) {
        const int half = (bottom - top + 1) / 2;
        if (label.splitFlags & Qt::AlignTop)
            top = top + half;
        else
            bottom = top + half;
        split = true;
    }

    QTextOption option;
    int flags = alignment;
    // A split on one axis replaces the alignment of both, so splitFlags must suit the other axis
    // too.
    if (split) {
        option = QTextOption(Qt::Alignment(label.splitFlags));
        flags = label.splitFlags;
    } else {
        option = label.textOption;
        option.setTabStopDistance(kLabelTabStop);
    }

    QString text = label.text;
    if (print) {
        if (text.isEmpty())
            text = QStringLiteral(" "); // laid out all the same: anchors need the box
        text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    }

    if (label.active)
        painter->drawText(QRectF(left, top, right - left + 1, bottom - top + 1), text, option);

    QRect box = painter->boundingRect(QRect(QPoint(left, top), QPoint(right, bottom)), flags, text);
    // Needs the label's font, so it comes before restore. With bottom 40 and descent 4, a label
    // below with top margin 6 starts at 42.
    box.setBottom(box.bottom() - painter->fontMetrics().descent());
    label.lastBox = box;
    painter->restore();
}
