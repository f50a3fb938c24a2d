#include "richtext/docx/RtfMathToOmml.h"

#include "richtext/package/XmlEscape.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <memory>
#include <vector>

namespace RtfMathToOmml {

namespace {

// One RTF group: its first control word names it; its text and sub-groups
// follow in order.
struct Group
{
    QByteArray word;
    bool hasParam = false;
    int param = 0;
    QString text; // all text directly in the group
    std::vector<std::unique_ptr<Group>> children;
    std::vector<bool>
        order; // true: next child, false: the group's text comes here (runs keep it whole)
    bool nor = false;
    int sty = -1;
    bool implicit = false; // a run made for text written straight into an argument
};

// Groups that hold math: text written straight into them is a run of its own.
bool holdsMath(const QByteArray& word)
{
    static const char* const names[] = {"moMath", "me",   "mnum",   "mden", "msub",
                                        "msup",   "mdeg", "mfName", "mlim"};
    for (const char* name : names) {
        if (word == name)
            return true;
    }
    return false;
}

// Where text read in `g` goes: `g` itself, or the run that text written
// straight into an argument makes.
Group* textTarget(Group* g)
{
    if (!holdsMath(g->word))
        return g;
    if (g->children.empty() || !g->children.back()->implicit) {
        auto run = std::make_unique<Group>();
        run->word = "mr";
        run->implicit = true;
        g->children.push_back(std::move(run));
        g->order.push_back(true);
    }
    return g->children.back().get();
}

constexpr int kMaxDepth = 200;

// Groups whose first word is a destination hold no math and no text of it.
bool isDestination(const QByteArray& word)
{
    static const char* const destinations[] = {"field",     "fldinst",    "fldrslt",  "pict",
                                               "shppict",   "nonshppict", "object",   "shp",
                                               "bkmkstart", "bkmkend",    "footnote", "annotation",
                                               "xe",        "tc",         "txe",      "info"};
    for (const char* destination : destinations) {
        if (word == destination)
            return true;
    }
    return false;
}

std::unique_ptr<Group> parse(const QByteArray& bytes,
                             const RtfCodepages::ObjectCodepages& codepages)
{
    RtfTokenizer tokenizer(bytes.constData(), bytes.size());
    // Word wraps runs and elements in groups of character formatting: such a
    // group is no element, its content belongs to the group around it, which
    // then stands twice on the stack.
    std::vector<Group*> stack;
    std::vector<bool> fresh;   // the group has seen nothing yet
    std::vector<int> codepage; // of the font the text is in
    std::vector<int> bold;     // bit 1 bold, bit 2 italic, as the formatting sets them
    std::unique_ptr<Group> root;
    RtfCodepages::Tables tables;
    int skipDepth = 0; // inside a group that is no math (a picture)
    int skip = 0;      // stand-in characters after \uN still to pass over
    int uc = 1;
    const auto decode = [&](uchar byte) {
        const int cp = codepage.empty() ? codepages.start : codepage.back();
        return byte < 0x80 ? QChar(char16_t(byte)) : tables.get(cp)[byte];
    };
    const auto leaveFormatting = [&] {
        // The formatting group was counted as a child: it is not one.
        Group* parent = stack[stack.size() - 2];
        parent->children.pop_back();
        parent->order.pop_back();
        stack.back() = parent;
    };
    for (;;) {
        const RtfTokenizer::Token t = tokenizer.next();
        if (t.type == RtfTokenizer::Type::End)
            break;
        if (skipDepth > 0) {
            if (t.type == RtfTokenizer::Type::GroupOpen)
                ++skipDepth;
            else if (t.type == RtfTokenizer::Type::GroupClose)
                --skipDepth;
            continue;
        }
        const bool first = !fresh.empty() && fresh.back();
        if (!fresh.empty())
            fresh.back() = false;
        switch (t.type) {
        case RtfTokenizer::Type::GroupOpen: {
            if (int(stack.size()) >= kMaxDepth) {
                skipDepth = 1;
                break;
            }
            auto group = std::make_unique<Group>();
            Group* raw = group.get();
            if (stack.empty())
                root = std::move(group);
            else {
                stack.back()->children.push_back(std::move(group));
                stack.back()->order.push_back(true);
            }
            stack.push_back(raw);
            fresh.push_back(true);
            codepage.push_back(codepage.empty() ? codepages.start : codepage.back());
            bold.push_back(bold.empty() ? 0 : bold.back());
            skip = 0;
            break;
        }
        case RtfTokenizer::Type::GroupClose:
            if (!stack.empty()) {
                // Office Math has no property for bold in a run without a
                // style of its own: the formatting's bold becomes its style.
                Group* g = stack.back();
                if (g->word == "mr" && g->sty < 0 && (bold.back() & 1))
                    g->sty = bold.back() & 2 ? 3 : 1;
                stack.pop_back();
                fresh.pop_back();
                codepage.pop_back();
                bold.pop_back();
            }
            skip = 0;
            break;
        case RtfTokenizer::Type::Word: {
            if (stack.empty())
                break;
            Group* g = stack.back();
            const QByteArray name(t.name, t.nameLength);
            if (g->word.isEmpty() && first && name.startsWith('m')) {
                g->word = name;
                g->hasParam = t.hasParam;
                g->param = t.param;
                if (name == "mmathPict" || name == "mmathPr") {
                    // Not math: the formula's picture and settings.
                    stack.pop_back();
                    fresh.pop_back();
                    codepage.pop_back();
                    bold.pop_back();
                    skipDepth = 1;
                }
                break;
            }
            if (first && g->word.isEmpty() && stack.size() > 1 && !isDestination(name))
                leaveFormatting();
            else if (first && g->word.isEmpty()) {
                // A picture or other group of no math.
                stack.pop_back();
                fresh.pop_back();
                codepage.pop_back();
                bold.pop_back();
                skipDepth = 1;
                break;
            }
            g = stack.back();
            if (name == "u" && t.hasParam) {
                if (skip > 0)
                    skip = 0;
                textTarget(g)->text += QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param));
                skip = uc;
                continue;
            } else if (name == "uc" && t.hasParam) {
                uc = qBound(0, t.param, 8);
            } else if (name == "f" && t.hasParam) {
                const auto font = codepages.fonts.find(t.param);
                codepage.back() = font != codepages.fonts.end() ? font->second : codepages.document;
            } else if (name == "b" || name == "i") {
                const int bit = name == "b" ? 1 : 2;
                bold.back() = t.hasParam && t.param == 0 ? bold.back() & ~bit : bold.back() | bit;
            } else if (name == "plain") {
                bold.back() = 0;
            } else if (name == "mnor") {
                g->nor = true;
            } else if (name == "msty" && t.hasParam) {
                g->sty = t.param;
            } else if (name == "tab") {
                textTarget(g)->text += u'\t';
            }
            break;
        }
        case RtfTokenizer::Type::Symbol:
            if (first && t.symbol == '*' && !stack.empty()) {
                fresh.back() = true; // the word after \* names the group
                break;
            }
            if (skip > 0) {
                --skip;
                break;
            }
            if (!stack.empty() && (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}'))
                textTarget(stack.back())->text += QLatin1Char(t.symbol);
            break;
        case RtfTokenizer::Type::Hex:
            if (skip > 0) {
                --skip;
                break;
            }
            if (!stack.empty())
                textTarget(stack.back())->text += decode(t.byte);
            break;
        case RtfTokenizer::Type::Text:
            if (!stack.empty()) {
                QString text;
                for (qsizetype i = 0; i < t.textLength; ++i) {
                    if (skip > 0) {
                        --skip;
                        continue;
                    }
                    text += decode(uchar(t.text[i]));
                }
                Group* g = stack.back();
                // The blank that ends a control word is no text.
                if (g->text.isEmpty() && g->order.empty() && text.startsWith(u' ') &&
                    !g->word.isEmpty() && !g->word.startsWith("mr"))
                    text.remove(0, 1);
                if (!text.isEmpty())
                    textTarget(g)->text += text;
            }
            break;
        default:
            break;
        }
    }
    return root;
}

QString escape(const QString& text)
{
    return XmlEscape::escape(text);
}

void write(const Group& g, QString& out, int depth);

void writeChildren(const Group& g, QString& out, int depth)
{
    for (const auto& child : g.children)
        write(*child, out, depth + 1);
}

void write(const Group& g, QString& out, int depth)
{
    if (depth > kMaxDepth)
        return;
    if (g.word.isEmpty()) {
        // A group of no name around math (formatting Word wrote) is its content.
        writeChildren(g, out, depth);
        return;
    }
    if (g.word.size() < 2 || !g.word.startsWith('m'))
        return;
    const QString name = QString::fromLatin1(g.word.mid(1));
    if (name == QLatin1String("r")) {
        out += QLatin1String("<m:r>");
        if (g.nor || g.sty >= 0) {
            out += QLatin1String("<m:rPr>");
            if (g.sty >= 0 && g.sty <= 3) {
                static const char* styles[] = {"p", "b", "i", "bi"};
                out += QLatin1String("<m:sty m:val=\"") + QLatin1String(styles[g.sty]) +
                       QLatin1String("\"/>");
            }
            if (g.nor)
                out += QLatin1String("<m:nor/>");
            out += QLatin1String("</m:rPr>");
        }
        out += QLatin1String("<m:t xml:space=\"preserve\">") + escape(g.text) +
               QLatin1String("</m:t></m:r>");
        return;
    }
    if (name.endsWith(QLatin1String("Pr")) && depth > 0) {
        if (g.children.empty())
            return;
        out += QLatin1String("<m:") + name + u'>';
        for (const auto& prop : g.children) {
            if (prop->word.size() < 2)
                continue;
            const QString propName = QString::fromLatin1(prop->word.mid(1));
            QString value = prop->hasParam ? QString::number(prop->param) : prop->text;
            // An empty character is a delimiter or accent without one, not a flag.
            if (value.isEmpty() && !prop->hasParam && propName.endsWith(QLatin1String("Chr")))
                out += QLatin1String("<m:") + propName + QLatin1String(" m:val=\"\"/>");
            else if (value.isEmpty() && !prop->hasParam)
                out += QLatin1String("<m:") + propName + QLatin1String("/>");
            else
                out += QLatin1String("<m:") + propName + QLatin1String(" m:val=\"") +
                       escape(value) + QLatin1String("\"/>");
        }
        out += QLatin1String("</m:") + name + u'>';
        return;
    }
    out += QLatin1String("<m:") + name + u'>';
    writeChildren(g, out, depth);
    out += QLatin1String("</m:") + name + u'>';
}

} // namespace

QString convert(const QByteArray& group, const QByteArray& codepages)
{
    const std::unique_ptr<Group> root = parse(group, RtfCodepages::parseObjectCodepages(codepages));
    QString out;
    if (!root || root->word != "mmath")
        return out;
    for (const auto& child : root->children) {
        if (child->word == "moMathPara" || child->word == "moMath")
            write(*child, out, 0);
    }
    return out;
}

} // namespace RtfMathToOmml
