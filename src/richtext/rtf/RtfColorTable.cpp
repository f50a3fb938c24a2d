/*
 * Collects colours as the group is read: the red, green and blue words fill three pending values,
 * and a ';' turns them into the next entry and sets them back to -1, meaning not given.
 */
#include "richtext/rtf/RtfColorTable.h"

void RtfColorTable::begin(RtfGroup& g)
{
    g.dest = RtfDest::ColorTable;
    m_colors.clear();
    m_red = m_green = m_blue = -1;
}

void RtfColorTable::word(RtfGroup&, RtfWord w, const RtfTokenizer::Token& token)
{
    if (w == RtfWord::Red)
        m_red = qBound(0, token.param, 255);
    else if (w == RtfWord::Green)
        m_green = qBound(0, token.param, 255);
    else if (w == RtfWord::Blue)
        m_blue = qBound(0, token.param, 255);
}

bool RtfColorTable::bytes(RtfGroup&, const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != ';' || m_colors.size() >= 4096)
            continue;
        // One value is enough for a real colour, the others counting as 0: red 255 alone makes
        // (255, 0, 0).
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back(); // "auto"
        else
            m_colors.emplace_back(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue));
        m_red = m_green = m_blue = -1;
    }
    return true;
}

QColor RtfColorTable::color(int index) const
{
    if (index <= 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}
