#include "print/pdf/PdfEngine.h"

#include "print/TextShaping.h"

#include <QTextItem>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Whether characters are set glyph after glyph, left to right, as the
// print layout sets Latin, Greek and Cyrillic text: other scripts,
// combining marks, joiners and characters outside the basic plane need the
// shaper, whose glyphs only Qt's own drawing knows.
bool setGlyphByGlyph(const QString& text)
{
    // A soft hyphen shows only where a line breaks, as the shaper decides.
    return !text.contains(QChar(0x00AD)) && !needsShaping(text);
}

// Whether a character is one of the spaces justified text widens.
bool isJustifiedSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0);
}

} // namespace

bool PdfEngine::drawTextAsText(const QPointF& p, const QTextItem& textItem)
{
    const QString text = textItem.text();
    const int count = int(text.size());
    if (count == 0 || (textItem.renderFlags() & QTextItem::RightToLeft) || !setGlyphByGlyph(text))
        return false;
    const QFont asked = textItem.font();
    // A font stretched wider or narrower (metafile text) is drawn by Qt,
    // which stretches the outlines.
    if (asked.stretch() != QFont::AnyStretch && asked.stretch() != QFont::Unstretched)
        return false;
    // Glyphs, and where the text's layout put each one.
    std::vector<unsigned>& glyphs = m_glyphs;
    std::vector<double>& advances = m_advances;
    glyphs.assign(size_t(count), 0);
    advances.assign(size_t(count), 0);
    double sum = 0;
    int spaces = 0;
    int trailing = count;
    while (trailing > 0 && text[trailing - 1].isSpace())
        --trailing;
    // The characters in the font asked for; a run the font has no glyphs for
    // came from the face Qt fell back on.
    const auto mapGlyphs = [&](const PdfSizedFont& font) {
        if (!font.face)
            return false;
        sum = 0;
        spaces = 0;
        for (int i = 0; i < count; ++i) {
            const QChar c = text[i];
            unsigned g = font.glyph(c.unicode());
            if (g == 0) {
                // Tabs and other spaces without a glyph of their own show as
                // the space.
                if (!c.isSpace() || font.space == 0)
                    return false;
                g = font.space;
            }
            if (g >= font.face->used.size())
                return false;
            glyphs[size_t(i)] = g;
            advances[size_t(i)] = font.advance(g);
            sum += advances[size_t(i)];
            if (i < trailing && isJustifiedSpace(c))
                ++spaces;
        }
        return true;
    };
    const PdfSizedFont* chosen = &m_fonts.sized(asked);
    if (!mapGlyphs(*chosen)) {
        chosen = m_fonts.fallback(asked, text);
        if (!chosen || !mapGlyphs(*chosen))
            return false;
    }
    const PdfSizedFont& font = *chosen;
    PdfFontFace* face = font.face;
    // Spacing of letters and words set on the font widens the glyphs as the
    // layout widened them.
    const double letters = asked.letterSpacing();
    const double words = asked.wordSpacing();
    if (letters != 0 || words != 0) {
        sum = 0;
        const bool percent = asked.letterSpacingType() == QFont::PercentageSpacing;
        for (int i = 0; i < count; ++i) {
            double& a = advances[size_t(i)];
            if (percent && letters != 0)
                a *= letters / 100.0;
            else if (!percent)
                a += letters;
            if (text[i] == QLatin1Char(' '))
                a += words;
            sum += a;
        }
    }
    // Where the run is wider than its glyphs (justified text, tabs), the
    // difference goes to the spaces inside the run, or else over all glyphs.
    const double extra = textItem.width() - sum;
    if (std::abs(extra) > 0.01) {
        for (int i = 0; i < count; ++i) {
            if (spaces > 0 && extra > 0) {
                if (i < trailing && isJustifiedSpace(text[i]))
                    advances[size_t(i)] += extra / spaces;
            } else if (sum > 0) {
                advances[size_t(i)] += extra * advances[size_t(i)] / sum;
            }
        }
    }
    for (int i = 0; i < count; ++i) {
        char16_t& shown = face->used[glyphs[size_t(i)]];
        if (shown == 0)
            shown = text[i].isSpace() ? u' ' : text[i].unicode();
    }
    face->anyUsed = true;

    applyClip();
    const QColor color = m_pen.color();
    setAlpha(color.alphaF() * m_opacity, m_pen.color().alphaF() * m_opacity);
    setFillColor(color);

    // The size as written, to the thousandth.
    const double size = std::round(font.raw.pixelSize() * 1000.0) / 1000.0;
    if (size <= 0)
        return false;
    if (font.syntheticBold) {
        // A face without a bold of its own is drawn thicker, as Qt does.
        setStrokeColor(color);
        m_page.append("2 Tr ");
        appendPdfNumber(m_page, size * std::sqrt(std::abs(m_matrix.determinant())) / 30.0);
        m_page.append(" w\n");
        m_written.strokeStyle.clear();
    }
    m_page.append("BT\n", 3);
    // Text space: glyphs upright at the run's baseline, in the painter's
    // coordinates; slanted where the face has no italic of its own.
    QTransform place(1, 0, 0, -1, p.x(), p.y());
    if (font.syntheticItalic)
        place = QTransform(1, 0, 0.2, 1, 0, 0) * place;
    appendMatrix(place * m_matrix);
    m_page.append(" Tm\n");
    const double toText = 1000.0 / size;
    // How far the text runs ahead of the layout, in thousandths of the size.
    // The layout's advances are whole 64ths of a pixel, the font's are not:
    // the text is put back in step where it strays by a twentieth of a pixel,
    // far below what any printer shows.
    double drift = 0;
    const double tolerance = 0.05 * toText;
    int part = -1;
    for (int i = 0; i < count; ++i) {
        const unsigned g = glyphs[size_t(i)];
        const int code = face->trueType ? int(g) : face->code(g);
        const int glyphPart = face->trueType ? 0 : code / 256;
        if (glyphPart != part) {
            // A face drawn from outlines comes in parts of 256 glyphs.
            if (part >= 0) {
                m_run.append(">]TJ\n", 5);
                m_page.append(m_run.data(), qsizetype(m_run.size()));
                m_run.clear();
            }
            part = glyphPart;
            if (m_written.font != face || m_written.fontPart != part ||
                m_written.fontSize != size) {
                m_page.append('/');
                m_page.append(face->trueType ? face->name : face->partName(part));
                m_page.append(' ');
                appendPdfNumber(m_page, size);
                m_page.append(" Tf\n");
                m_written.font = face;
                m_written.fontPart = part;
                m_written.fontSize = size;
            }
            m_run.append("[<", 2);
        }
        // The glyphs go into a buffer of their own, added to the page at once.
        static const char hex[] = "0123456789ABCDEF";
        if (face->trueType) {
            const char digits[4] = {hex[(g >> 12) & 15], hex[(g >> 8) & 15], hex[(g >> 4) & 15],
                                    hex[g & 15]};
            m_run.append(digits, 4);
        } else {
            const char digits[2] = {hex[(code >> 4) & 15], hex[code & 15]};
            m_run.append(digits, 2);
        }
        drift += face->width(g) - advances[size_t(i)] * toText;
        if (i + 1 < count && std::abs(drift) >= tolerance) {
            const long long step = std::llround(drift);
            char number[24] = {'>'};
            const auto end = std::to_chars(number + 1, number + sizeof number - 1, step).ptr;
            *end = '<';
            m_run.append(number, size_t(end - number + 1));
            drift -= double(step);
        }
    }
    m_run.append(">]TJ\nET\n", 8);
    m_page.append(m_run.data(), qsizetype(m_run.size()));
    m_run.clear();
    if (font.syntheticBold)
        m_page.append("0 Tr\n");
    return true;
}
