// Precompiled for targets that use Qt Widgets (see core.h).
#pragma once

#include "core.h"

#include <QtWidgets>
