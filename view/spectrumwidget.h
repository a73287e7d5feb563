#pragma once

#include "core/lock.h"
#include "core/numeric.h"
#include "view/infolabel.h"
#include "view/paintingcontainer.h"
#include "view/resultmap.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

class CSpectrum;
class CSpectrumContainer;

// The central display: the spectra of the spectrum list as curves over the
// pixel axis, a value grid, a pixel scale, the result map of an area scan,
// captions, a status indicator and the info labels. Painted entirely by
// hand.
//
// The owner writes the public settings directly and calls the operations on
// the GUI thread; setters end with RepaintInGuiThread. Only the GUI thread
// paints: from any other thread a repaint request does nothing, and the
// values it stored show at the next paint.
class QSpectrumWidget : public QWidget, public CInfoLabelManager
{
    Q_OBJECT

public:
    // Pixels the pointer may move from a press before the map is dragged.
    static constexpr int kDragThreshold = 5;
    // A release this close to the press (in x and in y) is a click.
    static constexpr int kClickTolerance = 4;
    // Distance within which a press picks a curve.
    static constexpr int kPickDistance = 10;
    // Alpha the busy image is limited to, so that it stays faint.
    static constexpr int kBusyImageAlpha = 50;
    // Width the status images are scaled to.
    static constexpr int kStatusImageWidth = 80;

    enum DisplayMode { RawValues = 0, NormalizedValues = 1 };
    enum CurveStyle { Values = 0, FirstDifference = 1, SecondDifference = 2 };
    enum StatusIndicator { NoStatus = 0, StatusUp = 1, StatusDown = 2, StatusOk = 3 };

    explicit QSpectrumWidget(QWidget *parent = nullptr);
    ~QSpectrumWidget() override;

    // --- Public settings, written by the owner ---
    bool printMode = false; // a report is printed: curves 6 times as wide
    QString logoPath;       // report header image; empty: the embedded logo
    QFont reportFont;       // remarks of the report
    int pixelTickInterval = 2;
    int pixelLabelInterval = 2;
    bool curvePicking = false;         // a left press selects the curve under the pointer
    int gridLines = 10;                // horizontal grid lines; 0 draws none
    int pixelCount = 0;                // pixels of the pixel scale
    float highlightWidthFactor = 1.0f; // highlighted curves and envelopes
    bool showGrid = true;
    bool showValueLabels = false;
    bool showPixelScale = false;
    bool showBusyImage = false;
    bool showMap = false;
    bool showOverview = true;
    bool showSpectra = true; // grid, scale, spectra, captions, status and labels
    int statusIndicator = NoStatus;
    int curveStyle = Values;                    // normalised mode only
    CSpectrumContainer *spectrumList = nullptr; // not owned; none: nothing painted or picked

    // Loaded at construction: the busy image made faint, the status images
    // scaled to kStatusImageWidth.
    QImage busyImage;
    QImage upImage;
    QImage downImage;
    QImage checkImage;

    // Held by every screen paint and by report printing.
    CNamedLock paintLock{QStringLiteral("PaintLock")};
    CPaintingContainer strokes; // printed with the report only
    CResultMap resultMap;

    // --- Repaint, ranges and value scale ---

    // Paints at once on the GUI thread; does nothing on any other.
    void RepaintInGuiThread();
    void SetValueRange(int rawLow, int rawHigh, float normLow, float normHigh, bool keepAutoRange);
    void SetDisplayMode(int mode);
    int GetDisplayMode() const { return m_displayMode; }
    void SetRawMaximum(int value);
    int RawMaximum() const { return m_rawMaximum; }
    void SetAutoScale(bool on);
    bool IsAutoScale() const { return m_autoScale; }
    // Data range of every listed spectrum, visible or not; no repaint.
    void AutoScale();
    void GetDataRange(float *minimum, float *maximum) const;
    // Data range in percent of the shown range.
    float DataRangePercent() const;
    const CValueScale &ValueScale() const { return m_scale; }
    // Screen y of a value in a rectangle of the scale's size.
    int ValueToY(float value, int top) const;

    void SetCenterCaption(const QString &text, const QColor &color, int pointSize);
    void SetTopCaption(const QString &text, const QColor &color, int pointSize);

    // Text without time-out; true when the text changed or the label is to
    // be sent again. Repaints even when no label has the id.
    virtual bool SetInfoText(int id, const QString &text);
    // The label text rule of SetText; repaints a change when asked.
    virtual bool SetInfoText(int id, const QString &text, bool repaint, int timeoutMs);

    // --- Painting into other devices; callers hold the paint lock ---

    // Grid, pixel scale, result map, captions, labels and a frame. With
    // print, rect's height becomes three quarters of its width first.
    // Leaves the font "Arial" 10 pt, weight 300 selected.
    void PaintContents(QPainter *painter, QRect &rect, bool print);
    // As PaintContents, with the spectra in place of the map, in rect
    // fitted to 4:3 first.
    void PaintSpectraInto(QPainter *painter, QRect &rect);
    // What the screen shows, for print: the result map while it is shown
    // (PaintContents), else the spectra. Either way rect's height becomes
    // three quarters of its width first.
    void PaintShownContents(QPainter *painter, QRect &rect);

    // --- The measurement report (spectrumwidgetreport.cpp) ---

    static constexpr int kMaxTableColumns = 10;
    static constexpr int kResultColumnWidths[kMaxTableColumns] = {200, 600, 400, 400, 200};
    static constexpr int kSettingsColumnWidths[kMaxTableColumns] = {600, 400, 400, 400, 200};

    // Prints the one-page report into the device (laid out in its pixels)
    // under the paint lock; results and settings may be null. The graphics
    // are what the screen shows (PaintShownContents). Remarks and
    // footer wrap, their boxes growing to hold them; a table that runs past
    // the right edge goes on to a new page when the device has pages.
    // False when nothing was printed: no device, not the GUI thread, or the
    // device could not be painted on; or when a printout into a file could
    // not be put in place whole (CPrintFile), the earlier file kept and the
    // reason in error.
    bool PrintReport(QPaintDevice *device, const QString &remarks, const QStringList *results,
                     const QStringList *settings, const QString &footer, bool printGraphics,
                     QString *error = nullptr);
    // One titled table of tab-separated lines (the first is the header
    // row) in column blocks; widths holds kMaxTableColumns entries. outRect,
    // when given, receives the area used.
    static void PrintTable(const QString &title, QPainter *painter, int left, int top, int right,
                           int bottom, const QStringList &lines, const int *widths,
                           const QFont &headFont, const QFont &bodyFont, QRect *outRect);
    // The logo picture of a file or resource. A picture of more than
    // kMaxLogoPixels is not decoded, so a logo never costs more memory than
    // that; null with the reason in error (when given) for those and for
    // files that are no readable picture.
    static constexpr qint64 kMaxLogoPixels = qint64(1) << 24;
    static QImage ReadLogo(const QString &path, QString *error);

    // --- State for the owner and the tests ---
    QRect LastScreenRect() const { return m_lastScreenRect; }
    QRect MapViewRect() const { return m_mapViewRect; }
    QPoint PressPosition() const { return QPoint(m_pressX, m_pressY); }
    bool IsDragging() const { return m_dragging; }
    CLock &InputLock() { return m_inputLock; }

    // The busy image with every pixel's alpha limited to kBusyImageAlpha.
    static QImage FaintImage(const QImage &image);
    // Scaled smoothly to kStatusImageWidth.
    static QImage StatusImage(const QImage &image);

signals:
    void SpecSelectionChanged();
    void ResultMapClicked(int nX, int nY);
    void ResultMapMoved(int nX, int nY);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Caption
    {
        QString text;
        QColor color;
        int pointSize = 0;
        QFont font;
    };

    // Pixel positions of n pixels centred in [left, right].
    struct PixelGrid
    {
        int x0 = 0;
        int step = 0;
        int X(int i) const { return x0 + i * step; }
    };
    static PixelGrid GridFor(int count, int left, int right);
    static bool IsGuiThread();

    void SetCaption(Caption &caption, const QString &text, const QColor &color, int pointSize);
    void PaintValueGrid(QPainter &painter, const QRect &rect);
    void PaintPixelScale(QPainter &painter, const QRect &rect);
    void PaintSpectra(QPainter &painter, const QRect &rect);
    void PaintCurve(QPainter &painter, const QRect &rect, CSpectrum &spectrum, bool highlighted);
    void PaintEnvelope(QPainter &painter, const QRect &rect, CSpectrum &spectrum);
    void PaintCaptions(QPainter &painter, const QRect &rect);
    void PaintStatus(QPainter &painter, const QRect &rect);
    void PaintContentsFromScale(QPainter *painter, const QRect &rect, bool spectra);

    float m_dataMin = 0.0f;
    float m_dataMax = 0.0f;
    float m_normLow = 0.0f;
    float m_normHigh = 0.0f;
    int m_rawLow = 0;
    int m_rawHigh = 0;
    int m_rawMaximum = 4096;
    bool m_autoScale = false;
    int m_displayMode = NormalizedValues;
    Caption m_centerCaption;
    Caption m_topCaption;
    CNamedLock m_inputLock; // held by the press handler
    CValueScale m_scale;
    QRect m_lastScreenRect;
    QRect m_mapViewRect;
    int m_pressX = -1;
    int m_pressY = -1;
    int m_scrollAtPressX = 0;
    int m_scrollAtPressY = 0;
    bool m_dragging = false;
};
