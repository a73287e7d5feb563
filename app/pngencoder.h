#pragma once

#include <QByteArray>

class QImage;

// PNG in memory for the pictures the window saves: light deflate and no
// per-row filter search. The pictures are mostly flat colour and text, so
// the files stay about as small as with the image plugin's defaults, at a
// fraction of its time (it spends most of it choosing row filters).
namespace pngencoder {

// Opaque images become RGB files, the others RGBA; an empty result means
// the image was null or the encoder ran out of memory.
QByteArray Encode(const QImage &image);

} // namespace pngencoder
