#pragma once

#include "app/soundsink.h"

#include <QString>
#include <QStringList>
#include <memory>

class CVeskConf;

// Plays the spoken notifications one after another through the current
// sound sink. The main window's 100 ms timer calls PlayNext, so the next
// sound starts within one tick of the end of the last; a sound is never
// started over another one or cut off.
class CSoundQueue
{
public:
    CSoundQueue();
    ~CSoundQueue();
    CSoundQueue(const CSoundQueue &) = delete;
    CSoundQueue &operator=(const CSoundQueue &) = delete;

    void Enqueue(const QString &path);
    void PlayNext();

private:
    QStringList m_queue;
    std::unique_ptr<CSound> m_current;
};

// The voice ":/sound/" + name, queued only while "play_voices" is on.
void QueueVoice(CSoundQueue &queue, CVeskConf &conf, const QString &name);
