// Net synchronisation throughput: 200 net files of 50 KiB sent to the
// device through NetSyncDialog::SendFiles, against OpenSSH's sftp client
// putting the same files to the same server in one batch, in the same run.
//
// Both sides are timed from start to the last file on the device, login
// included. The dialog's 500 ms pause before its first step paces the
// window, not the transfer: here its timers fire at once.
//
// The server is the test support's sshd; it starts only inside a private
// network namespace (scripts/bench runs this under in_private_net).
#include "bench/noboxui.h"
#include "core/timersource.h"
#include "dialogs/netsyncdialog.h"
#include "link/devicessh.h"
#include "tests/support/sshdserver.h"
#include "tests/support/testutil.h"
#include "tests/support/widgets/scriptedui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kNetFiles = 200;
constexpr int kNetFileSize = 50 * 1024;
constexpr double kMiB = 1024.0 * 1024.0;

void EnsureWidgetApp()
{
    static int argc = 1;
    static char name[] = "bench_dialogs";
    static char *argv[] = {name, nullptr};
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
}

// Timers that fire from the event loop at once.
class CImmediateTimers : public CTimerSource
{
public:
    void SingleShot(int, QObject *context, std::function<void()> fn) override
    {
        QTimer::singleShot(0, context, std::move(fn));
    }
};

struct NetSyncFixture
{
    SshdServer server;
    QTemporaryDir local;
    QStringList files;
    QString error;
    bool ok = false;

    NetSyncFixture()
    {
        EnsureWidgetApp();
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
        if (!server.Start(&error))
            return;
        ok = true;
        for (int i = 0; i < kNetFiles && ok; ++i) {
            const QString path = local.filePath(QStringLiteral("net_%1.dat").arg(i, 3, 10, QLatin1Char('0')));
            const QByteArray data = testutil::RandomBytes(kNetFileSize, quint32(i + 1));
            QFile f(path);
            ok = f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
            files << path;
        }
        if (!ok)
            error = QStringLiteral("cannot write the net files");
    }
};

NetSyncFixture &Shared()
{
    static NetSyncFixture fixture;
    return fixture;
}

qint64 DialogRun(QString *error)
{
    NetSyncFixture &f = Shared();
    CScopedDeviceSshPort port(f.server.Port());
    CImmediateTimers timers;
    CTimerSource::Install(&timers);
    bool sent = false;
    qint64 ns = 0;
    {
        // The dialog shows itself modally; that one is let through.
        ScriptedUi ui;
        ui.dialogs.enqueue([](QDialog *d) { return d->exec(); });
        NetSyncDialog dialog;
        QElapsedTimer t;
        t.start();
        sent = dialog.SendFiles(f.files, QStringLiteral("/vesk/net"), QHostAddress(f.server.Host()),
                                QStringLiteral("root"), QString());
        ns = t.nsecsElapsed();
    }
    InstallNoBoxUi();
    CTimerSource::Install(nullptr);
    if (!sent) {
        *error = QStringLiteral("the dialog reported a failure");
        return -1;
    }
    return ns;
}

qint64 ClientRun(QString *error)
{
    NetSyncFixture &f = Shared();
    QStringList batch;
    for (const QString &file : qAsConst(f.files))
        batch << QStringLiteral("put %1 /vesk/net/").arg(file);
    QElapsedTimer t;
    t.start();
    if (!f.server.RunSftpClient(batch, error))
        return -1;
    return t.nsecsElapsed();
}

void BM_NetSyncSendFiles200x50KiB(benchmark::State &state)
{
    InstallNoBoxUi();
    NetSyncFixture &f = Shared();
    if (!f.ok) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    double dialogNs = 0, clientNs = 0;
    for (auto _ : state) {
        QString error;
        const qint64 dialog = DialogRun(&error);
        const qint64 client = dialog < 0 ? -1 : ClientRun(&error);
        if (dialog < 0 || client < 0) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        dialogNs += double(dialog);
        clientNs += double(client);
        state.SetIterationTime(double(dialog) / 1e9);
    }
    const double bytes = double(kNetFiles) * kNetFileSize * double(state.iterations());
    const double dialog = bytes / kMiB / (dialogNs / 1e9);
    const double client = bytes / kMiB / (clientNs / 1e9);
    state.counters["dialog_MiB/s"] = dialog;
    state.counters["openssh_MiB/s"] = client;
    state.counters["ratio"] = dialog / client; // goal: at least 0.7
    state.SetBytesProcessed(int64_t(bytes));
}

} // namespace

BENCHMARK(BM_NetSyncSendFiles200x50KiB)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
