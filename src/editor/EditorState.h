#pragma once

#include <QColor>
#include <QString>

class QTextCursor;

// What the formatting toolbar and the caret panel show for the editor's
// caret: the synchronisation after every selection change, as a value. The
// window only copies it into its controls (with its guard set, so that no
// control's change signal writes back into the text).
struct EditorState
{
    enum class Alignment { Left, Centre, Right, Unchanged };

    // "Сохранить файл" and "Предпросмотр": the editor holds at least one line.
    bool hasText = false;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool superscript = false;
    bool subscript = false;
    // Whole points, brought into the size box's 0..96.
    int fontSize = 0;
    QString fontName;
    // Invalid: automatic colour, no highlight.
    QColor textColor;
    QColor backColor;
    // A justified paragraph leaves the three buttons as they were.
    Alignment alignment = Alignment::Left;
    QString caretPosition;
};

namespace EditorStates {

inline constexpr int maxShownSize = 96;

EditorState of(const QTextCursor& caret);

// The caret's paragraph (0-based) and its column on the displayed line that
// holds it (0-based; a wrapped paragraph starts again at 0 on every line).
struct CaretPosition
{
    int line = 0;
    int column = 0;
};
CaretPosition caretPosition(const QTextCursor& caret);
// "Строка: %3d    Позиция: %3d" with both numbers counted from 1.
QString caretPositionText(const QTextCursor& caret);

} // namespace EditorStates
