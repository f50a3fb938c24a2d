/*
 * Turns the character attributes of text into a font a dialog can open on, then reduces the
 * dialog's answer to the attributes that differ. The font from initialFont has to be handed to
 * change as `opened`, because the comparison is against what the dialog showed, not against the
 * text.
 */
#include "editor/FontChoice.h"

#include <QFontInfo>
#include <QtMath>

namespace FontChoice {

QFont initialFont(const QTextCharFormat& format, const QFont& documentFont)
{
    QFont font = documentFont;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty())
        font.setFamilies(families);
    // The document's base font may be set in pixels; the dialog speaks points.
    const qreal points = format.hasProperty(QTextFormat::FontPointSize)
                             ? format.fontPointSize()
                             : QFontInfo(documentFont).pointSizeF();
    // QFont refuses sizes of zero or less, so the document font's own size stays then.
    if (points > 0)
        font.setPointSizeF(points);
    font.setBold(format.fontWeight() >= QFont::Bold);
    font.setItalic(format.fontItalic());
    font.setUnderline(format.fontUnderline());
    font.setStrikeOut(format.fontStrikeOut());
    const QString installed = QFontInfo(font).family();
    if (!installed.isEmpty())
        font.setFamilies({installed});
    return font;
}

QTextCharFormat change(const QFont& opened, const QFont& chosen)
{
    QTextCharFormat change;
    // Families are compared without case. Sizes need a gap above 0.05: from 12 pt, 12.04 counts as
    // unchanged and 12.5 is written.
    if (chosen.family().compare(opened.family(), Qt::CaseInsensitive) != 0)
        change.setFontFamilies(QStringList{chosen.family()});
    // A dialog shows sizes to a tenth of a point or so.
    if (chosen.pointSizeF() > 0 && qAbs(chosen.pointSizeF() - opened.pointSizeF()) > 0.05)
        change.setFontPointSize(chosen.pointSizeF());
    if (chosen.bold() != opened.bold())
        change.setFontWeight(chosen.bold() ? QFont::Bold : QFont::Normal);
    if (chosen.italic() != opened.italic())
        change.setFontItalic(chosen.italic());
    if (chosen.underline() != opened.underline())
        change.setFontUnderline(chosen.underline());
    if (chosen.strikeOut() != opened.strikeOut())
        change.setFontStrikeOut(chosen.strikeOut());
    return change;
}

} // namespace FontChoice
