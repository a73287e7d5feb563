#include "dialogs/specmatrixfile.h"

#include "core/fileguard.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

namespace {

#ifdef Q_OS_WIN
const char kSpecMatrixLineEnd[] = "\r\n";
#else
const char kSpecMatrixLineEnd[] = "\n";
#endif

// Six letters or digits, as the stale-temporary clean-up of the settings
// guard expects of names left behind.
QString SpecMatrixTemporaryName(const QString &path)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString name = path + QLatin1Char('.');
    for (int i = 0; i < 6; ++i)
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
    return name;
}

} // namespace

QFileInfoList CSpecMatrixFile::SpectrumFiles(const QString &folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QStringLiteral("*.spc"), QStringLiteral("*.SPC")});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);
    return dir.entryInfoList();
}

bool CSpecMatrixFile::CanWrite(const QString &destination)
{
    const QFileInfo target(destination);
    if (destination.isEmpty() || target.isDir() || target.fileName().isEmpty())
        return false;
    if (target.exists() && !target.isWritable())
        return false;
    const QFileInfo folder(target.absolutePath());
    return folder.isDir() && folder.isWritable();
}

QByteArray CSpecMatrixFile::Line(const QFileInfo &file)
{
    // An empty file holds no spectrum: its line would be made-up zeros.
    if (file.size() == 0)
        return {};
    CSpectrum spectrum(kMaxPixelCount);
    if (!ReadSpcFile(file.absoluteFilePath(), &spectrum))
        return {};
    const QString name = file.fileName();
    QByteArray line = spectrum.ToTextLine(name + QLatin1Char('\t')).toUtf8();
    line += name.toUtf8();
    line += kSpecMatrixLineEnd;
    return line;
}

bool CSpecMatrixFile::Write(const QFileInfoList &files, const QString &destination, int *lines,
                            QString *error, const std::function<void(int)> &progress)
{
    QByteArray text;
    int count = 0;
    for (int i = 0; i < files.size(); ++i) {
        const QByteArray line = Line(files.at(i));
        if (!line.isEmpty()) {
            text += line;
            ++count;
        }
        if (progress)
            progress(i);
    }
    if (lines)
        *lines = count;

    CFileOps &ops = CFileOps::Current();
    QString temp;
    CFileOps::ECreate created = CFileOps::ECreate::NameTaken;
    for (int attempt = 0; attempt < 16 && created == CFileOps::ECreate::NameTaken; ++attempt) {
        temp = SpecMatrixTemporaryName(destination);
        created = ops.Create(temp, text, error);
    }
    if (created != CFileOps::ECreate::Done) {
        if (created == CFileOps::ECreate::Failed)
            ops.Remove(temp, nullptr);
        return false;
    }
    if (!ops.Rename(temp, destination, error)) {
        ops.Remove(temp, nullptr);
        return false;
    }
    ops.SyncFolder(QFileInfo(destination).absolutePath());
    return true;
}
