// The commands of the linear notation: symbols, fractions, roots, sums and
// integrals, functions, bars, text, styles and boxes. Delimiters,
// environments, accents and group characters are in LinearFences.cpp.
#include "formula/LinearParser.h"

#include "formula/FormulaTexts.h"

#include <QStringList>

#include <algorithm>

namespace LinearNotation {

using Math::Kind;
using Math::List;
using Math::Node;
using namespace Tables;

// Reads the command at m_pos and appends its node to out. The name is tried against the
// one-character signs, the symbols and then the constructs, whose parse methods read their
// arguments from where m_pos stands; a name that matches nothing ends in fail. With
// withScriptsAllowed off, add leaves a following ^ or _ unread for the caller, so in x^\alpha_2
// the subscript can still go to x.
void Parser::parseCommand(List& out, bool withScriptsAllowed)
{
    // Errors about the whole command point at its backslash, so the start is kept before m_pos
    // moves.
    const int start = m_pos;
    const QString name = commandAt(m_pos);
    m_pos += 1 + name.size();
    const QString shown = QLatin1Char('\\') + name;
    // Puts a node in out, first wrapping it in the scripts that follow it if they are allowed
    // here.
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
    // The guard of a construct's depth stays up while its scripts are read.
    if (name == QLatin1String("frac") || name == QLatin1String("dfrac") ||
        name == QLatin1String("tfrac") || name == QLatin1String("sfrac") ||
        name == QLatin1String("lfrac") || name == QLatin1String("binom") ||
        name == QLatin1String("stack")) {
        DepthGuard guard(*this, start);
        add(parseFraction(name, shown));
        return;
    }
    if (name == QLatin1String("sqrt")) {
        DepthGuard guard(*this, start);
        add(parseRoot(start, shown));
        return;
    }
    // nary stays null for \bigop, which tells parseNary to read the sign from braces.
    const Nary* nary = findByName(kNary, name);
    if (nary || name == QLatin1String("bigop")) {
        DepthGuard guard(*this, start);
        // Goes to out without add: the scripts of the sign are its limits, and parseNary has read
        // them already.
        out.push_back(parseNary(nary, start, shown));
        return;
    }
    const bool limitFunction = contains(kLimitFunctions, name);
    if (limitFunction || contains(kFunctions, name) || name == QLatin1String("operatorname")) {
        DepthGuard guard(*this, start);
        // Also without add: scripts after the name are read inside parseFunction, ahead of the
        // operand.
        out.push_back(parseFunction(name, limitFunction, start));
        return;
    }
    if (name == QLatin1String("left")) {
        DepthGuard guard(*this, start);
        add(parseDelimiters(start, shown));
        return;
    }
    if (name == QLatin1String("begin")) {
        DepthGuard guard(*this, start);
        add(parseEnvironment(start));
        return;
    }
    const Symbol* accent = findByName(kAccents, name);
    // accent is null for \accent, whose mark comes from its first braces.
    if (accent || name == QLatin1String("accent")) {
        DepthGuard guard(*this, start);
        add(parseAccent(accent, start, shown));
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
        add(parseGroupChar(group, start, shown));
        return;
    }
    if (name == QLatin1String("overset") || name == QLatin1String("underset")) {
        DepthGuard guard(*this, start);
        Node node = Node::element(name == QLatin1String("overset") ? Kind::LimUpp : Kind::LimLow);
        // The first argument is the mark and the second the base: \overset{a}{b} puts a over b.
        node.arg("lim")->nodes = readBraced(shown);
        node.arg("e")->nodes = readBraced(shown);
        add(std::move(node));
        return;
    }
    if (name == QLatin1String("text") || name == QLatin1String("textrm") ||
        name == QLatin1String("mbox")) {
        // The text is taken raw, so letters and signs in it are not read as a formula.
        add(Node::normal(readRawText(start)));
        return;
    }
    if (name == QLatin1String("mathrm") || name == QLatin1String("mathbf") ||
        name == QLatin1String("mathit") || name == QLatin1String("boldsymbol")) {
        // Plain is the style of \mathrm, the one name that the tests below leave alone.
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
    // Both pointers are null for \box, which parseBox then makes a plain box with no properties
    // set beforehand.
    const BoxCommand* box = findByName(kBoxCommands, name);
    const BoxCommand* phantom = findByName(kPhantomCommands, name);
    if (box || phantom || name == QLatin1String("box")) {
        DepthGuard guard(*this, start);
        add(parseBox(box, phantom, start, shown));
        return;
    }
    fail(start, FormulaTexts::unknownCommand.arg(shown));
}

// \frac and its kinds; \binom is a fraction without a bar in brackets.
Node Parser::parseFraction(const QString& name, const QString& shown)
{
    // No type is set for \frac, \dfrac and \tfrac, so the three give the same node.
    Node fraction = Node::element(Kind::F);
    if (name == QLatin1String("sfrac"))
        fraction.setProp("type", QStringLiteral("skw"));
    else if (name == QLatin1String("lfrac"))
        fraction.setProp("type", QStringLiteral("lin"));
    else if (name == QLatin1String("binom") || name == QLatin1String("stack"))
        fraction.setProp("type", QStringLiteral("noBar"));
    fraction.arg("num")->nodes = readBraced(shown);
    fraction.arg("den")->nodes = readBraced(shown);
    // \binom{n}{k} becomes n over k without a bar, inside a D node whose brackets stay at their
    // defaults; \stack returns the bare fraction.
    if (name == QLatin1String("binom")) {
        Node brackets = Node::element(Kind::D);
        brackets.arg("e")->nodes.push_back(std::move(fraction));
        return brackets;
    }
    return fraction;
}

// \sqrt[degree]{x}: a root without a degree hides it.
Node Parser::parseRoot(int start, const QString& shown)
{
    Node root = Node::element(Kind::Rad);
    skipSpaces();
    if (!atEnd() && peek() == QLatin1Char('[')) {
        ++m_pos;
        // The bracket state is saved because a degree can itself hold a root with a degree. After
        // the inner one is read, the outer one must go on looking for its own closing bracket.
        const bool bracketStop = m_bracketStop;
        const int bracketDepth = m_bracketDepth;
        m_bracketStop = true;
        m_bracketDepth = 0;
        parseList(root.arg("deg")->nodes);
        m_bracketStop = bracketStop;
        m_bracketDepth = bracketDepth;
        // parseList can stop at something other than ], and then the degree is not closed.
        if (atEnd() || peek() != QLatin1Char(']'))
            failAtStop(start);
        ++m_pos;
    }
    // An empty \sqrt[]{x} counts as having no degree too.
    if (root.nodesOf("deg").empty())
        root.setProp("degHide", QStringLiteral("1"));
    root.arg("e")->nodes = readBraced(shown);
    return root;
}

// A sum, an integral or any sign as one (\bigop{...}), its limits, and the
// operand up to the next sign between terms.
Node Parser::parseNary(const Nary* nary, int start, const QString& shown)
{
    Node node = Node::element(Kind::Nary);
    // The limits of a \bigop sign go under and over it unless \nolimits follows.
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
    // \limits or \nolimits overrides the placement that comes with the sign; 7 and 9 are the
    // lengths of the two commands with their backslashes.
    if (commandAt(m_pos) == QLatin1String("limits")) {
        m_pos += 7;
        under = true;
    } else if (commandAt(m_pos) == QLatin1String("nolimits")) {
        m_pos += 9;
        under = false;
    }
    node.setProp("limLoc", under ? QStringLiteral("undOvr") : QStringLiteral("subSup"));
    Scripts scripts = readScripts();
    // Hiding goes by the flags and not by whether the lists are empty.
    if (!scripts.hasSub)
        node.setProp("subHide", QStringLiteral("1"));
    if (!scripts.hasSup)
        node.setProp("supHide", QStringLiteral("1"));
    node.arg("sub")->nodes = std::move(scripts.sub);
    node.arg("sup")->nodes = std::move(scripts.sup);
    node.arg("e")->nodes = readNaryOperand();
    return node;
}

// \sin x, \lim_{x \to 0} f, \operatorname{name} x.
Node Parser::parseFunction(const QString& name, bool limitFunction, int start)
{
    const QString fname = name == QLatin1String("operatorname") ? readRawText(start) : name;
    List fName;
    // \lim_{x} puts the script under the name as a LimLow. If the first script is ^, fName stays
    // empty and the name takes its scripts at the side, below.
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
    // Read last, since the scripts stand between the name and the operand.
    func.arg("e")->nodes = readOperand();
    return func;
}

// Boxes with borders, phantoms and plain boxes, each with its options.
Node Parser::parseBox(const BoxCommand* box, const BoxCommand* phantom, int start,
                      const QString& shown)
{
    Node node = Node::element(box ? Kind::BorderBox : phantom ? Kind::Phant : Kind::Box);
    // The properties of the command go in first, so that an option written as name= can still take
    // one away.
    setOptions(node, QLatin1String(box ? box->props : phantom ? phantom->props : ""));
    readOptions(node, start);
    node.arg("e")->nodes = readBraced(shown);
    return node;
}

// name,name=value,...: a name alone is on.
void Parser::setOptions(Node& node, const QString& list)
{
    // For a,b=2,c= this sets a to 1 and b to 2 and removes c. Empty items are skipped, so an empty
    // list changes nothing.
    for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const int equals = item.indexOf(QLatin1Char('='));
        const QString name = (equals < 0 ? item : item.left(equals)).trimmed();
        const QString value = equals < 0 ? QStringLiteral("1") : item.mid(equals + 1).trimmed();
        const QByteArray key = name.toLatin1();
        if (value.isEmpty()) {
            // "name=": the property is not set at all.
            node.props.erase(std::remove_if(node.props.begin(), node.props.end(),
                                            [&key](const Math::Prop& p) { return p.name == key; }),
                             node.props.end());
        } else {
            node.setProp(key, value);
        }
    }
}

// [name=value,...] after a command: properties no command of its own says.
void Parser::readOptions(Node& node, int commandAt)
{
    // commandAt is a position here, the start of the command, and hides the method of that name.
    // Without a [ the node is left as it is.
    skipSpaces();
    if (atEnd() || peek() != QLatin1Char('['))
        return;
    const int open = m_pos;
    // The first ] closes the list, so a value cannot contain one.
    const int close = m_s.indexOf(QLatin1Char(']'), open);
    if (close < 0)
        fail(open, FormulaTexts::unclosedOptions);
    const QString list = m_s.mid(open + 1, close - open - 1);
    const QStringList known = QString::fromLatin1(optionNames(node.kind)).split(QLatin1Char(','));
    // Start of the current item, for the error. With [ at 5 and the items a=1,b the first starts
    // at 6 and the second at 6 + 3 + 1 = 10. The split below keeps empty items so that this count
    // stays right.
    int at = open + 1;
    for (const QString& item : list.split(QLatin1Char(','))) {
        const QString name = item.section(QLatin1Char('='), 0, 0).trimmed();
        if (!name.isEmpty() && !known.contains(name))
            fail(at, FormulaTexts::unknownOption.arg(
                         name, m_s.mid(commandAt, open - commandAt).trimmed()));
        at += int(item.size()) + 1;
    }
    // Set after the names have been checked, so an unknown option fails before a property changes.
    setOptions(node, list);
    m_pos = close + 1;
}

} // namespace LinearNotation
