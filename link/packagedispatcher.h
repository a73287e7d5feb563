#pragma once

#include "link/devicepackage.h"

#include <QByteArray>

// Splits one received buffer (the payload of a TCP frame, or one UDP
// datagram) into device packages and hands each, read whole, to a sink.
// What a package does is the sink's business; this class only decides
// which packages are taken:
// - a package is handed over only after its whole layout was read, so no
//   payload byte is ever taken for a header;
// - the first package that is unknown, not handled on the desktop,
//   truncated, or not allowed on its channel ends the buffer;
// - a datagram carries only discovery and status (types 1 to 5).
class CPackageSink
{
public:
    virtual void OnPackage(const DevicePackage &package) = 0;

protected:
    ~CPackageSink() = default;
};

class CPackageDispatcher
{
public:
    enum class Channel { Link, Datagram };
    enum class Stop {
        EndOfData,
        Unhandled,    // a type the desktop does not act on, or an unknown spectrum kind
        Truncated,    // the bytes end inside the package
        WrongChannel, // a type that never comes by datagram
    };

    struct Result
    {
        int handled = 0; // packages handed to the sink
        Stop stop = Stop::EndOfData;
    };

    // Types the desktop acts on when they arrive.
    static bool IsHandled(qint32 type);
    static bool AllowedOn(Channel channel, qint32 type);

    static Result Dispatch(const QByteArray &data, Channel channel, int pixelCount,
                           CPackageSink &sink);
};
