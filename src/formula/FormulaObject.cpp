#include "formula/FormulaObject.h"

#include "formula/FormulaLayout.h"
#include "formula/FormulaPicture.h"
#include "formula/OmathReader.h"
#include "richtext/RichTextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>

namespace {

qreal pointSizeOf(const QTextFormat& format)
{
    const qreal size = format.toCharFormat().font().pointSizeF();
    return size > 0 ? size : 12.0;
}

qreal dpiOf(QTextDocument* doc)
{
    if (doc && doc->documentLayout() && doc->documentLayout()->paintDevice())
        return doc->documentLayout()->paintDevice()->logicalDpiY();
    return 96.0;
}

// The formula's extent set in a line of text: with its base line on the
// text's (the descent is the font's), or centred on it when it reaches lower.
struct Placement
{
    QSizeF size;
    qreal baseline; // from the top
};

Placement placementOf(const FormulaLayout& layout, const QTextCharFormat& format, qreal dpi)
{
    QFont font = format.font();
    font.setPixelSize(qMax(1, qRound(pointSizeOf(format) * dpi / 72.0)));
    const qreal fontDescent = QFontMetricsF(font).descent();
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle) {
        const qreal half = qMax(layout.ascent(), layout.descent());
        return {QSizeF(layout.width(), 2 * half), half};
    }
    return {QSizeF(layout.width(), layout.ascent() + fontDescent), layout.ascent()};
}

} // namespace

namespace FormulaObject {

bool isFormula(const QTextFormat& format)
{
    return format.objectType() == objectType ||
           format.stringProperty(RichText::ObjectClass) == officeMathClass;
}

Math::Formula formulaOf(const QTextFormat& format)
{
    if (!isFormula(format))
        return {};
    return OmathReader::read(format.property(RichText::ObjectRtf).toByteArray());
}

QTextCharFormat makeFormat(const Math::Formula& formula, const QTextCharFormat& around)
{
    QTextCharFormat format = around;
    format.setObjectType(objectType);
    format.setProperty(RichText::ObjectRtf,
                       FormulaPicture::formulaGroup(formula, pointSizeOf(around)));
    format.setProperty(RichText::ObjectClass, officeMathClass);
    // Anything of a picture the text around it carried does not belong here.
    format.clearProperty(QTextFormat::ImageName);
    format.clearProperty(RichText::OriginalPictureData);
    format.clearProperty(RichText::OriginalPictureKind);
    const FormulaLayout layout(formula, pointSizeOf(around) * 96.0 / 72.0);
    QFont font = around.font();
    font.setPixelSize(qMax(1, qRound(pointSizeOf(around) * 96.0 / 72.0)));
    format.setVerticalAlignment(layout.descent() > QFontMetricsF(font).descent()
                                    ? QTextCharFormat::AlignMiddle
                                    : QTextCharFormat::AlignBaseline);
    return format;
}

void insert(QTextCursor& cursor, const Math::Formula& formula)
{
    QTextCharFormat around = cursor.charFormat();
    if (isFormula(around)) {
        // Replacing a formula: the new one takes the text format, not the old object's.
        around.setObjectType(QTextFormat::NoObject);
        around.clearProperty(RichText::ObjectRtf);
        around.clearProperty(RichText::ObjectClass);
    }
    const QTextCharFormat format = makeFormat(formula, around);
    cursor.beginEditBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    cursor.endEditBlock();
    cursor.setPosition(cursor.position() - 1);
    cursor.setPosition(cursor.position() + 1, QTextCursor::KeepAnchor);
}

void registerHandler(QTextDocument* document)
{
    if (document->documentLayout()->handlerForObject(objectType))
        return;
    auto* handler = new FormulaHandler(document);
    document->documentLayout()->registerHandler(objectType, handler);
}

} // namespace FormulaObject

const Math::Formula& FormulaHandler::cached(const QTextFormat& format)
{
    const QByteArray group = format.property(RichText::ObjectRtf).toByteArray();
    auto it = m_formulas.find(group);
    if (it == m_formulas.end()) {
        if (m_formulas.size() > 500)
            m_formulas.clear();
        it = m_formulas.insert(group, std::make_shared<Math::Formula>(OmathReader::read(group)));
    }
    return *it.value();
}

QSizeF FormulaHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    const qreal dpi = dpiOf(doc);
    const FormulaLayout layout(cached(format), pointSizeOf(format) * dpi / 72.0);
    return placementOf(layout, format.toCharFormat(), dpi).size;
}

void FormulaHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                const QTextFormat& format)
{
    const qreal dpi = dpiOf(doc);
    const FormulaLayout layout(cached(format), pointSizeOf(format) * dpi / 72.0);
    const Placement placement = placementOf(layout, format.toCharFormat(), dpi);
    painter->save();
    const QBrush foreground = format.foreground();
    if (foreground.style() != Qt::NoBrush)
        painter->setPen(foreground.color());
    layout.draw(*painter, QPointF(rect.left(), rect.top() + placement.baseline));
    painter->restore();
}
