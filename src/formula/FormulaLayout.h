#pragma once

#include "formula/MathModel.h"

#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <vector>

class QPainter;

// Lays a formula out by the rules of mathematical typesetting (script sizes,
// fraction and radical rules, limits under and over operators in display
// style, delimiters stretched to their content) and draws it with QPainter.
// Coordinates: x from the left edge, y downwards from the base line.
class FormulaLayout
{
public:
    // `pixelSize` is the size of the surrounding text, in the painter's units.
    // placed() points into the formula, which must outlive the layout for it.
    FormulaLayout(const Math::Formula& formula, qreal pixelSize);

    qreal width() const { return m_width; }
    qreal ascent() const { return m_ascent; }
    qreal descent() const { return m_descent; }
    QSizeF size() const { return {m_width, m_ascent + m_descent}; }

    // Draws with the base line's left end at `origin`, in the pen's colour.
    void draw(QPainter& painter, QPointF origin) const;

    // Where each element and run was placed (relative to the base line's
    // left end), in drawing order; the fraction bars and other rules drawn.
    struct Placed
    {
        const Math::Node* node;
        QRectF rect;
    };
    const std::vector<Placed>& placed() const { return m_placed; }
    const std::vector<QRectF>& rules() const { return m_rules; }

    // The family used for math signs and letters.
    static QString mathFamily();

    struct Glyphs
    {
        QPointF pos;
        QString text;
        QFont font;
    };

private:
    qreal m_width = 0;
    qreal m_ascent = 0;
    qreal m_descent = 0;
    std::vector<Glyphs> m_glyphs;
    std::vector<QRectF> m_rules;
    std::vector<QPainterPath> m_paths;
    std::vector<Placed> m_placed;
};

// The formula drawn on a transparent image at `pixelSize` text size and
// `scale` pixels per unit, with a margin of one pixel.
QImage renderFormula(const Math::Formula& formula, qreal pixelSize, qreal scale = 1.0);
