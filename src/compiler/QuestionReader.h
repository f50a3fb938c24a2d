#pragma once

#include <QString>

struct ProjectRec;
class QTextBlock;
class QTextCursor;
class QTextDocument;

// How a question file looks to the compiler: loaded into a holder (one line
// per paragraph), every line is one question, identified by its 0-based line
// number. In front of a question stands its numbering, which is never copied;
// with answer cutting on, the answer choices after it are dropped too.
namespace QuestionReader {

// A character that may begin a question: the straight double quote, Latin
// letters with the six signs between Z and a, and the Cyrillic А..я, by their
// Windows-1251 codes (34, 65..122, 192..255). Ё and ё, digits, blanks and all
// other punctuation are numbering.
bool isLeadChar(QChar ch);
// Length of the text's numbering prefix: the characters before its first lead
// character, the whole text when it has none.
int charStr(const QString& text);
// The same for a paragraph of a document, where a character drawn in a
// symbol font is judged by its code in that font, as the font's own bytes
// were: Symbol's α is 97, a lead character, and a Wingdings sign kept as
// U+F0xx is its low byte.
int charStr(const QTextBlock& block);

// Loads the file into the holder and gives it the project's question font
// (size, face, and colour when the project asks for one), then the style named
// by styleName: "Bold", "Italic", "BoldItalic" add to, "None" takes bold and
// italic from, the style of the first character, written to every character;
// any other name leaves each character's own style. False, with the holder
// untouched, when there is no file at the path. Throws FileError when the file
// exists but cannot be read.
bool resLoad(QTextDocument& holder, const QString& path, const ProjectRec& project, quint32 color,
             const QString& styleName);
// The formatting half of resLoad on a holder already loaded, with the colour
// and style of the record.
void formatQuestions(const ProjectRec& project, QTextDocument& holder);

// Control positions of the part of line `line` that is pasted as the question:
// after the numbering prefix and, with cutAnswers, before the letter or digit
// in front of the first ")" that follows the prefix.
struct Range
{
    int from = 0;
    int to = 0;
};
Range questionRange(const QTextDocument& holder, int line, bool cutAnswers);
// Copies that part, formatting, pictures and objects included, to the caret;
// the caret ends after it. Nothing touches the clipboard. Returns the part's
// plain text, as questionText gives it.
QString loadResToRed(const QTextDocument& holder, int line, bool cutAnswers, QTextCursor& caret);
// The same part as plain text (a picture or object as U+FFFC).
QString questionText(const QTextDocument& holder, int line, bool cutAnswers);

// The number of questions of a file; 0 when there is no file at the path.
// Throws FileError when it exists but cannot be read.
int getStringCount(const QString& path);

} // namespace QuestionReader
