#include "editor/QuestionEdit.h"

#include "richtext/metafile/SymbolFonts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>

QuestionEdit::QuestionEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
    SymbolFonts::installDisplaySubstitute();
}

void QuestionEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & Qt::ShiftModifier) && !isReadOnly();
    const QTextCharFormat before = textCursor().charFormat();
    const int blocks = document()->blockCount();
    QTextEdit::keyPressEvent(event);
    if (!enter || document()->blockCount() <= blocks)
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
