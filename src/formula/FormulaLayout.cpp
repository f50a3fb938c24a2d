/*
 * Turns a formula's tree of nodes into positioned glyphs, rules and paths, and draws them with a
 * painter or into an image. The layout works bottom-up: list() sets sibling nodes side by side,
 * node() builds one construct from the lists inside it, and each returns a box measured from its
 * own baseline, with y growing downwards. The constructor lays out the lines, shifts them to a
 * shared alignment point, stacks them and keeps the contents of the resulting box. The placed
 * entries point at nodes of the caller's formula, so they are of use only while that formula stays
 * alive and unchanged.
 */
#include "formula/FormulaLayout.h"

#include "formula/FormulaParts.h"
#include "formula/MathAlphabets.h"
#include "formula/OmathReader.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

using FormulaParts::Box;
using Math::Kind;
using Math::List;
using Math::Node;

// TeX's four styles: sizes and how fractions and scripts step down.
enum Style { Display = 0, Text = 1, Script = 2, ScriptScript = 3 };

// A fraction in a line of text keeps the text's size, as it does in the word
// processors teachers use; deeper down the parts step down as in TeX.
Style fractionStyle(Style s)
{
    // Display and Text both give Text, so a fraction's parts keep the full size at first. A
    // fraction inside a script goes straight to ScriptScript.
    return s <= Text ? Text : ScriptScript;
}

Style scriptStyle(Style s)
{
    // The scripts of a script are ScriptScript, and so are theirs: sizes stop shrinking there.
    return s <= Text ? Script : ScriptScript;
}

qreal sizeFactor(Style s)
{
    // With a 20 pixel formula, Display and Text are set at 20, Script at 14 and ScriptScript at
    // 10.
    return s == Script ? 0.7 : s == ScriptScript ? 0.5 : 1.0;
}

// Style goes down the recursion and sets the size of everything inside. The `upright` flag starts
// at a function's name or a limit's base and reaches the base of scripts, phantoms and plain
// boxes; other constructs, such as fractions and radicals, drop it for their contents.
class Layouter
{
public:
    explicit Layouter(qreal pixelSize) : m_size(pixelSize)
    {
        m_family = FormulaLayout::mathFamily();
    }

    Box list(const List& nodes, Style style, bool upright = false)
    {
        // The pointer form does the work, so that equations() can lay out a slice of a list
        // between two & marks without copying nodes.
        return list(nodes.data(), nodes.data() + nodes.size(), style, upright);
    }

    // The nodes from `begin` to `end` of one list, side by side.
    Box list(const Node* begin, const Node* end, Style style, bool upright = false)
    {
        // A run of several signs and letters (Word writes "x+y=5" as one
        // run) is spaced as its pieces would be; each piece is laid out alone.
        struct Item
        {
            // Points at the caller's node, not at a copy, because this address is what ends up in
            // the placed entries.
            const Node* node;
            QString text; // a piece of a run; empty for the whole node
            QChar sign() const
            {
                // Gives a null character for anything but a math run of exactly one character, so
                // constructs, longer runs and normal text get no sign spacing.
                const QString& t = text.isEmpty() ? node->text : text;
                return node->kind == Kind::Run && !node->normalText && t.size() == 1 ? t.front()
                                                                                     : QChar();
            }
        };
        std::vector<Item> items;
        for (const Node* at = begin; at != end; ++at) {
            const Node& node = *at;
            // Raw nodes are dropped before the spacing is worked out, so they do not count as
            // neighbours of a sign either.
            if (node.kind == Kind::Raw)
                continue;
            // A run without such a sign, like "sin" or "12", stays whole, which keeps the font's
            // own spacing between its letters.
            if (node.kind == Kind::Run && !node.normalText && node.text.size() > 1 &&
                std::any_of(node.text.begin(), node.text.end(),
                            [](QChar c) { return isRelation(c) || isBinary(c); })) {
                for (const QString& piece : pieces(node.text))
                    items.push_back({&node, piece});
            } else {
                items.push_back({&node, {}});
            }
        }
        Box box;
        const qreal em = emOf(style);
        qreal runStart = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const Item& item = items[i];
            const Node& node = *item.node;
            Box piece;
            if (item.text.isEmpty()) {
                piece = this->node(node, style, upright);
            } else {
                // The copy keeps the run's style and properties and changes the text alone. It
                // dies at the end of this block, so its address must not be recorded.
                Node part = node;
                part.text = item.text;
                piece = run(part, style, upright);
            }
            qreal before = 0;
            qreal after = 0;
            const QChar c = item.sign();
            // Signs inside scripts and in fractions within them are set tight, as in TeX. The
            // widths below are in eighteenths of an em: at 18 pixels, a relation gets 5 on each
            // side and a binary sign 4.
            if (!c.isNull() && style <= Text) {
                if (isRelation(c)) {
                    before = after = em * 5 / 18;
                } else if (isBinary(c) && i > 0 && i + 1 < items.size() &&
                           !isOperator(items[i - 1].sign())) {
                    before = after = em * 4 / 18;
                } else if (c == QLatin1Char(',') || c == QLatin1Char(';')) {
                    after = em * 3 / 18;
                }
            }
            // A function or a large operator stands off from what comes before it, but gets no
            // space at the start of the list.
            if (node.kind == Kind::Func || node.kind == Kind::Nary)
                before = box.width > 0 ? em * 3 / 18 : 0;
            // The run starts after the space in front of its first piece. The same width test as
            // in the append below keeps the two in step.
            if (!item.text.isEmpty() && (i == 0 || items[i - 1].node != &node))
                runStart = box.width + (box.width > 0 ? before : 0);
            box.append(piece, box.width > 0 ? before : 0);
            // A run laid out in pieces is placed once, as a whole.
            if (!item.text.isEmpty() && (i + 1 == items.size() || items[i + 1].node != &node))
                box.placed.push_back(
                    {&node, QRectF(runStart, -box.ascent, box.width - runStart, box.height())});
            // Added after the run's rectangle is recorded, so the space behind a closing sign does
            // not belong to the run.
            box.width += after;
        }
        // A list that is empty or holds nothing but Raw nodes ends up here.
        if (box.width == 0 && box.ascent == 0) {
            // An empty argument still takes room, so that it can be seen and clicked.
            const QFontMetricsF fm(fontOf(style));
            box.width = em * 0.3;
            box.ascent = fm.xHeight();
        }
        return box;
    }

private:
    static bool isRelation(QChar c)
    {
        static const QString relations = QStringLiteral(
            "=<>\u2264\u2265\u2260\u2248\u2192\u2190\u21D2\u21D0\u21D4\u2194\u2208\u2209\u2282"
            "\u2283\u2286\u2287\u2261\u223C\u2243\u2245\u221D\u226A\u226B\u22A5\u2225");
        return relations.contains(c);
    }
    static bool isBinary(QChar c)
    {
        static const QString binary =
            QStringLiteral("+\u2212\u00B1\u2213\u22C5\u00D7\u00F7\u222A\u2229\u2216\u2217*/");
        return binary.contains(c);
    }
    static bool isOperator(QChar c)
    {
        // After one of these a plus or minus is a sign of its operand and gets no space: in "x=−5"
        // the minus follows a relation. A null character stands for a construct or a longer run,
        // which is an operand, and a closing bracket is left out for the same reason.
        return !c.isNull() &&
               (isRelation(c) || isBinary(c) || c == QLatin1Char('(') || c == QLatin1Char('['));
    }

    // A run's text in pieces: numbers, words, and each other sign alone.
    static QStringList pieces(const QString& text)
    {
        // "2x+1,5" gives "2", "x", "+" and "1,5": the comma counts as part of a number, so a
        // decimal comma gets no space after it.
        QStringList out;
        QString piece;
        auto kind = [](QChar c) {
            if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
                return 1;
            // Surrogates count as letters so that the two halves of one character stay in the same
            // piece, and marks so that they stay with their letter.
            return c.isLetter() || c.isSurrogate() || c.isMark() ? 2 : 0;
        };
        for (const QChar c : text) {
            // Kind 0 breaks even against its own kind, so two signs in a row become two pieces.
            if (!piece.isEmpty() && (kind(c) == 0 || kind(c) != kind(piece.back()))) {
                out << piece;
                piece.clear();
            }
            piece += c;
        }
        if (!piece.isEmpty())
            out << piece;
        return out;
    }

    qreal emOf(Style style) const { return m_size * sizeFactor(style); }

    QFont fontOf(Style style, qreal scale = 1.0) const
    {
        QFont font(m_family);
        // QFont takes whole pixel sizes above zero, hence the rounding and the floor of 1. The
        // distances around the glyphs still use the unrounded em.
        font.setPixelSize(std::max(1, qRound(emOf(style) * scale)));
        return font;
    }

    QFont textFont(Style style, bool italic, bool bold) const
    {
        QFont font(QStringLiteral("Times New Roman"));
        font.setPixelSize(std::max(1, qRound(emOf(style))));
        font.setItalic(italic);
        font.setBold(bold);
        return font;
    }

    // The math axis is the height above the baseline on which fraction bars, brackets, large
    // operators and matrices are centred: 5 pixels at an em of 20.
    qreal axis(Style style) const { return emOf(style) * 0.25; }
    // Line thickness: 0.9 at an em of 20. Below an em of about 13.3 the floor of 0.6 takes over,
    // so that lines in small scripts do not fade away.
    qreal rule(Style style) const { return std::max<qreal>(emOf(style) * 0.045, 0.6); }

    Box textBox(const QString& text, const QFont& font, bool italic)
    {
        Box box;
        const QFontMetricsF fm(font);
        // The rectangle is relative to the baseline, so its top is negative for ink above it. The
        // width comes from the advance instead, which includes the room on both sides of the
        // letters.
        const QRectF tight = fm.tightBoundingRect(text);
        box.width = fm.horizontalAdvance(text);
        // Letters without ascenders still take the x-height, so that scripts
        // and fraction parts sit level whatever letters they hold.
        box.ascent = std::max(-tight.top(), fm.xHeight());
        box.descent = std::max(tight.bottom(), 0.0);
        box.glyphs.push_back({QPointF(0, 0), text, font});
        // scripts() reads this to move a superscript clear of a slanted last letter.
        box.italicEnd = italic;
        return box;
    }

    Box run(const Node& node, Style style, bool upright)
    {
        // Returns before the hyphen is replaced below, so a hyphen in normal text stays a hyphen,
        // and the run's style is not looked at.
        if (node.normalText)
            return textBox(node.text, textFont(style, false, false), false);
        const bool letters =
            std::any_of(node.text.begin(), node.text.end(), [](QChar c) { return c.isLetter(); });
        const bool digitsOnly =
            std::all_of(node.text.begin(), node.text.end(), [](QChar c) { return !c.isLetter(); });
        bool italic = false;
        bool bold = false;
        // Auto alone depends on the letters and on `upright`; the explicit styles win over both,
        // so a run marked Italic stays slanted inside a function name.
        switch (node.style) {
        case Math::RunStyle::Auto:
            // Function names and words of several letters stand upright when
            // they are names (sin, lim), single letters are variables.
            italic = letters && !upright && !digitsOnly;
            break;
        case Math::RunStyle::Plain:
            break;
        case Math::RunStyle::Bold:
            bold = true;
            break;
        case Math::RunStyle::Italic:
            italic = true;
            break;
        case Math::RunStyle::BoldItalic:
            italic = bold = true;
            break;
        }
        QString text = node.text;
        // A hyphen in math is the minus sign.
        text.replace(QLatin1Char('-'), QChar(0x2212));
        // Script, fraktur, double-struck ... letters are characters of their
        // own, in the math face; their shape is their weight and slant.
        const MathAlphabets::Alphabet alphabet = MathAlphabets::of(node);
        if (alphabet != MathAlphabets::Alphabet::Roman)
            return textBox(MathAlphabets::apply(text, alphabet, bold, italic), fontOf(style),
                           false);
        // Italic and bold letters come from the text face of the same design:
        // they stay the letters they are (a PDF's text reads "x", where the
        // math alphabet's italic x would read as nothing).
        if (bold || italic)
            return textBox(text, textFont(style, italic, bold), italic);
        // What is left is neither bold nor italic: digits, signs and upright names, all taken from
        // the math face.
        return textBox(text, fontOf(style), italic);
    }

    Box node(const Node& node, Style style, bool upright)
    {
        Box box = build(node, style, upright);
        // Recorded relative to the node's own box, after its content has been laid out. Pieces of
        // a split run do not pass through here; list() records those itself.
        box.placed.push_back({&node, QRectF(0, -box.ascent, box.width, box.height())});
        return box;
    }

    Box build(const Node& node, Style style, bool upright)
    {
        switch (node.kind) {
        case Kind::Run:
            return run(node, style, upright);
        case Kind::F:
            return fraction(node, style);
        case Kind::SSup:
        case Kind::SSub:
        case Kind::SSubSup:
            // A null pointer tells scripts() that the script does not exist. An existing but empty
            // one is passed on and gets the visible room that list() gives an empty argument.
            return scripts(list(node.nodesOf("e"), style, upright),
                           node.kind != Kind::SSup ? &node.nodesOf("sub") : nullptr,
                           node.kind != Kind::SSub ? &node.nodesOf("sup") : nullptr, style);
        case Kind::Rad:
            return radical(node, style);
        case Kind::Nary:
            return nary(node, style);
        case Kind::D:
            return delimiters(node, style);
        case Kind::M:
            return matrix(node, style);
        case Kind::EqArr:
            return equations(node, style);
        case Kind::Func: {
            // The name is set upright, the argument is not: in "sin x" the x is still a variable.
            Box box = list(node.nodesOf("fName"), style, true);
            box.append(list(node.nodesOf("e"), style), emOf(style) * 3 / 18);
            return box;
        }
        case Kind::LimLow:
        case Kind::LimUpp:
            return limit(node, style, upright);
        case Kind::Acc:
            return accent(node, style);
        case Kind::Bar:
            return bar(node, style);
        case Kind::GroupChr:
            return groupChar(node, style);
        case Kind::BorderBox:
            return FormulaParts::frame(list(node.nodesOf("e"), style), node, emOf(style),
                                       rule(style), axis(style));
        case Kind::Phant:
            return FormulaParts::phantom(list(node.nodesOf("e"), style, upright), node);
        case Kind::Box:
            return list(node.nodesOf("e"), style, upright);
        case Kind::SPre:
            return prescripts(node, style);
        // list() skips these nodes before calling node(), so the empty box below is a fallback.
        case Kind::Raw:
            break;
        }
        return {};
    }

    Box fraction(const Node& node, Style style)
    {
        const QString type = node.prop("type");
        const Style inner = fractionStyle(style);
        // Both types are written in the line with a slash, and their parts keep the surrounding
        // style instead of stepping down.
        if (type == QLatin1String("lin") || type == QLatin1String("skw")) {
            Box box = list(node.nodesOf("num"), style);
            box.append(textBox(QStringLiteral("/"), fontOf(style), false));
            box.append(list(node.nodesOf("den"), style));
            return box;
        }
        const Box num = list(node.nodesOf("num"), inner);
        const Box den = list(node.nodesOf("den"), inner);
        const qreal t = rule(style);
        // The clear space between the bar and each part, wider in display style.
        const qreal gap = style == Display ? 3 * t : t * 1.5;
        const qreal pad = emOf(style) * 0.08;
        const qreal width = std::max(num.width, den.width) + 2 * pad;
        const qreal a = axis(style);
        Box box;
        // Measured from the bar's edges, not from the baseline. In display style with an em of 20
        // the axis is 5, the bar 0.9 and the gap 2.7: a numerator without descent gets its
        // baseline at -8.15, and a denominator with ascent 14 gets 12.15.
        const qreal numBase = -a - t / 2 - gap - num.descent;
        const qreal denBase = -a + t / 2 + gap + den.ascent;
        box.place(num, (width - num.width) / 2, numBase);
        box.place(den, (width - den.width) / 2, denBase);
        box.width = width;
        // The bar reaches half a pad past the wider part on each side, and the other half keeps
        // the bars of two neighbouring fractions apart. Without a bar the parts keep the same
        // distances.
        if (type != QLatin1String("noBar"))
            box.rules.push_back(QRectF(pad / 2, -a - t / 2, width - pad, t));
        return box;
    }

    Box scripts(Box base, const List* subNodes, const List* supNodes, Style style)
    {
        const bool hasSup = supNodes != nullptr;
        const bool hasSub = subNodes != nullptr;
        const Style inner = scriptStyle(style);
        const qreal em = emOf(style);
        const QFontMetricsF fm(fontOf(style));
        Box sup;
        Box sub;
        qreal up = 0;
        qreal down = 0;
        if (hasSup) {
            sup = list(*supNodes, inner);
            // The largest of three needs: a minimum rise, staying near the top of a tall base, and
            // keeping the script's bottom a quarter of the x-height above the baseline.
            up = std::max({em * 0.36, base.ascent - em * 0.25, sup.descent + fm.xHeight() / 4});
        }
        if (hasSub) {
            sub = list(*subNodes, inner);
            // The last term keeps the top of a tall subscript from rising above 0.8 of the
            // x-height.
            down = std::max({em * 0.15, base.descent + em * 0.05, sub.ascent - fm.xHeight() * 0.8});
        }
        if (hasSup && hasSub) {
            const qreal t = rule(style);
            // The vertical room between the bottom of the superscript and the top of the
            // subscript. If it is under four rule widths, the subscript alone moves down: with a
            // rule of 0.9 and a clearance of 1, by 2.6.
            const qreal clearance = (up - sup.descent) - (sub.ascent - down);
            if (clearance < 4 * t)
                down += 4 * t - clearance;
        }
        Box box = base;
        // Taken before anything is placed, so that both scripts start at the base's right edge
        // however wide the first one is.
        const qreal x = base.width;
        if (hasSup)
            box.place(sup, x + (base.italicEnd ? em * 0.06 : 0), -up);
        if (hasSub)
            box.place(sub, x, down);
        box.width += em * 0.04;
        // The box now ends in scripts, so a further superscript around it must not be shifted for
        // the slant again.
        box.italicEnd = false;
        return box;
    }

    Box prescripts(const Node& node, Style style)
    {
        // Laid out as scripts after an empty base, then mirrored: the
        // scripts end where the base begins.
        const Box scripted = scripts(Box(), &node.nodesOf("sub"), &node.nodesOf("sup"), style);
        // The first pass serves for its measurements alone; the boxes that are kept come from this
        // second one.
        const Style inner = scriptStyle(style);
        const Box sub = list(node.nodesOf("sub"), inner);
        const Box sup = list(node.nodesOf("sup"), inner);
        const qreal width = std::max(sub.width, sup.width);
        Box box;
        // How far scripts() raised and lowered them over an empty base.
        const qreal up = scripted.ascent - sup.ascent;
        const qreal down = scripted.descent - sub.descent;
        // Right-aligned, so both scripts touch the base: with widths of 10 and 4 the narrower one
        // starts at 6.
        box.place(sup, width - sup.width, -up);
        box.place(sub, width - sub.width, down);
        box.width = width + emOf(style) * 0.04;
        box.append(list(node.nodesOf("e"), style));
        return box;
    }

    Box radical(const Node& node, Style style)
    {
        const Box e = list(node.nodesOf("e"), style);
        const qreal em = emOf(style);
        const qreal t = rule(style);
        const qreal gap = style == Display ? t + em * 0.1 : t + em * 0.05;
        // The height of the middle of the rule's stroke above the baseline; the stroke reaches
        // half its thickness to either side.
        const qreal top = e.ascent + gap + t / 2;
        const qreal bottom = e.descent;
        const qreal signWidth = em * 0.55;
        Box box;
        qreal shift = 0;
        // Unlike an empty limit of a large operator, an empty degree is not shown at all.
        const bool degree = !node.flag("degHide") && !node.nodesOf("deg").empty();
        Box deg;
        if (degree) {
            deg = list(node.nodesOf("deg"), ScriptScript);
            // The degree's right edge sits at 45% of the sign's width, and a wider degree pushes
            // the sign to the right. At an em of 20 the sign is 11 wide, so a degree of width 8
            // gives a shift of 3.05 and starts at 0.
            shift = std::max(0.0, deg.width - signWidth * 0.45);
        }
        // The sign: a short rise, the long stroke down, the stroke up to the
        // rule over the radicand.
        QPainterPath sign;
        const qreal h = top + bottom;
        sign.moveTo(shift, -h * 0.35 + bottom);
        sign.lineTo(shift + signWidth * 0.2, -h * 0.45 + bottom);
        sign.lineTo(shift + signWidth * 0.5, bottom);
        sign.lineTo(shift + signWidth, -top);
        sign.lineTo(shift + signWidth + e.width + em * 0.05, -top);
        // Paths are filled when drawn, so the open line is first turned into the outline of its
        // stroke.
        QPainterPathStroker stroker;
        stroker.setWidth(t);
        stroker.setJoinStyle(Qt::MiterJoin);
        box.paths.push_back(stroker.createStroke(sign));
        box.place(e, shift + signWidth, 0);
        box.width = shift + signWidth + e.width + em * 0.1;
        // The rule's upper edge is at top + t / 2; the rest is a little air, so that a construct
        // above does not touch it.
        box.ascent = std::max(box.ascent, top + t);
        // The degree's bottom stands one rule width above the peak of the sign's short rise, so it
        // climbs as the radicand gets taller.
        if (degree)
            box.place(deg, std::max(0.0, signWidth * 0.45 - deg.width + shift),
                      -(h * 0.45 - bottom) - deg.descent - t);
        return box;
    }

    Box nary(const Node& node, Style style)
    {
        const QString chr = node.prop("chr", Math::Defaults::naryChr);
        const char16_t code = chr.isEmpty() ? 0 : chr.front().unicode();
        // This range of characters holds the integral signs. They are taller, count as slanted and
        // by default carry their limits at the side.
        const bool integral = code >= 0x222B && code <= 0x2233;
        QString limLoc = node.prop("limLoc");
        if (limLoc.isEmpty())
            limLoc = integral ? QStringLiteral("subSup") : QStringLiteral("undOvr");
        // Outside display style, limits meant to go under and over are set as scripts, which keeps
        // a line of text low.
        const bool under = limLoc == QLatin1String("undOvr") && style == Display;
        const qreal em = emOf(style);
        // The sign is larger in display style, and an integral taller still.
        qreal scale = style == Display ? (integral ? 1.6 : 1.4) : 1.1;
        Box sign = textBox(chr, fontOf(style, scale), integral);
        const qreal a = axis(style);
        const Box e = list(node.nodesOf("e"), style);
        if (node.flag("grow")) {
            // A sign that grows is as tall as what it applies to, around the axis.
            const qreal reach = 2 * std::max(e.ascent - a, e.descent + a) + em * 0.1;
            // The sign is enlarged but not shrunk: a height of 28 at scale 1.4 with a reach of 42
            // gives 2.1. The second test guards the division.
            if (reach > sign.height() && sign.height() > 0) {
                scale *= reach / sign.height();
                sign = textBox(chr, fontOf(style, scale), integral);
            }
        }
        // Centre the sign on the math axis.
        const qreal centre = (sign.ascent - sign.descent) / 2;
        Box signBox;
        signBox.place(sign, 0, centre - a);
        // Set on the new box because scripts() looks there when it places an integral's upper
        // limit.
        signBox.italicEnd = integral;
        Box box;
        const bool hasSub = !node.flag("subHide");
        const bool hasSup = !node.flag("supHide");
        const Style inner = scriptStyle(style);
        if (under) {
            const Box sub = hasSub ? list(node.nodesOf("sub"), inner) : Box();
            const Box sup = hasSup ? list(node.nodesOf("sup"), inner) : Box();
            // Sign and limits are centred on the widest of the three, so a long lower limit also
            // moves the operator away from its neighbours.
            const qreal width = std::max({signBox.width, sub.width, sup.width});
            const qreal gap = em * 0.12;
            box.place(signBox, (width - signBox.width) / 2, 0);
            if (hasSup)
                box.place(sup, (width - sup.width) / 2, -signBox.ascent - gap - sup.descent);
            if (hasSub)
                box.place(sub, (width - sub.width) / 2, signBox.descent + gap + sub.ascent);
            box.width = width;
        } else {
            box = (hasSub || hasSup) ? scripts(signBox, hasSub ? &node.nodesOf("sub") : nullptr,
                                               hasSup ? &node.nodesOf("sup") : nullptr, style)
                                     : signBox;
        }
        box.append(e, em * 3 / 18);
        return box;
    }

    // A bracket made as tall as `height` around the axis: the glyph scaled.
    Box fence(const QString& chr, qreal height, Style style)
    {
        Box box;
        // An empty or null bracket is one left out on purpose, as on one side of a system of
        // equations; a narrow gap takes its place.
        if (chr.isEmpty() || chr.front().isNull()) {
            box.width = emOf(style) * 0.1;
            return box;
        }
        const QFont font = fontOf(style);
        const QFontMetricsF fm(font);
        QPainterPath path;
        path.addText(0, 0, font, chr);
        const QRectF bounds = path.boundingRect();
        const qreal a = axis(style);
        // At least 1, so that a character without ink does not lead to a division by zero.
        const qreal natural = std::max(bounds.height(), 1.0);
        // Brackets are stretched but not squeezed. The width follows at 15% of the stretch: three
        // times the height gives 1.3 times the width.
        const qreal sy = std::max(1.0, height / natural);
        const qreal sx = 1.0 + (sy - 1.0) * 0.15;
        // The calls take effect on the glyph in reverse order: it is first moved so that its
        // middle is at zero, then scaled, then lifted to the axis. Scaling before centring would
        // push it off the axis.
        QTransform transform;
        transform.translate(0, -a);
        transform.scale(sx, sy);
        transform.translate(-bounds.left() + fm.horizontalAdvance(QLatin1Char(' ')) * 0.1,
                            -bounds.center().y());
        const QPainterPath placed = transform.map(path);
        box.paths.push_back(placed);
        const QRectF r = placed.boundingRect();
        box.width = r.right() + emOf(style) * 0.08;
        box.ascent = -r.top();
        box.descent = r.bottom();
        return box;
    }

    Box delimiters(const Node& node, Style style)
    {
        // All parts are laid out before any bracket, because brackets and separators share one
        // height that depends on the tallest part.
        std::vector<Box> parts;
        qreal reach = 0; // how far the content goes from the axis, up or down
        const qreal a = axis(style);
        for (const auto& arg : node.args) {
            parts.push_back(list(arg.nodes, style));
            // With an axis of 5, a part with ascent 15 and descent 9 goes 10 up and 14 down. The
            // larger counts for both sides, so at an em of 20 the height becomes 2 * 14 + 2 = 30.
            reach = std::max({reach, parts.back().ascent - a, parts.back().descent + a});
        }
        // Brackets grow with their content unless told not to.
        const bool grow = !node.hasProp("grow") || node.flag("grow");
        const qreal height =
            grow ? std::max(2 * reach + emOf(style) * 0.1, emOf(style) * 0.9) : emOf(style) * 0.9;
        Box box = fence(node.prop("begChr", Math::Defaults::begChr), height, style);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i)
                box.append(fence(node.prop("sepChr", Math::Defaults::sepChr), height, style));
            box.append(parts[i]);
        }
        box.append(fence(node.prop("endChr", Math::Defaults::endChr), height, style));
        return box;
    }

    Box grid(const std::vector<std::vector<Box>>& rows, Style style, bool leftAligned,
             const std::vector<QString>& columnJc = {})
    {
        const qreal em = emOf(style);
        // Rows may differ in length; a short row leaves its last columns empty.
        std::size_t columns = 0;
        for (const auto& row : rows)
            columns = std::max(columns, row.size());
        std::vector<qreal> widths(columns, 0);
        for (const auto& row : rows) {
            for (std::size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], row[c].width);
        }
        const qreal columnGap = leftAligned ? 0 : em * 0.8;
        const qreal rowGap = em * 0.25;
        Box box;
        qreal y = 0;
        qreal first = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // A minimum height for each row, so that rows of low letters keep an even distance.
            qreal ascent = em * 0.6;
            qreal descent = em * 0.2;
            for (const auto& cell : rows[r]) {
                ascent = std::max(ascent, cell.ascent);
                descent = std::max(descent, cell.descent);
            }
            // The first row's baseline is the zero line of the grid, so its ascent is kept aside
            // for the centring below.
            if (r == 0)
                first = ascent;
            else
                y += ascent;
            qreal x = 0;
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                const Box& cell = rows[r][c];
                const QString jc = c < columnJc.size() ? columnJc[c] : QString();
                // Cells are centred unless told otherwise. In left-aligned mode the first cell of
                // a split row goes right instead, against the alignment mark, and a row without a
                // mark starts at the left edge.
                qreal offset = (widths[c] - cell.width) / 2;
                if (leftAligned)
                    offset = c == 0 && rows[r].size() > 1 ? widths[c] - cell.width : 0;
                else if (jc == QLatin1String("left"))
                    offset = 0;
                else if (jc == QLatin1String("right"))
                    offset = widths[c] - cell.width;
                box.place(cell, x + offset, y);
                x += widths[c] + columnGap;
            }
            y += descent + rowGap;
        }
        // Centre the rows on the math axis.
        const qreal total = y - rowGap + first;
        Box centred;
        centred.place(box, 0, -total / 2 + first - axis(style));
        centred.width = std::max(centred.width, box.width);
        return centred;
    }

    Box matrix(const Node& node, Style style)
    {
        std::vector<std::vector<Box>> rows;
        std::size_t cell = 0;
        // The cells are one flat list in row order and each entry of `rows` says how many the next
        // row takes. The second test in the loop stops when the counts promise more cells than
        // there are.
        for (const int count : node.rows) {
            rows.emplace_back();
            for (int c = 0; c < count && cell < node.args.size(); ++c)
                rows.back().push_back(list(node.args[cell++].nodes, style));
        }
        Box box;
        const qreal pad = emOf(style) * 0.1;
        // Placed one pad in, and the same pad is added behind, so the matrix does not touch its
        // brackets.
        box.place(grid(rows, style, false, OmathReader::columnAlignments(node)), pad, 0);
        box.width += pad;
        return box;
    }

    Box equations(const Node& node, Style style)
    {
        // Each row is split at its & mark: the part before stands right-aligned,
        // the part after left-aligned, so the marks line up.
        std::vector<std::vector<Box>> rows;
        for (const auto& arg : node.args) {
            std::vector<Box> cells;
            const Node* part = arg.nodes.data();
            const Node* end = part + arg.nodes.size();
            for (const Node* item = part; item != end; ++item) {
                // The mark has to be a run of its own directly in the row; it ends a cell and is
                // not drawn. One mark gives two cells, two marks three.
                if (item->kind == Kind::Run && item->text == QLatin1String("&")) {
                    cells.push_back(list(part, item, style));
                    part = item + 1;
                }
            }
            cells.push_back(list(part, end, style));
            rows.push_back(std::move(cells));
        }
        return grid(rows, style, true);
    }

    Box limit(const Node& node, Style style, bool upright)
    {
        const bool low = node.kind == Kind::LimLow;
        const Box e = list(node.nodesOf("e"), style, upright || true);
        const Box lim = list(node.nodesOf("lim"), scriptStyle(style));
        const qreal width = std::max(e.width, lim.width);
        // The clear space between the base and the nearer edge of the limit. The base's own ascent
        // or descent is added to it, so a descending letter pushes a lower limit down.
        const qreal gap = emOf(style) * 0.1;
        Box box;
        box.place(e, (width - e.width) / 2, 0);
        if (low)
            box.place(lim, (width - lim.width) / 2, e.descent + gap + lim.ascent);
        else
            box.place(lim, (width - lim.width) / 2, -e.ascent - gap - lim.descent);
        box.width = width;
        return box;
    }

    Box accent(const Node& node, Style style)
    {
        return FormulaParts::accent(list(node.nodesOf("e"), style), node, emOf(style), rule(style),
                                    fontOf(style));
    }

    Box bar(const Node& node, Style style)
    {
        const Box e = list(node.nodesOf("e"), style);
        // Anything but "top", a missing position included, puts the bar below.
        const bool top = node.prop("pos") == QLatin1String("top");
        const qreal t = rule(style);
        const qreal gap = emOf(style) * 0.08;
        Box box;
        box.place(e, 0, 0);
        if (top) {
            box.rules.push_back(QRectF(0, -e.ascent - gap - t, e.width, t));
            // Room for the gap and the bar, and one more bar width so that nested bars stay apart.
            box.ascent += gap + t * 2;
        } else {
            box.rules.push_back(QRectF(0, e.descent + gap, e.width, t));
            box.descent += gap + t * 2;
        }
        return box;
    }

    Box groupChar(const Node& node, Style style)
    {
        return FormulaParts::groupChar(list(node.nodesOf("e"), style), node, emOf(style),
                                       rule(style), fontOf(style));
    }

    // The em in pixels for Display and Text; the other measures are derived from it.
    qreal m_size;
    QString m_family;
};

} // namespace

QString FormulaLayout::mathFamily()
{
    // Looked up once and kept for the life of the program, so fonts the application adds itself
    // must be registered before the first layout.
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        // In order of preference: the first family that is installed wins.
        for (const char* wanted :
             {"TeX Gyre Termes Math", "STIX Two Math", "DejaVu Math TeX Gyre"}) {
            if (families.contains(QLatin1String(wanted)))
                return QString::fromLatin1(wanted);
        }
        return QStringLiteral("Times New Roman");
    }();
    return family;
}

FormulaLayout::FormulaLayout(const Math::Formula& formula, qreal pixelSize)
{
    // A zero or negative size would give boxes without extent.
    Layouter layouter(std::max<qreal>(pixelSize, 1.0));
    // A math paragraph is set in display style; a formula in a line of text in text style.
    std::vector<Box> lines;
    for (const auto& nodes : formula.lines)
        lines.push_back(layouter.list(nodes, formula.paragraph ? Display : Text));
    // Lines with an alignment point line up there (the one of a line is
    // its first run marked so).
    std::vector<qreal> points(lines.size(), -1);
    qreal point = -1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& nodes = formula.lines[i];
        const auto marked = std::find_if(nodes.begin(), nodes.end(), OmathReader::isAlignmentPoint);
        for (const auto& placed : lines[i].placed) {
            // Compared by address, which works because the placed entries hold pointers to the
            // formula's own nodes.
            if (marked != nodes.end() && placed.node == &*marked) {
                points[i] = placed.rect.left();
                point = std::max(point, points[i]);
                break;
            }
        }
    }
    Box all;
    const qreal lineGap = pixelSize * 0.3;
    qreal y = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Box& line = lines[i];
        // The y terms cancel out: the new baseline is the lowest point so far plus the gap and the
        // line's ascent. With a descent of 10, a gap of 6 and an ascent of 14 it is 30. Lines move
        // right to meet the farthest point: points at 30 and 50 shift the first line by 20.
        if (i > 0)
            y += all.descent - y + lineGap + line.ascent;
        all.place(line, points[i] >= 0 ? point - points[i] : 0, y);
    }
    m_width = all.width;
    // Measured from the first line's baseline, so the later lines all count towards the descent.
    m_ascent = all.ascent;
    m_descent = all.descent;
    m_glyphs = std::move(all.glyphs);
    m_rules = std::move(all.rules);
    m_paths = std::move(all.paths);
    m_placed = std::move(all.placed);
}

// `origin` is the left end of the first line's baseline, not the top left corner; a caller who has
// the corner adds the ascent.
void FormulaLayout::draw(QPainter& painter, QPointF origin) const
{
    painter.save();
    painter.translate(origin);
    // Text is drawn with the pen and shapes are filled, so the pen's colour is passed on to give
    // both the same one.
    const QColor colour = painter.pen().color();
    for (const auto& glyphs : m_glyphs) {
        painter.setFont(glyphs.font);
        painter.drawText(glyphs.pos, glyphs.text);
    }
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& rule : m_rules)
        painter.fillRect(rule, colour);
    for (const auto& path : m_paths)
        painter.fillPath(path, colour);
    painter.restore();
}

QImage renderFormula(const Math::Formula& formula, qreal pixelSize, qreal scale)
{
    const FormulaLayout layout(formula, pixelSize);
    // A formula of a hostile file may be huge: the image stays within a
    // budget of pixels and within what QImage can hold, drawn smaller if need be.
    constexpr qreal maxPixels = 16e6;
    constexpr qreal maxSide = 16000;
    // At least 1, so that an empty formula does not divide by zero in the limits below.
    const qreal w = std::max(layout.width(), 1.0);
    const qreal h = std::max(layout.size().height(), 1.0);
    // The scale works on both sides, hence the square root for the area. A layout of 8000 by 2000
    // asked for at scale 2 has a pixel limit of 1 and side limits of 2 and 8, so it is drawn at 1.
    scale = std::min({scale, std::sqrt(maxPixels / (w * h)), maxSide / w, maxSide / h});
    scale = std::max(scale, 1e-3);
    // The two extra pixels are a margin of one on each side for smoothed edges. The drawing is
    // moved by 1 / scale, which is one pixel once scaled.
    const QSize size(std::max(1, int(std::ceil(layout.width() * scale)) + 2),
                     std::max(1, int(std::ceil(layout.size().height() * scale)) + 2));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(Qt::black);
    painter.scale(scale, scale);
    layout.draw(painter, QPointF(1 / scale, layout.ascent() + 1 / scale));
    // Ends the painting before the image is handed back, while the painter still exists.
    painter.end();
    return image;
}
