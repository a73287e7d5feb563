// Reader of measurement CSV files in the collection merge. The first byte
// picks the options and the locale, the rest is one input file. Besides not
// crashing: every statistics line has its 13 fields with finite numbers,
// every table line has the fields the options ask for, an input that is
// not merged (none to read, or cut short) leaves nothing behind, the other
// locale reads the same, and merging the collection table again gives the
// same table and the same statistics.
#include "batch/batchresultcol.h"
#include "batch/csvmerge.h"

#include <QBuffer>
#include <QTextStream>
#include <QtGlobal>
#include <cstdint>
#include <cstdlib>

namespace {

void FuzzCsvMergeQuiet(QtMsgType, const QMessageLogContext &, const QString &) {}

QByteArray FuzzCsvMergeEncode(const QString &text)
{
    QByteArray bytes;
    QTextStream out(&bytes, QIODevice::WriteOnly);
    out << text;
    out.flush();
    return bytes;
}

CCsvMerge FuzzCsvMergeRead(const QByteArray &bytes, const SCsvMergeOptions &options,
                           const QLocale &locale, CBatchResultCol *model, bool *merged,
                           int *dropped = nullptr)
{
    CCsvMerge merge(options, locale);
    QBuffer in;
    in.setData(bytes);
    in.open(QIODevice::ReadOnly);
    SCsvFileRead read;
    if (!merge.AddFile(&in, &read).isEmpty())
        abort();
    *merged = read.merged;
    if (dropped)
        *dropped = read.dropped;
    // A file left out is left out for one reason, and never merged.
    if (int(read.cutShort) + int(read.unreadLine) + int(read.severalMeasurements) > 1
        || ((read.cutShort || read.unreadLine || read.severalMeasurements) && read.merged))
        abort();
    if (model)
        merge.FillModel(model);
    merge.ComputeOverall();
    return merge;
}

bool FuzzCsvMergeIsNumber(const QString &field)
{
    return !field.contains(QLatin1String("nan")) && !field.contains(QLatin1String("inf"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // The model reports every read on the debug stream.
    qInstallMessageHandler(FuzzCsvMergeQuiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    SCsvMergeOptions options;
    options.includeHeader = data[0] & 1;
    options.firstHeaderOnly = data[0] & 2;
    options.includeActive = data[0] & 4;
    const QLocale german = CCsvMerge::ReadLocale(QLocale(QLocale::German));
    const QLocale c = CCsvMerge::ReadLocale(QLocale::c());
    const QLocale &locale = (data[0] & 8) ? german : c;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));

    CBatchResultCol model;
    bool merged = false;
    int dropped = 0;
    const CCsvMerge merge = FuzzCsvMergeRead(bytes, options, locale, &model, &merged, &dropped);
    model.Recalculate();
    for (int row = 0; row < model.rowCount(); ++row)
        for (int col = 0; col < model.columnCount(); ++col)
            model.data(model.index(row, col));

    const QStringList stats = merge.StatsText().split(QLatin1Char('\n'));
    // Header, one line per type, the empty rest after the last line end.
    if (stats.size() != merge.Stats().size() + 2 || !stats.last().isEmpty())
        abort();
    for (int i = 1; i + 1 < stats.size(); ++i) {
        const QStringList fields = stats.at(i).split(QLatin1Char(';'));
        if (fields.size() != 13)
            abort();
        for (int f = 1; f < fields.size(); ++f)
            if (!FuzzCsvMergeIsNumber(fields.at(f)))
                abort();
    }

    // Numbers read alike in every locale: the same table and records.
    bool otherMerged = false;
    const CCsvMerge other =
        FuzzCsvMergeRead(bytes, options, (data[0] & 8) ? c : german, nullptr, &otherMerged);
    if (otherMerged != merged || other.Table() != merge.Table()
        || other.Stats().keys() != merge.Stats().keys())
        abort();
    for (auto it = merge.Stats().cbegin(); it != merge.Stats().cend(); ++it) {
        const MergeStats &o = other.Stats().value(it.key());
        if (o.counters.sum != it->counters.sum || o.active != it->active)
            abort();
    }

    if (!merged) {
        if (!merge.Table().isEmpty() || !merge.Stats().isEmpty() || model.rowCount() != 0)
            abort();
        return 0;
    }
    const QStringList table = merge.Table().split(QLatin1Char('\n'));
    if (table.size() < 2 || !table.at(table.size() - 1).isEmpty()
        || !table.at(table.size() - 2).isEmpty())
        abort();
    const int fieldCount = options.includeActive ? 4 : 3;
    for (int i = 0; i + 2 < table.size(); ++i)
        if (table.at(i).split(QLatin1Char(';')).size() != fieldCount)
            abort();

    // The table is read back line for line: nothing is left to clean, and
    // its rows give their total. A row left out of the table may still
    // count in its file's total, so this holds when no line was left out.
    if (options.includeActive && options.firstHeaderOnly && dropped == 0) {
        bool againMerged = false;
        const CCsvMerge again = FuzzCsvMergeRead(FuzzCsvMergeEncode(merge.Table()), options,
                                                 locale, nullptr, &againMerged);
        if (!againMerged || again.Table() != merge.Table()
            || again.StatsText() != merge.StatsText())
            abort();
    }
    return 0;
}
