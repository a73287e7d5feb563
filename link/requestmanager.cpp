#include "link/requestmanager.h"

void CRequestManager::RemoveRequest(int type)
{
    m_pendingRequests.removeOne(type);
}

void CRequestManager::AnswerReceived(int answerType)
{
    m_pendingRequests.removeOne(answerType - 1);
}

void CRequestManager::RequestPending()
{
    // A copy: Request may answer at once and change the list.
    const QList<int> pending = m_pendingRequests;
    for (int type : pending)
        Request(type);
}
