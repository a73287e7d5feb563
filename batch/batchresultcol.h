#pragma once

#include "batch/runningstats.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Per-type record of the result model: the statistics of the values (or
// per-file percentages) of one material type, whether the type takes part
// in the shares, and its share of all active types in percent.
struct TypeStats : RunningStats
{
    TypeStats()
    {
        InitRunningStats(*this);
        InitRunningStats(values);
    }
    // A non-zero value found for the type; active: it counts in the share.
    void Add(double value, bool active);

    bool active = true;
    double overall = 0.0;
    // What the share counts: the values added as active, all of them once
    // the operator ticked the type (which makes every file's entry active).
    double activeSum = 0.0;
    // The values as added; the record itself adds a 0 for each measurement
    // that found none (see CBatchResultCol::Compute).
    RunningStats values;
};

// One type in one measurement.
struct FileEntry
{
    double percentage = 0.0;
    bool active = false;
    double value = 0.0;
    // The share the measurement's own line gives (see AddLine).
    bool hasRead = false;
    double read = 0.0;
    // A non-zero value was added for the type in this measurement.
    bool found = false;
};

// One measurement of the series.
struct FileResult
{
    QMap<QString, FileEntry> entries;
    // The sum of the active entries' values, cut to a whole number after each
    // addition. Held as a double: a count beyond the int range must not
    // overflow.
    double total = 0.0;
    // The active counts of rows that are in no entry (a row the collection
    // does not take into its table): they count in the total all the same,
    // so that no share is taken of a part of the measurement.
    double unlisted = 0.0;

    // No tick changed since the file was read: its active lines keep the
    // shares they give.
    bool asRead = true;

    // A second value for a type replaces the first.
    void SetValue(const QString &type, double value, bool active);
    // An active entry's share of the total of the active values (and of the
    // unlisted ones), or the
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
    void AddLine(const QString &type, double value, bool active, double percent);
    // A row of the current file that has no type in the table: its value
    // counts in the file's total (and in the whole total) when active.
    void AddUnlistedRow(double value, bool active);
    // The current file is a measurement of the series also when it found
    // nothing: it counts with 0 for every type.
    void AddMeasurement();
    void SetCurrentFile(int index);
    int CurrentFile() const { return m_currentFile; }
    // Off: AddValue stays quiet and only collects the values; the table,
    // Files() and Sums() take them in one pass when updating is switched on
    // again (or Recalculate or SetActive runs), as if added one by one.
    // On: the whole table is announced changed.
    void SetUpdating(bool on);
    // In place of the measurements and rows: files by their index, and the
    // record of each type with a value that is not 0, as AddLine would have
    // filled both from the files' lines (see CCsvMerge::FillModel). Views
    // learn of the whole table; percentages and shares wait for
    // Recalculate.
    void SetMeasurements(const QMap<int, FileResult> &files, const QMap<QString, TypeStats> &sums);
    // Forgets files and statistics; the correction factors stay.
    void Clear();
    void Recalculate();
    void SetActive(const QString &type, bool active);
    void SetCorrection(const QString &type, double factor);
    // unusable: the types whose stored factor could not be used (factor 1
    // applies); a factor set for one is kept even when it equals the one
    // in force, so that it is stored in its place.
    void SetCorrections(const QMap<QString, double> &corrections,
                        const QStringList &unusable = QStringList());
    void GetCorrections(QMap<QString, double> &out) const;
    // 1.0 for a type without a stored factor.
    double Correction(const QString &type) const;

    // The one rule of the statistics, for the table, its print and the
    // statistics files. Every measurement in files counts for every type of
    // sums: the value statistics take the type's values and a 0 for each
    // measurement that found none; the percentage statistics of an active
    // type take its share of each measurement, 0 where the measurement does
    // not name it. The overall share of an active type is its corrected
    // active values over those of all active types and the files' unlisted
    // rows; wholeTotal cuts that total to a whole unsigned 32-bit count
    // after each addition, as the statistics file counts it.
    static void Compute(QMap<int, FileResult> &files, QMap<QString, TypeStats> &sums,
                        QMap<QString, TypeStats> &percents,
                        const QMap<QString, double> &corrections, bool wholeTotal);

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
    void AddQuietValue(const QString &type, double value, bool active, bool listed, double read);
    void AddEntry(const QString &type, double value, bool active, bool listed, double read);
    void ApplyQuietValues();
    void DropQuietValues();

    QMap<int, FileResult> m_files;
    QMap<QString, TypeStats> m_sums;
    QMap<QString, TypeStats> m_percents;
    QMap<QString, double> m_corrections;
    QStringList m_unusableCorrections;
    int m_currentFile = 0;
    bool m_notify = true;
    // Filled while quiet, in the order of arrival.
    QVector<QString> m_quietTypes;
    QHash<QString, int> m_quietTypeIndex;
    QVector<SQuietValue> m_quietValues;
};
