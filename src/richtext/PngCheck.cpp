/*
 * Decides whether bytes form a complete PNG without building an image. One walk over the chunks
 * checks lengths, checksums and order while gathering the compressed data; at IEND that data is
 * inflated through a fixed buffer and measured against the row layout computed from the header.
 * The header must therefore be parsed before any image data is judged. Inflated bytes are dropped
 * after their filter bytes are checked.
 */
#include "richtext/PngCheck.h"

#include <QtEndian>

#include <vector>
#include <zlib.h>

namespace {

// There is no terminating zero, so the length has to come from sizeof.
const char signature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// What the image data may inflate to before the picture is taken as too
// large to show.
constexpr quint64 maxRawBytes = quint64(1) << 30;

struct Header
{
    quint32 width = 0;
    quint32 height = 0;
    int depth = 0;
    int colorType = 0;
    bool interlaced = false;
};

// Reads 13 bytes from d, which the caller must have made sure of. The header is partly filled even
// when the result is false.
bool validHeader(const uchar* d, Header& h)
{
    h.width = qFromBigEndian<quint32>(d);
    h.height = qFromBigEndian<quint32>(d + 4);
    h.depth = d[8];
    h.colorType = d[9];
    // Bytes 10 and 11 are the compression and filter methods, for which PNG defines only 0; byte
    // 12 is 0 for no interlacing or 1 for Adam7.
    if (h.width == 0 || h.height == 0 || h.width > 0x7FFFFFFF || h.height > 0x7FFFFFFF ||
        d[10] != 0 || d[11] != 0 || d[12] > 1)
        return false;
    h.interlaced = d[12] == 1;
    switch (h.colorType) {
    case 0:
        return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8 || h.depth == 16;
    case 3:
        return h.depth == 1 || h.depth == 2 || h.depth == 4 || h.depth == 8;
    case 2:
    case 4:
    case 6:
        return h.depth == 8 || h.depth == 16;
    default:
        return false;
    }
}

// Samples per pixel. A palette image stores one index per pixel, so it counts as one channel like
// greyscale.
int channels(int colorType)
{
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

// The rows of the image as they come out of the data: per pass of the
// interlacing (one pass without it), how many rows of how many bytes, each
// row led by its filter byte.
struct Rows
{
    quint64 count;
    quint64 bytes; // filter byte included
};

std::vector<Rows> rowsOf(const Header& h)
{
    const quint64 bits = quint64(channels(h.colorType)) * quint64(h.depth);
    // Pixels are packed and each row is padded to a whole byte: 10 pixels of 1 bit take 2 bytes,
    // plus the filter byte makes 3.
    const auto rowBytes = [bits](quint64 width) { return 1 + (width * bits + 7) / 8; };
    if (!h.interlaced)
        return {{h.height, rowBytes(h.width)}};
    // Each Adam7 pass is given as first row, first column, row step, column step.
    static const int pass[7][4] = {{0, 0, 8, 8}, {0, 4, 8, 8}, {4, 0, 8, 4}, {0, 2, 4, 4},
                                   {2, 0, 4, 2}, {0, 1, 2, 2}, {1, 0, 2, 1}};
    std::vector<Rows> rows;
    for (const auto& p : pass) {
        // Rounds up the columns the pass touches: width 5 in the second pass gives (5 - 4 + 7) / 8
        // = 1. The comparison comes first because the unsigned subtraction would wrap for a
        // narrower image.
        const quint64 w = h.width > quint32(p[1]) ? (h.width - p[1] + p[3] - 1) / p[3] : 0;
        const quint64 n = h.height > quint32(p[0]) ? (h.height - p[0] + p[2] - 1) / p[2] : 0;
        // A pass without pixels puts nothing in the stream, not even filter bytes. The row walk
        // also relies on no entry having a count of 0.
        if (w > 0 && n > 0)
            rows.push_back({n, rowBytes(w)});
    }
    return rows;
}

// Inflates the image data and walks its rows: the stream must be whole, hold
// exactly the rows the header promises, and every row a known filter.
bool imageDataWhole(const QByteArray& data, const Header& h)
{
    const std::vector<Rows> rows = rowsOf(h);
    quint64 expected = 0;
    for (const Rows& r : rows) {
        // Dividing the limit instead of multiplying keeps the product below from overflowing.
        if (r.bytes > maxRawBytes || r.count > maxRawBytes / r.bytes)
            return false;
        expected += r.count * r.bytes;
        if (expected > maxRawBytes)
            return false;
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    z.avail_in = uInt(data.size());
    std::vector<uchar> buffer(1 << 16);
    size_t segment = 0;
    quint64 rowInSegment = 0;
    quint64 offsetInRow = 0;
    quint64 produced = 0;
    bool ok = true;
    int status = Z_OK;
    while (ok && status != Z_STREAM_END) {
        z.next_out = buffer.data();
        z.avail_out = uInt(buffer.size());
        status = inflate(&z, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            ok = false;
            break;
        }
        const size_t got = buffer.size() - z.avail_out;
        if (got == 0 && status != Z_STREAM_END && z.avail_in == 0) {
            ok = false; // the data ends before the stream does
            break;
        }
        produced += got;
        // This must stay ahead of the row walk: as long as no more than the expected bytes have
        // come out, segment cannot run past the end of rows.
        if (produced > expected) {
            ok = false;
            break;
        }
        for (size_t i = 0; i < got;) {
            const Rows& r = rows[segment];
            if (offsetInRow == 0 && buffer[i] > 4) {
                ok = false;
                break;
            }
            // A row may span several buffers, so the position is kept between rounds: a row of
            // 100001 bytes takes 65536 from the first and 34465 from the second.
            const quint64 step = qMin<quint64>(r.bytes - offsetInRow, got - i);
            i += size_t(step);
            offsetInRow += step;
            if (offsetInRow == r.bytes) {
                offsetInRow = 0;
                if (++rowInSegment == r.count) {
                    rowInSegment = 0;
                    ++segment;
                }
            }
        }
    }
    inflateEnd(&z);
    // A stream that ends properly but holds too few rows is refused here.
    return ok && produced == expected;
}

} // namespace

namespace PngCheck {

bool hasSignature(const QByteArray& bytes)
{
    return bytes.startsWith(QByteArray::fromRawData(signature, sizeof signature));
}

bool isWhole(const QByteArray& bytes)
{
    if (!hasSignature(bytes))
        return false;
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype size = bytes.size();
    qsizetype at = sizeof signature;
    Header header;
    bool haveHeader = false;
    bool havePalette = false;
    int idatRuns = 0; // separate runs of IDAT chunks
    bool inIdat = false;
    QByteArray data;
    while (true) {
        // Length, type and checksum take 4 bytes each. Running out of bytes before IEND also ends
        // here, the loop having no other exit than a return.
        if (size - at < 12)
            return false;
        const quint32 length = qFromBigEndian<quint32>(d + at);
        if (length > 0x7FFFFFFF || qint64(length) > size - at - 12)
            return false;
        const uchar* type = d + at + 4;
        const uchar* body = type + 4;
        const quint32 crc = qFromBigEndian<quint32>(body + length);
        // The checksum covers the type and the body but not the length field.
        if (crc32(crc32(0, nullptr, 0), type, 4 + length) != crc)
            return false;
        const QByteArray name(reinterpret_cast<const char*>(type), 4);
        if (!haveHeader) {
            // The length is tested before validHeader reads the body.
            if (name != "IHDR" || length != 13 || !validHeader(body, header))
                return false;
            haveHeader = true;
        } else if (name == "PLTE") {
            havePalette = true;
        } else if (name == "IDAT") {
            // IDAT chunks must follow one another directly: IDAT, tEXt, IDAT would start a second
            // run.
            if (!inIdat && ++idatRuns > 1)
                return false;
            if (header.colorType == 3 && !havePalette)
                return false;
            // The chunks carry one zlib stream that may be cut at any byte, so they are joined
            // before inflating.
            data.append(reinterpret_cast<const char*>(body), length);
        } else if (name == "IEND") {
            return idatRuns == 1 && imageDataWhole(data, header);
        }
        // Set after the tests above, which need to know whether the previous chunk was IDAT.
        inIdat = name == "IDAT";
        at += 12 + qsizetype(length);
    }
}

} // namespace PngCheck
