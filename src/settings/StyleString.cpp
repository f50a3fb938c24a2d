/*
 * Converts between the three style boxes and the stored style text, and applies their exclusion
 * rule after a click. With no box ticked compose() gives an empty text, which decode() reads as no
 * ticks.
 */
#include "settings/StyleString.h"

namespace StyleString {

QString compose(const Boxes& boxes)
{
    QString style;
    if (boxes.bold)
        style = bold;
    if (boxes.italic)
        style = italic;
    if (boxes.bold && boxes.italic)
        style = boldItalic;
    if (boxes.none)
        style = none;
    return style;
}

Boxes decode(const QString& style)
{
    Boxes boxes;
    boxes.bold = style == bold || style == boldItalic;
    boxes.italic = style == italic || style == boldItalic;
    boxes.none = style == none;
    return boxes;
}

Boxes clicked(Boxes boxes, Box box, bool checked)
{
    switch (box) {
    case Box::Bold:
        boxes.bold = checked;
        break;
    case Box::Italic:
        boxes.italic = checked;
        break;
    case Box::None:
        boxes.none = checked;
        break;
    }
    // Ticking Bold while None is on turns {false, false, true} into {true, false, false}.
    if (checked && box == Box::None) {
        boxes.bold = false;
        boxes.italic = false;
    } else if (checked) {
        boxes.none = false;
    }
    return boxes;
}

} // namespace StyleString
