#pragma once

#include <QString>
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
// platform beep. The default plays through QSound and QApplication::beep;
// tests install a recorder, so no test needs a sound device.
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
