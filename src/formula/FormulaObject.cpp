#include "formula/FormulaObject.h"

#include "formula/FormulaLayout.h"
#include "formula/FormulaPicture.h"
#include "formula/OmathReader.h"
#include "richtext/RichTextFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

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

// The formula's box in a line of text. Qt centres an inline object on half
// the x-height above the base line (the only placement that is not "bottom on
// the base line"), so the box is made tall enough on both sides for the
// formula's base line to fall exactly on the text's.
struct Placement
{
    QSizeF size;
    qreal baseline; // from the top
};

Placement placementOf(const FormulaLayout& layout, const QTextCharFormat& format)
{
    const qreal halfX = QFontMetrics(format.font()).xHeight() / 2.0;
    const qreal height = qMax(2 * layout.ascent() - halfX, 2 * layout.descent() + halfX);
    return {QSizeF(layout.width(), height), (height + halfX) / 2};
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
    return readGroup(format);
}

Math::Formula readGroup(const QTextFormat& format)
{
    return OmathReader::read(
        format.property(RichText::ObjectRtf).toByteArray(),
        OmathReader::codepagesOf(format.property(RichText::ObjectCodepages).toByteArray()));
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
    format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    return format;
}

void insert(QTextCursor& cursor, const Math::Formula& formula)
{
    // Next to an object (a formula being replaced, a picture before the
    // caret) the new formula and the text typed after it take the text
    // format, not the object's.
    QTextCharFormat around = cursor.charFormat();
    around.setObjectType(QTextFormat::NoObject);
    for (const int object :
         {int(RichText::ObjectRtf), int(RichText::ObjectClass), int(QTextFormat::ImageName),
          int(RichText::OriginalPictureData), int(RichText::OriginalPictureKind)})
        around.clearProperty(object);
    const QTextCharFormat format = makeFormat(formula, around);
    cursor.beginEditBlock();
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    cursor.endEditBlock();
    // The text typed next goes after the formula in the text's own format:
    // a formula left selected would be replaced by the first key.
    cursor.setCharFormat(around);
}

void registerHandler(QTextDocument* document)
{
    if (document->documentLayout()->handlerForObject(objectType))
        return;
    auto* handler = new FormulaHandler(document);
    document->documentLayout()->registerHandler(objectType, handler);
}

namespace {

// Calls `visit` with a cursor selecting each object character of the document.
// Whether any format of the document passes: its formats are few, its text
// may be megabytes, so a document without the object sought is not read.
template <typename Test> bool anyFormat(const QTextDocument* document, Test test)
{
    const QList<QTextFormat> formats = document->allFormats();
    return std::any_of(formats.begin(), formats.end(), test);
}

template <typename Visit> void forEachObject(QTextDocument* document, Visit visit)
{
    const QString text = document->toPlainText();
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor cursor(document);
        cursor.setPosition(i);
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        visit(cursor);
    }
}

bool isMathGroup(const QByteArray& group)
{
    qsizetype i = 0;
    while (i < group.size() && (group.at(i) == '\r' || group.at(i) == '\n' || group.at(i) == ' '))
        ++i;
    if (group.mid(i, 7) != "{\\mmath")
        return false;
    // Not a longer word such as \mmathPict.
    const char next = i + 7 < group.size() ? group.at(i + 7) : ' ';
    return !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
}

} // namespace

int adoptFormulas(QTextDocument* document)
{
    const auto adoptable = [](const QTextFormat& format) {
        return format.objectType() != objectType &&
               isMathGroup(format.property(RichText::ObjectRtf).toByteArray());
    };
    if (!anyFormat(document, adoptable))
        return 0;
    int adopted = 0;
    QTextCursor edit(document);
    edit.beginEditBlock();
    forEachObject(document, [&](QTextCursor& cursor) {
        QTextCharFormat format = cursor.charFormat();
        if (!adoptable(format))
            return;
        format.setObjectType(objectType);
        format.setProperty(RichText::ObjectClass, officeMathClass);
        format.clearProperty(QTextFormat::ImageName);
        format.setVerticalAlignment(QTextCharFormat::AlignMiddle);
        cursor.setCharFormat(format);
        ++adopted;
    });
    edit.endEditBlock();
    if (adopted)
        registerHandler(document);
    return adopted;
}

void refreshPictures(QTextDocument* document)
{
    if (!anyFormat(document, [](const QTextFormat& format) { return isFormula(format); }))
        return;
    QTextCursor edit(document);
    edit.beginEditBlock();
    forEachObject(document, [&](QTextCursor& cursor) {
        QTextCharFormat format = cursor.charFormat();
        if (!isFormula(format))
            return;
        const Math::Formula formula = formulaOf(format);
        if (!formula.verbatim.isEmpty() || formula.isEmpty())
            return;
        format.setProperty(RichText::ObjectRtf,
                           FormulaPicture::formulaGroup(formula, pointSizeOf(format)));
        cursor.setCharFormat(format);
    });
    edit.endEditBlock();
}

} // namespace FormulaObject

const Math::Formula& FormulaHandler::cached(const QTextFormat& format)
{
    // One group read in other code pages is another formula.
    const QByteArray key = format.property(RichText::ObjectRtf).toByteArray() + '\0' +
                           format.property(RichText::ObjectCodepages).toByteArray();
    auto it = m_formulas.find(key);
    if (it == m_formulas.end()) {
        if (m_formulas.size() > 500)
            m_formulas.clear();
        it = m_formulas.insert(key,
                               std::make_shared<Math::Formula>(FormulaObject::readGroup(format)));
    }
    return *it.value();
}

QSizeF FormulaHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format)
{
    const qreal dpi = dpiOf(doc);
    const FormulaLayout layout(cached(format), pointSizeOf(format) * dpi / 72.0);
    return placementOf(layout, format.toCharFormat()).size;
}

void FormulaHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                const QTextFormat& format)
{
    const qreal dpi = dpiOf(doc);
    const FormulaLayout layout(cached(format), pointSizeOf(format) * dpi / 72.0);
    const Placement placement = placementOf(layout, format.toCharFormat());
    painter->save();
    const QBrush foreground = format.foreground();
    if (foreground.style() != Qt::NoBrush)
        painter->setPen(foreground.color());
    layout.draw(*painter, QPointF(rect.left(), rect.top() + placement.baseline));
    painter->restore();
}
