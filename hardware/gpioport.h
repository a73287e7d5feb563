#pragma once

// The board's general-purpose I/O behind the chip driver: read the level of
// a header pin and drive one. Pin numbers are indices into the header pin
// table of CBeagleGpio; 0 means no pin.
class CGpioPort
{
public:
    virtual ~CGpioPort() = default;
    virtual int Read(int pin) = 0;
    virtual void Write(int pin, bool level) = 0;
    // Whether real lines sit behind the port; only then do the driver's
    // power-up waits spend time.
    virtual bool HasHardware() const { return false; }
    // Bracket a run of line operations of one thread (a converter read), so
    // that a port guarding its lines with a lock takes it once for the run.
    // Calls nest; the lines and their order are the same as without.
    virtual void BeginSequence() {}
    virtual void EndSequence() {}
};

// Scope guard over CGpioPort::BeginSequence/EndSequence.
class CGpioSequence
{
public:
    explicit CGpioSequence(CGpioPort &port) : m_port(port) { m_port.BeginSequence(); }
    ~CGpioSequence() { m_port.EndSequence(); }
    CGpioSequence(const CGpioSequence &) = delete;
    CGpioSequence &operator=(const CGpioSequence &) = delete;

private:
    CGpioPort &m_port;
};

// The desktop has no header pins: every read gives 1 (active-low inputs
// read as released) and writes go nowhere.
class CDesktopGpioPort final : public CGpioPort
{
public:
    int Read(int pin) override
    {
        (void)pin;
        return 1;
    }
    void Write(int pin, bool level) override
    {
        (void)pin;
        (void)level;
    }

    static CDesktopGpioPort &Instance();
};
