#pragma once

#include <QList>

// Lets other parts have a request package sent to the device without
// knowing the main window. An answer's type is its request's type plus 1.
class CRequestManager
{
public:
    virtual ~CRequestManager() = default;

    virtual bool Request(int type) = 0;

    // Removes one pending entry equal to the type.
    void RemoveRequest(int type);
    // Removes one pending entry equal to the answer's type minus 1.
    void AnswerReceived(int answerType);
    // Requests every pending type again, in list order.
    void RequestPending();

    const QList<int> &PendingRequests() const { return m_pendingRequests; }

protected:
    QList<int> m_pendingRequests;
};
