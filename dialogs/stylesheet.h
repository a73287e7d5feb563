#pragma once

#include <QString>

// The one application style sheet. Widgets pick their look through the
// blank-separated words of their dynamic property "class" ("btnred",
// "hotcheck", "TitleLabel", ...); a widget may carry several.
//
// The touch variant serves the device's touch screen (bigger fonts, icons,
// dialog buttons and scroll bars); the desktop program uses the desktop one.
QString ApplicationStyleSheet(bool touchLayout);
