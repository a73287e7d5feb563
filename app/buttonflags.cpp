/*
 * Keeps key bits; clearing a partly set mask changes nothing.
 */
#include "app/buttonflags.h"

int CButtonFlags::SetFlags(bool set, int mask)
{
    if (set) {
        m_bits |= mask;
        return mask;
    }
    if (!HasFlags(mask))
        return mask;
    m_bits &= ~mask;
    return m_bits;
}
