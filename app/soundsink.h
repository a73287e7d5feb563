#pragma once

#include <QString>
#include <functional>
#include <memory>

// One sound of a sink. Deleting it stops it.
class CSound
{
public:
    virtual ~CSound() = default;
    virtual void Play() = 0;
    // True before Play, once the sound has ended, and always for a sound
    // without a file.
    virtual bool IsFinished() const = 0;
};

// Where the application's sounds go: the spoken notifications and the
// platform beep. The default plays through QSound and QApplication::beep,
// behind a CProbedSoundSink; tests install a recorder, so no test needs a
// sound device.
class CSoundSink
{
public:
    virtual ~CSoundSink() = default;

    // A sound for a file or resource path (":/sound/..."), not started yet.
    virtual std::unique_ptr<CSound> Create(const QString &path) = 0;
    virtual void Beep() = 0;

    // Process-wide sink; nullptr restores the QSound one.
    static void Install(CSoundSink *sink);
    static CSoundSink &Current();
};

// Asks once per run whether there is a sound output at all, on the first
// sound with a file. Without one it says so once in the log and gives
// silent sounds from then on: the sound library would otherwise report a
// connection error for every sound, and a sound it cannot play may never
// finish, which would hold the queue behind it. Sounds without a file never
// reach the inner sink. The beep is not a sound output's and always passes.
class CProbedSoundSink : public CSoundSink
{
public:
    CProbedSoundSink(CSoundSink &inner, std::function<bool()> probe);

    std::unique_ptr<CSound> Create(const QString &path) override;
    void Beep() override;

private:
    enum class EOutput { Unknown, Present, Missing };

    CSoundSink &m_inner;
    std::function<bool()> m_probe;
    EOutput m_output = EOutput::Unknown;
};

// Whether a sound server answers this user: one named in the environment or
// in a client configuration ("default-server", taken on trust), or one
// listening on the per-user or the system-wide socket. On Linux the sound
// library plays through such a server only; elsewhere this is always true.
bool SoundServerAnswers();
