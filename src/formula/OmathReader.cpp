#include "formula/OmathReader.h"

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <cstring>
#include <utility>

namespace OmathReader {

namespace {

using Type = RtfTokenizer::Type;

struct Tok
{
    RtfTokenizer::Token token;
    qsizetype start = 0;
    qsizetype end = 0;
    int match = -1;      // GroupOpen: index of its GroupClose (or the end)
    int codepage = 1252; // of the font the token is in
};

// A read that went beyond the caps, or a group that cannot be read in part;
// the whole group is then kept as bytes.
struct TooLarge
{
};

QByteArray wordName(const RtfTokenizer::Token& token)
{
    return QByteArray(token.name, token.nameLength);
}

class Reader
{
public:
    Reader(const QByteArray& bytes, const Codepages& codepages)
        : m_bytes(bytes), m_codepages(codepages)
    {
    }

    Math::Formula run()
    {
        Math::Formula formula;
        tokenize();
        if (m_toks.empty() || m_toks.front().token.type != Type::GroupOpen)
            return formula;
        const QByteArray first = groupName(0);
        if (first == "mmath") {
            readMath(0, formula);
        } else if (first == "moMath" || first == "moMathPara") {
            readZone(0, first, formula);
        }
        return formula;
    }

private:
    void tokenize()
    {
        RtfTokenizer tokenizer(m_bytes.constData(), m_bytes.size());
        std::vector<int> open;
        // The code page of each open group's font; a group starts in its
        // parent's.
        std::vector<int> codepages{m_codepages.start};
        for (;;) {
            Tok tok;
            tok.start = tokenizer.offset();
            tok.token = tokenizer.next();
            tok.end = tokenizer.offset();
            if (tok.token.type == Type::End)
                break;
            if (tok.token.type == Type::GroupOpen) {
                codepages.push_back(codepages.back());
            } else if (tok.token.type == Type::GroupClose && codepages.size() > 1) {
                codepages.pop_back();
            } else if (tok.token.type == Type::Word && tok.token.is("f") && tok.token.hasParam) {
                const auto font = m_codepages.fonts.find(tok.token.param);
                codepages.back() =
                    font != m_codepages.fonts.end() ? font->second : m_codepages.document;
            }
            tok.codepage = codepages.back();
            // Binary data cut off by the end of input cannot be closed and
            // written back around: the group is then kept whole.
            if (tok.token.type == Type::Binary && tok.token.textLength < tok.token.param)
                throw TooLarge();
            const int index = int(m_toks.size());
            if (tok.token.type == Type::GroupOpen) {
                open.push_back(index);
            } else if (tok.token.type == Type::GroupClose) {
                if (open.empty())
                    break; // the group is over: what follows is not ours
                m_toks[std::size_t(open.back())].match = index;
                open.pop_back();
            }
            m_toks.push_back(tok);
            if (m_toks.size() > maxTokens)
                throw TooLarge();
            if (open.empty())
                break;
        }
        // A group cut off by the end of input closes there.
        for (const int index : open)
            m_toks[std::size_t(index)].match = int(m_toks.size());
    }

    int closeOf(int open) const { return m_toks[std::size_t(open)].match; }

    // The first word of the group opening at `open`, past a \* mark, without
    // its m prefix when it has one ("mmath" stays itself).
    QByteArray groupName(int open, int* after = nullptr) const
    {
        int i = open + 1;
        const int close = closeOf(open);
        if (i < close && m_toks[std::size_t(i)].token.type == Type::Symbol &&
            m_toks[std::size_t(i)].token.symbol == '*')
            ++i;
        if (i >= close || m_toks[std::size_t(i)].token.type != Type::Word)
            return {};
        if (after)
            *after = i + 1;
        const QByteArray name = wordName(m_toks[std::size_t(i)].token);
        // Words of other families (\i, \f3) never name a math group.
        return name.startsWith('m') ? name : "#" + name;
    }

    // "mr" -> "r": the model's names are without the m.
    static QByteArray bare(const QByteArray& name)
    {
        return name.startsWith('m') ? name.mid(1) : QByteArray();
    }

    QByteArray bytesOf(int from, int to) const
    {
        if (from >= int(m_toks.size()))
            return {};
        const qsizetype start = m_toks[std::size_t(from)].start;
        const qsizetype end =
            to < int(m_toks.size()) ? m_toks[std::size_t(to)].end : m_bytes.size();
        QByteArray bytes = m_bytes.mid(start, end - start);
        // Line ends between tokens mean nothing in RTF; trim them off the edges.
        while (!bytes.isEmpty() && (bytes.front() == '\r' || bytes.front() == '\n'))
            bytes.remove(0, 1);
        // A lone backslash at the very end of input means nothing and would
        // escape whatever is written after it.
        qsizetype backslashes = 0;
        while (backslashes < bytes.size() && bytes.at(bytes.size() - 1 - backslashes) == '\\')
            ++backslashes;
        // Binary data is taken as it is: a backslash there is a byte.
        const bool binary =
            to < int(m_toks.size()) && m_toks[std::size_t(to)].token.type == Type::Binary;
        if (backslashes % 2 && !binary)
            bytes.chop(1);
        if (to >= int(m_toks.size()))
            bytes += closingBraces(from); // groups cut off by the end of input are closed
        return bytes;
    }

    // As many closing braces as groups are open from `from` to the end.
    QByteArray closingBraces(int from) const
    {
        int depth = 0;
        for (std::size_t i = std::size_t(from); i < m_toks.size(); ++i) {
            if (m_toks[i].token.type == Type::GroupOpen)
                ++depth;
            else if (m_toks[i].token.type == Type::GroupClose)
                --depth;
        }
        return QByteArray(qMax(depth, 0), '}');
    }

    void count()
    {
        if (++m_nodes > maxNodes)
            throw TooLarge();
    }

    // Text of one token into `out`, honouring the \uN stand-ins to skip.
    void appendText(const Tok& tok, QString& out, int uc, int& skip)
    {
        const auto& token = tok.token;
        switch (token.type) {
        case Type::Text:
            for (qsizetype i = 0; i < token.textLength; ++i) {
                if (skip > 0) {
                    --skip;
                    continue;
                }
                out += decodeByte(uchar(token.text[i]), tok.codepage);
            }
            break;
        case Type::Hex:
            if (skip > 0) {
                --skip;
                break;
            }
            out += decodeByte(token.byte, tok.codepage);
            break;
        case Type::Symbol:
            if (skip > 0) {
                --skip;
                break;
            }
            if (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}')
                out += QLatin1Char(token.symbol);
            else if (token.symbol == '~')
                out += QChar(0x00A0);
            else if (token.symbol == '_')
                out += QChar(0x2011);
            break;
        case Type::Word:
            if (token.is("u") && token.hasParam) {
                const int code = token.param < 0 ? token.param + 65536 : token.param;
                out += QChar(char16_t(code & 0xFFFF));
                skip = uc;
            }
            break;
        default:
            break;
        }
    }

    QChar decodeByte(uchar byte, int codepage)
    {
        if (byte < 0x80)
            return QLatin1Char(char(byte));
        return m_tables.get(codepage)[byte];
    }

    static bool isTextToken(const RtfTokenizer::Token& token)
    {
        return token.type == Type::Text || token.type == Type::Hex ||
               (token.type == Type::Symbol &&
                (token.symbol == '\\' || token.symbol == '{' || token.symbol == '}' ||
                 token.symbol == '~' || token.symbol == '_')) ||
               (token.type == Type::Word && token.is("u") && token.hasParam);
    }

    void readMath(int open, Math::Formula& formula)
    {
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            if (tok.token.type == Type::GroupOpen) {
                const QByteArray name = groupName(i);
                if (name == "moMath" || name == "moMathPara")
                    readZone(i, name, formula);
                else if (name == "mmathPict")
                    formula.picture = bytesOf(i, closeOf(i));
                else
                    formula.kept += bytesOf(i, closeOf(i));
                i = closeOf(i) + 1;
                continue;
            }
            formula.kept += bytesOf(i, i);
            ++i;
        }
    }

    void readZone(int open, const QByteArray& name, Math::Formula& formula)
    {
        if (name == "moMath") {
            formula.lines.emplace_back();
            readContent(open, formula.lines.back(), 0);
            return;
        }
        formula.paragraph = true;
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            if (m_toks[std::size_t(i)].token.type == Type::GroupOpen) {
                const QByteArray inner = groupName(i);
                if (inner == "moMath") {
                    formula.lines.emplace_back();
                    readContent(i, formula.lines.back(), 0);
                } else if (inner == "moMathParaPr") {
                    formula.paragraphProps += bytesOf(i, closeOf(i));
                } else {
                    formula.kept += bytesOf(i, closeOf(i));
                }
                i = closeOf(i) + 1;
                continue;
            }
            formula.kept += bytesOf(i, i);
            ++i;
        }
    }

    // The content of an argument (or of a math zone): elements, runs, and
    // bare text, which is read as a run of its own.
    void readContent(int open, Math::List& out, int depth)
    {
        if (depth > maxDepth)
            throw TooLarge();
        int i = 0;
        groupName(open, &i);
        readItems(i, closeOf(open), out, depth, nullptr);
    }

    // Character formatting a group of runs sets: its words as written, and
    // whether they make the text bold or italic.
    struct Formatting
    {
        QByteArray words;
        bool bold = false;
        bool italic = false;
    };

    void readItems(int i, int close, Math::List& out, int depth, Formatting* formatting)
    {
        int uc = 1;
        int skip = 0;
        Math::Node* bareRun = nullptr;
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            const auto& token = tok.token;
            if (token.type == Type::GroupOpen) {
                bareRun = nullptr;
                skip = 0;
                const QByteArray name = bare(groupName(i));
                const Math::Kind kind = Math::kindOfName(name);
                if (name == "r") {
                    count();
                    out.push_back(readRun(i));
                } else if (kind != Math::Kind::Raw) {
                    count();
                    out.push_back(readElement(i, kind, depth + 1));
                } else if (isFormatting(i)) {
                    // Word wraps runs in groups of character formatting:
                    // their words go with each run read inside.
                    readFormatted(i, out, depth + 1);
                } else {
                    count();
                    Math::Node raw;
                    raw.kind = Math::Kind::Raw;
                    raw.raw = bytesOf(i, closeOf(i));
                    out.push_back(std::move(raw));
                }
                i = closeOf(i) + 1;
                continue;
            }
            if (token.type == Type::Word && token.is("uc")) {
                uc = qBound(0, token.hasParam ? token.param : 1, 8);
            } else if (isTextToken(token)) {
                if (!bareRun) {
                    count();
                    out.push_back(Math::Node::run({}));
                    bareRun = &out.back();
                }
                appendText(tok, bareRun->text, uc, skip);
            } else if (token.type == Type::Symbol && token.symbol == 0) {
                // A broken escape means nothing (see readRun).
            } else if (formatting && (token.type == Type::Word || token.type == Type::Symbol) &&
                       !isRunProperty(token)) {
                noteFormatting(token, *formatting);
                formatting->words += wordBytes(i);
            } else {
                count();
                Math::Node raw;
                raw.kind = Math::Kind::Raw;
                raw.raw = bytesOf(i, i);
                if (!raw.raw.isEmpty())
                    out.push_back(std::move(raw));
                bareRun = nullptr;
            }
            ++i;
        }
    }

    // A group whose first word is character formatting (\rtlch, \i, \f34 ...)
    // rather than a destination, and which holds text or math.
    bool isFormatting(int open, int depth = 0) const
    {
        if (depth > maxDepth)
            return false;
        const int close = closeOf(open);
        const int first = open + 1;
        if (first >= close || m_toks[std::size_t(first)].token.type != Type::Word)
            return false;
        const auto& word = m_toks[std::size_t(first)].token;
        static const char* const destinations[] = {
            "field",  "fldinst", "fldrslt",   "pict",    "shppict",  "nonshppict",
            "object", "shp",     "bkmkstart", "bkmkend", "footnote", "annotation",
            "xe",     "tc",      "txe",       "info"};
        for (const char* destination : destinations) {
            if (word.is(destination))
                return false;
        }
        if (word.nameLength > 0 && word.name[0] == 'm')
            return false; // a math word the model does not know
        for (int i = first; i < close; ++i) {
            const auto& token = m_toks[std::size_t(i)].token;
            if (token.type == Type::GroupOpen) {
                const QByteArray name = bare(groupName(i));
                if (name == "r" || Math::kindOfName(name) != Math::Kind::Raw ||
                    isFormatting(i, depth + 1))
                    return true;
                i = closeOf(i);
                continue;
            }
            if (token.type == Type::Text || token.type == Type::Hex ||
                (token.type == Type::Word && token.is("u") && token.hasParam))
                return true;
        }
        return false;
    }

    // Words a run reads as its properties rather than keeps: outside a run
    // they cannot be handed to the runs around them.
    static bool isRunProperty(const RtfTokenizer::Token& token)
    {
        return token.type == Type::Word &&
               (token.is("mnor") || (token.is("msty") && token.hasParam));
    }

    static void readRunProperty(const RtfTokenizer::Token& token, Math::Node& run)
    {
        if (token.is("mnor"))
            run.normalText = !token.hasParam || token.param != 0;
        else
            run.style = styleOf(QString::number(token.param), run.style);
    }

    static void noteFormatting(const RtfTokenizer::Token& token, Formatting& formatting)
    {
        const bool on = !token.hasParam || token.param != 0;
        if (token.is("b"))
            formatting.bold = on;
        else if (token.is("i"))
            formatting.italic = on;
        else if (token.is("plain"))
            formatting.bold = formatting.italic = false;
    }

    // A word as a run keeps it: without the blank that ended it (the writer
    // puts one back where one is needed).
    QByteArray wordBytes(int i) const
    {
        QByteArray word = bytesOf(i, i);
        if (word.endsWith(' ') && m_toks[std::size_t(i)].token.type == Type::Word)
            word.chop(1);
        return word;
    }

    void readFormatted(int open, Math::List& out, int depth)
    {
        if (depth > maxDepth)
            throw TooLarge();
        const std::size_t before = out.size();
        Formatting formatting;
        readItems(open + 1, closeOf(open), out, depth, &formatting);
        for (std::size_t n = before; n < out.size(); ++n) {
            Math::Node& node = out[n];
            if (node.kind == Math::Kind::Run) {
                node.runWords = formatting.words + node.runWords;
                // Office Math has no property for bold in a run without a
                // style of its own; italic is what letters are anyway.
                if (node.style == Math::RunStyle::Auto && formatting.bold)
                    node.style =
                        formatting.italic ? Math::RunStyle::BoldItalic : Math::RunStyle::Bold;
            } else if (node.kind != Math::Kind::Raw) {
                node.kept = formatting.words + node.kept;
            }
        }
        if (before == out.size() && !formatting.words.isEmpty()) {
            Math::Node raw;
            raw.kind = Math::Kind::Raw;
            raw.raw = bytesOf(open, closeOf(open));
            out.push_back(std::move(raw));
        }
    }

    // A value not known leaves the style as it was.
    static Math::RunStyle styleOf(const QString& value, Math::RunStyle current)
    {
        if (value == QLatin1String("p") || value == QLatin1String("0"))
            return Math::RunStyle::Plain;
        if (value == QLatin1String("b") || value == QLatin1String("1"))
            return Math::RunStyle::Bold;
        if (value == QLatin1String("i") || value == QLatin1String("2"))
            return Math::RunStyle::Italic;
        if (value == QLatin1String("bi") || value == QLatin1String("3"))
            return Math::RunStyle::BoldItalic;
        return current;
    }

    Math::Node readRun(int open)
    {
        Math::Node run = Math::Node::run({});
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        int uc = 1;
        int skip = 0;
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            const auto& token = tok.token;
            if (token.type == Type::GroupOpen) {
                if (isFormatting(i)) {
                    Formatting formatting;
                    readRunFormatted(i, run, formatting, 0);
                    applyBold(formatting, run);
                } else {
                    readRunGroup(i, run, 0);
                }
                i = closeOf(i) + 1;
                continue;
            }
            if (token.type == Type::Word && token.is("uc")) {
                uc = qBound(0, token.hasParam ? token.param : 1, 8);
            } else if (isTextToken(token)) {
                appendText(tok, run.text, uc, skip);
            } else if (isRunProperty(token)) {
                readRunProperty(token, run);
            } else if (token.type == Type::Symbol && token.symbol == 0) {
                // A broken \'h escape or a lone backslash: it means nothing,
                // and kept it would swallow what is written after it.
            } else {
                // Without the space that ended the word: the writer puts one back.
                // A control symbol "\ " keeps its space, which is the symbol
                // itself: a lone backslash would take the next character.
                QByteArray word = bytesOf(i, i);
                if (word.endsWith(' ') && token.type == Type::Word)
                    word.chop(1);
                run.runWords += word;
            }
            ++i;
        }
        return run;
    }

    // Formatting inside a run (Word writes the run's text in a group of its
    // character formatting): the text is the run's, the words are kept.
    void readRunFormatted(int open, Math::Node& run, Formatting& formatting, int depth)
    {
        readRunItems(open + 1, closeOf(open), run, formatting, depth);
    }

    // Office Math has no property for bold in a run without a style of its
    // own; italic is what letters are anyway.
    static void applyBold(const Formatting& formatting, Math::Node& run)
    {
        if (run.style == Math::RunStyle::Auto && formatting.bold)
            run.style = formatting.italic ? Math::RunStyle::BoldItalic : Math::RunStyle::Bold;
    }

    void readRunItems(int from, int close, Math::Node& run, Formatting& formatting, int depth)
    {
        if (depth > maxDepth)
            throw TooLarge();
        int uc = 1;
        int skip = 0;
        for (int i = from; i < close; ++i) {
            const Tok& tok = m_toks[std::size_t(i)];
            const auto& token = tok.token;
            if (token.type == Type::GroupOpen) {
                if (isFormatting(i))
                    readRunFormatted(i, run, formatting, depth + 1);
                else
                    readRunGroup(i, run, depth + 1);
                i = closeOf(i);
                continue;
            }
            if (token.type == Type::Word && token.is("uc")) {
                uc = qBound(0, token.hasParam ? token.param : 1, 8);
            } else if (isTextToken(token)) {
                appendText(tok, run.text, uc, skip);
            } else if (token.type == Type::Symbol && token.symbol == 0) {
                // means nothing
            } else if (isRunProperty(token)) {
                readRunProperty(token, run);
            } else {
                noteFormatting(token, formatting);
                run.runWords += wordBytes(i);
            }
        }
    }

    // A group in a run that is not formatting: its text, or its properties
    // (kept as written too), or bytes kept as they are. The writer puts every
    // kept group straight into the run, so a group inside the run's
    // formatting must read as it will when it stands there.
    void readRunGroup(int open, Math::Node& run, int depth)
    {
        int first = 0;
        const QByteArray name = groupName(open, &first);
        if (name == "mt") {
            // Its text may stand in groups of formatting of its own.
            Formatting formatting;
            readRunItems(first, closeOf(open), run, formatting, depth + 1);
            applyBold(formatting, run);
            return;
        }
        if (name == "mrPr")
            readRunProps(open, run);
        run.runWords += bytesOf(open, closeOf(open));
    }

    void readRunProps(int open, Math::Node& run)
    {
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            if (m_toks[std::size_t(i)].token.type == Type::GroupOpen) {
                const QByteArray name = groupName(i);
                if (name == "mnor") {
                    run.normalText = true;
                } else if (name == "msty") {
                    QString value;
                    readText(i, value);
                    run.style = styleOf(value.trimmed(), run.style);
                }
                i = closeOf(i) + 1;
                continue;
            }
            ++i;
        }
    }

    // The text of a group, past its first word.
    void readText(int open, QString& out)
    {
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        int uc = 1;
        int skip = 0;
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            if (tok.token.type == Type::GroupOpen) {
                i = closeOf(i) + 1;
                continue;
            }
            if (tok.token.type == Type::Word && tok.token.is("uc"))
                uc = qBound(0, tok.token.hasParam ? tok.token.param : 1, 8);
            else
                appendText(tok, out, uc, skip);
            ++i;
        }
    }

    Math::Node readElement(int open, Math::Kind kind, int depth)
    {
        if (depth > maxDepth)
            throw TooLarge();
        Math::Node node;
        node.kind = kind;
        const QByteArray propsName = QByteArray(Math::kindName(kind)) + "Pr";
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            if (tok.token.type == Type::GroupOpen) {
                const QByteArray name = bare(groupName(i));
                if (name == propsName) {
                    readProps(i, node);
                } else if (kind == Math::Kind::M && name == "mr") {
                    readMatrixRow(i, node, depth);
                } else if (kind != Math::Kind::M && Math::isArgName(name)) {
                    count();
                    node.args.push_back({name, {}});
                    readContent(i, node.args.back().nodes, depth);
                } else {
                    node.kept += bytesOf(i, closeOf(i));
                }
                i = closeOf(i) + 1;
                continue;
            }
            node.kept += bytesOf(i, i);
            ++i;
        }
        completeArgs(node);
        return node;
    }

    // Arguments an element must have are added empty when the file left them
    // out, so that every later stage finds them.
    static void completeArgs(Math::Node& node)
    {
        for (const auto& name : Math::argNames(node.kind)) {
            if (!node.arg(name.constData()))
                node.args.push_back({name, {}});
        }
    }

    void readMatrixRow(int open, Math::Node& matrix, int depth)
    {
        int cells = 0;
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            if (m_toks[std::size_t(i)].token.type == Type::GroupOpen) {
                if (bare(groupName(i)) == "e") {
                    count();
                    matrix.args.push_back({"e", {}});
                    readContent(i, matrix.args.back().nodes, depth);
                    ++cells;
                }
                i = closeOf(i) + 1;
                continue;
            }
            ++i;
        }
        matrix.rows.push_back(cells);
    }

    void readProps(int open, Math::Node& node)
    {
        int i = 0;
        groupName(open, &i);
        const int close = closeOf(open);
        while (i < close) {
            const Tok& tok = m_toks[std::size_t(i)];
            if (tok.token.type == Type::GroupOpen) {
                const int end = closeOf(i);
                Math::Prop prop;
                if (readProp(i, prop))
                    node.props.push_back(std::move(prop));
                else
                    node.extraProps += bytesOf(i, end);
                i = end + 1;
                continue;
            }
            node.extraProps += bytesOf(i, i);
            ++i;
        }
    }

    // A simple property: {\mNAME value} or {\mNAMEn}, with no groups inside.
    bool readProp(int open, Math::Prop& prop)
    {
        int i = 0;
        const QByteArray name = bare(groupName(open, &i));
        if (name.isEmpty() || name == "ctrlPr")
            return false;
        // A group cut off by the end of input is read as far as it goes: the
        // writer closes it, and it must read the same then.
        const int close = closeOf(open);
        const auto& word = m_toks[std::size_t(i - 1)].token;
        prop.name = name;
        if (word.hasParam) {
            prop.value = QString::number(word.param);
            prop.asParam = true;
        }
        int uc = 1;
        int skip = 0;
        for (; i < close; ++i) {
            const Tok& tok = m_toks[std::size_t(i)];
            if (tok.token.type == Type::Word && tok.token.is("uc")) {
                uc = qBound(0, tok.token.hasParam ? tok.token.param : 1, 8);
                continue;
            }
            if (tok.token.type == Type::Symbol && tok.token.symbol == 0)
                continue; // a broken escape means nothing (see readRun)
            if (!isTextToken(tok.token) || prop.asParam)
                return false;
            appendText(tok, prop.value, uc, skip);
        }
        if (!prop.asParam)
            prop.value = prop.value.trimmed().isEmpty() && !prop.value.contains(QChar(0))
                             ? prop.value.trimmed()
                             : prop.value;
        return true;
    }

    const QByteArray& m_bytes;
    const Codepages& m_codepages;
    RtfCodepages::Tables m_tables;
    std::vector<Tok> m_toks;
    int m_nodes = 0;
};

} // namespace

Math::Formula read(const QByteArray& group, int codepage)
{
    return read(group, Codepages{codepage, codepage, {}});
}

Math::Formula read(const QByteArray& group, const Codepages& codepages)
{
    Math::Formula formula;
    if (group.size() > maxBytes) {
        formula.verbatim = group;
        return formula;
    }
    try {
        Reader reader(group, codepages);
        formula = reader.run();
    } catch (const TooLarge&) {
        formula = Math::Formula();
        formula.verbatim = group;
    }
    return formula;
}

} // namespace OmathReader
