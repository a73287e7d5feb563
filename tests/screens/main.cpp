// Renders every registered window and dialog into <folder>/<name>.png and
// prints every registered document into <folder>/<name>.pdf, and lists the
// files. Run by scripts/screens under Xvfb. With --boxes first, checks the
// check boxes and radio buttons of every registered window instead
// (tests/screens/boxsweep.cpp; the ctest tst_screens_boxes).
#include "dialogs/stylesheet.h"
#include "tests/screens/screens.h"
#include "tests/support/widgets/widgettest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <map>
#include <string>

namespace {

std::map<std::string, ScreenFactory> &Registry()
{
    static std::map<std::string, ScreenFactory> registry;
    return registry;
}

std::map<std::string, DocumentPrinter> &Documents()
{
    static std::map<std::string, DocumentPrinter> documents;
    return documents;
}

} // namespace

bool RegisterScreen(const char *name, ScreenFactory make)
{
    Registry()[name] = std::move(make);
    return true;
}

bool RegisterDocument(const char *name, DocumentPrinter print)
{
    Documents()[name] = std::move(print);
    return true;
}

const std::map<std::string, ScreenFactory> &RegisteredScreens()
{
    return Registry();
}

void SettleShown()
{
    // Let layouts, style sheets and window-manager-less resizes settle.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitZerakResources();
    // The desktop program applies the desktop variant of the style sheet to
    // the whole application; the pictures show what the operator sees.
    app.setStyleSheet(ApplicationStyleSheet(false));
    if (argc > 1 && qstrcmp(argv[1], "--boxes") == 0)
        return RunBoxSweep(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screens");
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "screens: cannot create %s\n", qPrintable(folder));
        return 1;
    }
    int failed = 0;
    for (auto &entry : Registry()) {
        std::unique_ptr<QWidget> w = entry.second();
        w->show();
        SettleShown();
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(entry.first)
                             + QStringLiteral(".png");
        if (w->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "screens: cannot write %s\n", qPrintable(path));
            ++failed;
        }
        w->hide();
    }
    for (auto &entry : Documents()) {
        const QString path = folder + QLatin1Char('/') + QString::fromStdString(entry.first)
                             + QStringLiteral(".pdf");
        QFile::remove(path);
        if (entry.second(path) && QFileInfo(path).size() > 0) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "screens: cannot print %s\n", qPrintable(path));
            ++failed;
        }
    }
    return failed ? 1 : 0;
}
