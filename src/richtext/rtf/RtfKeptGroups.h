#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QByteArrayList>

class QTextDocument;

// Groups the editor does not show but a save writes back: footnotes and
// endnotes (kept on their mark in the text, which shows the note's number),
// the formula settings and the first section's headers and footers (kept in
// order as the document's preamble); a later section's headers and footers
// go to its section.
class RtfKeptGroups : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    // \footnote, \chftn, the kept document groups, and the words that say
    // how notes are numbered.
    void open(RtfGroup& g, RtfWord w);
    // A word inside a skipped group: \ftnalt makes a note an endnote.
    void skippedWord(const RtfTokenizer::Token& token);
    void closed(size_t depth, qsizetype end) override;
    // Hands the kept document groups to the document.
    void finish(QTextDocument& doc);

private:
    size_t m_noteDepth = 0;
    qsizetype m_noteStart = 0; // offset of the note's "{"
    bool m_endnote = false;
    int m_footnotes = 0;
    int m_endnotes = 0;
    int m_noteIds = 0;
    int m_footnoteNfc = 0;
    int m_endnoteNfc = 2;
    // The last automatic number in the body text: a note that follows it
    // straight away takes its format for the mark ({\super\chftn}{\footnote ...}).
    int m_chftnAt = -1;
    RtfCharState m_chftnState;

    size_t m_keptDepth = 0;
    qsizetype m_keptStart = 0;
    bool m_keptInSection = false;
    QByteArrayList m_preamble;
};
