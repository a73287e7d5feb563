#pragma once

// Helpers of the tests of the application library (zerak_app). Header-only:
// only tests that link zerak_app include it.

#include "app/soundsink.h"

#include <QString>
#include <QStringList>
#include <memory>

// The voices live in a static library, so every program that plays them
// registers them once.
inline void InitZerakVoices()
{
    Q_INIT_RESOURCE(zerak_voices);
}

// A sound sink that only records. A played sound counts as playing until
// the test calls End; a sound started over a playing one, or deleted while
// it still plays, is counted, so a test can tell overlaps and cut-offs.
// Installs itself for its lifetime.
class RecordingSoundSink : public CSoundSink
{
public:
    RecordingSoundSink() { CSoundSink::Install(this); }
    ~RecordingSoundSink() override { CSoundSink::Install(nullptr); }

    std::unique_ptr<CSound> Create(const QString &path) override
    {
        m_log->created.append(path);
        ++m_log->alive;
        return std::make_unique<Sound>(m_log, path);
    }
    void Beep() override { ++m_log->beeps; }

    // The test says the playing sound has ended; false when none played.
    bool End()
    {
        if (!m_log->playing)
            return false;
        m_log->playing = nullptr;
        return true;
    }
    bool IsPlaying() const { return m_log->playing != nullptr; }
    QString Playing() const { return m_log->playing ? m_log->playing->path : QString(); }

    const QStringList &Created() const { return m_log->created; } // every sound made
    const QStringList &Played() const { return m_log->played; }   // every Play, in order
    int Alive() const { return m_log->alive; }                    // made and not deleted
    int Overlaps() const { return m_log->overlaps; }
    int CutOffs() const { return m_log->cutOffs; }
    int FinishedAsks() const { return m_log->finishedAsks; }
    int Beeps() const { return m_log->beeps; }

private:
    struct Sound;
    struct Log
    {
        QStringList created;
        QStringList played;
        Sound *playing = nullptr;
        int alive = 0;
        int overlaps = 0;
        int cutOffs = 0;
        int finishedAsks = 0;
        int beeps = 0;
    };
    struct Sound : CSound
    {
        Sound(std::shared_ptr<Log> l, const QString &p) : log(std::move(l)), path(p) {}
        ~Sound() override
        {
            if (log->playing == this) {
                ++log->cutOffs;
                log->playing = nullptr;
            }
            --log->alive;
        }
        void Play() override
        {
            log->played.append(path);
            if (path.isEmpty())
                return; // like QSound: nothing to play, finished at once
            if (log->playing && log->playing != this)
                ++log->overlaps;
            log->playing = this;
        }
        bool IsFinished() const override
        {
            ++log->finishedAsks;
            return log->playing != this;
        }

        std::shared_ptr<Log> log;
        QString path;
    };

    std::shared_ptr<Log> m_log = std::make_shared<Log>();
};
