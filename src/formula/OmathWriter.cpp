/*
 * Turns a formula model back into RTF bytes, appending everything to one output array. Lists,
 * elements and arguments call each other recursively, so the braces follow the nesting of the
 * model, while text goes through one escaping routine. Bytes kept from reading are copied
 * unchanged beside the words generated from the model, so their order and the blanks between them
 * decide how the result is read. Column alignments are edited in the matrix's kept properties and
 * reach the output when the matrix is written.
 */
#include "formula/OmathWriter.h"

#include "richtext/rtf/RtfTokenizer.h"

namespace OmathWriter {

namespace {

// Kept words end in a control word that needs a blank before the run's text
// (a control symbol such as \'3f or a group does not, and a blank after one
// would be text).
bool needsDelimiter(const QByteArray& words)
{
    RtfTokenizer tokenizer(words.constData(), words.size());
    RtfTokenizer::Type last = RtfTokenizer::Type::End;
    for (;;) {
        const auto token = tokenizer.next();
        if (token.type == RtfTokenizer::Type::End)
            break;
        last = token.type;
    }
    // Without the blank, words ending in \msty1 before the text "5" would read as \msty15.
    return last == RtfTokenizer::Type::Word && !words.endsWith(' ');
}

// Declared early because an argument holds a list, whose elements hold arguments again.
void writeList(const Math::List& list, QByteArray& out);

void writeRun(const Math::Node& run, QByteArray& out)
{
    out += "{\\mr ";
    // The kept words first: a property group among them ({\mrPr {\msty p}})
    // must not outweigh the run's own style, which is read last.
    out += run.runWords;
    QByteArray props;
    if (run.normalText)
        props += "\\mnor";
    else if (run.runWords.contains("\\mnor"))
        props += "\\mnor0"; // turns off what a kept group turns on
    // Auto writes no \msty, which leaves any style among the kept words in force.
    switch (run.style) {
    case Math::RunStyle::Plain:
        props += "\\msty0";
        break;
    case Math::RunStyle::Bold:
        props += "\\msty1";
        break;
    case Math::RunStyle::Italic:
        props += "\\msty2";
        break;
    case Math::RunStyle::BoldItalic:
        props += "\\msty3";
        break;
    case Math::RunStyle::Auto:
        break;
    }
    out += props;
    // The generated words end in a control word, so they need the blank too. Bold "x" with no kept
    // words gives {\mr \msty1 x}.
    if (!props.isEmpty() || needsDelimiter(run.runWords))
        out += ' ';
    out += escapeText(run.text);
    out += '}';
}

void writeArg(const Math::Arg& arg, QByteArray& out)
{
    out += "{\\m" + arg.name + ' ';
    writeList(arg.nodes, out);
    out += '}';
}

void writeElement(const Math::Node& node, QByteArray& out)
{
    const QByteArray name = Math::kindName(node.kind);
    // The blank ends the word: what follows may be kept text.
    out += "{\\m" + name + ' ';
    if (!node.props.empty() || !node.extraProps.isEmpty()) {
        out += "{\\m" + name + "Pr ";
        for (const auto& prop : node.props) {
            // A value that came as a parameter goes straight after the name, as in {\mcount2};
            // otherwise, or when it is empty, a blank and escaped text follow.
            if (prop.asParam && !prop.value.isEmpty()) {
                out += "{\\m" + prop.name + prop.value.toLatin1() + '}';
            } else {
                out += "{\\m" + prop.name + ' ' + escapeText(prop.value) + '}';
            }
        }
        out += node.extraProps;
        out += '}';
    }
    out += node.kept;
    // A matrix holds its cells in one flat list and rows gives the cells per row: rows of 2 and 2
    // take cells 0 and 1, then 2 and 3. The bound on cell ends a row early when its count asks for
    // more cells than exist.
    if (node.kind == Math::Kind::M) {
        std::size_t cell = 0;
        for (const int count : node.rows) {
            out += "{\\mmr ";
            for (int column = 0; column < count && cell < node.args.size(); ++column)
                writeArg(node.args[cell++], out);
            out += '}';
        }
    } else {
        for (const auto& arg : node.args)
            writeArg(arg, out);
    }
    out += '}';
}

void writeList(const Math::List& list, QByteArray& out)
{
    for (const auto& node : list) {
        switch (node.kind) {
        case Math::Kind::Run:
            writeRun(node, out);
            break;
        // Raw nodes are already RTF, and escaping them would turn their words into text.
        case Math::Kind::Raw:
            out += node.raw;
            break;
        default:
            writeElement(node, out);
            break;
        }
    }
}

} // namespace

QByteArray escapeText(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code >= 0x20 && code < 0x7F) {
            out += char(code);
        } else if (code == 0) {
            // Office Math's "no character" (a delimiter left open).
            out += "\\u0\\'00";
        } else {
            out +=
                "\\u" + QByteArray::number(code > 32767 ? int(code) - 65536 : int(code)) + "\\'3f";
        }
    }
    return out;
}

void setColumnAlignments(Math::Node& matrix, const std::vector<QString>& columns)
{
    QByteArray mcs = "{\\mmcs ";
    for (std::size_t i = 0; i < columns.size();) {
        // Equal neighbours share one \mmc: left, left, right gives a count of 2 for left and 1 for
        // right.
        std::size_t same = i + 1;
        while (same < columns.size() && columns[same] == columns[i])
            ++same;
        mcs += "{\\mmc {\\mmcPr {\\mcount " + QByteArray::number(qulonglong(same - i)) +
               "}{\\mmcJc " + escapeText(columns[i]) + "}}}";
        i = same;
    }
    mcs += '}';
    // Whatever the matrix had said of its columns gives way.
    QByteArray& props = matrix.extraProps;
    const qsizetype at = props.indexOf("{\\mmcs");
    if (at >= 0) {
        // Find the brace that closes the old group. The character after a backslash is skipped so
        // that \{ and \} do not change the depth.
        int depth = 0;
        qsizetype end = at;
        for (; end < props.size(); ++end) {
            if (props.at(end) == '\\') {
                ++end;
                continue;
            }
            if (props.at(end) == '{')
                ++depth;
            else if (props.at(end) == '}' && --depth == 0)
                break;
        }
        props.remove(at, end + 1 - at);
        // Inserting at the old position keeps the order of the other kept properties.
        props.insert(at, mcs);
    } else {
        props.prepend(mcs);
    }
}

QByteArray write(const Math::Formula& formula, const QByteArray& picture)
{
    // A formula kept whole goes back byte for byte, and the picture argument is not used.
    if (!formula.verbatim.isEmpty())
        return formula.verbatim;
    QByteArray out = "{\\mmath ";
    // Several lines need the paragraph group even when the flag is unset, since the other branch
    // writes just the first line.
    const bool paragraph = formula.paragraph || formula.lines.size() > 1;
    if (paragraph) {
        out += "{\\*\\moMathPara " + formula.paragraphProps;
        for (const auto& line : formula.lines) {
            out += "{\\moMath ";
            writeList(line, out);
            out += '}';
        }
        out += '}';
    } else if (!formula.lines.empty()) {
        out += "{\\*\\moMath ";
        writeList(formula.lines.front(), out);
        out += '}';
    }
    out += formula.kept;
    // A picture passed in replaces the stored one; an empty argument keeps it.
    out += picture.isEmpty() ? formula.picture : picture;
    out += '}';
    return out;
}

} // namespace OmathWriter
