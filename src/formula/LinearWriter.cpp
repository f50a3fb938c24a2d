/*
 * Turns a tree of math nodes into text in a backslash-command notation, walking the tree depth
 * first. write hands a list to a fresh Writer, whose list method asks node for the text of a child
 * and joins the pieces through append; node comes back to list, mostly by way of braced, for the
 * child's own arguments. Writer has no fields, so results travel as return values and calls can
 * nest. Command names come from lookup tables, and properties that a command does not imply are
 * added in square brackets by options. Runs are the leaves, either wrapped in a style command or
 * spelled out sign by sign.
 */
#include "formula/LinearNotation.h"

#include "formula/LinearTables.h"
#include "formula/OmathReader.h"

#include <QStringList>

#include <algorithm>

namespace LinearNotation {

namespace {

using Math::Kind;
using Math::List;
using Math::Node;
using namespace Tables;

// The first entry with this character wins, so the table's order decides between two names for one
// sign. An empty result means there is no command, and runText then keeps the character itself.
QString commandFor(char16_t ch)
{
    for (const auto& symbol : kSymbols) {
        if (symbol.ch == ch)
            return QLatin1Char('\\') + QLatin1String(symbol.name);
    }
    return {};
}

// For text inside a braced argument such as \text{...}, which is copied as it is apart from these
// three signs. Unescaped they would end the argument early or start a command: a}b becomes a\}b.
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

// Recursive writer in which list and node call one another. A piece is complete before it is
// joined to the text, so spacing is settled from its first character and the last one already
// written.
class Writer
{
public:
    // A relation asks for a space before itself, and spaceNext carries the space after it over to
    // the next piece: the runs a, =, b give "a = b", while a, +, b give "a+b".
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
        // A Raw node comes through as an empty piece. Leaving here keeps it from adding a space,
        // and front() below needs at least one character.
        if (piece.isEmpty())
            return;
        // Nothing goes before the first piece, so a list that opens with a relation starts with
        // the sign itself.
        if (!out.isEmpty()) {
            const QChar last = out.back();
            const QChar first = piece.front();
            // Letters and digits count alike: x before 2 gives "x 2", and \alpha before x gives
            // "\alpha x", where the name would otherwise run on into the letter.
            bool space = spaced || (last.isLetterOrNumber() && first.isLetterOrNumber());
            if (!space && last.isLetter() && first.isLetter()) {
                // A command name ends the text: \alpha x.
                int at = out.size() - 1;
                while (at >= 0 && out.at(at).isLetter() && out.at(at).unicode() < 128)
                    --at;
                space = at >= 0 && out.at(at) == QLatin1Char('\\');
            }
            // The number 12 followed by a comma of its own gives "12 ,", so the comma is not read
            // as part of the number.
            if (!space && last.isDigit() &&
                (first == QLatin1Char(',') || first == QLatin1Char('.')))
                space = true;
            // The mirror case: a comma followed by 5 gives ", 5".
            if (!space && (last == QLatin1Char(',') || last == QLatin1Char('.')) && first.isDigit())
                space = true;
            if (space)
                out += QLatin1Char(' ');
        }
        out += piece;
    }

    // Judges runs of one character, so a run that holds a=b as a whole gets no spaces from list.
    // The style is not looked at: a bold equals sign still counts, and its \mathbf{=} stands
    // between spaces.
    static bool isRelation(const Node& node)
    {
        if (node.kind != Kind::Run || node.normalText || node.text.size() != 1)
            return false;
        static const QString relations = QStringLiteral(
            "=<>\u2264\u2265\u2260\u2248\u2192\u2190\u21D2\u21D0\u21D4\u2194\u2208\u2209"
            "\u2282\u2283\u2286\u2287\u2261\u223C\u2243\u2245\u221D\u226A\u226B\u22A5"
            "\u2225");
        return relations.contains(node.text.front());
    }

    // Spells out a run that needs no wrapper command. Signs with a meaning in the notation are
    // escaped, symbols become commands where the table has a name for them, and the rest is
    // copied.
    QString runText(const QString& text)
    {
        QString out;
        // The text so far ends in a command's name ("\\alpha"): kept as
        // the pieces come, so that a long run costs no more than its length.
        bool endsInCommand = false;
        for (const QChar c : text) {
            const char16_t code = c.unicode();
            QString piece;
            // The true minus sign takes the plain hyphen of the notation, so the ASCII hyphen
            // needs \hyphen to stay distinct from it. Merging the two branches would lose the
            // difference.
            if (code == 0x2212) {
                piece = QStringLiteral("-");
            } else if (code == '-') {
                piece = QStringLiteral("\\hyphen");
            } else if (code == 0x2032) {
                piece = QStringLiteral("'");
            } else if (code == '{' || code == '}' || code == '&' || code == '%' || code == '#' ||
                       code == '_' || code == '$' || code == '^') {
                // These have a meaning of their own in the notation, such as opening a script or
                // parting two cells, so a backslash marks them as plain signs.
                piece = QLatin1Char('\\') + c;
            } else if (code == '\\') {
                // A backslash cannot be escaped by doubling it, because two in a row separate the
                // rows of a matrix and the lines of a formula.
                piece = QStringLiteral("\\backslash");
            } else if (code == 0x2016) {
                piece = QStringLiteral("\\|");
            } else if (code == 0x2009) {
                // The special space characters, from here to the no-break space, have commands and
                // survive, unlike the ordinary space, which is dropped.
                piece = QStringLiteral("\\,");
            } else if (code == 0x205F) {
                piece = QStringLiteral("\\:");
            } else if (code == 0x2004) {
                piece = QStringLiteral("\\;");
            } else if (code == 0x00A0) {
                piece = QStringLiteral("\\ ");
            } else if (code == ' ') {
                // endsInCommand keeps its value here, so a letter after a skipped space is still
                // kept off the command's name.
                continue; // spaces between signs mean nothing in the notation
            } else {
                // ASCII signs skip the lookup and stay as they are. From 0x80 up, a character
                // without a command is written as itself.
                piece = code >= 0x80 ? commandFor(code) : QString();
                if (piece.isEmpty())
                    piece = QString(c);
            }
            // Within one run the pieces stay together; only a command needs a
            // space before a letter that follows it.
            if (endsInCommand && piece.front().isLetter())
                out += QLatin1Char(' ');
            out += piece;
            // Walks back over the ASCII letters that end the piece. In \hyphen it stops on the
            // backslash at index 0, so a name is still open; in \{ it passes no letter and in x it
            // meets no backslash, so both give false.
            qsizetype at = piece.size() - 1;
            while (at >= 0 && piece.at(at).isLetter() && piece.at(at).unicode() < 128)
                --at;
            endsInCommand = at >= 0 && at < piece.size() - 1 && piece.at(at) == QLatin1Char('\\');
        }
        return out;
    }

    // normalText is tested before the style, so such a run becomes \text whatever style it shows.
    // The wrapped forms use escapeRaw and keep spaces and symbols as they are, while the unwrapped
    // form uses runText, which drops ordinary spaces and names symbols.
    QString run(const Node& node)
    {
        if (node.normalText)
            return QStringLiteral("\\text{") + escapeRaw(node.text) + QLatin1Char('}');
        switch (Math::shownStyle(node)) {
        case Math::RunStyle::Plain:
            return QStringLiteral("\\mathrm{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::Bold:
            return QStringLiteral("\\mathbf{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::Italic:
            return QStringLiteral("\\mathit{") + escapeRaw(node.text) + QLatin1Char('}');
        case Math::RunStyle::BoldItalic:
            return QStringLiteral("\\boldsymbol{") + escapeRaw(node.text) + QLatin1Char('}');
        // No style is forced, so the text itself decides below whether a wrapper is needed.
        case Math::RunStyle::Auto:
            break;
        }
        // Greek letters are atoms of their own in the notation: a run of
        // letters holding one stays one run only as written whole.
        if (isLetterRunWithGreek(node.text))
            return QStringLiteral("\\mathit{") + escapeRaw(node.text) + QLatin1Char('}');
        return runText(node.text);
    }

    // True for two or more characters that are all letters, at least one of them Greek. Alpha
    // followed by beta qualifies; alpha, plus, beta does not, because the plus is no letter.
    static bool isLetterRunWithGreek(const QString& text)
    {
        // A lone Greek letter has nothing to be held together with and can go out as its command.
        if (text.size() < 2)
            return false;
        bool greek = false;
        for (const QChar c : text) {
            if (!c.isLetter())
                return false;
            greek = greek || isGreek(c);
        }
        return greek;
    }

    // An empty list gives {}, so a command keeps its number of arguments even when one is blank.
    QString braced(const List& nodes) { return QLatin1Char('{') + list(nodes) + QLatin1Char('}'); }

    // A base of a script: one simple atom as it is, anything else in braces.
    QString base(const List& nodes)
    {
        // A styled or normal-text run gets braces even when it is one character long, since run
        // puts it inside a command.
        if (nodes.size() == 1 && nodes.front().kind == Kind::Run &&
            Math::shownStyle(nodes.front()) == Math::RunStyle::Auto && !nodes.front().normalText) {
            const QString& text = nodes.front().text;
            // False from the start for empty text, which then ends up as {}.
            bool number = !text.isEmpty();
            for (const QChar c : text)
                number = number && (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','));
            // 12.5 is written bare, as in 12.5^{2}. "12," ends in a comma and "ab" is neither a
            // number nor a single character, so both are braced.
            if (text.size() == 1 || (number && text.front().isDigit() && text.back().isDigit()))
                return run(nodes.front());
        }
        return braced(nodes);
    }

    // Asks whether delimiters enclose one argument made of a single node of the given kind. The
    // short forms in node read args[0].nodes[0] after this has returned true, so the size tests
    // here guard them.
    static bool isFenceOnly(const Node& node, Kind inner)
    {
        return node.kind == Kind::D && node.args.size() == 1 && node.args[0].nodes.size() == 1 &&
               node.args[0].nodes[0].kind == inner;
    }

    // Text for one delimiter after \left, \middle or \right. A dot stands for a delimiter that
    // does not show, and whitespace counts as that too. The table is searched by the first
    // character before the general rules apply, so a name takes precedence over the bare sign.
    QString fence(const QString& chr)
    {
        if (isNone(chr))
            return QStringLiteral(".");
        for (const auto& fence : kFences) {
            if (fence.ch == chr.front().unicode())
                return QLatin1String(fence.name);
        }
        if (chr == Math::Defaults::sepChr)
            return QStringLiteral("|");
        if (chr.front().isSpace())
            return QStringLiteral(".");
        // A letter or a digit would read as the start of the text inside.
        if (chr.front().isLetterOrNumber())
            return QStringLiteral("\\chr{") + escapeRaw(chr) + QLatin1Char('}');
        return chr;
    }

    // Brings the spellings of a switch down to 1 or 0, so that on, true and 1 compare as equal.
    // Other values, such as a position or a character, pass through unchanged.
    static QString onOff(const QString& value)
    {
        if (value == QLatin1String("1") || value == QLatin1String("on") ||
            value == QLatin1String("true"))
            return QStringLiteral("1");
        if (value == QLatin1String("0") || value == QLatin1String("off") ||
            value == QLatin1String("false"))
            return QStringLiteral("0");
        return value;
    }

    // The [name=value,...] list for the properties of `node` that the
    // command's presets do not give; empty when they give them all. A
    // property the node lacks but the command sets is listed as "name=".
    static QString options(const Node& node, const QString& presets)
    {
        // Empty parts are skipped because groupChar can build a preset text that starts with a
        // comma.
        const QStringList wanted = presets.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList out;
        for (const QString& name :
             QString::fromLatin1(optionNames(node.kind)).split(QLatin1Char(','))) {
            const QByteArray key = name.toLatin1();
            QString preset;
            bool presetHas = false;
            for (const QString& item : wanted) {
                // A later preset of the same name replaces an earlier one. The value is everything
                // after the first equals sign, and a bare name counts as 1.
                if (item.section(QLatin1Char('='), 0, 0) == name) {
                    presetHas = true;
                    preset = item.contains(QLatin1Char('=')) ? item.section(QLatin1Char('='), 1)
                                                             : QStringLiteral("1");
                }
            }
            const bool has = node.hasProp(key.constData());
            const QString value = node.prop(key.constData());
            if (!has && !presetHas)
                continue;
            // Compared after onOff, so a preset given as a bare name matches a node value of
            // "true" and nothing is listed.
            if (has && presetHas && onOff(value) == onOff(preset))
                continue;
            // With presets pos=top,vertJc=bot, and both names known for the kind, a node that has
            // pos=bot but no vertJc gives the items "pos=bot" and "vertJc=". The empty value tells
            // the reader to take the preset away.
            if (!has)
                out << name + QLatin1Char('=');
            else if (onOff(value) == QLatin1String("1"))
                out << name;
            else
                out << name + QLatin1Char('=') + value;
        }
        // The brackets vanish along with the last item, so a node that fits the presets gets the
        // bare command.
        return out.isEmpty() ? QString()
                             : QLatin1Char('[') + out.join(QLatin1Char(',')) + QLatin1Char(']');
    }

    // The command of `table` whose presets leave the fewest properties to list.
    template <typename T, std::size_t N> QString withOptions(const Node& node, const T (&table)[N])
    {
        // Commas and opening brackets serve as the cost: no options cost 0, [a] costs 1 and [a,b]
        // costs 2. The comparison is strict, so the earlier entry wins a tie and the order of the
        // table matters.
        QString best;
        for (const auto& entry : table) {
            const QString command = QLatin1Char('\\') + QLatin1String(entry.name) +
                                    options(node, QLatin1String(entry.props));
            if (best.isEmpty() ||
                command.count(QLatin1Char(',')) + command.count(QLatin1Char('[')) <
                    best.count(QLatin1Char(',')) + best.count(QLatin1Char('[')))
                best = command;
        }
        return best;
    }

    // A matrix with columns aligned otherwise than centred.
    static bool alignedColumns(const Node& m)
    {
        // A matrix without columns counts as centred, since all_of holds for an empty range.
        const std::vector<QString> columns = OmathReader::columnAlignments(m);
        return !std::all_of(columns.begin(), columns.end(),
                            [](const QString& jc) { return jc == QLatin1String("center"); });
    }

    QString matrix(const Node& m, const char* env, const QString& letters = {})
    {
        QString out = QStringLiteral("\\begin{") + QLatin1String(env) + QLatin1Char('}');
        // Column letters follow as a second braced argument, which node supplies for the array
        // environment.
        if (!letters.isEmpty())
            out += QLatin1Char('{') + letters + QLatin1Char('}');
        std::size_t cell = 0;
        for (std::size_t row = 0; row < m.rows.size(); ++row) {
            if (row)
                out += QStringLiteral(" \\\\ ");
            else
                out += QLatin1Char(' ');
            // cell runs on from row to row and is not reset. Its own test ends the row early if
            // the counts promise more cells than args holds.
            for (int column = 0; column < m.rows[row] && cell < m.args.size(); ++column) {
                if (column)
                    out += QStringLiteral(" & ");
                out += list(m.args[cell++].nodes);
            }
        }
        return out + QStringLiteral(" \\end{") + QLatin1String(env) + QLatin1Char('}');
    }

    // Like matrix, but an argument is a whole line, so there are no row counts to follow and no
    // column breaks to write.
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

    // The operand comes last, in braces, in each form; what varies is the name. A known name
    // becomes a command, with its scripts or lower limit if it has them, a single unknown run
    // becomes \operatorname, and other content is written as an ordinary list.
    QString function(const Node& func)
    {
        const List& fName = func.nodesOf("fName");
        const QString operand = braced(func.nodesOf("e"));
        // Gives the text of a lone run, and empty text for anything else. The run's style is
        // ignored, so an upright sin can still match the table and become \sin instead of
        // \mathrm{sin}.
        auto simpleName = [](const List& nodes) -> QString {
            if (nodes.size() == 1 && nodes.front().kind == Kind::Run && !nodes.front().normalText)
                return nodes.front().text;
            return {};
        };
        if (fName.size() == 1) {
            const Node& head = fName.front();
            const QString name = simpleName(fName);
            if (!name.isEmpty()) {
                if (contains(kFunctions, name) || contains(kLimitFunctions, name))
                    return QLatin1Char('\\') + name + operand;
                return QStringLiteral("\\operatorname{") + escapeRaw(name) + QLatin1Char('}') +
                       operand;
            }
            if (head.kind == Kind::LimLow) {
                const QString under = simpleName(head.nodesOf("e"));
                if (contains(kLimitFunctions, under))
                    return QLatin1Char('\\') + under + QStringLiteral("_") +
                           braced(head.nodesOf("lim")) + operand;
            }
            if (head.kind == Kind::SSup || head.kind == Kind::SSub || head.kind == Kind::SSubSup) {
                const QString inner = simpleName(head.nodesOf("e"));
                // A squared sine of x gives \sin^{2}{x}. The command already stands for the base,
                // so just the scripts of head are added.
                if (contains(kFunctions, inner) || contains(kLimitFunctions, inner))
                    return QLatin1Char('\\') + inner + scripts(head) + operand;
            }
        }
        return list(fName) + operand;
    }

    // The group character's command: the one of its character and side,
    // with what it does not say as options.
    QString groupChar(const Node& node)
    {
        // A missing pos counts as below, like any value other than top.
        const bool top = node.prop("pos") == QLatin1String("top");
        const QString chr = node.prop("chr", Math::Defaults::groupChr);
        const GroupCommand* found = nullptr;
        for (const auto& group : kGroupChars) {
            // Character and side must both match. The loop runs on after a hit, so the last
            // matching entry is the one used.
            if (group.top == top && chr.size() == 1 && group.ch == chr.front().unicode())
                found = &group;
        }
        // Without a match the first two entries act as carriers, index 0 for below and index 1 for
        // above, so their places in the table must not change. A chr of the node that differs from
        // the carrier's preset is then listed as an option.
        if (!found)
            found = top ? &kGroupChars[1] : &kGroupChars[0];
        // What the parser sets for the command.
        QString presets;
        // This character gets no chr preset, so a node that lacks chr lists nothing, while one
        // that states it has it listed.
        if (found->ch != 0x23DF)
            presets = QStringLiteral("chr=") + QChar(found->ch);
        if (found->top)
            presets += QStringLiteral(",pos=top,vertJc=bot");
        return QLatin1Char('\\') + QLatin1String(found->name) + options(node, presets);
    }

    // Writes the scripts without their base, sub before sup, as in _{i}^{2}. This lets node put a
    // base in front of them and function a command name.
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
    // Chooses the notation by kind. The parameter hides the method of the same name, which is why
    // the recursive call further down goes through this->.
    QString node(const Node& node)
    {
        switch (node.kind) {
        case Kind::Run:
            return run(node);
        case Kind::Raw:
            // Contributes no text; append passes over the empty piece.
            return {};
        case Kind::F: {
            const QString type = node.prop("type");
            // Stays \frac when the type is missing or is none of the three tested below.
            const char* command = "\\frac";
            if (type == QLatin1String("skw"))
                command = "\\sfrac";
            else if (type == QLatin1String("lin"))
                command = "\\lfrac";
            else if (type == QLatin1String("noBar"))
                command = "\\stack";
            return QLatin1String(command) + braced(node.nodesOf("num")) +
                   braced(node.nodesOf("den"));
        }
        case Kind::SSup:
        case Kind::SSub:
        case Kind::SSubSup:
            return base(node.nodesOf("e")) + scripts(node);
        case Kind::Rad:
            // A hidden degree is dropped even when it has content, and an empty one gives the
            // plain root without brackets.
            if (node.flag("degHide") || node.nodesOf("deg").empty())
                return QStringLiteral("\\sqrt") + braced(node.nodesOf("e"));
            return QStringLiteral("\\sqrt[") + list(node.nodesOf("deg")) + QLatin1Char(']') +
                   braced(node.nodesOf("e"));
        case Kind::Nary: {
            const QString chr = node.prop("chr", Math::Defaults::naryChr);
            QString out;
            // Holds for signs outside the table too: \bigop starts out with its limits under and
            // over.
            bool under = true;
            for (const auto& nary : kNary) {
                if (chr.size() == 1 && nary.ch == chr.front().unicode()) {
                    out = QLatin1Char('\\') + QLatin1String(nary.name);
                    under = nary.under;
                    break;
                }
            }
            // A character that counts as none is written as a space, so the argument of \bigop is
            // not left empty.
            if (out.isEmpty())
                out = QStringLiteral("\\bigop{") +
                      escapeRaw(isNone(chr) ? QStringLiteral(" ") : chr) + QLatin1Char('}');
            // A placement command appears just where limLoc departs from the sign's own habit.
            // undOvr on a sign whose under is false gives \limits, on one whose under is true it
            // adds nothing, and without limLoc nothing is added either.
            const QString limLoc = node.prop("limLoc");
            if (limLoc == QLatin1String("undOvr") && !under)
                out += QStringLiteral("\\limits");
            else if (limLoc == QLatin1String("subSup") && under)
                out += QStringLiteral("\\nolimits");
            // A limit that is not hidden is written even when it is empty, as _{}, which keeps it
            // apart from a hidden one.
            if (!node.flag("subHide"))
                out += QStringLiteral("_") + braced(node.nodesOf("sub"));
            if (!node.flag("supHide"))
                out += QStringLiteral("^") + braced(node.nodesOf("sup"));
            return out + braced(node.nodesOf("e"));
        }
        case Kind::D: {
            // The short forms are tried first and drop the delimiters, because the environment or
            // \binom implies them. Whatever fits none of them takes the general \left ... \right
            // form.
            const QString open = node.prop("begChr", Math::Defaults::begChr);
            const QString close = node.prop("endChr", Math::Defaults::endChr);
            // These environments have no place for column letters, so a matrix with a left or
            // right column keeps its delimiters and becomes an array inside them.
            if (isFenceOnly(node, Kind::M) && !alignedColumns(node.args[0].nodes[0])) {
                for (const auto& env : kMatrices) {
                    // An entry without an opening character stands for no pair of delimiters and
                    // is passed over.
                    if (env.open && QString(QChar(env.open)) == open &&
                        QString(QChar(env.close)) == close)
                        return matrix(node.args[0].nodes[0], env.name);
                }
            }
            // The right side must be absent: the same equation array between two braces is written
            // in the general form.
            if (isFenceOnly(node, Kind::EqArr) && open == QLatin1String("{") && isNone(close))
                return rows(node.args[0].nodes[0], "cases");
            // The fraction must have no bar. An ordinary fraction in parentheses stays a \frac
            // between \left( and \right).
            if (isFenceOnly(node, Kind::F) && open == QLatin1String("(") &&
                close == QLatin1String(")") &&
                node.args[0].nodes[0].prop("type") == QLatin1String("noBar")) {
                const Node& f = node.args[0].nodes[0];
                return QStringLiteral("\\binom") + braced(f.nodesOf("num")) +
                       braced(f.nodesOf("den"));
            }
            QString out = QStringLiteral("\\left") + fence(open);
            // Arguments a and b in parentheses, with a bar between them, give \left(a \middle| b
            // \right).
            const QString separator = QStringLiteral(" \\middle") +
                                      fence(node.prop("sepChr", Math::Defaults::sepChr)) +
                                      QLatin1Char(' ');
            for (std::size_t i = 0; i < node.args.size(); ++i) {
                // Ahead of the first argument a space is needed just where the fence ends in a
                // letter, since its name would run into the content. A form such as \chr{A} ends
                // in a brace and needs none.
                if (i)
                    out += separator;
                else if (fence(open).back().isLetter())
                    out += QLatin1Char(' ');
                out += list(node.args[i].nodes);
            }
            return out + QStringLiteral(" \\right") + fence(close);
        }
        case Kind::M: {
            if (!alignedColumns(node))
                return matrix(node, "matrix");
            const std::vector<QString> columns = OmathReader::columnAlignments(node);
            QString letters;
            // One letter per column: a left column followed by a centred one gives "lc". Any
            // alignment other than left or right is written as c.
            for (const QString& jc : columns)
                letters += jc == QLatin1String("left")    ? QLatin1Char('l')
                           : jc == QLatin1String("right") ? QLatin1Char('r')
                                                          : QLatin1Char('c');
            return matrix(node, "array", letters);
        }
        case Kind::EqArr:
            return rows(node, "aligned");
        case Kind::Func:
            return function(node);
        case Kind::LimLow:
        case Kind::LimUpp: {
            const bool low = node.kind == Kind::LimLow;
            const List& e = node.nodesOf("e");
            // The limit must lie on the same side as the group character. One on top with a limit
            // above gives its command followed by ^{...}, one below with a limit below gives
            // _{...}; if the sides differ, the stacked form after this is used.
            if (e.size() == 1 && e.front().kind == Kind::GroupChr &&
                (e.front().prop("pos") == QLatin1String("top")) != low)
                return this->node(e.front()) + (low ? QStringLiteral("_") : QStringLiteral("^")) +
                       braced(node.nodesOf("lim"));
            // The limit is the first argument and the base the second, the reverse of their order
            // in the scripted form.
            return (low ? QStringLiteral("\\underset") : QStringLiteral("\\overset")) +
                   braced(node.nodesOf("lim")) + braced(e);
        }
        case Kind::Acc: {
            const QString chr = node.prop("chr", Math::Defaults::accChr);
            // The general form, kept unless the table has a command for the character.
            QString command = QStringLiteral("\\accent{") + escapeRaw(chr) + QLatin1Char('}');
            for (const auto& accent : kAccents) {
                if (chr.size() == 1 && accent.ch == chr.front().unicode()) {
                    command = QLatin1Char('\\') + QLatin1String(accent.name);
                    break;
                }
            }
            return command + braced(node.nodesOf("e"));
        }
        case Kind::Bar:
            // A missing pos gives the line below.
            return (node.prop("pos") == QLatin1String("top") ? QStringLiteral("\\overline")
                                                             : QStringLiteral("\\underline")) +
                   braced(node.nodesOf("e"));
        case Kind::GroupChr:
            return groupChar(node) + braced(node.nodesOf("e"));
        case Kind::BorderBox:
            return withOptions(node, kBoxCommands) + braced(node.nodesOf("e"));
        case Kind::Phant:
            return withOptions(node, kPhantomCommands) + braced(node.nodesOf("e"));
        case Kind::Box: {
            // A table of one entry without presets lets \box go through withOptions, so the known
            // properties that the node has are all listed.
            static const BoxCommand plain[] = {{"box", ""}};
            return withOptions(node, plain) + braced(node.nodesOf("e"));
        }
        case Kind::SPre:
            // The empty group carries the scripts, so they stand before the base and do not attach
            // to whatever was written earlier.
            return QStringLiteral("{}_") + braced(node.nodesOf("sub")) + QLatin1Char('^') +
                   braced(node.nodesOf("sup")) + braced(node.nodesOf("e"));
        }
        // A kind without a case above still shows its content: the arguments follow one another in
        // order, with spaces where append finds them necessary.
        QString out;
        for (const auto& arg : node.args)
            append(out, list(arg.nodes), false);
        return out;
    }
};

} // namespace

// Writes one list without any line separator. The overload for a formula calls this for its lines.
QString write(const Math::List& list)
{
    return Writer().list(list);
}

QString write(const Math::Formula& formula)
{
    QStringList lines;
    for (const auto& line : formula.lines)
        lines << write(line);
    // The separator goes between lines and not after the last, so a formula of one line gives just
    // that line and one without lines gives empty text.
    return lines.join(QStringLiteral(" \\\\ "));
}

} // namespace LinearNotation
