/*
 * Builds and searches trees of formula nodes, maps element kinds to names and argument lists, and
 * turns a tree into text or compares two trees. Two constant tables drive it: kNames serves the
 * name lookups in both directions, and kDrawnProps decides which properties the canonical text
 * shows. The text is made by describeNode and describeList calling each other down the tree and
 * appending to one string, with a flag handed down where letters stand upright. Canonical text
 * evens out differences in how a formula was written, while operator== compares every stored field
 * exactly.
 */
#include "formula/MathModel.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cstring>

namespace Math {

namespace {

struct KindName
{
    Kind kind;
    const char* name;
};

// Raw has no row: both lookups fall through to it when nothing matches. A new kind needs a row
// here, or its name is read as unknown.
constexpr std::array<KindName, 20> kNames = {{
    {Kind::Run, "r"},
    {Kind::Acc, "acc"},
    {Kind::Bar, "bar"},
    {Kind::Box, "box"},
    {Kind::BorderBox, "borderBox"},
    {Kind::D, "d"},
    {Kind::EqArr, "eqArr"},
    {Kind::F, "f"},
    {Kind::Func, "func"},
    {Kind::GroupChr, "groupChr"},
    {Kind::LimLow, "limLow"},
    {Kind::LimUpp, "limUpp"},
    {Kind::M, "m"},
    {Kind::Nary, "nary"},
    {Kind::Phant, "phant"},
    {Kind::Rad, "rad"},
    {Kind::SPre, "sPre"},
    {Kind::SSub, "sSub"},
    {Kind::SSubSup, "sSubSup"},
    {Kind::SSup, "sSup"},
}};

// The match is exact and case-sensitive; any other value, an empty one included, counts as off.
bool isOn(const QString& value)
{
    return value == QLatin1String("1") || value == QLatin1String("on") ||
           value == QLatin1String("true");
}

// Properties that change what is drawn, with the value Office Math takes when
// the property is absent.
struct DrawnProp
{
    Kind kind;
    const char* name;
    const char* fallback; // UTF-8
};

// The order of the rows is the order of the properties in canonical text. A fallback of "0" or "1"
// also marks the property as a flag, whose spellings are evened out before the comparison.
const std::array<DrawnProp, 25> kDrawnProps = {{
    {Kind::Acc, "chr", "\u0302"},
    {Kind::Bar, "pos", "bot"},
    {Kind::D, "begChr", "("},
    {Kind::D, "endChr", ")"},
    {Kind::D, "sepChr", "\u2502"},
    {Kind::F, "type", "bar"},
    {Kind::GroupChr, "chr", "\u23DF"},
    {Kind::GroupChr, "pos", "bot"},
    {Kind::Nary, "chr", "\u222B"},
    {Kind::Nary, "subHide", "0"},
    {Kind::Nary, "supHide", "0"},
    {Kind::Rad, "degHide", "0"},
    {Kind::BorderBox, "hideTop", "0"},
    {Kind::BorderBox, "hideBot", "0"},
    {Kind::BorderBox, "hideLeft", "0"},
    {Kind::BorderBox, "hideRight", "0"},
    {Kind::BorderBox, "strikeH", "0"},
    {Kind::BorderBox, "strikeV", "0"},
    {Kind::BorderBox, "strikeBLTR", "0"},
    {Kind::BorderBox, "strikeTLBR", "0"},
    {Kind::Phant, "show", "1"},
    {Kind::Phant, "zeroWid", "0"},
    {Kind::Phant, "zeroAsc", "0"},
    {Kind::Phant, "zeroDesc", "0"},
    {Kind::Phant, "transp", "0"},
}};

// "on" becomes "1" and "off" becomes "0". A value that is neither passes through, so it differs
// from the fallback and stays visible.
QString canonicalFlag(const QString& value)
{
    if (isOn(value))
        return QStringLiteral("1");
    if (value == QLatin1String("0") || value == QLatin1String("off") ||
        value == QLatin1String("false"))
        return QStringLiteral("0");
    return value;
}

// Declared ahead because lists and nodes describe each other; the default for `upright` stands
// here only.
void describeList(const List& list, bool canonical, QString& out, bool upright = false);

// A run's text as the pieces it is drawn as: numbers, words and single signs.
QString atoms(const QString& text)
{
    QStringList pieces;
    QString piece;
    // 1 is a number, 2 a word, 0 a sign. Surrogates count as word characters so that a pair is
    // never split between two pieces.
    auto kind = [](QChar c) {
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            return 1;
        return c.isLetter() || c.isSurrogate() || c.isMark() ? 2 : 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A sign always starts a new piece, even after another sign; otherwise a piece ends where
        // the kind changes. "2x+10" gives "2 x + 10", the same text as separate runs "2", "x", "+"
        // and "10", since describeList also puts a blank between nodes.
        if (!piece.isEmpty() && (kind(c) == 0 || kind(c) != kind(piece.back()))) {
            pieces << piece;
            piece.clear();
        }
        // A minus typed as a hyphen is drawn as the minus sign.
        piece += c == QLatin1Char('-') ? QChar(0x2212) : c;
    }
    if (!piece.isEmpty())
        pieces << piece;
    return pieces.join(QLatin1Char(' '));
}

void describeNode(const Node& node, bool canonical, QString& out, bool upright)
{
    if (node.kind == Kind::Run) {
        // Normal text leaves before the style is looked at, so a style set on such a run does not
        // show.
        if (node.normalText) {
            out += QLatin1Char('"') + node.text + QLatin1Char('"');
            return;
        }
        RunStyle style = canonical ? shownStyle(node) : node.style;
        // In a function's name letters stand upright unless styled otherwise.
        if (canonical && upright && style == RunStyle::Plain)
            style = RunStyle::Auto;
        switch (style) {
        case RunStyle::Plain:
            out += QLatin1String("rm:");
            break;
        case RunStyle::Bold:
            out += QLatin1String("b:");
            break;
        case RunStyle::Italic:
            out += QLatin1String("i:");
            break;
        case RunStyle::BoldItalic:
            out += QLatin1String("bi:");
            break;
        case RunStyle::Auto:
            break;
        }
        // Only unstyled text is split into pieces; "2x" set in bold stays whole as "b:2x".
        out += canonical && style == RunStyle::Auto ? atoms(node.text) : node.text;
        return;
    }
    // Only the first 40 bytes appear, so raw nodes that differ further on read the same here;
    // operator== tells them apart.
    if (node.kind == Kind::Raw) {
        out += QLatin1String("raw<") + QString::fromLatin1(node.raw.left(40)) + QLatin1Char('>');
        return;
    }
    out += QLatin1String(kindName(node.kind));
    QStringList props;
    if (canonical) {
        // Going through the table rather than the node's properties makes their order in the file
        // irrelevant. The hasProp test is needed because an absent property would read as empty
        // and seem to differ from its fallback: without begChr nothing is shown, with an empty one
        // "begChr=" is.
        for (const auto& drawn : kDrawnProps) {
            if (drawn.kind != node.kind || !node.hasProp(drawn.name))
                continue;
            QString value = node.prop(drawn.name);
            value.remove(QChar(0));
            QString fallback = QString::fromUtf8(drawn.fallback);
            if (fallback == QLatin1String("0") || fallback == QLatin1String("1")) {
                value = canonicalFlag(value);
            }
            // A bar typed as a separator is the one drawn between the parts.
            if (node.kind == Kind::D && value == QLatin1String("|") &&
                QByteArray(drawn.name) == "sepChr")
                value = fallback;
            if (value != fallback)
                props << QLatin1String(drawn.name) + QLatin1Char('=') + value;
        }
    } else {
        // Here every property is shown in stored order, defaults and repeats included.
        for (const auto& prop : node.props) {
            QString value = prop.value;
            value.remove(QChar(0)); // Office Math's "no character"
            props << QString::fromLatin1(prop.name) + QLatin1Char('=') + value;
        }
    }
    if (!props.isEmpty())
        out += QLatin1Char('[') + props.join(QLatin1Char(',')) + QLatin1Char(']');
    out += QLatin1Char('(');
    if (node.kind == Kind::M) {
        // The cell index runs on across rows: rows {2, 2} with four arguments give "m(a;b //
        // c;d)". The bound on it keeps row counts larger than the arguments from reading past the
        // end. Cells do not inherit `upright`.
        std::size_t cell = 0;
        for (std::size_t row = 0; row < node.rows.size(); ++row) {
            if (row)
                out += QLatin1String(" // ");
            for (int column = 0; column < node.rows[row] && cell < node.args.size(); ++column) {
                if (column)
                    out += QLatin1Char(';');
                describeList(node.args[cell++].nodes, canonical, out);
            }
        }
    } else {
        for (std::size_t i = 0; i < node.args.size(); ++i) {
            if (i)
                out += QLatin1Char(';');
            const bool name = node.kind == Kind::Func && node.args[i].name == "fName";
            const bool limited = (node.kind == Kind::LimLow || node.kind == Kind::LimUpp) &&
                                 node.args[i].name == "e";
            // Once set, the flag reaches everything below except matrix cells. The base of a limit
            // is upright on its own, while its "lim" part is so only inside a function's name.
            describeList(node.args[i].nodes, canonical, out, upright || name || limited);
        }
    }
    out += QLatin1Char(')');
}

void describeList(const List& list, bool canonical, QString& out, bool upright)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i)
            out += QLatin1Char(' ');
        describeNode(list[i], canonical, out, upright);
    }
}

} // namespace

Node Node::run(const QString& text, RunStyle style)
{
    Node node;
    node.text = text;
    node.style = style;
    return node;
}

Node Node::normal(const QString& text)
{
    Node node;
    node.text = text;
    node.normalText = true;
    return node;
}

// EqArr and M start without arguments, as their number varies; the caller adds them, and for a
// matrix the row counts too.
Node Node::element(Kind kind)
{
    Node node;
    node.kind = kind;
    for (const auto& name : argNames(kind))
        node.args.push_back({name, {}});
    return node;
}

// An empty value that is present is returned as such; only absence gives the fallback. With
// repeated names the first one counts.
QString Node::prop(const char* name, const QString& fallback) const
{
    for (const auto& prop : props) {
        if (prop.name == name)
            return prop.value;
    }
    return fallback;
}

bool Node::hasProp(const char* name) const
{
    return std::any_of(props.begin(), props.end(),
                       [name](const Prop& prop) { return prop.name == name; });
}

// An existing property keeps its place and its asParam form, so only its value changes when the
// formula is written back.
void Node::setProp(const QByteArray& name, const QString& value)
{
    for (auto& prop : props) {
        if (prop.name == name) {
            prop.value = value;
            return;
        }
    }
    props.push_back({name, value, false});
}

// An absent property reads as off, even one whose default is on, such as "show" of Phant.
bool Node::flag(const char* name) const
{
    return isOn(prop(name));
}

// Finds the first argument of that name only; further "e" arguments of an EqArr must be reached
// through args. The pointer goes stale when args grows.
Arg* Node::arg(const char* name)
{
    for (auto& arg : args) {
        if (arg.name == name)
            return &arg;
    }
    return nullptr;
}

const Arg* Node::arg(const char* name) const
{
    for (const auto& arg : args) {
        if (arg.name == name)
            return &arg;
    }
    return nullptr;
}

const List& Node::nodesOf(const char* name) const
{
    // Shared by all calls, so that a missing argument can still be answered with a reference that
    // stays valid.
    static const List empty;
    const Arg* found = arg(name);
    return found ? found->nodes : empty;
}

// Appends even when the name is already there, as equation arrays and matrices need. Use the
// reference before the next argument is added: growth of args may move the lists.
List& Node::addArg(const QByteArray& name)
{
    args.push_back({name, {}});
    return args.back().nodes;
}

// A formula without lines is empty, whatever its picture or kept bytes hold. A line holding one
// run with no text is not empty.
bool Formula::isEmpty() const
{
    return verbatim.isEmpty() &&
           std::all_of(lines.begin(), lines.end(), [](const List& line) { return line.empty(); });
}

RunStyle shownStyle(const Node& run)
{
    // One letter is enough: Plain "12" becomes Auto, but Plain "2x" stays Plain because its x
    // would otherwise turn italic.
    const bool letters =
        std::any_of(run.text.begin(), run.text.end(), [](QChar c) { return c.isLetter(); });
    if (run.style == RunStyle::Italic || (run.style == RunStyle::Plain && !letters))
        return RunStyle::Auto;
    return run.style;
}

const char* kindName(Kind kind)
{
    for (const auto& entry : kNames) {
        if (entry.kind == kind)
            return entry.name;
    }
    return "raw";
}

// "r" comes back as Raw, so a caller must test for a run before asking here, as the reader does.
Kind kindOfName(const QByteArray& name)
{
    for (const auto& entry : kNames) {
        if (entry.kind != Kind::Run && name == entry.name)
            return entry.kind;
    }
    return Kind::Raw;
}

// Node::element creates the arguments in this order, and the reader adds those a file left out.
std::vector<QByteArray> argNames(Kind kind)
{
    switch (kind) {
    case Kind::Acc:
    case Kind::Bar:
    case Kind::Box:
    case Kind::BorderBox:
    case Kind::GroupChr:
    case Kind::Phant:
        return {"e"};
    case Kind::D:
        return {"e"};
    case Kind::EqArr:
    case Kind::M:
        return {};
    case Kind::F:
        return {"num", "den"};
    case Kind::Func:
        return {"fName", "e"};
    case Kind::LimLow:
    case Kind::LimUpp:
        return {"e", "lim"};
    case Kind::Nary:
        return {"sub", "sup", "e"};
    case Kind::Rad:
        return {"deg", "e"};
    case Kind::SPre:
        return {"sub", "sup", "e"};
    case Kind::SSub:
        return {"e", "sub"};
    case Kind::SSubSup:
        return {"e", "sub", "sup"};
    case Kind::SSup:
        return {"e", "sup"};
    case Kind::Run:
    case Kind::Raw:
        break;
    }
    return {};
}

// Tells whether some element takes the name, not whether a given kind does. A name added to
// argNames belongs here too, or the reader keeps that group as bytes and adds an empty argument
// instead.
bool isArgName(const QByteArray& name)
{
    static const char* const names[] = {"e", "num", "den", "sub", "sup", "deg", "fName", "lim"};
    return std::any_of(std::begin(names), std::end(names),
                       [&name](const char* known) { return name == known; });
}

QString describe(const List& list, bool canonical)
{
    QString out;
    describeList(list, canonical, out);
    return out;
}

QString describe(const Formula& formula, bool canonical)
{
    // The bytes are not shown, so all verbatim formulas read alike.
    if (!formula.verbatim.isEmpty())
        return QStringLiteral("verbatim");
    QStringList lines;
    for (const auto& line : formula.lines)
        lines << describe(line, canonical);
    return lines.join(QLatin1String(" \\\\ "));
}

// The written form counts: the same value with and without asParam is unequal.
bool operator==(const Prop& a, const Prop& b)
{
    return a.name == b.name && a.value == b.value && a.asParam == b.asParam;
}

bool operator==(const Arg& a, const Arg& b)
{
    return a.name == b.name && a.nodes == b.nodes;
}

// Kept bytes and run words count as well, so formulas with equal canonical text may still be
// unequal. Arguments compare their nodes through this operator, down the whole tree.
bool operator==(const Node& a, const Node& b)
{
    return a.kind == b.kind && a.text == b.text && a.normalText == b.normalText &&
           a.style == b.style && a.runWords == b.runWords && a.props == b.props &&
           a.extraProps == b.extraProps && a.kept == b.kept && a.args == b.args &&
           a.rows == b.rows && a.raw == b.raw;
}

} // namespace Math
