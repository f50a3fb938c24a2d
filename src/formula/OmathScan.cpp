/*
 * Walks RTF bytes token by token to pull out single facts without building a formula tree. Each
 * scan runs its own tokenizer forward and keeps nothing between calls, so they can be called in
 * any order; the code pages of a stored property are left to RtfCodepages. Nesting is followed by
 * hand, with a depth counter for matrix columns and a stack of brace offsets for finding groups.
 */
#include "formula/OmathReader.h"

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <QByteArrayList>

// Scans of RTF bytes that need no reading of a whole formula: where the
// formulas of a document are, its code page, a matrix's column alignments.
namespace OmathReader {

using Type = RtfTokenizer::Type;

std::vector<QString> columnAlignments(const Math::Node& matrix)
{
    std::vector<QString> columns;
    const QByteArray& bytes = matrix.extraProps;
    if (!bytes.contains("mcs"))
        return columns;
    RtfTokenizer tokenizer(bytes.constData(), bytes.size());
    // Inside one {\mmc ...}: its count and alignment, added when it closes.
    int depth = 0;
    // Depth of the group that holds \mmc, or -1 outside one. Comparing against it keeps the close
    // of an inner group such as {\mcount 2} from ending the column early.
    int columnDepth = -1;
    int count = 1;
    QString jc;
    QByteArray word; // the word whose value the text after it is
    for (;;) {
        const auto token = tokenizer.next();
        if (token.type == Type::End)
            break;
        if (token.type == Type::GroupOpen) {
            ++depth;
            // Forgetting the word at each brace keeps text from being taken as the value of a word
            // in another group.
            word.clear();
            continue;
        }
        if (token.type == Type::GroupClose) {
            if (depth == columnDepth) {
                // Text that is no number gives 0 and becomes one column. {\mcount 2} with {\mmcJc
                // left} adds "left" twice.
                const int n = qBound(1, count, 64);
                for (int i = 0; i < n && columns.size() < 4096; ++i)
                    columns.push_back(jc.isEmpty() ? QStringLiteral("center") : jc);
                columnDepth = -1;
            }
            --depth;
            word.clear();
            continue;
        }
        if (token.type == Type::Word) {
            word = QByteArray(token.name, token.nameLength);
            if (word == "mmc") {
                columnDepth = depth;
                count = 1;
                jc.clear();
            } else if (word == "mcount" && token.hasParam) {
                count = token.param;
            } else if (word == "mmcJc" && token.hasParam) {
                jc = QString::number(token.param);
            }
            continue;
        }
        if (token.type == Type::Text && columnDepth >= 0) {
            const QString text = QString::fromLatin1(token.text, token.textLength).trimmed();
            if (word == "mcount")
                count = text.toInt();
            else if (word == "mmcJc")
                jc = text;
        }
    }
    return columns;
}

bool isAlignmentPoint(const Math::Node& run)
{
    if (run.kind != Math::Kind::Run || !run.runWords.contains("maln"))
        return false;
    // The search above also matches longer words, so the tokens decide. The last \maln wins: a
    // bare one turns alignment on, \maln0 turns it off.
    RtfTokenizer tokenizer(run.runWords.constData(), run.runWords.size());
    bool aligned = false;
    for (;;) {
        const auto token = tokenizer.next();
        if (token.type == Type::End)
            break;
        if (token.type == Type::Word && token.is("maln"))
            aligned = !token.hasParam || token.param != 0;
    }
    return aligned;
}

// A group is cut out when the brace matching its start closes. An \mmath inside an open one stays
// part of the outer bytes, and a group still open at the end is not returned.
std::vector<QByteArray> findGroups(const QByteArray& rtf)
{
    std::vector<QByteArray> groups;
    RtfTokenizer tokenizer(rtf.constData(), rtf.size());
    std::vector<qsizetype> starts;
    qsizetype mathStart = -1;
    std::size_t mathDepth = 0;
    bool afterOpen = false;
    for (;;) {
        const qsizetype start = tokenizer.offset();
        const auto token = tokenizer.next();
        if (token.type == Type::End)
            break;
        if (token.type == Type::GroupOpen) {
            starts.push_back(start);
            afterOpen = true;
            continue;
        }
        if (token.type == Type::GroupClose) {
            if (mathStart >= 0 && starts.size() == mathDepth) {
                groups.push_back(rtf.mid(mathStart, tokenizer.offset() - mathStart));
                mathStart = -1;
            }
            // A stray closing brace finds the stack empty and is ignored.
            if (!starts.empty())
                starts.pop_back();
            afterOpen = false;
            continue;
        }
        if (afterOpen && mathStart < 0 && token.is("mmath")) {
            // The offset was taken before the token was read, so it may point at skipped bytes
            // such as line breaks; move on to the brace itself.
            mathStart = starts.back();
            while (mathStart < rtf.size() && rtf.at(mathStart) != '{')
                ++mathStart;
            mathDepth = starts.size();
        }
        // Only \* may stand between the brace and \mmath, so {\*\mmath ...} is found too.
        afterOpen = afterOpen && token.type == Type::Symbol && token.symbol == '*';
    }
    return groups;
}

Codepages codepagesOf(const QByteArray& property)
{
    return RtfCodepages::parseObjectCodepages(property);
}

// Looks no further than the first 64 KB or the font table, whichever comes first.
int documentCodepage(const QByteArray& rtf)
{
    RtfTokenizer tokenizer(rtf.constData(), qMin<qsizetype>(rtf.size(), 64 * 1024));
    for (;;) {
        const auto token = tokenizer.next();
        if (token.type == Type::End)
            break;
        if (token.is("ansicpg") && token.hasParam)
            return token.param;
        if (token.is("fonttbl"))
            break;
    }
    return 1252;
}

} // namespace OmathReader
