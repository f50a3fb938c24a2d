#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <array>
#include <map>
#include <memory>

// The code pages RTF text comes in: \ansicpg, a font's \fcharset or \cpg.
namespace RtfCodepages {

// Pseudo code pages for fonts whose bytes are not text: the Symbol font (its
// bytes are mapped to the Greek letters and signs they draw) and other
// symbol-charset fonts such as Wingdings (kept as the private-use characters
// U+F020..U+F0FF, as Word does in Unicode text).
inline constexpr int symbol = 42;
inline constexpr int privateUse = 43;

// 0 when the charset names no code page of its own (the document's applies).
int ofCharset(int charset);
// Code pages where one character may take several bytes.
bool isMultiByte(int codepage);
// The first byte of a two-byte character in a double-byte code page.
bool isLeadByte(int codepage, uchar byte);
// A decoder for the code page; for an unknown code page, Windows-1252.
QString decodeMultiByte(int codepage, const QByteArray& bytes);

// U+F020..U+F0FF (or 0x20..0xFF) as the character the Symbol font draws;
// other values unchanged.
char16_t symbolToUnicode(char16_t code);
// The other way: the Symbol font's code for a character it draws (the lowest
// where two codes draw the same), 0 for a character it has no code for.
uchar unicodeToSymbol(char16_t ch);

// The code pages an Office Math group's bytes are in, as a reader keeps
// them with the group (RichText::ObjectCodepages, "START DOCUMENT F=CP ..."):
// where the group begins, the document's, and each font's that differs.
// Parts that are not numbers are passed over; an empty text leaves all three
// as given.
struct ObjectCodepages
{
    int start = 1252;
    int document = 1252;
    std::map<int, int> fonts;
};
ObjectCodepages parseObjectCodepages(const QByteArray& property);

// Byte-to-character tables of single-byte code pages, built on first use.
class Tables
{
public:
    using Table = std::array<QChar, 256>;
    const Table& get(int codepage);

private:
    std::map<int, std::unique_ptr<Table>> m_tables;
};

} // namespace RtfCodepages
