#include "richtext/pict/Pict.h"

#include "richtext/metafile/SymbolFonts.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPolygonF>
#include <QVector>

#include <cstring>

namespace {

constexpr int maxSide = 4096;
// Formula pictures hold a few hundred opcodes; a stream of millions is damage.
constexpr int maxOpcodes = 200000;
// One bitmap's pixels; and what all the bitmaps of a picture may cost, pixels
// decoded plus pixels drawn, before the rest are read past without drawing.
constexpr qint64 maxBitmapPixels = qint64(maxSide) * maxSide;
constexpr qint64 bitmapBudget = 4 * maxBitmapPixels;

// MacRoman's upper half.
constexpr char16_t macRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7};

// The classic font numbers, for pictures that name no font.
QString fontNameForId(int id)
{
    switch (id) {
    case 2:
        return QStringLiteral("New York");
    case 4:
        return QStringLiteral("Monaco");
    case 20:
        return QStringLiteral("Times");
    case 21:
        return QStringLiteral("Helvetica");
    case 22:
        return QStringLiteral("Courier");
    case 23:
        return QStringLiteral("Symbol");
    default:
        return QStringLiteral("Geneva");
    }
}

// The eight colours of the old colour model (planes of cyan, magenta, yellow
// and black bits).
QColor oldColour(quint32 value)
{
    switch (value) {
    case 30:
        return Qt::white;
    case 205:
        return Qt::red;
    case 341:
        return Qt::green;
    case 409:
        return Qt::blue;
    case 273:
        return Qt::cyan;
    case 137:
        return Qt::magenta;
    case 69:
        return Qt::yellow;
    default:
        return Qt::black;
    }
}

// A reader that refuses every read past the end: the first such read marks
// the picture as cut short and the player stops.
class Reader
{
public:
    explicit Reader(const QByteArray& data)
        : m_data(reinterpret_cast<const uchar*>(data.constData())), m_size(data.size())
    {
    }

    bool failed() const { return m_failed; }
    bool atEnd() const { return m_pos >= m_size; }
    qsizetype pos() const { return m_pos; }
    void seek(qsizetype pos) { m_pos = pos; }

    bool need(qint64 n)
    {
        if (m_failed || n < 0 || n > qint64(m_size - m_pos)) {
            m_failed = true;
            return false;
        }
        return true;
    }
    void skip(qint64 n)
    {
        if (need(n))
            m_pos += qsizetype(n);
    }
    quint8 u8()
    {
        if (!need(1))
            return 0;
        return m_data[m_pos++];
    }
    qint8 i8() { return qint8(u8()); }
    quint16 u16()
    {
        if (!need(2))
            return 0;
        const quint16 v = quint16(m_data[m_pos] << 8 | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    qint16 i16() { return qint16(u16()); }
    quint32 u32()
    {
        const quint32 hi = u16();
        return hi << 16 | u16();
    }
    QPointF point()
    {
        const qint16 v = i16();
        return QPointF(i16(), v);
    }
    QRectF rect()
    {
        const qint16 top = i16();
        const qint16 left = i16();
        const qint16 bottom = i16();
        const qint16 right = i16();
        return QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    // The next n bytes in place, or null past the end.
    const uchar* take(qint64 n)
    {
        if (!need(n))
            return nullptr;
        const uchar* p = m_data + m_pos;
        m_pos += qsizetype(n);
        return p;
    }
    QByteArray bytes(qint64 n)
    {
        if (!need(n))
            return {};
        const QByteArray b(reinterpret_cast<const char*>(m_data + m_pos), qsizetype(n));
        m_pos += qsizetype(n);
        return b;
    }

private:
    const uchar* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_failed = false;
};

class Player
{
public:
    Player(const QByteArray& data, QString* drawnText) : m_in(data), m_drawnText(drawnText) {}

    // The frame and the version; false when the data is no picture.
    bool readHeader();
    QRectF frame() const { return m_frame; }
    // The picture's size in points.
    QSizeF points() const { return m_points.isEmpty() ? m_frame.size() : m_points; }
    // Plays onto painter; false when the picture was cut short.
    bool play(QPainter& painter);
    bool drewSomething() const { return m_drew; }

private:
    quint16 opcode() { return m_v2 ? m_in.u16() : m_in.u8(); }
    void align()
    {
        if (m_v2 && (m_in.pos() & 1))
            m_in.skip(1);
    }
    bool doOpcode(quint16 op);
    QRectF readRegion();
    QPolygonF readPolygon();
    void bits(quint16 op);
    QVector<QRgb> readColourTable(int pixelSize);
    void text(qreal dh, qreal dv, bool absolute);

    QColor patternColour(const QByteArray& pattern) const;
    void fillShape(const QPainterPath& path, const QColor& colour);
    void frameShape(const QPainterPath& outer, const QPainterPath& inner);
    void shape(int verb, const QPainterPath& outer, const QPainterPath& inner);
    void line(QPointF from, QPointF to);

    Reader m_in;
    QString* m_drawnText;
    QPainter* m_p = nullptr;
    bool m_v2 = false;
    bool m_drew = false;
    QRectF m_frame;
    QSizeF m_points;

    QPointF m_penPos;
    QPointF m_textPos;
    QSizeF m_penSize{1, 1};
    QSizeF m_ovalSize;
    QColor m_fg = Qt::black;
    QColor m_bg = Qt::white;
    QByteArray m_penPat = QByteArray(8, '\xff');
    QByteArray m_fillPat = QByteArray(8, '\xff');
    QByteArray m_bkPat = QByteArray(8, '\0');
    int m_fontId = 0;
    int m_face = 0;
    int m_textSize = 12;
    QHash<int, QString> m_fontNames;

    QRectF m_lastRect, m_lastRRect, m_lastOval, m_lastArc, m_lastRegion;
    int m_arcStart = 0;
    int m_arcAngle = 0;
    QPolygonF m_lastPoly;
    qint64 m_bitmapBudget = bitmapBudget;
};

bool Player::readHeader()
{
    m_in.u16(); // the size word wraps beyond 64 KB and says nothing reliable
    m_frame = m_in.rect();
    if (m_in.failed() || m_frame.width() <= 0 || m_frame.height() <= 0)
        return false;
    const quint16 first = m_in.u16();
    if (first == 0x1101) {
        m_v2 = false;
        return true;
    }
    if (first != 0x0011 || m_in.u16() != 0x02FF)
        return false;
    m_v2 = true;
    if (m_in.u16() != 0x0C00)
        return false;
    const quint16 version = m_in.u16();
    m_in.skip(2);
    const quint32 hRes = m_in.u32();
    const quint32 vRes = m_in.u32();
    // The extended header gives the rectangle the opcodes' coordinates use
    // when the picture was recorded above 72 dpi.
    const QRectF source = m_in.rect();
    m_in.skip(4);
    if (m_in.failed())
        return false;
    if (version == 0xFFFE && source.width() > 0 && source.height() > 0) {
        m_frame = source;
        // Some writers put the high-resolution rectangle in the frame too;
        // the resolution gives the true size.
        const qreal h = hRes / 65536.0;
        const qreal v = vRes / 65536.0;
        if (h >= 1 && v >= 1)
            m_points = QSizeF(source.width() * 72 / h, source.height() * 72 / v);
    }
    return true;
}

QColor Player::patternColour(const QByteArray& pattern) const
{
    int bits = 0;
    for (const char c : pattern)
        bits += qPopulationCount(quint8(c));
    // A grey pattern shows as the mix of its colours.
    const qreal f = bits / 64.0;
    return QColor::fromRgbF(m_fg.redF() * f + m_bg.redF() * (1 - f),
                            m_fg.greenF() * f + m_bg.greenF() * (1 - f),
                            m_fg.blueF() * f + m_bg.blueF() * (1 - f));
}

// Sutherland-Hodgman against each side of r in turn. For every point inside
// r the winding number stays what it was, so either fill rule draws the same
// there.
QPolygonF clipPolygon(QPolygonF poly, const QRectF& r)
{
    for (int side = 0; side < 4 && !poly.isEmpty(); ++side) {
        const auto inside = [&](const QPointF& p) {
            switch (side) {
            case 0:
                return p.x() >= r.left();
            case 1:
                return p.x() <= r.right();
            case 2:
                return p.y() >= r.top();
            default:
                return p.y() <= r.bottom();
            }
        };
        const auto crossing = [&](const QPointF& a, const QPointF& b) {
            const qreal t = side == 0   ? (r.left() - a.x()) / (b.x() - a.x())
                            : side == 1 ? (r.right() - a.x()) / (b.x() - a.x())
                            : side == 2 ? (r.top() - a.y()) / (b.y() - a.y())
                                        : (r.bottom() - a.y()) / (b.y() - a.y());
            return a + (b - a) * t;
        };
        QPolygonF out;
        out.reserve(poly.size() + 4);
        QPointF prev = poly.last();
        for (const QPointF& cur : std::as_const(poly)) {
            if (inside(cur)) {
                if (!inside(prev))
                    out << crossing(prev, cur);
                out << cur;
            } else if (inside(prev)) {
                out << crossing(prev, cur);
            }
            prev = cur;
        }
        poly = std::move(out);
    }
    return poly;
}

void Player::fillShape(const QPainterPath& path, const QColor& colour)
{
    m_drew = true;
    // The raster engine takes seconds over shapes that reach far beyond the
    // image (damaged coordinates, or a tiny frame scaled up): such a shape is
    // cut down to the image and a margin first.
    const QTransform transform = m_p->worldTransform();
    const QRectF device(0, 0, m_p->device()->width(), m_p->device()->height());
    const QRectF near = device.adjusted(-1024, -1024, 1024, 1024);
    if (near.contains(transform.mapRect(path.controlPointRect()))) {
        m_p->fillPath(path, colour);
        return;
    }
    QPainterPath clipped;
    clipped.setFillRule(path.fillRule());
    const QRectF margin = device.adjusted(-16, -16, 16, 16);
    for (const QPolygonF& polygon : path.toSubpathPolygons(transform)) {
        const QPolygonF part = clipPolygon(polygon, margin);
        if (!part.isEmpty())
            clipped.addPolygon(part);
    }
    m_p->save();
    m_p->resetTransform();
    m_p->fillPath(clipped, colour);
    m_p->restore();
}

void Player::frameShape(const QPainterPath& outer, const QPainterPath& inner)
{
    if (m_penSize.width() <= 0 || m_penSize.height() <= 0)
        return;
    QPainterPath ring = outer;
    ring.addPath(inner);
    ring.setFillRule(Qt::OddEvenFill);
    fillShape(ring, patternColour(m_penPat));
}

// verb: the low three bits of the shape opcodes.
void Player::shape(int verb, const QPainterPath& outer, const QPainterPath& inner)
{
    switch (verb) {
    case 0:
        frameShape(outer, inner);
        break;
    case 1:
        fillShape(outer, patternColour(m_penPat));
        break;
    case 2:
        fillShape(outer, m_bg);
        break;
    case 4:
        fillShape(outer, patternColour(m_fillPat));
        break;
    default: // invert and the reserved verbs draw nothing we can show
        break;
    }
}

// The pen hangs below and to the right of the path it follows.
void Player::line(QPointF from, QPointF to)
{
    m_penPos = to;
    const qreal w = m_penSize.width();
    const qreal h = m_penSize.height();
    if (w <= 0 || h <= 0)
        return;
    QPainterPath path;
    path.addRect(QRectF(from, QSizeF(w, h)));
    path.addRect(QRectF(to, QSizeF(w, h)));
    QPolygonF hull;
    hull << from << from + QPointF(w, 0) << to + QPointF(w, 0) << to + QPointF(w, h)
         << to + QPointF(0, h) << from + QPointF(0, h);
    path.addPolygon(hull);
    path.setFillRule(Qt::WindingFill);
    fillShape(path.simplified(), patternColour(m_penPat));
}

QRectF Player::readRegion()
{
    const qsizetype start = m_in.pos();
    const quint16 size = m_in.u16();
    const QRectF box = m_in.rect();
    if (size < 10) {
        m_in.need(-1);
    } else {
        m_in.seek(start);
        m_in.skip(size);
    }
    return box;
}

QPolygonF Player::readPolygon()
{
    const quint16 size = m_in.u16();
    m_in.rect();
    QPolygonF poly;
    if (size < 10) {
        m_in.need(-1);
        return poly;
    }
    const int count = (size - 10) / 4;
    poly.reserve(count);
    for (int i = 0; i < count && !m_in.failed(); ++i)
        poly << m_in.point();
    m_in.skip((size - 10) % 4);
    return poly;
}

// PackBits: a flag byte n, then n + 1 literal items (n < 128) or one item
// repeated 257 - n times (n > 128); 128 is padding. An item is one byte, or
// a 16-bit pixel. What would run past the end of out is dropped.
void unpackBits(const uchar* src, qsizetype srcLen, uchar* out, qsizetype outLen, int item)
{
    qsizetype in = 0;
    qsizetype o = 0;
    while (in < srcLen && o < outLen) {
        const int flag = src[in++];
        if (flag < 128) {
            const qsizetype n = qMin(qsizetype(flag + 1) * item, srcLen - in);
            memcpy(out + o, src + in, size_t(qMin(n, outLen - o)));
            o += qMin(n, outLen - o);
            in += n;
        } else if (flag > 128) {
            if (srcLen - in < item)
                break;
            for (int t = 257 - flag; t > 0 && o + item <= outLen; --t, o += item)
                memcpy(out + o, src + in, size_t(item));
            in += item;
        }
    }
}

// How the pixel rows are stored.
enum class Packing {
    Raw,   // rowBytes per row
    Raw24, // 32-bit pixels without their pad byte, three quarters of rowBytes per row
    Bytes, // a byte count per row, then PackBits over bytes
    Words, // a byte count per row, then PackBits over 16-bit pixels
};

// What a row holds once unpacked.
enum class Pixels {
    None, // not a kind we draw; the rows are only read past
    Bitmap,
    Indexed,
    Rgb555,
    Rgb32,  // pad, red, green, blue
    Rgb24,  // red, green, blue
    Planes, // all the reds of the row, then the greens, then the blues
};

QVector<QRgb> Player::readColourTable(int pixelSize)
{
    m_in.skip(4); // seed
    const quint16 flags = m_in.u16();
    const qint64 entries = qint64(m_in.u16()) + 1;
    if (!m_in.need(entries * 8))
        return {};
    const int size = pixelSize >= 1 && pixelSize <= 8 ? 1 << pixelSize : 0;
    // Values the table leaves out run from white to black, as the system's
    // own grey tables do.
    QVector<QRgb> colours(size);
    for (int i = 0; i < size; ++i) {
        const int grey = size > 1 ? 255 - 255 * i / (size - 1) : 0;
        colours[i] = qRgb(grey, grey, grey);
    }
    for (qint64 i = 0; i < entries; ++i) {
        const quint16 value = m_in.u16();
        const int r = m_in.u16() >> 8;
        const int g = m_in.u16() >> 8;
        const int b = m_in.u16() >> 8;
        // A device table lists its colours in pixel-value order and leaves
        // the value fields unset.
        const qint64 index = (flags & 0x8000) ? i : value;
        if (index < size)
            colours[int(index)] = qRgb(r, g, b);
    }
    return colours;
}

// BitsRect, BitsRgn, PackBitsRect, PackBitsRgn, DirectBitsRect and
// DirectBitsRgn. The rows are always read to their end, drawn or not, since
// the opcodes after them start there.
void Player::bits(quint16 op)
{
    const bool direct = op == 0x9A || op == 0x9B;
    if (direct)
        m_in.skip(4); // base address
    const quint16 rawRowBytes = m_in.u16();
    const qint64 rowBytes = rawRowBytes & 0x3FFF;
    const qint64 top = m_in.i16();
    const qint64 left = m_in.i16();
    const qint64 bottom = m_in.i16();
    const qint64 right = m_in.i16();
    const bool pixMap = direct || (rawRowBytes & 0x8000);
    int packType = 0;
    int pixelSize = 1;
    int cmpCount = 1;
    QVector<QRgb> colours;
    if (pixMap) {
        m_in.skip(2); // version
        packType = m_in.u16();
        m_in.skip(4 + 8 + 2); // packed size, resolution, pixel type
        pixelSize = m_in.u16();
        cmpCount = m_in.u16();
        m_in.skip(2 + 12); // component size, plane bytes, table handle, reserved
        if (!direct)
            colours = readColourTable(pixelSize);
    }
    const QRectF src = m_in.rect();
    const QRectF dst = m_in.rect();
    const quint16 mode = m_in.u16();
    QRectF mask;
    if (op & 1)
        mask = readRegion();
    const qint64 width = right - left;
    const qint64 height = bottom - top;
    if (m_in.failed() || height < 0) {
        m_in.need(-1);
        return;
    }

    Packing packing = Packing::Bytes;
    if (op < 0x98 || rowBytes < 8) {
        packing = Packing::Raw;
    } else if (!direct) {
        if (packType == 1)
            packing = Packing::Raw;
    } else {
        switch (packType == 0 ? (pixelSize == 16 ? 3 : 4) : packType) {
        case 1:
            packing = Packing::Raw;
            break;
        case 2:
            packing = Packing::Raw24;
            break;
        case 3:
            packing = Packing::Words;
            break;
        default:
            break;
        }
    }

    Pixels pixels = Pixels::None;
    int bitsPerPixel = 1;
    if (!pixMap) {
        pixels = Pixels::Bitmap;
    } else if (!direct) {
        if (pixelSize == 1 || pixelSize == 2 || pixelSize == 4 || pixelSize == 8) {
            pixels = Pixels::Indexed;
            bitsPerPixel = pixelSize;
        }
    } else if (pixelSize == 16 && packing != Packing::Raw24) {
        pixels = Pixels::Rgb555;
    } else if (pixelSize == 32) {
        if (packing == Packing::Raw24)
            pixels = Pixels::Rgb24;
        else if (packing == Packing::Bytes)
            pixels = cmpCount == 3 || cmpCount == 4 ? Pixels::Planes : Pixels::None;
        else
            pixels = Pixels::Rgb32;
    }

    const qint64 rowLength = packing == Packing::Raw24 ? rowBytes * 3 / 4 : rowBytes;
    const qint64 unpacked = pixels == Pixels::Planes ? width * cmpCount : rowLength;
    qint64 needed = 0; // what the pixels of one row take
    switch (pixels) {
    case Pixels::None:
        break;
    case Pixels::Bitmap:
    case Pixels::Indexed:
        needed = (width * bitsPerPixel + 7) / 8;
        break;
    case Pixels::Rgb555:
        needed = width * 2;
        break;
    case Pixels::Rgb32:
        needed = width * 4;
        break;
    case Pixels::Rgb24:
        needed = width * 3;
        break;
    case Pixels::Planes:
        needed = width * cmpCount;
        break;
    }

    // Where the pixels land on the device, and at what cost.
    const QRectF source = src.translated(-left, -top);
    const QRectF part = source.intersected(QRectF(0, 0, qreal(width), qreal(height)));
    QRectF target;
    QRectF mapped;
    qint64 cost = 0;
    // Rows too short for their width are damage, not pixels to invent.
    bool draw = pixels != Pixels::None && width > 0 && height > 0 && unpacked >= needed &&
                width * height <= maxBitmapPixels && source.width() > 0 && source.height() > 0 &&
                dst.width() > 0 && dst.height() > 0 && !part.isEmpty();
    if (draw) {
        const qreal sx = dst.width() / source.width();
        const qreal sy = dst.height() / source.height();
        target = QRectF(dst.left() + (part.left() - source.left()) * sx,
                        dst.top() + (part.top() - source.top()) * sy, part.width() * sx,
                        part.height() * sy);
        mapped = m_p->worldTransform().mapRect(target);
        const QRectF onDevice =
            mapped.intersected(QRectF(0, 0, m_p->device()->width(), m_p->device()->height()));
        cost = width * height + qint64(onDevice.width()) * qint64(onDevice.height());
        draw = !onDevice.isEmpty() && cost <= m_bitmapBudget;
    }
    QImage image;
    if (draw) {
        image = QImage(int(width), int(height), QImage::Format_ARGB32);
        draw = !image.isNull();
    }
    QByteArray rowBuffer;
    if (draw)
        rowBuffer = QByteArray(qsizetype(unpacked), '\0');
    uchar* row = reinterpret_cast<uchar*>(rowBuffer.data());

    const bool countWords = rowBytes > 250;
    const QRgb ink = m_fg.rgb();
    // A bitmap copied with "or" leaves what is under its white bits.
    const QRgb paper = (mode & ~64) == 1 ? qRgba(0, 0, 0, 0) : m_bg.rgb();
    for (qint64 y = 0; y < height; ++y) {
        qint64 length = rowLength;
        if (packing == Packing::Bytes || packing == Packing::Words)
            length = countWords ? m_in.u16() : m_in.u8();
        const uchar* data = m_in.take(length);
        if (!data)
            return;
        if (!draw)
            continue;
        memset(row, 0, size_t(rowBuffer.size()));
        if (packing == Packing::Bytes || packing == Packing::Words)
            unpackBits(data, qsizetype(length), row, qsizetype(unpacked),
                       packing == Packing::Words ? 2 : 1);
        else
            memcpy(row, data, size_t(qMin<qint64>(length, rowBuffer.size())));

        auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        for (qint64 x = 0; x < width; ++x) {
            switch (pixels) {
            case Pixels::None:
                break;
            case Pixels::Bitmap:
                line[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? ink : paper;
                break;
            case Pixels::Indexed: {
                const qint64 bit = x * bitsPerPixel;
                const int shift = 8 - bitsPerPixel - int(bit & 7);
                const int index = (row[bit >> 3] >> shift) & ((1 << bitsPerPixel) - 1);
                line[x] = colours.value(index, qRgb(0, 0, 0));
                break;
            }
            case Pixels::Rgb555: {
                const int v = row[2 * x] << 8 | row[2 * x + 1];
                const auto five = [](int c) { return (c << 3) | (c >> 2); };
                line[x] = qRgb(five((v >> 10) & 31), five((v >> 5) & 31), five(v & 31));
                break;
            }
            case Pixels::Rgb32:
                line[x] = qRgb(row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
                break;
            case Pixels::Rgb24:
                line[x] = qRgb(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
                break;
            case Pixels::Planes: {
                // With four components the first plane is alpha, which
                // writers leave at zero: the pixels are drawn opaque.
                const uchar* plane = row + (cmpCount == 4 ? width : 0);
                line[x] = qRgb(plane[x], plane[width + x], plane[2 * width + x]);
                break;
            }
            }
        }
    }
    if (!draw)
        return;

    m_bitmapBudget -= cost;
    m_p->save();
    if (mask.width() > 0 && mask.height() > 0)
        m_p->setClipRect(mask, Qt::IntersectClip);
    // Scaled down, neighbouring pixels are mixed so that thin lines stay.
    if (mapped.width() < part.width() || mapped.height() < part.height())
        m_p->setRenderHint(QPainter::SmoothPixmapTransform);
    m_p->drawImage(target, image, part);
    m_p->restore();
    m_drew = true;
}

void Player::text(qreal dh, qreal dv, bool absolute)
{
    if (absolute)
        m_textPos = m_in.point();
    else
        m_textPos += QPointF(dh, dv);
    const int count = m_in.u8();
    const QByteArray bytes = m_in.bytes(count);
    if (m_in.failed())
        return;

    const QString name = m_fontNames.value(m_fontId, fontNameForId(m_fontId));
    const SymbolFonts::Encoding encoding = SymbolFonts::encodingOf(name);
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const quint8 b = quint8(c);
        if (encoding != SymbolFonts::Encoding::None)
            text += QChar(SymbolFonts::toUnicode(encoding, b));
        else
            text += QChar(b < 0x80 ? char16_t(b) : macRoman[b - 0x80]);
    }
    QFont font(encoding != SymbolFonts::Encoding::None ? SymbolFonts::replacementFamily(encoding)
                                                       : name);
    if (name.startsWith(QLatin1String("Times"), Qt::CaseInsensitive) ||
        name == QLatin1String("New York"))
        font.setStyleHint(QFont::Serif);
    else if (name == QLatin1String("Courier") || name == QLatin1String("Monaco"))
        font.setStyleHint(QFont::Monospace);
    font.setPixelSize(qBound(1, m_textSize > 0 ? m_textSize : 12, 1000));
    font.setBold(m_face & 1);
    font.setItalic(m_face & 2);
    font.setUnderline(m_face & 4);
    // Glyphs thousands of pixels high are damage, and slow to draw.
    const qreal scale = qMax(qAbs(m_p->worldTransform().m11()), qAbs(m_p->worldTransform().m22()));
    if (font.pixelSize() * scale > 2 * maxSide)
        return;
    if (font.pixelSize() * scale < 64) {
        m_p->setFont(font);
        m_p->setPen(m_fg);
        m_p->drawText(m_textPos, text);
    } else {
        // Large glyphs as outlines. The glyph cache judges size by the
        // transform's area, so a picture squeezed flat in one direction sends
        // it glyphs a thousand pixels wide, which the font library fails to
        // render and the cache then copies from a null buffer.
        QPainterPath outline;
        outline.addText(m_textPos, font, text);
        const bool drew = m_drew;
        if (!outline.isEmpty())
            fillShape(outline, m_fg);
        m_drew = drew;
    }
    m_drew = m_drew || !text.trimmed().isEmpty();
    if (m_drawnText) {
        if (!m_drawnText->isEmpty())
            *m_drawnText += QLatin1Char('\n');
        *m_drawnText += text;
    }
}

// False ends the picture: its end, an opcode we cannot size, or damage.
bool Player::doOpcode(quint16 op)
{
    Reader& in = m_in;
    switch (op) {
    case 0x0000: // nop
    case 0x001C: // hilite mode
    case 0x001E: // default hilite
        return true;
    case 0x0001: {
        const QRectF clip = readRegion();
        if (!in.failed() && clip.isValid())
            m_p->setClipRect(clip);
        return true;
    }
    case 0x0002:
        m_bkPat = in.bytes(8);
        return true;
    case 0x0003:
        m_fontId = in.u16();
        return true;
    case 0x0004:
        m_face = in.u8();
        return true;
    case 0x0005: // text mode: text is drawn over what is there
    case 0x0008: // pen mode
    case 0x0015:
    case 0x0016:
    case 0x00A0: // short comment
        in.skip(2);
        return true;
    case 0x0006:
        in.skip(4);
        return true;
    case 0x0007: {
        const QPointF size = in.point();
        m_penSize = QSizeF(size.x(), size.y());
        return true;
    }
    case 0x0009:
        m_penPat = in.bytes(8);
        return true;
    case 0x000A:
        m_fillPat = in.bytes(8);
        return true;
    case 0x000B: {
        const QPointF size = in.point();
        m_ovalSize = QSizeF(size.x(), size.y());
        return true;
    }
    case 0x000C: {
        const qint16 dh = in.i16();
        const qint16 dv = in.i16();
        m_p->translate(-dh, -dv);
        return true;
    }
    case 0x000D:
        m_textSize = in.u16();
        return true;
    case 0x000E:
        m_fg = oldColour(in.u32());
        return true;
    case 0x000F:
        m_bg = oldColour(in.u32());
        return true;
    case 0x0010: // text ratio
        in.skip(8);
        return true;
    case 0x0011: // version (a second one changes nothing)
        in.skip(m_v2 ? 2 : 1);
        return true;
    case 0x001A:
    case 0x001B: {
        const int r = in.u16() >> 8;
        const int g = in.u16() >> 8;
        const int b = in.u16() >> 8;
        (op == 0x001A ? m_fg : m_bg) = QColor(r, g, b);
        return true;
    }
    case 0x001D: // hilite colour
    case 0x001F: // op colour
        in.skip(6);
        return true;
    case 0x0020: {
        const QPointF from = in.point();
        const QPointF to = in.point();
        if (!in.failed())
            line(from, to);
        return true;
    }
    case 0x0021: {
        const QPointF to = in.point();
        if (!in.failed())
            line(m_penPos, to);
        return true;
    }
    case 0x0022: {
        const QPointF from = in.point();
        const qint8 dh = in.i8();
        const qint8 dv = in.i8();
        if (!in.failed())
            line(from, from + QPointF(dh, dv));
        return true;
    }
    case 0x0023: {
        const qint8 dh = in.i8();
        const qint8 dv = in.i8();
        if (!in.failed())
            line(m_penPos, m_penPos + QPointF(dh, dv));
        return true;
    }
    case 0x0028:
        text(0, 0, true);
        return true;
    case 0x0029:
        text(in.u8(), 0, false);
        return true;
    case 0x002A:
        text(0, in.u8(), false);
        return true;
    case 0x002B: {
        const int dh = in.u8();
        text(dh, in.u8(), false);
        return true;
    }
    case 0x002C: {
        const quint16 length = in.u16();
        const qsizetype end = in.pos() + length;
        const int id = in.u16();
        const int nameLength = in.u8();
        if (nameLength + 3 <= length) {
            const QByteArray name = in.bytes(nameLength);
            m_fontNames.insert(id, QString::fromLatin1(name));
        }
        if (!in.failed() && end >= in.pos())
            in.seek(end);
        return true;
    }
    case 0x00A1:
        in.skip(2);
        in.skip(in.u16());
        return true;
    case 0x0C00:
        in.skip(24);
        return true;
    case 0x0090:
    case 0x0091:
    case 0x0098:
    case 0x0099:
    case 0x009A:
    case 0x009B:
        bits(op);
        return true;
    default:
        break;
    }

    if (op >= 0x0030 && op <= 0x008F) {
        const int family = (op - 0x30) >> 4; // rect, round rect, oval, arc, poly, region
        const bool same = op & 0x08;
        const int verb = op & 0x07;
        QPainterPath outer, inner;
        const QSizeF pen = m_penSize;
        auto shrunk = [&](const QRectF& r) {
            return r.adjusted(pen.width(), pen.height(), -pen.width(), -pen.height());
        };
        switch (family) {
        case 0:
        case 1:
        case 2: {
            QRectF& last = family == 0 ? m_lastRect : family == 1 ? m_lastRRect : m_lastOval;
            if (!same)
                last = in.rect().normalized();
            if (in.failed())
                return true;
            if (family == 0) {
                outer.addRect(last);
                inner.addRect(shrunk(last));
            } else if (family == 1) {
                const qreal rx = m_ovalSize.width() / 2;
                const qreal ry = m_ovalSize.height() / 2;
                outer.addRoundedRect(last, rx, ry);
                inner.addRoundedRect(shrunk(last), qMax<qreal>(0, rx - pen.width()),
                                     qMax<qreal>(0, ry - pen.height()));
            } else {
                outer.addEllipse(last);
                inner.addEllipse(shrunk(last));
            }
            break;
        }
        case 3: {
            if (!same)
                m_lastArc = in.rect().normalized();
            m_arcStart = in.i16();
            m_arcAngle = in.i16();
            if (in.failed())
                return true;
            // Angles run clockwise from twelve o'clock.
            const qreal start = 90 - m_arcStart;
            const qreal sweep = -m_arcAngle;
            if (verb == 0) {
                // A framed arc is the curve alone, without the pie's radii.
                if (pen.width() <= 0 || pen.height() <= 0)
                    return true;
                const qreal w = (pen.width() + pen.height()) / 2;
                QPainterPath curve;
                const QRectF r = m_lastArc.adjusted(w / 2, w / 2, -w / 2, -w / 2);
                curve.arcMoveTo(r, start);
                curve.arcTo(r, start, sweep);
                QPainterPathStroker stroker;
                stroker.setWidth(w);
                stroker.setCapStyle(Qt::FlatCap);
                fillShape(stroker.createStroke(curve), patternColour(m_penPat));
                return true;
            }
            outer.moveTo(m_lastArc.center());
            outer.arcTo(m_lastArc, start, sweep);
            outer.closeSubpath();
            break;
        }
        case 4: {
            if (!same)
                m_lastPoly = readPolygon();
            if (in.failed())
                return true;
            if (verb == 0) {
                for (int i = 1; i < m_lastPoly.size(); ++i)
                    line(m_lastPoly[i - 1], m_lastPoly[i]);
                return true;
            }
            outer.addPolygon(m_lastPoly);
            outer.closeSubpath();
            break;
        }
        default: {
            // Regions are shown by their bounding box.
            if (!same)
                m_lastRegion = readRegion();
            if (in.failed())
                return true;
            outer.addRect(m_lastRegion);
            inner.addRect(shrunk(m_lastRegion));
            break;
        }
        }
        shape(verb, outer, inner);
        return true;
    }

    // Reserved opcodes whose lengths are fixed by their range.
    if ((op >= 0x0017 && op <= 0x0019) || (op >= 0x00B0 && op <= 0x00CF) ||
        (op >= 0x8000 && op <= 0x80FF))
        return true;
    if ((op >= 0x0024 && op <= 0x0027) || (op >= 0x002D && op <= 0x002F) ||
        (op >= 0x0092 && op <= 0x0097) || (op >= 0x009C && op <= 0x009F) ||
        (op >= 0x00A2 && op <= 0x00AF)) {
        in.skip(in.u16());
        return true;
    }
    if (m_v2) {
        if ((op >= 0x00D0 && op <= 0x00FE) || op >= 0x8100) {
            in.skip(in.u32());
            return true;
        }
        if (op >= 0x0100 && op <= 0x7FFF) {
            in.skip(qint64(op >> 8) * 2);
            return true;
        }
    }
    return false;
}

bool Player::play(QPainter& painter)
{
    m_p = &painter;
    for (int count = 0; count < maxOpcodes; ++count) {
        if (m_v2)
            align();
        const quint16 op = opcode();
        if (m_in.failed())
            return false;
        if (op == 0x00FF)
            return true;
        if (!doOpcode(op))
            return true;
        if (m_in.failed())
            return false;
    }
    return true;
}

} // namespace

namespace Pict {

QSize naturalSize(const QByteArray& data)
{
    Player player(data, nullptr);
    if (!player.readHeader())
        return {};
    const QSizeF points = player.points();
    if (points.width() > 1e6 || points.height() > 1e6)
        return {};
    const QSize size = (points * 96.0 / 72.0).toSize();
    return size.isEmpty() ? QSize() : size;
}

QImage render(const QByteArray& data, QSize sizePx, QString* drawnText)
{
    if (drawnText)
        drawnText->clear();
    Player player(data, drawnText);
    if (!player.readHeader())
        return {};
    if (!sizePx.isValid() || sizePx.isEmpty())
        sizePx = naturalSize(data);
    if (sizePx.isEmpty())
        return {};
    if (sizePx.width() > maxSide || sizePx.height() > maxSide)
        sizePx = sizePx.scaled(maxSide, maxSide, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));

    QImage image(sizePx, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF frame = player.frame();
    painter.scale(sizePx.width() / frame.width(), sizePx.height() / frame.height());
    painter.translate(-frame.left(), -frame.top());
    painter.setClipRect(frame);
    const bool complete = player.play(painter);
    painter.end();
    if (!complete || !player.drewSomething()) {
        if (drawnText)
            drawnText->clear();
        return {};
    }
    return image;
}

} // namespace Pict
