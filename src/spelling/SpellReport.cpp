#include "spelling/SpellReport.h"

#include "richtext/TableLines.h"
#include "spelling/Speller.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace SpellReport {

QList<Finding> check(const QTextDocument& doc, Speller& speller)
{
    // Without tables a paragraph is a line; with them a row is one, and the
    // line of a paragraph is the last one starting at or before it.
    std::vector<TableLines::Span> spans;
    if (TableLines::hasTables(doc))
        spans = TableLines::lines(doc);
    QList<Finding> found;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QList<SpellWords::Word> words = SpellWords::blockWords(b);
        if (words.isEmpty())
            continue;
        int line = b.blockNumber();
        int lineStart = b.position();
        if (!spans.empty()) {
            const auto after =
                std::upper_bound(spans.begin(), spans.end(), b.position(),
                                 [](int pos, const TableLines::Span& s) { return pos < s.start; });
            const auto span = after == spans.begin() ? spans.begin() : after - 1;
            line = int(span - spans.begin());
            lineStart = span->start;
        }
        const QString text = b.text();
        for (const SpellWords::Word& w : words) {
            const QString word = text.mid(w.start, w.length);
            if (!speller.check(word, w.script))
                found.append({line + 1, b.position() + w.start - lineStart + 1, word, w.script});
        }
    }
    return found;
}

} // namespace SpellReport
