#pragma once

#include "richtext/metafile/ByteReader.h"

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace Metafile::detail {

class GdiCanvas;

struct WmfHeader
{
    bool placeable = false;
    QRectF bounds;        // placeable header: the picture in logical units
    int unitsPerInch = 0; // placeable header: logical units per inch
    qsizetype firstRecord = 0;
    int objects = 0;
    bool hasWindowExt = false; // some record sets the window extent
    QSizeF firstWindowExt;
};

// Reads the (optional placeable and) metafile header; false when the data
// is not a WMF.
bool readWmfHeader(const ByteReader& data, WmfHeader* header);

// Word stores an EMF copy of many pictures inside the WMF, cut into
// META_ESCAPE comments; the copy is the better picture. Returns it when all
// its pieces are there, else an empty array.
QByteArray embeddedEmf(const ByteReader& data, const WmfHeader& header);

// Plays the records onto the canvas; returns how many records were played.
int playWmf(const ByteReader& data, const WmfHeader& header, GdiCanvas& canvas);

} // namespace Metafile::detail
