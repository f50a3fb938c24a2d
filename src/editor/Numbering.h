#pragma once

#include <QString>

class QTextCursor;

// Automatic numbering of question lines and the page marker, as editing
// commands on the editor's caret. Everything goes into the document directly:
// one undo step per command, the clipboard never touched.
namespace Numbering {

// The number in front of a question the editor writes: two blanks before
// numbers up to 9 (0 and negative ones too), one before 10..99, none from 100
// on, then the number, a full stop and a blank.
QString autoNumberText(int number);

// The 0-based index of the caret's paragraph.
int paragraphIndex(const QTextCursor& caret);

// Numbers the caret's paragraph as number paragraphIndex - startLine + 1: its
// numbering prefix (digits, blanks and punctuation before the first letter,
// as the question reader skips them) is replaced by the number, or the number
// goes in front of the paragraph; a sign of a symbol font is judged by its
// code in that font, so α (Symbol's a) in front is kept. The number takes the
// formatting of the paragraph's first character that is not such a sign.
// The caret ends after the number. Returns the length of the prefix replaced.
int numberParagraph(QTextCursor& caret, int startLine);

// The StartLine that numbering switched on at the caret starts from: the
// nearest non-empty paragraph before the caret's that begins with a number
// ("12." or "12)", blanks in front allowed) is continued, so the caret's
// paragraph gets the next number; with none such it is number 1.
int continuedStartLine(const QTextCursor& caret);

// The page marker by hand: two paragraph breaks, the marker line, two
// paragraph breaks, in place of the selection, in the insertion format at the
// caret made 6 points (and white when the marker is hidden); the caret ends
// on the empty paragraph after the marker line, centred. The user's own text
// keeps its attributes, and what is typed next looks like what was there
// before.
void insertPageMarker(QTextCursor& caret, const QString& markerLine, bool hidden);

} // namespace Numbering
