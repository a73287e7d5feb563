#pragma once

#include "core/stopwatch.h"

#include <QObject>
#include <QTimer>

class CSpectrum;
class CStateMachine;

// Receives every state change of a state machine and the spectra it
// measures on the way. Not destroyed through this interface.
class CStateChangedHandler
{
public:
    // Called after the state changed; machine->State() is the new state.
    virtual int OnStateChanged(CStateMachine *machine) = 0;
    virtual void OnSpectrumMeasured(CSpectrum *spectrum) = 0;

protected:
    ~CStateChangedHandler() = default;
};

// The calibrator's handler; the main window implements it.
class CCalibStateChangedHandler : public CStateChangedHandler
{
protected:
    ~CCalibStateChangedHandler() = default;
};

// A state machine ticked by a single-shot timer on the thread that owns it.
// Every tick re-arms the timer, so once started it ticks for good.
class CStateMachine : public QObject
{
    Q_OBJECT

public:
    explicit CStateMachine(CStateChangedHandler *handler = nullptr);
    ~CStateMachine() override;

    // State 0, both watches stopped. The timer keeps running.
    virtual void Reset();
    // Starts the run watch, changes the state, notifies and arms the timer.
    virtual void SetState(int state);
    // One step with the time spent in the current state. The base only
    // re-arms the timer and answers 1.
    virtual int Tick(unsigned msInState);
    // Reports the current state to the handler; 1 without one.
    virtual int Notify();
    virtual int NextState() { return 0; }

    int State() const { return m_state; }
    int TickPeriod() const { return m_tickPeriod; }
    CStateChangedHandler *Handler() const { return m_handler; }
    // Whole milliseconds in the current state.
    unsigned MsInState();
    CStopWatch &RunWatch() { return m_runWatch; }

public slots:
    void timeSlot();

protected:
    // Arms the next tick. One timer for the machine: a new arming replaces a
    // pending one, so repeated starts never add a second chain of ticks.
    // Tests override it to tick by hand.
    virtual void ArmTimer(int ms);

    int m_state = 0;
    int m_tickPeriod = 100;
    CStopWatch m_runWatch;
    CStopWatch m_stateWatch;
    CStateChangedHandler *m_handler;

private:
    QTimer m_timer;
};
