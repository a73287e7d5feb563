#pragma once

#include "link/packagereader.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <variant>

class CSpectrum;
class QDateTime;

// Package types of the device protocol.
enum DevicePackageType : qint32 {
    VSK_PKG_NONE = 0,
    VSK_PKG_DISCOVER = 1,
    VSK_PKG_DISCOVER_ANSWER = 2,
    VSK_PKG_DISCOVER_CONFIRM = 3,
    VSK_PKG_CONNECTED = 4,
    VSK_PKG_STATUS = 5,
    VSK_PKG_SPECTRUM = 6,
    VSK_PKG_INFO_LABEL = 7,
    VSK_PKG_REMOTE_PRINT = 8,
    VSK_PKG_INIT_FILE_REQUEST = 9,
    VSK_PKG_INIT_FILE = 10,
    VSK_PKG_RESERVED_11 = 11,
    VSK_PKG_SCREEN_CAPTURE_REQUEST = 12,
    VSK_PKG_SCREEN_CAPTURE = 13,
    VSK_PKG_VERSION_REQUEST = 16,
    VSK_PKG_VERSION = 17,
    VSK_PKG_CALIBRATE = 18,
    VSK_PKG_LABELS_REFRESH = 19,
    VSK_PKG_SELECT_NET = 20,
    VSK_PKG_DETECTOR = 21,
    VSK_PKG_CALIBRATION_STARTED = 22,
    VSK_PKG_CALIBRATION_ENDED = 23,
    VSK_PKG_SESSION_REQUEST = 24, // request sent at connection
    VSK_PKG_DETECTORS = 25,
    VSK_PKG_RESERVED_26 = 26,
    VSK_PKG_START_MEASURE = 27,
    VSK_PKG_FINISH_MEASURE = 28,
    VSK_PKG_DEVICE_CONTROL = 29,
    VSK_PKG_MAP_POSITION = 30,
    VSK_PKG_UISYNC = 31,
    VSK_PKG_DEVICE_NOTICE = 32, // sent by the device, header only
    VSK_PKG_GO_HOME_QUESTION = 33,
    VSK_PKG_MEASURE_STARTED = 34,
    VSK_PKG_AREA_CHECK_STARTED = 35,
    VSK_PKG_AREA_CHECK_FINISHED = 36,
    VSK_PKG_COMMAND = 37,
    VSK_PKG_SET_CLOCK = 38,
    VSK_PKG_MEASURE_PAUSED = 39,
    VSK_PKG_MEASURE_CONTINUED = 40,
    VSK_PKG_ANALYSE_ON_DESKTOP = 41,
    VSK_PKG_SCAN_PARAMETERS = 42,
    VSK_PKG_SCANNER_POSITIONS = 43,
    VSK_PKG_WARMUP_STARTED = 44,
    VSK_PKG_WARMUP_FINISHED = 45,
    VSK_PKG_RECALIBRATE_AT_HOME = 46,
    VSK_PKG_SP_SOUND = 47,
    VSK_PKG_TEST_MODE = 48,
    VSK_PKG_LAST = 48,
};

// Commands of VSK_PKG_DEVICE_CONTROL (in b).
enum DeviceControlCommand : qint32 {
    VSK_CTRL_GO_HOME = 1,
    VSK_CTRL_START = 2, // value 1 start, 0 stop
    VSK_CTRL_STOP = 3,
    VSK_CTRL_REFRESH = 4,
    VSK_CTRL_PRINT_RECEIPT = 5, // text: receipt lines
    VSK_CTRL_POWER_OFF = 6,
    VSK_CTRL_ENABLE_MOTOR = 7,
    VSK_CTRL_AREA = 8, // value 0 check the scan area, 1 next area-check step
    VSK_CTRL_SCANNING = 9,
    VSK_CTRL_LASER = 10,
    VSK_CTRL_SET_WARMUP_TIME = 11,
    VSK_CTRL_SET_COOLDOWN_TIME = 12,
    VSK_CTRL_SET_BLINK_PERIOD = 13,
    VSK_CTRL_WARMUP_TIME = 14,
    VSK_CTRL_COOLDOWN_TIME = 15,
    VSK_CTRL_BLINK_PERIOD = 16,
    VSK_CTRL_CONNECTED = 17,
    VSK_CTRL_CANCEL_WARMUP = 18,
    VSK_CTRL_TEST_MODE = 19,
};

// Kinds of VSK_PKG_SPECTRUM (in b).
enum SpectrumKind : qint32 {
    VSK_SPEC_MEASURED = 0,
    VSK_SPEC_LIVE = 1,
    VSK_SPEC_FACTORY_REFERENCE = 2, // reference of the ORG.DAT pair
    VSK_SPEC_CURRENT_REFERENCE = 3, // reference of the REF.DAT pair
    VSK_SPEC_MEASURED_TARGET = 4,
};

// Operations of VSK_PKG_UISYNC (in b).
enum UiSyncOperation : qint32 {
    VSK_UI_SHOW = 1,
    VSK_UI_HIDE = 2,
    VSK_UI_CHECK = 3,
    VSK_UI_UNCHECK = 4,
    VSK_UI_TRIGGER = 5,
};

// Operations of VSK_PKG_INFO_LABEL (in b): 0..2 set the text.
enum InfoLabelOperation : qint32 {
    VSK_LABEL_SET_TEXT = 0,
    VSK_LABEL_SHOW = 3,
    VSK_LABEL_HIDE = 4,
};

// int32 reserved (0), text, int8 has-data, byte array when has-data is 1.
struct FilePayload
{
    QString text;
    bool hasData = false;
    QByteArray data;
};

struct DeviceControlPayload
{
    qint32 value = 0;
    QString text;
};

struct InfoLabelPayload
{
    qint32 id = 0;
    qint32 repaint = 0; // 0 or 1 as sent
    qint32 timeoutMs = 0;
    QString text;
};

struct UiSyncPayload
{
    QString name;
};

// The seven int32 in front of a measured or live spectrum.
struct SpectrumPosition
{
    qint32 materialId = 0;
    qint32 colour = 0; // RGB
    qint32 unused = 0;
    qint32 measureIndex = 0;
    qint32 yFrom = 0;
    qint32 yTo = 0;
    qint32 xColumn = 0;
};

// The spectrum is kept in its data-stream form (12 bytes a pixel); the
// receiver reads it into the record it chooses.
struct SpectrumPayload
{
    bool hasPosition = false;
    SpectrumPosition position;
    int pixelCount = 0;
    QByteArray pixels;

    // Reads the pixels into the spectrum, which must have the same pixel count.
    bool ReadInto(CSpectrum &spectrum) const;
};

struct StartMeasurePayload
{
    qint32 firstColumn = 0;  // P1
    qint32 yLow = 0;         // P2
    qint32 columns = 0;      // P3
    qint32 yHigh = 0;        // P4
    qint32 columnStep = 0;   // P5
    qint32 referenceRaw = 0; // P6: raw reference level at the intensity pixel
    qint32 intensityPixel = 0;
    qint32 scanSpeed = 0;
};

struct MapPositionPayload
{
    qint32 x = 0;
    qint32 y = 0;
    qint32 mode = 0;
};

// The template values; the defaults are the template's.
struct ScanParametersPayload
{
    qint32 recalX = 6;
    qint32 recalY = 6;
    qint32 startX = 6;
    qint32 startY = 6;
    qint32 endX = 495;
    qint32 endY = 330;
    qint32 scanSpeed = 3;
    qint32 stepX = 3;
};

struct ScannerPositionsPayload
{
    qint32 u1 = 0;
    qint32 u2 = 0;
    double x1 = 0.0;
    double y1 = 0.0;
    qint32 u3 = 0;
    qint32 u4 = 0;
    double x2 = 0.0;
    double y2 = 0.0;
};

struct RecalPositionPayload
{
    qint32 x = 0;
    qint32 y = 0;
};

// One package of the device protocol: int32 type, a, b, then the payload
// whose layout the type decides.
class DevicePackage
{
public:
    enum Layout {
        NoLayout, // not a package type of the protocol
        HeaderOnly,
        File,
        DeviceControl,
        InfoLabel,
        UiSync,
        Spectrum,
        StartMeasure,
        MapPosition,
        ScanParameters,
        ScannerPositions,
        RecalPosition,
    };

    enum ReadStatus {
        ReadOk,
        ReadUnknownType, // header read; the type has no layout
        ReadMalformed,   // truncated, or a count or text the bytes cannot hold
    };

    using Payload =
        std::variant<std::monostate, FilePayload, DeviceControlPayload, InfoLabelPayload,
                     UiSyncPayload, SpectrumPayload, StartMeasurePayload, MapPositionPayload,
                     ScanParametersPayload, ScannerPositionsPayload, RecalPositionPayload>;

    static constexpr int kHeaderSize = 12;
    static constexpr int kSpectrumPixelBytes = 12;
    static constexpr int kDefaultPixelCount = 32;

    qint32 type = VSK_PKG_NONE;
    qint32 a = 0;
    qint32 b = 0;
    Payload payload;

    static Layout LayoutOf(qint32 type);

    // Header and payload as the data stream writes them.
    QByteArray Compose() const;

    // Reads one package. pixelCount is the spectrum size both ends agree
    // on; the spectrum form carries no count of its own.
    static ReadStatus Read(CPackageReader &in, DevicePackage &out,
                           int pixelCount = kDefaultPixelCount);
    // The payload of the layout alone, after a header already read.
    static Payload ReadPayload(CPackageReader &in, qint32 type, qint32 b,
                               int pixelCount = kDefaultPixelCount);

    // Composers, one per kind of writer.
    static QByteArray Request(qint32 type, qint32 argument = 0);
    static QByteArray FilePackage(qint32 type, qint32 argument, const QString &text,
                                  const QByteArray *data = nullptr);
    static QByteArray DeviceControlPackage(qint32 command, qint32 value, const QString &text);
    static QByteArray InfoLabelPackage(qint32 operation, qint32 id, const QString &text,
                                       bool repaint, qint32 timeoutMs);
    // a carries the value, or -1 without one.
    static QByteArray UiSyncPackage(const QString &name, bool hasValue, qint32 value,
                                    qint32 operation = VSK_UI_TRIGGER);
    static QByteArray StatusPackage(bool flag);
    static QByteArray StartMeasurePackage(const StartMeasurePayload &p, bool flag);
    static QByteArray FinishMeasurePackage(bool finished, bool recalibration);
    static QByteArray MapPositionPackage(qint32 x, qint32 y, qint32 mode);
    static QByteArray ScanParametersPackage(const ScanParametersPayload &p);
    static QByteArray RecalibrateAtHomePackage(qint32 x, qint32 y);
    static QByteArray ScannerPositionsPackage(const ScannerPositionsPayload &p, bool secondPair);
    // Kinds 0, 1 and 4 carry the position, 2 and 3 the spectrum alone;
    // other kinds carry nothing, so only the header is written.
    static QByteArray SpectrumPackage(qint32 kind, const SpectrumPosition &position,
                                      CSpectrum &spectrum);
    // VSK_PKG_DETECTORS: entries "button name|title|detector value".
    static QByteArray DetectorsPackage(const QStringList &entries);
    // VSK_PKG_SET_CLOCK carrying ClockCommand(localTime).
    static QByteArray SetClockPackage(const QDateTime &localTime);
    // date --set "yyyy-MM-dd hh:mm"
    static QString ClockCommand(const QDateTime &localTime);

    // Reads the spectrum's pixel count of pixels in the data-stream form.
    // False, with the spectrum untouched, when the input holds fewer.
    static bool ReadSpectrum(CPackageReader &in, CSpectrum &spectrum);

    // The string list at the start of the data of VSK_PKG_DETECTORS. False,
    // and no entries, when the data does not start with a well-formed list.
    static bool ReadDetectorEntries(const QByteArray &data, QStringList &entries);

    static bool SpectrumKindHasPosition(qint32 kind) { return kind == 0 || kind == 1 || kind == 4; }
};
