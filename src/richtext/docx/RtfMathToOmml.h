#pragma once

#include <QByteArray>
#include <QString>

// The other way from OmmlToRtf: an {\mmath ...} group's Office Math words as
// the m:oMath (or m:oMathPara) XML of a .docx, element for element. The
// group's picture and words that are no math are left out.
namespace RtfMathToOmml {

// `codepages` are those a reader kept with the group
// (RichText::ObjectCodepages): its \'hh bytes are decoded in them.
QString convert(const QByteArray& group, const QByteArray& codepages = {});

} // namespace RtfMathToOmml
