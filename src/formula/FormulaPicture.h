#pragma once

#include "formula/MathModel.h"

#include <QByteArray>

// The picture stored with a formula for readers without Office Math, drawn
// from the model each time the formula is written, and the whole formula
// group with it.
namespace FormulaPicture {

// {\mmathPict {\*\shppict {\pict ... \pngblip HEX}}} of the formula drawn at
// `pointSize` (the size of the text around it).
QByteArray pictureGroup(const Math::Formula& formula, qreal pointSize);
// The {\mmath ...} group with a fresh picture in it.
QByteArray formulaGroup(const Math::Formula& formula, qreal pointSize);
// A one-paragraph RTF document holding the formula in Times New Roman text.
QByteArray singleFormulaDocument(const Math::Formula& formula, qreal pointSize);

} // namespace FormulaPicture
