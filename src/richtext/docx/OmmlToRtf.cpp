/*
 * Converts a formula in Office Math XML into the matching RTF math group. The two vocabularies run
 * parallel, so an element m:x mostly becomes a group {\mx ...} by its name alone, and only runs,
 * properties and Word's own elements need special handling. convert() writes the outer groups,
 * then writeNode and writeChildren call each other down the tree, all appending to one byte array.
 * Each function closes the braces it opens, so a skipped element leaves the output balanced.
 */
#include "richtext/docx/OmmlToRtf.h"

#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/XmlTree.h"

namespace OmmlToRtf {

namespace {

// Cuts off two characters without looking at them, so callers must first make sure that the name
// starts with "m:".
QByteArray localName(const XmlNode& node)
{
    return node.name.size() > 2 ? QByteArray(node.name.data() + 2, node.name.size() - 2)
                                : QByteArray();
}

// Properties carry their value in m:val; on/off values become RTF's 1/0.
void writeProperty(const XmlNode& prop, QByteArray& out)
{
    const QByteArray name = localName(prop);
    // A property without a value means on: m:degHide alone gives {\mdegHide1}.
    if (!prop.hasAttr(QLatin1String("m:val"))) {
        out += "{\\m" + name + "1}";
        return;
    }
    QString value = prop.attr(QLatin1String("m:val"));
    if (value == QLatin1String("on") || value == QLatin1String("true"))
        value = QStringLiteral("1");
    else if (value == QLatin1String("off") || value == QLatin1String("false"))
        value = QStringLiteral("0");
    // A number is joined to the control word as its parameter, but text needs a space in between,
    // or its letters would be read as part of the word.
    bool number = false;
    value.toInt(&number);
    if (number)
        out += "{\\m" + name + value.toLatin1() + '}';
    else
        out += "{\\m" + name + ' ' + RtfText::escape(value) + '}';
}

void writeNode(const XmlNode& node, QByteArray& out, int depth);

void writeChildren(const XmlNode& node, QByteArray& out, int depth)
{
    for (const XmlNode& child : node.children)
        writeNode(child, out, depth + 1);
}

void writeRun(const XmlNode& run, QByteArray& out)
{
    out += "{\\mr ";
    if (const XmlNode* rPr = run.child(QLatin1String("m:rPr"))) {
        for (const XmlNode& p : rPr->children) {
            if (p.is(QLatin1String("m:nor"))) {
                // A missing value defaults to "1" here, so a bare m:nor counts as on.
                if (p.attr(QLatin1String("m:val"), QStringLiteral("1")) != QLatin1String("0") &&
                    p.attr(QLatin1String("m:val")) != QLatin1String("off"))
                    out += "\\mnor ";
            } else if (p.is(QLatin1String("m:sty"))) {
                const QString v = p.attr(QLatin1String("m:val"));
                if (v == QLatin1String("p"))
                    out += "\\msty0 ";
                else if (v == QLatin1String("b"))
                    out += "\\msty1 ";
                else if (v == QLatin1String("i"))
                    out += "\\msty2 ";
                else if (v == QLatin1String("bi"))
                    out += "\\msty3 ";
            }
        }
    }
    // Only math text and tabs are taken from a run; other children, such as Word's w:rPr, are left
    // out.
    for (const XmlNode& child : run.children) {
        if (child.is(QLatin1String("m:t")))
            out += RtfText::escape(child.allText());
        else if (child.is(QLatin1String("w:tab")))
            out += "\\tab ";
    }
    out += '}';
}

void writeNode(const XmlNode& node, QByteArray& out, int depth)
{
    // The tree's own depth limit holds; this one keeps the group within what
    // the formula reader reads rather than keeps as bytes.
    if (node.isText() || depth > 200)
        return;
    if (node.is(QLatin1String("m:r"))) {
        writeRun(node, out);
        return;
    }
    if (!node.name.startsWith(QLatin1String("m:"))) {
        // Word puts its own run properties (w:rPr) into the math elements'
        // control properties; an inserted or moved span's math is read as math.
        if (node.is(QLatin1String("w:ins")) || node.is(QLatin1String("w:moveTo")))
            writeChildren(node, out, depth);
        return;
    }
    const QByteArray name = localName(node);
    // Has to come before the test for "Pr", which this name would pass as well.
    if (name == "ctrlPr")
        return;
    if (name.endsWith("Pr")) {
        // Properties that hold only Word's control properties are none.
        QByteArray props;
        // An m:fPr holding m:type with the value "lin" gives {\mfPr {\mtype lin}}.
        for (const XmlNode& p : node.children) {
            if (p.isText() || !p.name.startsWith(QLatin1String("m:")) || p.is(QLatin1String("m:ctrlPr")))
                continue;
            writeProperty(p, props);
        }
        if (!props.isEmpty())
            out += "{\\m" + name + ' ' + props + '}';
        return;
    }
    // The general case, by name: a fraction m:f gives {\mf {\mnum ...}{\mden ...}}.
    out += "{\\m" + name + ' ';
    writeChildren(node, out, depth);
    out += '}';
}

} // namespace

QByteArray convert(const XmlNode& math)
{
    QByteArray out = "{\\mmath ";
    if (math.is(QLatin1String("m:oMathPara"))) {
        out += "{\\*\\moMathPara ";
        // Two passes put the paragraph's properties ahead of its formulas, whatever order the
        // children are in.
        for (const XmlNode& child : math.children) {
            if (child.is(QLatin1String("m:oMathParaPr")))
                writeNode(child, out, 1);
        }
        for (const XmlNode& child : math.children) {
            if (!child.is(QLatin1String("m:oMath")))
                continue;
            out += "{\\moMath ";
            writeChildren(child, out, 1);
            out += '}';
        }
        out += '}';
    } else {
        // Any other element is taken to be a single formula, and the result is {\mmath {\*\moMath
        // ...}}.
        out += "{\\*\\moMath ";
        writeChildren(math, out, 1);
        out += '}';
    }
    out += '}';
    return out;
}

} // namespace OmmlToRtf
