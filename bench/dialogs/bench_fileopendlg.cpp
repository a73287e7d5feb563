// Paging through a folder of 10,000 files in the touch file chooser: one
// page (ten captions, their names and checks) must stay instant, at most
// 50 ms, also with every file selected. BM_PlainCaptions sets the same ten
// captions on plain buttons, the floor any page costs; BM_LoadFolder is the
// listing itself, done once per search or deletion.
#include "bench/noboxui.h"
#include "dialogs/fileopendlg.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kFiles = 10000;

void EnsureApplication()
{
    InstallNoBoxUi();
    if (QApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_dialogs";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
}

const QString &Folder()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.path() + QLatin1Char('/');
        for (int i = 0; i < kFiles; ++i)
            QFile(p + QStringLiteral("S%1.SPC").arg(i, 5, 10, QLatin1Char('0')))
                .open(QIODevice::WriteOnly);
        return p;
    }();
    return path;
}

std::unique_ptr<CFileOpenDlg> Chooser(bool allSelected)
{
    EnsureApplication();
    auto dlg = std::make_unique<CFileOpenDlg>();
    dlg->SetMode(1);
    dlg->LoadFolder(Folder());
    if (allSelected)
        dlg->findChild<QPushButton *>(QStringLiteral("btnAll"))->click();
    return dlg;
}

void BM_Page(benchmark::State &state)
{
    auto dlg = Chooser(state.range(0) != 0);
    bool down = true;
    for (auto _ : state) {
        const int before = dlg->FirstShown();
        if (down)
            dlg->PageDown();
        else
            dlg->PageUp();
        if (dlg->FirstShown() == before) {
            down = !down;
            if (down)
                dlg->PageDown();
            else
                dlg->PageUp();
        }
    }
    state.counters["pages"] = benchmark::Counter(double(state.iterations()));
}
BENCHMARK(BM_Page)->ArgName("all_selected")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_PlainCaptions(benchmark::State &state)
{
    EnsureApplication();
    QWidget parent;
    std::vector<QPushButton *> buttons;
    for (int i = 0; i < CFileOpenDlg::kPageSize; ++i) {
        auto *b = new QPushButton(&parent);
        b->setCheckable(true);
        buttons.push_back(b);
    }
    int first = 0;
    for (auto _ : state) {
        for (int j = 0; j < CFileOpenDlg::kPageSize; ++j) {
            buttons[j]->setText(QStringLiteral("S%1").arg(first + j, 5, 10, QLatin1Char('0')));
            buttons[j]->setChecked(false);
        }
        first = (first + CFileOpenDlg::kPageSize) % kFiles;
    }
}
BENCHMARK(BM_PlainCaptions)->Unit(benchmark::kMicrosecond);

void BM_LoadFolder(benchmark::State &state)
{
    auto dlg = Chooser(false);
    for (auto _ : state)
        dlg->LoadFolder(Folder());
}
BENCHMARK(BM_LoadFolder)->Unit(benchmark::kMillisecond);

} // namespace
