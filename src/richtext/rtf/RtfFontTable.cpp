/*
 * Builds the font map from the table's words and name text, then answers which code page a font's
 * text uses. Name bytes are held undecoded until the entry ends or a Unicode character interrupts
 * them, since the entry's own code page or charset decides how they read. commit() then stores the
 * name, settles the code page and tells the core that the fonts changed.
 */
#include "richtext/rtf/RtfFontTable.h"

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfReaderCore.h"

void RtfFontTable::begin(RtfGroup& g)
{
    g.dest = RtfDest::FontTable;
    m_defining = -1;
    m_name.clear();
    m_nameBytes.clear();
}

void RtfFontTable::word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    switch (w) {
    case RtfWord::F:
        // A new number also ends an entry that had no semicolon. This has to happen before
        // m_defining changes, or the old name would go to the new font.
        if (!m_name.isEmpty() || !m_nameBytes.isEmpty())
            commit();
        m_defining = token.param;
        // Creates the entry at once, so a font that never gets a name can still be found.
        m_fonts[token.param];
        break;
    case RtfWord::Fcharset:
        if (m_defining >= 0)
            m_fonts[m_defining].charset = token.param;
        break;
    case RtfWord::Cpg:
        if (m_defining >= 0)
            m_fonts[m_defining].codepage = token.param;
        break;
    case RtfWord::U:
        // Bytes read before this character are decoded first to keep the name in order. The g.uc
        // fallback characters that follow are then dropped.
        flushName();
        m_name += QChar(char16_t(token.param));
        m_core.skipChars() = g.uc;
        break;
    case RtfWord::Skip:
        g.dest = RtfDest::Skip;
        break;
    default:
        break;
    }
}

bool RtfFontTable::bytes(RtfGroup&, const char* data, qsizetype size)
{
    // The count is the core's own, held by reference, so a fallback split between plain and hex
    // bytes is still skipped in full. A semicolon inside the fallback doesn't end the entry.
    int& skip = m_core.skipChars();
    while (size > 0 && skip > 0) {
        ++data, --size, --skip;
    }
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == ';')
            commit();
        else
            m_nameBytes.append(data[i]);
    }
    return true;
}

bool RtfFontTable::hexByte(RtfGroup&, uchar byte)
{
    int& skip = m_core.skipChars();
    if (skip > 0)
        --skip;
    else
        m_nameBytes.append(char(byte));
    // A hex byte is name data whatever its value: unlike a plain semicolon, \'3b doesn't commit.
    return true;
}

bool RtfFontTable::symbol(RtfGroup&, char c)
{
    if (c == '\\' || c == '{' || c == '}')
        m_nameBytes.append(c);
    return true;
}

// The destination check leaves a pending name alone when a skipped subgroup closes, so the name
// can continue after it.
void RtfFontTable::closing(size_t)
{
    // An entry without its closing semicolon.
    if (m_core.top().dest == RtfDest::FontTable && (!m_name.isEmpty() || !m_nameBytes.isEmpty()))
        commit();
}

// The pointer stays valid while further fonts are added, since map entries don't move. A negative
// number finds font 0.
const RtfFont* RtfFontTable::find(int fontId) const
{
    const auto it = m_fonts.find(effective(fontId));
    return it == m_fonts.end() ? nullptr : &it->second;
}

int RtfFontTable::codepageOf(int fontId, int docCodepage) const
{
    const RtfFont* font = find(fontId);
    return font && font->codepage > 0 ? font->codepage : docCodepage;
}

std::map<int, int> RtfFontTable::otherCodepages(int docCodepage) const
{
    std::map<int, int> codepages;
    for (const auto& [id, font] : m_fonts) {
        if (font.codepage > 0 && font.codepage != docCodepage)
            codepages.emplace(id, font.codepage);
    }
    return codepages;
}

bool RtfFontTable::isSymbolFont(int fontId) const
{
    // The number is looked up as given, without effective(), so -1 isn't taken for font 0.
    const auto it = m_fonts.find(fontId);
    return it != m_fonts.end() &&
           it->second.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
}

void RtfFontTable::flushName()
{
    if (m_nameBytes.isEmpty())
        return;
    // The font's own code page wins, then the one its charset implies, then the document's. With
    // \cpg1251 the byte 0xC0 becomes U+0410, whatever the document uses.
    int codepage = m_core.docCodepage();
    const auto it = m_fonts.find(m_defining);
    if (it != m_fonts.end()) {
        const int own = it->second.codepage > 0 ? it->second.codepage
                                                : RtfCodepages::ofCharset(it->second.charset);
        if (own > 0)
            codepage = own;
    }
    if (RtfCodepages::isMultiByte(codepage)) {
        m_name += RtfCodepages::decodeMultiByte(codepage, m_nameBytes);
    } else {
        const auto& table = m_core.codepageTables().get(codepage);
        for (const char c : std::as_const(m_nameBytes)) {
            // Control bytes, such as line breaks in the source, are no part of a name.
            if (uchar(c) >= 0x20)
                m_name += table[uchar(c)];
        }
    }
    m_nameBytes.clear();
}

void RtfFontTable::commit()
{
    // Decoding comes first: the symbol test below needs the full name, and the code page set there
    // is for the font's text, not for its name.
    flushName();
    if (m_defining >= 0) {
        RtfFont& font = m_fonts[m_defining];
        font.name = m_name.trimmed();
        // An explicit \cpg is kept; the charset only fills in a code page that is still unset.
        if (font.codepage <= 0) {
            // Only a font that says it is a symbol font has symbol codes: an
            // old writer's "Symbol" without \fcharset2 holds plain letters.
            if (font.charset == 2)
                font.codepage = font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
                                    ? RtfCodepages::symbol
                                    : RtfCodepages::privateUse;
            else
                font.codepage = RtfCodepages::ofCharset(font.charset);
        }
    }
    m_name.clear();
    m_core.fontsChanged();
}
