#include "richtext/docx/RtfMathToOmml.h"

#include "richtext/package/XmlEscape.h"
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
    QString text;     // all text directly in the group
    std::vector<std::unique_ptr<Group>> children;
    std::vector<bool> order; // true: next child, false: the group's text comes here (runs keep it whole)
    bool nor = false;
    int sty = -1;
};

constexpr int kMaxDepth = 200;

std::unique_ptr<Group> parse(const QByteArray& bytes)
{
    RtfTokenizer tokenizer(bytes.constData(), bytes.size());
    std::vector<Group*> stack;
    std::unique_ptr<Group> root;
    int skipDepth = 0; // inside a group that is no math (a picture)
    bool skipNext = false; // the stand-in character after \uN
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
            break;
        }
        case RtfTokenizer::Type::GroupClose:
            if (!stack.empty())
                stack.pop_back();
            break;
        case RtfTokenizer::Type::Word: {
            if (stack.empty())
                break;
            Group* g = stack.back();
            const QByteArray name(t.name, t.nameLength);
            if (g->word.isEmpty() && name.startsWith('m')) {
                g->word = name;
                g->hasParam = t.hasParam;
                g->param = t.param;
                if (name == "mmathPict" || name == "mmathPr") {
                    // Not math: the formula's picture and settings.
                    stack.pop_back();
                    skipDepth = 1;
                }
            } else if (g->word.isEmpty()) {
                // A picture or other group of no math.
                stack.pop_back();
                skipDepth = 1;
            } else if (name == "u" && t.hasParam) {
                g->text += QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param));
                skipNext = true;
                continue;
            } else if (name == "mnor") {
                g->nor = true;
            } else if (name == "msty" && t.hasParam) {
                g->sty = t.param;
            } else if (name == "tab") {
                g->text += u'\t';
            }
            break;
        }
        case RtfTokenizer::Type::Symbol:
            if (!stack.empty() && (t.symbol == '\\' || t.symbol == '{' || t.symbol == '}'))
                stack.back()->text += QLatin1Char(t.symbol);
            break;
        case RtfTokenizer::Type::Hex:
            if (!skipNext && !stack.empty())
                stack.back()->text += QChar(char16_t(t.byte)); // Latin-1 for what \uN did not give
            break;
        case RtfTokenizer::Type::Text:
            if (!stack.empty()) {
                QString text = QString::fromLatin1(t.text, t.textLength);
                if (skipNext && !text.isEmpty())
                    text.remove(0, 1);
                Group* g = stack.back();
                // The blank that ends a control word is no text.
                if (g->text.isEmpty() && g->order.empty() && text.startsWith(u' ') && !g->word.isEmpty() &&
                    !g->word.startsWith("mr"))
                    text.remove(0, 1);
                g->text += text;
            }
            break;
        default:
            break;
        }
        skipNext = false;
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
    if (depth > kMaxDepth || g.word.size() < 2 || !g.word.startsWith('m'))
        return;
    const QString name = QString::fromLatin1(g.word.mid(1));
    if (name == QLatin1String("r")) {
        out += QLatin1String("<m:r>");
        if (g.nor || g.sty >= 0) {
            out += QLatin1String("<m:rPr>");
            if (g.sty >= 0 && g.sty <= 3) {
                static const char* styles[] = {"p", "b", "i", "bi"};
                out += QLatin1String("<m:sty m:val=\"") + QLatin1String(styles[g.sty]) + QLatin1String("\"/>");
            }
            if (g.nor)
                out += QLatin1String("<m:nor/>");
            out += QLatin1String("</m:rPr>");
        }
        out += QLatin1String("<m:t xml:space=\"preserve\">") + escape(g.text) + QLatin1String("</m:t></m:r>");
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
            if (value.isEmpty() && !prop->hasParam)
                out += QLatin1String("<m:") + propName + QLatin1String("/>");
            else
                out += QLatin1String("<m:") + propName + QLatin1String(" m:val=\"") + escape(value) +
                       QLatin1String("\"/>");
        }
        out += QLatin1String("</m:") + name + u'>';
        return;
    }
    out += QLatin1String("<m:") + name + u'>';
    writeChildren(g, out, depth);
    out += QLatin1String("</m:") + name + u'>';
}

} // namespace

QString convert(const QByteArray& group)
{
    const std::unique_ptr<Group> root = parse(group);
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
