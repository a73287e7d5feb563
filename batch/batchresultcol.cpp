#include "batch/batchresultcol.h"

#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>

namespace {

Q_LOGGING_CATEGORY(lcBatchResultCol, "zerak.batch.resultcol", QtInfoMsg)

// Division whose zero denominator gives 0 instead of inf or nan.
double ResultColShare(double numerator, double denominator)
{
    return denominator != 0.0 ? numerator / denominator : 0.0;
}

// "NA" for the limits of a record to which nothing was added.
QVariant ResultColLimit(double v)
{
    if (v == std::numeric_limits<double>::max() || v == -std::numeric_limits<double>::max())
        return QStringLiteral("NA");
    return v;
}

const char *const kResultColHeaders[CBatchResultCol::ColumnCount] = {
    "Type",      "Correction", "CounterSum", "AverageSum", "MinSum",   "MaxSum",       "StdDevSum",
    "Counter %", "Average %",  "Min %",      "Max %",      "StdDev %", "Overall\t%"};

} // namespace

void FileResult::SetValue(const QString &type, double value, bool active)
{
    FileEntry &e = entries[type];
    e.active = active;
    e.value = value;
}

void TypeStats::Add(double value, bool on)
{
    // Active when any value is: a measurement that puts the type in a group
    // reports it inactive, while another may count it on its own. Only
    // the active values go into the share, as the group carries the rest.
    if (on) {
        active = true;
        activeSum += value;
    }
    AddToRunningStats(values, value);
    AddToRunningStats(*this, value);
}

void FileResult::UpdatePercents()
{
    total = std::trunc(unlisted);
    for (const FileEntry &e : qAsConst(entries)) {
        if (e.active)
            total = std::trunc(total + e.value);
    }
    for (FileEntry &e : entries) {
        if (!e.active)
            e.percentage = 0.0;
        else
            e.percentage = asRead && e.hasRead ? e.read : ResultColShare(100.0 * e.value, total);
    }
}

CBatchResultCol::CBatchResultCol(QObject *parent) : QAbstractTableModel(parent) {}

int CBatchResultCol::rowCount(const QModelIndex &) const
{
    return m_sums.size();
}

int CBatchResultCol::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant CBatchResultCol::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return QString::number(section);
    if (section < 0 || section >= ColumnCount)
        return QVariant();
    return QString::fromLatin1(kResultColHeaders[section]);
}

QString CBatchResultCol::TypeAt(int row) const
{
    if (row < 0 || row >= m_sums.size())
        return QString();
    return std::next(m_sums.constBegin(), row).key();
}

double CBatchResultCol::Correction(const QString &type) const
{
    return m_corrections.value(type, 1.0);
}

QVariant CBatchResultCol::data(const QModelIndex &index, int role) const
{
    qCDebug(lcBatchResultCol).noquote()
        << QStringLiteral("row %1, col%2, role %3").arg(index.row()).arg(index.column()).arg(role);
    // The editor of a factor opens on the factor in force.
    const bool editFactor = role == Qt::EditRole && index.column() == ColCorrection;
    if (role != Qt::DisplayRole && role != Qt::CheckStateRole && !editFactor)
        return QVariant();
    if (!index.isValid() || index.row() >= m_sums.size())
        return QVariant();
    const auto it = std::next(m_sums.constBegin(), index.row());
    const QString &type = it.key();
    const TypeStats &s = it.value();
    if (role == Qt::CheckStateRole) {
        if (index.column() != ColType)
            return QVariant();
        return s.active ? Qt::Checked : Qt::Unchecked;
    }
    // A type added since the last Recalculate has no percent record yet:
    // its percentage columns show an empty record.
    const auto pit = m_percents.constFind(type);
    const TypeStats p = pit != m_percents.constEnd() ? pit.value() : TypeStats();
    switch (index.column()) {
    case ColType:
        return type;
    case ColCorrection:
        return Correction(type);
    case ColCounterSum:
        return s.sum;
    case ColAverageSum:
        return s.mean;
    case ColMinSum:
        return ResultColLimit(s.minimum);
    case ColMaxSum:
        return ResultColLimit(s.maximum);
    case ColStdDevSum:
        return s.stdDev;
    case ColCounterPercent:
        return p.sum;
    case ColAveragePercent:
        return p.mean;
    case ColMinPercent:
        return p.minimum;
    case ColMaxPercent:
        return p.maximum;
    case ColStdDevPercent:
        return p.stdDev;
    case ColOverall:
        return s.overall;
    default:
        return QStringLiteral("Row%1, Column%2").arg(index.row() + 1).arg(index.column() + 1);
    }
}

bool CBatchResultCol::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.row() < 0 || index.column() < 0 || index.model() != this)
        return false;
    const QString type = TypeAt(index.row());
    if (role == Qt::CheckStateRole) {
        if (type.isEmpty())
            return false;
        SetActive(type, value.toBool());
        Recalculate();
        emit dataChanged(index, this->index(index.row(), ColCorrection));
        return true;
    }
    if (role == Qt::EditRole) {
        if (type.isEmpty())
            return false;
        // A factor is a finite number of at least 0; anything else keeps the
        // factor in force.
        bool ok = false;
        const double x = value.toDouble(&ok) + 0.0;
        if (!ok || !std::isfinite(x) || x < 0.0)
            return false;
        // The same factor again stores nothing: a type without a factor
        // keeps none. One whose stored factor is unusable takes it, so that
        // it replaces that one.
        if (x == Correction(type) && !m_unusableCorrections.contains(type))
            return true;
        SetCorrection(type, x);
        Recalculate();
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        emit editCompleted(locale.toString(x, 'f', 4));
        return true;
    }
    return true;
}

Qt::ItemFlags CBatchResultCol::flags(const QModelIndex &index) const
{
    if (index.column() == ColType)
        return Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
    if (index.column() == ColCorrection)
        return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
    return QAbstractTableModel::flags(index);
}

void CBatchResultCol::AddValue(const QString &type, double value, bool active)
{
    if (value == 0.0)
        return;
    AddEntry(type, value, active, false, 0.0);
}

void CBatchResultCol::AddLine(const QString &type, double value, bool active, double percent)
{
    AddEntry(type, value, active, true, percent);
}

void CBatchResultCol::AddEntry(const QString &type, double value, bool active, bool listed,
                               double read)
{
    if (!m_notify) {
        AddQuietValue(type, value, active, listed, read);
        return;
    }
    FileResult &f = m_files[m_currentFile];
    f.SetValue(type, value, active);
    if (value != 0.0)
        f.entries[type].found = true;
    if (listed) {
        FileEntry &e = f.entries[type];
        e.hasRead = true;
        e.read = read;
    }
    if (value == 0.0) {
        const auto it = m_sums.find(type);
        if (active && it != m_sums.end())
            it.value().active = true;
        return;
    }
    TypeStats *s = nullptr;
    const auto it = m_sums.find(type);
    if (it != m_sums.end()) {
        s = &it.value();
    } else {
        const int row = int(std::distance(m_sums.begin(), m_sums.lowerBound(type)));
        beginInsertRows(QModelIndex(), row, row);
        m_sums.insert(type, TypeStats());
        endInsertRows();
        // Looked up again: a view's slot may have changed the model.
        s = &m_sums[type];
        s->active = false;
    }
    s->Add(value, active);
    emit dataChanged(QModelIndex(), QModelIndex());
}

void CBatchResultCol::AddQuietValue(const QString &type, double value, bool active, bool listed,
                                    double read)
{
    int index = 0;
    const auto it = m_quietTypeIndex.constFind(type);
    if (it != m_quietTypeIndex.constEnd()) {
        index = it.value();
    } else {
        index = m_quietTypes.size();
        m_quietTypes.append(type);
        m_quietTypeIndex.insert(type, index);
    }
    m_quietValues.append({index, m_currentFile, value, active, listed, read});
}

void CBatchResultCol::ApplyQuietValues()
{
    if (m_quietValues.isEmpty())
        return;
    // Each type's record is looked up once; the map is not shared after the
    // first lookup, so the records stay where they are.
    // A type with values of 0 only gets no row.
    const int typeCount = m_quietTypes.size();
    QVector<bool> counted(typeCount, false);
    for (const SQuietValue &v : qAsConst(m_quietValues)) {
        if (v.value != 0.0)
            counted[v.type] = true;
    }
    QVector<TypeStats *> sums(typeCount, nullptr);
    for (int i = 0; i < typeCount; ++i) {
        const QString &type = m_quietTypes.at(i);
        const bool fresh = !m_sums.contains(type);
        if (fresh && !counted.at(i))
            continue;
        sums[i] = &m_sums[type];
        if (fresh)
            sums[i]->active = false;
    }
    for (const SQuietValue &v : qAsConst(m_quietValues)) {
        TypeStats *s = sums.at(v.type);
        if (!s)
            continue;
        if (v.value != 0.0)
            s->Add(v.value, v.active);
        else if (v.active)
            s->active = true;
    }

    // The files: each run of values of one file goes into its entries in
    // key order, so a file without entries is built from its end.
    QVector<int> order(typeCount);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [this](int a, int b) { return m_quietTypes.at(a) < m_quietTypes.at(b); });
    QVector<int> rank(typeCount);
    for (int r = 0; r < typeCount; ++r)
        rank[order.at(r)] = r;
    QVector<int> run;
    const int count = m_quietValues.size();
    for (int begin = 0; begin < count;) {
        const int file = m_quietValues.at(begin).file;
        int end = begin + 1;
        while (end < count && m_quietValues.at(end).file == file)
            ++end;
        run.resize(end - begin);
        std::iota(run.begin(), run.end(), begin);
        std::stable_sort(run.begin(), run.end(), [this, &rank](int a, int b) {
            return rank.at(m_quietValues.at(a).type) < rank.at(m_quietValues.at(b).type);
        });
        FileResult &f = m_files[file];
        const bool fresh = f.entries.isEmpty();
        bool found = false;
        for (int k = 0; k < run.size(); ++k) {
            const SQuietValue &v = m_quietValues.at(run.at(k));
            found = found || v.value != 0.0;
            // A later value of a type replaces an earlier one.
            if (k + 1 < run.size() && m_quietValues.at(run.at(k + 1)).type == v.type)
                continue;
            const QString &type = m_quietTypes.at(v.type);
            FileEntry e;
            e.active = v.active;
            e.value = v.value;
            e.hasRead = v.listed;
            e.read = v.read;
            e.found = found;
            found = false;
            if (fresh) {
                f.entries.insert(f.entries.constEnd(), type, e);
            } else {
                // As SetValue: the share stays until the next Recalculate.
                FileEntry &kept = f.entries[type];
                e.percentage = kept.percentage;
                e.found = e.found || kept.found;
                kept = e;
            }
        }
        begin = end;
    }
    DropQuietValues();
}

void CBatchResultCol::DropQuietValues()
{
    m_quietValues.clear();
    m_quietTypes.clear();
    m_quietTypeIndex.clear();
}

void CBatchResultCol::AddUnlistedRow(double value, bool active)
{
    FileResult &f = m_files[m_currentFile];
    if (active)
        f.unlisted += value;
}

void CBatchResultCol::AddMeasurement()
{
    m_files[m_currentFile];
}

void CBatchResultCol::SetCurrentFile(int index)
{
    m_currentFile = index;
}

void CBatchResultCol::EmitWholeTableChanged()
{
    emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

void CBatchResultCol::SetUpdating(bool on)
{
    m_notify = on;
    if (on) {
        ApplyQuietValues();
        // Rows added while quiet: views learn the new row count.
        beginResetModel();
        endResetModel();
        EmitWholeTableChanged();
    }
}

void CBatchResultCol::SetMeasurements(const QMap<int, FileResult> &files,
                                      const QMap<QString, TypeStats> &sums)
{
    beginResetModel();
    DropQuietValues();
    m_files = files;
    m_sums = sums;
    m_percents.clear();
    endResetModel();
    EmitWholeTableChanged();
}

void CBatchResultCol::Clear()
{
    beginResetModel();
    DropQuietValues();
    m_files.clear();
    m_sums.clear();
    m_percents.clear();
    m_currentFile = 0;
    endResetModel();
}

void CBatchResultCol::Recalculate()
{
    ApplyQuietValues();
    Compute(m_files, m_sums, m_percents, m_corrections, false);
}

void CBatchResultCol::Compute(QMap<int, FileResult> &files, QMap<QString, TypeStats> &sums,
                              QMap<QString, TypeStats> &percents,
                              const QMap<QString, double> &corrections, bool wholeTotal)
{
    for (FileResult &f : files)
        f.UpdatePercents();
    const auto correction = [&corrections](const QString &type) {
        return corrections.value(type, 1.0);
    };
    double total = 0.0;
    const auto addToTotal = [&total, wholeTotal](double v) {
        if (!wholeTotal) {
            total += v;
            return;
        }
        total = std::trunc(total + (std::isfinite(v) ? v : 0.0));
        total = qBound(0.0, total, double(std::numeric_limits<quint32>::max()));
    };
    // The percent record of each active row, in row order (null for an
    // inactive one); the map is not shared after the first lookup.
    QVector<TypeStats *> rowPercents;
    rowPercents.reserve(sums.size());
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        const TypeStats &s = it.value();
        TypeStats &p = percents[it.key()];
        InitRunningStats(p);
        p.active = s.active;
        rowPercents.append(s.active ? &p : nullptr);
        if (s.active)
            addToTotal(correction(it.key()) * s.activeSum);
    }
    for (const FileResult &f : qAsConst(files)) {
        if (f.unlisted != 0.0)
            addToTotal(f.unlisted);
    }
    // Rows and entries share the key order: one walk per file. A file
    // without an entry for an active type gets an empty one: 0 % there.
    QVector<int> foundIn(sums.size(), 0);
    for (FileResult &f : files) {
        auto e = f.entries.begin();
        int row = 0;
        for (auto it = sums.constBegin(); it != sums.constEnd(); ++it, ++row) {
            const QString &type = it.key();
            // Keys read from one series mostly share their text: equal at once.
            const auto same = [&type](const QString &key) {
                return (key.constData() == type.constData() && key.size() == type.size())
                       || key == type;
            };
            while (e != f.entries.end() && e.key().constData() != type.constData()
                   && e.key() < type)
                ++e;
            const bool listed = e != f.entries.end() && same(e.key());
            if (listed && e.value().found)
                ++foundIn[row];
            TypeStats *p = rowPercents.at(row);
            if (!p)
                continue;
            if (!listed)
                e = f.entries.insert(e, type, FileEntry());
            const FileEntry &entry = e.value();
            // Inactive in a file where a group carries it: its share of that
            // file all the same, as the type is counted on its own elsewhere.
            AddToRunningStats(*p, entry.active ? entry.percentage
                                               : ResultColShare(100.0 * entry.value, f.total));
        }
    }
    const int measurements = files.size();
    int row = 0;
    for (auto it = sums.begin(); it != sums.end(); ++it, ++row) {
        TypeStats &s = it.value();
        static_cast<RunningStats &>(s) = s.values;
        for (int i = foundIn.at(row); i < measurements; ++i)
            AddToRunningStats(s, 0.0);
        s.overall =
            s.active ? ResultColShare(correction(it.key()) * s.activeSum * 100.0, total) : 0.0;
    }
}

void CBatchResultCol::SetActive(const QString &type, bool active)
{
    ApplyQuietValues();
    if (!m_sums.contains(type)) {
        beginResetModel();
        m_sums.insert(type, TypeStats());
        endResetModel();
    }
    TypeStats &s = m_sums[type];
    s.active = active;
    s.overall = 0.0;
    // The operator's tick counts every value, as every file's entry turns
    // active below. Unticking keeps the sum: a later active value adds to it.
    if (active)
        s.activeSum = s.values.sum;
    m_percents[type];
    for (FileResult &f : m_files) {
        FileEntry &e = f.entries[type];
        e.percentage = 0.0;
        e.active = active;
        // The file's totals change: its shares come from its counts now.
        f.asRead = false;
    }
}

void CBatchResultCol::SetCorrection(const QString &type, double factor)
{
    m_unusableCorrections.removeAll(type);
    m_corrections[type] = factor;
}

void CBatchResultCol::SetCorrections(const QMap<QString, double> &corrections,
                                     const QStringList &unusable)
{
    m_corrections = corrections;
    m_unusableCorrections = unusable;
    Recalculate();
    EmitWholeTableChanged();
}

void CBatchResultCol::GetCorrections(QMap<QString, double> &out) const
{
    out = m_corrections;
}
