#pragma once

#include "batch/runningstats.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

// Per-type record of the result model: the statistics of the values (or
// per-file percentages) of one material type, whether the type takes part
// in the shares, and its share of all active types in percent.
struct TypeStats : RunningStats
{
    TypeStats() { InitRunningStats(*this); }
    bool active = true;
    double overall = 0.0;
    // What the share counts: the values added as active, all of them once
    // the operator ticked the type (which makes every file's entry active).
    double activeSum = 0.0;
};

// One type in one measurement.
struct FileEntry
{
    double percentage = 0.0;
    bool active = false;
    double value = 0.0;
    // Named by the measurement's own line (see AddLine), and the share that
    // line gives when it has one.
    bool listed = false;
    bool hasRead = false;
    double read = 0.0;
};

// One measurement of the series.
struct FileResult
{
    QMap<QString, FileEntry> entries;
    // The sum of the active entries' values, cut to a whole number after each
    // addition. Held as a double: a count beyond the int range must not
    // overflow.
    double total = 0.0;

    // An exported file lists every type it counted: a type it leaves out
    // has no share there, rather than 0 %.
    bool exported = false;
    // No tick changed since the file was read: its active lines keep the
    // shares they give.
    bool asRead = true;

    // A second value for a type replaces the first.
    void SetValue(const QString &type, double value, bool active);
    // An active entry's share of the total of the active values, or the
    // share its line gives while the file is as read; 0 for an inactive one
    // (Recalculate counts a group member at its share of that total). A
    // total of 0 gives 0 %.
    void UpdatePercents();
};

// The values a series of measurements reports per material type, with
// per-type statistics as a table of 13 columns. Filled by the batch run
// (run counts per job) and by the CSV merge (one value per data line);
// shown by the statistics window. Rows are the types in QString order.
class CBatchResultCol : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ColType = 0,
        ColCorrection,
        ColCounterSum,
        ColAverageSum,
        ColMinSum,
        ColMaxSum,
        ColStdDevSum,
        ColCounterPercent,
        ColAveragePercent,
        ColMinPercent,
        ColMaxPercent,
        ColStdDevPercent,
        ColOverall,
        ColumnCount
    };

    explicit CBatchResultCol(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A value of 0 is ignored: the model collects found materials only.
    // A type is active once any of its values is, and its share counts its
    // active values. Percentages and shares wait for Recalculate.
    void AddValue(const QString &type, double value, bool active);
    // One line of an exported file: as AddValue, with the line's own share
    // (used while no tick changes the file); a value of 0 adds no value
    // but its share still counts, and marks a row already there active.
    // The file then leaves out of a type's percentages whatever it does not
    // list.
    void AddLine(const QString &type, double value, bool active, double percent);
    void SetCurrentFile(int index);
    int CurrentFile() const { return m_currentFile; }
    // Off: AddValue stays quiet and only collects the values; the table,
    // Files() and Sums() take them in one pass when updating is switched on
    // again (or Recalculate or SetActive runs), as if added one by one.
    // On: the whole table is announced changed.
    void SetUpdating(bool on);
    // Forgets files and statistics; the correction factors stay.
    void Clear();
    void Recalculate();
    void SetActive(const QString &type, bool active);
    void SetCorrection(const QString &type, double factor);
    void SetCorrections(const QMap<QString, double> &corrections);
    void GetCorrections(QMap<QString, double> &out) const;
    // 1.0 for a type without a stored factor.
    double Correction(const QString &type) const;

    const QMap<int, FileResult> &Files() const { return m_files; }
    const QMap<QString, TypeStats> &Sums() const { return m_sums; }
    const QMap<QString, TypeStats> &Percents() const { return m_percents; }
    // The type of a row; empty outside the table.
    QString TypeAt(int row) const;

signals:
    void editCompleted(const QString &text);

private:
    // One value collected while quiet: an index into m_quietTypes and the
    // file it was added to.
    struct SQuietValue
    {
        int type;
        int file;
        double value;
        bool active;
        bool listed;
        double read;
    };

    void EmitWholeTableChanged();
    static void AddToSums(TypeStats &s, double value, bool active);
    void AddQuietValue(const QString &type, double value, bool active, bool listed, double read);
    void AddEntry(const QString &type, double value, bool active, bool listed, double read);
    void ApplyQuietValues();
    void DropQuietValues();

    QMap<int, FileResult> m_files;
    QMap<QString, TypeStats> m_sums;
    QMap<QString, TypeStats> m_percents;
    QMap<QString, double> m_corrections;
    int m_currentFile = 0;
    bool m_notify = true;
    // Filled while quiet, in the order of arrival.
    QVector<QString> m_quietTypes;
    QHash<QString, int> m_quietTypeIndex;
    QVector<SQuietValue> m_quietValues;
};
