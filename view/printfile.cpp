#include "view/printfile.h"

#include "core/fileguard.h"

#include <QFile>
#include <QFileInfo>
#include <QPaintEngine>
#include <QPrinter>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// As the other files written beside their targets are named.
QString PrintTemporaryName(const QString &path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

// Whether the file holds a whole printout: not empty, and a PDF ends with
// its trailer whose cross-reference offset points at the table (a write
// lost on the way moves the table away from where the trailer says).
bool PrintoutWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= 0)
        return false;
    if (file.read(5) != "%PDF-")
        return true;
    const qint64 size = file.size();
    const qint64 tailStart = qMax<qint64>(0, size - 1024);
    if (!file.seek(tailStart))
        return false;
    const QByteArray tail = file.read(size - tailStart);
    if (!tail.trimmed().endsWith("%%EOF"))
        return false;
    const int at = tail.lastIndexOf("startxref");
    if (at < 0)
        return false;
    bool ok = false;
    const qint64 offset = tail.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size || !file.seek(offset))
        return false;
    return file.read(4) == "xref";
}

// Why a file could not be written on: the error of writing a little more
// into it (the printout in it is given up anyway), empty when it could.
QString WriteRefusal(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const QByteArray probe(64 * 1024, '\0');
    int code = 0;
    const ssize_t n = ::write(fd, probe.constData(), size_t(probe.size()));
    if (n < 0)
        code = errno;
    else if (n < probe.size())
        code = ENOSPC;
    else if (::fsync(fd) != 0)
        code = errno;
    ::close(fd);
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

// Forces the file's content to disk; the reason when that failed.
QString SyncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    int code = ::fsync(fd) != 0 ? errno : 0;
    if (::close(fd) != 0 && !code)
        code = errno;
    return code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
}

} // namespace

CPrintFile::CPrintFile(QPaintDevice *device)
{
    auto *printer = dynamic_cast<QPrinter *>(device);
    if (!printer || printer->outputFileName().isEmpty())
        return;
    // A preview paints into pictures, not into the file.
    const QPaintEngine *engine = printer->paintEngine();
    if (engine && engine->type() == QPaintEngine::Picture)
        return;
    m_printer = printer;
    m_target = printer->outputFileName();
}

CPrintFile::~CPrintFile()
{
    Cancel();
}

bool CPrintFile::Start(QString *error)
{
    if (!m_printer || !m_temp.isEmpty())
        return true;
    // The name is taken here, so that no other file is emptied by the
    // engine; the engine then writes the empty file.
    CFileOps &ops = CFileOps::Current();
    QString reason;
    QString temp;
    CFileOps::ECreate created = CFileOps::ECreate::NameTaken;
    for (int attempt = 0; attempt < 16 && created == CFileOps::ECreate::NameTaken; ++attempt) {
        temp = PrintTemporaryName(m_target);
        created = ops.Create(temp, QByteArray(), &reason);
    }
    if (created != CFileOps::ECreate::Done) {
        if (created == CFileOps::ECreate::Failed)
            ops.Remove(temp, nullptr);
        else
            reason = QStringLiteral("No free temporary name beside %1").arg(m_target);
        if (error)
            *error = reason;
        return false;
    }
    m_temp = temp;
    m_printer->setOutputFileName(m_temp);
    return true;
}

bool CPrintFile::Finish(bool ended, QString *error)
{
    if (m_temp.isEmpty()) {
        if (!ended && error)
            *error = QStringLiteral("The printout could not be finished.");
        return ended;
    }
    m_printer->setOutputFileName(m_target);
    if (!ended)
        return Fail(QStringLiteral("The printout could not be finished."), error);
    if (!PrintoutWhole(m_temp)) {
        const QString refusal = WriteRefusal(m_temp);
        return Fail(refusal.isEmpty() ? QStringLiteral("The printout could not be written whole.")
                                      : refusal,
                    error);
    }
    const QString unsynced = SyncFile(m_temp);
    if (!unsynced.isEmpty())
        return Fail(unsynced, error);
    QString reason;
    CFileOps &ops = CFileOps::Current();
    if (!ops.Rename(m_temp, m_target, &reason))
        return Fail(reason, error);
    m_temp.clear();
    ops.SyncFolder(QFileInfo(m_target).absolutePath());
    return true;
}

void CPrintFile::Cancel()
{
    if (m_temp.isEmpty())
        return;
    m_printer->setOutputFileName(m_target);
    CFileOps::Current().Remove(m_temp, nullptr);
    m_temp.clear();
}

bool CPrintFile::Fail(const QString &reason, QString *error)
{
    Cancel();
    if (error)
        *error = reason;
    return false;
}
