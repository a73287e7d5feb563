/*
 * Keeps waiting paths in order and holds one sound at a time. Enqueue tries to play at once; while
 * a sound is unfinished its path stays queued for a later PlayNext.
 */
#include "app/soundqueue.h"

#include "core/veskconf.h"

CSoundQueue::CSoundQueue()
    // A sound without a file counts as finished; the first PlayNext drops it.
    : m_current(CSoundSink::Current().Create(QString()))
{
}

CSoundQueue::~CSoundQueue() = default;

void CSoundQueue::Enqueue(const QString &path)
{
    m_queue.append(path);
    PlayNext();
}

void CSoundQueue::PlayNext()
{
    if (m_current) {
        if (!m_current->IsFinished())
            return;
        m_current.reset();
    }
    if (m_queue.isEmpty())
        return;
    // Held in m_current because the sound must outlive this call to be heard.
    m_current = CSoundSink::Current().Create(m_queue.takeFirst());
    m_current->Play();
}

void QueueVoice(CSoundQueue &queue, CVeskConf &conf, const QString &name)
{
    if (conf.PlayVoices() != 0)
        queue.Enqueue(QStringLiteral(":/sound/") + name);
}
