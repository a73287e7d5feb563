/*
 * Loads a pixmap by its UTF-8 name, null if loading fails.
 */
#include "dialogs/formpixmap.h"

QPixmap FormPixmap(const char *name)
{
    return QPixmap(QString::fromUtf8(name));
}
