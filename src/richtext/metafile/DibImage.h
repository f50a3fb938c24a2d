#pragma once

#include "richtext/metafile/ByteReader.h"

#include <QImage>

namespace Metafile::detail {

// Device-independent bitmaps as metafiles embed them: a BITMAPCOREHEADER or
// BITMAPINFOHEADER (and its later versions), the colour table, then the bits,
// uncompressed, RLE4/RLE8, bit fields, or a whole JPEG/PNG.
struct DibSource
{
    ByteReader info;             // header, masks, colour table
    ByteReader bits;             // pixel data; empty means "right after the colour table in info"
    bool paletteIndices = false; // DIB_PAL_COLORS: the table holds palette indices
    bool keepAlpha = false;      // 32-bit pixels carry alpha (AlphaBlend)
};

// The bitmap, or a null image when the header is damaged or the bitmap would
// take more pixels than *pixelBudget has left (which is then reduced).
QImage decodeDib(const DibSource& source, qint64* pixelBudget);

} // namespace Metafile::detail
