#pragma once

#include "core/lock.h"
#include "core/stopwatch.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class CSpectrum;
class QPainter;

// One measured stretch of a scan line, coloured by the identified material.
struct CResultMapPoint
{
    int key = 0;                // material id: the key of colours and highlighting
    quint32 color = 0xFF000000; // opaque ARGB
    int xPosition = 0;          // device x of the scan line
    int yFrom = 0;              // lower device y
    int yTo = 0;                // higher device y
    int column = -1;            // map column, -1 until an image rebuild assigns one
    bool hasSpectrum = false;   // the value arrays were copied from a spectrum
    int pixelCount = 0;         // pixels copied from the spectrum; 0 without one
    float normalized[32] = {};  // pixel 0 first; zero beyond the spectrum's pixels
    quint32 raw[32] = {};
};

// A marker the operator placed on the map. Types: 0 blue, 1 green, 2 red;
// anything else is drawn blue.
struct CResultMapPin
{
    int type = 0;
    double x = 0.0; // map-image position of the tip, in image pixels
    double y = 0.0;
};

// Area map of a scan: the measured segments, the image built from them, a
// blinking highlight layer, zoom and scroll within the spectrum view, hit
// tests from view positions to segments and device positions, and pins.
//
// Coordinates: device positions (x of a scan line, y along it), map columns
// (index of a scan line), image pixels (column, y - y low) and view positions
// (pixels of the view). Adding, clearing, rebuilding and painting hold the
// map's recursive lock, so a measurement thread may add segments while the
// GUI thread paints.
class CResultMap
{
public:
    using PointList = std::vector<CResultMapPoint>;
    using PointIterator = PointList::const_iterator;
    using ShowText = std::function<void(const QString &text)>;

    // Areas lower than this many device units get no image.
    static constexpr int kMinImageSpan = 400;
    // Units left out at both ends of the area.
    static constexpr int kMargin = 10;
    // A column ends where the x position grows by more than this.
    static constexpr int kColumnStep = 20;
    static constexpr quint32 kHighlightColor = 0xFFE6E6E6;
    static constexpr int kHighlightKeyOffset = 200;
    static constexpr int kHighlightKeyCount = 400;

    // Largest area SetArea accepts. A full table (494 x 331 mm, 26.666
    // position units per mm) at the finest line step of 1 mm is about 490
    // scan lines by 8,830 units: 4.3 M pixels, 17 MB per image. The bounds
    // leave room many times over and keep both images within 256 MiB.
    static constexpr int kMaxColumns = 4096;
    static constexpr int kMaxSpan = 65536;
    static constexpr qint64 kMaxPixels = qint64(1) << 25;

    // Drawn size of a pin, in view pixels.
    static constexpr int kPinWidth = 36;

    CResultMap();
    ~CResultMap();
    CResultMap(const CResultMap &) = delete;
    CResultMap &operator=(const CResultMap &) = delete;

    // --- Segments, area and image ---

    // Appends a segment when the area is set and contains it (no upper bound
    // on x); anything else is dropped. The fifth position value of a
    // measured spectrum is not used. The image is left alone.
    void AddPoint(int key, const QColor &color, int xPosition, int yA, int unused, int yB,
                  const CSpectrum *spectrum);
    // Answers false and leaves the area unset when the area is larger than
    // the bounds above (or has a negative column count); *error then holds
    // a text for the operator.
    bool SetArea(int firstX, int yLow, int columnCount, int yHigh, int xStep,
                 QString *error = nullptr);
    void GetArea(int *firstX, int *yLow, int *columnCount, int *yHigh, int *xStep) const;
    // Start of a measurement: drops points, pins and images and unsets the
    // area; highlight flags, scale factors, saved view, cursor, overview
    // width and blink state stay.
    void Clear();
    // As Clear, but the pins stay: they belong to the measurement's file,
    // not to the counts on show.
    void ClearKeepingPins();
    void RebuildImage(bool assignColumns);
    // Recolours every point of the key and repaints the image (columns kept).
    void SetKeyColor(int key, const QColor &color);

    // --- Highlighting (keys -200..199) ---
    void SetKeyHighlighted(int key, bool on, bool rebuild);
    bool IsKeyHighlighted(int key) const;
    bool AnyKeyHighlighted() const;
    void ClearHighlights();
    void RebuildHighlight();

    // Diagnostic walk over the first 170 columns; every finding goes to show
    // (the caller puts it in an information box titled "Test").
    void CheckScanLines(const ShowText &show) const;

    // --- Lookups, zoom and scroll ---
    PointIterator FindPointAt(int viewX, int viewY) const;
    PointIterator FindPointInColumn(int column, int deviceY) const;
    PointIterator PointsEnd() const { return m_points.end(); }
    // *x is left alone when the map has no points.
    void DevicePositionAt(int viewX, int viewY, int *x, int *deviceY) const;

    void SetZoom(double zoom);
    void ZoomAt(double zoom, int viewX, int viewY);
    void CenterOn(int viewX, int viewY);
    void CenterOnIfZoomed(int viewX, int viewY);
    void SetScroll(int x, int y);
    void GetScroll(int *x, int *y) const;
    void ClampScroll();
    void SaveView();
    void RestoreView();
    void SetCursorPosition(int x, int y);
    void GetCursorPosition(int *x, int *y) const;
    double Zoom() const { return m_zoom; }

    // --- Pins and painting ---
    void AddPin(int viewX, int viewY, int type);
    void ClearPins();
    // Puts these pins on show in place of the ones there.
    void SetPins(const std::vector<CResultMapPin> &pins) { m_pins = pins; }
    // Writes the pin file beside path first and then renames it over path
    // (through CFileOps), so a failed write leaves the file as it was;
    // false (with the reason in *error) when it could not be written.
    bool SavePins(const QString &path, QString *error = nullptr) const;
    // A missing or malformed file gives no pins. False, with the reason in
    // *error, when a file is there but cannot be read or is malformed: its
    // pins are lost to the map, not to the file.
    bool LoadPins(const QString &path, QString *error = nullptr);
    // Whether path holds a file whose pins cannot be read; *error says why.
    static bool UnreadablePinFile(const QString &path, QString *error = nullptr);
    // Draws the map into (x1, y1)-(x2, y2), inclusive. On screen also the
    // blinking highlight layer, the cursor mark and the pins, and the
    // rectangle and scale factors are kept for the hit tests. Printing
    // draws the whole map at zoom 1 and leaves the zoom there; the image
    // goes to a PDF writer lossless, so every cell keeps its colour.
    void Paint(QPainter &painter, int x1, int y1, int x2, int y2, bool printing);
    // While zoomed: the whole map in a small box at the right edge, with the
    // visible part framed.
    void PaintOverview(QPainter &painter, int x1, int y1, int x2, int y2);

    void SetOverviewWidth(int width) { m_overviewWidth = width; }
    int OverviewWidth() const { return m_overviewWidth; }

    // --- State for the owner and the tests ---
    bool HasImage() const { return m_image != nullptr; }
    const QImage *MapImage() const { return m_image.get(); }
    const QImage *HighlightLayer() const { return m_highlight.get(); }
    const PointList &Points() const { return m_points; }
    const std::vector<CResultMapPin> &Pins() const { return m_pins; }
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    QRect ViewRect() const { return m_viewRect; }
    bool BlinkOn() const { return m_blinkOn; }

private:
    // Where the last image walk stopped, so that a rebuild after appended
    // points paints only the new ones. Painting every point again in order
    // gives the same pixels: each pixel ends with the colour of the last
    // point covering it.
    struct DrawState
    {
        bool valid = false;
        bool columnsAssigned = false; // every drawn point got its column
        size_t drawn = 0;
        int column = 0;
        int columnStartX = -1;
        int lastDrawnX = -1;
    };

    // Truncation toward zero into the int range; NaN gives 0. Pin positions
    // come from files and scale factors may be extreme, so no conversion to
    // int may overflow.
    static int TruncToInt(double value);

    bool HasArea() const { return m_yHigh > 0 && m_yLow > 0; }
    void ComputeScale(double zoom);
    int ViewToColumn(int viewX) const;
    int ViewToDeviceY(int viewY) const;
    void PaintPins(QPainter &painter);

    CNamedLock m_lock;
    std::unique_ptr<QImage> m_image;
    std::unique_ptr<QImage> m_highlight;
    PointList m_points;
    std::vector<CResultMapPin> m_pins;
    int m_columnCount = 400;
    int m_yLow = -1;
    int m_yHigh = -1;
    int m_firstX = -1;
    int m_xStep = 1;
    int m_scrollX = 0;
    int m_scrollY = 0;
    int m_overviewWidth = 150;
    double m_zoom = 1.0;
    std::array<bool, kHighlightKeyCount> m_highlighted{};
    CStopWatch m_blink;
    bool m_blinkOn = true;

    struct SavedView
    {
        double zoom = 1.0;
        int scrollX = 0;
        int scrollY = 0;
        double scaleX = 0.0;
        double scaleY = 0.0;
    } m_saved;

    QRect m_viewRect; // (0, 0, -1, -1) until the first screen paint
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    int m_cursorX = -1;
    int m_cursorY = -1;
    DrawState m_draw;
};
