#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The working scan settings: a template sets them, the device is sent
// them at a start, and each measured spectrum is judged by them.
struct SScanSettings
{
    int validation = 2; // spectra of one material in a row before one counts
    int speed = 0;
    int spare = 0;
    int lowLightLimit = 20;
    int highLightLimit = 300;
    int lightDistance = 150;
    int signalQuality = 60;
    int useSignalQuality = 0;
    int areaWidth = 489;
    int areaHeight = 324;
    int xStep = 3;
};

// Where the device reported its scanner's calibration positions.
struct SScannerPositions
{
    qint32 u1 = 0, u2 = 0, u3 = 0, u4 = 0;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool second = false;
};

// What names a run in its files: the template it was started with and when
// it began.
struct SRunStamp
{
    QString templateName;
    QString time; // "hh-mm"
    QString date; // "yyyy-MM-dd"
    // Stamped when the window asked the device for the run; the run's start
    // report keeps it. A start never reported (a link lost, a job given up
    // on) leaves it to the next run to stamp itself.
    bool asked = false;

    static SRunStamp At(const QString &templateName, const QDateTime &when, bool asked)
    {
        return {templateName, when.toString(QStringLiteral("hh-mm")),
                when.toString(QStringLiteral("yyyy-MM-dd")), asked};
    }
    // The device reported a run's start: one the window asked for keeps the
    // stamp of the ask; any other (the device's own key) is stamped now with
    // the template in force.
    void Began(const QString &templateInForce, const QDateTime &when)
    {
        if (!asked)
            *this = At(templateInForce, when, false);
        asked = false;
    }
};
