// The only place of the system that starts processes. Compiled into the
// device build alone; the desktop program and the tests record instead.
#include "hardware/commandrunner.h"

#include <QFile>
#include <QProcess>
#include <cstdlib>

namespace {

class CExecutingCommandRunner : public CCommandRunner
{
public:
    int RunShell(const QString &commandLine) override
    {
        const QByteArray line = commandLine.toLocal8Bit();
        return std::system(line.constData());
    }

    int Execute(const QString &commandLine) override
    {
        QStringList arguments = QProcess::splitCommand(commandLine);
        if (arguments.isEmpty())
            return -2;
        const QString program = arguments.takeFirst();
        return QProcess::execute(program, arguments);
    }

    int Execute(const QString &program, const QStringList &arguments) override
    {
        return QProcess::execute(program, arguments);
    }

    void NoteComposed(const QString &commandLine) override { Q_UNUSED(commandLine); }

    bool FileExists(const QString &path) override { return QFile::exists(path); }

    bool ReadDeviceFile(const QString &path, QByteArray *contents) override
    {
        if (contents)
            contents->clear();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // sysfs files report no size; read until the end.
        const QByteArray bytes = file.readAll();
        if (contents)
            *contents = bytes;
        return true;
    }
};

} // namespace

CCommandRunner &ExecutingCommandRunner()
{
    static CExecutingCommandRunner runner;
    return runner;
}
