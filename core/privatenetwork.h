#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Whether a process sees the network of scripts/lib.sh in_private_net, where
// nothing it sends can leave the machine: loopback the only interface and no
// default route, IPv4 or IPv6. The benchmark programs that bind sockets check
// it before they start (bench/privatenetmain.cpp). Header only: nothing of it
// belongs in the program. The decision takes the texts, not the files, so it
// can be tried on any table.

// The interface names of a /proc/net/dev text, in its order. /proc/net is the
// reader's own namespace; /sys/class/net is the one sysfs was mounted in, the
// machine's after a bare `unshare -n`. A line that is no interface line is
// given as it stands, so that garbled text never reads as loopback alone.
inline QStringList NetworkInterfaceNames(const QByteArray &procNetDev)
{
    QStringList names;
    for (const QByteArray &line : procNetDev.split('\n')) {
        // The two header lines are the ones with '|'; names never hold ':'.
        if (line.trimmed().isEmpty() || line.contains('|'))
            continue;
        const int colon = line.indexOf(':');
        names << QString::fromLatin1(colon > 0 ? line.left(colon).trimmed() : line.trimmed());
    }
    return names;
}

// Empty when the route tables (the texts of /proc/net/route and
// /proc/net/ipv6_route; the latter is empty without IPv6 in the kernel) and
// the interfaces are those of a private namespace; else why not, the reasons
// joined by "; ". Text that cannot be read counts against it.
inline QString PrivateNetworkFault(const QByteArray &ipv4Routes, const QByteArray &ipv6Routes,
                                   const QStringList &interfaces)
{
    constexpr quint32 kRouteUp = 0x0001; // RTF_UP
    QStringList faults;

    // A header, then "Iface Destination Gateway Flags RefCnt Use Metric Mask
    // ..." with destination, flags and mask in hexadecimal.
    const QList<QByteArray> v4 = ipv4Routes.split('\n');
    bool v4Readable = v4.first().startsWith("Iface");
    bool v4Default = false;
    for (int i = 1; i < v4.size() && v4Readable; ++i) {
        const QList<QByteArray> f = v4.at(i).simplified().split(' ');
        if (f.size() == 1 && f.first().isEmpty())
            continue;
        bool okDest = false, okFlags = false, okMask = false;
        const quint32 dest = f.size() >= 8 ? f.at(1).toUInt(&okDest, 16) : 1;
        const quint32 flags = f.size() >= 8 ? f.at(3).toUInt(&okFlags, 16) : 0;
        const quint32 mask = f.size() >= 8 ? f.at(7).toUInt(&okMask, 16) : 1;
        v4Readable = okDest && okFlags && okMask;
        v4Default = v4Default || ((flags & kRouteUp) && dest == 0 && mask == 0);
    }
    if (!v4Readable)
        faults << QStringLiteral("cannot read the IPv4 route table");
    else if (v4Default)
        faults << QStringLiteral("an IPv4 default route");

    // No header; "destination prefix source prefix next-hop metric refcount
    // use flags device", hexadecimal. The kernel keeps a ::/0 reject entry on
    // lo in every namespace, never up.
    bool v6Readable = true;
    bool v6Default = false;
    for (const QByteArray &line : ipv6Routes.split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() == 1 && f.first().isEmpty())
            continue;
        bool okPrefix = false, okFlags = false;
        const uint prefix = f.size() == 10 ? f.at(1).toUInt(&okPrefix, 16) : 1;
        const quint32 flags = f.size() == 10 ? f.at(8).toUInt(&okFlags, 16) : 0;
        v6Readable = v6Readable && okPrefix && okFlags;
        v6Default = v6Default || ((flags & kRouteUp) && prefix == 0);
    }
    if (!v6Readable)
        faults << QStringLiteral("cannot read the IPv6 route table");
    else if (v6Default)
        faults << QStringLiteral("an IPv6 default route");

    QStringList others;
    for (const QString &name : interfaces) {
        if (name != QLatin1String("lo"))
            others << name;
    }
    // Every namespace has its loopback: no name at all is a list not read.
    if (interfaces.isEmpty())
        faults << QStringLiteral("cannot list the network interfaces");
    else if (!others.isEmpty())
        faults
            << QStringLiteral("interfaces besides lo: %1").arg(others.join(QStringLiteral(", ")));
    return faults.join(QStringLiteral("; "));
}
