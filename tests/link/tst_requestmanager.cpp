/*
 * Checks the list handling of CRequestManager with a subclass that records each request and
 * answers it at once. One removal takes out a single entry, the first that matches, and an answer
 * type is matched to the request one below it, so 17 clears 16.
 */
#include "link/requestmanager.h"

#include <QtTest>

namespace ZERAK_TEST_UNIT {

namespace {

class RecordingManager : public CRequestManager
{
public:
    explicit RecordingManager(const QList<int> &pending) { m_pendingRequests = pending; }
    bool Request(int type) override
    {
        requested.append(type);
        // An answer that comes at once changes the list while it is walked.
        AnswerReceived(type + 1);
        return true;
    }
    QList<int> requested;
};

} // namespace

class TestRequestManager : public QObject
{
    Q_OBJECT

private slots:
    void removesOneEntryAtATime();
    void requestsPendingInOrder();
};

void TestRequestManager::removesOneEntryAtATime()
{
    RecordingManager m({9, 16, 9, 24});
    m.RemoveRequest(9);
    QCOMPARE(m.PendingRequests(), (QList<int>{16, 9, 24}));
    m.AnswerReceived(17); // the answer to 16
    QCOMPARE(m.PendingRequests(), (QList<int>{9, 24}));
    m.AnswerReceived(42); // nothing pending for it
    // Neither 42 (which would answer 41) nor 3 matches an entry, and both calls must leave the
    // list as it is.
    m.RemoveRequest(3);
    QCOMPARE(m.PendingRequests(), (QList<int>{9, 24}));
}

void TestRequestManager::requestsPendingInOrder()
{
    // The duplicate 16 matters: the first answer removes one 16 during the walk, and the second
    // must still be requested.
    RecordingManager m({16, 9, 16});
    m.RequestPending();
    QCOMPARE(m.requested, (QList<int>{16, 9, 16}));
    QVERIFY(m.PendingRequests().isEmpty());
}

#include "tst_requestmanager.moc"

} // namespace ZERAK_TEST_UNIT

ZERAK_TEST_APPLESS_MAIN(TestRequestManager)
