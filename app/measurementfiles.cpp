#include "app/measurementfiles.h"

#include "app/pngencoder.h"
#include "core/fileguard.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QSaveFile>

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

const QString CMeasurementFiles::kDefaultPattern = QStringLiteral("{n}-{d}-{t}");
const QString CMeasurementFiles::kSaveMark = QStringLiteral(".saving.");

namespace {

// A value put into a file name must not add folders to it.
QString NameField(QString value)
{
    value.replace(QLatin1Char('/'), QLatin1Char('_'));
    value.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return value;
}

QString FillFields(QString text, const QString &name, const QString &date, const QString &time)
{
    text.replace(QStringLiteral("{n}"), name, Qt::CaseSensitive);
    text.replace(QStringLiteral("{d}"), date, Qt::CaseSensitive);
    text.replace(QStringLiteral("{t}"), time, Qt::CaseSensitive);
    return text;
}

const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int kRandomChars = 6;

// "." + the target's name + kSaveMark + six letters or digits, beside the
// target: hidden, and marked as a copy of ours, so that what a save cut
// off by the end of the program leaves is found again and removed.
QString TemporaryName(const QString &path)
{
    const QFileInfo target(path);
    QString name =
        target.dir().filePath(QLatin1Char('.') + target.fileName() + CMeasurementFiles::kSaveMark);
    for (int i = 0; i < kRandomChars; ++i)
        name +=
            QLatin1Char(kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)]);
    return name;
}

// Whether a file name is one TemporaryName makes.
bool IsTemporaryName(const QString &name)
{
    const int mark = name.size() - kRandomChars - CMeasurementFiles::kSaveMark.size();
    if (mark < 2 || !name.startsWith(QLatin1Char('.'))
        || name.midRef(mark, CMeasurementFiles::kSaveMark.size()) != CMeasurementFiles::kSaveMark)
        return false;
    for (const QChar c : name.midRef(mark + CMeasurementFiles::kSaveMark.size())) {
        const ushort u = c.unicode();
        if (u >= 0x80 || !std::strchr(kLetters, char(u)))
            return false;
    }
    return true;
}

// A dangling link is taken too: writing through it would land elsewhere.
bool Taken(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// base for counter 1, else base + "-" + counter.
QString Counted(const QString &base, int counter)
{
    return counter == 1 ? base : base + QLatin1Char('-') + QString::number(counter);
}

} // namespace

QString CMeasurementFiles::AutoSaveBase(const QString &folder, const QString &pattern,
                                        const QString &dataFolder, const QString &templateName,
                                        const QString &date, const QString &time)
{
    const QString n = NameField(templateName);
    const QString d = NameField(date);
    const QString t = NameField(time);

    QString dir = FillFields(folder, n, d, t);
    if (QDir::isRelativePath(dir)) {
        if (dataFolder.isEmpty())
            return QString();
        dir = dir.isEmpty() ? dataFolder : dataFolder + QLatin1Char('/') + dir;
    }
    dir = QDir::cleanPath(dir);
    const QString file = FillFields(pattern.isEmpty() ? kDefaultPattern : pattern, n, d, t);
    // "/" alone stays "/" after cleaning; never add a second one.
    return dir.endsWith(QLatin1Char('/')) ? dir + file : dir + QLatin1Char('/') + file;
}

QString CMeasurementFiles::FreeAutoSaveBase(const QString &base, const QString &source,
                                            const QString &working)
{
    for (int counter = 1; counter <= kMaxAutoSaveCounter; ++counter) {
        const QString name = Counted(base, counter);
        const QString msr = name + QStringLiteral(".msr");
        if (SamePlace(msr, working))
            continue;
        if (SameFile(msr, source))
            return name;
        if (!Taken(msr) && !Taken(name + QStringLiteral(".png")))
            return name;
    }
    return QString();
}

CMeasurementFiles::ESave CMeasurementFiles::DecideSave(const QString &source, const QString &target)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return ESave::NoSource;
    if (target.isEmpty())
        return ESave::Cancelled;
    // Removing the target first would remove the source as well.
    if (SameFile(source, target))
        return ESave::SameFile;
    return ESave::Copy;
}

bool CMeasurementFiles::SameFile(const QString &a, const QString &b)
{
    struct stat sa;
    struct stat sb;
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0
        || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool CMeasurementFiles::SamePlace(const QString &a, const QString &b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return SameFile(a, b)
           || QDir::cleanPath(QFileInfo(a).absoluteFilePath())
                  == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

bool CMeasurementFiles::CopyReplacing(const QString &source, const QString &target, QString *error,
                                      const std::function<bool(qint64, qint64)> &step)
{
    CFileOps &ops = CFileOps::Current();
    QFile readable(source);
    if (!QFileInfo(source).isFile() || !readable.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1 cannot be read").arg(source);
        return false;
    }
    const qint64 size = readable.size();
    readable.close();
    // What an earlier save there could not finish is as large as its
    // measurement: gone before this one needs the room.
    RemoveSaveLeftovers(QFileInfo(target).absolutePath());
    QString temp;
    CFileOps::ECreate created = CFileOps::ECreate::NameTaken;
    for (int attempt = 0; attempt < 16 && created == CFileOps::ECreate::NameTaken; ++attempt) {
        temp = TemporaryName(target);
        created = ops.CreateCopy(temp, source, size, step, error);
    }
    if (created != CFileOps::ECreate::Done) {
        if (created == CFileOps::ECreate::Failed)
            ops.Remove(temp, nullptr);
        return false;
    }
    if (!ops.Rename(temp, target, error)) {
        ops.Remove(temp, nullptr);
        return false;
    }
    ops.SyncFolder(QFileInfo(target).absolutePath());
    return true;
}

int CMeasurementFiles::RemoveSaveLeftovers(const QString &folder)
{
    if (folder.isEmpty())
        return 0;
    CFileOps &ops = CFileOps::Current();
    const QDir dir(folder);
    int removed = 0;
    for (const QString &name : ops.Files(folder)) {
        if (!IsTemporaryName(name))
            continue;
        const QString path = dir.filePath(name);
        // Only this user's own files, and none a save is still writing
        // (another window's, or one of this program still running).
        if (QFileInfo(path).ownerId() != ::getuid() || ops.BeingWritten(path))
            continue;
        removed += ops.Remove(path, nullptr) ? 1 : 0;
    }
    return removed;
}

QSize CMeasurementFiles::PictureMapSize(int columnCount, int yLow, int yHigh)
{
    // 64 bits: the area comes from the device and may be anything.
    const qint64 w = qBound<qint64>(800, qint64(columnCount) * 10, kMaxPictureWidth);
    const qint64 h = qBound<qint64>(600, (qint64(yHigh) - qint64(yLow)) / 10, kMaxPictureHeight);
    return QSize(int(w), int(h));
}

bool CMeasurementFiles::SaveImage(const QImage &image, const QString &path, QString *error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("no image");
        return false;
    }
    // Encoded in memory first: the file is then written in one call whose
    // count shows a full disk, and the encoder never meets a failing device
    // (its error path leaks).
    const QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    QByteArray bytes;
    if (format == "png") {
        bytes = pngencoder::Encode(image);
        if (bytes.isEmpty()) {
            if (error)
                *error = QStringLiteral("Not enough memory to encode the picture");
            return false;
        }
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        if (!writer.write(image)) {
            if (error)
                *error = writer.errorString();
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
