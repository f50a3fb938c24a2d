#pragma once

#include <QString>

// What the .docx and .odt writers put into their parts' XML.
namespace XmlEscape {

// Whether XML 1.0 allows the UTF-16 unit in a document: not the C0
// controls but tab and line ends, nor U+FFFE and U+FFFF. Everything else a
// QString holds goes out as UTF-8.
inline bool allowed(char16_t c)
{
    return c >= 0x20 ? c < 0xFFFE : (c == u'\t' || c == u'\n' || c == u'\r');
}

// Text or an attribute's value as XML: markup characters escaped, tab and
// line ends as references (so that a value keeps them), and the characters
// XML forbids left out: a part with one could not be read back.
QString escape(const QString& text);

} // namespace XmlEscape
