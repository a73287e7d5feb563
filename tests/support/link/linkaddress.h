#pragma once

#include <QHostAddress>
#include <QString>

// An extra IPv4 address on the interface that holds another one, for as
// long as the object lives; for a stranger on the device's link (a host
// the desktop never looked for). Made and removed over rtnetlink in the
// calling thread's network namespace, so construct and destroy it inside
// RunInDeviceNamespace (tests/support/devicenamespace.h): the device
// namespace is the only place it may exist.
class CExtraLinkAddress
{
public:
    // Adds address with the prefix length of the interface holding beside.
    CExtraLinkAddress(const QHostAddress &address, const QHostAddress &beside);
    ~CExtraLinkAddress();
    CExtraLinkAddress(const CExtraLinkAddress &) = delete;
    CExtraLinkAddress &operator=(const CExtraLinkAddress &) = delete;

    bool IsAdded() const { return m_added; }
    QString Error() const { return m_error; }

private:
    bool Change(int type, int flags);

    QHostAddress m_address;
    int m_interface = 0;
    int m_prefix = 0;
    bool m_added = false;
    QString m_error;
};
