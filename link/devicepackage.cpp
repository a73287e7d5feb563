/*
 * Converts device packages between a DevicePackage object and their bytes. A package starts with
 * type, a and b as int32, and the payload follows. When reading, LayoutOf turns the type into a
 * layout and ReadPayload fetches that layout's fields. When writing, Compose lets PayloadWriter
 * pick the fields by the payload struct held, while the static composers build finished bytes
 * straight from their arguments. Field order is thus spelled out separately for reading and
 * writing, and a change to one side must be matched on the other.
 */
#include "link/devicepackage.h"

#include "link/packagewriter.h"

#include <QDateTime>
#include <QLocale>

namespace {

CPackageWriter Header(qint32 type, qint32 a, qint32 b, int payloadReserve = 0)
{
    CPackageWriter w(DevicePackage::kHeaderSize + payloadReserve);
    w.Int32(type).Int32(a).Int32(b);
    return w;
}

void WriteFile(CPackageWriter &w, const FilePayload &p)
{
    w.Int32(0).Text(p.text).Int8(p.hasData ? 1 : 0);
    if (p.hasData)
        w.Bytes(p.data);
}

FilePayload ReadFile(CPackageReader &in)
{
    FilePayload p;
    in.ReadInt32(); // reserved
    p.text = in.ReadText();
    // Exactly 1 means data follows; any other value, such as 2, leaves hasData false and reads no
    // byte array.
    p.hasData = in.ReadInt8() == 1;
    if (p.hasData)
        p.data = in.ReadBytes();
    return p;
}

// Serialises the payload held in the variant; the visitor picks the layout.
struct PayloadWriter
{
    CPackageWriter &w;

    void operator()(const std::monostate &) const {}
    void operator()(const FilePayload &p) const { WriteFile(w, p); }
    void operator()(const DeviceControlPayload &p) const { w.Int32(p.value).Text(p.text); }
    void operator()(const InfoLabelPayload &p) const
    {
        w.Int32(p.id).Int32(p.repaint).Int32(p.timeoutMs).Text(p.text);
    }
    void operator()(const UiSyncPayload &p) const { w.Text(p.name); }
    void operator()(const SpectrumPayload &p) const
    {
        // hasPosition alone decides here, while ReadPayload derives it from b. The two must agree:
        // with b = 2 and hasPosition true, the seven int32 (28 bytes) would be read back as pixel
        // data.
        if (p.hasPosition) {
            const SpectrumPosition &s = p.position;
            w.Int32(s.materialId).Int32(s.colour).Int32(s.unused).Int32(s.measureIndex);
            w.Int32(s.yFrom).Int32(s.yTo).Int32(s.xColumn);
        }
        w.Raw(p.pixels);
    }
    void operator()(const StartMeasurePayload &p) const
    {
        w.Int32(p.firstColumn).Int32(p.yLow).Int32(p.columns).Int32(p.yHigh);
        w.Int32(p.columnStep).Int32(p.referenceRaw).Int32(p.intensityPixel).Int32(p.scanSpeed);
    }
    void operator()(const MapPositionPayload &p) const { w.Int32(p.x).Int32(p.y).Int32(p.mode); }
    void operator()(const ScanParametersPayload &p) const
    {
        w.Int32(p.recalX).Int32(p.recalY).Int32(p.startX).Int32(p.startY);
        w.Int32(p.endX).Int32(p.endY).Int32(p.scanSpeed).Int32(p.stepX);
    }
    void operator()(const ScannerPositionsPayload &p) const
    {
        w.Int32(p.u1).Int32(p.u2).Double(p.x1).Double(p.y1);
        w.Int32(p.u3).Int32(p.u4).Double(p.x2).Double(p.y2);
    }
    void operator()(const RecalPositionPayload &p) const { w.Int32(p.x).Int32(p.y); }
};

} // namespace

// Only the type counts, not a or b. HeaderOnly and NoLayout both mean that no payload is read, but
// Read accepts the first and reports the second as ReadUnknownType. A new type needs a case here
// before Read will accept it.
DevicePackage::Layout DevicePackage::LayoutOf(qint32 type)
{
    switch (type) {
    case VSK_PKG_DISCOVER:
    case VSK_PKG_DISCOVER_CONFIRM:
    case VSK_PKG_STATUS:
    case VSK_PKG_INIT_FILE_REQUEST:
    case VSK_PKG_SCREEN_CAPTURE_REQUEST:
    case VSK_PKG_VERSION_REQUEST:
    case VSK_PKG_CALIBRATE:
    case VSK_PKG_LABELS_REFRESH:
    case VSK_PKG_CALIBRATION_STARTED:
    case VSK_PKG_CALIBRATION_ENDED:
    case VSK_PKG_SESSION_REQUEST:
    case VSK_PKG_FINISH_MEASURE:
    case VSK_PKG_DEVICE_NOTICE:
    case VSK_PKG_GO_HOME_QUESTION:
    case VSK_PKG_MEASURE_STARTED:
    case VSK_PKG_AREA_CHECK_STARTED:
    case VSK_PKG_AREA_CHECK_FINISHED:
    case VSK_PKG_MEASURE_PAUSED:
    case VSK_PKG_MEASURE_CONTINUED:
    case VSK_PKG_ANALYSE_ON_DESKTOP:
    case VSK_PKG_WARMUP_STARTED:
    case VSK_PKG_WARMUP_FINISHED:
    case VSK_PKG_SP_SOUND:
    case VSK_PKG_TEST_MODE:
        return HeaderOnly;
    case VSK_PKG_DISCOVER_ANSWER:
    case VSK_PKG_CONNECTED:
    case VSK_PKG_REMOTE_PRINT:
    case VSK_PKG_INIT_FILE:
    case VSK_PKG_SCREEN_CAPTURE:
    case VSK_PKG_VERSION:
    case VSK_PKG_SELECT_NET:
    case VSK_PKG_DETECTOR:
    case VSK_PKG_DETECTORS:
    case VSK_PKG_COMMAND:
    case VSK_PKG_SET_CLOCK:
        return File;
    case VSK_PKG_SPECTRUM:
        return Spectrum;
    case VSK_PKG_INFO_LABEL:
        return InfoLabel;
    case VSK_PKG_START_MEASURE:
        return StartMeasure;
    case VSK_PKG_DEVICE_CONTROL:
        return DeviceControl;
    case VSK_PKG_MAP_POSITION:
        return MapPosition;
    case VSK_PKG_UISYNC:
        return UiSync;
    case VSK_PKG_SCAN_PARAMETERS:
        return ScanParameters;
    case VSK_PKG_SCANNER_POSITIONS:
        return ScannerPositions;
    case VSK_PKG_RECALIBRATE_AT_HOME:
        return RecalPosition;
    default:
        return NoLayout; // 0, 11, 14, 15, 26 and everything outside 0..48
    }
}

QByteArray DevicePackage::Compose() const
{
    CPackageWriter w = Header(type, a, b);
    // The payload struct held picks the fields; type is not consulted. A caller must set both to
    // match, since the reader goes by type: VSK_PKG_MAP_POSITION with an empty payload gives 12
    // bytes, and Read then misses three int32.
    std::visit(PayloadWriter{w}, payload);
    return w.Take();
}

// Expects the reader to stand just behind the header. Errors are not returned: the caller has to
// check in.Ok() afterwards, as Read does, because a payload cut short still comes back as a
// struct.
DevicePackage::Payload DevicePackage::ReadPayload(CPackageReader &in, qint32 type, qint32 b,
                                                  int pixelCount)
{
    switch (LayoutOf(type)) {
    case NoLayout:
    case HeaderOnly:
        return std::monostate();
    case File:
        return ReadFile(in);
    case DeviceControl: {
        DeviceControlPayload p;
        p.value = in.ReadInt32();
        p.text = in.ReadText();
        return p;
    }
    case InfoLabel: {
        InfoLabelPayload p;
        p.id = in.ReadInt32();
        p.repaint = in.ReadInt32();
        p.timeoutMs = in.ReadInt32();
        p.text = in.ReadText();
        return p;
    }
    case UiSync:
        return UiSyncPayload{in.ReadText()};
    case Spectrum: {
        // Unknown kinds carry nothing.
        if (b < VSK_SPEC_MEASURED || b > VSK_SPEC_MEASURED_TARGET)
            return std::monostate();
        SpectrumPayload p;
        p.hasPosition = SpectrumKindHasPosition(b);
        if (p.hasPosition) {
            SpectrumPosition &s = p.position;
            s.materialId = in.ReadInt32();
            s.colour = in.ReadInt32();
            s.unused = in.ReadInt32();
            s.measureIndex = in.ReadInt32();
            s.yFrom = in.ReadInt32();
            s.yTo = in.ReadInt32();
            s.xColumn = in.ReadInt32();
        }
        // The clamp keeps the product below within int: at most 1048576 * 12 = 12582912 bytes, and
        // a negative count becomes 0. The default of 32 pixels takes 384 bytes.
        p.pixelCount = qBound(0, pixelCount, 1 << 20);
        p.pixels = in.ReadRaw(p.pixelCount * kSpectrumPixelBytes);
        return p;
    }
    case StartMeasure: {
        StartMeasurePayload p;
        p.firstColumn = in.ReadInt32();
        p.yLow = in.ReadInt32();
        p.columns = in.ReadInt32();
        p.yHigh = in.ReadInt32();
        p.columnStep = in.ReadInt32();
        p.referenceRaw = in.ReadInt32();
        p.intensityPixel = in.ReadInt32();
        p.scanSpeed = in.ReadInt32();
        return p;
    }
    case MapPosition: {
        MapPositionPayload p;
        p.x = in.ReadInt32();
        p.y = in.ReadInt32();
        p.mode = in.ReadInt32();
        return p;
    }
    case ScanParameters: {
        ScanParametersPayload p;
        p.recalX = in.ReadInt32();
        p.recalY = in.ReadInt32();
        p.startX = in.ReadInt32();
        p.startY = in.ReadInt32();
        p.endX = in.ReadInt32();
        p.endY = in.ReadInt32();
        p.scanSpeed = in.ReadInt32();
        p.stepX = in.ReadInt32();
        return p;
    }
    case ScannerPositions: {
        ScannerPositionsPayload p;
        p.u1 = in.ReadInt32();
        p.u2 = in.ReadInt32();
        p.x1 = in.ReadDouble();
        p.y1 = in.ReadDouble();
        p.u3 = in.ReadInt32();
        p.u4 = in.ReadInt32();
        p.x2 = in.ReadDouble();
        p.y2 = in.ReadDouble();
        return p;
    }
    case RecalPosition: {
        RecalPositionPayload p;
        p.x = in.ReadInt32();
        p.y = in.ReadInt32();
        return p;
    }
    }
    return std::monostate();
}

DevicePackage::ReadStatus DevicePackage::Read(CPackageReader &in, DevicePackage &out,
                                              int pixelCount)
{
    // Clears what an earlier read left in out, so an early return below cannot leave an old
    // payload beside a new header.
    out = DevicePackage();
    out.type = in.ReadInt32();
    out.a = in.ReadInt32();
    out.b = in.ReadInt32();
    // Checked before the type is judged, so a header cut short counts as malformed rather than
    // unknown.
    if (!in.Ok())
        return ReadMalformed;
    // The header stays in out, and any payload bytes stay unread because their layout is not
    // known.
    if (LayoutOf(out.type) == NoLayout)
        return ReadUnknownType;
    out.payload = ReadPayload(in, out.type, out.b, pixelCount);
    // On ReadMalformed the payload may be only partly filled, so use it only after ReadOk.
    return in.Ok() ? ReadOk : ReadMalformed;
}

QByteArray DevicePackage::Request(qint32 type, qint32 argument)
{
    return Header(type, 0, argument).Take();
}

QByteArray DevicePackage::FilePackage(qint32 type, qint32 argument, const QString &text,
                                      const QByteArray *data)
{
    // 9 is the reserved int32, the text's 4-byte length and the flag byte; text takes 2 bytes a
    // character, and data adds its own 4-byte count. For a text of 2 characters and 3 data bytes
    // that is 9 + 4 + 4 + 3 = 20.
    CPackageWriter w =
        Header(type, 0, argument, 9 + 2 * text.size() + (data ? 4 + data->size() : 0));
    // The pointer decides the flag: null sends 0 and no array, while a pointer to an empty array
    // still sends 1 and the array.
    w.Int32(0).Text(text).Int8(data ? 1 : 0);
    if (data)
        w.Bytes(*data);
    return w.Take();
}

QByteArray DevicePackage::DeviceControlPackage(qint32 command, qint32 value, const QString &text)
{
    CPackageWriter w = Header(VSK_PKG_DEVICE_CONTROL, 0, command, 8 + 2 * text.size());
    w.Int32(value).Text(text);
    return w.Take();
}

QByteArray DevicePackage::InfoLabelPackage(qint32 operation, qint32 id, const QString &text,
                                           bool repaint, qint32 timeoutMs)
{
    CPackageWriter w = Header(VSK_PKG_INFO_LABEL, 0, operation, 16 + 2 * text.size());
    w.Int32(id).Int32(repaint ? 1 : 0).Int32(timeoutMs).Text(text);
    return w.Take();
}

QByteArray DevicePackage::UiSyncPackage(const QString &name, bool hasValue, qint32 value,
                                        qint32 operation)
{
    // Without a value a is -1, so a real value of -1 looks the same to the receiver.
    CPackageWriter w =
        Header(VSK_PKG_UISYNC, hasValue ? value : -1, operation, 4 + 2 * name.size());
    w.Text(name);
    return w.Take();
}

QByteArray DevicePackage::StatusPackage(bool flag)
{
    return Header(VSK_PKG_STATUS, 0, flag ? 1 : 0).Take();
}

QByteArray DevicePackage::StartMeasurePackage(const StartMeasurePayload &p, bool flag)
{
    // Eight int32 make 32 bytes. The flag goes in a, and PayloadWriter supplies the same field
    // order as Compose.
    CPackageWriter w = Header(VSK_PKG_START_MEASURE, flag ? 1 : 0, 0, 32);
    PayloadWriter{w}(p);
    return w.Take();
}

QByteArray DevicePackage::FinishMeasurePackage(bool finished, bool recalibration)
{
    // Mind the order: recalibration goes in a and finished in b, the reverse of the parameters.
    return Header(VSK_PKG_FINISH_MEASURE, recalibration ? 1 : 0, finished ? 1 : 0).Take();
}

QByteArray DevicePackage::MapPositionPackage(qint32 x, qint32 y, qint32 mode)
{
    CPackageWriter w = Header(VSK_PKG_MAP_POSITION, 0, 0, 12);
    w.Int32(x).Int32(y).Int32(mode);
    return w.Take();
}

QByteArray DevicePackage::ScanParametersPackage(const ScanParametersPayload &p)
{
    CPackageWriter w = Header(VSK_PKG_SCAN_PARAMETERS, 0, 0, 32);
    PayloadWriter{w}(p);
    return w.Take();
}

QByteArray DevicePackage::RecalibrateAtHomePackage(qint32 x, qint32 y)
{
    CPackageWriter w = Header(VSK_PKG_RECALIBRATE_AT_HOME, 0, 0, 8);
    w.Int32(x).Int32(y);
    return w.Take();
}

QByteArray DevicePackage::ScannerPositionsPackage(const ScannerPositionsPayload &p, bool secondPair)
{
    // Four int32 and four doubles make 16 + 32 = 48 bytes.
    CPackageWriter w = Header(VSK_PKG_SCANNER_POSITIONS, 0, secondPair ? 1 : 0, 48);
    PayloadWriter{w}(p);
    return w.Take();
}

QByteArray DevicePackage::DetectorsPackage(const QStringList &entries)
{
    // The list is serialised by itself, then embedded as the data array of a File layout.
    // ReadDetectorEntries undoes the inner step once Read has delivered that array.
    CPackageWriter list;
    list.StringList(entries);
    return FilePackage(VSK_PKG_DETECTORS, 0, QString(), &list.Data());
}

// Formats the time as given, without a zone and on a 24-hour clock. Seconds are dropped, so
// 9:05:40 in the evening becomes 21:05.
QString DevicePackage::ClockCommand(const QDateTime &localTime)
{
    // The C locale keeps the digits ASCII whatever the desktop's locale.
    return QStringLiteral("date --set \"%1\"")
        .arg(QLocale::c().toString(localTime, QStringLiteral("yyyy-MM-dd hh:mm")));
}

QByteArray DevicePackage::SetClockPackage(const QDateTime &localTime)
{
    return FilePackage(VSK_PKG_SET_CLOCK, 0, ClockCommand(localTime));
}

bool DevicePackage::ReadDetectorEntries(const QByteArray &data, QStringList &entries)
{
    CPackageReader in(data);
    entries = in.ReadStringList();
    if (in.Ok())
        return true;
    // A failed read may have left some entries, and callers are promised none.
    entries.clear();
    return false;
}
