#pragma once

// The device's hardware keys that have been pressed, one bit each: left 1,
// right 2, up 4, down 8, enter 16, F10 32. Bits are set by the key actions
// and never cleared after construction.
class CButtonFlags
{
public:
    void Clear() { m_bits = 0; }
    // Setting sets the mask bits and returns the mask. Clearing clears them
    // only when all are set and returns the bits left; otherwise nothing
    // changes and the mask is returned.
    int SetFlags(bool set, int mask);
    // All mask bits are set.
    bool HasFlags(int mask) const { return (m_bits & mask) == mask; }
    int Bits() const { return m_bits; }

private:
    int m_bits = 0;
};
