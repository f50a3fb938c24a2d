#pragma once

#include "formula/MathModel.h"

#include <QString>

// The alphabets a run of Office Math may be set in (its \mscr word, or
// {\mscr ...} among its properties), and their letters as the mathematical
// alphanumeric characters of Unicode.
namespace MathAlphabets {

enum class Alphabet : quint8 { Roman, Script, Fraktur, DoubleStruck, SansSerif, Monospace };

// The run's alphabet as its words say (the last one said counts); Roman when
// they say none or one not known.
Alphabet of(const Math::Node& run);

// `text` in the alphabet: letters (and digits, where the alphabet has them)
// become that alphabet's characters, bold and italic ones where it has such.
// Everything else stays as it is. Roman text is returned unchanged.
QString apply(const QString& text, Alphabet alphabet, bool bold, bool italic);

} // namespace MathAlphabets
