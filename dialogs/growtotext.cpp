/*
 * Enlarges a window to what its layout asks for.
 */
#include "dialogs/growtotext.h"

#include <QLayout>
#include <QWidget>

void GrowToText(QWidget *window)
{
    QLayout *layout = window->layout();
    if (!layout)
        return;
    window->ensurePolished();
    layout->invalidate();
    layout->activate();
    QSize needed = window->size().expandedTo(layout->minimumSize());
    // Asked at the widened width, since wrapped text may need fewer lines there.
    if (layout->hasHeightForWidth())
        needed.setHeight(qMax(needed.height(), layout->minimumHeightForWidth(needed.width())));
    if (needed != window->size())
        window->resize(needed);
}
