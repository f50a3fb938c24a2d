/*
 * Turns the fonts that text is drawn in into the font objects of a PDF. sized() and fallback()
 * both end in sizedFrom(), which gives each layout size its own glyph and advance caches but
 * shares one PdfFontFace between sizes. That shared face gathers the record of drawn glyphs (used,
 * anyUsed, and codes for outline faces), and write() reads it to emit one composite font, or a set
 * of outline fonts, for each face in use. The record must therefore be complete before write(),
 * and resources() must come after it, because it prints the object numbers assigned there.
 */
#include "print/pdf/PdfFonts.h"

#include "print/pdf/PdfObjects.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace {

// A PostScript name of the face: letters and digits of its family and style.
QByteArray postScriptName(const QRawFont& raw)
{
    QByteArray name;
    // For example, "DejaVu Sans" with style "Bold Oblique" becomes "DejaVuSans-BoldOblique":
    // spaces and delimiters would end a PDF name.
    const QString full = raw.familyName() + QLatin1Char('-') + raw.styleName();
    for (const QChar c : full) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-'))
            name.append(char(c.unicode()));
    }
    return name.isEmpty() ? QByteArray("Font") : name;
}

// Six capitals that mark a subset, different for every face of the file.
QByteArray subsetTag(int index)
{
    QByteArray tag("AAAAAA");
    // Writes the index in base 26 from the last letter back: 0 stays AAAAAA, 1 gives AAAAAB and 27
    // gives AAAABB.
    for (int i = 5; i >= 0 && index > 0; --i) {
        tag[i] = char('A' + index % 26);
        index /= 26;
    }
    return tag;
}

// Maps two-byte codes to text. The codes are glyph ids, so the index into `used` serves directly
// as the code: 'A' drawn with glyph 36 gives <0024><0041>.
QByteArray toUnicodeCMap(const std::vector<char16_t>& used)
{
    QByteArray map("/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                   "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n");
    size_t glyph = 0;
    while (glyph < used.size()) {
        // At most a hundred entries to a block.
        int count = 0;
        // The entries are collected apart because their count has to stand before them.
        QByteArray block;
        for (; glyph < used.size() && count < 100; ++glyph) {
            if (used[glyph] == 0)
                continue;
            block.append('<');
            appendPdfHex16(block, unsigned(glyph));
            block.append("><");
            appendPdfHex16(block, used[glyph]);
            block.append(">\n");
            ++count;
        }
        // Reached when only undrawn glyphs remained; it avoids writing a block of zero entries.
        if (count == 0)
            break;
        appendPdfInt(map, count);
        map.append(" beginbfchar\n");
        map.append(block);
        map.append("endbfchar\n");
    }
    map.append("endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n");
    return map;
}

} // namespace

unsigned PdfSizedFont::glyph(char16_t c) const
{
    // Slots hold the glyph id plus one, so 0 means not looked up yet, and a character the face
    // lacks is remembered as 1 and returned as glyph 0.
    quint32* slot = nullptr;
    if (c < 0x800) {
        if (lowGlyphs.empty())
            lowGlyphs.assign(0x800, 0);
        slot = &lowGlyphs[c];
    } else {
        // operator[] inserts a zero for a new character, which then reads as not looked up.
        slot = &highGlyphs[c];
    }
    if (*slot == 0) {
        const QChar ch(c);
        // The lookup takes a single UTF-16 unit, so the halves of a surrogate pair are not joined
        // here.
        const QList<quint32> found = raw.glyphIndexesForString(QString(&ch, 1));
        *slot = (found.isEmpty() ? 0 : found.first()) + 1;
    }
    return *slot - 1;
}

double PdfSizedFont::advance(unsigned glyph) const
{
    // Grows on demand to the highest glyph asked for; the new slots get -1, the mark of an unknown
    // advance.
    if (glyph >= advances.size())
        advances.resize(size_t(glyph) + 1, -1.0f);
    float& slot = advances[glyph];
    if (slot < 0) {
        const quint32 g = glyph;
        QPointF a;
        raw.advancesForGlyphIndexes(&g, &a, 1, QRawFont::SeparateAdvances);
        slot = float(a.x());
    }
    return slot;
}

PdfFonts::PdfFonts() = default;
PdfFonts::~PdfFonts() = default;

// Looks first at the font of the previous call, which costs one comparison and no hash, then in
// m_sized, and builds an entry only when both miss. The reference points into the hash, so use it
// before another call can insert a font.
const PdfSizedFont& PdfFonts::sized(const QFont& font)
{
    if (m_last && font == m_lastFont)
        return *m_last;
    auto found = m_sized.find(font);
    if (found != m_sized.end()) {
        m_lastFont = font;
        m_last = &*found;
        return *found;
    }
    PdfSizedFont entry = sizedFrom(QRawFont::fromFont(font), font);
    m_lastFont = font;
    // m_last is taken from the insertion's own result, since inserting may move the entries it
    // pointed to.
    m_last = &*m_sized.insert(font, entry);
    return *m_last;
}

// Builds the entry for one size and finds or creates its shared face. `face` stays null when the
// raw font is invalid, its metrics could not be read or embedding is forbidden.
PdfSizedFont PdfFonts::sizedFrom(const QRawFont& raw, const QFont& font)
{
    PdfSizedFont entry;
    entry.raw = raw;
    if (!raw.isValid())
        return entry;
    // Set only when the request and the face disagree: Bold asked of a Normal face gives true,
    // Bold asked of a DemiBold face gives false.
    entry.syntheticBold = font.weight() >= QFont::DemiBold && raw.weight() < QFont::DemiBold;
    entry.syntheticItalic = font.style() != QFont::StyleNormal && raw.style() == QFont::StyleNormal;
    // The pixel size is left out on purpose, so all sizes of a face share one record of used
    // glyphs and one embedded font.
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() +
                        QLatin1Char('\n') + QString::number(raw.weight()) + QLatin1Char('\n') +
                        QString::number(int(raw.style()));
    // The map owns the face through a unique_ptr, so the plain pointers in m_order and in the
    // sized entries stay valid as more faces are added.
    std::unique_ptr<PdfFontFace>& face = m_faces[key];
    if (!face) {
        face = std::make_unique<PdfFontFace>();
        face->raw = raw;
        face->metrics = readTrueTypeMetrics([&raw](const char* tag) { return raw.fontTable(tag); });
        // A face whose licence forbids embedding is drawn as outlines.
        face->trueType = !raw.fontTable("glyf").isEmpty() && !raw.fontTable("loca").isEmpty();
        // A face that fails this test keeps its empty name and stays in m_faces, so its tables are
        // not read again for the next size.
        if (face->metrics.valid && face->metrics.embeddable) {
            face->used.assign(size_t(face->metrics.glyphCount), 0);
            // Kept to the thousandth /W is written with.
            face->widths.resize(size_t(face->metrics.glyphCount));
            // An advance of 1139 in a font of 2048 units per em gives 556152.34, rounded to 556152
            // and stored as 556.152.
            for (int g = 0; g < face->metrics.glyphCount; ++g)
                face->widths[size_t(g)] =
                    std::round(face->metrics.advance(unsigned(g)) * 1000000.0 /
                               face->metrics.unitsPerEm) /
                    1000.0;
            if (!face->trueType)
                face->codes.assign(size_t(face->metrics.glyphCount), 0);
            // Numbered before the push, so the first face is F1 and the name's number is always
            // its index in m_order plus one.
            face->name = "F" + QByteArray::number(int(m_order.size()) + 1);
            m_order.push_back(face.get());
        }
    }
    // The empty name is the sign of a refused face, whether it was refused just now or on an
    // earlier call.
    if (!face->name.isEmpty()) {
        entry.face = face.get();
        const QList<quint32> space = raw.glyphIndexesForString(QStringLiteral(" "));
        entry.space = space.isEmpty() ? 0 : space.first();
    }
    return entry;
}

const PdfSizedFont* PdfFonts::fallback(const QFont& font, const QString& text)
{
    // Laid out alone, the text takes its glyphs from the face Qt falls back
    // on, as it did in the page's layout.
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // Text split over several faces gives several runs, and text without glyphs gives none;
    // neither can be answered with a single face.
    if (runs.size() != 1)
        return nullptr;
    const QRawFont raw = runs.first().rawFont();
    if (!raw.isValid())
        return nullptr;
    // Unlike the key of m_faces, this one holds the pixel size, because the cached advances depend
    // on it, and the requested weight and style, because the synthetic flags are worked out from
    // them.
    const QString key = raw.familyName() + QLatin1Char('\n') + raw.styleName() +
                        QLatin1Char('\n') + QString::number(raw.weight()) + QLatin1Char('\n') +
                        QString::number(int(raw.style())) + QLatin1Char('\n') +
                        QString::number(raw.pixelSize()) + QLatin1Char('\n') +
                        QString::number(font.weight()) + QLatin1Char('\n') +
                        QString::number(int(font.style()));
    auto found = m_fallbacks.find(key);
    if (found == m_fallbacks.end())
        found = m_fallbacks.insert(key, sizedFrom(raw, font));
    return &*found;
}

void PdfFonts::write(PdfObjects& objects)
{
    for (size_t i = 0; i < m_order.size(); ++i) {
        PdfFontFace& face = *m_order[i];
        // A face that was looked up but not drawn keeps object 0 and has no parts, so resources()
        // leaves it out too.
        if (!face.anyUsed)
            continue;
        if (!face.trueType) {
            writeOutlineFace(objects, face);
            continue;
        }
        // The number must be set before writeFace(), which writes the font dictionary under it.
        // Outline faces leave it at 0 and list their numbers in partObjects.
        face.object = objects.reserve();
        writeFace(objects, face, int(i));
    }
}

QByteArray PdfFonts::resources() const
{
    QByteArray out;
    for (const PdfFontFace* face : m_order) {
        // A face has either parts or an object of its own: outline faces give entries such as
        // "/F1_0 7 0 R" here, TrueType faces a single entry below.
        for (size_t k = 0; k < face->partObjects.size(); ++k) {
            out.append('/');
            out.append(face->partName(int(k)));
            out.append(' ');
            appendPdfInt(out, face->partObjects[k]);
            out.append(" 0 R");
        }
        if (face->object <= 0)
            continue;
        out.append('/');
        out.append(face->name);
        out.append(' ');
        appendPdfInt(out, face->object);
        out.append(" 0 R");
    }
    return out;
}

// Writes a TrueType face as five objects: the Type0 font, its CID font, the descriptor, the font
// file and the map to Unicode.
void PdfFonts::writeFace(PdfObjects& objects, PdfFontFace& face, int index)
{
    const TrueTypeMetrics& m = face.metrics;
    const QByteArray baseName = subsetTag(index) + '+' + postScriptName(face.raw);
    // The descriptor's measures are in thousandths of an em: an ascent of 1901 in 2048 units
    // becomes 928.
    const double scale = 1000.0 / m.unitsPerEm;

    // An ordered set, because the /W runs below depend on ascending glyph ids.
    std::set<unsigned> glyphs;
    for (size_t g = 0; g < face.used.size(); ++g) {
        if (face.used[g])
            glyphs.insert(unsigned(g));
    }
    const QRawFont& raw = face.raw;
    const QByteArray subset =
        trueTypeSubset([&raw](const char* tag) { return raw.fontTable(tag); }, glyphs);

    // All numbers are reserved first, so each dictionary can refer to objects that are written
    // after it.
    const int cidFont = objects.reserve();
    const int descriptor = objects.reserve();
    const int file = objects.reserve();
    const int toUnicode = objects.reserve();

    QByteArray dict("<</Type/Font/Subtype/Type0/BaseFont/");
    dict.append(baseName);
    dict.append("/Encoding/Identity-H/DescendantFonts[");
    appendPdfInt(dict, cidFont);
    dict.append(" 0 R]/ToUnicode ");
    appendPdfInt(dict, toUnicode);
    dict.append(" 0 R>>");
    objects.write(face.object, dict);

    QByteArray cid("<</Type/Font/Subtype/CIDFontType2/BaseFont/");
    cid.append(baseName);
    cid.append("/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>"
               "/FontDescriptor ");
    appendPdfInt(cid, descriptor);
    // The identity map holds because trueTypeSubset() keeps the glyph ids of the full font.
    cid.append(" 0 R/CIDToGIDMap/Identity/W[");
    // Runs of consecutive glyphs share one array.
    auto it = glyphs.begin();
    // Glyphs 36, 37 and 40 give "36[w w]40[w]": `next` runs ahead of the ids, and the first gap
    // closes the array.
    while (it != glyphs.end()) {
        unsigned first = *it;
        appendPdfInt(cid, first);
        cid.append('[');
        unsigned next = first;
        while (it != glyphs.end() && *it == next) {
            if (next != first)
                cid.append(' ');
            appendPdfNumber(cid, face.width(*it));
            ++it;
            ++next;
        }
        cid.append(']');
    }
    cid.append("]>>");
    objects.write(cidFont, cid);

    QByteArray desc("<</Type/FontDescriptor/FontName/");
    desc.append(baseName);
    desc.append("/Flags 4/FontBBox[");
    for (int v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
        appendPdfInt(desc, std::lround(v * scale));
        desc.append(' ');
    }
    desc.append("]/ItalicAngle ");
    appendPdfNumber(desc, m.italicAngle);
    desc.append("/Ascent ");
    appendPdfInt(desc, std::lround(m.ascent * scale));
    desc.append("/Descent ");
    appendPdfInt(desc, std::lround(m.descent * scale));
    desc.append("/CapHeight ");
    appendPdfInt(desc, std::lround(m.capHeight * scale));
    desc.append("/StemV 80");
    // Without a subset the reference is left out and the descriptor stands alone; the reserved
    // file object is then written as an empty stream.
    if (!subset.isEmpty()) {
        desc.append("/FontFile2 ");
        appendPdfInt(desc, file);
        desc.append(" 0 R");
    }
    desc.append(">>");
    objects.write(descriptor, desc);

    // /Length1 is the size of the font before compression; writeStream() adds /Length for the
    // bytes actually stored.
    QByteArray fileDict("/Length1 ");
    appendPdfInt(fileDict, subset.size());
    objects.writeStream(file, fileDict, subset);
    objects.writeStream(toUnicode, QByteArray(), toUnicodeCMap(face.used));
}
