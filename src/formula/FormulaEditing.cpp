#include "formula/FormulaEditing.h"

#include "formula/FormulaDialog.h"
#include "formula/FormulaObject.h"
#include "formula/LinearNotation.h"
#include "richtext/RichTextFormat.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextEdit>

namespace {

// The format of the one object character the cursor selects, if it selects one.
bool selectedObject(const QTextCursor& cursor, QTextCharFormat* format)
{
    if (cursor.selectionEnd() - cursor.selectionStart() != 1)
        return false;
    QTextCursor probe(cursor.document());
    probe.setPosition(cursor.selectionEnd());
    if (cursor.document()->characterAt(cursor.selectionStart()) !=
        QChar::ObjectReplacementCharacter)
        return false;
    *format = probe.charFormat();
    return true;
}

} // namespace

FormulaEditing::FormulaEditing(QTextEdit* editor) : QObject(editor), m_editor(editor)
{
    FormulaObject::registerHandler(editor->document());
    m_viewport = editor->viewport();
    m_viewport->installEventFilter(this);
    editor->installEventFilter(this);
    m_runner = [](FormulaDialog& dialog) { return dialog.exec(); };
}

void FormulaEditing::insertOrEdit()
{
    // A file open only for reading keeps its formulas as they are.
    if (m_editor->isReadOnly())
        return;
    // A document replaced since (a file opened) needs the handler again.
    FormulaObject::registerHandler(m_editor->document());
    QTextCursor cursor = m_editor->textCursor();
    FormulaDialog dialog(m_editor);
    QTextCharFormat format;
    if (selectedObject(cursor, &format)) {
        if (FormulaObject::isFormula(format))
            dialog.setLinear(LinearNotation::write(FormulaObject::formulaOf(format)));
        else if (format.hasProperty(RichText::ObjectRtf))
            dialog.setReplacingObject(true);
    }
    if (m_runner(dialog) != QDialog::Accepted || dialog.formula().isEmpty())
        return;
    FormulaObject::insert(cursor, dialog.formula());
    m_editor->setTextCursor(cursor);
}

bool FormulaEditing::eventFilter(QObject* watched, QEvent* event)
{
    // The event type first: while the editor is being destroyed its parts still
    // send events here, and the editor must not be asked anything then.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_viewport) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The hit position is the nearer edge of the character: try both sides.
        const int at = m_editor->cursorForPosition(mouse->position().toPoint()).position();
        for (const int start : {at, at - 1}) {
            if (start < 0)
                continue;
            QTextCursor cursor(m_editor->document());
            cursor.setPosition(start);
            cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
            QTextCharFormat format;
            if (selectedObject(cursor, &format) && FormulaObject::isFormula(format)) {
                m_editor->setTextCursor(cursor);
                insertOrEdit();
                return true;
            }
        }
    }
    if (event->type() == QEvent::KeyPress && watched == m_editor) {
        const auto* key = static_cast<QKeyEvent*>(event);
        QTextCharFormat format;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::NoModifier && selectedObject(m_editor->textCursor(), &format) &&
            FormulaObject::isFormula(format)) {
            insertOrEdit();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
