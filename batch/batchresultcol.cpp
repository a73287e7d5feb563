#include "batch/batchresultcol.h"

#include <QLocale>
#include <QLoggingCategory>

#include <cmath>
#include <iterator>
#include <limits>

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

void FileResult::UpdatePercents()
{
    total = 0.0;
    for (const FileEntry &e : qAsConst(entries)) {
        if (e.active)
            total = std::trunc(total + e.value);
    }
    for (FileEntry &e : entries)
        e.percentage = e.active ? ResultColShare(100.0 * e.value, total) : 0.0;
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
    if (role != Qt::DisplayRole && role != Qt::CheckStateRole)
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
        const double x = value.toDouble();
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
    const bool newRow = !m_sums.contains(type);
    m_files[m_currentFile].SetValue(type, value, active);
    if (newRow && m_notify) {
        const int row = int(std::distance(m_sums.begin(), m_sums.lowerBound(type)));
        beginInsertRows(QModelIndex(), row, row);
        m_sums.insert(type, TypeStats());
        endInsertRows();
    }
    TypeStats &s = m_sums[type];
    s.active = active;
    AddToRunningStats(s, value);
    if (m_notify)
        emit dataChanged(QModelIndex(), QModelIndex());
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
        // Rows added while quiet: views learn the new row count.
        beginResetModel();
        endResetModel();
        EmitWholeTableChanged();
    }
}

void CBatchResultCol::Clear()
{
    beginResetModel();
    m_files.clear();
    m_sums.clear();
    m_percents.clear();
    m_currentFile = 0;
    endResetModel();
}

void CBatchResultCol::Recalculate()
{
    for (FileResult &f : m_files)
        f.UpdatePercents();
    double total = 0.0;
    for (auto it = m_sums.constBegin(); it != m_sums.constEnd(); ++it) {
        const TypeStats &s = it.value();
        TypeStats &p = m_percents[it.key()];
        InitRunningStats(p);
        p.active = s.active;
        if (!s.active)
            continue;
        for (FileResult &f : m_files)
            AddToRunningStats(p, f.entries[it.key()].percentage);
        total += Correction(it.key()) * s.sum;
    }
    for (auto it = m_sums.begin(); it != m_sums.end(); ++it) {
        TypeStats &s = it.value();
        s.overall = s.active ? ResultColShare(Correction(it.key()) * s.sum * 100.0, total) : 0.0;
    }
}

void CBatchResultCol::SetActive(const QString &type, bool active)
{
    if (!m_sums.contains(type)) {
        beginResetModel();
        m_sums.insert(type, TypeStats());
        endResetModel();
    }
    TypeStats &s = m_sums[type];
    s.active = active;
    s.overall = 0.0;
    m_percents[type];
    for (FileResult &f : m_files) {
        FileEntry &e = f.entries[type];
        e.percentage = 0.0;
        e.active = active;
    }
}

void CBatchResultCol::SetCorrection(const QString &type, double factor)
{
    m_corrections[type] = factor;
}

void CBatchResultCol::SetCorrections(const QMap<QString, double> &corrections)
{
    m_corrections = corrections;
    Recalculate();
    EmitWholeTableChanged();
}

void CBatchResultCol::GetCorrections(QMap<QString, double> &out) const
{
    out = m_corrections;
}
