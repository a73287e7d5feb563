#include "app/linkstate.h"

void CLinkState::Setup(const QHostAddress &first, const QHostAddress &second,
                       const QHostAddress &peer)
{
    m_autoReconnect = true;
    m_off = false;
    m_first = first;
    m_second = second;
    m_peer = peer;
}

bool CLinkState::IsDeviceAddress(const QHostAddress &address) const
{
    if (address.isNull())
        return false;
    for (const QHostAddress &device : {m_first, m_second}) {
        if (!device.isNull() && address.isEqual(device, QHostAddress::ConvertV4MappedToIPv4))
            return true;
    }
    return false;
}

bool CLinkState::GoUp()
{
    m_reconnectRunning = false;
    if (m_up)
        return false;
    m_up = true;
    ++m_count;
    return true;
}

bool CLinkState::GoDown()
{
    const bool was = m_up;
    m_up = false;
    return was;
}

bool CLinkState::BeginReconnect(bool onlyIfAuto)
{
    if (m_reconnectRunning || (onlyIfAuto && !m_autoReconnect))
        return false;
    m_reconnectRunning = true;
    return true;
}

void CLinkState::StopSearching(bool off)
{
    m_autoReconnect = false;
    if (off)
        m_off = true;
}

bool CLinkState::Same(const SAsked &asked) const
{
    return asked.link == m_count && (!asked.up || m_up)
           && asked.address.isEqual(m_peer, QHostAddress::ConvertV4MappedToIPv4);
}
