/*
 * Holds the arithmetic and file handling behind the spectrum slots. A load takes its first slot
 * from FirstLoadSlot and moves on with CSlotLoadWalk, one Advance per file read. A series save
 * asks COverwriteAnswers::Next about each file, passes the operator's button to Take when the step
 * is Ask, and ends in the summary text. ReplaceSpcFile writes a file under a temporary name first
 * and renames it over the target.
 */
#include "app/slotrules.h"

#include "core/numeric.h"
#include "core/spectrum.h"
#include "core/spectrumfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTemporaryFile>
#include <cctype>
#include <cstdio>

namespace {
const QString kSpc = QStringLiteral(".SPC");
}

QString CSlotLayout::Name(int index)
{
    return QStringLiteral("SPC_") + QString::number(index);
}

QString CSlotLayout::Caption(int index)
{
    return QString::number(index + 1);
}

int CSlotLayout::ColorIndex(int index)
{
    return index % kSpectrumColorCount;
}

int CSlotLayout::PenStyle(int index)
{
    // Slots 0 to 15 give 1, slot 16 gives 2, slot 79 gives 5 and slot 80 is back at 1.
    return ((index / kSpectrumColorCount) % 5) + 1;
}

int CSlotLayout::Count(int setting, int frameHeight)
{
    // Frames 100 pixels high allow at most 327 slots. The qMax keeps a frame height of 0 from
    // dividing by zero.
    return qBound(0, setting, kMaxListHeight / qMax(1, frameHeight));
}

QString CSlotFileNames::ForLoad(const QString &typed)
{
    return typed.contains(kSpc, Qt::CaseInsensitive) ? typed : typed + kSpc;
}

QString CSlotFileNames::ShownAfterLoad(const QString &file)
{
    QString name = file;
    // Removes each occurrence, not just the ending: "a.spc" is shown as "a", and "x.SPC1.SPC" as
    // "x1".
    return name.remove(kSpc, Qt::CaseInsensitive);
}

QString CSlotFileNames::ShownAfterSave(const QString &file)
{
    QString name = file;
    return name.remove(kSpc, Qt::CaseSensitive);
}

QString CSlotFileNames::SeriesFile(const QString &name, int number)
{
    return name + QString::number(number) + kSpc;
}

QString CSlotFileNames::Join(const QString &folder, const QString &file)
{
    // A whole path typed names its file wherever the dialog stood.
    if (folder.isEmpty() || QDir::isAbsolutePath(file))
        return file;
    return folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
}

int FirstLoadSlot(int selection, int startNumber, int selectedIndex, int slotCount)
{
    if (slotCount <= 0)
        return -1;
    // Clamped while still 1-based, then made 0-based: with 16 slots, 0 gives slot 0 and 20 gives
    // slot 15.
    if (selection == 1)
        return qBound(1, startNumber, slotCount) - 1;
    if (selectedIndex < 0 || selectedIndex >= slotCount - 1)
        return 0;
    return selectedIndex + 1;
}

CSlotLoadWalk::CSlotLoadWalk(int startIndex, int slotCount, int stopSlot)
    : m_index(startIndex), m_position(startIndex + 1), m_count(slotCount), m_stop(stopSlot)
{
}

bool CSlotLoadWalk::Advance()
{
    // Tested before moving, so the slot at the stop position is still filled: a walk from slot 2
    // with stop 5 visits slots 2, 3 and 4, then ends.
    if (m_stop != 0 && m_position == m_stop)
        return false;
    ++m_position;
    if (++m_index < m_count)
        return true;
    if (m_stop != 0)
        return false;
    // Reached only with stop 0, so the walk goes round for as long as the caller has files.
    m_index = 0; // wraps round; the position keeps counting
    return m_count > 0;
}

COverwriteAnswers::EStep COverwriteAnswers::Next(bool exists) const
{
    if (!exists || m_answer == QMessageBox::YesToAll)
        return Write;
    // A stored Yes or No falls through to Ask, which limits those answers to one file.
    return m_answer == QMessageBox::NoToAll ? Skip : Ask;
}

bool COverwriteAnswers::Take(int button)
{
    m_answer = button;
    // Any other button, such as one from closing the box, counts as not writing.
    return button == QMessageBox::Yes || button == QMessageBox::YesToAll;
}

void FollowShownSlots(CSpectrum &average, const QList<CSpectrum *> &slotList)
{
    if (average.visible)
        average.SetAverageOf(slotList);
}

QString SeriesSaveSummary(int saved, int failed, const QString &failedList, int skipped,
                          const QString &skippedList)
{
    QString text;
    if (saved != 0)
        text += QCoreApplication::translate("MainWindow", "%1 Spectra saved sucessfully.\n")
                    .arg(saved);
    // Both values go into one arg call, so a "%1" inside a listed file name is not taken for a
    // placeholder.
    if (failed != 0)
        text += QCoreApplication::translate("MainWindow", "%1 Spectra failed to save:\n%2")
                    .arg(QString::number(failed), failedList);
    if (skipped != 0)
        text += QCoreApplication::translate("MainWindow", "%1 Spectra skipped:\n%2")
                    .arg(QString::number(skipped), skippedList);
    return text;
}

namespace {

// The file holds one whole line per pixel. The writer's commit does not
// see a flush that failed on close (a full disk, a file size limit) and
// reports a cut-off file as written; this catches it before the rename.
bool CompleteSpcFile(const QString &path, int pixelCount)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.readAll();
    // A line cut short lacks the final newline, and whole lines lost make the count differ from
    // the pixel count.
    return !text.isEmpty() && text.endsWith('\n') && text.count('\n') == pixelCount;
}

} // namespace

bool ReplaceSpcFile(const QString &path, CSpectrum *spectrum)
{
    if (!spectrum || path.isEmpty())
        return false;
    // Created in the target's own folder, so that the rename stays within one file system.
    QTemporaryFile temporary(path + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    const QString temporaryPath = temporary.fileName();
    temporary.close();
    const QString previousPath = spectrum->filePath;
    const QFileInfo target(path);
    // A temporary file is created for its owner alone, and the rename would carry that over to the
    // target. The target's own permissions are therefore put on it first, or read for all and
    // write for the owner when the target is new.
    const QFileDevice::Permissions permissions =
        target.exists() ? QFile::permissions(path)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner
                              | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // The temporary object keeps its name; the writer replaces its content.
    const bool written = WriteSpcFile(temporaryPath, spectrum)
                         && CompleteSpcFile(temporaryPath, spectrum->PixelCount())
                         && QFile::setPermissions(temporaryPath, permissions)
                         && std::rename(QFile::encodeName(temporaryPath).constData(),
                                        QFile::encodeName(path).constData())
                                == 0;
    // Each step runs only if the one before succeeded, so the target is untouched here; the
    // temporary file is removed when its object goes out of scope.
    if (!written) {
        spectrum->filePath = previousPath;
        return false;
    }
    temporary.setAutoRemove(false); // renamed: nothing left to remove
    spectrum->filePath = path;
    return true;
}
