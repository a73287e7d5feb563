#include "app/mainwindow.h"
#include "hardware/commandrunner.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(zerak_icons);
    Q_INIT_RESOURCE(zerak_voices);
#ifdef ZERAK_EXECUTING_RUNNER
    // The device build runs its commands; every other build only records
    // them (the process default).
    CCommandRunner::Install(&ExecutingCommandRunner());
#endif
    int result = 0;
    {
        MainWindow window;
        // A second window on the settings of a running one was told why it
        // does not open.
        if (window.SecondWindow()) {
            result = 1;
        } else {
            window.show();
            result = app.exec();
        }
    }
#ifdef ZERAK_EXECUTING_RUNNER
    CCommandRunner::Install(nullptr);
#endif
    return result;
}
