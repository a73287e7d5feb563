// The spectrum view as the operator sees it: seven spectra (five slots, a
// selected one and the live curve on top) in normalised and in raw values,
// with the pixel scale, the status check mark and the info labels; and the
// view during an area scan, showing the zoomed result map with pins and
// the overview box, the live curve and the scan labels over it.
#include "core/spectrum.h"
#include "core/spectrumcontainer.h"
#include "tests/screens/screens.h"
#include "view/spectrumwidget.h"

#include <QtMath>
#include <climits>
#include <memory>
#include <vector>

namespace ZERAK_SCREEN_UNIT {

constexpr int kPixels = 32;

// Owns the spectra it shows.
class SpectrumScreen : public QSpectrumWidget
{
public:
    std::vector<std::unique_ptr<CSpectrum>> spectra;
    CSpectrumContainer list;

    SpectrumScreen()
    {
        setFont(QFont(QStringLiteral("Lucida Console")));
        resize(820, 520);
        spectrumList = &list;
        pixelCount = kPixels;
        showPixelScale = true;
        SetRawMaximum(3400);
        SetValueRange(0, 3400, 0.0f, 1.0f, false);
    }

    // A measured-looking spectrum: a broad hump with an absorption dip; the
    // raw sums scale with the sample's brightness (gain).
    CSpectrum *Add(double centre, double dip, double level, const QColor &color, double gain = 3100)
    {
        auto s = std::make_unique<CSpectrum>(kPixels);
        s->color = color;
        for (int i = 0; i < kPixels; ++i) {
            const double x = double(i) / (kPixels - 1);
            const double v = level
                             * (0.18 + 0.75 * qExp(-qPow((x - centre) / 0.3, 2))
                                - 0.25 * qExp(-qPow((x - dip) / 0.05, 2)));
            s->normalized.Set(i, float(v));
            s->raw.Set(i, unsigned(v * gain + 40));
        }
        CSpectrum *raw = s.get();
        list.Add(raw);
        spectra.push_back(std::move(s));
        return raw;
    }

    void AddSeven()
    {
        const double centres[] = {0.35, 0.42, 0.48, 0.30, 0.55, 0.40};
        const double dips[] = {0.70, 0.62, 0.78, 0.55, 0.84, 0.66};
        const double levels[] = {0.92, 0.85, 0.78, 0.70, 0.88, 0.62};
        const double gains[] = {3300, 1500, 2600, 900, 2000, 3600};
        for (int k = 0; k < 6; ++k)
            Add(centres[k], dips[k], levels[k], list.ColorForIndex(k), gains[k]);
        list.Highlight(spectra[2].get(), true, false); // the selected slot
        highlightWidthFactor = 1.5f;
        CSpectrum *live = Add(0.45, 0.72, 0.97, Qt::blue, 2900);
        live->foreground = true;
        live->lineWidth = 3.0f;
    }

    // Labels placed as the main window places its result and status labels.
    void AddResultLabels()
    {
        AddLabel(1, QStringLiteral("PP"), QColor(0, 160, 0, 180), 60, Qt::AlignCenter, true, 0, 0,
                 0, 170, Qt::AlignCenter, QStringLiteral("XXX"));
        AddLabel(2, QStringLiteral("97 %"), QColor(0, 0, 160), 18, Qt::AlignCenter, false, 0, 0, 12,
                 0, Qt::AlignRight | Qt::AlignTop, QString());
        AddLabel(3, QStringLiteral("Quality\t92"), QColor(90, 90, 90), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 12, 10, 0, 0, 0, QString());
        AddLabel(4, QStringLiteral("Intensity\t74 %"), QColor(90, 90, 90), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 12, 4, 0, 0, 0, QString())
            ->below = 3;
        AddLabel(5, QStringLiteral("Net: Standard"), QColor(120, 0, 120), 11,
                 Qt::AlignLeft | Qt::AlignTop, false, 12, 4, 0, 0, 0, QString())
            ->below = 4;
    }
};

std::unique_ptr<QWidget> SevenSpectra(int mode)
{
    auto view = std::make_unique<SpectrumScreen>();
    view->AddSeven();
    view->AddResultLabels();
    view->SetDisplayMode(mode);
    view->statusIndicator = QSpectrumWidget::StatusOk;
    return view;
}

// Material of a segment: patches around a few flake centres, with spots the
// identification could not name left out.
int MaterialAt(int line, int j)
{
    struct Flake
    {
        int line, j, material;
    };
    static const Flake flakes[] = {{4, 2, 0},  {10, 9, 1}, {18, 3, 2}, {22, 10, 3}, {30, 5, 4},
                                   {36, 1, 0}, {42, 8, 2}, {14, 6, 3}, {26, 0, 1},  {34, 11, 0},
                                   {46, 4, 1}, {6, 11, 4}, {40, 13, 3}};
    if (((unsigned(line) * 2654435761u) ^ (unsigned(j) * 40503u)) % 23 == 0)
        return -1;
    int best = 0, bestDistance = INT_MAX;
    for (const Flake &f : flakes) {
        const int d = (line - f.line) * (line - f.line) + 4 * (j - f.j) * (j - f.j);
        if (d < bestDistance) {
            bestDistance = d;
            best = f.material;
        }
    }
    return best;
}

std::unique_ptr<QWidget> ScanWithMap()
{
    auto view = std::make_unique<SpectrumScreen>();
    CSpectrum *live = view->Add(0.45, 0.72, 0.9, Qt::blue);
    live->foreground = true;
    live->lineWidth = 3.0f;
    view->showMap = true;
    view->showPixelScale = false;
    view->showGrid = false;

    const QColor materials[] = {QColor(52, 101, 164), QColor(78, 154, 6), QColor(245, 121, 0),
                                QColor(204, 0, 0), QColor(117, 80, 123)};
    CResultMap &map = view->resultMap;
    constexpr int kLines = 48, kSegments = 14, kLength = 60;
    map.SetArea(100, 100, kLines, 200 + kSegments * kLength + 100, 3);
    for (int line = 0; line < kLines; ++line) {
        for (int s = 0; s < kSegments; ++s) {
            const int j = line % 2 ? kSegments - 1 - s : s; // up and down in turn
            const int material = MaterialAt(line, j);
            if (material < 0)
                continue;
            const int y = 200 + j * kLength;
            map.AddPoint(material, materials[material], 100 + line * 80, y, 0, y + kLength, live);
        }
    }
    map.RebuildImage(true);
    view->grab(); // the map's first paint gives the scale its pins use
    map.SetZoom(2.0);
    map.SetScroll(200, 140);
    map.AddPin(260, 170, 0);
    map.AddPin(430, 320, 1);
    map.AddPin(150, 30, 2);

    view->AddLabel(18, QStringLiteral("Standard"), QColor(40, 40, 40), 11,
                   Qt::AlignLeft | Qt::AlignTop, false, 12, 10, 0, 0, 0, QString());
    view->AddLabel(22, QStringLiteral("Line 31 / 48"), QColor(160, 0, 0), 14,
                   Qt::AlignLeft | Qt::AlignBottom, true, 12, 0, 0, 12, 0, QString());
    return view;
}

ZERAK_SCREEN("spectrumview_normalised",
             [] { return SevenSpectra(QSpectrumWidget::NormalizedValues); });
ZERAK_SCREEN("spectrumview_raw", [] { return SevenSpectra(QSpectrumWidget::RawValues); });
ZERAK_SCREEN("spectrumview_map", [] { return ScanWithMap(); });

} // namespace ZERAK_SCREEN_UNIT
