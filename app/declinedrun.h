#pragma once

// A run of the device's own that the window declined (the operator's
// answer, a batch with no job running, a stop never reported, the close):
// the device is told to stop it, and what it still sends is dropped until
// its end. The window tells it what happened and asks it what to do with
// each package of the device's runs; the link and the packages are the
// window's.
class CDeclinedRun
{
public:
    enum class EState {
        None,
        Running,    // declined; dropped until its end report
        StartAsked, // the window asked for a run of its own since: the next start report is that
        NotBegun,   // a job's start given up on: should it begin late, it is stopped
    };
    enum class EVerdict {
        Take,        // no package of a declined run
        Drop,        // the declined run's: not handled
        DropAndStop, // the same, and the device is told again to stop it
    };

    // The window declined the run the device measures now.
    void Declined() { m_state = EState::Running; }
    // A job's start the device never reported was given up on.
    void StartGivenUp() { m_state = EState::NotBegun; }
    // The window asks the device for a run of its own.
    void OwnStartAsked();
    // The link went down: a declined run may go on on the device meanwhile.
    void LinkLost() { m_overLink = m_state != EState::None; }

    // What to do with a package of the given type (a spectrum's kind in
    // spectrumKind), as the dispatcher receives it.
    EVerdict OnPackage(int type, int spectrumKind);

    EState State() const { return m_state; }

private:
    void Over();
    EState m_state = EState::None;
    // The declined run outlived a link drop: the device, found again, is
    // told once more to stop it should it still report it.
    bool m_overLink = false;
};
