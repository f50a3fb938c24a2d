#pragma once

#include <QByteArray>
#include <functional>
#include <set>

// What a PDF needs to know of a TrueType font: its metrics in font units and
// the advance of each glyph.
struct TrueTypeMetrics
{
    int unitsPerEm = 1000;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int ascent = 0;
    int descent = 0;
    int capHeight = 0;
    double italicAngle = 0;
    int glyphCount = 0;
    bool embeddable = true; // the font's licence allows embedding
    bool valid = false;     // the tables read were whole

    // Advance width of a glyph in font units.
    int advance(unsigned glyph) const;
    QByteArray hmtx;
    int longMetrics = 0;
};

// Reads the metrics from a font's tables (`table` returns a table by its tag).
TrueTypeMetrics readTrueTypeMetrics(const std::function<QByteArray(const char*)>& table);

// A TrueType font holding only the outlines of the glyphs given (with the
// parts of composite glyphs and glyph 0), every other glyph left empty, so
// that glyph ids stay as they are; without hinting. Made by HarfBuzz's
// subsetter from the tables a PDF reader needs. Empty when the font has no
// TrueType outlines or HarfBuzz cannot read it.
QByteArray trueTypeSubset(const std::function<QByteArray(const char*)>& table,
                          const std::set<unsigned>& glyphs);
