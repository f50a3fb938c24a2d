#pragma once

#include "richtext/metafile/ByteReader.h"

#include <QRectF>
#include <QSizeF>

namespace Metafile::detail {

class GdiCanvas;

struct EmfHeader
{
    QRectF bounds; // device pixels of the reference device
    QRectF frame;  // 0.01 mm
    QSizeF devicePixels;
    QSizeF deviceMillimeters;
    int handles = 0;
};

// Reads the EMR_HEADER record; false when the data is not an EMF.
bool readEmfHeader(const ByteReader& data, EmfHeader* header);

// Plays the records onto the canvas; returns how many records were played.
int playEmf(const ByteReader& data, const EmfHeader& header, GdiCanvas& canvas);

} // namespace Metafile::detail
