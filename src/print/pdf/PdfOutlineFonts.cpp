// Faces without TrueType outlines (PostScript outlines in an OpenType file,
// as math fonts have): each glyph drawn is written as its outline in a font
// of up to 256 glyphs, so that the text stays text.
#include "print/pdf/PdfFonts.h"

#include "print/pdf/PdfObjects.h"

#include <QPainterPath>

namespace {

// Text in these fonts uses one-byte codes, so a part can hold no more glyphs than this.
constexpr int partSize = 256;

// The one-byte counterpart of the map for TrueType faces: the code is the glyph's position in its
// part, and the text comes from `used` by glyph id.
QByteArray partToUnicode(const PdfFontFace& face, const std::vector<unsigned>& glyphs)
{
    QByteArray map("/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                   "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                   "1 begincodespacerange\n<00><FF>\nendcodespacerange\n");
    // A full part of 256 glyphs gives blocks of 100, 100 and 56.
    for (size_t from = 0; from < glyphs.size(); from += 100) {
        const size_t to = std::min(glyphs.size(), from + 100);
        appendPdfInt(map, qint64(to - from));
        map.append(" beginbfchar\n");
        for (size_t code = from; code < to; ++code) {
            static const char hex[] = "0123456789ABCDEF";
            // Codes have two digits to match the one-byte code space declared above, while the
            // text value keeps four.
            const char digits[5] = {'<', hex[(code >> 4) & 15], hex[code & 15], '>', '<'};
            map.append(digits, 5);
            appendPdfHex16(map, face.used[glyphs[code]]);
            map.append(">\n");
        }
        map.append("endbfchar\n");
    }
    map.append("endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n");
    return map;
}

} // namespace

// Codes are given in the order glyphs are first asked for, and a glyph keeps its code from then
// on. The 257th distinct glyph opens part 1 with code 0: its slot becomes 257 and the result is
// 256, so dividing by 256 gives the part and the remainder the code.
int PdfFontFace::code(unsigned glyph)
{
    // There is no range check: the glyph must be below the face's glyph count, and sizedFrom()
    // fills `codes` only for faces that are not TrueType.
    int& slot = codes[glyph];
    if (slot == 0) {
        if (parts.empty() || parts.back().size() >= partSize)
            parts.emplace_back();
        // Pushed first, so that the part's size less one is the new glyph's code.
        parts.back().push_back(glyph);
        slot = int(parts.size() - 1) * partSize + int(parts.back().size() - 1) + 1;
    }
    return slot - 1;
}

QByteArray PdfFontFace::partName(int part) const
{
    return name + '_' + QByteArray::number(part);
}

// Writes each part of the face as a Type 3 font, with one content stream per glyph. It appends to
// partObjects, so it is meant to run once for a face.
void PdfFonts::writeOutlineFace(PdfObjects& objects, PdfFontFace& face)
{
    const TrueTypeMetrics& m = face.metrics;
    // The outlines in font units, y up as the font has them.
    QRawFont design = face.raw;
    // At a pixel size equal to the units per em, one pixel of the path is one font unit. The
    // change is made on a copy, so the face's own font keeps its size.
    design.setPixelSize(m.unitsPerEm);
    const QByteArray unit = [&] {
        QByteArray u;
        appendPdfNumber(u, 1.0 / m.unitsPerEm);
        return u;
    }();
    for (const std::vector<unsigned>& glyphs : face.parts) {
        const int font = objects.reserve();
        // Appended in the order of the parts, so the index matches the number in partName(), which
        // resources() relies on.
        face.partObjects.push_back(font);
        const int procs = objects.reserve();
        const int toUnicode = objects.reserve();

        QByteArray procDict("<<");
        QByteArray differences("[0");
        QByteArray widths("[");
        // The glyphs are in code order, so /Differences, starting at 0, and /Widths both line up
        // with the codes without naming them.
        for (const unsigned g : glyphs) {
            const int proc = objects.reserve();
            const QByteArray glyphName = "/g" + QByteArray::number(g);
            procDict.append(glyphName);
            procDict.append(' ');
            appendPdfInt(procDict, proc);
            procDict.append(" 0 R");
            differences.append(glyphName);
            // In font units, the space the outlines are drawn in, unlike the thousandths used by
            // /W for TrueType faces.
            appendPdfInt(widths, m.advance(g));
            widths.append(' ');

            QByteArray outline;
            // A glyph procedure has to state its advance before it paints anything.
            appendPdfInt(outline, m.advance(g));
            outline.append(" 0 d0\n");
            const QPainterPath path = design.pathForGlyph(g);
            // Qt stores a curve as three elements, a curve-to and two data elements, while PDF
            // wants all six numbers before one operator. The first two points are thus followed by
            // a space, and " c" comes after the data element that has no further data element
            // behind it.
            for (int i = 0; i < path.elementCount(); ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                appendPdfNumber(outline, e.x);
                outline.append(' ');
                // Qt's paths have y pointing down, so the sign is turned.
                appendPdfNumber(outline, -e.y);
                outline.append(e.isMoveTo()    ? " m\n"
                               : e.isLineTo()  ? " l\n"
                               : e.isCurveTo() ? " "
                               : (i + 1 < path.elementCount() &&
                                  path.elementAt(i + 1).type == QPainterPath::CurveToDataElement)
                                   ? " "
                                   : " c\n");
            }
            // Glyph outlines fill by the non-zero winding rule.
            if (!path.isEmpty())
                outline.append("f\n");
            // A glyph without an outline, such as a space, still gets its stream, holding just the
            // advance.
            objects.writeStream(proc, QByteArray(), outline);
        }
        procDict.append(">>");
        differences.append(']');
        widths.append(']');
        // Written after the loop, when the numbers of all glyph procedures are known.
        objects.write(procs, procDict);
        objects.writeStream(toUnicode, QByteArray(), partToUnicode(face, glyphs));

        QByteArray dict("<</Type/Font/Subtype/Type3/FontBBox[");
        // Left unscaled, as the box of a Type 3 font is in the same units as its glyphs.
        for (int v : {m.xMin, m.yMin, m.xMax, m.yMax}) {
            appendPdfInt(dict, v);
            dict.append(' ');
        }
        dict.append("]/FontMatrix[");
        dict.append(unit);
        dict.append(" 0 0 ");
        dict.append(unit);
        dict.append(" 0 0]/CharProcs ");
        appendPdfInt(dict, procs);
        dict.append(" 0 R/Encoding<</Type/Encoding/Differences");
        dict.append(differences);
        dict.append(">>/FirstChar 0/LastChar ");
        // 256 glyphs give 255. A part is never empty, because code() opens one only to put a glyph
        // in it.
        appendPdfInt(dict, qint64(glyphs.size()) - 1);
        dict.append("/Widths");
        dict.append(widths);
        dict.append("/ToUnicode ");
        appendPdfInt(dict, toUnicode);
        // The glyph streams use nothing but path operators, so their resources are empty.
        dict.append(" 0 R/Resources<<>>>>");
        objects.write(font, dict);
    }
}
