/*
 * Turns the linear, TeX-like notation into the formula model and back. parse checks the length and
 * hands the text to a recursive-descent parser: a list is made of items, and an item that opens a
 * group, a script or a construct reads further lists, with one shared position over the text. The
 * first error is thrown as a ParseError and becomes a numbered message in the result. write goes
 * through the model node by node and looks names up in the same tables for symbols, operators,
 * accents, fences and matrices, so their contents and order affect both directions.
 */
#include "formula/LinearNotation.h"

#include "formula/FormulaTexts.h"

#include <QStringList>

#include <algorithm>
#include <cstring>

namespace LinearNotation {

namespace {

using Math::Kind;
using Math::List;
using Math::Node;

// Pairs a name, written without its backslash except in kFences, with one UTF-16 unit. A character
// beyond 0xFFFF does not fit here.
struct Symbol
{
    const char* name;
    // In kFences 0 stands for no fence at all.
    char16_t ch;
};

// Letters and signs written as commands. Where two commands give one
// character, the first one is written back.
const Symbol kSymbols[] = {
    {"alpha", 0x03B1},
    {"beta", 0x03B2},
    {"gamma", 0x03B3},
    {"delta", 0x03B4},
    {"epsilon", 0x03B5},
    {"varepsilon", 0x03B5},
    {"zeta", 0x03B6},
    {"eta", 0x03B7},
    {"theta", 0x03B8},
    {"vartheta", 0x03D1},
    {"iota", 0x03B9},
    {"kappa", 0x03BA},
    {"lambda", 0x03BB},
    {"mu", 0x03BC},
    {"nu", 0x03BD},
    {"xi", 0x03BE},
    {"pi", 0x03C0},
    {"varpi", 0x03D6},
    {"rho", 0x03C1},
    {"varrho", 0x03F1},
    {"sigma", 0x03C3},
    {"varsigma", 0x03C2},
    {"tau", 0x03C4},
    {"upsilon", 0x03C5},
    {"phi", 0x03C6},
    {"varphi", 0x03D5},
    {"chi", 0x03C7},
    {"psi", 0x03C8},
    {"omega", 0x03C9},
    {"Gamma", 0x0393},
    {"Delta", 0x0394},
    {"Theta", 0x0398},
    {"Lambda", 0x039B},
    {"Xi", 0x039E},
    {"Pi", 0x03A0},
    {"Sigma", 0x03A3},
    {"Upsilon", 0x03A5},
    {"Phi", 0x03A6},
    {"Psi", 0x03A8},
    {"Omega", 0x03A9},
    {"le", 0x2264},
    {"leq", 0x2264},
    {"ge", 0x2265},
    {"geq", 0x2265},
    {"ne", 0x2260},
    {"neq", 0x2260},
    {"approx", 0x2248},
    {"pm", 0x00B1},
    {"mp", 0x2213},
    {"cdot", 0x22C5},
    {"times", 0x00D7},
    {"div", 0x00F7},
    {"infty", 0x221E},
    {"to", 0x2192},
    {"rightarrow", 0x2192},
    {"leftarrow", 0x2190},
    {"Rightarrow", 0x21D2},
    {"Leftarrow", 0x21D0},
    {"Leftrightarrow", 0x21D4},
    {"leftrightarrow", 0x2194},
    {"in", 0x2208},
    {"notin", 0x2209},
    {"ni", 0x220B},
    {"subset", 0x2282},
    {"supset", 0x2283},
    {"subseteq", 0x2286},
    {"supseteq", 0x2287},
    {"cup", 0x222A},
    {"cap", 0x2229},
    {"setminus", 0x2216},
    {"emptyset", 0x2205},
    {"varnothing", 0x2205},
    {"angle", 0x2220},
    {"perp", 0x22A5},
    {"parallel", 0x2225},
    {"degree", 0x00B0},
    {"circ", 0x2218},
    {"equiv", 0x2261},
    {"sim", 0x223C},
    {"simeq", 0x2243},
    {"cong", 0x2245},
    {"propto", 0x221D},
    {"ll", 0x226A},
    {"gg", 0x226B},
    {"forall", 0x2200},
    {"exists", 0x2203},
    {"neg", 0x00AC},
    {"land", 0x2227},
    {"wedge", 0x2227},
    {"lor", 0x2228},
    {"vee", 0x2228},
    {"partial", 0x2202},
    {"nabla", 0x2207},
    {"ldots", 0x2026},
    {"dots", 0x2026},
    {"cdots", 0x22EF},
    {"vdots", 0x22EE},
    {"ddots", 0x22F1},
    {"prime", 0x2032},
    {"triangle", 0x25B3},
    {"square", 0x25A1},
    {"ast", 0x2217},
    {"star", 0x22C6},
    {"bullet", 0x2219},
    {"backslash", 0x005C},
    {"hbar", 0x210F},
    {"ell", 0x2113},
    {"Re", 0x211C},
    {"Im", 0x2111},
    {"aleph", 0x2135},
    {"uparrow", 0x2191},
    {"downarrow", 0x2193},
    {"mid", 0x2223},
    {"quad", 0x2003},
    {"qquad", 0x2001},
    {"langle", 0x27E8},
    {"rangle", 0x27E9},
    {"lfloor", 0x230A},
    {"rfloor", 0x230B},
    {"lceil", 0x2308},
    {"rceil", 0x2309},
};

// Signs typed as one character after a backslash.
const Symbol kShortSymbols[] = {
    {"{", '{'}, {"}", '}'}, {"|", 0x2016}, {"&", '&'},    {"%", '%'},    {"#", '#'},    {"_", '_'},
    {"$", '$'}, {"^", '^'}, {",", 0x2009}, {":", 0x205F}, {";", 0x2004}, {" ", 0x00A0},
};

// A large operator: the sign, and where its limits go when the formula is read.
struct Nary
{
    const char* name;
    char16_t ch;
    bool under; // limits under and over the sign rather than beside it
};

// The integrals have their limits beside the sign; the sums, products and big set and logic signs
// have them under and over it.
const Nary kNary[] = {
    {"sum", 0x2211, true},    {"prod", 0x220F, true},   {"coprod", 0x2210, true},
    {"int", 0x222B, false},   {"iint", 0x222C, false},  {"iiint", 0x222D, false},
    {"oint", 0x222E, false},  {"oiint", 0x222F, false}, {"bigcup", 0x22C3, true},
    {"bigcap", 0x22C2, true}, {"bigvee", 0x22C1, true}, {"bigwedge", 0x22C0, true},
};

// Names that are read as functions with an operand. The writer checks the same list to choose
// between \name and \operatorname{name}.
const char* const kFunctions[] = {
    "sin",    "cos",    "tan",    "tg",    "cot",    "ctg",    "sec",  "csc",  "cosec",
    "arcsin", "arccos", "arctan", "arctg", "arcctg", "arccot", "sinh", "cosh", "tanh",
    "coth",   "sh",     "ch",     "th",    "cth",    "ln",     "lg",   "log",  "exp",
    "det",    "deg",    "dim",    "gcd",   "arg",    "ker",    "hom",  "sgn",
};

// Functions whose subscript goes under the name (lim over x -> 0).
const char* const kLimitFunctions[] = {"lim", "max", "min", "sup", "inf", "limsup", "liminf"};

// When writing, the first entry with the character is used, so 0x20D7 comes back as \vec and
// 0x0302 as \hat, even if the input said \overrightarrow or \widehat.
const Symbol kAccents[] = {
    {"vec", 0x20D7},   {"overrightarrow", 0x20D7}, {"hat", 0x0302},   {"widehat", 0x0302},
    {"dot", 0x0307},   {"ddot", 0x0308},           {"tilde", 0x0303}, {"widetilde", 0x0303},
    {"bar", 0x0305},   {"check", 0x030C},          {"acute", 0x0301}, {"grave", 0x0300},
    {"breve", 0x0306}, {"overleftarrow", 0x20D6},
};

// Brackets after \left, \middle and \right; a dot is "none".
const Symbol kFences[] = {
    {"(", '('},           {")", ')'},           {"[", '['},           {"]", ']'},
    {"\\{", '{'},         {"\\}", '}'},         {"|", '|'},           {"\\|", 0x2016},
    {"\\langle", 0x27E8}, {"\\rangle", 0x27E9}, {"\\lfloor", 0x230A}, {"\\rfloor", 0x230B},
    {"\\lceil", 0x2308},  {"\\rceil", 0x2309},  {"/", '/'},           {".", 0},
};

// A matrix environment and the brackets it implies. Two zeros mean that the matrix stands without
// brackets.
struct MatrixEnv
{
    const char* name;
    char16_t open;
    char16_t close;
};

// The names differ by case alone in places: bmatrix has square brackets and Bmatrix curly ones.
const MatrixEnv kMatrices[] = {
    {"matrix", 0, 0},      {"pmatrix", '(', ')'}, {"bmatrix", '[', ']'},
    {"Bmatrix", '{', '}'}, {"vmatrix", '|', '|'}, {"Vmatrix", 0x2016, 0x2016},
};

// Looks a name up by exact, case-sensitive comparison, so gamma and Gamma are two entries. Works
// for each table whose entries have a name field. The pointer leads into the table itself and
// stays valid; null means that the name is not there.
template <typename T, std::size_t N> const T* findByName(const T (&table)[N], const QString& name)
{
    for (const auto& entry : table) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

// The same exact comparison for the tables that are plain lists of names.
template <std::size_t N> bool contains(const char* const (&table)[N], const QString& name)
{
    return std::any_of(std::begin(table), std::end(table),
                       [&name](const char* entry) { return name == QLatin1String(entry); });
}

// The Greek and Coptic block of Unicode, 0x0370 to 0x03FF.
bool isGreek(QChar ch)
{
    return ch.unicode() >= 0x0370 && ch.unicode() <= 0x03FF;
}

// Letters that are gathered into one run. Greek ones are left out, so parseItem makes a run of its
// own for each typed Greek letter, as it does for \alpha.
bool isWordLetter(QChar ch)
{
    return ch.isLetter() && !isGreek(ch);
}

// A string of one zero character. It says that there is no bracket here, which differs from an
// unset property, where the default bracket applies.
QString noChar()
{
    return QString(QChar(0));
}

// Signs that end the operand of a sum or an integral.
bool endsNaryOperand(const Node& node)
{
    // Just a bare sign ends the operand. Text such as \text{+} does not, nor does a sign that
    // carries a script, because its node is no longer a Run.
    if (node.kind != Kind::Run || node.normalText || node.text.size() != 1)
        return false;
    // The minus is listed as U+2212 because signFor has already replaced the typed hyphen.
    static const QString stops = QStringLiteral("+\u2212=<>\u2264\u2265\u2260\u2248\u00B1\u2213,;");
    return stops.contains(node.text.front());
}

// Thrown by the parser and caught in parse. The position counts from 0; one is added when the
// message is built.
struct ParseError
{
    int position;
    QString message;
};

// Reads one text once. The methods share m_pos, and each leaves it just after what it has read. A
// list stops in front of a character it does not own, and the method that opened the construct
// checks and consumes that character. On an error a ParseError leaves the parser, which is not
// used again.
class Parser
{
public:
    // Keeps a reference and no copy, so the text must outlive the parser.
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
            // No construct is open at this level, so -1 makes the error point at the stop itself.
            failAtStop(-1);
        }
        // Several lines make the formula a paragraph of its own.
        if (formula.lines.size() > 1)
            formula.paragraph = true;
        // Reported at position 0, since there is no character to blame.
        if (formula.isEmpty())
            throw ParseError{0, FormulaTexts::emptyFormula};
        return formula;
    }

private:
    // Does not return, so the code after a call can rely on the condition that was checked.
    [[noreturn]] void fail(int at, const QString& message) { throw ParseError{at, message}; }

    bool atEnd() const { return m_pos >= m_s.size(); }
    // Gives a null QChar past the end. That character is not a digit, a letter or a space, so a
    // look ahead such as peek(1).isDigit() needs no check of its own.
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
        // An empty result means either that there is no command at this place or that a lone
        // backslash ends the text.
        if (at >= m_s.size() || m_s.at(at) != QLatin1Char('\\'))
            return {};
        int end = at + 1;
        // A name consists of ASCII letters, so a Cyrillic or Greek letter typed right after a
        // command ends it.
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
        // Skips spaces before looking, which is how spaces between items are dropped. After a
        // false result the caller can peek at the first character of an item straight away.
        skipSpaces();
        if (atEnd())
            return true;
        const QChar c = peek();
        // The closing brace and the cell separator are left in place for parseGroup and
        // parseEnvironment.
        if (c == QLatin1Char('}') || c == QLatin1Char('&'))
            return true;
        // A ] stops the list just while the degree of a root is being read, and not when it closes
        // a [ opened within that degree.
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
        // At the end of the text the opening place is more useful than the end, so openedAt is
        // used when it is known.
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
            // The name in the message is read from behind \end, which is 4 characters long. The
            // place is kept first because readEnvName moves m_pos, and that method throws its own
            // error if the braces are missing.
            const int at = m_pos;
            m_pos += 4;
            fail(at, FormulaTexts::endWithoutBegin.arg(readEnvName()));
        }
        if (name == QLatin1String("\\"))
            fail(m_pos, FormulaTexts::ampersandOutside);
        fail(m_pos, FormulaTexts::strayBrace);
    }

    // Counts one level of nesting for as long as it lives, which bounds the recursion and with it
    // the use of the stack. Each method that can lead back to parseList or parseCommand through a
    // group or a construct keeps one on its own stack frame.
    struct DepthGuard
    {
        DepthGuard(Parser& parser, int at) : m_parser(parser)
        {
            // If this throws, the destructor does not run and the count stays one too high. That
            // does no harm, as the parser is given up after an error.
            if (++m_parser.m_depth > maxDepth)
                m_parser.fail(at, FormulaTexts::tooDeep.arg(maxDepth));
        }
        ~DepthGuard() { --m_parser.m_depth; }
        Parser& m_parser;
    };

    // Appends items until a stop and leaves the stop unread. Each item moves m_pos forward or
    // throws, so the loop comes to an end.
    void parseList(List& out)
    {
        while (!atStop())
            parseItem(out);
    }

    // {...}: its content. The caller has checked the brace.
    List parseGroup()
    {
        // Kept for the error, so that an unclosed group is reported at its opening brace.
        const int open = m_pos;
        DepthGuard guard(*this, open);
        ++m_pos;
        List content;
        const bool bracketStop = m_bracketStop;
        // Inside braces a ] is an ordinary sign, so \sqrt[{]}]{x} has ] as its degree. The old
        // state comes back once the group has been read.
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
        // Scripts that follow an atom are consumed together with it, so one met at the start of an
        // item has no base.
        if (c == QLatin1Char('^') || c == QLatin1Char('_'))
            fail(m_pos, FormulaTexts::scriptWithoutBase.arg(c));
        if (c == QLatin1Char('{')) {
            // Braces with a script after them make the whole content the base. Without a script
            // they leave no trace: the nodes of {a+b} go into the list one by one, and {} adds
            // nothing.
            List content = parseGroup();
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
        // The whole number is the base of its script: 12^{2} is twelve squared, unlike a run of
        // letters.
        if (c.isDigit()) {
            out.push_back(scripted(Node::run(readNumber()), start));
            return;
        }
        // Letters typed together become one run, which ends at a space, a digit, a Greek letter or
        // a sign.
        if (isWordLetter(c)) {
            QString letters;
            while (!atEnd() && isWordLetter(peek()))
                letters += m_s.at(m_pos++);
            // A script belongs to the last letter only: ax^{2} is a times x squared.
            if (letters.size() > 1 && scriptFollows()) {
                // For ax^{2} the run a goes out by itself, and x is left to take the script.
                out.push_back(Node::run(letters.left(letters.size() - 1)));
                letters = letters.right(1);
            }
            out.push_back(scripted(Node::run(letters), start));
            return;
        }
        // Brackets are counted in a degree alone. In \sqrt[[n]]{x} the inner [ raises the count to
        // 1, so the first ] is read as a sign and lowers it to 0, and the second one stops the
        // list.
        if (c == QLatin1Char('[') && m_bracketStop)
            ++m_bracketDepth;
        if (c == QLatin1Char(']') && m_bracketStop)
            --m_bracketDepth;
        // One character of another sort, such as an operator, a bracket or a Greek letter.
        ++m_pos;
        out.push_back(scripted(Node::run(QString(signFor(c))), start));
    }

    // A typed hyphen becomes the minus sign and an apostrophe the prime. runText turns both back
    // when the formula is written.
    static QChar signFor(QChar c)
    {
        if (c == QLatin1Char('-'))
            return QChar(0x2212);
        if (c == QLatin1Char('\''))
            return QChar(0x2032);
        return c;
    }

    // Reads digits with points or commas between them. In 2,5 the comma is followed by a digit and
    // stays in the number; in 2, 5 a space follows it, so the number is 2 and the comma becomes an
    // item of its own.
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

    // Looks past spaces without moving m_pos, so a script may stand apart from its base: x ^2 is
    // the same as x^2.
    bool scriptFollows()
    {
        int at = m_pos;
        while (at < m_s.size() && m_s.at(at).isSpace())
            ++at;
        return at < m_s.size() &&
               (m_s.at(at) == QLatin1Char('^') || m_s.at(at) == QLatin1Char('_'));
    }

    // Returns the node as it is, or wraps it as the base if a script follows.
    Node scripted(Node node, int start)
    {
        if (!scriptFollows())
            return node;
        List base;
        base.push_back(std::move(node));
        return withScripts(std::move(base), start);
    }

    // The flags tell an empty script from a missing one: \sum_{} has a subscript with nothing in
    // it, while \sum has none and its lower limit is hidden.
    struct Scripts
    {
        bool hasSub = false;
        bool hasSup = false;
        List sub;
        List sup;
    };

    // Reads scripts in either order, so x_1^2 and x^2_1 give the same result. A second script of
    // the same kind is an error and does not replace the first one, so x^a^b has to be written
    // with braces.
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
            // The sign is named in the message if its argument is missing, so it is taken before
            // m_pos moves on.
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

    // Callers have seen with scriptFollows that there is at least one script; the last branch
    // relies on this and takes the case to be a subscript alone.
    Node withScripts(List base, int start)
    {
        Scripts scripts = readScripts();
        Q_UNUSED(start);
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
        // The base is a list, so a group such as {a+b}^{2} keeps its nodes side by side under e.
        node.arg("e")->nodes = std::move(base);
        return node;
    }

    // The argument of a script or a command: a group, or one character or
    // command.
    List readArgument(const QString& after)
    {
        // Without braces the argument is a single character, even for digits: x^23 is x squared
        // followed by 3.
        skipSpaces();
        if (atStop() || peek() == QLatin1Char('^') || peek() == QLatin1Char('_'))
            fail(m_pos, FormulaTexts::missingArgument.arg(after));
        if (peek() == QLatin1Char('{'))
            return parseGroup();
        List out;
        const QChar c = peek();
        if (c == QLatin1Char('\\')) {
            // Commands can nest without braces, as in \vec\vec\vec a, so this path needs a guard
            // as well as parseGroup.
            DepthGuard guard(*this, m_pos);
            // Scripts after the command are left alone: in x^\alpha_2 the _2 is a subscript of x
            // and not of the alpha.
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
        // Where the brace is missing, one character or command will do: \frac12 is 1 over 2.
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
        // A function may stand without an operand, for example at the end of the formula or before
        // a closing brace.
        if (atStop())
            return e;
        // A braced operand ends with its brace: in \sin{x}y the y is outside.
        if (peek() == QLatin1Char('{'))
            return parseGroup();
        if (peek() == QLatin1Char('(')) {
            // Counts round brackets so that nested ones stay inside: \sin(x(y+1))z takes
            // everything up to the second ), and z is left. A bracket that is not closed simply
            // runs to the next stop.
            int balance = 0;
            while (!atStop()) {
                parseItem(e);
                // The list cannot be empty here, since the first item read is the opening bracket
                // itself.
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
        // After a plain number one more item is read if it starts with a letter: \sin 2x has 2 and
        // x as its operand, while in \sin 2+x it ends at the 2.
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
        // Braces fix the extent: in \sum{a+b}c the operand is a+b, and the sign inside does not
        // end it. The writer uses this form.
        if (!atEnd() && peek() == QLatin1Char('{'))
            return parseGroup();
        List e;
        while (!atStop()) {
            // The place before the item is kept because an item shows what it is after it has been
            // read. In \sum a_i + b the + is read and dropped, m_pos goes back to it, and the
            // caller reads it again as the next item after the sum.
            const int at = m_pos;
            // The item goes into a list of its own, since braces can yield several nodes and a
            // command such as \! none.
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

    // Reads the content of braces as plain text, with its spaces. commandAt is the position of the
    // command, and it hides the method of that name.
    QString readRawText(int commandAt)
    {
        skipSpaces();
        if (atEnd() || peek() != QLatin1Char('{'))
            fail(m_pos,
                 FormulaTexts::missingBrace.arg(m_s.mid(commandAt, m_pos - commandAt).trimmed()));
        const int open = m_pos;
        ++m_pos;
        QString text;
        // Braces inside the text are kept and have to balance: {a{b}c} gives a{b}c.
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_s.at(m_pos++);
            // A backslash makes the next character literal and is dropped itself: {a\}b} gives
            // a}b. escapeRaw does the opposite.
            if (c == QLatin1Char('\\') && !atEnd()) {
                text += m_s.at(m_pos++);
                continue;
            }
            if (c == QLatin1Char('{'))
                ++depth;
            // The count is compared before it is lowered, so the brace met at 0 ends the text,
            // while one that closes an inner brace falls through and is kept.
            if (c == QLatin1Char('}') && depth-- == 0)
                return text;
            text += c;
        }
        fail(open, FormulaTexts::unclosedText);
    }

    // The name runs to the first } and is trimmed, so { cases } is the same as {cases}. Braces do
    // not nest here.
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

    // Tries the table in order and moves m_pos past the fence that matches. The dot gives noChar,
    // so a fence left out on purpose differs from one at its default.
    QString readFence(const QString& command)
    {
        skipSpaces();
        for (const auto& fence : kFences) {
            const QString name = QLatin1String(fence.name);
            if (!lookingAt(name))
                continue;
            // \langle must not be the start of a longer command.
            const int end = m_pos + name.size();
            // The names longer than two characters are commands that end in letters. \{ and \| are
            // exempt, because a letter may follow them at once, as in \left\{a.
            if (name.size() > 2 && end < m_s.size() && m_s.at(end).isLetter())
                continue;
            m_pos = end;
            return fence.ch ? QString(QChar(fence.ch)) : noChar();
        }
        fail(m_pos, FormulaTexts::badDelimiter.arg(command));
    }

    // Goes from the simplest commands to the constructs. Those read their arguments first and then
    // take the scripts after them through add; large operators and functions read their scripts
    // before the operand and so go straight to out. A name that matches nothing is an error.
    void parseCommand(List& out, bool withScriptsAllowed = true)
    {
        // Errors about the whole command point at its backslash.
        const int start = m_pos;
        const QString name = commandAt(m_pos);
        // Past the backslash and the name; the arguments start here.
        m_pos += 1 + name.size();
        const QString shown = QLatin1Char('\\') + name;
        // With scripts not allowed, a following ^ or _ stays unread for the caller in
        // readArgument.
        auto add = [&](Node node) {
            out.push_back(withScriptsAllowed ? scripted(std::move(node), start) : std::move(node));
        };

        // A backslash at the very end of the text has no name.
        if (name.isEmpty())
            fail(start, FormulaTexts::unknownCommand.arg(shown));
        if (const Symbol* symbol = findByName(kShortSymbols, name)) {
            add(Node::run(QString(QChar(symbol->ch))));
            return;
        }
        // Nothing goes to out, so callers of parseItem have to be ready for a list that did not
        // grow.
        if (name == QLatin1String("!"))
            return; // a negative thin space: nothing to keep
        if (const Symbol* symbol = findByName(kSymbols, name)) {
            add(Node::run(QString(QChar(symbol->ch))));
            return;
        }
        // \dfrac and \tfrac set no type and give the same node as \frac.
        if (name == QLatin1String("frac") || name == QLatin1String("dfrac") ||
            name == QLatin1String("tfrac") || name == QLatin1String("sfrac") ||
            name == QLatin1String("lfrac") || name == QLatin1String("binom")) {
            // Lives until the end of this block, so the scripts that add reads count as one level
            // deeper too.
            DepthGuard guard(*this, start);
            Node fraction = Node::element(Kind::F);
            if (name == QLatin1String("sfrac"))
                fraction.setProp("type", QStringLiteral("skw"));
            else if (name == QLatin1String("lfrac"))
                fraction.setProp("type", QStringLiteral("lin"));
            else if (name == QLatin1String("binom"))
                fraction.setProp("type", QStringLiteral("noBar"));
            fraction.arg("num")->nodes = readBraced(shown);
            fraction.arg("den")->nodes = readBraced(shown);
            // \binom{n}{k} is n over k without a bar in a D node. begChr and endChr stay unset,
            // which means the default round brackets.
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
                // The degree may contain another root with a degree. Saving both fields lets the
                // outer list go on to its own ] after the inner one has reset them.
                const bool bracketStop = m_bracketStop;
                const int bracketDepth = m_bracketDepth;
                m_bracketStop = true;
                m_bracketDepth = 0;
                parseList(root.arg("deg")->nodes);
                m_bracketStop = bracketStop;
                m_bracketDepth = bracketDepth;
                // The list can also stop at }, & or the end of the text, and then the bracket was
                // not closed.
                if (atEnd() || peek() != QLatin1Char(']'))
                    failAtStop(start);
                ++m_pos;
            }
            // \sqrt[]{x} is treated like \sqrt{x}.
            if (root.nodesOf("deg").empty())
                root.setProp("degHide", QStringLiteral("1"));
            root.arg("e")->nodes = readBraced(shown);
            add(std::move(root));
            return;
        }
        if (const Nary* nary = findByName(kNary, name)) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::Nary);
            node.setProp("chr", QString(QChar(nary->ch)));
            node.setProp("limLoc",
                         nary->under ? QStringLiteral("undOvr") : QStringLiteral("subSup"));
            // The limits have to be read before the operand, since they stand directly after the
            // sign.
            Scripts scripts = readScripts();
            // A hidden limit is one that was not written; an empty _{} is kept as an empty place.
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
            // \operatorname takes its name from braces, while the other functions are called by
            // the name of their command.
            const QString fname = name == QLatin1String("operatorname") ? readRawText(start) : name;
            List fName;
            // In \lim_{x} the script goes under the name in a LimLow node. When ^ comes first,
            // nothing is done here, and the name takes its scripts at the side below.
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
            // The ordinary case, as in \sin^{2} x: the script belongs to the name, not to the
            // operand.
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
            // The parts are added one by one in the loop, so the node must not start with an
            // argument.
            node.args.clear();
            const QString open = readFence(shown);
            QString separator;
            // Each turn reads one part. \left( a \middle| b \right) goes round twice and gives two
            // e arguments.
            for (;;) {
                List& e = node.addArg("e");
                parseList(e);
                const QString stop = atEnd() ? QString() : commandAt(m_pos);
                if (stop == QLatin1String("middle")) {
                    m_pos += 7;
                    // One separator serves the whole node, so the last \middle decides it.
                    separator = readFence(QStringLiteral("\\middle"));
                    continue;
                }
                if (stop == QLatin1String("right")) {
                    m_pos += 6;
                    break;
                }
                // Reported at \left, which is the half of the pair that is there.
                if (atEnd())
                    fail(start, FormulaTexts::leftWithoutRight);
                failAtStop(start);
            }
            const QString close = readFence(QStringLiteral("\\right"));
            // Fences are stored where they differ from the default, so \left( a \right) carries no
            // properties.
            if (open != Math::Defaults::begChr)
                node.setProp("begChr", open);
            if (close != Math::Defaults::endChr)
                node.setProp("endChr", close);
            // A typed | is taken as the default separator and left unset.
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
        if (const Symbol* accent = findByName(kAccents, name)) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::Acc);
            node.setProp("chr", QString(QChar(accent->ch)));
            // The argument need not be in braces: \vec a puts the arrow over a.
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
        if (name == QLatin1String("overbrace") || name == QLatin1String("underbrace")) {
            DepthGuard guard(*this, start);
            const bool over = name == QLatin1String("overbrace");
            Node brace = Node::element(Kind::GroupChr);
            if (over) {
                brace.setProp("chr", QStringLiteral("\u23DE"));
                brace.setProp("pos", QStringLiteral("top"));
                brace.setProp("vertJc", QStringLiteral("bot"));
            }
            brace.arg("e")->nodes = readArgument(shown);
            skipSpaces();
            const QChar script = over ? QLatin1Char('^') : QLatin1Char('_');
            if (!atEnd() && peek() == script) {
                ++m_pos;
                Node limit = Node::element(over ? Kind::LimUpp : Kind::LimLow);
                // The brace with its content becomes the base of the limit node, and the label its
                // lim.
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
            // Raw text keeps its spaces, which the formula proper would drop.
            add(Node::normal(readRawText(start)));
            return;
        }
        if (name == QLatin1String("mathrm") || name == QLatin1String("mathbf") ||
            name == QLatin1String("mathit") || name == QLatin1String("boldsymbol")) {
            // Plain is set outright for \mathrm and is not the same as Auto, the style of a run
            // without such a command.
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
        if (name == QLatin1String("boxed")) {
            DepthGuard guard(*this, start);
            Node node = Node::element(Kind::BorderBox);
            node.arg("e")->nodes = readBraced(shown);
            add(std::move(node));
            return;
        }
        fail(start, FormulaTexts::unknownCommand.arg(shown));
    }

    // Reads the rows of an environment up to its \end. A matrix becomes an M node, placed in a D
    // node if the name implies brackets; the other names become an EqArr, and cases adds a left
    // brace around it. start is the place of \begin, where errors about the environment point.
    Node parseEnvironment(int start)
    {
        const QString env = readEnvName();
        const MatrixEnv* matrix = findByName(kMatrices, env);
        const bool cases = env == QLatin1String("cases");
        const bool aligned = env == QLatin1String("aligned") || env == QLatin1String("align*") ||
                             env == QLatin1String("array");
        if (!matrix && !cases && !aligned)
            fail(start, FormulaTexts::unknownEnvironment.arg(env));
        // Rows of cells; in a system the & stays in the row as its alignment mark.
        std::vector<std::vector<List>> rows(1);
        rows.back().emplace_back();
        for (;;) {
            parseList(rows.back().back());
            if (atEnd())
                fail(start, FormulaTexts::beginWithoutEnd.arg(env));
            // In a matrix & starts the next cell. In a system it becomes a run in the same cell,
            // so a row there has a single cell.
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
                // A wrong name is reported at \end and not at \begin.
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
        // By now there is at least one row, and each row has at least one cell.
        if (matrix) {
            std::size_t columns = 0;
            for (const auto& row : rows)
                columns = std::max(columns, row.size());
            Node m = Node::element(Kind::M);
            for (auto& row : rows) {
                // The cells of an M node lie in one flat list, row after row. With rows of 3 and 2
                // cells the second gets an empty third one, and m.rows becomes 3, 3.
                row.resize(columns);
                for (auto& cell : row)
                    m.args.push_back({"e", std::move(cell)});
                m.rows.push_back(int(columns));
            }
            if (!matrix->open && !matrix->close)
                return m;
            Node brackets = Node::element(Kind::D);
            // Round brackets are the default, so pmatrix sets neither property.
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
        // No closing bracket has to be said with noChar: without the property the default one
        // would be drawn.
        brace.setProp("endChr", noChar());
        brace.arg("e")->nodes.push_back(std::move(array));
        return brace;
    }

    // Refers to the caller's text.
    const QString& m_s;
    // Index of the next unread character. It grows as items are read and goes back in
    // readNaryOperand alone.
    int m_pos = 0;
    // Open levels of nesting, raised and lowered by DepthGuard.
    int m_depth = 0;
    // True while the degree of a root is read outside inner braces, when a ] ends the list.
    bool m_bracketStop = false;
    // Number of [ open inside that degree. It changes while m_bracketStop is set.
    int m_bracketDepth = 0;
};

// ---- writing ----

QString commandFor(char16_t ch)
{
    // The first entry wins, so U+2264 is written as \le even if \leq was typed. An empty result
    // means that the table has no name for the character.
    for (const auto& symbol : kSymbols) {
        if (symbol.ch == ch)
            return QLatin1Char('\\') + QLatin1String(symbol.name);
    }
    return {};
}

// Puts a backslash before braces and backslashes, so that readRawText gives back the same text:
// a}b becomes a\}b.
QString escapeRaw(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Accepts both spellings of no bracket, an empty value and the zero character.
bool isNone(const QString& chr)
{
    return chr.isEmpty() || chr == noChar();
}

// Writes the model as notation. It has no fields, so the output depends on the nodes alone. list
// and node call each other down the tree, and arguments mostly go into braces, so that they read
// back with the same extent.
class Writer
{
public:
    // Joins the nodes of a list. A relation asks for a space before itself and, through spaceNext,
    // before its successor, which gives a = b.
    QString list(const List& nodes)
    {
        QString out;
        bool spaceNext = false;
        for (const auto& node : nodes) {
            const bool relation = isRelation(node);
            append(out, this->node(node), relation || spaceNext);
            spaceNext = relation;
        }
        return out;
    }

private:
    // Pieces are joined without a space unless one is needed to keep them
    // apart (two letter runs, a command followed by a letter, a number and a
    // comma that are not one number); relations stand between spaces.
    static void append(QString& out, const QString& piece, bool spaced)
    {
        // A node that writes nothing must not leave a space behind either.
        if (piece.isEmpty())
            return;
        if (!out.isEmpty()) {
            const QChar last = out.back();
            const QChar first = piece.front();
            // Two runs ab and c would read back as one run abc, and \alpha with a following x as
            // an unknown command.
            bool space = spaced || (last.isLetterOrNumber() && first.isLetterOrNumber());
            if (!space && last.isLetter() && first.isLetter()) {
                // A command name ends the text: \alpha x.
                int at = out.size() - 1;
                while (at >= 0 && out.at(at).isLetter() && out.at(at).unicode() < 128)
                    --at;
                space = at >= 0 && out.at(at) == QLatin1Char('\\');
            }
            // The digit 2 and a separate comma are written as 2 , and a comma before a digit also
            // gets a space. Without these spaces 2, the comma and 5 would read back as the single
            // number 2,5.
            if (!space && last.isDigit() &&
                (first == QLatin1Char(',') || first == QLatin1Char('.')))
                space = true;
            if (!space && (last == QLatin1Char(',') || last == QLatin1Char('.')) && first.isDigit())
                space = true;
            if (space)
                out += QLatin1Char(' ');
        }
        out += piece;
    }

    static bool isRelation(const Node& node)
    {
        // A sign with a script, or one inside \text, is not set off with spaces.
        if (node.kind != Kind::Run || node.normalText || node.text.size() != 1)
            return false;
        static const QString relations = QStringLiteral(
            "=<>\u2264\u2265\u2260\u2248\u2192\u2190\u21D2\u21D0\u21D4\u2194\u2208\u2209"
            "\u2282\u2283\u2286\u2287\u2261\u223C\u2243\u2245\u221D\u226A\u226B\u22A5"
            "\u2225");
        return relations.contains(node.text.front());
    }

    // Writes the characters of an ordinary run so that they read back as the same characters:
    // special signs are escaped, and characters with a command in the table get that command.
    QString runText(const QString& text)
    {
        QString out;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            QString piece;
            // The reverse of signFor.
            if (code == 0x2212) {
                piece = QStringLiteral("-");
            } else if (code == 0x2032) {
                piece = QStringLiteral("'");
            } else if (code == '{' || code == '}' || code == '&' || code == '%' || code == '#' ||
                       code == '_' || code == '$' || code == '^') {
                piece = QLatin1Char('\\') + c;
            } else if (code == '\\') {
                piece = QStringLiteral("\\backslash");
            } else if (code == 0x2016) {
                piece = QStringLiteral("\\|");
            } else if (code == 0x2009) {
                piece = QStringLiteral("\\,");
            } else if (code == 0x205F) {
                piece = QStringLiteral("\\:");
            } else if (code == 0x2004) {
                piece = QStringLiteral("\\;");
            } else if (code == 0x00A0) {
                piece = QStringLiteral("\\ ");
            } else if (code == ' ') {
                continue; // spaces between signs mean nothing in the notation
            } else {
                // ASCII characters are not looked up in the table. A character without a command,
                // such as a Cyrillic letter, is written as itself.
                piece = code >= 0x80 ? commandFor(code) : QString();
                if (piece.isEmpty())
                    piece = QString(c);
            }
            // Within one run the pieces stay together; only a command needs a
            // space before a letter that follows it.
            if (!out.isEmpty() && out.back().isLetter() && piece.front().isLetter()) {
                // Walks back over the letters at the end to see whether a backslash stands before
                // them. After \alpha a following x gets a space; after ab a following c does not,
                // and the run stays whole.
                int at = out.size() - 1;
                while (at >= 0 && out.at(at).isLetter() && out.at(at).unicode() < 128)
                    --at;
                if (at >= 0 && out.at(at) == QLatin1Char('\\'))
                    out += QLatin1Char(' ');
            }
            out += piece;
        }
        return out;
    }

    QString run(const Node& node)
    {
        // Text comes before style: a text run is written as \text whatever its style is.
        if (node.normalText)
            return QStringLiteral("\\text{") + escapeRaw(node.text) + QLatin1Char('}');
        switch (node.style) {
        case Math::RunStyle::Plain:
            return QStringLiteral("\\mathrm{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::Bold:
            return QStringLiteral("\\mathbf{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::Italic:
            return QStringLiteral("\\mathit{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::BoldItalic:
            return QStringLiteral("\\boldsymbol{") + escapeRaw(node.text) + QLatin1Char('}');
        // An automatic style needs no command around it, so the characters are written as formula
        // signs.
        case Math::RunStyle::Auto:
            break;
        }
        return runText(node.text);
    }

    QString braced(const List& nodes) { return QLatin1Char('{') + list(nodes) + QLatin1Char('}'); }

    // A base of a script: one simple atom as it is, anything else in braces.
    QString base(const List& nodes)
    {
        // Styled and text runs go into braces along with their command.
        if (nodes.size() == 1 && nodes.front().kind == Kind::Run &&
            nodes.front().style == Math::RunStyle::Auto && !nodes.front().normalText) {
            const QString& text = nodes.front().text;
            bool number = !text.isEmpty();
            for (const QChar c : text)
                number = number && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','));
            // x and 12,5 can stand bare before a script. A run ab needs braces, because ab^{2}
            // would give the script to b alone.
            if (text.size() == 1 || (number && text.front().isDigit() && text.back().isDigit()))
                return run(nodes.front());
        }
        return braced(nodes);
    }

    // True for a D node with one part that holds exactly one node of the kind asked for. Such
    // brackets may have a shorter form, such as pmatrix, cases or \binom.
    static bool isFenceOnly(const Node& node, Kind inner)
    {
        return node.kind == Kind::D && node.args.size() == 1 && node.args[0].nodes.size() == 1 &&
               node.args[0].nodes[0].kind == inner;
    }

    QString fence(const QString& chr)
    {
        // The dot is the notation for a missing fence.
        if (isNone(chr))
            return QStringLiteral(".");
        for (const auto& fence : kFences) {
            if (fence.ch == chr.front().unicode())
                return QLatin1String(fence.name);
        }
        if (chr == Math::Defaults::sepChr)
            return QStringLiteral("|");
        return QStringLiteral("|");
    }

    QString matrix(const Node& m, const char* env)
    {
        QString out = QStringLiteral("\\begin{") + QLatin1String(env) + QLatin1Char('}');
        // Runs on through the flat list of cells and does not start again with each row. With rows
        // of 2 and 2 the second row begins at cell 2.
        std::size_t cell = 0;
        for (std::size_t row = 0; row < m.rows.size(); ++row) {
            // Rows are separated and not terminated, so nothing stands between the last row and
            // \end.
            if (row)
                out += QStringLiteral(" \\\\ ");
            else
                out += QLatin1Char(' ');
            // The second condition keeps the index inside args if the row counts promise more
            // cells than there are.
            for (int column = 0; column < m.rows[row] && cell < m.args.size(); ++column) {
                if (column)
                    out += QStringLiteral(" & ");
                out += list(m.args[cell++].nodes);
            }
        }
        return out + QStringLiteral(" \\end{") + QLatin1String(env) + QLatin1Char('}');
    }

    // Writes an equation array, one argument to a row.
    QString rows(const Node& array, const char* env)
    {
        QString out = QStringLiteral("\\begin{") + QLatin1String(env) + QStringLiteral("} ");
        for (std::size_t row = 0; row < array.args.size(); ++row) {
            if (row)
                out += QStringLiteral(" \\\\ ");
            out += list(array.args[row].nodes);
        }
        return out + QStringLiteral(" \\end{") + QLatin1String(env) + QLatin1Char('}');
    }

    QString function(const Node& func)
    {
        const List& fName = func.nodesOf("fName");
        // The operand goes into braces even when it is one letter, so it reads back with the same
        // extent, whatever comes after it.
        const QString operand = braced(func.nodesOf("e"));
        // Gives the text of a name that is one run and not \text, or an empty string for a name
        // built in another way.
        auto simpleName = [](const List& nodes) -> QString {
            if (nodes.size() == 1 && nodes.front().kind == Kind::Run && !nodes.front().normalText)
                return nodes.front().text;
            return {};
        };
        if (fName.size() == 1) {
            const Node& head = fName.front();
            const QString name = simpleName(fName);
            if (!name.isEmpty()) {
                // Names in the tables have a command of their own; another name needs
                // \operatorname to be read as a function again.
                if (contains(kFunctions, name) || contains(kLimitFunctions, name))
                    return QLatin1Char('\\') + name + operand;
                return QStringLiteral("\\operatorname{") + escapeRaw(name) + QLatin1Char('}') +
                       operand;
            }
            // The form that parseFunction makes from \lim_{x \to 0}, written back with the script
            // right after the name.
            if (head.kind == Kind::LimLow) {
                const QString under = simpleName(head.nodesOf("e"));
                if (contains(kLimitFunctions, under))
                    return QLatin1Char('\\') + under + QStringLiteral("_") +
                           braced(head.nodesOf("lim")) + operand;
            }
            // The scripts stand between name and operand, as in \sin^{2}{x}, which is where the
            // parser looks for them.
            if (head.kind == Kind::SSup || head.kind == Kind::SSub || head.kind == Kind::SSubSup) {
                const QString inner = simpleName(head.nodesOf("e"));
                if (contains(kFunctions, inner) || contains(kLimitFunctions, inner))
                    return QLatin1Char('\\') + inner + scripts(head) + operand;
            }
        }
        // A name of another shape is written as an ordinary list in front of the braced operand.
        return list(fName) + operand;
    }

    // The subscript comes first and the superscript after it; the base is written by the caller.
    QString scripts(const Node& node)
    {
        QString out;
        if (node.kind == Kind::SSub || node.kind == Kind::SSubSup)
            out += QStringLiteral("_") + braced(node.nodesOf("sub"));
        if (node.kind == Kind::SSup || node.kind == Kind::SSubSup)
            out += QStringLiteral("^") + braced(node.nodesOf("sup"));
        return out;
    }

public:
    // Writes one node. The shorter forms are tried before the general ones, and where a property
    // is missing the default from the model is used.
    QString node(const Node& node)
    {
        switch (node.kind) {
        case Kind::Run:
            return run(node);
        case Kind::Raw:
            return {};
        case Kind::F: {
            const QString type = node.prop("type");
            // \binom is not chosen here: it is recognised in the D case by the round brackets
            // around a fraction without a bar.
            const char* command = "\\frac";
            if (type == QLatin1String("skw"))
                command = "\\sfrac";
            else if (type == QLatin1String("lin"))
                command = "\\lfrac";
            return QLatin1String(command) + braced(node.nodesOf("num")) +
                   braced(node.nodesOf("den"));
        }
        case Kind::SSup:
        case Kind::SSub:
        case Kind::SSubSup:
            return base(node.nodesOf("e")) + scripts(node);
        case Kind::Rad:
            // A degree is written when it is there and not hidden.
            if (node.flag("degHide") || node.nodesOf("deg").empty())
                return QStringLiteral("\\sqrt") + braced(node.nodesOf("e"));
            return QStringLiteral("\\sqrt[") + list(node.nodesOf("deg")) + QLatin1Char(']') +
                   braced(node.nodesOf("e"));
        case Kind::Nary: {
            const QString chr = node.prop("chr", Math::Defaults::naryChr);
            QString out = QStringLiteral("\\sum");
            for (const auto& nary : kNary) {
                if (!chr.isEmpty() && nary.ch == chr.front().unicode()) {
                    out = QLatin1Char('\\') + QLatin1String(nary.name);
                    break;
                }
            }
            // A limit that is shown but empty is written as _{} or ^{}, which keeps it from
            // becoming hidden when read again.
            if (!node.flag("subHide"))
                out += QStringLiteral("_") + braced(node.nodesOf("sub"));
            if (!node.flag("supHide"))
                out += QStringLiteral("^") + braced(node.nodesOf("sup"));
            // The braces keep a sign inside the operand from ending it.
            return out + braced(node.nodesOf("e"));
        }
        case Kind::D: {
            const QString open = node.prop("begChr", Math::Defaults::begChr);
            const QString close = node.prop("endChr", Math::Defaults::endChr);
            if (isFenceOnly(node, Kind::M)) {
                // Brackets around a single matrix are compared with each environment: [ and ] give
                // bmatrix. The entry without brackets is passed over, since its open is 0.
                for (const auto& env : kMatrices) {
                    if (env.open && QString(QChar(env.open)) == open &&
                        QString(QChar(env.close)) == close)
                        return matrix(node.args[0].nodes[0], env.name);
                }
            }
            // A left brace, nothing on the right and an equation array inside are what cases reads
            // as.
            if (isFenceOnly(node, Kind::EqArr) && open == QLatin1String("{") && isNone(close))
                return rows(node.args[0].nodes[0], "cases");
            // Round brackets around a fraction of type noBar are written as \binom, with the
            // brackets implied.
            if (isFenceOnly(node, Kind::F) && open == QLatin1String("(") &&
                close == QLatin1String(")") &&
                node.args[0].nodes[0].prop("type") == QLatin1String("noBar")) {
                const Node& f = node.args[0].nodes[0];
                return QStringLiteral("\\binom") + braced(f.nodesOf("num")) +
                       braced(f.nodesOf("den"));
            }
            // The general form, for brackets that have no shorter one.
            QString out = QStringLiteral("\\left") + fence(open);
            const QString separator = QStringLiteral(" \\middle") +
                                      fence(node.prop("sepChr", Math::Defaults::sepChr)) +
                                      QLatin1Char(' ');
            // The first part gets a space when the opening fence ends in a letter: \left\langle x,
            // since \langlex would be another command. The separator brings its own spaces.
            for (std::size_t i = 0; i < node.args.size(); ++i) {
                if (i)
                    out += separator;
                else if (fence(open).back().isLetter())
                    out += QLatin1Char(' ');
                out += list(node.args[i].nodes);
            }
            return out + QStringLiteral(" \\right") + fence(close);
        }
        case Kind::M:
            return matrix(node, "matrix");
        case Kind::EqArr:
            // An array without a brace is written as aligned, whichever of the system names it was
            // read from.
            return rows(node, "aligned");
        case Kind::Func:
            return function(node);
        case Kind::LimLow:
        case Kind::LimUpp: {
            const bool low = node.kind == Kind::LimLow;
            const List& e = node.nodesOf("e");
            if (e.size() == 1 && e.front().kind == Kind::GroupChr &&
                (e.front().prop("pos") == QLatin1String("top")) != low)
                return this->node(e.front()) + (low ? QStringLiteral("_") : QStringLiteral("^")) +
                       braced(node.nodesOf("lim"));
            // The mark goes before the base, in the order in which the parser reads them.
            return (low ? QStringLiteral("\\underset") : QStringLiteral("\\overset")) +
                   braced(node.nodesOf("lim")) + braced(e);
        }
        case Kind::Acc: {
            const QString chr = node.prop("chr", Math::Defaults::accChr);
            QString command = QStringLiteral("\\hat");
            for (const auto& accent : kAccents) {
                if (!chr.isEmpty() && accent.ch == chr.front().unicode()) {
                    command = QLatin1Char('\\') + QLatin1String(accent.name);
                    break;
                }
            }
            return command + braced(node.nodesOf("e"));
        }
        case Kind::Bar:
            // A bar without pos counts as one below.
            return (node.prop("pos") == QLatin1String("top") ? QStringLiteral("\\overline")
                                                             : QStringLiteral("\\underline")) +
                   braced(node.nodesOf("e"));
        case Kind::GroupChr:
            return (node.prop("pos") == QLatin1String("top") ? QStringLiteral("\\overbrace")
                                                             : QStringLiteral("\\underbrace")) +
                   braced(node.nodesOf("e"));
        case Kind::BorderBox:
            return QStringLiteral("\\boxed") + braced(node.nodesOf("e"));
        case Kind::Box:
        case Kind::Phant:
        case Kind::SPre:
            break;
        }
        // For kinds without a command here the contents of the arguments are written one after
        // another, and the construct around them is left out.
        QString out;
        for (const auto& arg : node.args)
            append(out, list(arg.nodes), false);
        return out;
    }
};

} // namespace

// Reads the text and returns either a formula or an error with its place. It does not throw a
// ParseError to the caller.
Result parse(const QString& text)
{
    Result result;
    // Checked before the parser starts, so an overlong text costs no work. The position is that of
    // the first character too many, counted from 0, while the message counts from 1.
    if (text.size() > maxLength) {
        result.position = maxLength;
        result.error =
            FormulaTexts::errorAt.arg(maxLength + 1).arg(FormulaTexts::tooLong.arg(maxLength));
        return result;
    }
    try {
        // The parser refers to text, which lives as long as this call.
        Parser parser(text);
        result.formula = parser.run();
    } catch (const ParseError& error) {
        // Lists read before the error are dropped, so a failed result holds no half of a formula.
        result.formula = Math::Formula();
        result.position = error.position;
        // The message goes in last, so a percent sign that the user typed and the message quotes
        // is not taken for a marker.
        result.error = FormulaTexts::errorAt.arg(error.position + 1).arg(error.message);
    }
    return result;
}

QString write(const Math::List& list)
{
    // A temporary is enough, since the writer keeps no state between lists.
    return Writer().list(list);
}

QString write(const Math::Formula& formula)
{
    // The separator goes between lines and not after the last one, so run reads back the same
    // number of lines.
    QStringList lines;
    for (const auto& line : formula.lines)
        lines << write(line);
    return lines.join(QStringLiteral(" \\\\ "));
}

} // namespace LinearNotation
