#pragma once

#include <QByteArray>
#include <QString>

// The other way from OmmlToRtf: an {\mmath ...} group's Office Math words as
// the m:oMath (or m:oMathPara) XML of a .docx, element for element. The
// group's picture and words that are no math are left out.
namespace RtfMathToOmml {

QString convert(const QByteArray& group);

} // namespace RtfMathToOmml
