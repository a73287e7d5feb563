#include "app/soundsink.h"

#include <QApplication>
#include <QSound>
#include <atomic>

namespace {

class QtSound : public CSound
{
public:
    explicit QtSound(const QString &path) : m_sound(path) {}
    void Play() override { m_sound.play(); }
    bool IsFinished() const override { return m_sound.isFinished(); }

private:
    QSound m_sound;
};

class QtSoundSink : public CSoundSink
{
public:
    std::unique_ptr<CSound> Create(const QString &path) override
    {
        return std::make_unique<QtSound>(path);
    }
    void Beep() override { QApplication::beep(); }
};

QtSoundSink g_qtSink;
std::atomic<CSoundSink *> g_sink{&g_qtSink};

} // namespace

void CSoundSink::Install(CSoundSink *sink)
{
    g_sink.store(sink ? sink : &g_qtSink);
}

CSoundSink &CSoundSink::Current()
{
    return *g_sink.load(std::memory_order_relaxed);
}
