/*
 * Decides which characters a formatting command covers, then reads or changes their format. Both
 * format and merge ask target for the range, so what is reported and what is changed cover the
 * same place. The remaining functions work on a format alone and define how a missing colour,
 * highlight, size or font is read.
 */
#include "richtext/CurrText.h"

#include "richtext/Holder.h"

#include <QTextBlock>
#include <QTextDocument>

namespace CurrText {

namespace {

bool isWordChar(QChar ch)
{
    // A null QChar is neither a letter nor a number, so the scans in target stop at the
    // paragraph's ends without a bounds check of their own.
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

// The character at a position of the document, or a null QChar past the
// ends of its paragraph.
QChar charAt(const QTextBlock& block, int position)
{
    const int inBlock = position - block.position();
    const QString text = block.text();
    return inBlock >= 0 && inBlock < text.size() ? text.at(inBlock) : QChar();
}

} // namespace

// Works on a copy, so the caller's caret stays put. In a first paragraph "one two", caret 5 has
// 't' and 'w' around it and gives the selection 4 to 7; caret 4 has a space before it and gives
// none.
QTextCursor target(const QTextCursor& caret)
{
    QTextCursor c = caret;
    if (c.hasSelection())
        return c;
    const QTextBlock block = c.block();
    const int pos = c.position();
    if (!isWordChar(charAt(block, pos - 1)) || !isWordChar(charAt(block, pos))) {
        c.clearSelection();
        return c;
    }
    int from = pos - 1;
    while (isWordChar(charAt(block, from - 1)))
        --from;
    int to = pos + 1;
    while (isWordChar(charAt(block, to)))
        ++to;
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    return c;
}

QTextCharFormat format(const QTextCursor& caret)
{
    const QTextCursor t = target(caret);
    if (!t.hasSelection())
        return caret.charFormat();
    // QTextCursor reports the character before its position.
    QTextCursor first(t.document());
    // selectionStart is the lower end whichever way the selection was dragged, so this is the
    // first character in text order.
    first.setPosition(t.selectionStart() + 1);
    return first.charFormat();
}

void merge(QTextCursor& caret, const QTextCharFormat& change)
{
    QTextCursor t = target(caret);
    if (t.hasSelection()) {
        t.mergeCharFormat(change);
        // A caret left where it was keeps reporting the old insertion format.
        if (!caret.hasSelection()) {
            const int pos = caret.position();
            caret.setPosition(pos);
        }
    } else {
        caret.mergeCharFormat(change);
    }
}

bool isAutomaticColor(const QTextCharFormat& format)
{
    return !format.hasProperty(QTextFormat::ForegroundBrush) ||
           format.foreground().style() == Qt::NoBrush;
}

bool hasHighlight(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::BackgroundBrush) &&
           format.background().style() != Qt::NoBrush;
}

void setAutomaticColor(QTextCharFormat& change)
{
    // Merging a format can overwrite a property but not remove one, so an empty brush is set to
    // override an existing colour; isAutomaticColor therefore accepts both a missing brush and one
    // without a style.
    change.setForeground(QBrush());
}

void clearHighlight(QTextCharFormat& change)
{
    change.setBackground(QBrush());
}

int styleBits(const QTextCharFormat& format)
{
    return Holder::stylesOf(format);
}

int pointSize(const QTextCharFormat& format, const QFont& defaultFont)
{
    const double size = format.hasProperty(QTextFormat::FontPointSize) ? format.fontPointSize()
                                                                       : defaultFont.pointSizeF();
    // The cast drops the fraction, so 10.5 gives 10. A default font sized in pixels has a point
    // size of -1, which gives 0.
    return size > 0 ? int(size) : 0;
}

QString fontName(const QTextCharFormat& format, const QFont& defaultFont)
{
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty())
        return families.first();
    return defaultFont.family();
}

} // namespace CurrText
