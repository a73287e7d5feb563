#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

// The rules of saving a measurement that need no window: the automatic
// name, when the operator is asked before an unsaved measurement is
// replaced, the copy of a recording, and the size and writing of the
// result picture. Paths join with "/". The names of a batch run's files
// are CBatchNames' (batch/batchnames.h).
class CMeasurementFiles
{
public:
    // Pattern used when "autosave_filename" is empty.
    static const QString kDefaultPattern; // "{n}-{d}-{t}"

    // Width of the result table beside the map in the result picture.
    static constexpr int kTableWidth = 375;
    // The result picture is at most this large (map part; the table adds
    // kTableWidth). The map area comes from the device and CResultMap lets
    // it grow to 4096 columns by 65536 units, which would ask for images of
    // 40960 x 6553 pixels (about 1 GiB each, three of them). A full table at
    // the finest line step is about 490 columns (4,900 pixels) by 8,830
    // units (883 pixels), so these bounds keep every real area at full
    // size and the three images together near 150 MB; a larger area is
    // drawn scaled down into them.
    static constexpr int kMaxPictureWidth = 6000;
    static constexpr int kMaxPictureHeight = 3000;

    enum class ESave {
        NoSource,  // nothing to save: no recording file
        Cancelled, // no target (the dialog was cancelled)
        SameFile,  // the target is the source itself: nothing to copy
        Copy,
    };

    // The automatic name without suffix: folder + "/" + pattern, with every
    // "{n}", "{d}" and "{t}" (matching case, in both parts) replaced by the
    // template name and the start's date ("yyyy-MM-dd") and time ("hh-mm").
    // Path separators inside these values become "_", so a name never
    // leaves the folder. An empty folder is the data folder, a relative one
    // lies under it; without a data folder either is empty, as nothing may
    // be saved relative to the working folder or at a root.
    static QString AutoSaveBase(const QString &folder, const QString &pattern,
                                const QString &dataFolder, const QString &templateName,
                                const QString &date, const QString &time);

    // Highest counter tried before FreeAutoSaveBase gives up.
    static constexpr int kMaxAutoSaveCounter = 9999;

    // The automatic name never replaces an earlier measurement: base while
    // neither base + ".msr" nor base + ".png" exists, else the first of
    // base + "-2", "-3", ... for which neither exists, one counter for both
    // files. A name whose ".msr" is the source itself is the measurement's
    // own and is kept, unless it is the working recording: the next run
    // would replace it. Empty when every counter is taken.
    static QString FreeAutoSaveBase(const QString &base, const QString &source,
                                    const QString &working = QString());

    static ESave DecideSave(const QString &source, const QString &target);
    // Both name one existing file (also through links).
    static bool SameFile(const QString &a, const QString &b);
    // SameFile, or one path once cleaned and made absolute (a file that
    // does not exist yet).
    static bool SamePlace(const QString &a, const QString &b);

    // Marks the copies a save writes beside its target: "." + the target's
    // name + this mark + six letters or digits.
    static const QString kSaveMark; // ".saving."
    // Removes from folder the copies that saves began and never finished
    // (the program ended meanwhile): files of this user named as such
    // copies whose save no longer writes them. Nothing else is touched.
    // Answers how many were removed.
    static int RemoveSaveLeftovers(const QString &folder);

    // Replaces target with a byte copy of source. The copy is written
    // beside target first and then renamed over it, so a failed copy leaves
    // an existing target as it was; leftovers of earlier saves there go
    // first. The file operations go through
    // CFileOps. *error says why it failed. The copy holds the bytes source
    // had when it began (a recording that grows meanwhile adds whole
    // records behind them); step, when set, is told its progress between
    // pieces and stops it by answering false ("cancelled"): target stays.
    static bool CopyReplacing(const QString &source, const QString &target, QString *error,
                              const std::function<bool(qint64 done, qint64 total)> &step = {});
    // From this size on a save takes long enough to show its progress.
    static constexpr qint64 kSaveProgressBytes = 8 << 20;

    // Map part of the result picture for an area of columnCount columns and
    // y from yLow to yHigh: at least 800 x 600, at most the bounds above.
    static QSize PictureMapSize(int columnCount, int yLow, int yHigh);

    // Writes the image in the format of the path's suffix, beside the path
    // first and then renamed over it. A null image writes nothing.
    static bool SaveImage(const QImage &image, const QString &path, QString *error);
};
