/*
 * Keeps the state of the device link and answers what its callers may do next; it opens no
 * connection and arms no timer itself. Two counters tie late events to what they belong to: GoUp
 * advances m_count, which TakeSetUp and Same compare, and BeginReconnect advances m_loop, which
 * ReconnectStep compares. GoUp also copies the peer, and Model looks that copy up among the
 * addresses that Answered collected.
 */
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
    // A copy, because SetPeer can change m_peer while the link is up: Model must still look for
    // the address this link came up with.
    m_linked = m_peer;
    m_version.clear();
    return true;
}

bool CLinkState::GoDown()
{
    const bool was = m_up;
    m_up = false;
    // Only a link that was up takes its device's answers with it: the
    // answers of the search for the next one arrive while it is down.
    if (was) {
        m_linked.clear();
        m_answers.clear();
        m_version.clear();
    }
    return was;
}

bool CLinkState::BeginReconnect(bool onlyIfAuto)
{
    if (m_reconnectRunning || m_off || (onlyIfAuto && !m_autoReconnect))
        return false;
    m_reconnectRunning = true;
    ++m_loop;
    return true;
}

bool CLinkState::ReconnectStep(quint64 loop)
{
    if (!m_reconnectRunning || loop != m_loop)
        return false;
    if (m_up || m_off) {
        m_reconnectRunning = false;
        return false;
    }
    return true;
}

void CLinkState::StopSearching(bool off)
{
    m_autoReconnect = false;
    m_reconnectRunning = false;
    if (off)
        m_off = true;
}

bool CLinkState::TakeSetUp()
{
    // With m_count at 3 and m_setUp at 2 the first call answers true and stores 3; a second call
    // on the same link finds them equal and answers false.
    if (!m_up || m_setUp == m_count)
        return false;
    m_setUp = m_count;
    return true;
}

bool CLinkState::Same(const SAsked &asked) const
{
    return asked.link == m_count && (!asked.up || m_up)
           && asked.address.isEqual(m_peer, QHostAddress::ConvertV4MappedToIPv4);
}

namespace {

bool SameAddress(const QHostAddress &a, const QHostAddress &b)
{
    return !a.isNull() && a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

void CLinkState::Answered(const QHostAddress &from, const QString &model)
{
    for (auto &answer : m_answers) {
        if (SameAddress(answer.first, from)) {
            answer.second = model;
            return;
        }
    }
    m_answers.append({from, model});
}

QString CLinkState::Model() const
{
    if (!m_up)
        return QString();
    for (const auto &answer : m_answers) {
        if (SameAddress(answer.first, m_linked))
            return answer.second;
    }
    return QString();
}
