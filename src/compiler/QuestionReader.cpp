#include "compiler/QuestionReader.h"

#include "base/Cp1251.h"
#include "base/ReadFile.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/metafile/SymbolFonts.h"
#include "richtext/rtf/RtfCodepages.h"

#include <QFileInfo>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace QuestionReader {

namespace {

// Only a regular file holds questions: a pipe or a device under the name
// counts as missing, and is never opened.
bool fileExists(const QString& path)
{
    return ReadFile::isRegular(path);
}

} // namespace

// The steps of the formatting are one merge: the result is the same as
// setting size, face, colour and style one after the other.
QTextCharFormat questionFormat(const QTextDocument& holder, const ProjectRec& project,
                               quint32 color, const QString& styleName)
{
    QTextCharFormat format;
    format.setFontPointSize(ProjectRec::boundFontSize(project.FontSize));
    format.setFontFamilies({project.FontName});
    if (project.UseColor)
        format.setForeground(Holder::colorFromBgr(color));
    Holder::Styles styles = Holder::styles(holder);
    bool setStyles = true;
    if (styleName == QLatin1String("Bold"))
        styles |= Holder::Bold;
    else if (styleName == QLatin1String("Italic"))
        styles |= Holder::Italic;
    else if (styleName == QLatin1String("BoldItalic"))
        styles |= Holder::Bold | Holder::Italic;
    else if (styleName == QLatin1String("None"))
        styles &= ~(Holder::Bold | Holder::Italic);
    else
        setStyles = false;
    if (setStyles)
        Holder::applyStyles(format, styles);
    return format;
}

namespace {

bool isLeadCode(int code)
{
    return code == 34 || (code >= 65 && code <= 122) || (code >= 192 && code <= 255);
}

// The byte a character stands for in the font it is drawn in.
int codeInFont(char16_t ch, bool symbolFace)
{
    if (ch >= 0xF020 && ch <= 0xF0FF)
        return ch - 0xF000;
    if (symbolFace) {
        // A letter the font has no code for (a file that did not mark the
        // font) is the letter it shows.
        if (const uchar code = RtfCodepages::unicodeToSymbol(ch))
            return code;
    }
    return Cp1251::fromUnicode(ch);
}

} // namespace

bool isLeadChar(QChar ch)
{
    return isLeadCode(Cp1251::fromUnicode(ch.unicode()));
}

int charStr(const QString& text)
{
    int count = 0;
    while (count < text.size() && !isLeadChar(text[count]))
        ++count;
    return count;
}

int charStr(const QTextBlock& block, const std::optional<QString>& givenFace)
{
    if (!block.isValid())
        return 0;
    int count = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // A symbol font's characters keep their face when the project's is
        // merged (Holder::mergeAll): they are judged in it.
        const QString own = fragment.charFormat().fontFamilies().toStringList().value(0);
        const QString face = givenFace && SymbolFonts::encodingOf(own) == SymbolFonts::Encoding::None
                                 ? *givenFace
                                 : own;
        const bool symbolFace = SymbolFonts::encodingOf(face) == SymbolFonts::Encoding::Symbol;
        const QString text = fragment.text();
        for (const QChar ch : text) {
            if (isLeadCode(codeInFont(ch.unicode(), symbolFace)))
                return count;
            ++count;
        }
    }
    return count;
}

std::optional<QTextCharFormat> loadQuestions(QTextDocument& holder, const QString& path,
                                             const ProjectRec& project, quint32 color,
                                             const QString& styleName)
{
    if (!fileExists(path))
        return std::nullopt;
    DocumentFile::load(holder, path);
    return questionFormat(holder, project, color, styleName);
}

bool resLoad(QTextDocument& holder, const QString& path, const ProjectRec& project, quint32 color,
             const QString& styleName)
{
    const std::optional<QTextCharFormat> format =
        loadQuestions(holder, path, project, color, styleName);
    if (format)
        Holder::mergeAll(holder, *format);
    return format.has_value();
}

void formatQuestions(const ProjectRec& project, QTextDocument& holder)
{
    Holder::mergeAll(
        holder, questionFormat(holder, project, quint32(project.FontColor), project.FontStyle));
}

namespace {

// The face the format gives every character, none when it gives none.
std::optional<QString> givenFace(const QTextCharFormat& format)
{
    if (!format.hasProperty(QTextFormat::FontFamilies))
        return std::nullopt;
    return format.fontFamilies().toStringList().value(0);
}

Question question(const QTextDocument& holder, int line, bool cutAnswers,
                  const QTextCharFormat& format)
{
    const Holder::Line l = Holder::line(holder, line);
    const int length = int(l.text.size());
    // The numbering is sought in the block the line starts with: with tables
    // a line's number is not its block's.
    const int p = qMin(charStr(holder.findBlock(l.start), givenFace(format)), length);
    int d = 0;
    if (cutAnswers) {
        // The answer mark is sought after the numbering only: in "1) Вопрос а) …"
        // the bracket of the number is not the first choice.
        const int mark = int(l.text.indexOf(QLatin1Char(')'), p));
        if (mark >= 0) {
            const int q = mark + 1;
            d = length - q + 2;
        }
    }
    Range range{l.start + p, l.start + length - d};
    if (range.to < range.from)
        std::swap(range.from, range.to);
    return {range, l.text.mid(range.from - l.start, range.to - range.from)};
}

} // namespace

Range questionRange(const QTextDocument& holder, int line, bool cutAnswers,
                    const QTextCharFormat& format)
{
    return question(holder, line, cutAnswers, format).range;
}

Question loadResToRed(const QTextDocument& holder, int line, bool cutAnswers, QTextCursor& caret,
                      const QTextCharFormat& format)
{
    Question q = question(holder, line, cutAnswers, format);
    Holder::copyRange(holder, q.range.from, q.range.to, caret, format);
    return q;
}

QString questionText(const QTextDocument& holder, int line, bool cutAnswers)
{
    return question(holder, line, cutAnswers, QTextCharFormat()).text;
}

int getStringCount(const QString& path)
{
    if (!fileExists(path))
        return 0;
    QTextDocument holder;
    holder.setUndoRedoEnabled(false);
    DocumentFile::load(holder, path);
    return Holder::lineCount(holder);
}

} // namespace QuestionReader
