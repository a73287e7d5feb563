#pragma once

// One package read back from the bytes of a datagram or a frame.

#include "link/devicepackage.h"
#include "link/packagereader.h"

#include <QByteArray>

// The package the bytes hold; type -1 when they do not read as one.
inline DevicePackage DecodePackage(const QByteArray &bytes)
{
    CPackageReader in(bytes);
    DevicePackage p;
    if (DevicePackage::Read(in, p) != DevicePackage::ReadOk)
        p.type = -1;
    return p;
}
