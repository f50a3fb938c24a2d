/*
 * Decodes the UTF-8 bytes of XML into QString and maps namespace URIs to fixed short prefixes.
 * reference reads one character or entity reference and serves both as the validity check and as
 * the decoder, with 0 meaning failure. text, textStart, utf8 and cdata each apply the line end and
 * reference rules of one kind of content; text copies plain stretches whole and stops just at
 * bytes that need changing. The functions keep no state between calls.
 */
#include "richtext/package/XmlDecode.h"

#include <cstring>

namespace XmlDecode {

namespace {

struct Namespace
{
    const char* uri;
    const char* prefix;
};

// The namespaces the readers look at. Transitional and strict Office Open XML
// spell theirs differently and mean the same.
const Namespace kNamespaces[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"urn:schemas-microsoft-com:vml", "v"},
    {"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
    {"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"http://www.w3.org/1998/Math/MathML", "math"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
};

// The value of a digit, or -1. Letters count only in hexadecimal, so "&#1F;" is refused while
// "&#x1F;" gets as far as the character check.
int digitOf(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void appendUtf8(QString& out, const char* p, qsizetype size)
{
    if (size >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0) {
        out += QChar(0xFEFF);
        p += 3;
        size -= 3;
    }
    if (size > 0)
        out += QString::fromUtf8(p, size);
}

} // namespace

// Zero and the surrogate range are outside the allowed ranges, which is what lets reference use 0
// as its failure value.
bool isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

uint reference(const char* p, const char* end, const char** after)
{
    // Expects p to be on the '&'. For "&#x41;" the digits 4 and 1 give 4 * 16 + 1 = 65, the letter
    // A.
    ++p;
    if (p < end && *p == '#') {
        ++p;
        const bool hex = p < end && *p == 'x';
        if (hex)
            ++p;
        const char* digits = p;
        uint code = 0;
        for (; p < end && *p != ';'; ++p) {
            const int digit = digitOf(*p, hex);
            if (digit < 0)
                return 0;
            code = code * (hex ? 16 : 10) + uint(digit);
            // Tested after every digit, so the number cannot overflow: the largest value carried
            // on, 0x10FFFF, times 16 plus 15 still fits in 32 bits. Leading zeros keep it at 0 and
            // pass.
            if (code > 0x10FFFF)
                return 0;
        }
        // Refuses a reference cut off by the end of the input and one with no digits, "&#;" or
        // "&#x;".
        if (p >= end || p == digits)
            return 0;
        *after = p + 1;
        return isXmlChar(code) ? code : 0;
    }
    // The five entities XML predefines, the longest four letters.
    const char* semi =
        static_cast<const char*>(std::memchr(p, ';', size_t(qMin<qsizetype>(end - p, 5))));
    if (!semi)
        return 0;
    *after = semi + 1;
    const QByteArrayView name(p, semi - p);
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    return 0;
}

QString utf8(const char* p, qsizetype size)
{
    if (size < 3 || std::memcmp(p, "\xEF\xBB\xBF", 3) != 0)
        return QString::fromUtf8(p, size);
    QString out;
    appendUtf8(out, p, size);
    return out;
}

// plainFrom marks the start of the stretch not yet copied; each special byte first flushes that
// stretch, then adds its replacement and moves the mark past itself.
QString text(const char* p, qsizetype size, bool attribute)
{
    QString out;
    out.reserve(size);
    const char* end = p + size;
    const char* plainFrom = p;
    const auto flush = [&](const char* upTo) {
        if (upTo > plainFrom)
            appendUtf8(out, plainFrom, upTo - plainFrom);
    };
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            flush(p);
            const char* after = p + 1;
            const uint code = reference(p, end, &after);
            // A QString holds UTF-16, so a character above U+FFFF becomes two units: U+1F600 goes
            // in as D83D and DE00.
            if (code > 0xFFFF) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else if (code) {
                out += QChar(char16_t(code));
            }
            p = after;
            plainFrom = p;
        } else if (c == '\r' || (attribute && (c == '\t' || c == '\n'))) {
            // Just literal bytes are normalised here. In an attribute, a literal line end becomes
            // a space, with "\r\n" counting as one, while "&#10;" went through the branch above
            // and stays a line feed.
            flush(p);
            if (c == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            out += attribute ? u' ' : u'\n';
            ++p;
            plainFrom = p;
        } else {
            ++p;
        }
    }
    flush(end);
    return out;
}

QString textStart(const char* p, qsizetype size, bool attribute, qsizetype maxChars)
{
    // A character is at most four bytes: past that many the rest can wait
    // unread, cut where no character or reference is split.
    qsizetype cut = qMin(size, maxChars * 4 + 4);
    if (cut < size) {
        const QByteArrayView head(p, cut);
        const qsizetype amp = head.lastIndexOf('&');
        // A '&' with no ';' after it before the cut is an unfinished reference, so the cut moves
        // back to it. With maxChars 10 the first cut is at 44 bytes.
        if (amp >= 0 && head.sliced(amp).indexOf(';') < 0)
            cut = amp;
        // Bytes of the form 10xxxxxx continue a character; stepping back until the byte at the cut
        // starts one keeps the character whole. Reading p[cut] is within bounds because cut is
        // below size here.
        while (cut > 0 && (uchar(p[cut]) & 0xC0) == 0x80)
            --cut;
    }
    QString out = text(p, cut, attribute);
    // If the last unit kept would be the first half of a surrogate pair, it is dropped too, and
    // the result is one unit shorter. maxChars has to be at least 1.
    if (out.size() > maxChars)
        out.truncate(out.at(maxChars - 1).isHighSurrogate() ? maxChars - 1 : maxChars);
    return out;
}

QString cdata(const char* p, qsizetype size)
{
    QString out = utf8(p, size);
    if (out.contains(u'\r')) {
        // The pair goes first: replacing lone '\r' before it would turn each "\r\n" into two line
        // feeds.
        out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        out.replace(u'\r', u'\n');
    }
    return out;
}

// The match is exact, byte for byte. Names from different unknown namespaces all get "?", so they
// stay apart from the known ones but not from each other.
const char* prefixFor(QByteArrayView uri)
{
    for (const Namespace& ns : kNamespaces) {
        if (uri == ns.uri)
            return ns.prefix;
    }
    return "?";
}

} // namespace XmlDecode
