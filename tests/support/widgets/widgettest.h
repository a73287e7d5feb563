#pragma once

#include <QtGlobal>

// The icons of the dialogs library live in a static library, so every
// program that shows them registers them once.
inline void InitZerakResources()
{
    Q_INIT_RESOURCE(zerak_icons);
}
