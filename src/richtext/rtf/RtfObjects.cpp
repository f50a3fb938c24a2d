#include "richtext/rtf/RtfObjects.h"

#include "richtext/rtf/RtfPicture.h"
#include "richtext/rtf/RtfPictureDestination.h"
#include "richtext/rtf/RtfReaderCore.h"

using W = RtfWord;

void RtfObjects::open(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    switch (w) {
    case W::Mmath:
        // A formula is one object: kept whole, shown by its picture; its
        // text is no body text (readers without formulas show the picture).
        if (m_depth != 0 || g.dest != RtfDest::Text) {
            g.dest = RtfDest::Skip;
            return;
        }
        begin(g, RichText::ObjectKind::OfficeMath);
        // The group itself is the formula's data.
        m_hasData = true;
        return;
    case W::Mmathpict:
        // Outside a formula, a picture like any other.
        if (g.dest == RtfDest::Object && m_kind == RichText::ObjectKind::OfficeMath)
            g.dest = RtfDest::Result;
        return;
    case W::Object:
        if (m_depth != 0 || g.dest != RtfDest::Text) {
            g.dest = RtfDest::Skip;
            return;
        }
        begin(g, RichText::ObjectKind::Embedded);
        return;
    case W::Objclass:
        g.dest = g.dest == RtfDest::Object ? RtfDest::ObjClass : RtfDest::Skip;
        return;
    case W::Objdata:
        if (g.dest == RtfDest::Object)
            m_hasData = true;
        g.dest = RtfDest::Skip;
        return;
    case W::Result:
        if (g.dest == RtfDest::Object && m_kind == RichText::ObjectKind::Embedded) {
            g.dest = RtfDest::Result;
            m_hasData = true;
        }
        return;
    case W::Objw:
        if (g.dest == RtfDest::Object)
            m_objw = token.param;
        return;
    case W::Objh:
        if (g.dest == RtfDest::Object)
            m_objh = token.param;
        return;
    default:
        return;
    }
}

void RtfObjects::word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    if (g.dest != RtfDest::ObjClass)
        m_core.bodyWord(w, token);
}

bool RtfObjects::bytes(RtfGroup& g, const char* data, qsizetype size)
{
    if (g.dest == RtfDest::ObjClass) {
        m_class.append(data, size);
        return true;
    }
    if (g.dest != RtfDest::Object)
        return true;
    // An object group with text of its own and no data is no object: some
    // writers leave "{\object" open in front of the body.
    bool blank = true;
    for (qsizetype i = 0; i < size && blank; ++i)
        blank = data[i] == ' ' || data[i] == '\t';
    if (blank || m_hasData)
        return true;
    abandon();
    return false;
}

bool RtfObjects::hexByte(RtfGroup& g, uchar byte)
{
    if (g.dest == RtfDest::ObjClass)
        m_class.append(char(byte));
    return true;
}

bool RtfObjects::symbol(RtfGroup& g, char)
{
    return g.dest != RtfDest::Object;
}

void RtfObjects::closed(size_t depth, qsizetype end)
{
    if (m_depth == depth)
        finish(end);
}

void RtfObjects::offerPicture(RtfPictureMaker& maker, const RtfPicture& picture)
{
    if (m_hasPicture)
        return;
    m_picture = maker.makeFormat(picture);
    m_hasPicture = true;
}

void RtfObjects::unicodeInShell(char16_t ch)
{
    if (ch > u' ' && !m_hasData)
        abandon();
}

void RtfObjects::abandon()
{
    if (m_depth == 0)
        return;
    std::vector<RtfGroup>& stack = m_core.stack();
    for (size_t i = m_depth - 1; i < stack.size(); ++i) {
        if (stack[i].dest == RtfDest::Object)
            stack[i].dest = RtfDest::Text;
    }
    m_depth = 0;
}

// An object group (embedded object or formula) begins here: its bytes are
// kept whole from this group's start.
void RtfObjects::begin(RtfGroup& g, RichText::ObjectKind kind)
{
    m_core.flushMultiByte();
    g.dest = RtfDest::Object;
    m_depth = m_core.depth();
    m_start = g.start;
    m_kind = kind;
    m_codepage = m_core.fonts().codepageOf(g.ch.font, m_core.docCodepage());
    m_class.clear();
    m_objw = m_objh = 0;
    m_hasData = m_hasPicture = false;
}

void RtfObjects::finish(qsizetype end)
{
    m_depth = 0;
    QTextImageFormat format =
        m_hasPicture ? m_picture : m_core.pictures().maker().makePlaceholder(m_objw, m_objh);
    // A deep copy: the data may be a view of the caller's bytes.
    const QByteArray& data = m_core.data();
    format.setProperty(RichText::ObjectRtf, QByteArray(data.constData() + m_start, end - m_start));
    if (m_kind == RichText::ObjectKind::OfficeMath) {
        format.setProperty(RichText::ObjectKindProperty, int(m_kind));
        // Text in the formula is read by the fonts it is in.
        const int document = m_core.docCodepage();
        QByteArray codepages = QByteArray::number(m_codepage) + ' ' + QByteArray::number(document);
        for (const auto& [font, codepage] : m_core.fonts().otherCodepages(document))
            codepages += ' ' + QByteArray::number(font) + '=' + QByteArray::number(codepage);
        format.setProperty(RichText::ObjectCodepages, codepages);
    } else
        format.setProperty(RichText::ObjectClass, QString::fromLatin1(m_class).trimmed());
    m_picture = QTextImageFormat();
    m_core.insertObjectChar(format);
}
