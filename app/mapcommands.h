#pragma once

#include <QString>

struct CRecordHeader;

// Check states of the map tool bar, read at each click.
struct SMapTools
{
    bool zoomIn = false;      // btnZoomIn
    bool scroll = false;      // btnScroll
    bool mapMeasure = false;  // actionMapMeasure: show the spectrum of a point
    bool btnLaser = false;    // btnLaser
    bool actionLaser = false; // actionLaser
    bool btnHead = false;     // btnMesskopf
    bool actionHead = false;  // actionMesskopf
};

// What one click on the result map does: a view step (zoom or centre) and a
// mode step (show a point's spectrum, send the position to the device, or
// centre), and whether the view repaints afterwards.
struct SMapClick
{
    enum class View { None, Zoom, Center };
    enum class Mode {
        None,         // no map mode: centre the view when zoomed
        ShowSpectrum, // cursor to the point, show its spectrum
        Send,         // cursor to the point, send it to the device
        Busy,         // a move mode while busy: a second beep, nothing else
        NoPosition,   // a move mode with no map point to take an x from
    };
    View view = View::None;
    double zoom = 0.0; // the new zoom of View::Zoom
    Mode mode = Mode::None;
    bool laser = false; // of Mode::Send: laser pointer (true) or measuring head
    bool repaint = false;

    // zoom: the map's current zoom factor; busy: the window's busy state;
    // hasPoints: the map holds a point to take the device x position from.
    static SMapClick Plan(const SMapTools &tools, double zoom, int busy, bool hasPoints);

    // Zooming stops short of this factor; a click there only centres.
    static constexpr double kZoomLimit = 12.0;
};

// A stored measurement's header is outside input: the recompute takes it
// only when its records can be placed on a map and read into spectra.
bool RecomputableHeader(const CRecordHeader &header);
// The file opens as a recording with such a header.
bool ReadableRecording(const QString &path);

// Lets the event loop run once before every 51st record, so a long
// recording is evaluated without a repaint per record.
class CRecomputePacing
{
public:
    static constexpr int kRecordsPerTurn = 51;

    // Called before each record: true when the event loop should run now.
    bool Next()
    {
        if (++m_count < kRecordsPerTurn)
            return false;
        m_count = 0;
        return true;
    }

private:
    int m_count = 0;
};
