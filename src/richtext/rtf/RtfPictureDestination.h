#pragma once

#include "richtext/rtf/RtfDestination.h"
#include "richtext/rtf/RtfPicture.h"

// {\pict ...}: a picture's kind, size and data (hex digits or \bin). The
// picture stands in the text, or is the result of the object or shape that
// holds it.
class RtfPictureDestination : public RtfDestination
{
public:
    RtfPictureDestination(RtfReaderCore& core, QTextDocument& doc)
        : RtfDestination(core), m_maker(doc)
    {
    }

    void begin(RtfGroup& g);
    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;
    void binary(const char* data, qsizetype size) { m_pict.data.append(data, size); }
    void closing(size_t depth) override;

    RtfPictureMaker& maker() { return m_maker; }

private:
    void finish();

    RtfPictureMaker m_maker;
    RtfPicture m_pict;
    size_t m_depth = 0; // of the group that holds the picture
    int m_nibble = -1;
};
