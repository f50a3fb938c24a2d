#pragma once

#include "formula/MathModel.h"

#include <QHash>
#include <QObject>
#include <QTextCharFormat>
#include <QTextObjectInterface>
#include <memory>

class QTextCursor;
class QTextDocument;

// A formula in a document is one character (U+FFFC, one position, as pictures
// and objects are) whose format holds its {\mmath ...} group, picture
// included, under RichText::ObjectRtf: the RTF writer writes it back as it is,
// and a copy of a range carries it along. It is drawn by FormulaObject's
// handler at the size of the text around it.
namespace FormulaObject {

inline constexpr int objectType = QTextFormat::UserObject + 13;
// RichText::ObjectClass of a formula.
inline const QString officeMathClass = QStringLiteral("Office Math");

bool isFormula(const QTextFormat& format);
// The formula of a formula character's format (empty when it is none).
Math::Formula formulaOf(const QTextFormat& format);
// The formula a format's group holds, its text read in the code pages of the
// file it was read from: a formula character's, or an Office Math object's
// kept as read.
Math::Formula readGroup(const QTextFormat& format);
// A format for the formula, drawn in the font of `around` and holding the
// formula group with a picture drawn at that size.
QTextCharFormat makeFormat(const Math::Formula& formula, const QTextCharFormat& around);
// Inserts the formula at the cursor in one undo step, replacing its
// selection; the cursor ends after the formula, nothing selected.
void insert(QTextCursor& cursor, const Math::Formula& formula);
// Draws the document's formulas from now on.
void registerHandler(QTextDocument* document);
// Office Math groups a reader kept as objects (shown by their picture) become
// formulas drawn by the handler; their bytes are kept as they are. Returns how
// many there were.
int adoptFormulas(QTextDocument* document);
// Before a save: each formula's group is written again from its model, with a
// picture drawn at the size of its text now (what the model does not know is
// in the model as bytes, so nothing is lost). Groups too large to read stay
// as they are.
void refreshPictures(QTextDocument* document);

} // namespace FormulaObject

class FormulaHandler : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit FormulaHandler(QObject* parent = nullptr) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    const Math::Formula& cached(const QTextFormat& format);

    QHash<QByteArray, std::shared_ptr<Math::Formula>> m_formulas;
};
