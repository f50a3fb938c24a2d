/*
 * Answers the small questions that come up while RTF is produced: which Windows-1251 byte a
 * character has, which underline word and kind of font apply, whether a kept group is whole. The
 * one piece of shared state is the byte table, filled once and only read afterwards. writeHex
 * differs from the rest in that it puts its digits straight into the output buffer.
 */
#include "richtext/rtf/RtfWriterSupport.h"

#include "base/Cp1251.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfOutput.h"

#include <QHash>
#include <cmath>
#include <cstring>

namespace RtfWriterSupport {

Cp1251Table::Cp1251Table()
{
    // Starts at 1 so that a zero entry can only mean "no byte"; the size test drops characters the
    // array has no slot for.
    for (int byte = 1; byte < 256; ++byte) {
        const char16_t ch = Cp1251::toUnicode(uchar(byte)).unicode();
        if (ch < kSize)
            m_bytes[ch] = uchar(byte);
    }
}

const Cp1251Table& cp1251Table()
{
    // Built at the first call; C++ runs this initialization once even when several threads arrive
    // together.
    static const Cp1251Table table;
    return table;
}

const char* const kUnderlineWords[7] = {"ulnone",  "ul",       "uldash", "uld",
                                        "uldashd", "uldashdd", "ulwave"};

int underlineCode(QTextCharFormat::UnderlineStyle style)
{
    switch (style) {
    case QTextCharFormat::SingleUnderline:
        return 1;
    case QTextCharFormat::DashUnderline:
        return 2;
    case QTextCharFormat::DotLine:
        return 3;
    case QTextCharFormat::DashDotLine:
        return 4;
    case QTextCharFormat::DashDotDotLine:
        return 5;
    case QTextCharFormat::WaveUnderline:
        return 6;
    default: // no underline, and the editor's spell-check marks, which are no formatting
        return 0;
    }
}

FontKind fontKind(const QString& face)
{
    if (face.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        return FontKind::Symbol;
    // A prefix test, so that Wingdings 2 and Wingdings 3 match too.
    if (face.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive) ||
        face.compare(QLatin1String("Webdings"), Qt::CaseInsensitive) == 0 ||
        face.compare(QLatin1String("Marlett"), Qt::CaseInsensitive) == 0 ||
        face.compare(QLatin1String("MT Extra"), Qt::CaseInsensitive) == 0)
        return FontKind::PrivateUse;
    return FontKind::Text;
}

int twips(qreal pixels)
{
    return int(std::lround(pixels * RichText::twipsPerPixel));
}

bool isOneGroup(const QByteArray& group)
{
    const char* p = group.constData();
    const qsizetype n = group.size();
    if (n < 2 || p[0] != '{')
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char c = p[i];
        if (c == '\\') {
            if (i + 1 >= n)
                return false;
            // Raw bytes after \bin may hold braces or backslashes, so they are jumped over
            // uncounted. In {\bin3 }}}} the length is 3, the data starts at index 7, i becomes 9,
            // and the loop goes on at the last brace, index 10.
            if (n - i > 3 && memcmp(p + i + 1, "bin", 3) == 0) {
                qsizetype j = i + 4;
                qint64 length = 0;
                // Stopping once length reaches n keeps the number from overflowing; a length that
                // large fails the test below anyway.
                while (j < n && p[j] >= '0' && p[j] <= '9' && length < n)
                    length = length * 10 + (p[j++] - '0');
                if (j < n && p[j] == ' ')
                    ++j;
                if (length > n - j)
                    return false;
                i = j + length - 1;
            } else {
                ++i; // the escaped character, or the first letter of a word
            }
        } else if (c == '{') {
            ++depth;
        } else if (c == '}') {
            // The first return to depth 0 must fall on the last byte: {a}{b} gives false here.
            if (--depth == 0)
                return i == n - 1;
        }
    }
    return false;
}

QByteArray noteNumbering(const QList<QTextFormat>& formats)
{
    static const char* const names[] = {"ar", "ruc", "rlc", "auc", "alc"};
    QByteArray out;
    bool footnote = false, endnote = false;
    for (const QTextFormat& format : formats) {
        if (!format.hasProperty(RichText::FootnoteRtf))
            continue;
        const bool isEndnote = format.boolProperty(RichText::FootnoteIsEndnote);
        bool& done = isEndnote ? endnote : footnote;
        const int nfc = format.intProperty(RichText::FootnoteNumbering);
        // A number outside the table does not set the flag, so a later note of that kind can still
        // decide.
        if (done || nfc < 0 || nfc > 4)
            continue;
        done = true;
        out += isEndnote ? "\\aftnn" : "\\ftnn";
        out += names[nfc];
    }
    if (footnote || endnote)
        out += "\r\n";
    return out;
}

void writeHex(RtfOutput& out, const QByteArray& data)
{
    static const char hex[] = "0123456789abcdef";
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    // Two digits a byte, a CR LF for each full line and one spare pair: 130 bytes ask for 266 and
    // use 264, and advance gets the count really used.
    char* const start = out.room(n * 2 + (n / 64 + 1) * 2);
    char* dst = start;
    for (qsizetype i = 0; i < n; ++i) {
        *dst++ = hex[p[i] >> 4];
        *dst++ = hex[p[i] & 15];
        if (i % 64 == 63) {
            *dst++ = '\r';
            *dst++ = '\n';
        }
    }
    out.advance(dst - start);
}

} // namespace RtfWriterSupport
