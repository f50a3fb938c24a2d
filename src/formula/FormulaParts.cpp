/*
 * Builds the boxes of formula parts that decorate an already laid-out box: a frame, a phantom, a
 * character or brace above or below, and an accent. Each builder works with the base line at y = 0
 * and y growing downwards, so tops are negative, and returns a new box whose ascent and descent
 * make room for what was added. Lines and stretched glyphs alike go into the box's paths as
 * outlines. groupChar first has the character stacked on its side of the base, by brace for curly
 * ones, and then moves the whole if the character must stand on the base line.
 */
#include "formula/FormulaParts.h"

#include <QPainterPathStroker>

#include <cmath>

namespace FormulaParts {

namespace {

bool isOn(const Math::Node& node, const char* name)
{
    return node.flag(name);
}

// Turns a centre line into the outline of a line `width` thick, half of it on either side, since
// the box's paths hold outlines such as those of glyphs.
QPainterPath stroked(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    return stroker.createStroke(path);
}

// The group characters drawn as curly braces; any other is its glyph,
// stretched along the base.
bool isCurlyBrace(char16_t code)
{
    return code == 0x23DE || code == 0x23DF || code == 0xFE37 || code == 0xFE38;
}

} // namespace

Box frame(const Box& inner, const Math::Node& node, qreal em, qreal rule, qreal axis)
{
    Box box;
    const qreal pad = em * 0.15;
    box.place(inner, pad, 0);
    box.width += pad;
    box.ascent += pad;
    box.descent += pad;
    const qreal t = rule;
    // Inset by half the stroke so that its outer edge falls on the box's edge: with a width of 40
    // and t = 2 the sides run at x = 1 and x = 39, and the ink covers 0 to 40.
    const QRectF r(t / 2, -box.ascent + t / 2, box.width - t, box.height() - t);
    QPainterPath lines;
    auto line = [&lines](QPointF a, QPointF b) {
        lines.moveTo(a);
        lines.lineTo(b);
    };
    if (!isOn(node, "hideTop"))
        line(r.topLeft(), r.topRight());
    if (!isOn(node, "hideBot"))
        line(r.bottomLeft(), r.bottomRight());
    if (!isOn(node, "hideLeft"))
        line(r.topLeft(), r.bottomLeft());
    if (!isOn(node, "hideRight"))
        line(r.topRight(), r.bottomRight());
    if (isOn(node, "strikeH"))
        line(QPointF(r.left(), -axis), QPointF(r.right(), -axis));
    if (isOn(node, "strikeV"))
        line(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    if (isOn(node, "strikeBLTR"))
        line(r.bottomLeft(), r.topRight());
    if (isOn(node, "strikeTLBR"))
        line(r.topLeft(), r.bottomRight());
    // With all four sides hidden and no strike there is nothing to stroke; the padding stays.
    if (!lines.isEmpty())
        box.paths.push_back(stroked(lines, t));
    return box;
}

Box phantom(const Box& inner, const Math::Node& node)
{
    // "show" is on unless the file turns it off.
    const QString show = node.prop("show", QStringLiteral("1"));
    // Any other value, an empty one included, hides the content.
    const bool shown =
        show == QLatin1String("1") || show == QLatin1String("on") || show == QLatin1String("true");
    Box box;
    if (shown) {
        box = inner;
    } else {
        // Only the room, and where the content stands for clicks.
        box.width = inner.width;
        box.ascent = inner.ascent;
        box.descent = inner.descent;
        box.placed = inner.placed;
    }
    // Only the measure is zeroed: shown content keeps its ink, which then reaches outside the box.
    if (isOn(node, "zeroWid"))
        box.width = 0;
    if (isOn(node, "zeroAsc"))
        box.ascent = 0;
    if (isOn(node, "zeroDesc"))
        box.descent = 0;
    return box;
}

namespace {

Box stackedGroupChar(const Box& e, const Math::Node& node, qreal em, qreal rule, const QFont& font)
{
    const QString chr = node.prop("chr", Math::Defaults::groupChr);
    const char16_t code = chr.isEmpty() ? 0 : chr.front().unicode();
    // An empty character is drawn as a brace as well.
    if (code == 0 || isCurlyBrace(code))
        return brace(e, node, em, rule);
    // Any other character: its glyph stretched to the base's width.
    const bool top = node.prop("pos") == QLatin1String("top");
    Box box;
    box.place(e, 0, 0);
    QPainterPath path;
    path.addText(0, 0, font, chr);
    const QRectF bounds = path.boundingRect();
    // A character without ink, such as a space, leaves the base alone.
    if (bounds.isEmpty())
        return box;
    const qreal gap = em * 0.08;
    // The glyph is widened but never squeezed: a base of 30 over a glyph of 10 gives 3, a base of
    // 10 over a glyph of 20 gives 1. The inner limit keeps a glyph less than one unit wide from
    // being stretched without bound; it may then stay narrower than the base and is centred below.
    const qreal sx = std::max(1.0, e.width / std::max(bounds.width(), 1.0));
    QTransform transform;
    const qreal y = top ? -e.ascent - gap - bounds.height() : e.descent + gap;
    transform.translate(std::max(0.0, (e.width - bounds.width() * sx) / 2), y);
    transform.scale(sx, 1.0);
    // Transform steps apply to the path in reverse order: its corner goes to the origin first,
    // then it is scaled, then put in place. Scaling before this shift would stretch the glyph's
    // left bearing too.
    transform.translate(-bounds.left(), -bounds.top());
    box.paths.push_back(transform.map(path));
    if (top)
        box.ascent = std::max(box.ascent, e.ascent + gap + bounds.height());
    else
        box.descent = std::max(box.descent, e.descent + gap + bounds.height());
    box.width = std::max(box.width, bounds.width());
    return box;
}

} // namespace

Box groupChar(const Box& e, const Math::Node& node, qreal em, qreal rule, const QFont& font)
{
    const Box box = stackedGroupChar(e, node, em, rule, font);
    // Which part stands on the base line: the base (a character above sits
    // on it, one below hangs from it), or the character when the vertical
    // justification names the character's side.
    const bool top = node.prop("pos") == QLatin1String("top");
    const QString jc = node.prop("vertJc", top ? QStringLiteral("bot") : QStringLiteral("top"));
    // Must equal the gap used in stackedGroupChar and brace, or the character would miss the base
    // line.
    const qreal gap = em * 0.08;
    qreal dy = 0;
    if (top && jc == QLatin1String("top"))
        dy = e.ascent + gap;
    else if (!top && jc == QLatin1String("bot"))
        dy = -(e.descent + gap);
    if (dy == 0)
        return box;
    Box moved;
    moved.place(box, 0, dy);
    return moved;
}

Box brace(const Box& e, const Math::Node& node, qreal em, qreal rule)
{
    const bool top = node.prop("pos") == QLatin1String("top");
    const qreal t = rule;
    const qreal depth = em * 0.2;
    const qreal gap = em * 0.08;
    Box box;
    box.place(e, 0, 0);
    // A horizontal curly brace: from the ends in, to the point in the middle.
    const qreal y = top ? -e.ascent - gap : e.descent + gap;
    // The sign lets one set of curves serve both sides, always growing away from the base. With em
    // = 20 and an ascent of 10, a brace on top has its ends at -11.6, its long strokes at -13.6
    // and its point at -15.6.
    const qreal dir = top ? -1 : 1;
    const qreal w = e.width;
    QPainterPath brace;
    brace.moveTo(0, y);
    brace.quadTo(0, y + dir * depth / 2, w * 0.1, y + dir * depth / 2);
    brace.lineTo(w * 0.45, y + dir * depth / 2);
    brace.quadTo(w / 2, y + dir * depth / 2, w / 2, y + dir * depth);
    brace.quadTo(w / 2, y + dir * depth / 2, w * 0.55, y + dir * depth / 2);
    brace.lineTo(w * 0.9, y + dir * depth / 2);
    brace.quadTo(w, y + dir * depth / 2, w, y);
    QPainterPathStroker stroker;
    stroker.setWidth(t);
    box.paths.push_back(stroker.createStroke(brace));
    if (top)
        box.ascent += gap + depth + t;
    else
        box.descent += gap + depth + t;
    return box;
}

Box accent(const Box& e, const Math::Node& node, qreal em, qreal rule, const QFont& font)
{
    const QString chr = node.prop("chr", Math::Defaults::accChr);
    const qreal t = rule;
    Box box;
    box.place(e, 0, 0);
    const qreal top = -e.ascent - em * 0.08;
    const char16_t code = chr.isEmpty() ? 0x0302 : chr.front().unicode();
    if (code == 0x20D7 || code == 0x20D6 || code == 0x0305 || code == 0x00AF) {
        // Arrows and bars span the whole base.
        QPainterPath path;
        const qreal y = top - em * 0.08;
        const qreal x0 = e.width * 0.05;
        // Over a narrow base the line still gets a length of 0.3 em.
        const qreal x1 = std::max(e.width * 0.95, x0 + em * 0.3);
        path.moveTo(x0, y);
        path.lineTo(x1, y);
        if (code == 0x20D7) {
            path.moveTo(x1 - em * 0.12, y - em * 0.07);
            path.lineTo(x1, y);
            path.lineTo(x1 - em * 0.12, y + em * 0.07);
        } else if (code == 0x20D6) {
            path.moveTo(x0 + em * 0.12, y - em * 0.07);
            path.lineTo(x0, y);
            path.lineTo(x0 + em * 0.12, y + em * 0.07);
        }
        QPainterPathStroker stroker;
        stroker.setWidth(t);
        box.paths.push_back(stroker.createStroke(path));
        // The arrow head rises 0.07 em above the line; the rest of the 0.1 em leaves room for the
        // stroke.
        box.ascent = std::max(box.ascent, -y + em * 0.1);
        return box;
    }
    // Combining marks paired with their spacing forms, which can be drawn without a base letter. A
    // character not listed is drawn as it is.
    static const char16_t spacing[][2] = {{0x0302, 0x02C6}, {0x0307, 0x02D9}, {0x0308, 0x00A8},
                                          {0x0303, 0x02DC}, {0x030C, 0x02C7}, {0x0301, 0x00B4},
                                          {0x0300, 0x0060}, {0x0306, 0x02D8}};
    QChar shown = chr.isEmpty() ? QChar(0x02C6) : chr.front();
    for (const auto& pair : spacing) {
        if (pair[0] == code)
            shown = QChar(pair[1]);
    }
    QPainterPath path;
    path.addText(0, 0, font, QString(shown));
    const QRectF bounds = path.boundingRect();
    // Places the ink rather than the glyph's origin: its middle over the middle of the base, a
    // little to the right after an italic end, and its lower edge at `top`.
    const QPointF at(e.width / 2 - bounds.center().x() + (e.italicEnd ? em * 0.05 : 0),
                     top - bounds.bottom());
    box.paths.push_back(path.translated(at));
    box.ascent = std::max(box.ascent, -(top - bounds.height()));
    return box;
}

} // namespace FormulaParts
