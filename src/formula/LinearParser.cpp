// Lists, items and their scripts, the arguments of commands, and the entry
// of the linear notation's reader.
#include "formula/LinearParser.h"

#include "formula/FormulaTexts.h"

namespace LinearNotation {

using Math::Kind;
using Math::List;
using Math::Node;
using namespace Tables;

namespace {

// Signs that end the operand of a sum or an integral.
bool endsNaryOperand(const Node& node)
{
    // A sign with a script is no longer a plain run, and a run with normalText set is literal
    // text, so neither ends an operand.
    if (node.kind != Kind::Run || node.normalText || node.text.size() != 1)
        return false;
    // The minus here is U+2212 because signFor has already turned a typed hyphen into it.
    static const QString stops = QStringLiteral("+\u2212=<>\u2264\u2265\u2260\u2248\u00B1\u2213,;");
    return stops.contains(node.text.front());
}

} // namespace

// Each pass reads one line up to a stop. Only the end or a double backslash is accepted there;
// failAtStop throws on the rest, so the loop cannot spin on an unread character.
Math::Formula Parser::run()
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

// A command's name after its backslash, without moving.
QString Parser::commandAt(int at) const
{
    // A lone backslash at the end of the text also gives an empty name.
    if (at >= m_s.size() || m_s.at(at) != QLatin1Char('\\'))
        return {};
    int end = at + 1;
    // Only ASCII letters continue a name, so \frac12 gives "frac" and leaves the digits to be read
    // as arguments.
    while (end < m_s.size() && m_s.at(end).unicode() < 128 && m_s.at(end).isLetter())
        ++end;
    if (end == at + 1 && end < m_s.size())
        ++end; // a one-character command: \{ \, \\ ...
    return m_s.mid(at + 1, end - at - 1);
}

// Where a list stops: the end, a closing brace, a cell or row separator,
// or the commands that close a construct.
bool Parser::atStop()
{
    // This moves m_pos, so after a false result peek() is the first character of an item, which
    // parseItem relies on.
    skipSpaces();
    if (atEnd())
        return true;
    const QChar c = peek();
    if (c == QLatin1Char('}') || c == QLatin1Char('&'))
        return true;
    // Inner pairs are counted in parseItem: in a[1]] the first ] is met at depth 1 and read as a
    // sign, the second at depth 0 and ends the list.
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
void Parser::failAtStop(int openedAt)
{
    // An unclosed construct is reported where it opened, since the end of the text would not show
    // which brace is meant.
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
        // Steps over the four characters of \end so that readEnvName starts at the name; the error
        // still points at the backslash.
        m_pos += 4;
        fail(at, FormulaTexts::endWithoutBegin.arg(readEnvName()));
    }
    if (name == QLatin1String("\\"))
        fail(m_pos, FormulaTexts::ampersandOutside);
    fail(m_pos, FormulaTexts::strayBrace);
}

// Appends to out and leaves m_pos on the stop without judging it. The caller has to check that it
// is the stop it expects, as run and parseGroup do.
void Parser::parseList(List& out)
{
    while (!atStop())
        parseItem(out);
}

// {...}: its content. The caller has checked the brace.
List Parser::parseGroup()
{
    const int open = m_pos;
    DepthGuard guard(*this, open);
    ++m_pos;
    List content;
    // Inside braces a ] is an ordinary sign, even within a bracketed argument. The outer setting
    // comes back once the content is read.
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
void Parser::parseItem(List& out)
{
    const int start = m_pos;
    const QChar c = peek();
    // Scripts are normally taken together with the item before them, so one met here has no base.
    // An empty group supplies one: {}^{2}.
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
                // A script that was not typed stays an empty list: {}^{b}{X} gives an SPre with
                // nothing in sub.
                Node pre = Node::element(Kind::SPre);
                pre.arg("sub")->nodes = std::move(scripts.sub);
                pre.arg("sup")->nodes = std::move(scripts.sup);
                pre.arg("e")->nodes = parseGroup();
                out.push_back(std::move(pre));
            } else {
                // With no braced base after them the scripts sit on an empty base: {}^{2}x becomes
                // a superscript over nothing, followed by x.
                out.push_back(scriptsOn({}, std::move(scripts)));
            }
            return;
        }
        if (scriptFollows()) {
            out.push_back(withScripts(std::move(content), start));
        } else {
            // Without scripts the braces leave no element of their own. The content joins the
            // surrounding list, and {} adds nothing, so callers cannot count on out having grown.
            for (auto& node : content)
                out.push_back(std::move(node));
        }
        return;
    }
    if (c == QLatin1Char('\\')) {
        parseCommand(out);
        return;
    }
    // A script takes the whole number as its base: 12^{2} is 12 squared, not 1 followed by 2
    // squared.
    if (c.isDigit()) {
        out.push_back(scripted(Node::run(readNumber()), start));
        return;
    }
    // Adjacent letters form one run. Greek letters are not word letters here and go through the
    // single-character branch at the end, one node each.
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
    // Counted only while a ] could end the list; atStop compares this depth with zero.
    if (c == QLatin1Char('[') && m_bracketStop)
        ++m_bracketDepth;
    if (c == QLatin1Char(']') && m_bracketStop)
        --m_bracketDepth;
    ++m_pos;
    out.push_back(scripted(Node::run(QString(signFor(c))), start));
}

// Both parseItem and readArgument pass single characters through here, so x^- gets the same minus
// as a-b. A prime is a separate run after its letter, so in f'^{2} the script belongs to the
// prime.
QChar Parser::signFor(QChar c)
{
    if (c == QLatin1Char('-'))
        return QChar(0x2212);
    if (c == QLatin1Char('\''))
        return QChar(0x2032);
    return c;
}

QString Parser::readNumber()
{
    QString number;
    while (!atEnd()) {
        const QChar c = peek();
        // A point or comma belongs to the number only between digits: 3,14 is one run, while in
        // "3, 14" the number ends at 3 and the comma is read as a sign.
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

// Looks past spaces without moving m_pos, so "x ^2" still has a script and nothing is consumed
// when the answer is no.
bool Parser::scriptFollows()
{
    int at = m_pos;
    while (at < m_s.size() && m_s.at(at).isSpace())
        ++at;
    return at < m_s.size() && (m_s.at(at) == QLatin1Char('^') || m_s.at(at) == QLatin1Char('_'));
}

Node Parser::scripted(Node node, int start)
{
    if (!scriptFollows())
        return node;
    List base;
    base.push_back(std::move(node));
    return withScripts(std::move(base), start);
}

// Takes scripts in either order, x_1^2 or x^2_1, but one of each kind at most: x^2^3 throws at the
// second ^.
Parser::Scripts Parser::readScripts()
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

Node Parser::withScripts(List base, int start)
{
    Q_UNUSED(start);
    return scriptsOn(std::move(base), readScripts());
}

// At least one script must have been read: with neither flag set the last branch would build an
// SSub with an empty subscript. Callers check scriptFollows first.
Node Parser::scriptsOn(List base, Scripts scripts)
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
List Parser::readArgument(const QString& after)
{
    skipSpaces();
    // atStop also catches the end and a closing brace, so both "x^" and "{x^}" report the missing
    // argument instead of taking the brace as one.
    if (atStop() || peek() == QLatin1Char('^') || peek() == QLatin1Char('_'))
        fail(m_pos, FormulaTexts::missingArgument.arg(after));
    if (peek() == QLatin1Char('{'))
        return parseGroup();
    List out;
    const QChar c = peek();
    if (c == QLatin1Char('\\')) {
        // Commands can nest without any braces, so the guard in parseGroup alone would not bound
        // the recursion.
        DepthGuard guard(*this, m_pos);
        parseCommand(out, false);
    } else {
        // Exactly one character is taken: x^23 is x with the superscript 2, followed by 3.
        ++m_pos;
        out.push_back(Node::run(QString(signFor(c))));
    }
    return out;
}

// A braced argument that must be there: \frac{a}{b}.
List Parser::readBraced(const QString& after)
{
    skipSpaces();
    // A missing brace is not an error by itself. One character or command will do, as in TeX,
    // where \frac12 is one half.
    if (atEnd() || peek() != QLatin1Char('{'))
        return readArgument(after);
    return parseGroup();
}

// What a function applies to: a group, a bracketed run, or the next item
// (a number with the letters after it: \sin 2x).
List Parser::readOperand()
{
    skipSpaces();
    List e;
    // A function with nothing after it gets an empty operand, not an error.
    if (atStop())
        return e;
    if (peek() == QLatin1Char('{'))
        return parseGroup();
    if (peek() == QLatin1Char('(')) {
        // For (x+1)y the balance goes to 1 at the opening bracket and back to 0 at the closing
        // one, which leaves y outside. An unclosed bracket runs on to the next stop.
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
List Parser::readNaryOperand()
{
    skipSpaces();
    // Braces take the operand whole, so signs inside them do not end it: {a+b} is one operand.
    if (!atEnd() && peek() == QLatin1Char('{'))
        return parseGroup();
    List e;
    while (!atStop()) {
        // The item is parsed before it is judged, then given back by resetting m_pos, so the
        // enclosing list reads the sign again as its own. In "x_i + 1" the operand is x_i; a
        // leading sign leaves it empty.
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

QString Parser::readRawText(int commandAt)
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
        // The backslash is dropped and the next character kept as it is, so an escaped brace does
        // not count towards the depth.
        if (c == QLatin1Char('\\') && !atEnd()) {
            text += m_s.at(m_pos++);
            continue;
        }
        if (c == QLatin1Char('{'))
            ++depth;
        // Inner braces stay in the text: {a{b}c} gives a{b}c, since the first closing brace finds
        // depth 1 and the last finds 0.
        if (c == QLatin1Char('}') && depth-- == 0)
            return text;
        text += c;
    }
    fail(open, FormulaTexts::unclosedText);
}

Result parse(const QString& text)
{
    Result result;
    if (text.size() > maxLength) {
        // The first character past the limit, as a 0-based index; the message counts from 1 and so
        // says 20001.
        result.position = maxLength;
        result.error =
            FormulaTexts::errorAt.arg(maxLength + 1).arg(FormulaTexts::tooLong.arg(maxLength));
        return result;
    }
    try {
        Parser parser(text);
        result.formula = parser.run();
    } catch (const ParseError& error) {
        // A failed parse returns an empty formula together with the error, not the lines read
        // before it.
        result.formula = Math::Formula();
        result.position = error.position;
        result.error = FormulaTexts::errorAt.arg(error.position + 1).arg(error.message);
    }
    return result;
}

} // namespace LinearNotation
