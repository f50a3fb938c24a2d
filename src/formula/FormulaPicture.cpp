/*
 * Draws a formula as a PNG and wraps it in RTF: the picture group goes into the math group, and
 * that goes into a document of one paragraph. The same point size is handed down through the
 * calls, so the picture keeps the scale of the text around it.
 */
#include "formula/FormulaPicture.h"

#include "formula/FormulaLayout.h"
#include "formula/OmathWriter.h"

#include <QBuffer>
#include <QImage>

namespace FormulaPicture {

namespace {

// Drawn at twice the screen's pixels, so that it prints cleanly.
constexpr qreal kScale = 2.0;

} // namespace

QByteArray pictureGroup(const Math::Formula& formula, qreal pointSize)
{
    // At 96 pixels to the inch a 12 pt text is 16 pixels high.
    const qreal pixelSize = pointSize * 96.0 / 72.0;
    const QImage image = renderFormula(formula, pixelSize, kScale);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // A pixel at 96 to the inch is 15 twips. Dividing by kScale first turns 200 image pixels into
    // 100, which gives 1500 twips.
    const int twipsWide = qRound(image.width() / kScale * 15);
    const int twipsHigh = qRound(image.height() / kScale * 15);
    QByteArray out = "{\\mmathPict {\\*\\shppict{\\pict\\picw" + QByteArray::number(image.width()) +
                     "\\pich" + QByteArray::number(image.height()) + "\\picwgoal" +
                     QByteArray::number(twipsWide) + "\\pichgoal" + QByteArray::number(twipsHigh) +
                     "\\pngblip\n";
    const QByteArray hex = png.toHex();
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + '\n';
    // Closes \pict, \shppict and \mmathPict, in that order.
    out += "}}}";
    return out;
}

QByteArray formulaGroup(const Math::Formula& formula, qreal pointSize)
{
    return OmathWriter::write(formula, pictureGroup(formula, pointSize));
}

QByteArray singleFormulaDocument(const Math::Formula& formula, qreal pointSize)
{
    // \fs counts half points, so 12 pt is written as 24.
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049"
                     "{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
                     "{\\f1\\froman\\fcharset0 Cambria Math;}}\n"
                     "{\\*\\mmathPr{\\mmathFont1}}\n"
                     "\\pard\\plain\\f0\\fs" +
                     QByteArray::number(qRound(pointSize * 2)) + ' ';
    out += formulaGroup(formula, pointSize);
    out += "\\par\n}\n";
    return out;
}

} // namespace FormulaPicture
