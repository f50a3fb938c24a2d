/*
 * Walks the XML tree of a WordprocessingML part and replays it as calls to a DocumentBuilder.
 * blocks() sends paragraphs and tables to their methods; paragraph() settles the block format and
 * list, then inlines() and run() add text, pictures, formulas and notes. Table cells go back
 * through blocks(), so nesting is plain recursion, limited by m_tableDepth. Formats are cached per
 * paragraph style and looked up by a key made from the properties element. Notes have to be handed
 * over before the walk, and their numbers keep counting across calls on the same object.
 */
#include "richtext/docx/DocxBody.h"

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/docx/OmmlToRtf.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlTree.h"

#include <QTextTable>

namespace {

const QLatin1String kVal("w:val");

int intAttr(const XmlNode& node, QLatin1String name, int fallback = 0)
{
    // toInt takes the whole string or nothing, so a missing attribute and one like "12.5" both
    // give the fallback.
    bool ok = false;
    const int value = node.attr(name).toInt(&ok);
    return ok ? value : fallback;
}

// Content controls, inserted text, smart tags and custom XML wrap the
// content they carry; a reader shows what is inside them.
bool isWrapper(const XmlNode& node)
{
    // w:del and w:moveFrom are left out on purpose of the result: callers skip what is neither
    // known nor a wrapper, so deleted text and the old place of moved text do not appear.
    return node.is(QLatin1String("w:ins")) || node.is(QLatin1String("w:moveTo")) ||
           node.is(QLatin1String("w:smartTag")) || node.is(QLatin1String("w:customXml")) ||
           node.is(QLatin1String("w:hyperlink")) || node.is(QLatin1String("w:fldSimple")) ||
           node.is(QLatin1String("w:sdtContent")) || node.is(QLatin1String("w:dir")) ||
           node.is(QLatin1String("w:bdo"));
}

// Of mc:AlternateContent, the first choice a reader of the 2006 markup
// understands: the one that needs nothing new, else the fallback.
const XmlNode* alternative(const XmlNode& node)
{
    // Without a fallback the first choice is taken whatever it requires. Null comes back only when
    // there is neither a fitting choice nor a fallback, so callers test for it.
    const XmlNode* fallback = node.child(QLatin1String("mc:Fallback"));
    for (const XmlNode& choice : node.children) {
        if (choice.is(QLatin1String("mc:Choice"))) {
            const QString requires_ = choice.attr(QLatin1String("Requires"));
            if (requires_ == QLatin1String("wps") || requires_ == QLatin1String("wpg") ||
                requires_ == QLatin1String("wp14") || requires_ == QLatin1String("w14") ||
                fallback == nullptr)
                return &choice;
        }
    }
    return fallback;
}

// Elements below `node` of that name, at any depth (a drawing's blip sits
// six levels down).
const XmlNode* find(const XmlNode& node, QLatin1String name)
{
    // Depth first in document order; the first match wins, and `node` itself is not tested.
    for (const XmlNode& child : node.children) {
        if (child.name == name)
            return &child;
        if (const XmlNode* found = find(child, name))
            return found;
    }
    return nullptr;
}

// What of a properties element (w:pPr, w:rPr) decides the formats made
// from it: its elements' names and attributes, at every depth. Names are
// shared by the tree, so their addresses stand for them.
void propertiesKey(const XmlNode& node, QByteArray& key)
{
    for (const XmlNode& child : node.children) {
        if (child.isText())
            continue;
        // The key is only compared, never read back. Each value is preceded by its size and each
        // element's children are bracketed, so that different nestings or splits of the same bytes
        // do not give the same key.
        const quintptr name = quintptr(child.name.data());
        key.append(reinterpret_cast<const char*>(&name), sizeof name);
        for (const XmlAttribute& a : child.attributes) {
            const quintptr attribute = quintptr(a.name.data());
            const qint64 size = a.rawSize;
            key.append(reinterpret_cast<const char*>(&attribute), sizeof attribute);
            key.append(reinterpret_cast<const char*>(&size), sizeof size);
            key.append(a.raw, a.rawSize);
        }
        key.append('(');
        propertiesKey(child, key);
        key.append(')');
    }
}

} // namespace

// The lookup takes a relationship id and returns a pair, the part's name and its bytes; empty
// bytes mean there is no picture to insert.
DocxBody::DocxBody(DocumentBuilder& builder, const DocxStyles& styles, PartLookup pictures)
    : m_builder(builder), m_styles(styles), m_pictures(std::move(pictures))
{
}

// Both tables are keyed by the w:id that a reference in a run carries. A reference whose id has no
// entry here is dropped.
void DocxBody::setNotes(QHash<QString, QByteArray> footnotes, QHash<QString, QByteArray> endnotes)
{
    m_footnotes = std::move(footnotes);
    m_endnotes = std::move(endnotes);
}

void DocxBody::blocks(const XmlNode& container, const XmlTree& part)
{
    // Set for this walk only: keyOf() cuts its keys out of this source, which need not outlive the
    // call. When it is null, keys are built from the tree instead.
    m_source = part.sameNamesEverywhere ? &part.source : nullptr;
    blocks(container);
    m_source = nullptr;
}

QByteArray DocxBody::keyOf(const XmlNode& properties)
{
    // The element as the part spells it, where that says all; else what
    // the readers look at, name by name.
    if (m_source)
        return QByteArray::fromRawData(m_source->constData() + properties.begin,
                                       properties.end - properties.begin);
    // Either way the result is meant for a lookup at once. The raw form above is a view that owns
    // no bytes, so a caller that stores a key has to copy it.
    m_key.resize(0);
    propertiesKey(properties, m_key);
    return m_key;
}

void DocxBody::blocks(const XmlNode& container)
{
    // Elements not named here, such as section or cell properties, are passed over. Table cells
    // enter through this overload rather than the public one, which would reset m_source in the
    // middle of the part.
    for (const XmlNode& node : container.children) {
        if (node.is(QLatin1String("w:p")))
            paragraph(node);
        else if (node.is(QLatin1String("w:tbl")))
            table(node);
        else if (node.is(QLatin1String("w:sdt"))) {
            if (const XmlNode* content = node.child(QLatin1String("w:sdtContent")))
                blocks(*content);
        } else if (isWrapper(node))
            blocks(node);
        else if (node.is(QLatin1String("mc:AlternateContent"))) {
            if (const XmlNode* chosen = alternative(node))
                blocks(*chosen);
        }
    }
}

void DocxBody::paragraph(const XmlNode& p)
{
    const XmlNode* pPr = p.child(QLatin1String("w:pPr"));
    QString styleId;
    if (const XmlNode* style = pPr ? pPr->child(QLatin1String("w:pStyle")) : nullptr)
        styleId = style->attr(kVal);
    // The resolved style is worked out once per id; a paragraph without w:pStyle uses the entry
    // for the empty id.
    auto style = m_paragraphStyles.find(styleId);
    if (style == m_paragraphStyles.end()) {
        ParagraphStyle made;
        made.block = m_styles.paragraphBlock(styleId);
        made.chars = m_styles.paragraphChars(styleId);
        made.numbering = m_styles.paragraphNumbering(styleId);
        style = m_paragraphStyles.emplace(styleId, std::move(made)).first;
    }
    // run() later compares addresses with this entry, so the container must keep its elements in
    // place when it grows.
    m_paragraphStyle = &style->second;
    // Paragraphs of the same properties share their formats.
    const QByteArray key = pPr ? keyOf(*pPr) : QByteArray();
    // A paragraph without w:pPr looks up the empty key, so all such paragraphs of one style share
    // one entry.
    auto known = style->second.paragraphs.constFind(key);
    if (known == style->second.paragraphs.constEnd()) {
        ParagraphFormats formats{style->second.block, style->second.chars, style->second.numbering};
        if (pPr) {
            DocxStyles::applyParagraph(*pPr, formats.block);
            // Number id and level override the style's separately: a style with (3, 0) and a
            // paragraph that gives only w:ilvl 1 make (3, 1).
            if (const XmlNode* numPr = pPr->child(QLatin1String("w:numPr"))) {
                if (const XmlNode* id = numPr->child(QLatin1String("w:numId")))
                    formats.numbering.first = intAttr(*id, kVal);
                if (const XmlNode* level = numPr->child(QLatin1String("w:ilvl")))
                    formats.numbering.second = intAttr(*level, kVal);
            }
            // The paragraph mark's own run properties (pPr/rPr) format the
            // mark, not the text; an empty paragraph still takes them, as
            // Word shows it.
            if (const XmlNode* rPr = pPr->child(QLatin1String("w:rPr")))
                DocxStyles::applyRun(*rPr, formats.markChars);
        }
        // The key's bytes are copied here because the lookup key may be a view into the part's
        // source.
        known = style->second.paragraphs.insert(QByteArray(key.constData(), key.size()),
                                                std::move(formats));
    }
    const std::pair<int, int> numbering = known->numbering;
    m_builder.paragraph(known->block, known->markChars);
    // m_lists is keyed by number id and level together, so a later paragraph of (3, 0) gets the
    // same entry as the first one, even with paragraphs of (3, 1) between them. Without a level
    // format the paragraph stays outside any list.
    if (const QTextListFormat* level = m_styles.listLevel(numbering.first, numbering.second)) {
        QTextListFormat format = *level;
        format.setProperty(PackageFormat::ListNumId, numbering.first);
        m_builder.joinList(m_lists[numbering], format);
    }
    // Passes the style's own object, not a copy and not markChars: run() uses its cache only when
    // it recognises this address.
    inlines(p, style->second.chars);
}

void DocxBody::inlines(const XmlNode& parent, const QTextCharFormat& chars)
{
    // `chars` goes down by reference unchanged, so runs inside wrappers and content controls can
    // still use the format cache.
    for (const XmlNode& node : parent.children) {
        if (node.is(QLatin1String("w:r")))
            run(node, chars);
        else if (node.is(QLatin1String("m:oMath")) || node.is(QLatin1String("m:oMathPara")))
            m_builder.formula(OmmlToRtf::convert(node), chars);
        else if (node.is(QLatin1String("w:sdt"))) {
            if (const XmlNode* content = node.child(QLatin1String("w:sdtContent")))
                inlines(*content, chars);
        } else if (isWrapper(node))
            inlines(node, chars);
        else if (node.is(QLatin1String("mc:AlternateContent"))) {
            if (const XmlNode* chosen = alternative(node))
                inlines(*chosen, chars);
        }
    }
}

void DocxBody::run(const XmlNode& r, const QTextCharFormat& paragraphChars)
{
    // Formats build up in layers: the paragraph style's characters, then the character style, then
    // the run's own properties, each overriding the one before.
    QTextCharFormat chars = paragraphChars;
    if (const XmlNode* rPr = r.child(QLatin1String("w:rPr"))) {
        // Runs of the same properties in paragraphs of one style share
        // their format: a bank repeats a handful of them thousands of times.
        QHash<QByteArray, QTextCharFormat>* cache =
            m_paragraphStyle && &paragraphChars == &m_paragraphStyle->chars
                ? &m_paragraphStyle->runs
                : nullptr;
        // The key covers only the run's properties, not the format they are applied to. That is
        // why the cache belongs to a paragraph style and is bypassed when the base format is some
        // other object.
        const QByteArray key = keyOf(*rPr);
        // Without a cache this iterator is default-made and may not be compared or read, so the
        // test below asks for the cache first.
        const auto known =
            cache ? cache->constFind(key) : QHash<QByteArray, QTextCharFormat>::const_iterator();
        if (cache && known != cache->constEnd()) {
            chars = *known;
        } else {
            if (const XmlNode* style = rPr->child(QLatin1String("w:rStyle")))
                chars.merge(m_styles.characterStyle(style->attr(kVal)));
            DocxStyles::applyRun(*rPr, chars);
            if (cache)
                cache->insert(QByteArray(key.constData(), key.size()), chars);
        }
    }
    // Text collects here as long as the format stays the same. Every picture, text box or note
    // calls flush first; otherwise it would land in front of the text that precedes it.
    QString text;
    const auto flush = [&] {
        m_builder.text(text, chars);
        text.clear();
    };
    // Elements without a branch add nothing, which keeps field codes (w:instrText) and deleted
    // text (w:delText) out. A w:br of any type becomes U+2028, Qt's line break within a paragraph.
    for (const XmlNode& node : r.children) {
        const QLatin1String n = node.name;
        if (n == QLatin1String("w:t")) {
            // Without xml:space="preserve" the blanks at a text's ends are
            // layout of the XML, not text (Word writes the attribute
            // whenever they are text).
            // A text of blanks alone is a blank between runs as converters
            // write it, which Word and LibreOffice keep too; a line break
            // in it is the XML's indentation.
            const QString t = node.allText();
            // Without the attribute " a " becomes "a", two blanks alone stay two blanks, and a
            // newline followed by blanks becomes nothing.
            const bool blanks = !t.isEmpty() && t.trimmed().isEmpty() && !t.contains(u'\n');
            text += blanks || node.attr(QLatin1String("xml:space")) == QLatin1String("preserve")
                        ? t
                        : t.trimmed();
        }
        else if (n == QLatin1String("w:tab") || n == QLatin1String("w:ptab"))
            text += u'\t';
        else if (n == QLatin1String("w:br") || n == QLatin1String("w:cr"))
            text += QChar(0x2028);
        else if (n == QLatin1String("w:noBreakHyphen"))
            text += QChar(0x2011);
        else if (n == QLatin1String("w:softHyphen"))
            text += QChar(0x00AD);
        else if (n == QLatin1String("w:sym")) {
            // w:char is hexadecimal. F061 is reduced to 61; in the Symbol font that goes through
            // symbolToUnicode, in any other font it is the character "a".
            bool ok = false;
            uint code = node.attr(QLatin1String("w:char")).toUInt(&ok, 16);
            // Symbol fonts' characters sit at U+F000 + their byte.
            if (ok && code >= 0xF000 && code <= 0xF0FF)
                code -= 0xF000;
            if (ok && node.attr(QLatin1String("w:font")).compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0 &&
                code < 0x100)
                code = RtfCodepages::symbolToUnicode(char16_t(code));
            // Control codes, values that do not fit one UTF-16 unit and unreadable numbers are
            // dropped.
            if (ok && code >= 0x20 && code <= 0xFFFF)
                text += QChar(char16_t(code));
        } else if (n == QLatin1String("w:drawing") || n == QLatin1String("w:pict") ||
                   n == QLatin1String("w:object")) {
            flush();
            // Both are called because one element can hold a picture, a text box or both; each
            // adds nothing when its part is absent.
            drawing(node, chars);
            boxText(node, chars);
        } else if (n == QLatin1String("mc:AlternateContent")) {
            flush();
            if (const XmlNode* chosen = alternative(node)) {
                // `chosen` is the choice or fallback element, so the drawing has to be searched
                // for below it. The first w:drawing is preferred to a w:pict.
                if (const XmlNode* d = find(*chosen, QLatin1String("w:drawing")))
                    drawing(*d, chars);
                else if (const XmlNode* v = find(*chosen, QLatin1String("w:pict")))
                    drawing(*v, chars);
                boxText(*chosen, chars);
            }
        } else if (n == QLatin1String("w:footnoteReference") || n == QLatin1String("w:endnoteReference")) {
            flush();
            const bool endnote = n == QLatin1String("w:endnoteReference");
            const QString id = node.attr(QLatin1String("w:id"));
            const QByteArray group = endnote ? m_endnotes.value(id) : m_footnotes.value(id);
            // Skipped before the counter moves, so a reference without a note leaves no gap in the
            // numbering.
            if (group.isEmpty())
                continue;
            const int number = endnote ? ++m_endnoteNumber : ++m_footnoteNumber;
            // The table reaches ten; from the eleventh on, endnotes are marked with plain digits.
            static const char* roman[] = {"i", "ii", "iii", "iv", "v", "vi", "vii", "viii", "ix", "x"};
            const QString mark = endnote && number <= 10 ? QLatin1String(roman[number - 1])
                                                         : QString::number(number);
            QTextCharFormat noteChars = chars;
            // The prefix keeps the two kinds apart, as their ids may coincide: footnote 2 is "2",
            // endnote 2 is "e2".
            noteChars.setProperty(PackageFormat::NoteId, (endnote ? QStringLiteral("e") : QString()) + id);
            m_builder.footnote(mark, group, endnote, noteChars);
        }
    }
    flush();
}

void DocxBody::drawing(const XmlNode& node, const QTextCharFormat& chars)
{
    // Both picture notations fill the same three values, with sizes in pixels. A size that is not
    // found stays 0.
    QString relId;
    double width = 0;
    double height = 0;
    if (const XmlNode* blip = find(node, QLatin1String("a:blip"))) {
        relId = blip->attr(QLatin1String("r:embed"));
        // Sizes in EMU, 914400 an inch.
        if (const XmlNode* extent = find(node, QLatin1String("wp:extent"))) {
            // At 96 pixels an inch, 914400 / 96 = 9525 EMU make a pixel, so a cx of 952500 is 100
            // pixels.
            width = extent->attr(QLatin1String("cx")).toDouble() / 9525.0;
            height = extent->attr(QLatin1String("cy")).toDouble() / 9525.0;
        }
    } else if (const XmlNode* image = find(node, QLatin1String("v:imagedata"))) {
        // VML pictures (older files, OLE objects' pictures): the size is in
        // the shape's style.
        relId = image->attr(QLatin1String("r:id"));
        if (const XmlNode* shape = find(node, QLatin1String("v:shape"))) {
            // The style is a list like "width:120pt;height:60pt": split at semicolons, then at the
            // first colon, with blanks around names and values removed.
            const QStringList style = shape->attr(QLatin1String("style")).split(u';');
            for (const QString& entry : style) {
                const QString key = entry.section(u':', 0, 0).trimmed();
                const QString value = entry.section(u':', 1).trimmed();
                if (key == QLatin1String("width"))
                    width = PackageFormat::lengthToPixels(value);
                else if (key == QLatin1String("height"))
                    height = PackageFormat::lengthToPixels(value);
            }
        }
    }
    // A plain shape or text box has no picture reference and ends here; its text is boxText()'s
    // work.
    if (relId.isEmpty())
        return;
    const auto part = m_pictures(relId);
    if (part.second.isEmpty())
        return;
    // The part's name travels with the picture as a property of its format.
    QTextFormat extra;
    extra.setProperty(PackageFormat::PicturePart, part.first);
    m_builder.picture(PackageFormat::pictureFromFile(part.second, qBound(0.0, width, 20000.0),
                                                     qBound(0.0, height, 20000.0)),
                      chars, extra);
}

void DocxBody::table(const XmlNode& tbl)
{
    // Rows and cells may sit inside content controls and other wrappers.
    std::vector<const XmlNode*> rows;
    // A std::function because the lambda calls itself. It does not descend into an element it has
    // found, so the rows of a table nested in a cell are not taken for rows of this one.
    std::function<void(const XmlNode&, QLatin1String, std::vector<const XmlNode*>&)> collect =
        [&](const XmlNode& parent, QLatin1String name, std::vector<const XmlNode*>& out) {
            for (const XmlNode& child : parent.children) {
                if (child.name == name)
                    out.push_back(&child);
                else if (child.is(QLatin1String("w:sdt")) || isWrapper(child))
                    collect(child, name, out);
            }
        };
    collect(tbl, QLatin1String("w:tr"), rows);
    // At the depth limit no table is made; the cells' content is written in reading order into the
    // place where the table stands, so its text is kept.
    if (m_tableDepth >= DocumentBuilder::maxTableDepth) {
        for (const XmlNode* row : rows) {
            std::vector<const XmlNode*> tcs;
            collect(*row, QLatin1String("w:tc"), tcs);
            for (const XmlNode* tc : tcs)
                blocks(*tc);
        }
        return;
    }
    std::vector<double> widths;
    if (const XmlNode* grid = tbl.child(QLatin1String("w:tblGrid"))) {
        for (const XmlNode& col : grid->children) {
            // Grid widths are in twips. Negative ones become 0 and large ones are held at 31680,
            // which is 22 inches.
            if (col.is(QLatin1String("w:gridCol")))
                widths.push_back(qBound(0, intAttr(col, QLatin1String("w:w")), 31680) /
                                 RichText::twipsPerPixel);
        }
    }
    // Each cell's grid column and span; a vertically continued cell adds to
    // the span of the one above it.
    struct Cell
    {
        const XmlNode* tc;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Cell> cells;
    // Holds the latest cell that began at each grid column, the candidate for a vertical merge to
    // extend.
    std::map<int, std::size_t> openByColumn; // grid column -> index into cells
    // Starts from the grid's count and grows when a row turns out wider.
    int columns = int(widths.size());
    constexpr int kMaxColumns = 63;
    constexpr int kMaxRows = 100000;
    const int rowCount = qMin(int(rows.size()), kMaxRows);
    for (int r = 0; r < rowCount; ++r) {
        std::vector<const XmlNode*> tcs;
        collect(*rows[std::size_t(r)], QLatin1String("w:tc"), tcs);
        int column = 0;
        // w:gridBefore leaves grid columns empty at the row's start; the bound leaves room for at
        // least one cell.
        if (const XmlNode* trPr = rows[std::size_t(r)]->child(QLatin1String("w:trPr")))
            if (const XmlNode* before = trPr->child(QLatin1String("w:gridBefore")))
                column = qBound(0, intAttr(*before, kVal), kMaxColumns - 1);
        for (const XmlNode* tc : tcs) {
            if (column >= kMaxColumns)
                break;
            const XmlNode* tcPr = tc->child(QLatin1String("w:tcPr"));
            int span = 1;
            bool continues = false;
            if (tcPr) {
                // The span is cut at the column limit: at column 60 a span of 5 becomes 3.
                if (const XmlNode* g = tcPr->child(QLatin1String("w:gridSpan")))
                    span = qBound(1, intAttr(*g, kVal, 1), kMaxColumns - column);
                // A w:vMerge without a value means "continue", so everything but "restart" counts
                // as continuing.
                if (const XmlNode* v = tcPr->child(QLatin1String("w:vMerge")))
                    continues = v->attr(kVal) != QLatin1String("restart");
            }
            // A cell is extended only if it reaches down to the row just above and is equally
            // wide. A restart in row 0 with continuations in rows 1 and 2 ends with a rowSpan of
            // 3. A continuation that fits no open cell becomes a cell of its own.
            const auto open = openByColumn.find(column);
            if (continues && open != openByColumn.end() &&
                cells[open->second].row + cells[open->second].rowSpan == r &&
                cells[open->second].columnSpan == span) {
                // The continuing w:tc is not recorded, so its content is not read.
                ++cells[open->second].rowSpan;
            } else {
                openByColumn[column] = cells.size();
                cells.push_back(Cell{tc, r, column, 1, span});
            }
            column += span;
        }
        columns = qMax(columns, column);
    }
    // Leaves before the builder is touched, so a table without rows or cells inserts nothing.
    if (rowCount == 0 || columns == 0)
        return;
    QTextTableFormat format;
    if (const XmlNode* tblPr = tbl.child(QLatin1String("w:tblPr"))) {
        double border = 0;
        if (const XmlNode* style = tblPr->child(QLatin1String("w:tblStyle")))
            border = m_styles.tableBorder(style->attr(kVal));
        // Borders given on the table itself replace the width taken from its style, even when they
        // come to 0.
        if (const XmlNode* borders = tblPr->child(QLatin1String("w:tblBorders")))
            border = DocxStyles::borderWidth(*borders);
        format.setBorder(border);
        format.setBorderStyle(border > 0 ? QTextFrameFormat::BorderStyle_Solid
                                         : QTextFrameFormat::BorderStyle_None);
        if (const XmlNode* jc = tblPr->child(QLatin1String("w:jc"))) {
            const QString v = jc->attr(kVal);
            if (v == QLatin1String("center"))
                format.setAlignment(Qt::AlignHCenter);
            else if (v == QLatin1String("right") || v == QLatin1String("end"))
                format.setAlignment(Qt::AlignRight);
        }
    } else {
        format.setBorder(0);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    }
    format.setCellSpacing(0);
    format.setCellPadding(2);
    // Widths apply by column index, so they are used only when the grid describes exactly the
    // columns the rows need.
    if (int(widths.size()) == columns) {
        QVector<QTextLength> constraints;
        for (const double w : widths)
            constraints.append(QTextLength(QTextLength::FixedLength, w));
        format.setColumnWidthConstraints(constraints);
    }
    // The table begins with its full unmerged grid. Cell formats, merges and content then follow
    // in that order.
    QTextTable* table = m_builder.beginTable(rowCount, columns, format);
    // Cells' own borders and shading (LibreOffice draws its tables' borders
    // cell by cell), before a merge keeps the first cell's format.
    bool cellBorders = false;
    for (const Cell& cell : cells) {
        if (const XmlNode* tcPr = cell.tc->child(QLatin1String("w:tcPr"))) {
            QTextTableCell target = table->cellAt(cell.row, cell.column);
            QTextTableCellFormat cf = target.format().toTableCellFormat();
            // applyCell stands on the left of || so that it runs for every cell; the other way
            // round, cells after the first one with borders would keep their old format.
            cellBorders = DocxStyles::applyCell(*tcPr, cf) || cellBorders;
            target.setFormat(cf);
        }
    }
    if (cellBorders) {
        format.setBorderCollapse(true);
        // A table without a border of its own gets width 1 here; a wider one keeps its width.
        if (format.border() <= 0) {
            format.setBorder(1);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        }
        table->setFormat(format);
    }
    // Grid coordinates do not shift when cells merge, so each recorded row and column still names
    // the cell's top left slot, here and when it is filled.
    for (const Cell& cell : cells) {
        if (cell.rowSpan > 1 || cell.columnSpan > 1)
            table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
    }
    // Raised only while cells are being filled, since that is when blocks() can come back to this
    // method for a nested table.
    ++m_tableDepth;
    for (const Cell& cell : cells) {
        m_builder.enterCell(table, cell.row, cell.column);
        blocks(*cell.tc);
    }
    --m_tableDepth;
    m_builder.endTable(table);
}

// A text box's paragraphs (wps:txbx and VML's v:textbox both hold a
// w:txbxContent) run on in the paragraph the drawing stands in, between
// blanks, as they do in an RTF file's text box: LibreOffice shows their text.
void DocxBody::boxText(const XmlNode& node, const QTextCharFormat& chars)
{
    // Paragraphs "A" and "B" give " A B ". Blank paragraphs are left out, and a drawing without
    // any text adds no blanks either.
    QString text;
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& parent) {
        for (const XmlNode& child : parent.children) {
            if (child.is(QLatin1String("w:txbxContent"))) {
                // The walk stops at w:txbxContent; everything below it is read by
                // paragraphTexts().
                for (const QString& paragraph : paragraphTexts(child)) {
                    if (!paragraph.trimmed().isEmpty())
                        text += u' ' + paragraph;
                }
            } else if (!child.isText()) {
                walk(child);
            }
        }
    };
    walk(node);
    if (!text.isEmpty())
        m_builder.text(text + u' ', chars);
}

QStringList DocxBody::paragraphTexts(const XmlNode& container)
{
    // Returns bare text without formats, one entry per w:p, empty paragraphs included. Unlike
    // run(), it takes w:t as it stands, without trimming.
    QStringList texts;
    std::function<void(const XmlNode&)> walk = [&](const XmlNode& node) {
        for (const XmlNode& child : node.children) {
            if (child.is(QLatin1String("w:p"))) {
                QString text;
                // Goes into every element except deleted text, field codes and properties.
                // Skipping w:pPr matters for w:tab, which inside it defines a tab stop and would
                // otherwise add a tab character.
                std::function<void(const XmlNode&)> runs = [&](const XmlNode& n) {
                    for (const XmlNode& c : n.children) {
                        if (c.is(QLatin1String("w:t")))
                            text += c.allText();
                        else if (c.is(QLatin1String("w:tab")))
                            text += u'\t';
                        else if (!c.is(QLatin1String("w:del")) && !c.is(QLatin1String("w:instrText")) &&
                                 !c.is(QLatin1String("w:pPr")) && !c.is(QLatin1String("w:rPr")))
                            runs(c);
                    }
                };
                runs(child);
                // A found paragraph is not walked again, so paragraphs nested inside it add to its
                // text instead of making entries of their own.
                texts.append(text);
            } else if (!child.isText()) {
                walk(child);
            }
        }
    };
    walk(container);
    return texts;
}
