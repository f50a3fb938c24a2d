/*
 * Formats PDF tokens into byte arrays and writes numbered objects to a device while counting the
 * bytes. reserve() hands out numbers, write() and writeStream() note the offset at which each
 * object begins, and finish() turns those offsets into the cross-reference table. start() has to
 * come first and finish() last, with everything between them going through put(), or the offsets
 * would not match the file. A failed device write is remembered and shows in ok().
 */
#include "print/pdf/PdfObjects.h"

#include <QIODevice>
#include <QString>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <zlib.h>

void appendPdfInt(QByteArray& out, long long value)
{
    // Room for the sign and 19 digits of the longest value. to_chars adds no terminator, so the
    // length comes from its end pointer.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, int(result.ptr - buffer));
}

void appendPdfNumber(QByteArray& out, double value)
{
    // PDF has no notation for infinity or NaN.
    if (!std::isfinite(value)) {
        out.append('0');
        return;
    }
    // Thousandths are far below what any output device shows in the units the
    // pages are drawn in (a 96th of an inch).
    long long scaled = std::llround(value * 1000.0);
    char buffer[32];
    char* at = buffer;
    // The sign is written apart, since -0.5 has the whole part 0 and would lose it. A value that
    // rounds to zero gets no minus.
    if (scaled < 0) {
        *at++ = '-';
        scaled = -scaled;
    }
    // Stopping at 24 leaves space in the buffer for the point and three digits.
    at = std::to_chars(at, buffer + 24, scaled / 1000).ptr;
    const int fraction = int(scaled % 1000);
    if (fraction != 0) {
        *at++ = '.';
        *at++ = char('0' + fraction / 100);
        *at++ = char('0' + fraction / 10 % 10);
        *at++ = char('0' + fraction % 10);
        // 12.05 is written as 12.050 and trimmed to 12.05. The loop stops before the point because
        // a non-zero fraction has a non-zero digit.
        while (at[-1] == '0')
            --at;
    }
    out.append(buffer, at - buffer);
}

// Always four digits, taken from the low 16 bits; higher bits are dropped.
void appendPdfHex16(QByteArray& out, unsigned value)
{
    static const char hex[] = "0123456789ABCDEF";
    const char digits[4] = {hex[(value >> 12) & 15], hex[(value >> 8) & 15], hex[(value >> 4) & 15],
                            hex[value & 15]};
    out.append(digits, 4);
}

QByteArray pdfTextString(const QString& text)
{
    QByteArray out("<FEFF");
    // Characters beyond U+FFFF go out as their two surrogates, which is what UTF-16BE asks for.
    // "A" gives <FEFF0041>.
    for (const QChar c : text)
        appendPdfHex16(out, c.unicode());
    out.append('>');
    return out;
}

QByteArray pdfDeflate(const QByteArray& data, int level)
{
    // The bound covers the worst case, so incompressible data fits as well; the real size replaces
    // it after the call.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.constData()), uLong(data.size()),
                  level) != Z_OK)
        return QByteArray();
    out.truncate(qsizetype(size));
    return out;
}

PdfObjects::PdfObjects(QIODevice& out) : m_out(out) {}

void PdfObjects::put(const char* bytes, qint64 size)
{
    // After the first failure nothing more is written, so the device gets no bytes behind a gap.
    if (!m_ok)
        return;
    if (m_out.write(bytes, size) != size)
        m_ok = false;
    m_offset += size;
}

void PdfObjects::put(const QByteArray& bytes)
{
    put(bytes.constData(), bytes.size());
}

void PdfObjects::start()
{
    // The comment's bytes above 127 tell transfer programs the file is binary.
    put(QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"));
}

int PdfObjects::reserve()
{
    m_offsets.push_back(-1);
    // Numbers start at 1, as object 0 belongs to the cross-reference table; object n has its
    // offset at index n - 1.
    return int(m_offsets.size());
}

void PdfObjects::write(int number, const QByteArray& body)
{
    // Noted before the header goes out, because the table must point at the object's number. The
    // number must come from reserve().
    m_offsets[size_t(number - 1)] = m_offset;
    QByteArray head;
    appendPdfInt(head, number);
    head.append(" 0 obj\n");
    put(head);
    put(body);
    put(QByteArray("\nendobj\n"));
}

void PdfObjects::writeStream(int number, const QByteArray& dict, const QByteArray& data, int level)
{
    QByteArray packed;
    if (level > 0)
        packed = pdfDeflate(data, level);
    // An empty result for non-empty data means compression failed; the data is then stored plain
    // and no filter is named.
    const bool packedOk = level > 0 && (!packed.isEmpty() || data.isEmpty());
    const QByteArray& bytes = packedOk ? packed : data;
    m_offsets[size_t(number - 1)] = m_offset;
    QByteArray head;
    appendPdfInt(head, number);
    head.append(" 0 obj\n<<");
    head.append(dict);
    if (packedOk)
        head.append("/Filter/FlateDecode");
    head.append("/Length ");
    // Counts the stored bytes, without the line break before endstream.
    appendPdfInt(head, bytes.size());
    head.append(">>\nstream\n");
    put(head);
    put(bytes);
    put(QByteArray("\nendstream\nendobj\n"));
}

void PdfObjects::finish(int catalog, int info)
{
    for (size_t i = 0; i < m_offsets.size(); ++i) {
        if (m_offsets[i] < 0)
            write(int(i + 1), "null");
    }
    // Taken after the null objects are written, since they move the place where the table starts.
    const qint64 xref = m_offset;
    QByteArray table("xref\n0 ");
    // One more than the objects reserved, for entry 0, the head of the free list.
    appendPdfInt(table, qint64(m_offsets.size()) + 1);
    table.append("\n0000000000 65535 f \n");
    // Entries are exactly 20 bytes, as readers find them by multiplication; the last byte is for
    // snprintf's terminator.
    char entry[21];
    for (const qint64 offset : m_offsets) {
        std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offset));
        table.append(entry, 20);
    }
    table.append("trailer\n<</Size ");
    appendPdfInt(table, qint64(m_offsets.size()) + 1);
    table.append("/Root ");
    appendPdfInt(table, catalog);
    table.append(" 0 R/Info ");
    appendPdfInt(table, info);
    table.append(" 0 R>>\nstartxref\n");
    appendPdfInt(table, xref);
    table.append("\n%%EOF\n");
    put(table);
}
