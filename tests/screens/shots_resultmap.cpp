// The result map of an area scan as the spectrum view shows it: a few
// hundred segments of five materials, zoomed in twice with the overview box
// at the right edge, pins of all three colours and the cursor mark.
#include "tests/screens/screens.h"
#include "view/resultmap.h"

#include <QPainter>
#include <QPainterPath>
#include <climits>

namespace ZERAK_SCREEN_UNIT {

// --- The picture ------------------------------------------------------------

// A plain widget standing in for the spectrum view: white, with the map.
class MapView : public QWidget
{
public:
    CResultMap map;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(QPen(Qt::black, 1));
        map.Paint(painter, 0, 0, width() - 1, height() - 1, false);
        map.PaintOverview(painter, 0, 0, width() - 1, height() - 1);
    }
};

// Material of a segment: the flakes on the tray as patches around a few
// centres, with spots the identification could not name left out.
int MaterialAt(int line, int j)
{
    struct Flake
    {
        int line, j, material;
    };
    static const Flake flakes[] = {{4, 2, 0},  {10, 9, 1}, {18, 3, 2},  {22, 10, 3}, {30, 5, 4},
                                   {36, 1, 0}, {42, 8, 2}, {14, 6, 3},  {26, 0, 1},  {34, 11, 0},
                                   {46, 4, 1}, {6, 11, 4}, {40, 13, 3}, {20, 13, 4}};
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

ZERAK_SCREEN("resultmap_zoomed", [] {
    const QColor materials[] = {QColor(52, 101, 164), QColor(78, 154, 6), QColor(245, 121, 0),
                                QColor(204, 0, 0), QColor(117, 80, 123)};
    auto view = std::make_unique<MapView>();
    view->setFixedSize(640, 420);
    CResultMap &map = view->map;
    constexpr int kLines = 48, kSegments = 14, kLength = 60;
    map.SetArea(100, 100, kLines, 200 + kSegments * kLength + 100, 3);
    for (int line = 0; line < kLines; ++line) {
        for (int s = 0; s < kSegments; ++s) {
            const int j = line % 2 ? kSegments - 1 - s : s; // up and down in turn
            const int material = MaterialAt(line, j);
            if (material < 0)
                continue;
            const int y = 200 + j * kLength;
            map.AddPoint(material, materials[material], 100 + line * 80, y, 0, y + kLength,
                         nullptr);
        }
    }
    map.RebuildImage(true);

    // A first paint gives the scale factors that pins and cursor use.
    QImage scratch(view->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&scratch);
        map.Paint(painter, 0, 0, view->width() - 1, view->height() - 1, false);
    }
    map.SetZoom(2.0);
    map.SetScroll(160, 120);
    map.AddPin(250, 150, 0);
    map.AddPin(420, 300, 1);
    map.AddPin(120, 20, 2); // near the top edge: hangs below its tip
    map.SetCursorPosition(330, 210);
    return std::unique_ptr<QWidget>(std::move(view));
});

} // namespace ZERAK_SCREEN_UNIT
