#pragma once

#include <QByteArray>

struct XmlNode;

// Office Math in a .docx (m:oMath, m:oMathPara) is the XML spelling of the
// same elements RTF writes as control words: <m:f><m:num>… is {\mf{\mnum …}}.
// Translating the XML into those words lets a .docx formula be read by the
// same formula reader as one from RTF, into the same formula object.
namespace OmmlToRtf {

// The whole {\mmath ...} group of one m:oMath or m:oMathPara element.
QByteArray convert(const XmlNode& math);

} // namespace OmmlToRtf
