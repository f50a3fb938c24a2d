#pragma once

#include <QByteArrayView>
#include <QString>

// How a package part's bytes become characters: what XmlTree checks while
// it parses and what it decodes when a reader asks for a text or a value.
namespace XmlDecode {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters XML forbids anywhere: the C0 controls but tab and line ends.
inline bool isForbidden(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool isXmlChar(uint code);

// The reference starting at `p` ('&'), up to and with its ';': the character
// it stands for, or 0 when it is none XML knows without a DTD. `after` is
// set past the ';'. A character reference may carry any number of leading
// zeros; reading it costs its length.
uint reference(const char* p, const char* end, const char** after);

// UTF-8 bytes as they are: a U+FEFF at the start is a character (Qt's
// fromUtf8 would take it for a byte order mark and drop it).
QString utf8(const char* p, qsizetype size);

// Text or an attribute's value with its references resolved; line ends come
// as '\n', and in attributes every blank is a space. The references were
// checked by the parser.
QString text(const char* p, qsizetype size, bool attribute);

// The same for at most `maxChars` characters of the start, the rest never
// decoded.
QString textStart(const char* p, qsizetype size, bool attribute, qsizetype maxChars);

// A CDATA section's content: only its line ends change.
QString cdata(const char* p, qsizetype size);

// The prefix XmlTree gives a namespace's names ("w", "m", "text"...), "?" for
// one no reader looks at.
const char* prefixFor(QByteArrayView uri);

} // namespace XmlDecode
