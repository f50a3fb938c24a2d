/*
 * Steers what is read from a drawing shape by changing the destination of the groups inside it: a
 * picture property or one text box is let through, and the shape's result is skipped once
 * something has been shown. Two remembered group depths, 0 when unset, tell whether a shape or
 * text box is open; closing() resets each when its group ends.
 */
#include "richtext/rtf/RtfShapes.h"

#include "richtext/rtf/RtfReaderCore.h"

using W = RtfWord;

void RtfShapes::open(RtfGroup& g, RtfWord w)
{
    switch (w) {
    case W::Shp:
        if (g.dest == RtfDest::Text && m_depth == 0) {
            m_depth = m_core.depth();
            m_shown = false;
        }
        break;
    case W::Shpinst:
        // With the outermost shape at depth 3, an instance at depth 4 is read, and one from a
        // shape nested deeper is skipped.
        g.dest = m_depth != 0 && m_core.depth() == m_depth + 1 && g.dest == RtfDest::Text
                     ? RtfDest::ShapeInst
                     : RtfDest::Skip;
        break;
    case W::Shprslt:
        // What older readers get in place of the shape; its picture, if we
        // showed it, says more.
        if (m_shown)
            g.dest = RtfDest::Skip;
        break;
    default:
        break;
    }
}

void RtfShapes::word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    switch (g.dest) {
    case RtfDest::ShapeInst:
        if (w == W::Sn) {
            g.dest = RtfDest::ShapeName;
            m_property.clear();
        } else if (w == W::Sv) {
            g.dest = m_property.trimmed() == "pib" ? RtfDest::ShapeValue : RtfDest::Skip;
        } else if (w == W::Shptxt) {
            // Writers put the picture first: a box drawn as a picture is not
            // read again from its text.
            if (m_shown || m_textBoxDepth != 0) {
                g.dest = RtfDest::Skip;
                return;
            }
            g.dest = RtfDest::Text;
            m_textBoxDepth = m_core.depth();
            m_shown = true;
            m_core.separateTextBox();
        }
        return;
    case RtfDest::ShapeValue:
        if (w == W::Pict)
            m_core.bodyWord(w, token);
        return;
    default:
        return;
    }
}

bool RtfShapes::bytes(RtfGroup& g, const char* data, qsizetype size)
{
    // The size is tested before appending, so a name arriving in pieces can reach 63 bytes but no
    // more.
    if (g.dest == RtfDest::ShapeName && m_property.size() < 32)
        m_property.append(data, qMin<qsizetype>(size, 32));
    return true;
}

void RtfShapes::closing(size_t depth)
{
    if (m_depth == depth)
        m_depth = 0;
    if (m_textBoxDepth == depth) {
        // Cleared first, so inTextBox() is already false during the call below.
        m_textBoxDepth = 0;
        m_core.separateTextBox();
    }
}
