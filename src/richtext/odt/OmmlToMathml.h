#pragma once

#include <QByteArray>
#include <QString>

// A formula's Office Math ({\mmath ...} group) as MathML for an OpenDocument
// formula object: the common elements (runs, fractions, scripts, roots, large
// operators, delimiters, accents, limits, functions, matrices) as their
// MathML counterparts; others give their content in a row.
namespace OmmlToMathml {

// A whole math:math document, ready to be an object's content.xml.
QString convert(const QByteArray& group, const QByteArray& codepages = {});

} // namespace OmmlToMathml
