#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Mac QuickDraw pictures (PICT version 1 and 2) as RTF keeps them under
// \macpict: no 512-byte file header, the data starts with the picture size
// word and the frame rectangle. Mostly the result pictures of formula objects:
// text, lines, rectangles, ovals and polygons; now and then a bitmap (indexed
// with its colour table, black and white, or 16/32-bit direct pixels).
namespace Pict {

// The frame in pixels at 96 dpi (the picture's own units are points); an
// invalid size when the data does not start like a picture.
QSize naturalSize(const QByteArray& data);

// Draws the picture scaled to sizePx (each side capped at 4096; an invalid
// size means the natural size) on a transparent image. A null image when the
// data is not a picture, is cut short, or nothing could be drawn; an opcode the
// player does not know ends the drawing with what was drawn so far. drawnText,
// when given, receives every text run drawn, separated by '\n'.
QImage render(const QByteArray& data, QSize sizePx, QString* drawnText = nullptr);

} // namespace Pict
