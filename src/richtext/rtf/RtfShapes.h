#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QByteArray>

// {\shp ...}: a drawing shape. A picture it holds (the pib property), else
// the text of a text box, stands for it; else its result (\shprslt) is read.
class RtfShapes : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    // \shp, \shpinst, \shprslt.
    void open(RtfGroup& g, RtfWord w);

    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;
    void closing(size_t depth) override;

    bool shown() const { return m_shown; }
    void setShown() { m_shown = true; }
    // A text box's text runs on in its anchor's paragraph.
    bool inTextBox() const { return m_textBoxDepth != 0; }

private:
    size_t m_depth = 0;
    bool m_shown = false;
    size_t m_textBoxDepth = 0;
    QByteArray m_property;
};
