#include "richtext/rtf/RtfKeptGroups.h"

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfListTable.h"
#include "richtext/rtf/RtfReaderCore.h"

#include <QTextCharFormat>
#include <cstring>

using W = RtfWord;

namespace {
// Header, footer and formula-setting groups kept for one document.
constexpr qsizetype kMaxKeptGroups = 1024;
} // namespace

void RtfKeptGroups::open(RtfGroup& g, RtfWord w)
{
    switch (w) {
    case W::Footnote:
        // The footnote itself is not body text; its mark stays, numbered
        // when the group ends (\ftnalt inside makes it an endnote).
        if (g.dest == RtfDest::Text && m_noteDepth == 0) {
            m_noteDepth = m_core.depth();
            m_noteStart = g.start;
            m_endnote = false;
        }
        g.dest = RtfDest::Skip;
        return;
    case W::Chftn:
        if (g.dest == RtfDest::Text && m_noteDepth == 0) {
            m_core.flushMultiByte();
            m_chftnAt = m_core.textPosition();
            m_chftnState = g.ch;
        }
        return;
    case W::Kept:
    case W::HeaderFooter:
        // Headers, footers and formula settings are not shown; their groups
        // are kept for saving.
        if (g.dest == RtfDest::Text && m_keptDepth == 0) {
            m_keptDepth = m_core.depth();
            m_keptStart = g.start;
            m_keptInSection = w == W::HeaderFooter;
        }
        g.dest = RtfDest::Skip;
        return;
    default:
        break;
    }
    if (w >= W::Ftnnar && w <= W::Aftnnruc) {
        // Number formats as \levelnfc counts them.
        static const int nfc[] = {0, 4, 3, 2, 1};
        const int index = int(w) - int(W::Ftnnar);
        if (index < 5)
            m_footnoteNfc = nfc[index];
        else
            m_endnoteNfc = nfc[index - 5];
    }
}

void RtfKeptGroups::skippedWord(const RtfTokenizer::Token& token)
{
    if (m_noteDepth != 0 && token.nameLength == 6 && std::memcmp(token.name, "ftnalt", 6) == 0)
        m_endnote = true;
}

void RtfKeptGroups::closed(size_t depth, qsizetype end)
{
    const QByteArray& data = m_core.data();
    if (m_noteDepth == depth) {
        // The mark shows the note's number and carries the whole note, so
        // that saving, and copying the mark elsewhere, keeps the note.
        m_noteDepth = 0;
        const QString mark = m_endnote ? RtfListTable::formatNumber(++m_endnotes, m_endnoteNfc)
                                       : RtfListTable::formatNumber(++m_footnotes, m_footnoteNfc);
        m_core.flushMultiByte();
        const bool numbered = m_chftnAt == m_core.textPosition();
        QTextCharFormat note;
        note.setProperty(RichText::FootnoteRtf,
                         QByteArray(data.constData() + m_noteStart, end - m_noteStart));
        note.setProperty(RichText::FootnoteId, ++m_noteIds);
        note.setProperty(RichText::FootnoteIsEndnote, m_endnote);
        note.setProperty(RichText::FootnoteNumbering, m_endnote ? m_endnoteNfc : m_footnoteNfc);
        note.setProperty(RichText::FootnoteMark, mark);
        m_core.insertRun(mark, note, numbered ? &m_chftnState : nullptr);
    }
    if (m_keptDepth == depth) {
        m_keptDepth = 0;
        const QByteArray group(data.constData() + m_keptStart, end - m_keptStart);
        // A later section's headers and footers go with its break.
        if (m_keptInSection && m_core.sections().takeGroup(group))
            return;
        // Real documents have a few per section; a hostile one gets no more
        // than this many copies of its bytes.
        if (m_preamble.size() < kMaxKeptGroups)
            m_preamble.append(group);
    }
}

void RtfKeptGroups::finish(QTextDocument& doc)
{
    if (!m_preamble.isEmpty())
        RichText::setKeptPreamble(doc, m_preamble);
}
