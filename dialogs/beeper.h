#pragma once

// Key clicks of the touch dialogs. The main window implements it; dialogs
// call Beep(0) on every press of an on-screen button and accept a null
// beeper (then nothing sounds). Tests count the calls.
class CBeeper
{
public:
    virtual ~CBeeper() = default;
    // duration in ms; 0 stands for the configured key-click length.
    virtual void Beep(int duration) = 0;
};
