/*
 * Turns the formatting elements of WordprocessingML into Qt text formats and resolves style
 * inheritance and list numbering. load runs first: it converts the document defaults and list
 * levels at once, but for styles it keeps only pointers into the XML tree. The lookups then walk a
 * style's chain from its farthest base to the style itself and apply each one's properties over
 * the last, so nearer styles win. applyRun, applyParagraph and applyCell change just what their
 * element names, which is what makes this layering work.
 */
#include "richtext/docx/DocxStyles.h"

#include "richtext/RichTextFormat.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlTree.h"

namespace {

// A missing or non-numeric attribute gives the fallback, so callers can't tell it from that value;
// where absence matters they ask hasAttr first or pass -1.
int intAttr(const XmlNode& node, QLatin1String name, int fallback = 0)
{
    bool ok = false;
    const int value = node.attr(name).toInt(&ok);
    return ok ? value : fallback;
}

// Six hex digits as RRGGBB: "FF8000" is an opaque orange. Word's "auto" has four characters and so
// comes out as an invalid colour, which callers take as no colour given.
QColor hexColor(const QString& value)
{
    if (value.size() != 6)
        return QColor();
    bool ok = false;
    const uint rgb = value.toUInt(&ok, 16);
    return ok ? QColor::fromRgb(QRgb(0xFF000000u | rgb)) : QColor();
}

// The highlight colours runs may carry (w:highlight's names).
QColor highlightColor(const QString& name)
{
    static const QHash<QString, QRgb> colours = {
        {QStringLiteral("black"), 0x000000},      {QStringLiteral("blue"), 0x0000FF},
        {QStringLiteral("cyan"), 0x00FFFF},       {QStringLiteral("green"), 0x00FF00},
        {QStringLiteral("magenta"), 0xFF00FF},    {QStringLiteral("red"), 0xFF0000},
        {QStringLiteral("yellow"), 0xFFFF00},     {QStringLiteral("white"), 0xFFFFFF},
        {QStringLiteral("darkBlue"), 0x000080},   {QStringLiteral("darkCyan"), 0x008080},
        {QStringLiteral("darkGreen"), 0x008000},  {QStringLiteral("darkMagenta"), 0x800080},
        {QStringLiteral("darkRed"), 0x800000},    {QStringLiteral("darkYellow"), 0x808000},
        {QStringLiteral("darkGray"), 0x808080},   {QStringLiteral("lightGray"), 0xC0C0C0},
    };
    const auto it = colours.constFind(name);
    // QColor::fromRgb ignores the alpha byte, so the table's values come out opaque although they
    // carry none. Unknown names, "none" among them, give an invalid colour.
    return it == colours.constEnd() ? QColor() : QColor::fromRgb(*it);
}

// A missing attribute reads as 0, which would overwrite an inherited margin; applyParagraph
// therefore checks hasAttr before each call.
double twips(const XmlNode& node, QLatin1String name)
{
    return intAttr(node, name) / RichText::twipsPerPixel;
}

// "none" becomes ListStyleUndefined, which listLevel later reports as no list at all. Formats not
// named here, and a missing w:numFmt, fall back to decimal numbers.
QTextListFormat::Style listStyle(const QString& numFmt)
{
    if (numFmt == QLatin1String("lowerLetter"))
        return QTextListFormat::ListLowerAlpha;
    if (numFmt == QLatin1String("upperLetter"))
        return QTextListFormat::ListUpperAlpha;
    if (numFmt == QLatin1String("lowerRoman"))
        return QTextListFormat::ListLowerRoman;
    if (numFmt == QLatin1String("upperRoman"))
        return QTextListFormat::ListUpperRoman;
    if (numFmt == QLatin1String("bullet"))
        return QTextListFormat::ListDisc;
    if (numFmt == QLatin1String("none"))
        return QTextListFormat::ListStyleUndefined;
    return QTextListFormat::ListDecimal;
}

// One w:lvl into a list format. The label text "(%1)" gives the prefix and
// suffix around the level's own number; labels naming the upper levels'
// numbers too ("%1.%2.") keep only what stands around the last one.
QTextListFormat levelFormat(const XmlNode& lvl, int level)
{
    QTextListFormat format;
    const XmlNode* numFmt = lvl.child(QLatin1String("w:numFmt"));
    format.setStyle(listStyle(numFmt ? numFmt->attr(QLatin1String("w:val")) : QString()));
    // Levels count from 0 in the file, while Qt's list indent starts at 1.
    format.setIndent(level + 1);
    if (const XmlNode* start = lvl.child(QLatin1String("w:start")))
        format.setProperty(RichText::ListStartAt,
                           qBound(0, intAttr(*start, QLatin1String("w:val"), 1), 32767));
    // Bullets are left out, since their label is the bullet character and not text around a
    // number.
    if (const XmlNode* text = lvl.child(QLatin1String("w:lvlText"));
        text && format.style() != QTextListFormat::ListDisc) {
        const QString label = text->shortAttr(QLatin1String("w:val"));
        const qsizetype first = label.indexOf(u'%');
        const qsizetype last = label.lastIndexOf(u'%');
        // Skips the % and the one digit after it. "(%1)" has its % at 1, so the prefix is "(" and
        // the suffix starts at 3 with ")". In "%1.%2." the first % is at 0 and the last at 3: the
        // prefix is empty and the suffix is ".". A label ending in a bare % sets neither.
        if (first >= 0 && last + 1 < label.size()) {
            format.setNumberPrefix(label.left(first));
            format.setNumberSuffix(label.mid(last + 2));
        } else if (first < 0) {
            format.setNumberPrefix(label);
            // The empty suffix is set on purpose: without the property Qt puts a full stop after
            // the number.
            format.setNumberSuffix(QString());
        }
    }
    return format;
}

} // namespace

// An element without w:val means on, as in a bare w:b. "none" counts as off because w:u uses this
// too, where other values name a line style.
bool DocxStyles::onOff(const XmlNode& node)
{
    const QString value = node.attr(QLatin1String("w:val"), QStringLiteral("1"));
    return value != QLatin1String("0") && value != QLatin1String("false") &&
           value != QLatin1String("off") && value != QLatin1String("none");
}

// Lays the properties named in rPr over f and leaves the others as they were, so it can be called
// for one style after another. Explicit off values are written as well, which lets a style undo
// the bold or italic of its base.
void DocxStyles::applyRun(const XmlNode& rPr, QTextCharFormat& f)
{
    for (const XmlNode& p : rPr.children) {
        const QLatin1String n = p.name;
        if (n == QLatin1String("w:b"))
            f.setFontWeight(onOff(p) ? QFont::Bold : QFont::Normal);
        else if (n == QLatin1String("w:i"))
            f.setFontItalic(onOff(p));
        else if (n == QLatin1String("w:u"))
            f.setFontUnderline(onOff(p));
        else if (n == QLatin1String("w:strike") || n == QLatin1String("w:dstrike"))
            f.setFontStrikeOut(onOff(p));
        else if (n == QLatin1String("w:vertAlign")) {
            const QString v = p.attr(QLatin1String("w:val"));
            // Any other value, such as "baseline", sets normal alignment and so cancels an
            // inherited superscript or subscript.
            f.setVerticalAlignment(v == QLatin1String("superscript") ? QTextCharFormat::AlignSuperScript
                                   : v == QLatin1String("subscript") ? QTextCharFormat::AlignSubScript
                                                                     : QTextCharFormat::AlignNormal);
        } else if (n == QLatin1String("w:sz")) {
            // w:sz counts half points: 21 gives 10.5 pt. Zero, negative and sizes above 3276 (1638
            // pt) are ignored and the inherited size stays.
            const int half = intAttr(p, QLatin1String("w:val"));
            if (half > 0 && half <= 3276)
                f.setFontPointSize(half / 2.0);
        } else if (n == QLatin1String("w:rFonts")) {
            // The first font given wins, Latin ones before the complex-script one. If none is
            // named, the inherited family stays.
            QString family = p.shortAttr(QLatin1String("w:ascii"));
            if (family.isEmpty())
                family = p.shortAttr(QLatin1String("w:hAnsi"));
            if (family.isEmpty())
                family = p.shortAttr(QLatin1String("w:cs"));
            if (!family.isEmpty())
                f.setFontFamilies(QStringList{family});
        } else if (n == QLatin1String("w:color")) {
            const QColor c = hexColor(p.attr(QLatin1String("w:val")));
            if (c.isValid())
                f.setForeground(c);
        } else if (n == QLatin1String("w:highlight")) {
            const QColor c = highlightColor(p.attr(QLatin1String("w:val")));
            if (c.isValid())
                f.setBackground(c);
            else
                f.clearBackground();
        } else if (n == QLatin1String("w:shd")) {
            const QColor c = hexColor(p.attr(QLatin1String("w:fill")));
            // Highlight and shading share Qt's one background brush. The test keeps shading from
            // replacing a highlight read before it, and a valid highlight read later overwrites
            // the shading, so the highlight wins in either order.
            if (c.isValid() && !f.hasProperty(QTextFormat::BackgroundBrush))
                f.setBackground(c);
        } else if (n == QLatin1String("w:caps")) {
            f.setFontCapitalization(onOff(p) ? QFont::AllUppercase : QFont::MixedCase);
        } else if (n == QLatin1String("w:smallCaps")) {
            f.setFontCapitalization(onOff(p) ? QFont::SmallCaps : QFont::MixedCase);
        }
    }
}

// Works like applyRun, for paragraph properties: what pPr doesn't mention keeps the value f came
// with, be it from the defaults or a base style.
void DocxStyles::applyParagraph(const XmlNode& pPr, QTextBlockFormat& f)
{
    for (const XmlNode& p : pPr.children) {
        const QLatin1String n = p.name;
        if (n == QLatin1String("w:jc")) {
            const QString v = p.attr(QLatin1String("w:val"));
            if (v == QLatin1String("center"))
                f.setAlignment(Qt::AlignHCenter);
            else if (v == QLatin1String("right") || v == QLatin1String("end"))
                f.setAlignment(Qt::AlignRight);
            else if (v == QLatin1String("both") || v == QLatin1String("distribute"))
                f.setAlignment(Qt::AlignJustify);
            else
                f.setAlignment(Qt::AlignLeft);
        } else if (n == QLatin1String("w:ind")) {
            // The same side may be called left or start, right or end; the left and right names
            // win when both are present. Each side is set only if given, so a style can change one
            // margin and inherit the other.
            if (p.hasAttr(QLatin1String("w:left")))
                f.setLeftMargin(twips(p, QLatin1String("w:left")));
            else if (p.hasAttr(QLatin1String("w:start")))
                f.setLeftMargin(twips(p, QLatin1String("w:start")));
            if (p.hasAttr(QLatin1String("w:right")))
                f.setRightMargin(twips(p, QLatin1String("w:right")));
            else if (p.hasAttr(QLatin1String("w:end")))
                f.setRightMargin(twips(p, QLatin1String("w:end")));
            // A hanging indent moves the first line out to the left, hence the minus sign; it
            // takes precedence over w:firstLine when both are given.
            if (p.hasAttr(QLatin1String("w:hanging")))
                f.setTextIndent(-twips(p, QLatin1String("w:hanging")));
            else if (p.hasAttr(QLatin1String("w:firstLine")))
                f.setTextIndent(twips(p, QLatin1String("w:firstLine")));
        } else if (n == QLatin1String("w:spacing")) {
            if (p.hasAttr(QLatin1String("w:before")))
                f.setTopMargin(twips(p, QLatin1String("w:before")));
            if (p.hasAttr(QLatin1String("w:after")))
                f.setBottomMargin(twips(p, QLatin1String("w:after")));
            if (p.hasAttr(QLatin1String("w:line"))) {
                const int line = qBound(0, intAttr(p, QLatin1String("w:line")), 31680);
                // The unit of w:line depends on the rule: twips for "exact" and "atLeast", 240ths
                // of a single line for "auto". With auto, 360 gives 360 * 100 / 240 = 150 percent.
                // An auto line of 0 is ignored, as it would leave the lines no height.
                const QString rule = p.attr(QLatin1String("w:lineRule"), QStringLiteral("auto"));
                if (rule == QLatin1String("exact"))
                    f.setLineHeight(line / RichText::twipsPerPixel, QTextBlockFormat::FixedHeight);
                else if (rule == QLatin1String("atLeast"))
                    f.setLineHeight(line / RichText::twipsPerPixel, QTextBlockFormat::MinimumHeight);
                else if (line > 0)
                    f.setLineHeight(line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            }
        } else if (n == QLatin1String("w:pageBreakBefore") && onOff(p)) {
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
    }
}

// Returns the widest drawn side in pixels, as a single figure for the whole border, or 0 if no
// side is drawn.
double DocxStyles::borderWidth(const XmlNode& borders)
{
    double width = 0;
    for (const XmlNode& side : borders.children) {
        const QString val = side.attr(QLatin1String("w:val"));
        if (val.isEmpty() || val == QLatin1String("none") || val == QLatin1String("nil"))
            continue;
        // Eighths of a point.
        const int eighths = qBound(2, intAttr(side, QLatin1String("w:sz"), 4), 96);
        // Eighths to points, then points to pixels at 96 per inch: a size of 12 is 1.5 pt and
        // gives 2 pixels. A missing size counts as 4, half a point, and the bounds 2 and 96 keep
        // the result between a third of a pixel and 16.
        width = qMax(width, eighths / 8.0 * 96.0 / 72.0);
    }
    return width;
}

// Writes the cell's own borders and fill into format and returns whether at least one of its four
// outer sides is drawn. Sides that aren't mentioned stay unset in format.
bool DocxStyles::applyCell(const XmlNode& tcPr, QTextTableCellFormat& format)
{
    bool drawn = false;
    if (const XmlNode* borders = tcPr.child(QLatin1String("w:tcBorders"))) {
        for (const XmlNode& side : borders->children) {
            const QLatin1String n = side.name;
            const QString val = side.attr(QLatin1String("w:val"));
            // A side that is named but switched off is still written, with width 0 and no style,
            // so it differs from a side that isn't mentioned.
            const bool on = !val.isEmpty() && val != QLatin1String("none") && val != QLatin1String("nil");
            // Eighths of a point.
            const double width = on ? qBound(2, intAttr(side, QLatin1String("w:sz"), 4), 96) / 8.0 * 96.0 / 72.0 : 0;
            const auto style = on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
            QColor color = hexColor(side.attr(QLatin1String("w:color")));
            // "auto" and missing colours are drawn black.
            const QBrush brush(color.isValid() ? color : QColor(Qt::black));
            if (n == QLatin1String("w:top")) {
                format.setTopBorder(width);
                format.setTopBorderStyle(style);
                format.setTopBorderBrush(brush);
            } else if (n == QLatin1String("w:bottom")) {
                format.setBottomBorder(width);
                format.setBottomBorderStyle(style);
                format.setBottomBorderBrush(brush);
            } else if (n == QLatin1String("w:left") || n == QLatin1String("w:start")) {
                format.setLeftBorder(width);
                format.setLeftBorderStyle(style);
                format.setLeftBorderBrush(brush);
            } else if (n == QLatin1String("w:right") || n == QLatin1String("w:end")) {
                format.setRightBorder(width);
                format.setRightBorderStyle(style);
                format.setRightBorderBrush(brush);
            } else {
                continue; // diagonals and the inside lines of a cell's own table
            }
            drawn = drawn || on;
        }
    }
    if (const XmlNode* shd = tcPr.child(QLatin1String("w:shd"))) {
        const QColor fill = hexColor(shd->attr(QLatin1String("w:fill")));
        if (fill.isValid())
            format.setBackground(fill);
    }
    return drawn;
}

// Either pointer may be null when the package has no such part. Nodes under styles are kept by
// address, so that tree must outlive this object's lookups; numbering is needed only during the
// call.
void DocxStyles::load(const XmlNode* styles, const XmlNode* numbering)
{
    if (styles) {
        if (const XmlNode* defaults = styles->child(QLatin1String("w:docDefaults"))) {
            if (const XmlNode* r = defaults->child(QLatin1String("w:rPrDefault")))
                if (const XmlNode* rPr = r->child(QLatin1String("w:rPr")))
                    applyRun(*rPr, m_defaultChars);
            if (const XmlNode* p = defaults->child(QLatin1String("w:pPrDefault")))
                if (const XmlNode* pPr = p->child(QLatin1String("w:pPr")))
                    applyParagraph(*pPr, m_defaultBlock);
        }
        for (const XmlNode& s : styles->children) {
            if (!s.is(QLatin1String("w:style")))
                continue;
            Style style;
            if (const XmlNode* based = s.child(QLatin1String("w:basedOn")))
                style.basedOn = based->attr(QLatin1String("w:val"));
            style.rPr = s.child(QLatin1String("w:rPr"));
            style.pPr = s.child(QLatin1String("w:pPr"));
            style.tblPr = s.child(QLatin1String("w:tblPr"));
            const QString id = s.attr(QLatin1String("w:styleId"));
            // The style marked as default stands in for paragraphs that name none. Here a missing
            // attribute means no, so onOffAttr is used instead of onOff, for which a missing value
            // means yes.
            if (s.attr(QLatin1String("w:type")) == QLatin1String("paragraph") &&
                onOffAttr(s.attr(QLatin1String("w:default"))))
                m_defaultParagraph = id;
            m_styles.insert(id, style);
        }
    }
    if (numbering) {
        // Abstract lists are gathered first, so that a w:num finds its definition wherever the two
        // stand in the part.
        QHash<QString, const XmlNode*> abstracts;
        for (const XmlNode& a : numbering->children) {
            if (a.is(QLatin1String("w:abstractNum")))
                abstracts.insert(a.attr(QLatin1String("w:abstractNumId")), &a);
        }
        for (const XmlNode& num : numbering->children) {
            if (!num.is(QLatin1String("w:num")))
                continue;
            const int numId = intAttr(num, QLatin1String("w:numId"), -1);
            const XmlNode* ref = num.child(QLatin1String("w:abstractNumId"));
            // numId 0 is how a paragraph says it has no list, so no list may be stored under it;
            // -1 marks a missing or unreadable id.
            if (numId <= 0 || !ref)
                continue;
            const XmlNode* abstract = abstracts.value(ref->attr(QLatin1String("w:val")));
            if (!abstract)
                continue;
            for (const XmlNode& lvl : abstract->children) {
                if (!lvl.is(QLatin1String("w:lvl")))
                    continue;
                const int level = intAttr(lvl, QLatin1String("w:ilvl"), -1);
                if (level < 0 || level > 8)
                    continue;
                // The level takes the low 8 bits of the key and numId the rest: list 3, level 1 is
                // 3 * 256 + 1 = 769. listLevel must build the key the same way.
                m_levels.insert(quint64(numId) << 8 | quint64(level), levelFormat(lvl, level));
            }
            // Overrides come after the abstract levels because they replace or adjust the entries
            // just made. These are copies under this numId, so other lists built on the same
            // abstract one keep their own start and format.
            for (const XmlNode& over : num.children) {
                if (!over.is(QLatin1String("w:lvlOverride")))
                    continue;
                const int level = intAttr(over, QLatin1String("w:ilvl"), -1);
                // Clamped so that a large level can't spill into the bits of numId and hit another
                // list.
                const quint64 key = quint64(numId) << 8 | quint64(qBound(0, level, 255));
                if (const XmlNode* lvl = over.child(QLatin1String("w:lvl")); lvl && level >= 0 && level <= 8)
                    m_levels.insert(key, levelFormat(*lvl, level));
                // Runs after a replacing w:lvl, so the start override has the last word. The
                // contains test keeps operator[] from creating an empty format for a level that
                // was never defined.
                if (const XmlNode* start = over.child(QLatin1String("w:startOverride"));
                    start && m_levels.contains(key))
                    m_levels[key].setProperty(
                        RichText::ListStartAt,
                        qBound(0, intAttr(*start, QLatin1String("w:val"), 1), 32767));
            }
        }
    }
}

bool DocxStyles::onOffAttr(const QString& value)
{
    return value == QLatin1String("1") || value == QLatin1String("true") || value == QLatin1String("on");
}

// Collects the style and its bases from the nearest outwards, then reverses them, so callers apply
// the farthest base first. If B is based on A, the result for B is A, B. An unknown id gives an
// empty list, an unknown base ends the chain there. The pointers lead into m_styles and hold only
// while it isn't changed.
std::vector<const DocxStyles::Style*> DocxStyles::chain(const QString& styleId) const
{
    std::vector<const Style*> styles;
    // The limit of 64 counts from the style itself, so in an overlong chain it is the farthest
    // bases that drop out.
    QString id = styleId;
    // A style based on itself, or a loop of bases, ends where it repeats.
    while (!id.isEmpty() && styles.size() < 64) {
        const auto it = m_styles.constFind(id);
        if (it == m_styles.constEnd() ||
            std::find(styles.begin(), styles.end(), &*it) != styles.end())
            break;
        styles.push_back(&*it);
        id = it->basedOn;
    }
    std::reverse(styles.begin(), styles.end());
    return styles;
}

// Starts from the document defaults and adds the chain's run properties. An empty id means the
// default paragraph style; an unknown one leaves just the defaults.
QTextCharFormat DocxStyles::paragraphChars(const QString& styleId) const
{
    QTextCharFormat format = m_defaultChars;
    for (const Style* s : chain(styleId.isEmpty() ? m_defaultParagraph : styleId)) {
        if (s->rPr)
            applyRun(*s->rPr, format);
    }
    return format;
}

// The block counterpart of paragraphChars, with the same order and the same handling of empty and
// unknown ids.
QTextBlockFormat DocxStyles::paragraphBlock(const QString& styleId) const
{
    QTextBlockFormat format = m_defaultBlock;
    for (const Style* s : chain(styleId.isEmpty() ? m_defaultParagraph : styleId)) {
        if (s->pPr)
            applyParagraph(*s->pPr, format);
    }
    return format;
}

// Starts from an empty format and not from the defaults, so the result holds only what the chain
// sets. Merged over a paragraph's characters, it leaves everything else as it was. An empty id
// gives an empty format.
QTextCharFormat DocxStyles::characterStyle(const QString& styleId) const
{
    QTextCharFormat format;
    for (const Style* s : chain(styleId)) {
        if (s->rPr)
            applyRun(*s->rPr, format);
    }
    return format;
}

// Returns numId and level, {0, 0} when no style in the chain sets them. The two are inherited
// separately: a base with numId 5 and a derived style with only level 1 give {5, 1}. A derived
// style with numId 0 takes the paragraph out of its base's list, as listLevel knows no list 0.
std::pair<int, int> DocxStyles::paragraphNumbering(const QString& styleId) const
{
    std::pair<int, int> numbering{0, 0};
    for (const Style* s : chain(styleId.isEmpty() ? m_defaultParagraph : styleId)) {
        const XmlNode* numPr = s->pPr ? s->pPr->child(QLatin1String("w:numPr")) : nullptr;
        if (!numPr)
            continue;
        if (const XmlNode* id = numPr->child(QLatin1String("w:numId")))
            numbering.first = intAttr(*id, QLatin1String("w:val"));
        if (const XmlNode* level = numPr->child(QLatin1String("w:ilvl")))
            numbering.second = intAttr(*level, QLatin1String("w:val"));
    }
    return numbering;
}

// The nearest style with w:tblBorders decides alone; widths of its bases are replaced and not
// combined, so a style whose sides are all off gives 0. There is no default table style here: an
// empty id gives 0.
double DocxStyles::tableBorder(const QString& styleId) const
{
    double width = 0;
    for (const Style* s : chain(styleId)) {
        if (const XmlNode* borders = s->tblPr ? s->tblPr->child(QLatin1String("w:tblBorders")) : nullptr)
            width = borderWidth(*borders);
    }
    return width;
}

// Returns null for no list, a level outside 0 to 8, an undefined level and one whose number format
// is "none", so callers need a single test. The pointer leads into m_levels and must not be kept
// across another load.
const QTextListFormat* DocxStyles::listLevel(int numId, int level) const
{
    if (numId <= 0 || level < 0 || level > 8)
        return nullptr;
    const auto it = m_levels.constFind(quint64(numId) << 8 | quint64(level));
    if (it == m_levels.constEnd() || it->style() == QTextListFormat::ListStyleUndefined)
        return nullptr;
    return &*it;
}
