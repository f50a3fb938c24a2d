/*
 * Plays an enhanced metafile onto a GdiCanvas. The caller first has readEmfHeader check and read
 * the header, then passes it to playEmf, which sizes the canvas's object table and walks the
 * records in file order. Each record is handed to EmfRecords::play as a reader limited to its own
 * bytes, and play turns its type number into canvas calls. Drawing state, created objects and the
 * pixel budget for bitmaps live in the canvas, so records depend on those before them.
 */
#include "richtext/metafile/EmfPlayer.h"

#include "richtext/metafile/DibImage.h"
#include "richtext/metafile/GdiCanvas.h"

namespace Metafile::detail {
namespace {

constexpr quint32 kEmfSignature = 0x464D4520u; // " EMF"
// Bounds the work for one file; playEmf stops the canvas when it is reached.
constexpr int kMaxRecords = 1000000;

// The bytes are red, green, blue; the fourth is not used.
QColor colorRef(const ByteReader& r, qsizetype pos)
{
    return QColor(r.u8(pos), r.u8(pos + 1), r.u8(pos + 2));
}

QPointF pointL(const ByteReader& r, qsizetype pos)
{
    return QPointF(r.i32(pos), r.i32(pos + 4));
}

// Built from two corners, left-top and right-bottom, and not normalised, so swapped corners give a
// negative width or height.
QRectF rectL(const ByteReader& r, qsizetype pos)
{
    return QRectF(pointL(r, pos), pointL(r, pos + 8));
}

// Points are pairs of 16-bit values when small is set, otherwise of 32-bit ones. The count is
// checked against the record before reserve, so a false count allocates nothing and gives an empty
// polygon.
QPolygonF points(const ByteReader& r, qsizetype pos, quint32 count, bool small)
{
    QPolygonF poly;
    const qsizetype item = small ? 4 : 8;
    if (!r.hasItems(pos, count, item))
        return poly;
    poly.reserve(int(count));
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype at = pos + item * qsizetype(i);
        poly.append(small ? QPointF(r.i16(at), r.i16(at + 2)) : pointL(r, at));
    }
    return poly;
}

// POLYPOLYGON / POLYPOLYLINE: the counts, then all points.
QVector<QPolygonF> polyPoints(const ByteReader& r, bool small)
{
    // The number of polygons is at 24, the total of points at 28, the counts from 32 on, and the
    // points directly behind the counts.
    QVector<QPolygonF> polys;
    const quint32 n = r.u32(24);
    const quint32 total = r.u32(28);
    const qsizetype item = small ? 4 : 8;
    if (!r.hasItems(32, n, 4))
        return polys;
    qsizetype pos = 32 + 4 * qsizetype(n);
    if (!r.hasItems(pos, total, item))
        return polys;
    // 64 bits wide, so adding many 32-bit counts cannot wrap round and pass the test against
    // total.
    quint64 used = 0;
    for (quint32 i = 0; i < n; ++i) {
        const quint32 count = r.u32(32 + 4 * qsizetype(i));
        used += count;
        // Polygons read so far are kept: a total of 10 with counts 4, 4, 4 yields the first two.
        if (used > total)
            break;
        polys.append(points(r, pos, count, small));
        pos += item * qsizetype(count);
    }
    return polys;
}

// The six floats are in the order QTransform takes them: the 2x2 part row by row, then the
// translation.
QTransform xform(const ByteReader& r, qsizetype pos)
{
    return QTransform(r.f32(pos), r.f32(pos + 4), r.f32(pos + 8), r.f32(pos + 12), r.f32(pos + 16),
                      r.f32(pos + 20));
}

// A bitmap referred to by offset/size pairs inside the record.
QImage recordBitmap(const ByteReader& r, qsizetype offBmiAt, quint32 usage, bool alpha,
                    GdiCanvas& canvas)
{
    // Four fields in a row locate the header with its colour table and then the pixels, both
    // relative to the record's start.
    const quint32 offBmi = r.u32(offBmiAt);
    const quint32 cbBmi = r.u32(offBmiAt + 4);
    const quint32 offBits = r.u32(offBmiAt + 8);
    const quint32 cbBits = r.u32(offBmiAt + 12);
    // sub would quietly shorten a range, so both are checked in full first. A cbBits of 0 passes
    // and gives an empty reader, which makes decodeDib look for the pixels behind the colour
    // table.
    if (cbBmi == 0 || !r.has(offBmi, cbBmi) || !r.has(offBits, cbBits))
        return QImage();
    return decodeDib({r.sub(offBmi, cbBmi), r.sub(offBits, cbBits), usage == 1, alpha},
                     canvas.pixelBudget());
}

// Translates single records into canvas calls and keeps no state but the canvas reference. Offsets
// count from the start of the record, whose type and size take the first 8 bytes, so a record's
// own fields begin at 8.
class EmfRecords
{
public:
    EmfRecords(GdiCanvas& canvas) : m_canvas(canvas) {}
    bool play(quint32 type, const ByteReader& r);

private:
    void text(const ByteReader& r, bool wide);
    void region(const ByteReader& r, qsizetype at, quint32 size, int mode);

    GdiCanvas& m_canvas;
};

// Handles both text records; they share one layout and differ in whether the string holds 16-bit
// units or bytes in the font's encoding. The string and the spacing array are found through
// offsets from the record's start.
void EmfRecords::text(const ByteReader& r, bool wide)
{
    const QPointF ref = pointL(r, 36);
    const quint32 count = r.u32(44);
    const quint32 offString = r.u32(48);
    const quint32 options = r.u32(52);
    const QRectF rect = (options & 0x100) ? QRectF() : rectL(r, 56);
    const quint32 offDx = r.u32(72);
    if (options & 0x10) { // glyph indices: no characters to draw with
        m_canvas.noteUnsupported();
        return;
    }
    // Must come before the resize and before decodeText, which gets a bare pointer and a length.
    if (!r.hasItems(offString, count, wide ? 2 : 1))
        return;
    QString s;
    if (wide) {
        s.resize(qsizetype(count));
        for (quint32 i = 0; i < count; ++i)
            s[qsizetype(i)] = QChar(r.u16(offString + 2 * qsizetype(i)));
        s = m_canvas.mapWideText(s);
    } else {
        s = m_canvas.decodeText(r.data() + offString, count);
    }
    QVector<qreal> dx;
    const int step = (options & 0x2000) ? 2 : 1; // ETO_PDY: (dx, dy) pairs
    // Spacing is stored per counted character. If decoding gave a string of another length, the
    // values would no longer match its characters, so dx stays empty.
    if (offDx != 0 && r.hasItems(offDx, qint64(count) * step, 4) && s.size() == qsizetype(count)) {
        dx.resize(int(count));
        // With pairs only the horizontal value is taken: for offDx 100, character 3 reads at 124
        // instead of 112.
        for (quint32 i = 0; i < count; ++i)
            dx[int(i)] = r.i32(offDx + 4 * qsizetype(i) * step);
    }
    m_canvas.textOut(ref, s, dx, options, rect);
}

void EmfRecords::region(const ByteReader& r, qsizetype at, quint32 size, int mode)
{
    // A record without region data still reaches the canvas, as an empty list together with its
    // mode.
    if (size == 0) {
        m_canvas.selectClipRects({}, mode);
        return;
    }
    // The region data opens with a 32-byte header holding the count at offset 8; the rectangles
    // follow it.
    if (!r.has(at, size) || size < 32)
        return;
    const quint32 count = r.u32(at + 8);
    if (!r.hasItems(at + 32, count, 16))
        return;
    QVector<QRectF> rects;
    rects.reserve(int(qMin<quint32>(count, 100000)));
    // At most 100000 rectangles are taken over; the rest of a longer list is dropped.
    for (quint32 i = 0; i < count && i < 100000; ++i)
        rects.append(rectL(r, at + 32 + 16 * qsizetype(i)));
    m_canvas.selectClipRects(rects, mode);
}

// Returns false only for types it does not list, which playEmf reports as unsupported. Types that
// are listed but do nothing return true, so leaving them out does not mark the picture as
// incomplete.
bool EmfRecords::play(quint32 type, const ByteReader& r)
{
    GdiCanvas& c = m_canvas;
    switch (type) {
    case 1:
        break; // header, read before playing
    // These polygon records have a bounding box at 8 that is not read, the point count at 24 and
    // the points from 28. Types 85 to 91 repeat 2 to 8 in the same order with 16-bit points.
    case 2:
        c.polyBezier(points(r, 28, r.u32(24), false), false);
        break;
    case 3:
        c.polygon(points(r, 28, r.u32(24), false));
        break;
    case 4:
        c.polyline(points(r, 28, r.u32(24), false));
        break;
    case 5:
        c.polyBezier(points(r, 28, r.u32(24), false), true);
        break;
    case 6:
        c.polylineTo(points(r, 28, r.u32(24), false));
        break;
    case 7:
        c.polyPolyline(polyPoints(r, false));
        break;
    case 8:
        c.polyPolygon(polyPoints(r, false));
        break;
    case 85:
        c.polyBezier(points(r, 28, r.u32(24), true), false);
        break;
    case 86:
        c.polygon(points(r, 28, r.u32(24), true));
        break;
    case 87:
        c.polyline(points(r, 28, r.u32(24), true));
        break;
    case 88:
        c.polyBezier(points(r, 28, r.u32(24), true), true);
        break;
    case 89:
        c.polylineTo(points(r, 28, r.u32(24), true));
        break;
    case 90:
        c.polyPolyline(polyPoints(r, true));
        break;
    case 91:
        c.polyPolygon(polyPoints(r, true));
        break;
    case 9:
        c.setWindowExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 10:
        c.setWindowOrg(pointL(r, 8));
        break;
    case 11:
        c.setViewportExt(QSizeF(r.i32(8), r.i32(12)));
        break;
    case 12:
        c.setViewportOrg(pointL(r, 8));
        break;
    // Accepted without any effect on the canvas.
    case 13:
    case 16:
    case 21:
    case 23:
    case 28:
    case 58:
    case 65:
    case 66:
        break;
    case 15:
        c.setPixel(pointL(r, 8), colorRef(r, 16));
        break;
    case 17:
        c.setMapMode(int(r.u32(8)));
        break;
    case 18:
        c.setBkMode(int(r.u32(8)));
        break;
    case 19:
        c.setPolyFillMode(int(r.u32(8)));
        break;
    case 20:
        c.setRop2(int(r.u32(8)));
        break;
    case 22:
        c.setTextAlign(r.u32(8));
        break;
    case 24:
        c.setTextColor(colorRef(r, 8));
        break;
    case 25:
        c.setBkColor(colorRef(r, 8));
        break;
    case 26:
        c.offsetClip(pointL(r, 8));
        break;
    case 27:
        c.moveTo(pointL(r, 8));
        break;
    case 29:
        c.excludeClipRect(rectL(r, 8));
        break;
    case 30:
        c.intersectClipRect(rectL(r, 8));
        break;
    case 31:
        c.scaleViewportExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        break;
    case 32:
        c.scaleWindowExt(r.i32(8), r.i32(12), r.i32(16), r.i32(20));
        break;
    case 33:
        c.saveDc();
        break;
    case 34:
        // Read as signed, since RestoreDC takes a negative number to count back from the latest
        // saved state.
        c.restoreDc(r.i32(8));
        break;
    case 35:
        c.setWorldTransform(xform(r, 8));
        break;
    case 36:
        // The mode follows the matrix: 8 plus six floats of 4 bytes is 32.
        c.modifyWorldTransform(xform(r, 8), int(r.u32(32)));
        break;
    case 37:
        c.selectObject(r.u32(8));
        break;
    // The width is stored as a point, of which only x at 16 counts; that is why the colour comes
    // at 24 and not at 20.
    case 38: {
        GdiObject o;
        o.type = GdiObject::Pen;
        o.pen = PenSpec{r.u32(12), qreal(r.i32(16)), colorRef(r, 24)};
        c.putObject(r.u32(8), o);
        break;
    }
    case 39: {
        GdiObject o;
        o.type = GdiObject::Brush;
        o.brush = BrushSpec{r.u32(12), colorRef(r, 16), r.u32(20), QImage()};
        c.putObject(r.u32(8), o);
        break;
    }
    case 40:
        c.deleteObject(r.u32(8));
        break;
    case 42:
        c.ellipse(rectL(r, 8));
        break;
    case 43:
        c.rectangle(rectL(r, 8));
        break;
    case 44:
        c.roundRect(rectL(r, 8), QSizeF(r.i32(24), r.i32(28)));
        break;
    // The four arc records share one layout, the box followed by the start and end points, and
    // differ only in how the curve is closed or joined.
    case 45:
        c.arc(rectL(r, 8), pointL(r, 24), pointL(r, 32), GdiCanvas::ArcKind::Arc);
        break;
    case 46:
        c.arc(rectL(r, 8), pointL(r, 24), pointL(r, 32), GdiCanvas::ArcKind::Chord);
        break;
    case 47:
        c.arc(rectL(r, 8), pointL(r, 24), pointL(r, 32), GdiCanvas::ArcKind::Pie);
        break;
    case 55:
        c.arc(rectL(r, 8), pointL(r, 24), pointL(r, 32), GdiCanvas::ArcKind::ArcTo);
        break;
    case 49:
        // The palette's contents are not read, but its handle gets a default object so that the
        // slot is filled.
        c.putObject(r.u32(8), GdiObject());
        break; // CREATEPALETTE
    case 48:
    case 50:
    case 51:
    case 52:
        break; // palettes
    case 54:
        c.lineTo(pointL(r, 8));
        break;
    case 57:
        c.setArcDirection(int(r.u32(8)));
        break;
    case 59:
        c.beginPath();
        break;
    case 60:
        c.endPath();
        break;
    case 61:
        c.closeFigure();
        break;
    case 62:
        c.fillPath();
        break;
    case 63:
        c.strokeAndFillPath();
        break;
    case 64:
        c.strokePath();
        break;
    case 67:
        c.selectClipPath(int(r.u32(8)));
        break;
    case 68:
        c.abortPath();
        break;
    case 70:
        break; // GDICOMMENT (EMF+ records of dual files are drawn again as EMF)
    case 75:
        region(r, 16, r.u32(8), int(r.u32(12)));
        break;
    case 76:
    case 77:
    case 114: { // BITBLT, STRETCHBLT, ALPHABLEND
        // Position and size, not two corners, so rectL does not fit here.
        const QRectF dest(r.i32(24), r.i32(28), r.i32(32), r.i32(36));
        const quint32 rop = r.u32(40);
        // In ALPHABLEND the field at 40 is no raster operation but the blend function, whose top
        // byte is 1 when the source has its own alpha.
        const bool alpha = type == 114 && ((rop >> 24) & 0xFF) == 1;
        const QImage img = recordBitmap(r, 84, r.u32(80), alpha, c);
        if (img.isNull()) {
            // A header size of 0 means the record has no source bitmap and only combines the brush
            // with the destination. A bitmap that is there but could not be decoded draws nothing.
            if (type != 114 && r.u32(88) == 0)
                c.patBlt(dest, rop);
            break;
        }
        QRectF source(r.i32(44), r.i32(48), dest.width(), dest.height());
        // BITBLT copies without scaling and stores no source size, so the destination's size is
        // used.
        if (type != 76)
            source.setSize(QSizeF(r.i32(100), r.i32(104)));
        // ALPHABLEND has no raster operation to pass on, so it uses plain SRCCOPY.
        c.drawBitmap(dest, img, source, type == 114 ? 0x00CC0020u : rop);
        break;
    }
    case 80:
    case 81: { // SETDIBITSTODEVICE, STRETCHDIBITS
        const QImage img = recordBitmap(r, 48, r.u32(64), false, c);
        // Stored as position and size. In a bottom-up bitmap 100 rows high, a source at y 10 with
        // height 30 has its bottom at 40 and so moves to top 60 in the decoded image.
        QRectF source(r.i32(32), r.i32(36), r.i32(40), r.i32(44));
        // Source rows count from the bottom of a bottom-up DIB.
        if (!img.isNull() && r.i32(r.u32(48) + 8) > 0)
            source.moveTop(img.height() - source.bottom());
        // SETDIBITSTODEVICE has neither a destination size nor a raster operation: it draws at the
        // source's size with SRCCOPY.
        const QSizeF size = type == 81 ? QSizeF(r.i32(72), r.i32(76)) : source.size();
        c.drawBitmap(QRectF(pointL(r, 24), size), img, source,
                     type == 81 ? r.u32(68) : 0x00CC0020u);
        break;
    }
    case 82: { // EXTCREATEFONTINDIRECTW
        GdiObject o;
        o.type = GdiObject::Font;
        FontSpec& f = o.font;
        // The LOGFONT begins at 12, behind the handle; its 28 bytes of numbers and flags put the
        // face name at 40.
        f.height = r.i32(12);
        f.width = r.i32(16);
        f.escapement = r.i32(20);
        f.weight = r.i32(28);
        f.italic = r.u8(32) != 0;
        f.underline = r.u8(33) != 0;
        f.strikeOut = r.u8(34) != 0;
        f.charset = r.u8(35);
        // The name has at most 32 UTF-16 units and ends at the first zero or where the record
        // does.
        for (qsizetype i = 0; i < 32 && r.has(40 + 2 * i, 2); ++i) {
            const quint16 ch = r.u16(40 + 2 * i);
            if (ch == 0)
                break;
            f.face.append(QChar(ch));
        }
        c.putObject(r.u32(8), o);
        break;
    }
    case 83:
        text(r, false);
        break;
    case 84:
        text(r, true);
        break;
    case 93:
    case 94: { // CREATEMONOBRUSH, CREATEDIBPATTERNBRUSHPT
        GdiObject o;
        o.type = GdiObject::Brush;
        o.brush.style = 6;
        o.brush.color = Qt::gray;
        // Null when the bitmap cannot be decoded; the brush is still stored, with grey as its
        // colour.
        o.brush.pattern = recordBitmap(r, 16, r.u32(12), false, c);
        c.putObject(r.u32(8), o);
        break;
    }
    case 95: { // EXTCREATEPEN
        GdiObject o;
        o.type = GdiObject::Pen;
        const quint32 style = r.u32(28);
        const bool geometric = style & 0x00010000u;
        // Only a geometric pen has a width in logical units; a cosmetic one gets 0. The low 16
        // bits keep the dash, cap and join styles and drop the pen type.
        o.pen = PenSpec{style & 0xFFFFu, geometric ? qreal(r.u32(32)) : 0, colorRef(r, 40)};
        if (r.u32(36) == 1) // BS_NULL
            o.pen.style = 5;
        // A pen whose brush is null draws no line, so its style has been replaced by the null
        // pen's before it is stored.
        c.putObject(r.u32(8), o);
        break;
    }
    case 98:
    case 99:
    case 100:
    case 101:
    case 111:
    case 112:
    case 113:
    case 115:
    case 119:
    case 120:
    case 121:
    case 122:
        break; // colour management, layout and other device settings
    default:
        return false;
    }
    return true;
}

} // namespace

// The first record must be of type 1 and carry the signature at 40. The output is touched only
// after all checks pass, so false leaves the header as it was.
bool readEmfHeader(const ByteReader& data, EmfHeader* header)
{
    if (data.u32(0) != 1 || data.u32(40) != kEmfSignature)
        return false;
    const quint32 size = data.u32(4);
    // 88 bytes is the smallest header and just covers the last field read below, at 84.
    if (size < 88 || !data.has(0, size))
        return false;
    header->bounds = rectL(data, 8);
    header->frame = rectL(data, 24);
    header->handles = data.u16(56);
    header->devicePixels = QSizeF(data.i32(72), data.i32(76));
    header->deviceMillimeters = QSizeF(data.i32(80), data.i32(84));
    return true;
}

// Returns how many records were played, the header and the EOF record included.
int playEmf(const ByteReader& data, const EmfHeader& header, GdiCanvas& canvas)
{
    // Comes before any record, because the records store and select objects by their index in this
    // table.
    canvas.setObjectTableSize(header.handles);
    EmfRecords records(canvas);
    qsizetype pos = 0;
    int played = 0;
    while (canvas.alive()) {
        if (!data.has(pos, 8)) {
            canvas.stop(); // no EOF record: the data broke off
            break;
        }
        const quint32 type = data.u32(pos);
        const quint32 size = data.u32(pos + 4);
        // A size below 8 could not even cover type and size, and 0 would keep the loop on the same
        // record. Sizes are multiples of 4, so any other value means the position is no longer at
        // a record's start.
        if (size < 8 || size % 4 != 0 || !data.has(pos, size) || played >= kMaxRecords) {
            canvas.stop();
            break;
        }
        ++played;
        if (type == 14) // EOF
            break;
        // Limiting the reader to this record makes fields beyond its end read as 0 instead of
        // taking bytes of the next one.
        if (!records.play(type, data.sub(pos, size)))
            canvas.noteUnsupported();
        pos += size;
    }
    return played;
}

} // namespace Metafile::detail
