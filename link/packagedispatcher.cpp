/*
 * Walks a received buffer package by package: three int32 values (type, a, b), then a payload
 * whose reading depends on type, b and the pixel count. The type is checked before the payload is
 * read, and the sink is called synchronously between two packages. The result tells how many
 * packages went out and why the walk ended.
 */
#include "link/packagedispatcher.h"

#include "link/packagereader.h"

#include <QDebug>

bool CPackageDispatcher::IsHandled(qint32 type)
{
    if (type < 1 || type > VSK_PKG_LAST)
        return false;
    switch (type) {
    // These types are refused whatever LayoutOf says about them.
    case VSK_PKG_DISCOVER_CONFIRM:
    case 11:
    case 14:
    case 15:
    case VSK_PKG_SELECT_NET:
    case VSK_PKG_SESSION_REQUEST:
    case 26:
    case VSK_PKG_SCAN_PARAMETERS:
        return false;
    default:
        return DevicePackage::LayoutOf(type) != DevicePackage::NoLayout;
    }
}

bool CPackageDispatcher::AllowedOn(Channel channel, qint32 type)
{
    return channel == Channel::Link || (type >= VSK_PKG_DISCOVER && type <= VSK_PKG_STATUS);
}

CPackageDispatcher::Result CPackageDispatcher::Dispatch(const QByteArray &data, Channel channel,
                                                        int pixelCount, CPackageSink &sink)
{
    Result result;
    CPackageReader in(data);
    while (!in.AtEnd()) {
        DevicePackage package;
        package.type = in.ReadInt32();
        package.a = in.ReadInt32();
        package.b = in.ReadInt32();
        if (!in.Ok()) {
            qDebug() << "package header cut off";
            result.stop = Stop::Truncated;
            return result;
        }
        // Checked before the payload is read, since b also goes into ReadPayload; for other types
        // b is not tested here.
        if (!IsHandled(package.type)
            || (package.type == VSK_PKG_SPECTRUM
                && (package.b < VSK_SPEC_MEASURED || package.b > VSK_SPEC_MEASURED_TARGET))) {
            qDebug() << "unknown package!!!";
            result.stop = Stop::Unhandled;
            return result;
        }
        if (!AllowedOn(channel, package.type)) {
            qDebug() << "package type" << package.type << "ignored on a datagram";
            result.stop = Stop::WrongChannel;
            return result;
        }
        package.payload = DevicePackage::ReadPayload(in, package.type, package.b, pixelCount);
        // Packages handed over earlier stay delivered and counted: two whole ones followed by a
        // cut one give handled 2 and Truncated.
        if (!in.Ok()) {
            qDebug() << "package" << package.type << "cut off; dropped";
            result.stop = Stop::Truncated;
            return result;
        }
        sink.OnPackage(package);
        ++result.handled;
    }
    return result;
}
