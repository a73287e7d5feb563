/*
 * Paints seven info labels over a white widget to show how the label manager lays them out. The
 * constructor registers the labels once; each paint event draws a pale cross and then has
 * PaintLabels place the labels within the widget's rectangle. The two entries differ only in the
 * print flag handed on to PaintLabels.
 */
#include "tests/screens/screens.h"
#include "view/infolabel.h"

#include <QPainter>
#include <QWidget>

namespace ZERAK_SCREEN_UNIT {

// Info labels over a plain white widget, set up the way the main window
// places its result and status labels.
class LabelSurface : public QWidget, public CInfoLabelManager
{
public:
    explicit LabelSurface(bool print) : m_print(print)
    {
        // paintEvent draws no background itself; the white comes from the palette's Window colour,
        // filled in before it runs.
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, Qt::white);
        setPalette(pal);
        resize(640, 420);
        AddLabel(1, QStringLiteral("PP"), QColor(0, 200, 0, 200), 75, Qt::AlignCenter, true, 0, 0,
                 0, 170, Qt::AlignCenter, QStringLiteral("XXX"));
        AddLabel(2, QStringLiteral("98 %"), QColor(0, 0, 160), 20, Qt::AlignCenter, false, 0, 0,
                 10, 0, Qt::AlignRight | Qt::AlignBottom, QString());
        AddLabel(3, QStringLiteral("Quality\tgood"), QColor(90, 90, 90), 12, Qt::AlignCenter,
                 false, 10, 0, 0, 0, Qt::AlignLeft | Qt::AlignBottom, QString());
        AddLabel(4, QStringLiteral("Scan 12 / 40\nline 3"), QColor(200, 0, 0), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 10, 10, 0, 0, 0, QString());
        // AddLabel returns the new label, so its anchor can be set in the same statement; 4 is the
        // number the scan label was added under.
        AddLabel(5, QStringLiteral("below the scan label"), QColor(0, 120, 120), 10,
                 Qt::AlignLeft | Qt::AlignTop, false, 10, 4, 0, 0, 0, QString())
            ->below = 4;
        AddLabel(6, QStringLiteral("right of it"), QColor(160, 0, 160), 10,
                 Qt::AlignLeft | Qt::AlignTop, false, 8, 10, 0, 0, 0, QString())
            ->rightOf = 4;
        AddLabel(7, QStringLiteral("0%"), Qt::black, 14, Qt::AlignRight | Qt::AlignBottom, true, 0,
                 0, 10, 10, 0, QString());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The cross is drawn first so that labels lie on top of it. At 640 x 420 its lines run
        // through x = 320 and y = 210, which shows whether centred labels really are centred.
        QPainter p(this);
        p.setPen(QColor(230, 230, 230));
        p.drawLine(width() / 2, 0, width() / 2, height());
        p.drawLine(0, height() / 2, width(), height() / 2);
        PaintLabels(&p, rect(), m_print);
    }

private:
    bool m_print;
};

ZERAK_SCREEN("infolabels_screen", [] { return std::unique_ptr<QWidget>(new LabelSurface(false)); });
ZERAK_SCREEN("infolabels_print", [] { return std::unique_ptr<QWidget>(new LabelSurface(true)); });

} // namespace ZERAK_SCREEN_UNIT
