/*
 * Turns the QTextLists of a document into RTF list tables and per-paragraph list data. The
 * constructor walks the blocks once and files each list under a group, lists with the same
 * ListSource sharing one; tables() writes a group as one \list with nine levels and one
 * \listoverride, and item() looks up the group of a block's list. A group's index plus one serves
 * as \listid and \ls alike, which is what ties paragraphs to the tables. The groups hold plain
 * pointers, so the document and its lists must outlive the writer.
 */
#include "richtext/rtf/RtfListWriter.h"

#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfWriterSupport.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace {

constexpr int kLevels = 9;

// Qt indents count from 1 and RTF levels from 0: indent 1 gives level 0, indent 12 is held at
// level 8, and indent 0 also ends up at level 0.
int levelOf(const QTextList* list)
{
    return qBound(0, list->format().indent() - 1, kLevels - 1);
}


int nfcOf(const QTextListFormat& f)
{
    switch (f.style()) {
    case QTextListFormat::ListUpperRoman:
        return 1;
    case QTextListFormat::ListLowerRoman:
        return 2;
    case QTextListFormat::ListUpperAlpha:
        return 3;
    case QTextListFormat::ListLowerAlpha:
        return 4;
    case QTextListFormat::ListDecimal: {
        // Decimal with a leading zero, and kana, which Qt has no style for,
        // stay as they were.
        const int kept = f.intProperty(RichText::ListNumberFormat);
        return kept == 22 || kept == 12 || kept == 20 ? kept : 0;
    }
    // Any style that is no number or letter counts as a bullet; levelGroup() tests for this 23 to
    // pick a glyph instead of a number pattern.
    default:
        return 23;
    }
}

// Text in a level's pattern: ASCII as it is, the rest as \uN with a '?' for
// readers without Unicode, and level numbers as \'0N.
void putPatternChar(QByteArray& out, char16_t c)
{
    if (c < 0x20) {
        out += "\\'" + QByteArray::number(c, 16).rightJustified(2, '0');
    } else if (c == '\\' || c == '{' || c == '}') {
        out += '\\';
        out += char(c);
    } else if (c < 0x80 && c != ';') {
        out += char(c);
    } else {
        out += "\\u" + QByteArray::number(c > 0x7FFF ? int(c) - 0x10000 : int(c)) + " ?";
    }
}

QByteArray levelGroup(const QTextList* list, int level)
{
    QTextListFormat f;
    // A null list stands for a level the document does not use; it gets a plain "1." look, since
    // tables() writes all nine levels.
    if (list)
        f = list->format();
    else {
        f.setStyle(QTextListFormat::ListDecimal);
        f.setNumberSuffix(QStringLiteral("."));
    }
    const int nfc = nfcOf(f);
    QByteArray out = "{\\listlevel\\levelnfc" + QByteArray::number(nfc) + "\\levelnfcn" +
                     QByteArray::number(nfc) + "\\leveljc0\\leveljcn0\\levelfollow" +
                     QByteArray::number(qBound(0, f.intProperty(RichText::ListLevelFollow), 2)) +
                     "\\levelstartat" + QByteArray::number(ListLabel::startAt(f));
    // The first character of a pattern is the length of the label, the rest the label itself,
    // where characters below 9 stand for level numbers.
    QString pattern;
    if (nfc == 23) {
        static const char16_t bullets[] = {0x2022, 0x25E6, 0x25AA};
        const int shape = f.style() == QTextListFormat::ListCircle   ? 1
                          : f.style() == QTextListFormat::ListSquare ? 2
                                                                     : 0;
        pattern = QString(QChar(char16_t(1))) + QChar(bullets[shape]);
    } else if (f.hasProperty(RichText::ListLevelPattern)) {
        pattern = f.stringProperty(RichText::ListLevelPattern);
    } else {
        // Level 1 with prefix "(" and suffix ")" gives the characters 3, '(', 1, ')'.
        const QString body = f.numberPrefix() + QChar(char16_t(level)) + f.numberSuffix();
        pattern = QChar(char16_t(body.size())) + body;
    }
    out += "{\\leveltext";
    QByteArray numbers;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char16_t c = pattern.at(i).unicode();
        if (i == 0 && !out.endsWith(' '))
            out += ' ';
        putPatternChar(out, c);
        // \levelnumbers lists where the level numbers sit, counted with the length at 0: the
        // pattern 3, '(', 1, ')' gives \'02. Position 0 is left out because a short length would
        // pass for a level number.
        if (i > 0 && c < kLevels)
            numbers += "\\'" + QByteArray::number(int(i), 16).rightJustified(2, '0');
    }
    out += ";}{\\levelnumbers" + numbers + ";}";
    const int li = 720 * (level + 1);
    out += "\\fi-360\\li" + QByteArray::number(li) + "\\jclisttab\\tx" + QByteArray::number(li) +
           "}";
    return out;
}

} // namespace

RtfListWriter::RtfListWriter(const QTextDocument& doc) : m_indentWidth(doc.indentWidth())
{
    // Lists the reader kept together (one \ls of the file) are one list
    // again; a list made in the editor is one of its own.
    QHash<int, int> bySource;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        if (!list || m_ls.contains(list))
            continue;
        const QTextListFormat f = list->format();
        int group = -1;
        if (f.hasProperty(RichText::ListSource)) {
            const int source = f.intProperty(RichText::ListSource);
            group = bySource.value(source, -1);
            if (group < 0) {
                group = int(m_groups.size());
                bySource.insert(source, group);
            }
        } else {
            group = int(m_groups.size());
        }
        // A new group has the index one past the end, so this adds exactly one.
        if (size_t(group) >= m_groups.size())
            m_groups.resize(size_t(group) + 1);
        std::vector<const QTextList*>& levels = m_groups[size_t(group)].levels;
        levels.resize(kLevels, nullptr);
        const int level = levelOf(list);
        // The first list met at a level sets its look; later ones of the same group and level
        // still share the group's \ls.
        if (!levels[size_t(level)])
            levels[size_t(level)] = list;
        // Counting from 1 leaves 0, which QHash::value() returns for an unknown list, to mean "no
        // list" in item().
        m_ls.insert(list, group + 1);
    }
}

QByteArray RtfListWriter::tables() const
{
    if (m_groups.empty())
        return QByteArray();
    QByteArray out = "{\\*\\listtable\r\n";
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const QByteArray id = QByteArray::number(qulonglong(g + 1));
        out += "{\\list\\listtemplateid" + id;
        for (int level = 0; level < kLevels; ++level)
            out += "\r\n" + levelGroup(m_groups[g].levels[size_t(level)], level);
        out += "{\\listname ;}\\listid" + id + "}\r\n";
    }
    out += "}\r\n{\\*\\listoverridetable";
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const QByteArray id = QByteArray::number(qulonglong(g + 1));
        out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    out += "}\r\n";
    return out;
}

// False can also come after out has been filled, when the list was not there at construction;
// callers should use out only on true.
bool RtfListWriter::item(const QTextBlock& block, Item& out) const
{
    const QTextList* list = block.textList();
    if (!list)
        return false;
    out.ls = m_ls.value(list);
    out.level = levelOf(list);
    out.label = ListLabel::of(block) + ListLabel::follow(list->format());
    out.indent = RtfWriterSupport::twips(m_indentWidth * list->format().indent());
    return out.ls > 0;
}
