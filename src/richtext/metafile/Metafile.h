#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QVector>

// Windows metafiles (WMF and EMF) drawn with QPainter, so that the pictures of
// Word files and of formula objects show without a native library.
//
// The player is written for hostile input: every record is checked against
// the buffer, the object table, record count, output size and the amount of
// painting are capped, and nothing can loop forever. A metafile it cannot make
// sense of gives a null image; one that breaks off half way gives what was
// drawn up to there.
namespace Metafile {

enum class Kind { Wmf, Emf };

// Neither side of a rendered image is larger than this; a larger request is
// scaled down keeping its proportions.
inline constexpr int maxImageSide = 4096;

// What the player drew as text, in image pixels; lets tests and diagnostics
// check the characters (Symbol and MT Extra already mapped to Unicode).
struct DrawnText
{
    QString text;
    QString family;
    QPointF origin; // left end of the baseline
    qreal pixelSize = 0;
};

struct RenderLog
{
    int records = 0;           // records played
    int drawn = 0;             // records that put something on the image
    int unsupported = 0;       // records skipped because the player does not know them
    bool stoppedEarly = false; // a limit was reached or the data broke off
    QVector<DrawnText> texts;
};

// Draws the metafile into an ARGB image with a transparent background.
//
// sizePx: the size of the result; empty means naturalSize(). RTF callers pass
// the picture's shown size (\picwgoal/\pichgoal, or \picw/\pich, turned into
// pixels), since a metafile stored in RTF carries no size of its own.
//
// logicalBounds: the logical rectangle to map onto the image when the metafile
// sets no window of its own (no SetWindowOrg/SetWindowExt and no placeable
// header); empty means "use the bounds of what is drawn".
//
// WMF data may start with the placeable header (0x9AC6CDD7) or go straight to
// the metafile header, as RTF \wmetafile data does. The kind is a hint only:
// WMF data passed as Emf (and the reverse) is recognised and played as what
// it is.
//
// Returns a null image when the data is not a metafile or holds no playable
// record. Needs a QGuiApplication when the picture draws text.
QImage render(const QByteArray& data, Kind kind, QSize sizePx = QSize(),
              const QRectF& logicalBounds = QRectF(), RenderLog* log = nullptr);

// The size the metafile asks for at 96 dpi: a placeable WMF's bounding box and
// units per inch, an EMF's frame. WMF data without the placeable header names
// no physical size; its window extent is then taken as pixels. Invalid size
// when the data is not a metafile. Never larger than maxImageSide.
QSize naturalSize(const QByteArray& data, Kind kind);

// What the data really is, from its first bytes (placeable or plain WMF
// header, EMF header); false when neither.
bool detectKind(const QByteArray& data, Kind* kind);

} // namespace Metafile
