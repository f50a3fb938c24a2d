/*
 * Resolves named OpenDocument styles into Qt formats. add files style nodes under family and name
 * and keeps pointers into the XML tree, not parsed values, so the tree must outlive the object.
 * Formats are built on demand: for paragraphs and text, chain lists a style and its ancestors from
 * the default down, and applyText or applyParagraph lays one over the other, so that the nearest
 * style wins. Cells and columns look at the named style alone. List styles are turned into ready
 * formats by add itself.
 */
#include "richtext/odt/OdtStyles.h"

#include "richtext/RichTextFormat.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlTree.h"

namespace {

double pixels(const XmlNode& node, QLatin1String name)
{
    return PackageFormat::lengthToPixels(node.attr(name));
}

// Takes only the form "#rrggbb", seven characters long. Anything else, "transparent" included,
// gives an invalid colour, which the callers test for.
QColor colour(const QString& value)
{
    if (!value.startsWith(u'#') || value.size() != 7)
        return QColor();
    return QColor(value);
}

// An empty format means a level without numbers. It becomes ListStyleUndefined, for which
// listLevel returns null, so the paragraph joins no list. Any format not named here, "1" among
// them, counts as decimal.
QTextListFormat::Style listStyle(const QString& numFormat)
{
    if (numFormat == QLatin1String("a"))
        return QTextListFormat::ListLowerAlpha;
    if (numFormat == QLatin1String("A"))
        return QTextListFormat::ListUpperAlpha;
    if (numFormat == QLatin1String("i"))
        return QTextListFormat::ListLowerRoman;
    if (numFormat == QLatin1String("I"))
        return QTextListFormat::ListUpperRoman;
    if (numFormat.isEmpty())
        return QTextListFormat::ListStyleUndefined;
    return QTextListFormat::ListDecimal;
}

// Font names with blanks are quoted inside the attribute: "'Some Font'" becomes "Some Font". Only
// the first character is tested, and the last one is taken to be its partner.
QString unquote(QString family)
{
    family = family.trimmed();
    if (family.size() >= 2 && (family.front() == u'\'' || family.front() == u'"'))
        family = family.mid(1, family.size() - 2);
    return family;
}

} // namespace

// May be called several times. A later style, font or list style replaces an earlier one of the
// same key, so the order of the calls decides which definition holds.
void OdtStyles::add(const XmlNode& container)
{
    for (const XmlNode& node : container.children) {
        if (node.is(QLatin1String("style:font-face"))) {
            m_fonts.insert(node.shortAttr(QLatin1String("style:name")),
                           unquote(node.shortAttr(QLatin1String("svg:font-family"))));
        } else if (node.is(QLatin1String("style:style")) || node.is(QLatin1String("style:default-style"))) {
            // The four property nodes are null where the style has none, and the lookups check for
            // that. Nothing is inherited here, since a parent may come later in the file than its
            // child.
            Style style;
            style.parent = node.attr(QLatin1String("style:parent-style-name"));
            style.listStyle = node.attr(QLatin1String("style:list-style-name"));
            style.text = node.child(QLatin1String("style:text-properties"));
            style.paragraph = node.child(QLatin1String("style:paragraph-properties"));
            style.cell = node.child(QLatin1String("style:table-cell-properties"));
            style.column = node.child(QLatin1String("style:table-column-properties"));
            const QString family = node.attr(QLatin1String("style:family"));
            // The default style of a family sits under the empty name.
            const QString name = node.is(QLatin1String("style:default-style"))
                                     ? QString()
                                     : node.attr(QLatin1String("style:name"));
            // The family is part of the key, as a paragraph style and a text style may share a
            // name: "paragraph:P1" and "text:P1" are two entries. "paragraph:" is the default of
            // its family.
            m_styles.insert(family + u':' + name, style);
        } else if (node.is(QLatin1String("text:list-style"))) {
            // Every level starts as a bullet, indented one step more than the level before it.
            // Levels that the file leaves out therefore still have a usable format.
            QVector<QTextListFormat> levels(10);
            for (int i = 0; i < levels.size(); ++i) {
                levels[i].setStyle(QTextListFormat::ListDisc);
                levels[i].setIndent(i + 1);
            }
            for (const XmlNode& level : node.children) {
                // The file counts levels from 1 and the vector from 0. A missing or unreadable
                // level turns into -1 and is skipped, as is anything above 10.
                const int index = level.attr(QLatin1String("text:level")).toInt() - 1;
                if (index < 0 || index >= levels.size())
                    continue;
                QTextListFormat& format = levels[index];
                if (level.is(QLatin1String("text:list-level-style-number"))) {
                    format.setStyle(listStyle(level.attr(QLatin1String("style:num-format"))));
                    format.setNumberPrefix(level.shortAttr(QLatin1String("style:num-prefix")));
                    format.setNumberSuffix(level.shortAttr(QLatin1String("style:num-suffix")));
                    bool ok = false;
                    const int start = level.attr(QLatin1String("text:start-value")).toInt(&ok);
                    // Without a readable start value the property stays unset, which is not the
                    // same as a start at 0.
                    if (ok)
                        format.setProperty(RichText::ListStartAt, qBound(0, start, 32767));
                } else if (level.is(QLatin1String("text:list-level-style-bullet"))) {
                    format.setStyle(QTextListFormat::ListDisc);
                } else {
                    // Other kinds of level, such as picture bullets, have no counterpart here.
                    // Their paragraphs stay outside any list.
                    format.setStyle(QTextListFormat::ListStyleUndefined);
                }
            }
            m_lists.insert(node.attr(QLatin1String("style:name")), levels);
        }
    }
}

// For a style P1 with the parent Standard the loop collects P1 and Standard, the default is put
// behind them, and reversing gives default, Standard, P1. Applied in that order, later properties
// override earlier ones. The pointers lead into m_styles and must not be kept across a call of
// add.
std::vector<const OdtStyles::Style*> OdtStyles::chain(const QString& family, const QString& name) const
{
    std::vector<const Style*> styles;
    QString current = name;
    // Parents come from the file and may form a circle: with A and B as each other's parent the
    // loop stops when A turns up again. An unknown name ends it too, keeping what was found so
    // far.
    while (!current.isEmpty() && styles.size() < 64) {
        const auto it = m_styles.constFind(family + u':' + current);
        if (it == m_styles.constEnd() || std::find(styles.begin(), styles.end(), &*it) != styles.end())
            break;
        styles.push_back(&*it);
        current = it->parent;
    }
    // The default applies even when the name is empty or unknown.
    if (const auto def = m_styles.constFind(family + u':'); def != m_styles.constEnd())
        styles.push_back(&*def);
    std::reverse(styles.begin(), styles.end());
    return styles;
}

// Changes only the properties that the node names, and leaves the others as the styles before it
// in the chain set them. That is what makes inheritance work.
void OdtStyles::applyText(const XmlNode& props, QTextCharFormat& f) const
{
    for (const XmlAttribute& a : props.attributes) {
        const QLatin1String name = a.name;
        const QString value = a.shortValue();
        if (name == QLatin1String("fo:font-weight"))
            f.setFontWeight(value == QLatin1String("bold") || value.toInt() >= 600 ? QFont::Bold
                                                                                    : QFont::Normal);
        else if (name == QLatin1String("fo:font-style"))
            f.setFontItalic(value == QLatin1String("italic") || value == QLatin1String("oblique"));
        else if (name == QLatin1String("style:text-underline-style"))
            f.setFontUnderline(value != QLatin1String("none"));
        else if (name == QLatin1String("style:text-line-through-style"))
            f.setFontStrikeOut(value != QLatin1String("none"));
        else if (name == QLatin1String("style:text-position")) {
            // The first word is the shift, the second the size of the characters, which is not
            // used. "super 58%" and "33% 58%" are raised, "-33% 58%" is lowered, and "0% 100%"
            // goes back to the normal line.
            const QString shift = value.section(u' ', 0, 0);
            const double percent = shift.endsWith(u'%') ? shift.chopped(1).toDouble() : 0;
            if (shift == QLatin1String("super") || percent > 0)
                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            else if (shift == QLatin1String("sub") || percent < 0)
                f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            else
                f.setVerticalAlignment(QTextCharFormat::AlignNormal);
        } else if (name == QLatin1String("fo:color")) {
            const QColor c = colour(value);
            if (c.isValid())
                f.setForeground(c);
        } else if (name == QLatin1String("fo:background-color")) {
            // Here an invalid colour has a meaning: "transparent" takes away the background that
            // an ancestor has set.
            const QColor c = colour(value);
            if (c.isValid())
                f.setBackground(c);
            else
                f.clearBackground();
        } else if (name == QLatin1String("fo:font-size")) {
            if (value.endsWith(QLatin1String("pt"))) {
                const double size = value.chopped(2).toDouble();
                if (size > 0 && size <= 1638)
                    f.setFontPointSize(size);
            } else if (value.endsWith(u'%') && f.hasProperty(QTextFormat::FontPointSize)) {
                // A percentage refers to the size set so far in the chain: 150% over 12pt gives
                // 18pt. With no size before it there is nothing to refer to, and the value is
                // ignored.
                const double size = f.fontPointSize() * value.chopped(1).toDouble() / 100.0;
                if (size > 0 && size <= 1638)
                    f.setFontPointSize(size);
            }
        } else if (name == QLatin1String("style:font-name")) {
            // The name normally refers to a font-face declaration, which holds the real family. If
            // none was added under it, the name itself serves as the family.
            const QString family = m_fonts.value(value, value);
            if (!family.isEmpty())
                f.setFontFamilies(QStringList{family});
        } else if (name == QLatin1String("fo:font-family")) {
            f.setFontFamilies(QStringList{unquote(value)});
        } else if (name == QLatin1String("fo:font-variant")) {
            f.setFontCapitalization(value == QLatin1String("small-caps") ? QFont::SmallCaps : QFont::MixedCase);
        } else if (name == QLatin1String("fo:text-transform") && value == QLatin1String("uppercase")) {
            f.setFontCapitalization(QFont::AllUppercase);
        }
    }
}

// Like applyText, it overrides only what the node names. The lengths come out in pixels, the unit
// of Qt's block margins.
void OdtStyles::applyParagraph(const XmlNode& props, QTextBlockFormat& f)
{
    for (const XmlAttribute& a : props.attributes) {
        const QLatin1String name = a.name;
        const QString value = a.shortValue();
        if (name == QLatin1String("fo:text-align")) {
            if (value == QLatin1String("center"))
                f.setAlignment(Qt::AlignHCenter);
            else if (value == QLatin1String("end") || value == QLatin1String("right"))
                f.setAlignment(Qt::AlignRight);
            else if (value == QLatin1String("justify"))
                f.setAlignment(Qt::AlignJustify);
            else
                f.setAlignment(Qt::AlignLeft);
        } else if (name == QLatin1String("fo:margin-left")) {
            f.setLeftMargin(pixels(props, QLatin1String("fo:margin-left")));
        } else if (name == QLatin1String("fo:margin-right")) {
            f.setRightMargin(pixels(props, QLatin1String("fo:margin-right")));
        } else if (name == QLatin1String("fo:text-indent")) {
            f.setTextIndent(pixels(props, QLatin1String("fo:text-indent")));
        } else if (name == QLatin1String("fo:margin-top")) {
            f.setTopMargin(pixels(props, QLatin1String("fo:margin-top")));
        } else if (name == QLatin1String("fo:margin-bottom")) {
            f.setBottomMargin(pixels(props, QLatin1String("fo:margin-bottom")));
        } else if (name == QLatin1String("fo:line-height")) {
            // Three kinds of height lead to three modes of Qt. "115%" is proportional with the
            // value 115, a length is a fixed height, and line-height-at-least below is a minimum.
            // A length that does not come out above 0 leaves the height as it was.
            if (value.endsWith(u'%'))
                f.setLineHeight(qBound(1.0, value.chopped(1).toDouble(), 1000.0),
                                QTextBlockFormat::ProportionalHeight);
            else if (const double px = PackageFormat::lengthToPixels(value); px > 0)
                f.setLineHeight(px, QTextBlockFormat::FixedHeight);
        } else if (name == QLatin1String("style:line-height-at-least")) {
            if (const double px = PackageFormat::lengthToPixels(value); px > 0)
                f.setLineHeight(px, QTextBlockFormat::MinimumHeight);
        } else if (name == QLatin1String("fo:break-before") && value == QLatin1String("page")) {
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        }
    }
}

QTextCharFormat OdtStyles::paragraphChars(const QString& name) const
{
    QTextCharFormat format;
    for (const Style* s : chain(QStringLiteral("paragraph"), name)) {
        if (s->text)
            applyText(*s->text, format);
    }
    return format;
}

QTextBlockFormat OdtStyles::paragraphBlock(const QString& name) const
{
    QTextBlockFormat format;
    for (const Style* s : chain(QStringLiteral("paragraph"), name)) {
        if (s->paragraph)
            applyParagraph(*s->paragraph, format);
    }
    return format;
}

QTextCharFormat OdtStyles::textStyle(const QString& name) const
{
    // An empty name gives an empty format and not the family's default. Merged over the
    // paragraph's characters by the reader, it then changes nothing.
    QTextCharFormat format;
    if (name.isEmpty())
        return format;
    for (const Style* s : chain(QStringLiteral("text"), name)) {
        if (s->text)
            applyText(*s->text, format);
    }
    return format;
}

QString OdtStyles::paragraphListStyle(const QString& name) const
{
    QString list;
    for (const Style* s : chain(QStringLiteral("paragraph"), name)) {
        if (!s->listStyle.isEmpty())
            list = s->listStyle;
    }
    return list;
}

// One width for the table's own border, the largest of those found, in pixels. The reader takes
// the maximum over all cells. 0 means no border; parent styles are not searched.
double OdtStyles::cellBorder(const QString& name) const
{
    const auto it = m_styles.constFind(QLatin1String("table-cell:") + name);
    if (it == m_styles.constEnd() || !it->cell)
        return 0;
    double width = 0;
    for (const char* side : {"fo:border", "fo:border-left", "fo:border-top"}) {
        const QString value = it->cell->attr(QLatin1String(side));
        if (value.isEmpty() || value == QLatin1String("none"))
            continue;
        // The width is the first word of "0.5pt solid #000000". At least half a pixel keeps a very
        // fine line from vanishing, and 10 is the upper limit.
        width = qMax(width, qBound(0.5, PackageFormat::lengthToPixels(value.section(u' ', 0, 0)), 10.0));
    }
    return width;
}

// Sets the four borders and the background of one cell. The result tells whether any border is
// really drawn, which the reader needs to decide on collapsing borders.
bool OdtStyles::applyCell(const QString& name, QTextTableCellFormat& format) const
{
    const auto it = m_styles.constFind(QLatin1String("table-cell:") + name);
    if (it == m_styles.constEnd() || !it->cell)
        return false;
    const XmlNode& props = *it->cell;
    bool drawn = false;
    const QString all = props.attr(QLatin1String("fo:border"));
    // "0.5pt solid #000000", or "none".
    const auto side = [&](const char* attribute, auto setWidth, auto setStyle, auto setBrush) {
        // A side's own attribute goes before the common fo:border. If both are missing, the side
        // keeps the format it came with.
        QString value = props.attr(QLatin1String(attribute));
        if (value.isEmpty())
            value = all;
        if (value.isEmpty())
            return;
        const QStringList parts = value.simplified().split(u' ');
        // A drawn border needs at least a width and a line style, so a plain "none" is off because
        // it has just one word. An off border is still written, with width 0, and so overrides
        // what the format held.
        const bool on = parts.size() >= 2 && parts.at(1) != QLatin1String("none") &&
                        parts.at(1) != QLatin1String("hidden");
        QColor color;
        for (const QString& part : parts) {
            if (part.startsWith(u'#'))
                color = QColor(part);
        }
        (format.*setWidth)(on ? qBound(0.5, PackageFormat::lengthToPixels(parts.at(0)), 10.0) : 0.0);
        (format.*setStyle)(on ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        (format.*setBrush)(QBrush(color.isValid() ? color : QColor(Qt::black)));
        // One drawn side is enough, and a later side that is off does not take it back.
        drawn = drawn || on;
    };
    using F = QTextTableCellFormat;
    side("fo:border-top", &F::setTopBorder, &F::setTopBorderStyle, &F::setTopBorderBrush);
    side("fo:border-left", &F::setLeftBorder, &F::setLeftBorderStyle, &F::setLeftBorderBrush);
    side("fo:border-bottom", &F::setBottomBorder, &F::setBottomBorderStyle, &F::setBottomBorderBrush);
    side("fo:border-right", &F::setRightBorder, &F::setRightBorderStyle, &F::setRightBorderBrush);
    const QColor background(props.attr(QLatin1String("fo:background-color")));
    if (background.isValid())
        format.setBackground(background);
    return drawn;
}

// The width in pixels, or 0 when the style is unknown or names no width. The reader sets no fixed
// widths if any column gives 0.
double OdtStyles::columnWidth(const QString& name) const
{
    const auto it = m_styles.constFind(QLatin1String("table-column:") + name);
    if (it == m_styles.constEnd() || !it->column)
        return 0;
    return qMax(0.0, pixels(*it->column, QLatin1String("style:column-width")));
}

// level counts from 0. Null stands for an unknown style, a level out of range or a level without a
// mark, and the caller then makes no list. The pointer leads into m_lists, so a caller that wants
// to change the format has to copy it.
const QTextListFormat* OdtStyles::listLevel(const QString& listStyle, int level) const
{
    const auto it = m_lists.constFind(listStyle);
    if (it == m_lists.constEnd() || level < 0 || level >= it->size() ||
        it->at(level).style() == QTextListFormat::ListStyleUndefined)
        return nullptr;
    return &it->at(level);
}
