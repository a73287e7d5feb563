#pragma once

#include "core/stopwatch.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QTextOption>
#include <map>
#include <memory>

class QPainter;

// One text overlay of the spectrum view. The manager creates and owns it;
// the owner may set the anchor ids on the returned record directly.
class CInfoLabel
{
public:
    QString text;        // may hold line breaks
    QString defaultText; // restored by SetAllActive
    QColor color;        // pen colour, alpha included
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    bool active = true; // inactive labels are not drawn
    bool bold = false;
    QFont font;
    CStopWatch timeoutWatch; // runs while a text with a time-out is shown
    int timeoutMs = 0;       // 0: the text does not expire
    bool resend = true;      // the next text update reports a change
    QTextOption textOption;
    int splitFlags = 0; // alignment used when a centred text takes one half
    // Anchors: label ids whose last box places this label; 0 = none.
    int rightOf = 0;
    int leftOf = 0;
    int below = 0;
    int above = 0;
    // Where the text was last laid out; the bottom is the last baseline.
    QRect lastBox;
};

// The info labels of the spectrum view, by id, painted over the spectra and
// into the report. GUI thread only; no lock of its own.
class CInfoLabelManager
{
public:
    CInfoLabelManager();
    CInfoLabelManager(const CInfoLabelManager &) = delete;
    CInfoLabelManager &operator=(const CInfoLabelManager &) = delete;

    // Changes the text; true when the peer should get the label again.
    // Does not repaint.
    virtual bool SetText(int id, const QString &text, int timeoutMs);
    // True when the active flag changed.
    virtual bool SetActive(int id, bool active);
    // Sets every label's active flag; a non-empty text restores the default
    // texts (all with force, else only the empty ones). True when any active
    // flag changed.
    virtual bool SetAllActive(bool active, const QString &text, bool force);
    virtual ~CInfoLabelManager();

    // Replaces a label of the same id (anchors included).
    CInfoLabel *AddLabel(int id, const QString &text, const QColor &color, int pointSize,
                         int alignment, bool bold, int marginLeft, int marginTop, int marginRight,
                         int marginBottom, int splitFlags, const QString &defaultText);
    // nullptr when no label has the id.
    CInfoLabel *FindLabel(int id) const;

    // Empties the texts whose time-out has passed; true when any did.
    bool ExpireLabels();
    void MarkAllChanged();

    // Screen flavour (print false) or report flavour (print true).
    void PaintLabels(QPainter *painter, const QRect &rect, bool print);

    // Factor on every label's point size on screen.
    float textScale = 1.0f;

private:
    void PaintLabel(QPainter *painter, const QRect &rect, bool print, CInfoLabel &label);

    std::map<int, std::unique_ptr<CInfoLabel>> m_labels;
};
