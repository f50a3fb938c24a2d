#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QColor>
#include <vector>

// {\colortbl ...}: colours by index; an entry without values is "auto".
class RtfColorTable : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    void begin(RtfGroup& g);
    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;

    // Invalid for "auto" and for indexes the table does not have.
    QColor color(int index) const;

private:
    std::vector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;
};
