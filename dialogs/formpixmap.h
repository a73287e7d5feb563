#pragma once

#include <QPixmap>

// The pixmap function of the forms built again and again (the main window,
// the spectrum slot frames). A picture loaded by name goes through the
// application's pixmap cache, so each resource is decoded once per process
// and its icons share it. QIcon::addFile, which the forms call otherwise,
// decodes the file for every icon and, the resource names having no
// suffix, asks the MIME database what each one is.
QPixmap FormPixmap(const char *name);
