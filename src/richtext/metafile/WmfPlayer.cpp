/*
 * Walks the records of a WMF, each a 32-bit size in words, a 16-bit function number and its
 * parameters, and turns them into calls on a GdiCanvas. readWmfHeader has to succeed first,
 * because it finds the offset of the first record from which both embeddedEmf and playWmf start.
 * playWmf then cuts out the parameters of one record at a time and hands them to WmfRecords, which
 * decodes them. Drawing state, the object table and the painting limits live in the canvas, so
 * records take effect strictly in file order.
 */
#include "richtext/metafile/WmfPlayer.h"

#include "base/Cp1251.h"
#include "richtext/metafile/DibImage.h"
#include "richtext/metafile/GdiCanvas.h"

namespace Metafile::detail {
namespace {

constexpr quint32 kPlaceableKey = 0x9AC6CDD7u;
// Bounds each of the three record walks below, on top of the size check that makes every step move
// forward.
constexpr int kMaxRecords = 1000000;

QColor colorRef(const ByteReader& r, qsizetype pos)
{
    return QColor(r.u8(pos), r.u8(pos + 1), r.u8(pos + 2));
}

// WMF parameters are 16-bit words; several records list them last-first.
qreal word(const ByteReader& r, int index)
{
    // The index counts words from the start of the parameters, so word(r, 4) reads bytes 8 and 9.
    // A 32-bit raster operation at the front takes up indexes 0 and 1. The value is signed, as
    // coordinates and extents may be negative.
    return r.i16(2 * index);
}

QPointF pointYX(const ByteReader& r, int index)
{
    return QPointF(word(r, index + 1), word(r, index));
}

// bottom, right, top, left
QRectF rectBRTL(const ByteReader& r, int index)
{
    // Words 50, 80, 10, 20 give left 20, top 10, right 80, bottom 50. The corners are kept as
    // stored, so a mirrored rectangle has a negative width or height.
    return QRectF(QPointF(word(r, index + 3), word(r, index + 2)),
                  QPointF(word(r, index + 1), word(r, index)));
}

// Unlike single points, point lists store x before y. The whole list is checked before memory is
// reserved, so a count that overruns the record gives an empty polygon, not a partial one.
QPolygonF points(const ByteReader& r, qsizetype pos, int count)
{
    QPolygonF poly;
    if (!r.hasItems(pos, count, 4))
        return poly;
    poly.reserve(count);
    for (int i = 0; i < count; ++i)
        poly.append(QPointF(r.i16(pos + 4 * i), r.i16(pos + 4 * i + 2)));
    return poly;
}

// Reads the 16-bit LOGFONT layout. The word at byte 6 and the bytes from 14 to 17 are passed over.
GdiObject fontObject(const ByteReader& r)
{
    GdiObject o;
    o.type = GdiObject::Font;
    FontSpec& f = o.font;
    f.height = r.i16(0);
    f.width = r.i16(2);
    f.escapement = r.i16(4);
    f.weight = r.i16(8);
    f.italic = r.u8(10) != 0;
    f.underline = r.u8(11) != 0;
    f.strikeOut = r.u8(12) != 0;
    f.charset = r.u8(13);
    QByteArray face;
    // The face name field is 32 bytes, but a record may be cut short after the name, so reading
    // ends at a zero byte, at the field's end or at the record's end, whichever comes first.
    for (qsizetype i = 18; i < 18 + 32 && r.has(i, 1) && r.u8(i) != 0; ++i)
        face.append(char(r.u8(i)));
    f.face = Cp1251::decode(face);
    return o;
}

// Decodes the parameters of one record and forwards them. It keeps only a reference, so the canvas
// must outlive it.
class WmfRecords
{
public:
    WmfRecords(GdiCanvas& canvas) : m_canvas(canvas) {}
    // Returns false for records the player does not know.
    bool play(quint16 function, const ByteReader& r, quint32 words);

private:
    void text(const ByteReader& r);
    void extText(const ByteReader& r);
    void bitmap(quint16 function, const ByteReader& r, quint32 words);

    GdiCanvas& m_canvas;
};

void WmfRecords::text(const ByteReader& r)
{
    const int len = r.u16(0);
    // Text is padded to an even length and the position follows it, y first. With 5 characters
    // padded is 6, so y is at byte 8 and x at byte 10.
    const qsizetype padded = (qsizetype(len) + 1) & ~qsizetype(1);
    if (!r.has(2, padded + 4))
        return;
    const QString s = m_canvas.decodeText(r.data() + 2, len);
    const QPointF at(r.i16(2 + padded + 2), r.i16(2 + padded));
    m_canvas.textOut(at, s, {}, 0, QRectF());
}

void WmfRecords::extText(const ByteReader& r)
{
    const QPointF at(r.i16(2), r.i16(0));
    const int len = r.u16(4);
    const quint32 options = r.u16(6);
    const qsizetype padded = (qsizetype(len) + 1) & ~qsizetype(1);
    bool hasRect = options & (GdiCanvas::EtoOpaque | GdiCanvas::EtoClipped);
    // Recognises an unannounced rectangle by the record length. For 3 characters, 12 or 18 bytes
    // mean no rectangle and 20 or 26 mean one. For 4 characters 20 bytes fit both readings, and
    // the first two tests make it text with spacing.
    if (!hasRect && len > 0 && r.size() != 8 + padded && r.size() != 8 + padded + 2 * len &&
        (r.size() == 16 + padded || r.size() == 16 + padded + 2 * len))
        hasRect = true; // some writers store the rectangle without saying so
    qsizetype pos = 8;
    QRectF rect;
    if (hasRect) {
        if (!r.has(pos, 8))
            return;
        rect = QRectF(QPointF(r.i16(pos), r.i16(pos + 2)), QPointF(r.i16(pos + 4), r.i16(pos + 6)));
        pos += 8;
    }
    // Only the text itself must be present; a missing pad byte at the end of the record is
    // accepted.
    if (!r.has(pos, len))
        return;
    bool multiByte = false;
    const QString s = m_canvas.decodeText(r.data() + pos, len, &multiByte);
    pos += padded;
    QVector<qreal> dx;
    // The record has one advance per byte, so the advances fit the characters only when each byte
    // decoded to exactly one. Otherwise, or when the array is cut short, dx stays empty.
    if (!multiByte && s.size() == len && r.hasItems(pos, len, 2)) {
        dx.resize(len);
        for (int i = 0; i < len; ++i)
            dx[i] = r.i16(pos + 2 * i);
    }
    m_canvas.textOut(at, s, dx, options, rect);
}

void WmfRecords::bitmap(quint16 function, const ByteReader& r, quint32 words)
{
    const quint32 rop = r.u32(0);
    // Without a bitmap the record is a pattern fill; its parameter count is
    // the high byte of the function number.
    const bool noBitmap = words == 3u + (function >> 8);
    QRectF dest;
    QRectF source;
    ByteReader dib;
    bool palette = false;
    switch (function) {
    case 0x0940: // DIBBITBLT: rop, ySrc, xSrc, height, width, yDest, xDest
        // The form without a bitmap has one extra word before the destination, which moves these
        // indexes up by one. DIBBITBLT has 9 parameter words then, plus 3 for size and function,
        // so its record is 12 words long.
        if (noBitmap) {
            dest = QRectF(word(r, 8), word(r, 7), word(r, 6), word(r, 5));
        } else {
            dest = QRectF(word(r, 7), word(r, 6), word(r, 5), word(r, 4));
            // This record does not stretch: the source takes its size from the same two words as
            // the destination.
            source = QRectF(word(r, 3), word(r, 2), word(r, 5), word(r, 4));
            dib = r.sub(16, r.size());
        }
        break;
    case 0x0B41: // DIBSTRETCHBLT: rop, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest
        if (noBitmap) {
            dest = QRectF(word(r, 10), word(r, 9), word(r, 8), word(r, 7));
        } else {
            dest = QRectF(word(r, 9), word(r, 8), word(r, 7), word(r, 6));
            source = QRectF(word(r, 5), word(r, 4), word(r, 3), word(r, 2));
            dib = r.sub(20, r.size());
        }
        break;
    case 0x0F43: // STRETCHDIB: rop, usage, srcH, srcW, ySrc, xSrc, destH, destW, yDest, xDest
        palette = r.u16(4) == 1;
        dest = QRectF(word(r, 10), word(r, 9), word(r, 8), word(r, 7));
        source = QRectF(word(r, 6), word(r, 5), word(r, 4), word(r, 3));
        dib = r.sub(22, r.size());
        break;
    case 0x0D33: // SETDIBTODEV: usage, scans, startScan, yDib, xDib, height, width, yDest, xDest
        palette = r.u16(0) == 1;
        dest = QRectF(word(r, 8), word(r, 7), word(r, 6), word(r, 5));
        source = QRectF(word(r, 4), word(r, 3), word(r, 6), word(r, 5));
        dib = r.sub(18, r.size());
        // This record carries no raster operation. Its first four bytes are usage and scan count,
        // so the rop read above is meaningless here and a fixed plain copy is passed instead,
        // before the shared code below could use it.
        m_canvas.drawBitmap(dest, decodeDib({dib, {}, palette, false}, m_canvas.pixelBudget()),
                            source, 0x00CC0020);
        return;
    default:
        return;
    }
    if (noBitmap || dib.size() == 0) {
        m_canvas.patBlt(dest, rop);
        return;
    }
    // The image is decoded before the source is adjusted because the flip needs its height. In an
    // image 100 rows high, a source at y 10 with height 30 ends at 40, so its top moves to 60.
    const QImage img = decodeDib({dib, {}, palette, false}, m_canvas.pixelBudget());
    // A source rectangle counts rows from the bottom of a bottom-up DIB.
    if (function == 0x0F43 && !img.isNull() && source.isValid() && dib.i32(8) > 0)
        source.moveTop(img.height() - source.bottom());
    m_canvas.drawBitmap(dest, img, source, rop);
}

// Cases that only break are known records with no effect on the picture. They still return true,
// so playWmf does not count them as unsupported.
bool WmfRecords::play(quint16 function, const ByteReader& r, quint32 words)
{
    GdiCanvas& c = m_canvas;
    switch (function) {
    case 0x0201:
        c.setBkColor(colorRef(r, 0));
        break;
    case 0x0102:
        c.setBkMode(r.u16(0));
        break;
    case 0x0103:
        c.setMapMode(r.u16(0));
        break;
    case 0x0104:
        c.setRop2(r.u16(0));
        break;
    case 0x0106:
        c.setPolyFillMode(r.u16(0));
        break;
    case 0x0107:
        break; // SETSTRETCHBLTMODE
    case 0x0108:
        c.setTextCharExtra(word(r, 0));
        break;
    case 0x0209:
        c.setTextColor(colorRef(r, 0));
        break;
    case 0x020A:
        break; // SETTEXTJUSTIFICATION
    case 0x012E:
        c.setTextAlign(r.u16(0));
        break;
    case 0x020B:
        c.setWindowOrg(pointYX(r, 0));
        break;
    case 0x020C:
        // The height comes first in the record, so the width is word 1.
        c.setWindowExt(QSizeF(word(r, 1), word(r, 0)));
        break;
    case 0x020F:
        c.offsetWindowOrg(pointYX(r, 0));
        break;
    case 0x0410:
        c.scaleWindowExt(word(r, 3), word(r, 2), word(r, 1), word(r, 0));
        break;
    // The viewport is the whole image, whatever the metafile says about
    // the device it was made on.
    case 0x020D:
    case 0x020E:
    case 0x0211:
    case 0x0412:
        break;
    case 0x0213:
        c.lineTo(pointYX(r, 0));
        break;
    case 0x0214:
        c.moveTo(pointYX(r, 0));
        break;
    case 0x0415:
        c.excludeClipRect(rectBRTL(r, 0));
        break;
    case 0x0416:
        c.intersectClipRect(rectBRTL(r, 0));
        break;
    case 0x0220:
        c.offsetClip(pointYX(r, 0));
        break;
    case 0x0418:
        c.ellipse(rectBRTL(r, 0));
        break;
    case 0x041B:
        c.rectangle(rectBRTL(r, 0));
        break;
    case 0x061C:
        // Words 0 and 1 are the corner height and width; the rectangle starts after them.
        c.roundRect(rectBRTL(r, 2), QSizeF(word(r, 1), word(r, 0)));
        break;
    case 0x041F:
        c.setPixel(pointYX(r, 2), colorRef(r, 0));
        break;
    case 0x0817:
    case 0x081A:
    case 0x0830: {
        const GdiCanvas::ArcKind kind = function == 0x0817   ? GdiCanvas::ArcKind::Arc
                                        : function == 0x081A ? GdiCanvas::ArcKind::Pie
                                                             : GdiCanvas::ArcKind::Chord;
        // Stored last-first: the end point in words 0 and 1, the start point in 2 and 3, the
        // bounding rectangle from word 4.
        c.arc(rectBRTL(r, 4), pointYX(r, 2), pointYX(r, 0), kind);
        break;
    }
    case 0x0324:
        c.polygon(points(r, 2, r.u16(0)));
        break;
    case 0x0325:
        c.polyline(points(r, 2, r.u16(0)));
        break;
    case 0x0538: {
        const int n = r.u16(0);
        if (!r.hasItems(2, n, 2))
            break;
        QVector<QPolygonF> polys;
        // The points follow the whole table of counts. With counts 3 and 4, the first polygon
        // starts at byte 6 and the second at 6 + 12 = 18.
        qsizetype pos = 2 + 2 * qsizetype(n);
        for (int i = 0; i < n; ++i) {
            const int count = r.u16(2 + 2 * i);
            // Leaves only the inner loop: once a count overruns the record the later offsets mean
            // nothing, but the polygons read so far are still drawn.
            if (!r.hasItems(pos, count, 4))
                break;
            polys.append(points(r, pos, count));
            pos += 4 * qsizetype(count);
        }
        c.polyPolygon(polys);
        break;
    }
    case 0x0521:
        text(r);
        break;
    case 0x0A32:
        extText(r);
        break;
    case 0x001E:
        c.saveDc();
        break;
    case 0x0127:
        // Signed, because a negative number counts back from the latest saved state.
        c.restoreDc(r.i16(0));
        break;
    case 0x012D:
        c.selectObject(r.u16(0));
        break;
    case 0x01F0:
        c.deleteObject(r.u16(0));
        break;
    case 0x012C:
        // Regions are kept in the same object table as pens, brushes and fonts, so this is an
        // ordinary selection.
        c.selectObject(r.u16(0));
        break; // SELECTCLIPREGION
    case 0x02FA: {
        GdiObject o;
        o.type = GdiObject::Pen;
        // The pen width is stored as a point; its y at byte 4 is unused, which puts the colour at
        // byte 6.
        o.pen = PenSpec{r.u16(0), qreal(r.i16(2)), colorRef(r, 6)};
        c.addObject(o);
        break;
    }
    case 0x02FC: {
        GdiObject o;
        o.type = GdiObject::Brush;
        o.brush = BrushSpec{r.u16(0), colorRef(r, 2), r.u16(6), QImage()};
        c.addObject(o);
        break;
    }
    case 0x02FB:
        c.addObject(fontObject(r));
        break;
    case 0x0142: { // DIBCREATEPATTERNBRUSH
        GdiObject o;
        o.type = GdiObject::Brush;
        o.brush.style = 5;
        o.brush.color = Qt::gray;
        o.brush.pattern =
            decodeDib({r.sub(4, r.size()), {}, r.u16(2) == 1, false}, c.pixelBudget());
        // The brush is added even if the pattern could not be decoded, since later records refer
        // to objects by number.
        c.addObject(o);
        break;
    }
    case 0x01F9: { // CREATEPATTERNBRUSH (old bitmap format): a grey stands in
        GdiObject o;
        o.type = GdiObject::Brush;
        o.brush.color = Qt::gray;
        c.addObject(o);
        break;
    }
    case 0x06FF: { // CREATEREGION: kept as its bounding box
        GdiObject o;
        o.type = GdiObject::Region;
        // Here the box is stored left, top, right, bottom, unlike the rectangles of the drawing
        // records.
        o.region = QRectF(QPointF(r.i16(14), r.i16(16)), QPointF(r.i16(18), r.i16(20)));
        c.addObject(o);
        break;
    }
    case 0x00F7:
        // An empty object holds the palette's place. Without it, objects created later would get
        // other numbers than the metafile expects.
        c.addObject(GdiObject());
        break; // CREATEPALETTE
    case 0x0234:
    case 0x0035:
    case 0x0037:
    case 0x0139:
    case 0x0436:
        break; // palettes
    case 0x0626:
        break; // ESCAPE: comments and printer data
    case 0x061D:
        c.patBlt(QRectF(word(r, 5), word(r, 4), word(r, 3), word(r, 2)), r.u32(0));
        break;
    case 0x0940:
    case 0x0B41:
    case 0x0F43:
    case 0x0D33:
        bitmap(function, r, words);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

// The optional 22-byte placeable header only moves pos; the checks after it are the same for both
// forms. On false, the placeable fields of the result may already be filled in.
bool readWmfHeader(const ByteReader& data, WmfHeader* header)
{
    qsizetype pos = 0;
    if (data.u32(0) == kPlaceableKey) {
        if (!data.has(0, 22))
            return false;
        header->placeable = true;
        header->bounds =
            QRectF(QPointF(data.i16(6), data.i16(8)), QPointF(data.i16(10), data.i16(12)))
                .normalized();
        header->unitsPerInch = data.u16(14);
        pos = 22;
    }
    const quint16 type = data.u16(pos);
    const quint16 headerWords = data.u16(pos + 2);
    const quint16 version = data.u16(pos + 4);
    if (!data.has(pos, 18) || (type != 1 && type != 2) || headerWords != 9 ||
        (version != 0x0300 && version != 0x0100))
        return false;
    // The file size that the header declares is not consulted; the record walks rely on the
    // buffer's real length.
    header->objects = data.u16(pos + 10);
    header->firstRecord = pos + 18;

    // Look ahead for the window: without one the caller must supply bounds.
    qsizetype p = header->firstRecord;
    for (int n = 0; n < kMaxRecords && data.has(p, 6); ++n) {
        const quint32 words = data.u32(p);
        const quint16 function = data.u16(p + 4);
        // A size below 3 words cannot even hold the record's own header, and zero would keep the
        // walk in place. A broken record ends only this search; the header still counts as valid.
        if (function == 0 || words < 3 || words > quint32((data.size() - p) / 2))
            break;
        if (function == 0x020C) {
            const QSizeF ext(data.i16(p + 8), data.i16(p + 6));
            // An extent with a zero side cannot define a scale, so the search goes on to the next
            // one.
            if (ext.width() != 0 && ext.height() != 0) {
                header->hasWindowExt = true;
                header->firstWindowExt = ext;
                break;
            }
        }
        p += qsizetype(words) * 2;
    }
    return true;
}

// Joins the pieces in file order. Any mismatch gives an empty array, so a caller never receives
// part of an EMF.
QByteArray embeddedEmf(const ByteReader& data, const WmfHeader& header)
{
    QByteArray emf;
    quint32 declared = 0;
    qsizetype pos = header.firstRecord;
    for (int n = 0; n < kMaxRecords && data.has(pos, 6); ++n) {
        const quint32 words = data.u32(pos);
        const quint16 function = data.u16(pos + 4);
        if (function == 0 || words < 3 || words > quint32((data.size() - pos) / 2))
            break;
        const ByteReader r = data.sub(pos + 6, qsizetype(words) * 2 - 6);
        // MFCOMMENT escape with the "WMFC" identifier and comment type 1
        if (function == 0x0626 && r.u16(0) == 0x000F && r.u32(4) == 0x43464D57u && r.u32(8) == 1) {
            const quint32 chunk = r.u32(26);
            const quint32 total = r.u32(34);
            if (declared == 0)
                declared = total;
            // Each piece repeats the total, which must agree with the first. The test also keeps
            // the collected size at or below declared, so the subtraction cannot wrap: with 8192
            // of 10000 bytes collected, a piece of 1808 fits and one of 2000 is refused.
            if (total != declared || !r.has(38, chunk) || chunk > declared - quint32(emf.size()))
                return QByteArray();
            emf.append(r.data() + 38, chunk);
        }
        pos += qsizetype(words) * 2;
    }
    if (declared == 0 || quint32(emf.size()) != declared)
        return QByteArray();
    return emf;
}

int playWmf(const ByteReader& data, const WmfHeader& header, GdiCanvas& canvas)
{
    // Must come before the first record, as the records fill and use the table.
    canvas.setObjectTableSize(header.objects);
    WmfRecords records(canvas);
    qsizetype pos = header.firstRecord;
    int played = 0;
    while (canvas.alive()) {
        if (!data.has(pos, 6)) {
            // Data that ends exactly after a record counts as complete even without an end record.
            // Leftover bytes, or no record at all, count as broken off.
            if (pos < data.size() || played == 0)
                canvas.stop();
            break;
        }
        const quint32 words = data.u32(pos);
        const quint16 function = data.u16(pos + 4);
        // Tested before the size, so an end record with an odd size still ends the picture
        // normally. It is not counted as played.
        if (function == 0)
            break;
        if (words < 3 || words > quint32((data.size() - pos) / 2)) {
            canvas.stop();
            break;
        }
        if (played >= kMaxRecords) {
            canvas.stop();
            break;
        }
        ++played;
        const ByteReader params = data.sub(pos + 6, qsizetype(words) * 2 - 6);
        if (!records.play(function, params, words))
            canvas.noteUnsupported();
        pos += qsizetype(words) * 2;
    }
    return played;
}

} // namespace Metafile::detail
