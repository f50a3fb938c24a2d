#pragma once

#include "print/pdf/TrueTypeSubset.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class PdfObjects;

// A font face embedded in the PDF, with the advance of each glyph used and
// the text each one stands for, so that text copied or searched in the PDF
// is the text drawn. A face with TrueType outlines is embedded as a subset of
// itself shown through a two-byte encoding of glyph ids (Identity-H); any
// other (PostScript outlines) as fonts of up to 256 glyphs each, every glyph
// the outline Qt gives for it.
struct PdfFontFace
{
    QByteArray name; // the resource name, "F1"; "F1_0", "F1_1"... of the parts
    int object = 0;  // the font dictionary's object (a TrueType face's)
    QRawFont raw;    // the face at some size, for its tables
    TrueTypeMetrics metrics;
    bool trueType = true;
    // By glyph: the character it shows, 0 for a glyph not drawn.
    std::vector<char16_t> used;
    bool anyUsed = false;

    // Faces drawn from outlines: by glyph, its part * 256 + its code in the
    // part, + 1 (0: not drawn yet); by part, its glyphs by code.
    std::vector<int> codes;
    std::vector<std::vector<unsigned>> parts;
    std::vector<int> partObjects;

    // Advance of a glyph in thousandths of the font size, as /W gives it.
    double width(unsigned glyph) const { return glyph < widths.size() ? widths[glyph] : 0.0; }
    std::vector<double> widths;
    // Outline faces: the part and code of a glyph, given one if it has none.
    int code(unsigned glyph);
    QByteArray partName(int part) const;
};

// A font as drawn text asks for it: the face at the size of the text's layout.
struct PdfSizedFont
{
    QRawFont raw;
    PdfFontFace* face = nullptr; // null: nothing to embed, drawn as outlines
    unsigned space = 0;          // the glyph of U+0020
    bool syntheticBold = false;  // bold asked for, the face is not
    bool syntheticItalic = false;

    // The glyph of a character, 0 when the face has none; its advance at
    // the font's size, in pixels, as the text's layout takes it.
    unsigned glyph(char16_t c) const;
    double advance(unsigned glyph) const;

    mutable std::vector<quint32> lowGlyphs; // characters below U+0800, +1
    mutable QHash<char16_t, quint32> highGlyphs;
    mutable std::vector<float> advances; // by glyph, negative: not known yet
};

// The fonts of one PDF: found once per font asked for, written at its end.
class PdfFonts
{
public:
    PdfFonts();
    ~PdfFonts();
    PdfFonts(const PdfFonts&) = delete;
    PdfFonts& operator=(const PdfFonts&) = delete;

    const PdfSizedFont& sized(const QFont& font);
    // The face Qt draws `text` in when the font lacks its characters, or
    // null; kept apart from the font's own.
    const PdfSizedFont* fallback(const QFont& font, const QString& text);
    // Reserves the objects of the faces used and writes them.
    void write(PdfObjects& objects);
    // The font resources: "/F1 7 0 R/F2 9 0 R".
    QByteArray resources() const;

private:
    PdfSizedFont sizedFrom(const QRawFont& raw, const QFont& font);
    void writeFace(PdfObjects& objects, PdfFontFace& face, int index);
    void writeOutlineFace(PdfObjects& objects, PdfFontFace& face);

    QHash<QFont, PdfSizedFont> m_sized;
    QHash<QString, PdfSizedFont> m_fallbacks;
    // Runs of text mostly come in the font of the run before.
    QFont m_lastFont;
    const PdfSizedFont* m_last = nullptr;
    std::map<QString, std::unique_ptr<PdfFontFace>> m_faces;
    std::vector<PdfFontFace*> m_order;
};
