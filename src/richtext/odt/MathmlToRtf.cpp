/*
 * Turns a MathML tree into RTF math groups by walking it recursively and appending to one byte
 * buffer. convert opens the outer groups and passes the children to Writer::list, which pairs
 * large operators with the element after them and sends the rest to element. That method picks the
 * group for each tag and comes back through arg or children for nested parts. The buffer and the
 * remembered end of the last run are shared by all these methods, so output must be appended
 * strictly in document order.
 */
#include "richtext/odt/MathmlToRtf.h"

#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/XmlTree.h"

namespace MathmlToRtf {

namespace {

// Elements nested deeper are dropped whole. Their callers still close the groups they opened, so
// the braces stay balanced.
constexpr int kMaxDepth = 200;

// Covers products, sums, integrals, the large logic and set signs and the circled operators. Empty
// text gives false, so the result of operatorText can be passed in without a check.
bool isNaryChar(const QString& text)
{
    if (text.size() != 1)
        return false;
    const char16_t c = text.front().unicode();
    return (c >= 0x220F && c <= 0x2211) || (c >= 0x222B && c <= 0x2233) || (c >= 0x22C0 && c <= 0x22C3) ||
           c == 0x2A00 || c == 0x2A01 || c == 0x2A02 || c == 0x2A04 || c == 0x2A06;
}

// Accepts spacing and combining forms. A plain hyphen or arrow counts too, which works because the
// caller asks only about the upper part of an mover.
bool isAccentChar(const QString& text)
{
    if (text.size() != 1)
        return false;
    const char16_t c = text.front().unicode();
    return c == u'^' || c == u'~' || c == 0x00AF || c == 0x02C6 || c == 0x02C7 || c == 0x02D9 ||
           c == 0x02DC || c == 0x2192 || c == 0x20D7 || c == 0x0302 || c == 0x0303 || c == 0x0304 ||
           c == 0x0307 || c == 0x0308 || c == 0x2D9 || c == 0x00A8 || c == 0x2015 || c == u'-';
}

// MathML spells accents with spacing characters, Office Math with the
// combining ones.
QString accentChar(const QString& text)
{
    // The text must not be empty; the caller makes sure of that by asking isAccentChar first.
    // Signs that are already combining fall through to the default unchanged.
    switch (text.front().unicode()) {
    case u'^':
    case 0x02C6:
        return QString(QChar(0x0302));
    case u'~':
    case 0x02DC:
        return QString(QChar(0x0303));
    case 0x00AF:
    case u'-':
    case 0x2015:
        return QString(QChar(0x0305));
    case 0x02D9:
        return QString(QChar(0x0307));
    case 0x00A8:
        return QString(QChar(0x0308));
    case 0x02C7:
        return QString(QChar(0x030C));
    case 0x2192:
        return QString(QChar(0x20D7));
    default:
        return text;
    }
}

// Drops text nodes, such as the blanks between tags, and annotations, so that an index into the
// result is the position of a MathML argument. The pointers lead into the node's own children and
// hold only while the tree is unchanged.
std::vector<const XmlNode*> elements(const XmlNode& node)
{
    std::vector<const XmlNode*> out;
    for (const XmlNode& child : node.children) {
        if (!child.isText() && !child.is(QLatin1String("math:annotation")) &&
            !child.is(QLatin1String("math:annotation-xml")))
            out.push_back(&child);
    }
    return out;
}

// The operator an element is, when it is one (an mo, or an mrow of one mo).
QString operatorText(const XmlNode& node)
{
    if (node.is(QLatin1String("math:mo")))
        return node.allText().trimmed();
    if (node.is(QLatin1String("math:mrow"))) {
        const auto inner = elements(node);
        // Unwraps nested rows as long as each holds a single element. A row with more content is
        // not an operator and gives an empty string.
        if (inner.size() == 1)
            return operatorText(*inner.front());
    }
    return QString();
}

// Collects the output for one formula. Each method leaves the groups it opened closed again.
class Writer
{
public:
    QByteArray out;

    void list(const std::vector<const XmlNode*>& nodes, int depth)
    {
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            // A large operator with limits takes the element after it as its
            // argument, as Office Math's n-ary element holds it.
            const XmlNode& node = *nodes[i];
            // isScripted has to be tested first: it guarantees a first child, which front() needs.
            if (isScripted(node) && isNaryChar(operatorText(*elements(node).front()))) {
                // Only the next sibling becomes the argument: in a sum followed by x, + and 1, x
                // goes inside the n-ary group and the rest follows it. At the end of the row the
                // argument is null and its group stays empty.
                const XmlNode* argument = i + 1 < nodes.size() ? nodes[i + 1] : nullptr;
                nary(node, argument, depth);
                if (argument)
                    ++i;
                continue;
            }
            // A large operator without scripts gets both limits hidden. As the last element it has
            // nothing to take as an argument and is written as an ordinary run.
            if (node.is(QLatin1String("math:mo")) && isNaryChar(operatorText(node)) && i + 1 < nodes.size()) {
                out += "{\\mnary {\\mnaryPr {\\mchr " + RtfText::escape(operatorText(node)) +
                       "}{\\msubHide1}{\\msupHide1}}{\\msub }{\\msup }{\\me ";
                element(*nodes[i + 1], depth + 1);
                out += "}}";
                // Skips the sibling just written as the argument; otherwise it would appear twice.
                ++i;
                continue;
            }
            element(node, depth);
        }
    }

    void children(const XmlNode& node, int depth) { list(elements(node), depth + 1); }

    // Writes one named slot, for example "e" as {\me ...}. A null node still gives the empty
    // group, so the enclosing structure keeps its slots. The blank ends the control word.
    void arg(const char* name, const XmlNode* node, int depth)
    {
        out += "{\\m";
        out += name;
        out += ' ';
        if (node)
            element(*node, depth + 1);
        out += '}';
    }

    // Identifiers, numbers and operators side by side are one run of Office
    // Math ("i=1"), as Word writes them.
    void run(const XmlNode& node, const char* words)
    {
        const QString text = node.allText().simplified();
        // Returns without touching the run state, so an empty element does not split the run
        // around it.
        if (text.isEmpty())
            return;
        // An equal size means nothing was written since the last run's closing brace, so the text
        // can go in just before that brace. The elements i, = and 1 grow {\mr i} into {\mr i=} and
        // then {\mr i=1}. Different style words start a new run.
        if (m_runEnd == out.size() && m_runWords == words) {
            out.insert(out.size() - 1, RtfText::escape(text));
            m_runEnd = out.size();
            return;
        }
        out += "{\\mr ";
        out += words;
        out += RtfText::escape(text);
        out += '}';
        m_runEnd = out.size();
        m_runWords = words;
    }

    // Size of the buffer just after the last run's closing brace; -1 matches no size, so the first
    // run is not merged.
    qsizetype m_runEnd = -1;
    QByteArray m_runWords;

    // Requires at least one child, the base, because callers read it without a further check.
    static bool isScripted(const XmlNode& node)
    {
        return (node.is(QLatin1String("math:munderover")) || node.is(QLatin1String("math:munder")) ||
                node.is(QLatin1String("math:mover")) || node.is(QLatin1String("math:msubsup")) ||
                node.is(QLatin1String("math:msub")) || node.is(QLatin1String("math:msup"))) &&
               !elements(node).empty();
    }

    void nary(const XmlNode& node, const XmlNode* argument, int depth)
    {
        const auto parts = elements(node);
        // The prefixes match munder, munderover and mover, whose limits go above and below the
        // sign. The msub family starts with "math:ms" and gets its limits beside it.
        const bool under = node.name.startsWith(QLatin1String("math:mu")) ||
                           node.name.startsWith(QLatin1String("math:mo"));
        const bool hasLower = node.is(QLatin1String("math:munderover")) || node.is(QLatin1String("math:munder")) ||
                              node.is(QLatin1String("math:msubsup")) || node.is(QLatin1String("math:msub"));
        const bool hasUpper = node.is(QLatin1String("math:munderover")) || node.is(QLatin1String("math:mover")) ||
                              node.is(QLatin1String("math:msubsup")) || node.is(QLatin1String("math:msup"));
        const XmlNode* lower = hasLower && parts.size() > 1 ? parts[1] : nullptr;
        // The upper limit is the third child when there is a lower one, otherwise the second. For
        // an msubsup of an integral, 0 and 1, lower is 0 and upper is 1; for an msup the second
        // child is the upper limit.
        const XmlNode* upper = hasUpper ? (hasLower ? (parts.size() > 2 ? parts[2] : nullptr)
                                                    : (parts.size() > 1 ? parts[1] : nullptr))
                                        : nullptr;
        out += "{\\mnary {\\mnaryPr {\\mchr " + RtfText::escape(operatorText(*parts.front())) + '}';
        out += under ? "{\\mlimLoc undOvr}" : "{\\mlimLoc subSup}";
        // A limit that is absent is hidden in the properties, while its empty group is still
        // written below.
        if (!lower)
            out += "{\\msubHide1}";
        if (!upper)
            out += "{\\msupHide1}";
        out += '}';
        arg("sub", lower, depth);
        arg("sup", upper, depth);
        arg("e", argument, depth);
        out += '}';
    }

    void fenced(const QString& open, const QString& close, const std::vector<const XmlNode*>& items,
                int depth)
    {
        out += "{\\md {\\mdPr {\\mbegChr " + RtfText::escape(open) + "}{\\mendChr " +
               RtfText::escape(close) + "}}";
        // Each item gets its own slot, so a fence around x and y holds two \me groups.
        for (const XmlNode* item : items)
            arg("e", item, depth);
        out += '}';
    }

    void element(const XmlNode& node, int depth)
    {
        if (depth > kMaxDepth)
            return;
        const QLatin1String n = node.name;
        const auto parts = elements(node);
        // Gives null for a missing child, which arg turns into an empty slot, so an incomplete
        // element still yields a complete group.
        const auto part = [&](std::size_t i) { return i < parts.size() ? parts[i] : nullptr; };
        if (n == QLatin1String("math:mi")) {
            const QString variant = node.attr(QLatin1String("mathvariant"));
            run(node, variant == QLatin1String("normal")  ? "\\msty0 "
                      : variant == QLatin1String("bold")  ? "\\msty1 "
                      : variant == QLatin1String("bold-italic") ? "\\msty3 "
                                                                : "");
        } else if (n == QLatin1String("math:mn") || n == QLatin1String("math:mo")) {
            run(node, "");
        } else if (n == QLatin1String("math:mtext") || n == QLatin1String("math:ms")) {
            // These style words differ from those of identifiers and operators, so plain text is
            // not merged into a neighbouring math run.
            run(node, "\\mnor ");
        } else if (n == QLatin1String("math:mfrac")) {
            out += "{\\mf ";
            const QString thickness = node.attr(QLatin1String("linethickness"));
            // A fraction without a line is how MathML writes binomials and similar stacks.
            if (thickness == QLatin1String("0") || thickness == QLatin1String("0pt") ||
                thickness == QLatin1String("0px"))
                out += "{\\mfPr {\\mtype noBar}}";
            arg("num", part(0), depth);
            arg("den", part(1), depth);
            out += '}';
        } else if (n == QLatin1String("math:msqrt")) {
            out += "{\\mrad {\\mradPr {\\mdegHide1}}{\\mdeg }{\\me ";
            // An msqrt may have several children, which form one row under the root, so all are
            // written and not just the first.
            children(node, depth);
            out += "}}";
        } else if (n == QLatin1String("math:mroot")) {
            out += "{\\mrad ";
            // MathML puts the base first and the index second, while the degree is written first
            // here. An mroot of x and 3 gives 3 as \mdeg and x as \me.
            arg("deg", part(1), depth);
            arg("e", part(0), depth);
            out += '}';
        } else if (n == QLatin1String("math:msup") || n == QLatin1String("math:msub")) {
            const bool sup = n == QLatin1String("math:msup");
            out += sup ? "{\\msSup " : "{\\msSub ";
            arg("e", part(0), depth);
            arg(sup ? "sup" : "sub", part(1), depth);
            out += '}';
        } else if (n == QLatin1String("math:msubsup")) {
            out += "{\\msSubSup ";
            arg("e", part(0), depth);
            arg("sub", part(1), depth);
            arg("sup", part(2), depth);
            out += '}';
        } else if (n == QLatin1String("math:mover") && part(1) && isAccentChar(operatorText(*part(1)))) {
            // This branch must stay ahead of the general mover branch, which would turn the accent
            // into a limit above the base.
            const QString chr = accentChar(operatorText(*part(1)));
            out += "{\\macc {\\maccPr {\\mchr " + RtfText::escape(chr) + "}}";
            arg("e", part(0), depth);
            out += '}';
        } else if (n == QLatin1String("math:mover") || n == QLatin1String("math:munder")) {
            const bool over = n == QLatin1String("math:mover");
            out += over ? "{\\mlimUpp " : "{\\mlimLow ";
            arg("e", part(0), depth);
            arg("lim", part(1), depth);
            out += '}';
        } else if (n == QLatin1String("math:munderover")) {
            // There is no single group for both limits here, so the lower-limit group becomes the
            // base of the upper-limit one. The double brace further down closes \mlimLow and the
            // \me around it, before the upper limit is added.
            out += "{\\mlimUpp {\\me {\\mlimLow ";
            arg("e", part(0), depth);
            arg("lim", part(1), depth);
            out += "}}";
            arg("lim", part(2), depth);
            out += '}';
        } else if (n == QLatin1String("math:mfenced")) {
            // Parentheses are the MathML default when the attributes are absent.
            fenced(node.attr(QLatin1String("open"), QStringLiteral("(")),
                   node.attr(QLatin1String("close"), QStringLiteral(")")), parts, depth);
        } else if (n == QLatin1String("math:mtable")) {
            out += "{\\mm ";
            for (const XmlNode* row : parts) {
                out += "{\\mmr ";
                for (const XmlNode* cell : elements(*row)) {
                    out += "{\\me ";
                    // The cell itself has no group of its own beyond \me. Its content goes through
                    // list, so large operators in it still find their argument.
                    children(*cell, depth);
                    out += '}';
                }
                out += '}';
            }
            out += '}';
        } else if (n == QLatin1String("math:mrow") && parts.size() >= 2 &&
                   parts.front()->is(QLatin1String("math:mo")) && parts.back()->is(QLatin1String("math:mo")) &&
                   parts.front()->attr(QLatin1String("fence")) == QLatin1String("true") &&
                   parts.back()->attr(QLatin1String("fence")) == QLatin1String("true")) {
            // A stretching pair of fences around a row: Office Math's delimiter.
            out += "{\\md {\\mdPr {\\mbegChr " + RtfText::escape(operatorText(*parts.front())) +
                   "}{\\mendChr " + RtfText::escape(operatorText(*parts.back())) + "}}{\\me ";
            // Leaves out the two fence operators, which are already in the properties. At least
            // two parts are certain here, so the range is valid, and it is empty for a bare pair.
            list(std::vector<const XmlNode*>(parts.begin() + 1, parts.end() - 1), depth + 1);
            out += "}}";
        } else if (n == QLatin1String("math:semantics")) {
            // The first child is the formula itself; annotations were already removed by elements.
            if (!parts.empty())
                element(*parts.front(), depth + 1);
        } else if (n == QLatin1String("math:mspace") || n == QLatin1String("math:none") ||
                   n == QLatin1String("math:mprescripts")) {
            return;
        } else {
            // mrow, mstyle, mpadded, mphantom, menclose, merror and the rest:
            // their content.
            children(node, depth);
        }
    }
};

} // namespace

// A new Writer for each call keeps runs of separate formulas apart. The name of the given node is
// not checked; only its children are written. The \* lets readers that do not know the destination
// skip it.
QByteArray convert(const XmlNode& math)
{
    Writer writer;
    writer.out = "{\\mmath {\\*\\moMath ";
    writer.children(math, 0);
    writer.out += "}}";
    return writer.out;
}

} // namespace MathmlToRtf
