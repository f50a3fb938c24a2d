#include "editor/Numbering.h"

#include "compiler/QuestionReader.h"
#include "editor/Inserts.h"
#include "richtext/CurrText.h"
#include "richtext/Holder.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace Numbering {

QString autoNumberText(int number)
{
    const QString blanks = number <= 9 ? QStringLiteral("  ")
                           : number <= 99 ? QStringLiteral(" ")
                                          : QString();
    return blanks + QString::number(number) + QStringLiteral(". ");
}

int paragraphIndex(const QTextCursor& caret)
{
    return caret.block().blockNumber();
}

namespace {

// The number a question line begins with, or 0 when it begins otherwise.
int leadingNumber(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    int number = 0;
    int digits = 0;
    // Six digits and more are no question number (a year, a code).
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9') &&
           digits < 6;
         ++i, ++digits)
        number = number * 10 + (text[i].unicode() - '0');
    if (digits == 0 || i >= text.size())
        return 0;
    return text[i] == QLatin1Char('.') || text[i] == QLatin1Char(')') ? number : 0;
}

} // namespace

int continuedStartLine(const QTextCursor& caret)
{
    const int index = paragraphIndex(caret);
    for (QTextBlock b = caret.block().previous(); b.isValid(); b = b.previous()) {
        const QString text = b.text();
        if (text.trimmed().isEmpty())
            continue;
        return index - qMax(leadingNumber(text), 0);
    }
    return index;
}

int numberParagraph(QTextCursor& caret, int startLine)
{
    const QTextBlock block = caret.block();
    const int number = paragraphIndex(caret) - startLine + 1;
    // The block's text without its break: the break is never numbering.
    const int prefix = QuestionReader::charStr(block);

    // The number looks like the line's text: a sign in front (α from the
    // symbol table) does not lend it its font, in which digits would be
    // written as the font's codes.
    QTextCharFormat format = block.charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (!f.isImageFormat() && f.objectType() == QTextFormat::NoObject &&
            !SymbolTable::isSymbolFont(f.fontFamilies().toStringList().value(0))) {
            format = f;
            break;
        }
    }
    caret.clearSelection();
    caret.setPosition(block.position());
    caret.setPosition(block.position() + prefix, QTextCursor::KeepAnchor);
    caret.insertText(autoNumberText(number), format);
    return prefix;
}

void insertPageMarker(QTextCursor& caret, const QString& markerLine, bool hidden)
{
    const QTextCharFormat before =
        caret.hasSelection() ? CurrText::format(caret) : caret.charFormat();
    QTextCharFormat marker = before;
    if (hidden)
        marker.setForeground(QColor(255, 255, 255));
    marker.setFontPointSize(6);

    caret.beginEditBlock();
    caret.removeSelectedText();
    const QTextBlockFormat paragraph = caret.blockFormat();
    caret.insertBlock(paragraph, marker);
    caret.insertBlock(paragraph, marker);
    caret.insertText(markerLine, marker);
    caret.insertBlock(paragraph, marker);
    caret.insertBlock(paragraph, marker);
    caret.movePosition(QTextCursor::PreviousCharacter);
    Holder::updateEditAlign(caret, 1);
    // Text typed on the empty line, now or later, is the user's and must not
    // come out in 6-point white.
    caret.setBlockCharFormat(before);
    caret.endEditBlock();
    caret.setCharFormat(before);
}

} // namespace Numbering
