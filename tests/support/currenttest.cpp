/*
 * Stores only the pointer, so the name must outlive later Name() calls.
 */
#include "tests/support/currenttest.h"

namespace currenttest {

namespace {
const char *g_name = "";
}

void SetName(const char *name)
{
    g_name = name;
}

QString Name()
{
    return QString::fromLatin1(g_name);
}

} // namespace currenttest
