#pragma once

#include <QTextCharFormat>
#include <QTextCursor>

// The characters a formatting change applies to, as the rich-edit control
// of the first program chose them: the selection when there is one; else the
// word the caret stands inside; else the insertion point, so that the next
// typed text takes the change. Every character-formatting command of the
// editor, the settings dialog's template editor and the inserts goes through
// here, so they all agree on the rule.
//
// The caret is an editor's cursor, changed in place where the change is to
// the insertion point (its current character format); the caller hands it
// back to the editor afterwards.
namespace CurrText {

// The characters a change covers: the selection, else the word around the
// caret; no selection means the insertion point. A caret at either end of a
// word is not inside it: typing on from there is what the user does next.
QTextCursor target(const QTextCursor& caret);

// The attributes of the target: of its first character, or those the next
// typed character would get.
QTextCharFormat format(const QTextCursor& caret);

// Merges the change into the target as one undo step.
void merge(QTextCursor& caret, const QTextCharFormat& change);

// Automatic text colour and no highlight: the attributes RTF writes without a
// colour. A brush without a style is "none" to the writer and to drawing.
bool isAutomaticColor(const QTextCharFormat& format);
bool hasHighlight(const QTextCharFormat& format);
void setAutomaticColor(QTextCharFormat& change);
void clearHighlight(QTextCharFormat& change);

// Style bits as the editor reports them (bold 1, italic 2, underline 4,
// strike-out 8) and the whole size in points (the remainder dropped; the
// document's default font where the characters set none).
int styleBits(const QTextCharFormat& format);
int pointSize(const QTextCharFormat& format, const QFont& defaultFont);
QString fontName(const QTextCharFormat& format, const QFont& defaultFont);

} // namespace CurrText
