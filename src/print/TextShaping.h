#pragma once

class QString;

// Whether text needs the shaper: letters of joined scripts such as Arabic,
// combining marks, joiners and characters outside the basic plane do; Latin,
// Greek and Cyrillic letters, digits, punctuation and spaces are set glyph
// after glyph, left to right.
bool needsShaping(const QString& text);
