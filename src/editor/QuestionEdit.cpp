#include "editor/QuestionEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTextBlock>

QuestionEdit::QuestionEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

void QuestionEdit::keyPressEvent(QKeyEvent* event)
{
    const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                       !(event->modifiers() & Qt::ShiftModifier) && !isReadOnly();
    QTextCursor caret = textCursor();
    // A paragraph break at the very end of the text takes the attributes of
    // the text before it, not the editor's default font: an empty last
    // paragraph has none of its own to hand on.
    if (enter && caret.atEnd() && caret.block().length() == 1 && !caret.hasSelection() &&
        caret.block().previous().isValid()) {
        const QTextBlock previous = caret.block().previous();
        QTextCursor before(document());
        before.setPosition(previous.position() + previous.length() - 1);
        QTextCharFormat inherited =
            previous.length() > 1 ? before.charFormat() : previous.charFormat();
        if (caret.charFormat().fontFamilies() != inherited.fontFamilies() ||
            caret.charFormat().fontPointSize() != inherited.fontPointSize()) {
            caret.setBlockCharFormat(inherited);
            caret.setCharFormat(inherited);
            setTextCursor(caret);
        }
    }
    const int blocks = document()->blockCount();
    QTextEdit::keyPressEvent(event);
    if (enter && document()->blockCount() > blocks)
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
