/*
 * Turns a bitmap embedded in a metafile into a QImage. decodeDib reads the header into one common
 * form, then moves a single offset over the masks and the colour table, so that what is left in
 * info can serve as the pixels when no separate bits are given. From there the compression decides
 * the path: JPEG and PNG go to Qt, RLE goes to decodeRle, and the rest is unpacked row by row. The
 * caller's pixel budget is tested before the canvas image is allocated and reduced once it exists.
 */
#include "richtext/metafile/DibImage.h"

#include <QVector>

#include <limits>

namespace Metafile::detail {
namespace {

// Limits each side, so width times height is at most 268435456 and sums over coordinates stay well
// inside int.
constexpr int kMaxSide = 16384;

enum Compression { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiJpeg = 4, BiPng = 5 };

// Both header layouts are reduced to this form. After readHeader succeeds the height is positive
// and its sign lives in topDown; masks are in the order red, green, blue, alpha, and colorsUsed 0
// stands for a full table.
struct Header
{
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitCount = 0;
    quint32 compression = BiRgb;
    quint32 colorsUsed = 0;
    qsizetype headerSize = 0;
    bool core = false;
    quint32 masks[4] = {0, 0, 0, 0};
};

// The first field is the header's own size and picks the layout: 12 is the core form with unsigned
// 16-bit sides, 40 to 1024 the longer one with signed 32-bit sides. When it returns false, h may
// be partly filled.
bool readHeader(const ByteReader& in, Header* h)
{
    const quint32 size = in.u32(0);
    if (size == 12 && in.has(0, 12)) {
        h->core = true;
        h->width = in.u16(4);
        h->height = in.u16(6);
        h->bitCount = in.u16(10);
    } else if (size >= 40 && size <= 1024 && in.has(0, size)) {
        h->width = in.i32(4);
        const qint32 height = in.i32(8);
        // This value has no positive counterpart in 32 bits, so negating it below would overflow.
        if (height == std::numeric_limits<qint32>::min())
            return false;
        // A negative height says that the top row is stored first.
        h->topDown = height < 0;
        h->height = height < 0 ? -height : height;
        h->bitCount = in.u16(14);
        h->compression = in.u32(16);
        h->colorsUsed = in.u32(32);
        // Longer headers contain the masks themselves, the alpha mask only from 56 bytes on. For a
        // 40-byte header decodeDib reads them from behind it.
        if (size >= 52)
            for (int i = 0; i < (size >= 56 ? 4 : 3); ++i)
                h->masks[i] = in.u32(40 + 4 * i);
    } else {
        return false;
    }
    h->headerSize = qsizetype(size);
    return h->width > 0 && h->height > 0 && h->width <= kMaxSide && h->height <= kMaxSide;
}

int lowestBit(quint32 mask)
{
    int n = 0;
    while (mask && !(mask & 1u)) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Cuts one colour field out of a pixel and stretches it to 0..255. With mask 0x03E0 the shift is 5
// and max is 31, so a field of 16 becomes 16 * 255 / 31 = 131. An absent mask gives 0, which also
// avoids dividing by zero.
int channel(quint32 pixel, quint32 mask)
{
    if (!mask)
        return 0;
    const int shift = lowestBit(mask);
    const quint32 max = mask >> shift;
    return int(((pixel & mask) >> shift) * 255u / max);
}

// RLE8/RLE4: runs and escapes; every write is checked against the image.
void decodeRle(const ByteReader& bits, int bitCount, const QVector<QRgb>& colors, QImage* image,
               bool topDown)
{
    const int w = image->width();
    const int h = image->height();
    auto put = [&](int x, int y, int index) {
        if (x < 0 || x >= w || y < 0 || y >= h)
            return;
        // y counts rows in stored order, so a bottom-up bitmap is turned over here.
        const int row = topDown ? y : h - 1 - y;
        const QRgb c = index < colors.size() ? colors[index] : qRgb(0, 0, 0);
        reinterpret_cast<QRgb*>(image->scanLine(row))[x] = c;
    };
    int x = 0;
    int y = 0;
    qsizetype p = 0;
    // Each step takes a byte pair. Data that ends early leaves the remaining pixels as decodeDib
    // filled them.
    while (bits.has(p, 2) && y < h) {
        const int count = bits.u8(p);
        const int value = bits.u8(p + 1);
        p += 2;
        if (count > 0) {
            for (int i = 0; i < count && x < w; ++i, ++x) {
                // In RLE4 the two nibbles alternate, high one first: count 5 with value 0x12 gives
                // 1, 2, 1, 2, 1.
                const int index = bitCount == 8 ? value : (i % 2 ? value & 0x0F : value >> 4);
                put(x, y, index);
            }
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            break;
        } else if (value == 2) { // delta
            if (!bits.has(p, 2))
                break;
            // The skipped pixels are not written and keep the background.
            x += bits.u8(p);
            y += bits.u8(p + 1);
            p += 2;
        } else { // absolute run of `value` pixels, padded to a word
            const int n = value;
            // Five 4-bit pixels take 3 bytes, and p then moves on by 4 because of the word
            // padding.
            const qsizetype bytes = bitCount == 8 ? n : (n + 1) / 2;
            if (!bits.has(p, bytes))
                break;
            for (int i = 0; i < n && x < w; ++i, ++x) {
                const int byte = bits.u8(p + (bitCount == 8 ? i : i / 2));
                const int index = bitCount == 8 ? byte : (i % 2 ? byte & 0x0F : byte >> 4);
                put(x, y, index);
            }
            p += (bytes + 1) & ~qsizetype(1);
        }
    }
}

} // namespace

QImage decodeDib(const DibSource& source, qint64* pixelBudget)
{
    Header h;
    if (!readHeader(source.info, &h))
        return QImage();
    const qint64 pixels = qint64(h.width) * h.height;
    // Tested before anything is allocated, so a tiny record cannot claim a huge image.
    if (pixels > *pixelBudget)
        return QImage();

    // Runs through info: past the header, then the masks, then the colour table.
    qsizetype pos = h.headerSize;
    if (!h.core && h.headerSize == 40 && (h.compression == BiBitfields || h.compression == 6)) {
        for (int i = 0; i < 3; ++i)
            h.masks[i] = source.info.u32(pos + 4 * i);
        pos += 12;
    }

    int colorCount = 0;
    if (h.bitCount <= 8 && h.bitCount > 0) {
        colorCount = 1 << h.bitCount;
        // Only a smaller count shortens the table; a larger one is ignored, as a pixel cannot
        // index beyond 1 << bitCount.
        if (h.colorsUsed > 0 && h.colorsUsed < quint32(colorCount))
            colorCount = int(h.colorsUsed);
    } else if (h.colorsUsed > 0) {
        // A table beside true-colour pixels is only a palette hint: skip it.
        pos += qsizetype(qMin<quint32>(h.colorsUsed, 256)) * 4;
    }
    // Entries that a short table does not supply stay black.
    QVector<QRgb> colors(colorCount, qRgb(0, 0, 0));
    const int entrySize = source.paletteIndices ? 2 : (h.core ? 3 : 4);
    for (int i = 0; i < colorCount; ++i) {
        const qsizetype at = pos + qsizetype(i) * entrySize;
        if (!source.info.has(at, entrySize))
            break;
        if (source.paletteIndices) {
            // Palette indices cannot be resolved without the device palette;
            // a grey ramp keeps the picture legible.
            const int g = colorCount > 1 ? 255 * i / (colorCount - 1) : 0;
            // With 16 colours, index 5 becomes 255 * 5 / 15 = 85.
            colors[i] = qRgb(g, g, g);
        } else {
            // Table entries are stored blue, green, red.
            colors[i] = qRgb(source.info.u8(at + 2), source.info.u8(at + 1), source.info.u8(at));
        }
    }
    pos += qsizetype(colorCount) * entrySize;
    const ByteReader bits =
        source.bits.size() > 0 ? source.bits : source.info.sub(pos, source.info.size());

    if (h.compression == BiJpeg || h.compression == BiPng) {
        // fromRawData copies nothing; the record's bytes only have to outlive this call.
        QImage img = QImage::fromData(QByteArray::fromRawData(bits.data(), bits.size()),
                                      h.compression == BiJpeg ? "JPEG" : "PNG");
        // The embedded picture has its own dimensions, which may differ from the header's, so the
        // budget is tested again with those.
        if (img.isNull() || qint64(img.width()) * img.height() > *pixelBudget)
            return QImage();
        *pixelBudget -= qint64(img.width()) * img.height();
        return img.convertToFormat(QImage::Format_ARGB32);
    }

    // AlphaBlend sources carry premultiplied alpha.
    const bool alpha = source.keepAlpha && h.bitCount == 32;
    QImage img(h.width, h.height,
               alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (img.isNull())
        return QImage();
    *pixelBudget -= pixels;
    // Rows missing from the data and pixels an RLE stream skips show as white.
    img.fill(qRgb(255, 255, 255));

    if (h.compression == BiRle8 || h.compression == BiRle4) {
        if ((h.compression == BiRle8) != (h.bitCount == 8) &&
            (h.compression == BiRle4) != (h.bitCount == 4))
            return QImage();
        decodeRle(bits, h.bitCount, colors, &img, h.topDown);
        return img;
    }
    if (h.compression != BiRgb && h.compression != BiBitfields && h.compression != 6)
        return QImage();
    switch (h.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
        break;
    default:
        return QImage();
    }
    // Uncompressed 16-bit pixels carry no masks; they are five bits per colour with red on top.
    if (h.bitCount == 16 && h.compression == BiRgb) {
        h.masks[0] = 0x7C00;
        h.masks[1] = 0x03E0;
        h.masks[2] = 0x001F;
    }
    const bool fields = h.compression != BiRgb && (h.bitCount == 16 || h.bitCount == 32);

    // Rows are padded to four bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const qsizetype stride = ((qsizetype(h.width) * h.bitCount + 31) / 32) * 4;
    // Counts only rows that are wholly present. The pixel loop reads src without further checks
    // and relies on this.
    const int rows = int(qMin<qint64>(h.height, bits.size() / stride));
    for (int r = 0; r < rows; ++r) {
        const qsizetype at = qsizetype(r) * stride;
        const int y = h.topDown ? r : h.height - 1 - r;
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        const uchar* src = reinterpret_cast<const uchar*>(bits.data() + at);
        for (int x = 0; x < h.width; ++x) {
            switch (h.bitCount) {
            case 1: {
                // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
                const int i = (src[x / 8] >> (7 - x % 8)) & 1;
                line[x] = i < colors.size() ? colors[i] : (i ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
                break;
            }
            case 4: {
                const int i = x % 2 ? src[x / 2] & 0x0F : src[x / 2] >> 4;
                line[x] = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
                break;
            }
            case 8: {
                const int i = src[x];
                line[x] = i < colors.size() ? colors[i] : qRgb(0, 0, 0);
                break;
            }
            case 16: {
                const quint32 v = quint32(src[2 * x]) | quint32(src[2 * x + 1]) << 8;
                line[x] =
                    qRgb(channel(v, h.masks[0]), channel(v, h.masks[1]), channel(v, h.masks[2]));
                break;
            }
            case 24:
                line[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
                break;
            case 32: {
                const uchar* p = src + 4 * x;
                int r = p[2], g = p[1], b = p[0];
                // Opaque images use 255, so the qMin calls at the end leave their colours
                // unchanged.
                int a = alpha ? p[3] : 255;
                if (fields) {
                    const quint32 v = quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 |
                                      quint32(p[3]) << 24;
                    r = channel(v, h.masks[0]);
                    g = channel(v, h.masks[1]);
                    b = channel(v, h.masks[2]);
                    // Without an alpha mask the fourth byte read above remains the alpha.
                    if (alpha && h.masks[3])
                        a = channel(v, h.masks[3]);
                }
                // Keep premultiplied pixels valid whatever the file says.
                line[x] = qRgba(qMin(r, a), qMin(g, a), qMin(b, a), a);
                break;
            }
            }
        }
    }
    return img;
}

} // namespace Metafile::detail
