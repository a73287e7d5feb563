// Precompiled for targets that draw with the plot widget (see core.h).
#pragma once

#include "widgets.h"

#include <qcustomplot.h>
