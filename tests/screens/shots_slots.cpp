// The spectrum analysis mode with several spectra in the slots: the slot
// list beside the view, the third slot highlighted.
#include "app/appfolders.h"
#include "app/mainwindow.h"
#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
#include "tests/support/factoryfiles.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <cmath>

namespace ZERAK_SCREEN_UNIT {

// Resets the style sheet of the whole application when the window goes, since that sheet outlives
// the window and would carry over into screens made later.
class SlotWindow : public MainWindow
{
public:
    ~SlotWindow() override { qApp->setStyleSheet(ApplicationStyleSheet(false)); }
};

// A smooth absorption curve: a dip at pixel dip, raw values around level.
void Shape(CSpectrum *s, int dip, unsigned int level, const QString &name)
{
    // At the dip the level falls to 55 percent, so 2600 becomes 1430 before the ripple of at most
    // 40; four pixels away it is back at about 83 percent. The lowest level used, 1100, still
    // stays above 560, so the unsigned cast gets no negative value. Dividing by 1.2 times the
    // level keeps the normalized curve below 1.
    for (int i = 0; i < s->PixelCount(); ++i) {
        const double d = (i - dip) / 4.0;
        const double v = level * (1.0 - 0.45 * std::exp(-d * d)) + 40.0 * std::sin(i / 3.0);
        s->raw.Set(i, static_cast<unsigned int>(v));
        s->normalized.Set(i, static_cast<float>(v / (level * 1.2)));
    }
    s->name = name;
    s->visible = true;
    s->slotButton->setProperty("text", name + QStringLiteral("\t\t") +
                                           s->slotButton->property("deftxt").toString());
}

std::unique_ptr<QWidget> Slots()
{
    // Both are static: the folder is filled once and stays until the program ends, so it outlives
    // the window returned here.
    static QTemporaryDir appDir;
    static const bool made = MakeApplicationDir(appDir.path());
    if (!made)
        return std::make_unique<QLabel>(QStringLiteral("no factory settings files"));
    // Set before the window is built, so that its constructor already finds this folder.
    SetApplicationDirForTesting(appDir.path());
    auto window = std::make_unique<SlotWindow>();
    window->SetMode(1);
    // Slots count from 0, and the jump from 4 to 17 leaves a gap in the list.
    const struct
    {
        int slot, dip;
        unsigned int level;
        const char *name;
    } spectra[] = {{0, 8, 2600, "PE-HD"},  {1, 12, 2300, "PP"},   {2, 20, 2000, "PET"},
                   {3, 25, 1700, "PS"},    {4, 6, 1400, "PVC"},  {17, 15, 1100, "PA6"}};
    for (const auto &s : spectra)
        Shape(window->SlotList()[s.slot], s.dip, s.level, QString::fromLatin1(s.name));
    // Index 2 is the third slot, PET.
    window->HighlightSpectrum(window->SlotList()[2], true, false);
    window->resize(1400, 900);
    return window;
}

ZERAK_SCREEN("mainwindow-slots", Slots);

} // namespace ZERAK_SCREEN_UNIT
