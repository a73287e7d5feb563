/*
 * Adds an IPv4 address to a network interface over rtnetlink when an object is constructed and
 * takes it off again when the object is destroyed. The constructor finds the interface index and
 * prefix length by looking for the entry that already holds a second, given address, then sends
 * the add request. The destructor sends the matching delete only if the add was acknowledged. Both
 * requests go through one routine that builds the message, waits for the kernel's answer and
 * leaves a readable reason in the error string on failure.
 */
#include "tests/support/link/linkaddress.h"

#include <QNetworkInterface>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString LinkAddressErrno(const char *what, int error)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what),
                                        QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

CExtraLinkAddress::CExtraLinkAddress(const QHostAddress &address, const QHostAddress &beside)
    : m_address(address)
{
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &e : i.addressEntries()) {
            if (e.ip() == beside) {
                m_interface = i.index();
                m_prefix = e.prefixLength();
            }
        }
    }
    // Index 0 doubles as "not found", since real interfaces count from 1. Nothing was sent, so the
    // destructor has nothing to undo.
    if (m_interface == 0 || m_prefix <= 0) {
        m_error = QStringLiteral("no interface holds ") + beside.toString();
        return;
    }
    // NLM_F_EXCL makes the kernel refuse an address that is already there, so the destructor
    // cannot remove one this object did not add.
    m_added = Change(RTM_NEWADDR, NLM_F_CREATE | NLM_F_EXCL);
}

CExtraLinkAddress::~CExtraLinkAddress()
{
    if (m_added)
        Change(RTM_DELADDR, 0);
}

bool CExtraLinkAddress::Change(int type, int flags)
{
    struct
    {
        nlmsghdr header;
        ifaddrmsg message;
        char attributes[64];
    } request = {};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
    request.header.nlmsg_type = quint16(type);
    request.header.nlmsg_flags = quint16(NLM_F_REQUEST | NLM_F_ACK | flags);
    request.header.nlmsg_seq = 1;
    request.message.ifa_family = AF_INET;
    request.message.ifa_prefixlen = quint8(m_prefix);
    request.message.ifa_scope = RT_SCOPE_UNIVERSE;
    request.message.ifa_index = unsigned(m_interface);
    const quint32 ip = htonl(m_address.toIPv4Address());
    // Each pass appends at the aligned end of the message: the length starts at 24, and the two
    // 8-byte attributes take it to 32 and then 40.
    for (const quint16 kind : {quint16(IFA_LOCAL), quint16(IFA_ADDRESS)}) {
        auto *attribute = reinterpret_cast<rtattr *>(reinterpret_cast<char *>(&request)
                                                     + NLMSG_ALIGN(request.header.nlmsg_len));
        attribute->rta_type = kind;
        attribute->rta_len = quint16(RTA_LENGTH(sizeof(ip)));
        std::memcpy(RTA_DATA(attribute), &ip, sizeof(ip));
        request.header.nlmsg_len =
            NLMSG_ALIGN(request.header.nlmsg_len) + RTA_ALIGN(attribute->rta_len);
    }

    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        m_error = LinkAddressErrno("cannot open a netlink socket", errno);
        return false;
    }
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    bool ok = false;
    if (::sendto(fd, &request, request.header.nlmsg_len, 0,
                 reinterpret_cast<const sockaddr *>(&kernel), sizeof(kernel))
        < 0) {
        m_error = LinkAddressErrno("cannot send to netlink", errno);
    } else {
        // The acknowledgement: an error message whose code is 0 on success.
        char answer[512];
        const ssize_t n = ::recv(fd, answer, sizeof(answer), 0);
        const auto *header = reinterpret_cast<const nlmsghdr *>(answer);
        if (n < ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) || header->nlmsg_type != NLMSG_ERROR) {
            m_error = QStringLiteral("no acknowledgement from netlink");
        } else {
            const auto *error = static_cast<const nlmsgerr *>(NLMSG_DATA(header));
            ok = error->error == 0;
            // The kernel reports a negative errno, hence the sign change for strerror().
            if (!ok)
                m_error = LinkAddressErrno("netlink refused the address", -error->error);
        }
    }
    ::close(fd);
    return ok;
}
