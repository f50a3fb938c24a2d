#include "settings/TemplateFiles.h"

#include "richtext/Holder.h"

#include <QDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace TemplateFiles {

QStringList listTemplateNames(const QString& folder, const QString& extension)
{
    QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.") + extension},
                      QDir::Files | QDir::Hidden | QDir::CaseSensitive, QDir::Unsorted);
    QStringList names;
    names.reserve(files.size());
    for (const QString& file : files) {
        // A file called just ".hbl" has no name to choose it by.
        if (file.size() > 4)
            names << file.left(file.size() - 4);
    }
    return names;
}

QString templatePath(const QString& folder, const QString& name)
{
    return folder + name + QStringLiteral(".hbl");
}

int findNumString(const QString& text, const QTextDocument& doc)
{
    return Holder::findLastLine(text, doc);
}

namespace {

// S(k): the characters of lines 0 .. k-1 without their breaks; lines past the
// end count 0, and S(k) is 0 for k <= 0. Pictures count one character.
int charsBefore(const QTextDocument& doc, int k)
{
    int sum = 0;
    int i = 0;
    for (QTextBlock b = doc.begin(); b.isValid() && i < k; b = b.next(), ++i)
        sum += b.length() - 1;
    return sum;
}

QTextCursor range(QTextDocument& doc, int from, int to)
{
    // A negative position stands for the start, one past the text for its end;
    // a reversed range covers the same characters.
    const int end = doc.characterCount() - 1;
    QTextCursor c(&doc);
    c.setPosition(std::clamp(from, 0, end));
    c.setPosition(std::clamp(to, 0, end), QTextCursor::KeepAnchor);
    return c;
}

void alignRange(QTextDocument& doc, int from, int to, int code)
{
    Holder::updateEditAlign(range(doc, from, to), code);
}

void paragraphRange(QTextDocument& doc, int from, int to, const Layout& l)
{
    QTextCursor c = range(doc, from, to);
    Holder::setParagraphValues(c,
                               {l.fIndent, l.lIndent, l.rIndent, l.sBefore, l.sAfter, l.lSpacing});
}

} // namespace

void viewFormat(QTextDocument& doc, const Layout& layout)
{
    const int n = doc.blockCount();
    const int b = findNumString(titleMarker, doc);
    const int a = findNumString(sampleMarker, doc);
    const auto s = [&doc](int k) { return charsBefore(doc, k); };

    // The offsets below are those the program has always used: they are
    // reckoned in characters without line breaks and land inside the lines
    // they are meant for with the usual templates; keep them, templates are
    // drawn to them.
    QTextCursor batch(&doc);
    batch.beginEditBlock();
    alignRange(doc, 1, s(b) - 1, layout.headAlign);
    alignRange(doc, s(b) + b, s(a), layout.captAlign);
    paragraphRange(doc, s(a) + 11, s(a + 4), layout);
    alignRange(doc, s(a + 4) + 12, s(n), layout.signAlign);
    batch.endEditBlock();
}

} // namespace TemplateFiles
