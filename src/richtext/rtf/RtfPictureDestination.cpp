/*
 * Collects one \pict group at a time into m_pict and hands it over when the group closes. begin
 * claims the group and notes its depth, word and bytes (or binary) fill the record in whatever
 * order the tokens come, and closing compares depths to call finish. finish gives the picture to
 * the active object, puts it in the text or lets it stand for a shape. While m_depth is zero, no
 * picture is being collected.
 */
#include "richtext/rtf/RtfPictureDestination.h"

#include "richtext/rtf/RtfObjects.h"
#include "richtext/rtf/RtfReaderCore.h"

using RichText::PictureKind;
using W = RtfWord;

void RtfPictureDestination::begin(RtfGroup& g)
{
    // A \pict inside another, or in a destination that cannot show one, is skipped whole;
    // otherwise it would overwrite the record being filled.
    if (m_depth != 0 ||
        (g.dest != RtfDest::Text && g.dest != RtfDest::Result && g.dest != RtfDest::ShapeValue)) {
        g.dest = RtfDest::Skip;
        return;
    }
    g.dest = RtfDest::Pict;
    m_pict = RtfPicture{};
    // Groups nested in the picture close at a greater depth, so closing does not take their end
    // for the picture's.
    m_depth = m_core.depth();
    m_nibble = -1;
}

void RtfPictureDestination::word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    const int param = token.param;
    switch (w) {
    case W::Pngblip:
        m_pict.kind = PictureKind::Png;
        break;
    case W::Jpegblip:
        m_pict.kind = PictureKind::Jpeg;
        break;
    case W::Emfblip:
        m_pict.kind = PictureKind::Emf;
        break;
    case W::Wmetafile:
        m_pict.kind = PictureKind::Wmf;
        break;
    case W::Dibitmap:
        m_pict.kind = PictureKind::Dib;
        break;
    case W::Wbitmap:
        m_pict.kind = PictureKind::Bitmap;
        break;
    case W::Macpict:
    case W::Pmmetafile:
        m_pict.kind = PictureKind::Unknown;
        break;
    case W::Picw:
        m_pict.picw = param;
        break;
    case W::Pich:
        m_pict.pich = param;
        break;
    case W::Picwgoal:
        m_pict.goalw = param;
        break;
    case W::Pichgoal:
        m_pict.goalh = param;
        break;
    case W::Picscalex:
        m_pict.scalex = param;
        break;
    case W::Picscaley:
        m_pict.scaley = param;
        break;
    case W::Wbmwidthbytes:
        m_pict.widthBytes = param;
        break;
    case W::Wbmbitspixel:
        m_pict.bitsPerPixel = param;
        break;
    case W::Skip:
        g.dest = RtfDest::Skip;
        break;
    default:
        break;
    }
}

bool RtfPictureDestination::bytes(RtfGroup&, const char* data, qsizetype size)
{
    // Hex digits in pairs, across tokens; anything else in between is noise.
    QByteArray& out = m_pict.data;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        // The first digit waits in m_nibble, even past the end of a token. "4" then "D" gives 4 *
        // 16 + 13 = 77, the byte 0x4D.
        if (m_nibble < 0) {
            m_nibble = v;
        } else {
            out.append(char(m_nibble * 16 + v));
            m_nibble = -1;
        }
    }
    // True tells the core that the bytes are used up, so the digits are not decoded as text.
    return true;
}

void RtfPictureDestination::closing(size_t depth)
{
    if (m_depth == depth)
        finish();
}

void RtfPictureDestination::finish()
{
    // Back to zero, so that begin accepts the next picture.
    m_depth = 0;
    // The picture belongs to an object's result, or stands in the text.
    const RtfGroup* parent = m_core.parent();
    const RtfDest parentDest = parent ? parent->dest : RtfDest::Text;
    RtfObjects& objects = m_core.objects();
    if (objects.active()) {
        if (parentDest == RtfDest::Result)
            objects.offerPicture(m_maker, m_pict);
    } else if (parentDest == RtfDest::Text) {
        m_core.insertObjectChar(m_maker.makeFormat(m_pict));
    } else if (parentDest == RtfDest::ShapeValue && !m_core.shapes().shown()) {
        m_core.insertObjectChar(m_maker.makeFormat(m_pict));
        m_core.shapes().setShown();
    }
    m_pict = RtfPicture{};
}
