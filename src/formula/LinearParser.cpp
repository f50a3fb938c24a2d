#include "formula/LinearNotation.h"

#include "formula/FormulaTexts.h"
#include "formula/LinearTables.h"
#include "formula/OmathWriter.h"

#include <QStringList>

#include <algorithm>

namespace LinearNotation {

namespace {

using Math::Kind;
using Math::List;
using Math::Node;
using namespace Tables;

// Signs that end the operand of a sum or an integral.
bool endsNaryOperand(const Node& node)
{
    if (node.kind != Kind::Run || node.normalText || node.text.size() != 1)
        return false;
    static const QString stops = QStringLiteral("+\u2212=<>\u2264\u2265\u2260\u2248\u00B1\u2213,;");
    return stops.contains(node.text.front());
}

struct ParseError
{
    int position;
    QString message;
};

class Parser
{
public:
    explicit Parser(const QString& text) : m_s(text) {}

    Math::Formula run()
    {
        Math::Formula formula;
        formula.lines.emplace_back();
        for (;;) {
            parseList(formula.lines.back());
            if (atEnd())
                break;
            if (lookingAt(QStringLiteral("\\\\"))) {
                m_pos += 2;
                formula.lines.emplace_back();
                continue;
            }
            failAtStop(-1);
        }
        if (formula.lines.size() > 1)
            formula.paragraph = true;
        if (formula.isEmpty())
            throw ParseError{0, FormulaTexts::emptyFormula};
        return formula;
    }

private:
    [[noreturn]] void fail(int at, const QString& message) { throw ParseError{at, message}; }

    bool atEnd() const { return m_pos >= m_s.size(); }
    QChar peek(int ahead = 0) const
    {
        return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar();
    }
    bool lookingAt(const QString& what) const
    {
        return QStringView(m_s).mid(m_pos).startsWith(what);
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    // A command's name after its backslash, without moving.
    QString commandAt(int at) const
    {
        if (at >= m_s.size() || m_s.at(at) != QLatin1Char('\\'))
            return {};
        int end = at + 1;
        while (end < m_s.size() && m_s.at(end).unicode() < 128 && m_s.at(end).isLetter())
            ++end;
        if (end == at + 1 && end < m_s.size())
            ++end; // a one-character command: \{ \, \\ ...
        return m_s.mid(at + 1, end - at - 1);
    }

    // Where a list stops: the end, a closing brace, a cell or row separator,
    // or the commands that close a construct.
    bool atStop()
    {
        skipSpaces();
        if (atEnd())
            return true;
        const QChar c = peek();
        if (c == QLatin1Char('}') || c == QLatin1Char('&'))
            return true;
        if (m_bracketStop && c == QLatin1Char(']') && m_bracketDepth == 0)
            return true;
        if (c == QLatin1Char('\\')) {
            const QString name = commandAt(m_pos);
            return name == QLatin1String("\\") || name == QLatin1String("end") ||
                   name == QLatin1String("right") || name == QLatin1String("middle");
        }
        return false;
    }

    // The message for a stop that the construct being read does not take.
    [[noreturn]] void failAtStop(int openedAt)
    {
        if (atEnd())
            fail(openedAt >= 0 ? openedAt : m_pos, FormulaTexts::unclosedBrace);
        const QChar c = peek();
        if (c == QLatin1Char('}'))
            fail(m_pos, FormulaTexts::strayBrace);
        if (c == QLatin1Char('&'))
            fail(m_pos, FormulaTexts::ampersandOutside);
        const QString name = commandAt(m_pos);
        if (name == QLatin1String("right"))
            fail(m_pos, FormulaTexts::rightWithoutLeft);
        if (name == QLatin1String("middle"))
            fail(m_pos, FormulaTexts::middleOutside);
        if (name == QLatin1String("end")) {
            const int at = m_pos;
            m_pos += 4;
            fail(at, FormulaTexts::endWithoutBegin.arg(readEnvName()));
        }
        if (name == QLatin1String("\\"))
            fail(m_pos, FormulaTexts::ampersandOutside);
        fail(m_pos, FormulaTexts::strayBrace);
    }

    struct DepthGuard
    {
        DepthGuard(Parser& parser, int at) : m_parser(parser)
        {
            if (++m_parser.m_depth > maxDepth)
                m_parser.fail(at, FormulaTexts::tooDeep.arg(maxDepth));
        }
        ~DepthGuard() { --m_parser.m_depth; }
        Parser& m_parser;
    };

    void parseList(List& out)
    {
        while (!atStop())
            parseItem(out);
    }

    // {...}: its content. The caller has checked the brace.
    List parseGroup()
    {
        const int open = m_pos;
        DepthGuard guard(*this, open);
        ++m_pos;
        List content;
        const bool bracketStop = m_bracketStop;
        m_bracketStop = false;
        parseList(content);
        m_bracketStop = bracketStop;
        if (atEnd() || peek() != QLatin1Char('}'))
            failAtStop(open);
        ++m_pos;
        return content;
    }

    // One item: an atom with its scripts.
    void parseItem(List& out)
    {
        const int start = m_pos;
        const QChar c = peek();
        if (c == QLatin1Char('^') || c == QLatin1Char('_'))
            fail(m_pos, FormulaTexts::scriptWithoutBase.arg(c));
        if (c == QLatin1Char('{')) {
            List content = parseGroup();
            if (content.empty() && scriptFollows()) {
                // {}_{a}^{b}{X}: scripts before their base.
                Scripts scripts = readScripts();
                skipSpaces();
                if (!atEnd() && peek() == QLatin1Char('{')) {
                    DepthGuard guard(*this, start);
                    Node pre = Node::element(Kind::SPre);
                    pre.arg("sub")->nodes = std::move(scripts.sub);
                    pre.arg("sup")->nodes = std::move(scripts.sup);
                    pre.arg("e")->nodes = parseGroup();
                    out.push_back(std::move(pre));
                } else {
                    out.push_back(scriptsOn({}, std::move(scripts)));
                }
                return;
            }
            if (scriptFollows()) {
                out.push_back(withScripts(std::move(content), start));
            } else {
                for (auto& node : content)
                    out.push_back(std::move(node));
            }
            return;
        }
        if (c == QLatin1Char('\\')) {
            parseCommand(out);
            return;
        }
        if (c.isDigit()) {
            out.push_back(scripted(Node::run(readNumber()), start));
            return;
        }
        if (isWordLetter(c)) {
            QString letters;
            while (!atEnd() && isWordLetter(peek()))
                letters += m_s.at(m_pos++);
            // A script belongs to the last letter only: ax^{2} is a times x squared.
            if (letters.size() > 1 && scriptFollows()) {
                out.push_back(Node::run(letters.left(letters.size() - 1)));
                letters = letters.right(1);
            }
            out.push_back(scripted(Node::run(letters), start));
            return;
        }
        if (c.isHighSurrogate() && peek(1).isLowSurrogate()) {
            // A character beyond the first plane (a math letter) is one atom.
            const QString pair = m_s.mid(m_pos, 2);
            m_pos += 2;
            out.push_back(scripted(Node::run(pair), start));
            return;
        }
        if (c == QLatin1Char('[') && m_bracketStop)
            ++m_bracketDepth;
        if (c == QLatin1Char(']') && m_bracketStop)
            --m_bracketDepth;
        ++m_pos;
        out.push_back(scripted(Node::run(QString(signFor(c))), start));
    }

    static QChar signFor(QChar c)
    {
        if (c == QLatin1Char('-'))
            return QChar(0x2212);
        if (c == QLatin1Char('\''))
            return QChar(0x2032);
        return c;
    }

    QString readNumber()
    {
        QString number;
        while (!atEnd()) {
            const QChar c = peek();
            if (c.isDigit()) {
                number += c;
                ++m_pos;
            } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && peek(1).isDigit() &&
                       !number.isEmpty()) {
                number += c;
                ++m_pos;
            } else {
                break;
            }
        }
        return number;
    }

    bool scriptFollows()
    {
        int at = m_pos;
        while (at < m_s.size() && m_s.at(at).isSpace())
            ++at;
        return at < m_s.size() &&
               (m_s.at(at) == QLatin1Char('^') || m_s.at(at) == QLatin1Char('_'));
    }

    Node scripted(Node node, int start)
    {
        if (!scriptFollows())
            return node;
        List base;
        base.push_back(std::move(node));
        return withScripts(std::move(base), start);
    }

    struct Scripts
    {
        bool hasSub = false;
        bool hasSup = false;
        List sub;
        List sup;
    };

    Scripts readScripts()
    {
        Scripts scripts;
        while (scriptFollows()) {
            skipSpaces();
            const bool sup = peek() == QLatin1Char('^');
            if (sup && scripts.hasSup)
                fail(m_pos, FormulaTexts::doubleSuperscript);
            if (!sup && scripts.hasSub)
                fail(m_pos, FormulaTexts::doubleSubscript);
            const QString what = QString(peek());
            ++m_pos;
            List arg = readArgument(what);
            if (sup) {
                scripts.hasSup = true;
                scripts.sup = std::move(arg);
            } else {
                scripts.hasSub = true;
                scripts.sub = std::move(arg);
            }
        }
        return scripts;
    }

    Node withScripts(List base, int start)
    {
        Q_UNUSED(start);
        return scriptsOn(std::move(base), readScripts());
    }

    static Node scriptsOn(List base, Scripts scripts)
    {
        Node node;
        if (scripts.hasSub && scripts.hasSup) {
            node = Node::element(Kind::SSubSup);
            node.arg("sub")->nodes = std::move(scripts.sub);
            node.arg("sup")->nodes = std::move(scripts.sup);
        } else if (scripts.hasSup) {
            node = Node::element(Kind::SSup);
            node.arg("sup")->nodes = std::move(scripts.sup);
        } else {
            node = Node::element(Kind::SSub);
            node.arg("sub")->nodes = std::move(scripts.sub);
        }
        node.arg("e")->nodes = std::move(base);
        return node;
    }

    // The argument of a script or a command: a group, or one character or
    // command.
    List readArgument(const QString& after)
    {
        skipSpaces();
        if (atStop() || peek() == QLatin1Char('^') || peek() == QLatin1Char('_'))
            fail(m_pos, FormulaTexts::missingArgument.arg(after));
        if (peek() == QLatin1Char('{'))
            return parseGroup();
        List out;
        const QChar c = peek();
        if (c == QLatin1Char('\\')) {
            DepthGuard guard(*this, m_pos);
            parseCommand(out, false);
        } else {
            ++m_pos;
            out.push_back(Node::run(QString(signFor(c))));
        }
        return out;
    }

    // A braced argument that must be there: \frac{a}{b}.
    List readBraced(const QString& after)
    {
        skipSpaces();
        if (atEnd() || peek() != QLatin1Char('{'))
            return readArgument(after);
        return parseGroup();
    }

    // What a function applies to: a group, a bracketed run, or the next item
    // (a number with the letters after it: \sin 2x).
    List readOperand()
    {
        skipSpaces();
        List e;
        if (atStop())
            return e;
        if (peek() == QLatin1Char('{'))
            return parseGroup();
        if (peek() == QLatin1Char('(')) {
            int balance = 0;
            while (!atStop()) {
                parseItem(e);
                const Node& last = e.back();
                if (last.kind == Kind::Run && last.text == QLatin1String("("))
                    ++balance;
                else if (last.kind == Kind::Run && last.text == QLatin1String(")"))
                    --balance;
                if (balance <= 0)
                    break;
            }
            return e;
        }
        parseItem(e);
        if (!e.empty() && e.back().kind == Kind::Run && !e.back().text.isEmpty() &&
            e.back().text.front().isDigit()) {
            skipSpaces();
            if (!atStop() && isWordLetter(peek()))
                parseItem(e);
        }
        return e;
    }

    // A sum's or an integral's operand runs to the next sign between terms.
    List readNaryOperand()
    {
        skipSpaces();
        if (!atEnd() && peek() == QLatin1Char('{'))
            return parseGroup();
        List e;
        while (!atStop()) {
            const int at = m_pos;
            List item;
            parseItem(item);
            if (!item.empty() && endsNaryOperand(item.front())) {
                m_pos = at;
                break;
            }
            for (auto& node : item)
                e.push_back(std::move(node));
        }
        return e;
    }

    QString readRawText(int commandAt)
    {
        skipSpaces();
        if (atEnd() || peek() != QLatin1Char('{'))
            fail(m_pos,
                 FormulaTexts::missingBrace.arg(m_s.mid(commandAt, m_pos - commandAt).trimmed()));
        const int open = m_pos;
        ++m_pos;
        QString text;
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_s.at(m_pos++);
            if (c == QLatin1Char('\\') && !atEnd()) {
                text += m_s.at(m_pos++);
                continue;
            }
            if (c == QLatin1Char('{'))
                ++depth;
            if (c == QLatin1Char('}') && depth-- == 0)
                return text;
            text += c;
        }
        fail(open, FormulaTexts::unclosedText);
    }

    QString readEnvName()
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

    QString readFence(const QString& command)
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
        // Any other character stands for itself: \left⟪ ... \right⟫.
        if (!atEnd() && peek() != QLatin1Char('\\') && peek() != QLatin1Char('{') &&
            peek() != QLatin1Char('}') && !peek().isSpace() && !peek().isLetterOrNumber()) {
            const int length = peek().isHighSurrogate() && peek(1).isLowSurrogate() ? 2 : 1;
            const QString chr = m_s.mid(m_pos, length);
            m_pos += length;
            return chr;
        }
        fail(m_pos, FormulaTexts::badDelimiter.arg(command));
    }

    void parseCommand(List& out, bool withScriptsAllowed = true)
    {
        const int start = m_pos;
        const QString name = commandAt(m_pos);
        m_pos += 1 + name.size();
        const QString shown = QLatin1Char('\\') + name;
        auto add = [&](Node node) {
            out.push_back(withScriptsAllowed ? scripted(std::move(node), start) : std::move(node));
        };

        if (name.isEmpty())
            fail(start, FormulaTexts::unknownCommand.arg(shown));
        if (const Symbol* symbol = findByName(kShortSymbols, name)) {
            add(Node::run(QString(QChar(symbol->ch))));
            return;
        }
        if (name == QLatin1String("!"))
            return; // a negative thin space: nothing to keep
        if (const Symbol* symbol = findByName(kSymbols, name)) {
            add(Node::run(QString(QChar(symbol->ch))));
            return;
        }
        if (name == QLatin1String("frac") || name == QLatin1String("dfrac") ||
            name == QLatin1String("tfrac") || name == QLatin1String("sfrac") ||
            name == QLatin1String("lfrac") || name == QLatin1String("binom") ||
            name == QLatin1String("stack")) {
            DepthGuard guard(*this, start);
            Node fraction = Node::element(Kind::F);
            if (name == QLatin1String("sfrac"))
                fraction.setProp("type", QStringLiteral("skw"));
            else if (name == QLatin1String("lfrac"))
                fraction.setProp("type", QStringLiteral("lin"));
            else if (name == QLatin1String("binom") || name == QLatin1String("stack"))
                fraction.setProp("type", QStringLiteral("noBar"));
            fraction.arg("num")->nodes = readBraced(shown);
            fraction.arg("den")->nodes = readBraced(shown);
            if (name == QLatin1String("binom")) {
                Node brackets = Node::element(Kind::D);
                brackets.arg("e")->nodes.push_back(std::move(fraction));
                add(std::move(brackets));
            } else {
                add(std::move(fraction));
            }
            return;
        }
        if (name == QLatin1String("sqrt")) {
            DepthGuard guard(*this, start);
            Node root = Node::element(Kind::Rad);
            skipSpaces();
            if (!atEnd() && peek() == QLatin1Char('[')) {
                ++m_pos;
                const bool bracketStop = m_bracketStop;
                const int bracketDepth = m_bracketDepth;
                m_bracketStop = true;
                m_bracketDepth = 0;
                parseList(root.arg("deg")->nodes);
                m_bracketStop = bracketStop;
                m_bracketDepth = bracketDepth;
                if (atEnd() || peek() != QLatin1Char(']'))
                    failAtStop(start);
                ++m_pos;
            }
            if (root.nodesOf("deg").empty())
                root.setProp("degHide", QStringLiteral("1"));
            root.arg("e")->nodes = readBraced(shown);
            add(std::move(root));
            return;
        }
        const Nary* nary = findByName(kNary, name);
        if (nary || name == QLatin1String("bigop")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::Nary);
            bool under = true;
            if (nary) {
                node.setProp("chr", QString(QChar(nary->ch)));
                under = nary->under;
            } else {
                const QString chr = readRawText(start);
                if (chr.isEmpty())
                    fail(start, FormulaTexts::missingArgument.arg(shown));
                node.setProp("chr", chr);
            }
            skipSpaces();
            if (commandAt(m_pos) == QLatin1String("limits")) {
                m_pos += 7;
                under = true;
            } else if (commandAt(m_pos) == QLatin1String("nolimits")) {
                m_pos += 9;
                under = false;
            }
            node.setProp("limLoc", under ? QStringLiteral("undOvr") : QStringLiteral("subSup"));
            Scripts scripts = readScripts();
            if (!scripts.hasSub)
                node.setProp("subHide", QStringLiteral("1"));
            if (!scripts.hasSup)
                node.setProp("supHide", QStringLiteral("1"));
            node.arg("sub")->nodes = std::move(scripts.sub);
            node.arg("sup")->nodes = std::move(scripts.sup);
            node.arg("e")->nodes = readNaryOperand();
            out.push_back(std::move(node));
            return;
        }
        const bool limitFunction = contains(kLimitFunctions, name);
        if (limitFunction || contains(kFunctions, name) || name == QLatin1String("operatorname")) {
            DepthGuard guard(*this, start);
            const QString fname = name == QLatin1String("operatorname") ? readRawText(start) : name;
            List fName;
            if (limitFunction && scriptFollows()) {
                skipSpaces();
                if (peek() == QLatin1Char('_')) {
                    ++m_pos;
                    Node under = Node::element(Kind::LimLow);
                    under.arg("e")->nodes.push_back(Node::run(fname));
                    under.arg("lim")->nodes = readArgument(QStringLiteral("_"));
                    fName.push_back(std::move(under));
                }
            }
            if (fName.empty())
                fName.push_back(scripted(Node::run(fname), start));
            Node func = Node::element(Kind::Func);
            func.arg("fName")->nodes = std::move(fName);
            func.arg("e")->nodes = readOperand();
            out.push_back(std::move(func));
            return;
        }
        if (name == QLatin1String("left")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::D);
            node.args.clear();
            const QString open = readFence(shown);
            QString separator;
            for (;;) {
                List& e = node.addArg("e");
                parseList(e);
                const QString stop = atEnd() ? QString() : commandAt(m_pos);
                if (stop == QLatin1String("middle")) {
                    m_pos += 7;
                    separator = readFence(QStringLiteral("\\middle"));
                    continue;
                }
                if (stop == QLatin1String("right")) {
                    m_pos += 6;
                    break;
                }
                if (atEnd())
                    fail(start, FormulaTexts::leftWithoutRight);
                failAtStop(start);
            }
            const QString close = readFence(QStringLiteral("\\right"));
            if (open != Math::Defaults::begChr)
                node.setProp("begChr", open);
            if (close != Math::Defaults::endChr)
                node.setProp("endChr", close);
            if (!separator.isEmpty() && separator != QLatin1String("|") &&
                separator != Math::Defaults::sepChr)
                node.setProp("sepChr", separator);
            add(std::move(node));
            return;
        }
        if (name == QLatin1String("begin")) {
            DepthGuard guard(*this, start);
            add(parseEnvironment(start));
            return;
        }
        const Symbol* accent = findByName(kAccents, name);
        if (accent || name == QLatin1String("accent")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::Acc);
            const QString chr = accent ? QString(QChar(accent->ch)) : readRawText(start);
            if (chr.isEmpty())
                fail(start, FormulaTexts::missingArgument.arg(shown));
            node.setProp("chr", chr);
            node.arg("e")->nodes = readArgument(shown);
            add(std::move(node));
            return;
        }
        if (name == QLatin1String("overline") || name == QLatin1String("underline")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::Bar);
            node.setProp("pos", name == QLatin1String("overline") ? QStringLiteral("top")
                                                                  : QStringLiteral("bot"));
            node.arg("e")->nodes = readArgument(shown);
            add(std::move(node));
            return;
        }
        if (const GroupCommand* group = findByName(kGroupChars, name)) {
            DepthGuard guard(*this, start);
            const bool over = group->top;
            Node brace = Node::element(Kind::GroupChr);
            if (group->ch != 0x23DF)
                brace.setProp("chr", QString(QChar(group->ch)));
            if (over) {
                brace.setProp("pos", QStringLiteral("top"));
                brace.setProp("vertJc", QStringLiteral("bot"));
            }
            readOptions(brace, start);
            brace.arg("e")->nodes = readArgument(shown);
            skipSpaces();
            const bool top = brace.prop("pos") == QLatin1String("top");
            const QChar script = top ? QLatin1Char('^') : QLatin1Char('_');
            if (!atEnd() && peek() == script) {
                ++m_pos;
                Node limit = Node::element(top ? Kind::LimUpp : Kind::LimLow);
                limit.arg("e")->nodes.push_back(std::move(brace));
                limit.arg("lim")->nodes = readArgument(QString(script));
                add(std::move(limit));
            } else {
                add(std::move(brace));
            }
            return;
        }
        if (name == QLatin1String("overset") || name == QLatin1String("underset")) {
            DepthGuard guard(*this, start);
            Node node =
                Node::element(name == QLatin1String("overset") ? Kind::LimUpp : Kind::LimLow);
            node.arg("lim")->nodes = readBraced(shown);
            node.arg("e")->nodes = readBraced(shown);
            add(std::move(node));
            return;
        }
        if (name == QLatin1String("text") || name == QLatin1String("textrm") ||
            name == QLatin1String("mbox")) {
            add(Node::normal(readRawText(start)));
            return;
        }
        if (name == QLatin1String("mathrm") || name == QLatin1String("mathbf") ||
            name == QLatin1String("mathit") || name == QLatin1String("boldsymbol")) {
            Math::RunStyle style = Math::RunStyle::Plain;
            if (name == QLatin1String("mathbf"))
                style = Math::RunStyle::Bold;
            else if (name == QLatin1String("mathit"))
                style = Math::RunStyle::Italic;
            else if (name == QLatin1String("boldsymbol"))
                style = Math::RunStyle::BoldItalic;
            add(Node::run(readRawText(start), style));
            return;
        }
        const BoxCommand* box = findByName(kBoxCommands, name);
        const BoxCommand* phantom = findByName(kPhantomCommands, name);
        if (box || phantom || name == QLatin1String("box")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(box ? Kind::BorderBox : phantom ? Kind::Phant : Kind::Box);
            setOptions(node, QLatin1String(box ? box->props : phantom ? phantom->props : ""));
            readOptions(node, start);
            node.arg("e")->nodes = readBraced(shown);
            add(std::move(node));
            return;
        }
        fail(start, FormulaTexts::unknownCommand.arg(shown));
    }

    // name,name=value,...: a name alone is on.
    static void setOptions(Node& node, const QString& list)
    {
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int equals = item.indexOf(QLatin1Char('='));
            const QString name = (equals < 0 ? item : item.left(equals)).trimmed();
            const QString value = equals < 0 ? QStringLiteral("1") : item.mid(equals + 1).trimmed();
            const QByteArray key = name.toLatin1();
            if (value.isEmpty()) {
                // "name=": the property is not set at all.
                node.props.erase(
                    std::remove_if(node.props.begin(), node.props.end(),
                                   [&key](const Math::Prop& p) { return p.name == key; }),
                    node.props.end());
            } else {
                node.setProp(key, value);
            }
        }
    }

    // [name=value,...] after a command: properties no command of its own says.
    void readOptions(Node& node, int commandAt)
    {
        skipSpaces();
        if (atEnd() || peek() != QLatin1Char('['))
            return;
        const int open = m_pos;
        const int close = m_s.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            fail(open, FormulaTexts::unclosedOptions);
        const QString list = m_s.mid(open + 1, close - open - 1);
        const QStringList known =
            QString::fromLatin1(optionNames(node.kind)).split(QLatin1Char(','));
        int at = open + 1;
        for (const QString& item : list.split(QLatin1Char(','))) {
            const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
            if (!name.isEmpty() && !known.contains(name))
                fail(at, FormulaTexts::unknownOption.arg(
                             name, m_s.mid(commandAt, open - commandAt).trimmed()));
            at += int(item.size()) + 1;
        }
        setOptions(node, list);
        m_pos = close + 1;
    }

    Node parseEnvironment(int start)
    {
        const QString env = readEnvName();
        const MatrixEnv* matrix = findByName(kMatrices, env);
        const bool cases = env == QLatin1String("cases");
        // \begin{array}{lcr}: a matrix whose columns are aligned as the letters say.
        std::vector<QString> columnJc;
        skipSpaces();
        if (env == QLatin1String("array") && !atEnd() && peek() == QLatin1Char('{')) {
            static const MatrixEnv plain = {"matrix", 0, 0};
            matrix = &plain;
            const int lettersAt = m_pos;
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
        brace.setProp("endChr", noChar());
        brace.arg("e")->nodes.push_back(std::move(array));
        return brace;
    }

    const QString& m_s;
    int m_pos = 0;
    int m_depth = 0;
    bool m_bracketStop = false;
    int m_bracketDepth = 0;
};

} // namespace

Result parse(const QString& text)
{
    Result result;
    if (text.size() > maxLength) {
        result.position = maxLength;
        result.error =
            FormulaTexts::errorAt.arg(maxLength + 1).arg(FormulaTexts::tooLong.arg(maxLength));
        return result;
    }
    try {
        Parser parser(text);
        result.formula = parser.run();
    } catch (const ParseError& error) {
        result.formula = Math::Formula();
        result.position = error.position;
        result.error = FormulaTexts::errorAt.arg(error.position + 1).arg(error.message);
    }
    return result;
}

} // namespace LinearNotation
