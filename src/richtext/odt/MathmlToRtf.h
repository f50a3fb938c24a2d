#pragma once

#include <QByteArray>

struct XmlNode;

// The formulas of OpenDocument files are MathML. Their common elements
// (rows, identifiers, numbers, operators, fractions, roots, scripts, limits,
// large operators, fences, matrices, accents) are written as the Office Math
// words of RTF, so that they become the same formula objects as formulas
// read from RTF or .docx. Elements without an Office Math counterpart give
// their text.
namespace MathmlToRtf {

// The whole {\mmath ...} group of a math:math element.
QByteArray convert(const XmlNode& math);

} // namespace MathmlToRtf
