#pragma once

// Receiver of the device's hardware keys while a touch dialog is open.
// Key codes: Left 1, Right 2, Up 4, Down 8, Enter 16, F10 32.
class CButtonHandler
{
public:
    virtual void HandleButton(int keyCode) { (void)keyCode; }

protected:
    // Handlers are never deleted through this interface.
    ~CButtonHandler() = default;
};

// Holds at most one registered key handler; the main window derives from it
// and passes every device key to the handler while one is registered.
class CButtonProvider
{
public:
    virtual ~CButtonProvider() = default;

    virtual bool HasButtonHandler() { return m_handler != nullptr; }
    // A null handler unregisters; a new one replaces the old without a check.
    virtual void SetButtonHandler(CButtonHandler *handler) { m_handler = handler; }
    virtual void ForwardButton(int keyCode)
    {
        if (m_handler)
            m_handler->HandleButton(keyCode);
    }

private:
    CButtonHandler *m_handler = nullptr;
};
