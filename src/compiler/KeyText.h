#pragma once

#include <QString>

class QTextDocument;

// A question as the examiner's key shows it in one cell of plain text: a
// formula as its linear text between dollar signs, a picture as a mark,
// superscripts after ^ and subscripts after _ (in braces when longer than
// one character), so that 2 to the 50th reads "2^{50}" and not "250".
namespace KeyText {

QString of(const QTextDocument& document, int from, int to);

} // namespace KeyText
