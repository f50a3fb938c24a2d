#pragma once

#include "formula/MathModel.h"
#include "richtext/rtf/RtfCodepages.h"

#include <QByteArray>
#include <map>
#include <vector>

// Reads the Office Math words of an {\mmath ...} group into the model.
// Hostile input is safe: nesting and size are capped; a group beyond the caps
// is kept whole as bytes (Formula::verbatim) rather than read in part.
namespace OmathReader {

inline constexpr int maxDepth = 40;            // elements inside elements
inline constexpr int maxNodes = 20000;         // elements and runs of one formula
inline constexpr qsizetype maxBytes = 1 << 20; // one group's bytes
inline constexpr std::size_t maxTokens = 200000;

// The code pages that decode a formula's \'hh bytes (those that are not the
// stand-ins of a \u character): the one where the group begins, and after a
// \fN inside it, that font's, or the document's for a font not listed.
using Codepages = RtfCodepages::ObjectCodepages;

// `group` is the whole {\mmath ...} group (an {\moMath ...} or
// {\moMathPara ...} group alone is read too), its text in one code page.
Math::Formula read(const QByteArray& group, int codepage = 1252);
Math::Formula read(const QByteArray& group, const Codepages& codepages);
// The code pages as a formula read from RTF keeps them
// (RichText::ObjectCodepages); 1252 throughout when it has none.
Codepages codepagesOf(const QByteArray& property);

// How a matrix's columns are aligned ("left", "center", "right"), one entry a
// column, from the column properties kept with its properties; empty when
// the matrix says nothing of them (every column centred).
std::vector<QString> columnAlignments(const Math::Node& matrix);

// The run is an alignment point (\maln among its words, or {\maln} among its
// properties): the lines of a math paragraph line up where it begins.
bool isAlignmentPoint(const Math::Node& run);

// Every {\mmath ...} group of an RTF document, in document order, as bytes.
std::vector<QByteArray> findGroups(const QByteArray& rtf);
// The document's \ansicpg, 1252 when it names none.
int documentCodepage(const QByteArray& rtf);

} // namespace OmathReader
