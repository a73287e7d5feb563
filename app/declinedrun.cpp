#include "app/declinedrun.h"

#include "link/devicepackage.h"

void CDeclinedRun::OwnStartAsked()
{
    // Over for the window with its end, or with the start report of the run
    // asked for now: what it still sends before either is not taken.
    if (m_state == EState::Running || m_state == EState::NotBegun)
        m_state = EState::StartAsked;
}

void CDeclinedRun::Over()
{
    m_state = EState::None;
    m_overLink = false;
}

CDeclinedRun::EVerdict CDeclinedRun::OnPackage(int type, int spectrumKind)
{
    if (m_state == EState::None)
        return EVerdict::Take;
    switch (type) {
    case VSK_PKG_SPECTRUM:
        // References are no part of a run.
        if (spectrumKind == VSK_SPEC_FACTORY_REFERENCE
            || spectrumKind == VSK_SPEC_CURRENT_REFERENCE)
            return EVerdict::Take;
        break;
    case VSK_PKG_FINISH_MEASURE:
        // The declined run is over with its end report.
        Over();
        return EVerdict::Drop;
    case VSK_PKG_START_MEASURE:
        // The run the window asked for since: the declined one ended
        // without a word.
        if (m_state == EState::StartAsked) {
            Over();
            return EVerdict::Take;
        }
        // A job's run begun after its start was given up on: the device
        // is not left measuring into nothing.
        if (m_state == EState::NotBegun) {
            m_state = EState::Running;
            m_overLink = false;
            return EVerdict::DropAndStop;
        }
        // A run begun afresh once the link is back: the declined one ended
        // while the link was down.
        if (m_overLink) {
            Over();
            return EVerdict::Take;
        }
        break;
    case VSK_PKG_MEASURE_STARTED:
    case VSK_PKG_MEASURE_PAUSED:
    case VSK_PKG_MEASURE_CONTINUED:
        break;
    default:
        return EVerdict::Take;
    }
    // Still reported after a reconnect: the stop sent before may never
    // have reached the device. Not while a start of the window's own is
    // asked for, which the run may be.
    if (m_overLink && m_state == EState::Running) {
        m_overLink = false;
        return EVerdict::DropAndStop;
    }
    return EVerdict::Drop;
}
