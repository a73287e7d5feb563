#pragma once

#include <QString>

// The name a folder's test program was started with (tst_<name>.cpp), set
// by its main before the test's entry runs. A test that starts its own
// program again (localechild.h) passes it first.
namespace currenttest {

void SetName(const char *name);
QString Name();

} // namespace currenttest
