#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <Qt>

class QColor;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

// A holder is a QTextDocument seen the way the compiler sees a question file or
// a template: one block is one line, however long, and positions are the
// document's cursor positions ("control positions"), in which a paragraph
// break counts one and a picture or embedded object (U+FFFC) counts one.
// These operations take the document; a holder is any document, the editor's
// included.
namespace Holder {

// Longest line text a holder hands out; longer lines are read cut.
inline constexpr int maxLineLength = 4096;

// The four style flags of a character, as the editor reports them.
enum StyleFlag { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
using Styles = int;

// Number of lines, not counting a final empty paragraph: a file that ends
// with a paragraph break has no extra empty question.
int lineCount(const QTextDocument& doc);
// The text of line `line` without its break, at most maxLineLength characters;
// empty for a line that does not exist.
QString lineText(const QTextDocument& doc, int line);
// Both of the above with one look-up of the line.
struct Line
{
    int start = 0;
    QString text;
};
Line line(const QTextDocument& doc, int line);
// The whole length of the line (pictures count one), uncut.
int lineLength(const QTextDocument& doc, int line);
// Control position where the line begins; for a line past the end, the end of
// the text.
int lineStart(const QTextDocument& doc, int line);
// Control position of the end of the text (where a final break would stand).
int textEnd(const QTextDocument& doc);

// The plain text between two control positions (either order), a break as
// '\n' and a picture or object as U+FFFC.
QString rangeText(const QTextDocument& doc, int from, int to);

// Copies control positions [from, to) (either order; clamped to the text) of
// `source` to the cursor in another document, without the clipboard: the
// characters keep their formatting, pictures bring their image resources,
// preserved objects their original data. A paragraph break copied ends the
// target paragraph with the source paragraph's settings, the way a rich-text
// paste does: the copied range's last line, which has no break of its own,
// joins the target paragraph at the cursor and takes its settings. A table
// row is copied as one paragraph, a table nested in one of its cells (held
// whole by the range) as a table. The cursor ends after the copied text. A
// format given is merged into every copied character's, as if it had been
// merged into the source first.
void copyRange(const QTextDocument& source, int from, int to, QTextCursor& at,
               const QTextCharFormat& merged = QTextCharFormat());

// Select all, then set one attribute of every character.
// Select all and merge the format into every character: several of the
// attributes below at once, in one pass over the document.
void mergeAll(QTextDocument& doc, const QTextCharFormat& format);
void setFontSize(QTextDocument& doc, int points);
void setFontName(QTextDocument& doc, const QString& face);
void setTextColor(QTextDocument& doc, const QColor& color);
// The style flags as one set: read from the first character, written to all.
Styles styles(const QTextDocument& doc);
void setStyles(QTextDocument& doc, Styles styles);

Styles stylesOf(const QTextCharFormat& format);
void applyStyles(QTextCharFormat& format, Styles styles);

// The colour a 0x00BBGGRR value names (the lowest byte is red).
QColor colorFromBgr(quint32 bgr);

// Alignment of the paragraphs of the cursor's selection (the cursor's
// paragraph when nothing is selected).
void setAlignment(QTextCursor& cursor, Qt::Alignment alignment);

// The six paragraph values, in points. firstIndent is where the first line
// starts; nextLinesOffset is where the following lines start relative to the
// first (positive: the first line hangs out to the left).
struct ParagraphValues
{
    int firstIndent = 0;
    int nextLinesOffset = 0;
    int rightIndent = 0;
    int spaceBefore = 0;
    int spaceAfter = 0;
    int lineSpacing = 0;
};
// Sets them on every paragraph of the cursor's selection. The line spacing
// value goes with the spacing rule of the selection's first paragraph: under
// single or proportional spacing it changes nothing.
void setParagraphValues(QTextCursor& cursor, const ParagraphValues& values);
ParagraphValues paragraphValues(const QTextCursor& cursor);

// Appends a line at the end, the way a list of lines grows: when the last
// paragraph is empty the text goes into it and a new empty paragraph follows;
// otherwise the text becomes a new last paragraph. The new paragraph takes the
// paragraph settings of the one it follows. Returns the cursor at the end of
// the document.
QTextCursor appendLine(QTextDocument& doc, const QString& text, const QTextCharFormat& format);
// Inserts a line with its break in front of line k (k at or past the end
// appends). The new paragraph takes the settings of the line it is put before.
void insertLine(QTextDocument& doc, int k, const QString& text, const QTextCharFormat& format);
// Deletes line k with its break; the next line keeps its own paragraph
// settings. Returns the control position where line k began.
int deleteLine(QTextDocument& doc, int k);

// The index of the last line that contains the text (case-sensitive), -1 when
// none does; an empty text is contained nowhere.
int findLastLine(const QString& text, const QTextDocument& holder);
// Alignment of the paragraphs of the cursor's selection (its paragraph when
// nothing is selected): 0 left, 1 centre, 2 right; other codes change nothing.
void updateEditAlign(QTextCursor cursor, int code);
} // namespace Holder
