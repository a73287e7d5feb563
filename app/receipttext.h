#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

// The working scan settings as the receipt and the report print them.
struct SReceiptSettings
{
    int scanSpeed = 0;
    int lowLightLimit = 0;
    int highLightLimit = 0;
    int scanValidation = 0;
    int lightDistance = 0;
    int signalQuality = 0;
    bool useSignalQuality = false;
    QString model;
    int areaWidth = 0; // of the working scan settings, in position units
    int areaHeight = 0;
    int xStep = 0;    // of the working scan settings (receipt)
    int mapXStep = 0; // of the result map's area (report)
};

// The texts of the two printed forms of a result: the receipt the device
// prints on its own printer (fixed-width lines, printf-style) and the
// tab-separated table and settings lines of the report the spectrum view
// lays out. Built from plain values, so it runs without a display; the
// window reads them from its result table and working scan settings.
// Numbers never follow the process locale.
class CReceiptText
{
public:
    // One row of the result table, from the top.
    struct SRow
    {
        bool hasButton = true; // the row's active button exists; the rows end at the first without
        bool active = false;   // that button is checked
        QString name;          // column 1
        QString counter;       // column 2, as shown
        double percent = 0.0;  // column 3
        QColor colour;         // background of the row's last item that has one
    };

    // Header texts of columns 1, 2 and 3; empty optional: the column has
    // no header item.
    using SHeaders = std::array<std::optional<QString>, 3>;

    using SSettings = SReceiptSettings;

    // Receipt parts; each ends with "\n" (the rows part is empty without rows).
    static QString Header(const SHeaders &headers);
    static QString Rows(const QVector<SRow> &rows);
    static QString DateLine(const QDateTime &now);
    static QString SettingsLines(const SSettings &settings);
    // header "|" rows "|" date "|" settings "|" remarks
    static QString Join(const QString &header, const QString &rows, const QString &date,
                        const QString &settings, const QString &remarks);

    // Report lines for QSpectrumWidget::PrintReport.
    static QStringList ReportTable(const SHeaders &headers, const QVector<SRow> &rows);
    static QStringList ReportSettings(const SSettings &settings);
};

// The remarks the operator entered last, offered again the next time: one
// for the receipt, one for the report and one for the keyboard's print
// request. They live for the process; Reset is for tests.
class CReportRemarks
{
public:
    static QString &Receipt();
    static QString &Report();
    static QString &ViaPc();
    static void Reset();
};
