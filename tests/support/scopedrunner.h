#pragma once

#include "hardware/commandrunner.h"

// A fresh recording runner installed as the process runner for the lifetime
// of the object, so a test sees only its own commands and files. Tests that
// use it link zerak_hardware.
class ScopedRecordingRunner : public CRecordingCommandRunner
{
public:
    ScopedRecordingRunner() { CCommandRunner::Install(this); }
    ~ScopedRecordingRunner() override { CCommandRunner::Install(nullptr); }
    ScopedRecordingRunner(const ScopedRecordingRunner &) = delete;
    ScopedRecordingRunner &operator=(const ScopedRecordingRunner &) = delete;
};
