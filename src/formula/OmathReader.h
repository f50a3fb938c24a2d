#pragma once

#include "formula/MathModel.h"

#include <QByteArray>
#include <vector>

// Reads the Office Math words of an {\mmath ...} group into the model.
// Hostile input is safe: nesting and size are capped; a group beyond the caps
// is kept whole as bytes (Formula::verbatim) rather than read in part.
namespace OmathReader {

inline constexpr int maxDepth = 40;            // elements inside elements
inline constexpr int maxNodes = 20000;         // elements and runs of one formula
inline constexpr qsizetype maxBytes = 1 << 20; // one group's bytes
inline constexpr std::size_t maxTokens = 200000;

// `group` is the whole {\mmath ...} group (an {\moMath ...} or
// {\moMathPara ...} group alone is read too). `codepage` decodes \'hh bytes
// that are not the stand-ins of a \u character.
Math::Formula read(const QByteArray& group, int codepage = 1252);

// How a matrix's columns are aligned ("left", "center", "right"), one entry a
// column, from the column properties kept with its properties; empty when
// the matrix says nothing of them (every column centred).
std::vector<QString> columnAlignments(const Math::Node& matrix);

// Every {\mmath ...} group of an RTF document, in document order, as bytes.
std::vector<QByteArray> findGroups(const QByteArray& rtf);
// The document's \ansicpg, 1252 when it names none.
int documentCodepage(const QByteArray& rtf);

} // namespace OmathReader
