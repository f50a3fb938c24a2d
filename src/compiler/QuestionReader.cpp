#include "compiler/QuestionReader.h"

#include "project/ProjectRec.h"
#include "richtext/Cp1251.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"

#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>

namespace QuestionReader {

namespace {

bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.exists() && !info.isDir();
}

void format(QTextDocument& holder, const ProjectRec& project, quint32 color,
            const QString& styleName)
{
    Holder::setFontSize(holder, project.FontSize);
    Holder::setFontName(holder, project.FontName);
    if (project.UseColor)
        Holder::setTextColor(holder, Holder::colorFromBgr(color));
    Holder::Styles styles = Holder::styles(holder);
    if (styleName == QLatin1String("Bold"))
        styles |= Holder::Bold;
    else if (styleName == QLatin1String("Italic"))
        styles |= Holder::Italic;
    else if (styleName == QLatin1String("BoldItalic"))
        styles |= Holder::Bold | Holder::Italic;
    else if (styleName == QLatin1String("None"))
        styles &= ~(Holder::Bold | Holder::Italic);
    else
        return;
    Holder::setStyles(holder, styles);
}

} // namespace

bool isLeadChar(QChar ch)
{
    const int code = Cp1251::fromUnicode(ch.unicode());
    return code == 34 || (code >= 65 && code <= 122) || (code >= 192 && code <= 255);
}

int charStr(const QString& text)
{
    int count = 0;
    while (count < text.size() && !isLeadChar(text[count]))
        ++count;
    return count;
}

bool resLoad(QTextDocument& holder, const QString& path, const ProjectRec& project, quint32 color,
             const QString& styleName)
{
    if (!fileExists(path))
        return false;
    DocumentFile::load(holder, path);
    format(holder, project, color, styleName);
    return true;
}

void formatQuestions(const ProjectRec& project, QTextDocument& holder)
{
    format(holder, project, quint32(project.FontColor), project.FontStyle);
}

Range questionRange(const QTextDocument& holder, int line, bool cutAnswers)
{
    const QString text = Holder::lineText(holder, line);
    const int start = Holder::lineStart(holder, line);
    const int length = int(text.size());
    const int p = charStr(text);
    int d = 0;
    if (cutAnswers) {
        // The answer mark is sought after the numbering only: in "1) Вопрос а) …"
        // the bracket of the number is not the first choice.
        const int mark = int(text.indexOf(QLatin1Char(')'), p));
        if (mark >= 0) {
            const int q = mark + 1;
            d = length - q + 2;
        }
    }
    Range range{start + p, start + length - d};
    if (range.to < range.from)
        std::swap(range.from, range.to);
    return range;
}

void loadResToRed(const QTextDocument& holder, int line, bool cutAnswers, QTextCursor& caret)
{
    const Range range = questionRange(holder, line, cutAnswers);
    Holder::copyRange(holder, range.from, range.to, caret);
}

QString questionText(const QTextDocument& holder, int line, bool cutAnswers)
{
    const Range range = questionRange(holder, line, cutAnswers);
    return Holder::rangeText(holder, range.from, range.to);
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
