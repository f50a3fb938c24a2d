/*
 * Turns a text cursor into a plain value for the controls to show, without changing the document.
 * of gathers the character format, the paragraph's alignment and the position text, which
 * caretPosition works out from the laid-out lines.
 */
#include "editor/EditorState.h"

#include "editor/EditorTexts.h"
#include "richtext/CurrText.h"
#include "richtext/Holder.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace EditorStates {

EditorState of(const QTextCursor& caret)
{
    // A null cursor has no document to ask, so the defaults go back unchanged.
    EditorState s;
    if (caret.isNull())
        return s;
    const QTextDocument* doc = caret.document();
    s.hasText = Holder::lineCount(*doc) > 0;

    const QTextCharFormat f = CurrText::format(caret);
    const int bits = CurrText::styleBits(f);
    s.bold = bits & Holder::Bold;
    s.italic = bits & Holder::Italic;
    s.underline = bits & Holder::Underline;
    s.superscript = f.verticalAlignment() == QTextCharFormat::AlignSuperScript;
    s.subscript = f.verticalAlignment() == QTextCharFormat::AlignSubScript;
    // A 120-point text is shown as 96, the upper end of the size box.
    s.fontSize = qBound(0, CurrText::pointSize(f, doc->defaultFont()), maxShownSize);
    s.fontName = CurrText::fontName(f, doc->defaultFont());
    // The colour stays invalid for automatic text, which lets the toolbar put its palette colour
    // there.
    if (!CurrText::isAutomaticColor(f))
        s.textColor = f.foreground().color();
    if (CurrText::hasHighlight(f))
        s.backColor = f.background().color();

    // The mask drops the vertical flags, which share the same value.
    const Qt::Alignment a = caret.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignJustify)
        s.alignment = EditorState::Alignment::Unchanged;
    else if (a & Qt::AlignHCenter)
        s.alignment = EditorState::Alignment::Centre;
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        s.alignment = EditorState::Alignment::Right;
    else
        s.alignment = EditorState::Alignment::Left;

    s.caretPosition = caretPositionText(caret);
    return s;
}

CaretPosition caretPosition(const QTextCursor& caret)
{
    CaretPosition p;
    const QTextBlock block = caret.block();
    p.line = block.blockNumber();
    const int inBlock = caret.position() - block.position();
    p.column = inBlock;
    // The block's lines exist once it is laid out; asking for its rectangle
    // lays it out when the layout has not come to it yet.
    if (QAbstractTextDocumentLayout* layout = caret.document()->documentLayout())
        layout->blockBoundingRect(block);
    if (const QTextLayout* lines = block.layout()) {
        // In a paragraph wrapped after 40 characters, offset 45 lies on a line that starts at 40,
        // giving column 5. Without a valid line the paragraph offset stands.
        const QTextLine line = lines->lineForTextPosition(inBlock);
        if (line.isValid())
            p.column = inBlock - line.textStart();
    }
    return p;
}

QString caretPositionText(const QTextCursor& caret)
{
    const CaretPosition p = caretPosition(caret);
    // The width of 3 pads small numbers with blanks.
    return EditorTexts::cursorPos.arg(p.line + 1, 3).arg(p.column + 1, 3);
}

} // namespace EditorStates
