// Delimiters, matrices and systems, accents and group characters of the
// linear notation.
#include "formula/LinearParser.h"

#include "formula/FormulaTexts.h"
#include "formula/OmathWriter.h"

#include <algorithm>

namespace LinearNotation {

using Math::Kind;
using Math::List;
using Math::Node;

using namespace Tables;

// Reads one fence at m_pos and returns its character; the dot gives noChar, which is not an empty
// string. The table is tried first, then \chr{...}, then a single sign that is neither a letter
// nor a digit. Anything else fails, with command in the message.
QString Parser::readFence(const QString& command)
{
    skipSpaces();
    for (const auto& fence : kFences) {
        const QString name = QLatin1String(fence.name);
        if (!lookingAt(name))
            continue;
        // \langle must not be the start of a longer command.
        const int end = m_pos + name.size();
        if (name.size() > 2 && end < m_s.size() && m_s.at(end).isLetter())
            continue;
        m_pos = end;
        return fence.ch ? QString(QChar(fence.ch)) : noChar();
    }
    // \chr{A}: a letter or a digit as the fence, which bare would read as
    // the text inside.
    if (commandAt(m_pos) == QLatin1String("chr")) {
        const int at = m_pos;
        m_pos += 4;
        const QString chr = readRawText(at);
        // A character outside the basic plane takes two units. \chr{AB} has two units but no
        // surrogate, so 2 is compared with 1 and fails, as does an empty \chr{}.
        const int length = chr.size() == 2 && chr.front().isHighSurrogate() ? 2 : 1;
        if (chr.size() != length)
            fail(at, FormulaTexts::badDelimiter.arg(command));
        return chr;
    }
    // Any other character stands for itself: \left⟪ ... \right⟫.
    if (!atEnd() && peek() != QLatin1Char('\\') && peek() != QLatin1Char('{') &&
        peek() != QLatin1Char('}') && !peek().isSpace() && !peek().isLetterOrNumber()) {
        // Both halves of a surrogate pair are taken, or half a character would stay behind as
        // content.
        const int length = peek().isHighSurrogate() && peek(1).isLowSurrogate() ? 2 : 1;
        const QString chr = m_s.mid(m_pos, length);
        m_pos += length;
        return chr;
    }
    fail(m_pos, FormulaTexts::badDelimiter.arg(command));
}

// \left( ... \middle| ... \right): any characters as the fences.
Node Parser::parseDelimiters(int start, const QString& shown)
{
    Node node = Node::element(Kind::D);
    // The parts between the fences are added one at a time below, so the node must start without
    // arguments.
    node.args.clear();
    const QString open = readFence(shown);
    QString separator;
    for (;;) {
        // One part, up to the next \middle or \right.
        List& e = node.addArg("e");
        parseList(e);
        const QString stop = atEnd() ? QString() : commandAt(m_pos);
        if (stop == QLatin1String("middle")) {
            m_pos += 7;
            // The node holds one separator, so with several \middle the last one counts.
            separator = readFence(QStringLiteral("\\middle"));
            continue;
        }
        if (stop == QLatin1String("right")) {
            m_pos += 6;
            break;
        }
        // Points at \left, since the end of the text would not show which pair is still open.
        if (atEnd())
            fail(start, FormulaTexts::leftWithoutRight);
        failAtStop(start);
    }
    const QString close = readFence(QStringLiteral("\\right"));
    // In the order Office Math writes them, which LibreOffice reads them by.
    if (open != Math::Defaults::begChr)
        node.setProp("begChr", open);
    // A typed | counts as the default separator and is not stored.
    if (!separator.isEmpty() && separator != QLatin1String("|") &&
        separator != Math::Defaults::sepChr)
        node.setProp("sepChr", separator);
    if (close != Math::Defaults::endChr)
        node.setProp("endChr", close);
    return node;
}

// Takes the text up to the first }, trimmed, and leaves m_pos just after that brace.
QString Parser::readEnvName()
{
    skipSpaces();
    if (atEnd() || peek() != QLatin1Char('{'))
        fail(m_pos, FormulaTexts::missingBrace.arg(QStringLiteral("\\begin")));
    const int open = m_pos;
    const int close = m_s.indexOf(QLatin1Char('}'), open);
    if (close < 0)
        fail(open, FormulaTexts::unclosedBrace);
    m_pos = close + 1;
    return m_s.mid(open + 1, close - open - 1).trimmed();
}

// Collects rows of cells up to the matching \end, then builds one of three shapes: a matrix, with
// or without brackets; a bare equation array; or, for cases, an array behind a left brace. start
// is where \begin stands and is used for errors.
Node Parser::parseEnvironment(int start)
{
    const QString env = readEnvName();
    const MatrixEnv* matrix = findByName(kMatrices, env);
    const bool cases = env == QLatin1String("cases");
    // \begin{array}{lcr}: a matrix whose columns are aligned as the letters say.
    std::vector<QString> columnJc;
    skipSpaces();
    if (env == QLatin1String("array") && !atEnd() && peek() == QLatin1Char('{')) {
        // Static, because matrix goes on pointing at it after this block.
        static const MatrixEnv plain = {"matrix", 0, 0};
        matrix = &plain;
        const int lettersAt = m_pos;
        // l|c r gives left, center, right: bars and spaces are passed over.
        for (const QChar c : readRawText(start)) {
            if (c == QLatin1Char('l'))
                columnJc.push_back(QStringLiteral("left"));
            else if (c == QLatin1Char('c'))
                columnJc.push_back(QStringLiteral("center"));
            else if (c == QLatin1Char('r'))
                columnJc.push_back(QStringLiteral("right"));
            else if (!c.isSpace() && c != QLatin1Char('|'))
                fail(lettersAt, FormulaTexts::badColumn.arg(c));
        }
    }
    // An array without column letters is treated as a system, with its & as alignment marks.
    const bool aligned = env == QLatin1String("aligned") || env == QLatin1String("align*") ||
                         (env == QLatin1String("array") && !matrix);
    if (!matrix && !cases && !aligned)
        fail(start, FormulaTexts::unknownEnvironment.arg(env));
    // Rows of cells; in a system the & stays in the row as its alignment mark.
    std::vector<std::vector<List>> rows(1);
    rows.back().emplace_back();
    for (;;) {
        parseList(rows.back().back());
        if (atEnd())
            fail(start, FormulaTexts::beginWithoutEnd.arg(env));
        // In a matrix & opens a new cell. In a system the row keeps its single cell, which
        // row.front() below relies on.
        if (peek() == QLatin1Char('&')) {
            ++m_pos;
            if (matrix)
                rows.back().emplace_back();
            else
                rows.back().back().push_back(Node::run(QStringLiteral("&")));
            continue;
        }
        const QString stop = commandAt(m_pos);
        if (stop == QLatin1String("\\")) {
            m_pos += 2;
            rows.emplace_back();
            rows.back().emplace_back();
            continue;
        }
        if (stop == QLatin1String("end")) {
            const int at = m_pos;
            m_pos += 4;
            const QString ended = readEnvName();
            if (ended != env)
                fail(at, FormulaTexts::endMismatch.arg(env, ended));
            break;
        }
        failAtStop(start);
    }
    // A row separator before \end leaves no row behind it.
    if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().empty())
        rows.pop_back();
    if (matrix) {
        std::size_t columns = 0;
        for (const auto& row : rows)
            columns = std::max(columns, row.size());
        Node m = Node::element(Kind::M);
        for (auto& row : rows) {
            // Short rows are filled up with empty cells: rows of 3 and 2 cells both become 3, so
            // the flat list of cells can be divided again by the counts in m.rows.
            row.resize(columns);
            for (auto& cell : row)
                m.args.push_back({"e", std::move(cell)});
            m.rows.push_back(int(columns));
        }
        if (!columnJc.empty())
            OmathWriter::setColumnAlignments(m, columnJc);
        if (!matrix->open && !matrix->close)
            return m;
        Node brackets = Node::element(Kind::D);
        // Round brackets are the default and stay unset.
        if (matrix->open != '(')
            brackets.setProp("begChr", QString(QChar(matrix->open)));
        if (matrix->close != ')')
            brackets.setProp("endChr", QString(QChar(matrix->close)));
        brackets.arg("e")->nodes.push_back(std::move(m));
        return brackets;
    }
    Node array = Node::element(Kind::EqArr);
    for (auto& row : rows)
        array.args.push_back({"e", std::move(row.front())});
    if (!cases)
        return array;
    Node brace = Node::element(Kind::D);
    brace.setProp("begChr", QStringLiteral("{"));
    // Set to noChar and not left out, because a missing endChr means the default bracket.
    brace.setProp("endChr", noChar());
    brace.arg("e")->nodes.push_back(std::move(array));
    return brace;
}

// \vec{a}, \accent{chr}{a}.
Node Parser::parseAccent(const Symbol* accent, int start, const QString& shown)
{
    Node node = Node::element(Kind::Acc);
    const QString chr = accent ? QString(QChar(accent->ch)) : readRawText(start);
    // An accent needs a mark, so \accent{}{a} is an error.
    if (chr.isEmpty())
        fail(start, FormulaTexts::missingArgument.arg(shown));
    node.setProp("chr", chr);
    node.arg("e")->nodes = readArgument(shown);
    return node;
}

// \overbrace{x}^{label}, \underbrace{x}_{label} and the other group characters.
Node Parser::parseGroupChar(const GroupCommand* group, int start, const QString& shown)
{
    const bool over = group->top;
    Node brace = Node::element(Kind::GroupChr);
    // 0x23DF is taken as the default character and left unset.
    if (group->ch != 0x23DF)
        brace.setProp("chr", QString(QChar(group->ch)));
    if (over) {
        brace.setProp("pos", QStringLiteral("top"));
        brace.setProp("vertJc", QStringLiteral("bot"));
    }
    readOptions(brace, start);
    brace.arg("e")->nodes = readArgument(shown);
    skipSpaces();
    // Asked of the node and not of over, because the options have been read since.
    const bool top = brace.prop("pos") == QLatin1String("top");
    const QChar script = top ? QLatin1Char('^') : QLatin1Char('_');
    // A script on the side of the brace becomes its label. One on the other side is left unread
    // here, so that parseCommand can attach it as an ordinary script.
    if (!atEnd() && peek() == script) {
        ++m_pos;
        Node limit = Node::element(top ? Kind::LimUpp : Kind::LimLow);
        limit.arg("e")->nodes.push_back(std::move(brace));
        limit.arg("lim")->nodes = readArgument(QString(script));
        return limit;
    }
    return brace;
}

} // namespace LinearNotation
