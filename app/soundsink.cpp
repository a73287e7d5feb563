/*
 * Supplies the sounds and the beep through one replaceable sink. By default a request goes from
 * CSoundSink::Current to the probed sink, which looks for a sound server before the first sound
 * with a path and then either passes requests on to the Qt sink or hands out silent sounds. Silent
 * sounds report themselves finished, so a queue waiting on them moves on.
 */
#include "app/soundsink.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSound>
#include <QtGlobal>
#include <atomic>
#include <utility>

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

// Plays nothing and is always finished.
class SoundSinkSilent : public CSound
{
public:
    void Play() override {}
    bool IsFinished() const override { return true; }
};

#ifdef Q_OS_LINUX
bool SoundSocketAnswers(const QString &path)
{
    if (path.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(path);
    // A local socket connects or refuses at once; the wait is a bound only.
    const bool answered = socket.waitForConnected(200);
    socket.abort();
    return answered;
}

// A "default-server" line of a client configuration names the server the
// sound library goes to.
bool SoundConfNamesServer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (!line.startsWith("default-server"))
            continue;
        const int equals = line.indexOf('=');
        // The key is compared again in full, since the prefix test also lets longer keys through:
        // "default-server-x = y" fails here. An empty value names no server.
        if (equals > 0 && line.left(equals).trimmed() == "default-server"
            && !line.mid(equals + 1).trimmed().isEmpty())
            return true;
    }
    return false;
}
#endif

QtSoundSink g_qtSink;
CProbedSoundSink g_probedSink(g_qtSink, SoundServerAnswers);
// Atomic, so Install can swap the pointer while another thread reads it.
std::atomic<CSoundSink *> g_sink{&g_probedSink};

} // namespace

void CSoundSink::Install(CSoundSink *sink)
{
    // Null brings the default sink back. Only the pointer is stored, so an installed sink must
    // outlive its use.
    g_sink.store(sink ? sink : &g_probedSink);
}

CSoundSink &CSoundSink::Current()
{
    return *g_sink.load(std::memory_order_relaxed);
}

CProbedSoundSink::CProbedSoundSink(CSoundSink &inner, std::function<bool()> probe)
    : m_inner(inner)
    , m_probe(std::move(probe))
{
}

std::unique_ptr<CSound> CProbedSoundSink::Create(const QString &path)
{
    // Even a sound without a file would start the sound library.
    if (path.isEmpty())
        return std::make_unique<SoundSinkSilent>();
    // The answer is kept, so later sounds do not repeat the probe and its socket waits of up to
    // 200 ms each.
    if (m_output == EOutput::Unknown) {
        m_output = m_probe() ? EOutput::Present : EOutput::Missing;
        if (m_output == EOutput::Missing)
            qWarning("No sound output found: the spoken notifications stay silent in this run.");
    }
    if (m_output == EOutput::Missing)
        return std::make_unique<SoundSinkSilent>();
    return m_inner.Create(path);
}

void CProbedSoundSink::Beep()
{
    // Goes straight to the inner sink: the beep needs no probe and still sounds when no server was
    // found.
    m_inner.Beep();
}

bool SoundServerAnswers()
{
#ifdef Q_OS_LINUX
    // A server named in the environment or a client configuration is taken
    // on trust.
    if (!qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        return true;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    if (SoundConfNamesServer(config + QStringLiteral("/pulse/client.conf"))
        || SoundConfNamesServer(QStringLiteral("/etc/pulse/client.conf")))
        return true;
    QString runtime = qEnvironmentVariable("PULSE_RUNTIME_PATH");
    // PULSE_RUNTIME_PATH is the socket's folder itself, while XDG_RUNTIME_DIR needs "/pulse"
    // added: "/run/user/1000" leads to "/run/user/1000/pulse/native".
    if (runtime.isEmpty() && !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        runtime = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/pulse");
    if (!runtime.isEmpty() && SoundSocketAnswers(QDir(runtime).filePath(QStringLiteral("native"))))
        return true;
    // Last resort: the socket of a system-wide server.
    return SoundSocketAnswers(QStringLiteral("/run/pulse/native"));
#else
    // Elsewhere the sound library plays without a server.
    return true;
#endif
}
