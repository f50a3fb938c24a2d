/*
 * Turns a formula's RTF group into a whole MathML document in two steps. RtfMathToOmml first makes
 * Office Math text of the group, which is then parsed as an XML tree, and one Writer walks that
 * tree from the top down, appending tags to a single string. Its dispatcher opens a tag by element
 * name, has the arguments written through helpers that come back to the dispatcher, and closes the
 * tag, so the order of the calls is the order of the output. A group that gives no Office Math, or
 * a tree that cannot be parsed, still yields a closed document with an empty row.
 */
#include "richtext/odt/OmmlToMathml.h"

#include "richtext/docx/RtfMathToOmml.h"
#include "richtext/package/XmlEscape.h"
#include "richtext/package/XmlTree.h"

namespace OmmlToMathml {

namespace {

// Counts nested calls of element(), not XML levels: an argument such as m:num is opened by its
// parent and adds nothing. The top elements are at depth 1, so 200 is the last depth written; what
// lies below gives no output, while the tags around it are still closed.
constexpr int kMaxDepth = 200;

QString esc(const QString& text)
{
    return XmlEscape::escape(text);
}

// Reads a value that sits two levels down, such as node / m:fPr / m:type / m:val. The fallback
// covers a missing property group and a missing property as well as a missing attribute, so
// callers pass the value that should hold when nothing is said.
QString prop(const XmlNode& node, const char* pr, const char* name, const QString& fallback)
{
    const XmlNode* props = node.child(QLatin1String(pr));
    const XmlNode* p = props ? props->child(QLatin1String(name)) : nullptr;
    return p ? p->attr(QLatin1String("m:val"), fallback) : fallback;
}

// A property that is not there reads as 0 and is therefore off.
bool flag(const XmlNode& node, const char* pr, const char* name)
{
    const QString v = prop(node, pr, name, QStringLiteral("0"));
    return v == QLatin1String("1") || v == QLatin1String("on") || v == QLatin1String("true");
}

class Writer
{
public:
    QString out;

    void children(const XmlNode& node, int depth)
    {
        for (const XmlNode& c : node.children)
            element(c, depth + 1);
    }

    // The mrow is written even for a null node. MathML tells the parts of mfrac, msup or mroot
    // apart by position, so a missing argument must still fill its place, and an argument of
    // several elements must count as one child. A fraction without m:den, for example, gets an
    // empty second row.
    void row(const XmlNode* node, int depth)
    {
        out += QLatin1String("<mrow>");
        if (node)
            children(*node, depth);
        out += QLatin1String("</mrow>");
    }

    void arg(const XmlNode& node, const char* name, int depth)
    {
        row(node.child(QLatin1String(name)), depth);
    }

    // Empty text writes no element at all, which lets a delimiter with an empty separator put its
    // arguments side by side.
    void mo(const QString& text)
    {
        if (!text.isEmpty())
            out += QLatin1String("<mo>") + esc(text) + QLatin1String("</mo>");
    }

    // A run's text as tokens: digits as numbers, letters as identifiers,
    // the rest as operators.
    void run(const XmlNode& node)
    {
        QString text;
        // A run may hold several m:t pieces. They are joined before being split into tokens, so a
        // number spread over two pieces stays one number.
        for (const XmlNode& c : node.children) {
            if (c.is(QLatin1String("m:t")))
                text += c.allText();
        }
        // Text marked as normal is not math: it goes out whole as mtext, spaces included, while
        // the token loop below drops spaces.
        const XmlNode* rPr = node.child(QLatin1String("m:rPr"));
        if (rPr && rPr->child(QLatin1String("m:nor"))) {
            out += QLatin1String("<mtext>") + esc(text) + QLatin1String("</mtext>");
            return;
        }
        const bool plain = rPr && rPr->child(QLatin1String("m:sty")) &&
                           rPr->child(QLatin1String("m:sty"))->attr(QLatin1String("m:val")) == QLatin1String("p");
        // Each pass takes at least one character, since j starts at i + 1, and i then jumps to the
        // end of the token. "12.5x + y" gives mn 12.5, mi x, mo + and mi y.
        for (qsizetype i = 0; i < text.size();) {
            const QChar c = text.at(i);
            qsizetype j = i + 1;
            if (c.isDigit() || c == u'.') {
                while (j < text.size() && (text.at(j).isDigit() || text.at(j) == u'.'))
                    ++j;
                out += QLatin1String("<mn>") + esc(text.mid(i, j - i)) + QLatin1String("</mn>");
            } else if (c.isLetter()) {
                // With the plain style adjoining letters stay together, so "sin" is one
                // identifier; otherwise it would be three, s, i and n. The normal variant is
                // spelled out because MathML shows an identifier of a single letter in italics by
                // default.
                if (plain) {
                    while (j < text.size() && text.at(j).isLetter())
                        ++j;
                    out += QLatin1String("<mi mathvariant=\"normal\">") + esc(text.mid(i, j - i)) +
                           QLatin1String("</mi>");
                } else {
                    out += QLatin1String("<mi>") + esc(QString(c)) + QLatin1String("</mi>");
                }
            } else if (!c.isSpace()) {
                mo(QString(c));
            }
            i = j;
        }
    }

    // Writes one element and, through arg() and row(), everything below it. Elements with no
    // branch of their own fall to the last one, which writes their children in a row, so the
    // content of an unknown structure is kept even though its layout is not.
    void element(const XmlNode& node, int depth)
    {
        // Text is taken only by run() from m:t, so stray text between elements, such as white
        // space, is ignored here.
        if (node.isText() || depth > kMaxDepth)
            return;
        // Drops the two characters of the prefix "m:", so the names below are compared without it.
        const QString name = node.name.mid(2);
        // Property groups are read by their parent through prop() and flag(); walked as content
        // they would leave empty rows in the formula.
        if (name.endsWith(QLatin1String("Pr")) || name == QLatin1String("ctrlPr"))
            return;
        if (name == QLatin1String("r")) {
            run(node);
        } else if (name == QLatin1String("f")) {
            // A line of zero thickness leaves the two parts stacked, as in a binomial. Every other
            // type, or none, gives the usual fraction with a bar.
            const bool noBar = prop(node, "m:fPr", "m:type", QString()) == QLatin1String("noBar");
            out += noBar ? QLatin1String("<mfrac linethickness=\"0\">") : QLatin1String("<mfrac>");
            arg(node, "m:num", depth);
            arg(node, "m:den", depth);
            out += QLatin1String("</mfrac>");
        } else if (name == QLatin1String("sSup") || name == QLatin1String("sSub")) {
            const bool sup = name == QLatin1String("sSup");
            out += sup ? QLatin1String("<msup>") : QLatin1String("<msub>");
            arg(node, "m:e", depth);
            arg(node, sup ? "m:sup" : "m:sub", depth);
            out += sup ? QLatin1String("</msup>") : QLatin1String("</msub>");
        } else if (name == QLatin1String("sSubSup")) {
            out += QLatin1String("<msubsup>");
            arg(node, "m:e", depth);
            arg(node, "m:sub", depth);
            arg(node, "m:sup", depth);
            out += QLatin1String("</msubsup>");
        } else if (name == QLatin1String("rad")) {
            // A square root takes the radicand alone. With a degree, mroot wants the radicand
            // first and the degree second, so m:e is written before m:deg.
            if (flag(node, "m:radPr", "m:degHide")) {
                out += QLatin1String("<msqrt>");
                arg(node, "m:e", depth);
                out += QLatin1String("</msqrt>");
            } else {
                out += QLatin1String("<mroot>");
                arg(node, "m:e", depth);
                arg(node, "m:deg", depth);
                out += QLatin1String("</mroot>");
            }
        } else if (name == QLatin1String("nary")) {
            const QString chr = prop(node, "m:naryPr", "m:chr", QStringLiteral("\u222B"));
            const bool under = prop(node, "m:naryPr", "m:limLoc", QStringLiteral("undOvr")) == QLatin1String("undOvr");
            const bool noSub = flag(node, "m:naryPr", "m:subHide");
            const bool noSup = flag(node, "m:naryPr", "m:supHide");
            out += QLatin1String("<mrow>");
            // The tag must fit the limits written after it, since MathML reads them by position. A
            // sum with both limits under and over is munderover with the operator, m:sub and
            // m:sup; with m:subHide set it is mover with the operator and m:sup. With both hidden
            // there is no tag, and the operator stands alone in the row.
            const QString tag = noSub && noSup ? QString()
                                : noSub        ? QString(under ? QStringLiteral("mover") : QStringLiteral("msup"))
                                : noSup        ? QString(under ? QStringLiteral("munder") : QStringLiteral("msub"))
                                               : QString(under ? QStringLiteral("munderover") : QStringLiteral("msubsup"));
            if (!tag.isEmpty())
                out += u'<' + tag + u'>';
            mo(chr);
            if (!noSub)
                arg(node, "m:sub", depth);
            if (!noSup)
                arg(node, "m:sup", depth);
            if (!tag.isEmpty())
                out += QLatin1String("</") + tag + u'>';
            arg(node, "m:e", depth);
            out += QLatin1String("</mrow>");
        } else if (name == QLatin1String("d")) {
            out += QLatin1String("<mrow>");
            // Fences are written directly and not through mo(), as they need the attributes that
            // let them grow with their content. With the default characters, two m:e arguments a
            // and b come out as ( a | b ).
            out += QLatin1String("<mo fence=\"true\" stretchy=\"true\">") +
                   esc(prop(node, "m:dPr", "m:begChr", QStringLiteral("("))) + QLatin1String("</mo>");
            const QString separator = prop(node, "m:dPr", "m:sepChr", QStringLiteral("|"));
            bool first = true;
            for (const XmlNode& e : node.children) {
                if (!e.is(QLatin1String("m:e")))
                    continue;
                if (!first)
                    mo(separator);
                row(&e, depth);
                first = false;
            }
            out += QLatin1String("<mo fence=\"true\" stretchy=\"true\">") +
                   esc(prop(node, "m:dPr", "m:endChr", QStringLiteral(")"))) + QLatin1String("</mo>");
            out += QLatin1String("</mrow>");
        } else if (name == QLatin1String("acc") || name == QLatin1String("groupChr") || name == QLatin1String("bar")) {
            const bool accent = name == QLatin1String("acc");
            const char* pr = accent ? "m:accPr" : name == QLatin1String("bar") ? "m:barPr" : "m:groupChrPr";
            const QString chr = accent ? prop(node, pr, "m:chr", QStringLiteral("\u0302"))
                                : name == QLatin1String("bar") ? QStringLiteral("\u00AF")
                                                               : prop(node, pr, "m:chr", QStringLiteral("\u23DF"));
            const bool below = prop(node, pr, "m:pos", accent ? QStringLiteral("top") : QStringLiteral("bot")) ==
                               QLatin1String("bot");
            // Both tags take the base first and the mark second, so only the tag changes with the
            // position.
            out += below ? QLatin1String("<munder>") : QLatin1String("<mover accent=\"true\">");
            arg(node, "m:e", depth);
            mo(chr);
            out += below ? QLatin1String("</munder>") : QLatin1String("</mover>");
        } else if (name == QLatin1String("limLow") || name == QLatin1String("limUpp")) {
            const bool low = name == QLatin1String("limLow");
            out += low ? QLatin1String("<munder>") : QLatin1String("<mover>");
            arg(node, "m:e", depth);
            arg(node, "m:lim", depth);
            out += low ? QLatin1String("</munder>") : QLatin1String("</mover>");
        } else if (name == QLatin1String("func")) {
            out += QLatin1String("<mrow>");
            arg(node, "m:fName", depth);
            // U+2061 is the invisible function application operator; it ties the name to its
            // argument without showing a sign.
            mo(QStringLiteral("\u2061"));
            arg(node, "m:e", depth);
            out += QLatin1String("</mrow>");
        } else if (name == QLatin1String("m") || name == QLatin1String("eqArr")) {
            out += QLatin1String("<mtable>");
            // An equation array holds its m:e directly, so each becomes a row of one cell. A
            // matrix keeps its cells inside m:mr and is written by the loop after this one.
            if (name == QLatin1String("eqArr")) {
                for (const XmlNode& e : node.children) {
                    if (!e.is(QLatin1String("m:e")))
                        continue;
                    out += QLatin1String("<mtr><mtd>");
                    row(&e, depth);
                    out += QLatin1String("</mtd></mtr>");
                }
            }
            for (const XmlNode& r : node.children) {
                if (!r.is(QLatin1String("m:mr")))
                    continue;
                out += QLatin1String("<mtr>");
                for (const XmlNode& e : r.children) {
                    if (!e.is(QLatin1String("m:e")))
                        continue;
                    out += QLatin1String("<mtd>");
                    row(&e, depth);
                    out += QLatin1String("</mtd>");
                }
                out += QLatin1String("</mtr>");
            }
            out += QLatin1String("</mtable>");
        } else {
            // e, num, den, box, borderBox, phant, sPre and the rest: their content.
            row(&node, depth);
        }
    }
};

} // namespace

QString convert(const QByteArray& group, const QByteArray& codepages)
{
    // The Office Math comes back as a fragment without a root or namespace declarations; an empty
    // result skips the parsing below.
    const QString omml = RtfMathToOmml::convert(group, codepages);
    Writer writer;
    writer.out = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"inline\">"
                                "<semantics><mrow>");
    if (!omml.isEmpty()) {
        try {
            // The m:w element is only a wrapper: it gives the parser a single root and declares
            // the m and w prefixes that the fragment uses.
            const XmlTree tree = XmlTree::parse(
                (QLatin1String("<m:w xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
                               "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">") +
                 omml + QLatin1String("</m:w>"))
                    .toUtf8(),
                QString(), QString());
            for (const XmlNode& math : tree.root.children) {
                // An m:oMathPara has one more level than a lone formula, so its children are
                // opened first. Their contents follow one another in the same outer row.
                if (math.is(QLatin1String("m:oMathPara"))) {
                    for (const XmlNode& line : math.children)
                        writer.children(line, 0);
                } else {
                    writer.children(math, 0);
                }
            }
        } catch (...) {
            // A formula too deep for the tree is written empty rather than cut.
        }
    }
    // Closes what the opening string above began, and stands outside the try so that a formula
    // that failed to parse ends properly too.
    writer.out += QLatin1String("</mrow></semantics></math>");
    return writer.out;
}

} // namespace OmmlToMathml
