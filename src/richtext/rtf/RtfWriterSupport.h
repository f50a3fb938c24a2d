#pragma once

#include <QString>
#include <QTextCharFormat>
#include <array>

class RtfOutput;

// What the RTF writer needs of characters and fonts.
namespace RtfWriterSupport {

// Windows-1251 byte by character, for the characters up to the last one the
// code page has (U+2122); Cp1251::fromUnicode searches, this is the hot path.
class Cp1251Table
{
public:
    Cp1251Table();
    // 0 when there is none (NUL is never written as text).
    uchar byteFor(char16_t ch) const { return ch < kSize ? m_bytes[ch] : 0; }

private:
    static constexpr int kSize = 0x2200;
    std::array<uchar, kSize> m_bytes{};
};

const Cp1251Table& cp1251Table();

// Index into kUnderlineWords; 0 switches underlining off.
int underlineCode(QTextCharFormat::UnderlineStyle style);
extern const char* const kUnderlineWords[7];

// Faces whose glyphs are not letters of any code page: RTF marks them with
// \fcharset2, and bytes in them are symbol codes. Symbol's codes draw Greek
// letters and signs, which a document holds as those characters; the others'
// are kept as the private-use characters U+F020..U+F0FF.
enum class FontKind { Text, Symbol, PrivateUse };
FontKind fontKind(const QString& face);

// Pixels to twips.
int twips(qreal pixels);

// True when the bytes are exactly one balanced group, so writing them back
// cannot unbalance the rest of the document.
bool isOneGroup(const QByteArray& group);

// How footnotes and endnotes are numbered (\ftnnar...), as the first kept
// note of each kind was numbered where it came from; empty without notes.
QByteArray noteNumbering(const QList<QTextFormat>& formats);

// A picture's bytes as hex digits, 64 bytes a line.
void writeHex(RtfOutput& out, const QByteArray& data);

} // namespace RtfWriterSupport
