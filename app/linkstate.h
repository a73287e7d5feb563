#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

// The window's link to the device, without the sockets: whether it is up,
// how often it came up, the peer, the two addresses discovery goes to, and
// whether the search for a device goes on.
class CLinkState
{
public:
    // The device a question is about: the link it was asked on and the
    // peer's address. A command acts after the question only on that one.
    struct SAsked
    {
        quint64 link = 0;
        bool up = false;
        QHostAddress address;
    };

    // A search begins: discovery goes to first and second, the link starts
    // with peer, and a lost link is searched for again. Only the operator's
    // connect begins one on a link turned off.
    void Setup(const QHostAddress &first, const QHostAddress &second, const QHostAddress &peer);
    // One of the two addresses discovery goes to.
    bool IsDeviceAddress(const QHostAddress &address) const;
    // True when the link was down until now (a new link, counted).
    bool GoUp();
    // True when the link was up until now.
    bool GoDown();
    // True when a reconnect loop is to start now: none runs, the operator
    // has not turned the link off, and with onlyIfAuto the search goes on by
    // itself. The loop started is the only one whose steps search.
    bool BeginReconnect(bool onlyIfAuto);
    // The loop running now, for the step it arms to name.
    quint64 ReconnectLoop() const { return m_loop; }
    // True when a step of the given loop is to search now: it is still the
    // running loop and the link is down. A step that finds the link up ends
    // its loop; a step armed before its loop ended (the link came up, the
    // operator disconnected) or before a later loop began does nothing.
    bool ReconnectStep(quint64 loop);
    // No search by itself from now, and a reconnect loop ends; off: the
    // operator turned the link off, nothing is retried until a new search,
    // and what still comes over the open connection is not taken.
    void StopSearching(bool off);
    // True once for each link that comes up, as soon as it can be told:
    // its first packages are due, on the connection it came up with or on
    // the one opened for it.
    bool TakeSetUp();

    SAsked Asked() const { return {m_count, m_up, m_peer}; }
    // Whether the device connected now is the one asked about (the link
    // may have dropped, or another device answered, while asking).
    bool Same(const SAsked &asked) const;

    bool Up() const { return m_up; }
    bool Off() const { return m_off; }
    bool Announced() const { return m_announced; }
    void SetAnnounced(bool on) { m_announced = on; }
    bool AutoReconnect() const { return m_autoReconnect; }
    bool ReconnectRunning() const { return m_reconnectRunning; }
    const QHostAddress &Peer() const { return m_peer; }
    void SetPeer(const QHostAddress &peer) { m_peer = peer; }
    const QHostAddress &FirstDevice() const { return m_first; }
    const QHostAddress &SecondDevice() const { return m_second; }

    // What the device linked now told of itself: its model number from its
    // discovery answer (either address may answer; only the one the link
    // came up with counts) and its version text over the link. Both belong
    // to one link: a drop or a new link forgets them.
    void Answered(const QHostAddress &from, const QString &model);
    void SetVersion(const QString &text) { m_version = text; }
    QString Model() const;
    QString Version() const { return m_version; }

private:
    bool m_up = false;
    // Counts the links come up, so that a command tells the link it asked
    // on from a later one.
    quint64 m_count = 0;
    quint64 m_setUp = 0; // the last link given its first packages
    bool m_announced = false;
    bool m_autoReconnect = false;
    bool m_reconnectRunning = false;
    quint64 m_loop = 0; // counts the reconnect loops begun
    bool m_off = false;
    QHostAddress m_peer;
    QHostAddress m_first;
    QHostAddress m_second;
    QHostAddress m_linked; // the peer when the link came up
    QList<QPair<QHostAddress, QString>> m_answers;
    QString m_version;
};
