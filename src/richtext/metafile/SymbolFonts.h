#pragma once

#include <QString>
#include <QStringView>

// Fonts whose character codes are not text: Symbol (Greek letters, operators,
// bracket pieces) and MT Extra (the formula editor's extra signs). Their codes
// are mapped to the Unicode characters they show, so any Unicode font can draw
// them. Word keeps such characters either as 0x20..0xFF or, in Unicode text,
// as the private-use codes 0xF020..0xF0FF.
namespace SymbolFonts {

enum class Encoding { None, Symbol, MtExtra };

// The encoding of a font by its face name ("Symbol", "MT Extra"; case and
// surrounding blanks ignored); None for ordinary text fonts.
Encoding encodingOf(QStringView faceName);

// The Unicode character for a code of the font. 0xF0xx is taken as 0xxx.
// Codes below 0x20 and Symbol's empty codes come back unchanged; MT Extra
// signs that Unicode lacks become a blank.
char16_t toUnicode(Encoding encoding, char16_t code);

// Maps every character of a run drawn in the font.
QString toUnicode(Encoding encoding, QStringView text);

// The face to draw mapped characters with: a text font that has Greek and
// mathematical signs, looking like the original.
QString replacementFamily(Encoding encoding);

// Documents hold a Symbol run as the Unicode characters it shows, in a run
// that still names "Symbol" (so that it is written back as Symbol's codes).
// Qt draws no fallback glyphs in a symbol-encoded font, and fontconfig gives
// such a font for "Symbol" wherever one is installed: the Greek letters and
// signs would come out blank. This makes "Symbol" draw with a text font that
// has them, for the whole program. Needs a QGuiApplication; runs once.
void installDisplaySubstitute();

} // namespace SymbolFonts
