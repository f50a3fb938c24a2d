#pragma once

#include <QString>
#include <QTextCharFormat>
#include <optional>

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
// U+F0xx is its low byte. A face given is the one every character is drawn
// in (the project's question font, when it is still to be given).
int charStr(const QTextBlock& block, const std::optional<QString>& face = std::nullopt);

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
// The format resLoad merges into every character of the loaded holder.
QTextCharFormat questionFormat(const QTextDocument& holder, const ProjectRec& project,
                               quint32 color, const QString& styleName);
// resLoad that leaves the holder as the file has it and returns the format
// for each question as it is copied (the `format` of loadResToRed): the
// tickets come out the same, and the questions never drawn are not touched.
// Nothing, with the holder untouched, when there is no file at the path.
std::optional<QTextCharFormat> loadQuestions(QTextDocument& holder, const QString& path,
                                             const ProjectRec& project, quint32 color,
                                             const QString& styleName);

// Control positions of the part of line `line` that is pasted as the question:
// after the numbering prefix and, with cutAnswers, before the letter or digit
// in front of the first ")" that follows the prefix.
struct Range
{
    int from = 0;
    int to = 0;
};
// A format given is the question format still to be merged into the copy.
Range questionRange(const QTextDocument& holder, int line, bool cutAnswers,
                    const QTextCharFormat& format = QTextCharFormat());
// That part's range and its plain text, as questionText gives it.
struct Question
{
    Range range;
    QString text;
};
// Copies that part, formatting, pictures and objects included, to the caret;
// the caret ends after it, every character with `format` merged into its
// own. Nothing touches the clipboard.
Question loadResToRed(const QTextDocument& holder, int line, bool cutAnswers, QTextCursor& caret,
                      const QTextCharFormat& format = QTextCharFormat());
// The same part as plain text (a picture or object as U+FFFC).
QString questionText(const QTextDocument& holder, int line, bool cutAnswers);

// The number of questions of a file; 0 when there is no file at the path.
// Throws FileError when it exists but cannot be read.
int getStringCount(const QString& path);

} // namespace QuestionReader
