#pragma once

// Pieces of a laid-out formula and the shapes drawn around them, shared by
// the layout and its decorations (frames, phantoms, group characters).

#include "formula/FormulaLayout.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>

#include <algorithm>
#include <vector>

namespace FormulaParts {

// A laid-out piece: its extent around its base line and what it draws,
// relative to its own origin (left end of the base line).
struct Box
{
    qreal width = 0;
    qreal ascent = 0;
    qreal descent = 0;
    std::vector<FormulaLayout::Glyphs> glyphs;
    std::vector<QRectF> rules;
    std::vector<QPainterPath> paths;
    std::vector<FormulaLayout::Placed> placed;
    bool italicEnd = false; // ends in a slanted letter: a superscript moves right

    qreal height() const { return ascent + descent; }

    // Puts `other` with its origin at (x, y) of this box and grows this box.
    void place(const Box& other, qreal x, qreal y)
    {
        const QPointF d(x, y);
        for (auto g : other.glyphs) {
            g.pos += d;
            glyphs.push_back(std::move(g));
        }
        for (const auto& r : other.rules)
            rules.push_back(r.translated(d));
        for (const auto& p : other.paths)
            paths.push_back(p.translated(d));
        for (const auto& p : other.placed)
            placed.push_back({p.node, p.rect.translated(d)});
        width = std::max(width, x + other.width);
        ascent = std::max(ascent, other.ascent - y);
        descent = std::max(descent, other.descent + y);
    }

    void append(const Box& other, qreal gap = 0)
    {
        place(other, width + gap, 0);
        italicEnd = other.italicEnd;
    }
};

// A frame around `inner` with the sides the border box does not hide and its
// strikes; `em` the size of the text, `rule` the thickness of lines, `axis`
// the height of the math axis.
Box frame(const Box& inner, const Math::Node& node, qreal em, qreal rule, qreal axis);
// The phantom: its content's room, drawn or not, with the extents it zeroes.
Box phantom(const Box& inner, const Math::Node& node);
// A horizontal brace, bracket or arrow over or under `e`.
Box groupChar(const Box& e, const Math::Node& node, qreal em, qreal rule, const QFont& font);
// A curly brace over or under `e`.
Box brace(const Box& e, const Math::Node& node, qreal em, qreal rule);
// An accent over `e`: arrows and bars span it, other marks are centred.
Box accent(const Box& e, const Math::Node& node, qreal em, qreal rule, const QFont& font);

} // namespace FormulaParts
