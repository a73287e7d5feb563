#pragma once

class QWidget;

// Grows a window built around fixed label geometry to what its layout needs:
// a larger font (a screen of more dots per inch, another family) or a longer
// text would otherwise be cut off. A top-level window's minimum size ignores
// the height a wrapped label needs at its width, hence this call after every
// text change. It never shrinks the window below the size it was given.
void GrowToText(QWidget *window);
