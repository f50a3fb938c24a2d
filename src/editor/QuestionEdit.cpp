#include "editor/QuestionEdit.h"

#include "editor/Inserts.h"
#include "richtext/RichTextFormat.h"
#include "richtext/metafile/SymbolFonts.h"

#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>

QuestionEdit::QuestionEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    SymbolFonts::installDisplaySubstitute();
    // The widget's font is the document's default one, and stays so across
    // loads and clears; the desktop's own font must not get into files.
    setFont(baseFont());
}

QFont QuestionEdit::baseFont()
{
    return RichText::baseFont();
}

void QuestionEdit::typeAfterSign()
{
    if (const auto format = SymbolTable::typingFormat(textCursor()))
        setCurrentCharFormat(*format);
}

void QuestionEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() && !isReadOnly())
        typeAfterSign();
    QTextEdit::inputMethodEvent(event);
}

void QuestionEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & Qt::ShiftModifier) && !isReadOnly();
    // Text typed after a character of the symbol table is the text's own.
    if (!isReadOnly() && (enter || (!event->text().isEmpty() && event->text().at(0).isPrint())))
        typeAfterSign();
    const QTextCharFormat before = textCursor().charFormat();
    const int from = textCursor().selectionStart();
    const int blocks = document()->blockCount();
    QTextEdit::keyPressEvent(event);
    if (!enter)
        return;
    // The break took the place of what was selected, maybe several
    // paragraphs, so the count of paragraphs need not grow: the caret just
    // after the break tells that one was made.
    const QTextCursor after = textCursor();
    const bool split =
        document()->blockCount() > blocks ||
        (after.position() == from + 1 && after.atBlockStart() && !after.hasSelection());
    if (!split)
        return;
    // A break typed in an empty paragraph gives the new one the attributes of
    // the break before it, which a file rarely formats, so the new line came
    // in the editor's default font: it gets those the caret had instead.
    QTextCursor caret = textCursor();
    if (caret.block().length() == 1 && caret.charFormat() != before) {
        caret.joinPreviousEditBlock();
        caret.setBlockCharFormat(before);
        caret.endEditBlock();
        caret.setCharFormat(before);
        setTextCursor(caret);
    }
    emit paragraphSplit();
}

void QuestionEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_menu) {
        QTextEdit::contextMenuEvent(event);
        return;
    }
    m_menu->exec(event->globalPos());
}
