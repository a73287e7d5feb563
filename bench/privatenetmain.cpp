// The main of the benchmark programs that bind sockets (bench/CMakeLists.txt)
// in place of Google Benchmark's: they start only inside the private network
// namespace scripts/bench runs them in, so that a run straight from the build
// tree binds nothing on the machine's own network.
#include "core/privatenetwork.h"

#include <QFile>
#include <QFileInfo>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// The whole text of a /proc file; empty when it cannot be read.
QByteArray ProcText(const char *path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int main(int argc, char **argv)
{
    // /proc/net shows this process's own namespace.
    const QString fault =
        PrivateNetworkFault(ProcText("/proc/net/route"), ProcText("/proc/net/ipv6_route"),
                            NetworkInterfaceNames(ProcText("/proc/net/dev")));
    if (!fault.isEmpty()) {
        const QString name =
            QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "benchmark")).fileName();
        std::fprintf(stderr,
                     "%s: refusing to run outside the private network namespace of "
                     "scripts/bench (%s). Run it through scripts/bench, which starts each "
                     "benchmark program under in_private_net of scripts/lib.sh.\n",
                     name.toLocal8Bit().constData(), fault.toLocal8Bit().constData());
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
