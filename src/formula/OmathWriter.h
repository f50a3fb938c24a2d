#pragma once

#include "formula/MathModel.h"

#include <QByteArray>

// Writes the model as an {\mmath ...} group: the Office Math words Word and
// LibreOffice read. A formula kept whole (Formula::verbatim) is written as it
// was read.
namespace OmathWriter {

// `picture` is the {\mmathPict ...} group written with the formula, for
// readers without Office Math; without one, the picture read with the formula.
QByteArray write(const Math::Formula& formula, const QByteArray& picture = {});
// Sets how a matrix's columns are aligned ("left", "center", "right", one
// entry a column) as the column properties among its properties.
void setColumnAlignments(Math::Node& matrix, const std::vector<QString>& columns);
// Text as RTF: \ { } escaped, everything beyond ASCII as \uN with a '?' stand-in.
QByteArray escapeText(const QString& text);

} // namespace OmathWriter
