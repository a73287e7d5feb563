#pragma once

#include <QCoreApplication>

// The link benchmarks run Qt's event loop, which wants an application
// object; the first benchmark that needs one makes it.
inline void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench_link";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app =
        QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}
