#include "app/mapcommands.h"

#include "core/recordingfile.h"

SMapClick SMapClick::Plan(const SMapTools &tools, double zoom, int busy, bool hasPoints)
{
    SMapClick click;
    if (tools.zoomIn) {
        const double next = zoom + 1.0;
        click.view = next < kZoomLimit ? View::Zoom : View::Center;
        click.zoom = next;
        click.repaint = true;
    } else if (tools.scroll) {
        click.view = View::Center;
        click.repaint = true;
    }

    const bool move = tools.btnLaser || tools.actionLaser || tools.btnHead || tools.actionHead;
    if (tools.mapMeasure) {
        click.mode = Mode::ShowSpectrum;
    } else if (move && busy > 0) {
        // The device is measuring: nothing moves, not even the view.
        click.mode = Mode::Busy;
        click.repaint = false;
    } else if (move) {
        // Without a point there is no scan line under the click: a made-up
        // x would send the head to the edge of the table.
        click.mode = hasPoints ? Mode::Send : Mode::NoPosition;
        click.laser = tools.btnLaser || tools.actionLaser;
    }
    return click;
}

bool RecomputableHeader(const CRecordHeader &header)
{
    return header.stepX != 0 && header.pixelCount >= 1 && header.pixelCount <= kMaxPixelCount
           && header.intensityPixel >= 0 && header.intensityPixel < header.pixelCount;
}

bool ReadableRecording(const QString &path)
{
    CRecordReader reader;
    return reader.Open(path) && RecomputableHeader(reader.Header());
}
