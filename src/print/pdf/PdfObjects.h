#pragma once

#include <QByteArray>
#include <vector>

class QIODevice;

// Numbers as a PDF content stream or dictionary takes them: integers plain,
// other values with at most four decimals and no trailing zeros. Far faster
// than the general number formatting, and it is most of a page's bytes.
void appendPdfNumber(QByteArray& out, double value);
void appendPdfInt(QByteArray& out, long long value);
// <hex> of the bytes, upper case.
void appendPdfHex16(QByteArray& out, unsigned value);
// A text string: UTF-16BE with its byte order mark, as a hex string.
QByteArray pdfTextString(const QString& text);

// Compresses with zlib (the deflate stream a FlateDecode filter reads).
QByteArray pdfDeflate(const QByteArray& data, int level);

// The body of a PDF file written object by object straight into a device,
// and the cross-reference table and trailer at its end. Objects are numbered
// when reserved and may be written in any order; an object reserved and never
// written is written as null at the end, so the table is always whole.
class PdfObjects
{
public:
    explicit PdfObjects(QIODevice& out);

    // Writes the file's header.
    void start();
    // A new object number.
    int reserve();
    // Writes object `number` with the given body (a dictionary, array...).
    void write(int number, const QByteArray& body);
    // Writes object `number` as a stream: `dict` holds the dictionary's
    // entries besides /Length (and /Filter, added when compressed at
    // `level`, 1 to 9; 0: not compressed).
    void writeStream(int number, const QByteArray& dict, const QByteArray& data,
                     int level = fontLevel);
    // Writes the cross-reference table and the trailer.
    void finish(int catalog, int info);
    // Whether every byte reached the device.
    bool ok() const { return m_ok; }

    // Levels of zlib compression. Page streams are most of the work and
    // most of the file: the fastest level takes 15 % off the time of a whole
    // print of many sheets and makes the file a quarter larger than the
    // default level. Fonts and pictures are written once and kept small.
    static constexpr int pageLevel = 1;
    static constexpr int fontLevel = 6;

private:
    void put(const QByteArray& bytes);
    void put(const char* bytes, qint64 size);

    QIODevice& m_out;
    qint64 m_offset = 0;
    std::vector<qint64> m_offsets; // by object number - 1; -1 when not written yet
    bool m_ok = true;
};
