/*
 * Turns the content of an OpenDocument package into calls on a DocumentBuilder. read checks the
 * package type, gathers the styles into OdtStyles and then has Body walk office:text. There blocks
 * sorts paragraphs, lists and tables to their methods, and paragraph passes its inline nodes to
 * inlines, which sends text, frames and notes to the builder in document order. List items and
 * table cells lead back to paragraph and blocks, so nesting is plain recursion. Body's members
 * carry what outlasts one node: the lists under way, whether the last character was a blank, and
 * the table depth. The styles must be complete before the walk starts.
 */
#include "richtext/odt/OdtReader.h"

#include "richtext/RichTextFormat.h"
#include "richtext/odt/MathmlToRtf.h"
#include "richtext/odt/OdtStyles.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/PackageTexts.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QTextDocument>
#include <QUrl>
#include <map>

namespace OdtReader {

namespace {

const QLatin1String kStyleName("text:style-name");

// An href inside the package ("Pictures/a.png", "./Object 1"); empty for
// links to other files or the web, which a document never reads.
QString packagePart(const QString& href)
{
    // Decoding comes before the tests, so that an encoded "%2E%2E/" is seen as "../".
    // "./Object%201" becomes "Object 1".
    QString part = QUrl::fromPercentEncoding(href.toUtf8());
    if (part.startsWith(QLatin1String("./")))
        part = part.mid(2);
    // The "./" is already gone here, so "./../x" is caught as "../x". The colon rules out anything
    // with a scheme, such as "http:".
    if (part.isEmpty() || part.startsWith(u'/') || part.startsWith(QLatin1String("../")) ||
        part.contains(QLatin1String("/../")) || part.contains(QLatin1String(":")))
        return QString();
    return part;
}

// One Body serves one reading of one document. It holds references only, so the package, the
// builder and the styles must outlive it.
class Body
{
public:
    Body(ZipPackage& package, DocumentBuilder& builder, const OdtStyles& styles)
        : m_package(package), m_builder(builder), m_styles(styles)
    {
    }

    void blocks(const XmlNode& container)
    {
        // An element not named here is passed over with all it contains. That keeps the deleted
        // text stored in text:tracked-changes out of the document. A new kind of container has to
        // be added to the last branch to be read at all.
        for (const XmlNode& node : container.children) {
            if (node.is(QLatin1String("text:p")) || node.is(QLatin1String("text:h")))
                paragraph(node, nullptr, 0);
            else if (node.is(QLatin1String("text:list")))
                list(node, QString(), 0);
            else if (node.is(QLatin1String("table:table")))
                table(node);
            else if (node.is(QLatin1String("text:section")) || node.is(QLatin1String("text:index-body")) ||
                     node.is(QLatin1String("text:table-of-content")) ||
                     node.is(QLatin1String("text:alphabetical-index")) ||
                     node.is(QLatin1String("text:illustration-index")) ||
                     node.is(QLatin1String("text:bibliography")) ||
                     node.is(QLatin1String("text:user-index")))
                blocks(node);
        }
    }

    // The paragraphs' texts of a part (notes, headers), one a paragraph.
    static QStringList texts(const XmlNode& container)
    {
        QStringList out;
        // The walk goes through lists, sections and tables down to the paragraphs and stops there,
        // since allText already takes in what a paragraph holds. An empty paragraph gives an empty
        // string and so keeps its place. The function is static because read calls it for headers
        // and footers, which need no state of the walk.
        std::function<void(const XmlNode&)> walk = [&](const XmlNode& node) {
            for (const XmlNode& child : node.children) {
                if (child.is(QLatin1String("text:p")) || child.is(QLatin1String("text:h")))
                    out.append(child.allText().simplified());
                else if (!child.isText())
                    walk(child);
            }
        };
        walk(container);
        return out;
    }

private:
    struct ListLevel
    {
        QString style;
        int level;
    };

    // A null list means a paragraph without a number. listStart above 0 restarts the numbering at
    // that value, and 0 leaves it running.
    void paragraph(const XmlNode& p, const ListLevel* list, int listStart)
    {
        const QString styleName = p.attr(kStyleName);
        // These are the characters of the paragraph style. They are the base that the spans inside
        // the paragraph are merged over.
        QTextCharFormat chars = m_styles.paragraphChars(styleName);
        m_builder.paragraph(m_styles.paragraphBlock(styleName), chars);
        if (list) {
            if (const QTextListFormat* level = m_styles.listLevel(list->style, list->level)) {
                // A copy, because the start value set below belongs to this paragraph and must not
                // get into the shared style.
                QTextListFormat format = *level;
                // A reference into m_lists: the first use of a style and level creates a null
                // entry, and what is stored in it is found again by the next paragraph of the same
                // style and level.
                QTextList*& slot = m_lists[{list->style, list->level}];
                if (listStart > 0 && slot) {
                    // A restarted item begins a new list.
                    slot = nullptr;
                }
                // This replaces a start value that the list style itself may have given.
                if (listStart > 0)
                    format.setProperty(RichText::ListStartAt, qBound(0, listStart, 32767));
                m_builder.joinList(slot, format);
            }
        }
        m_lastWasSpace = true; // leading white space of a paragraph is not shown
        inlines(p, chars);
    }

    void inlines(const XmlNode& parent, const QTextCharFormat& chars)
    {
        for (const XmlNode& node : parent.children) {
            if (node.isText()) {
                text(node.text, chars);
                continue;
            }
            const QLatin1String n = node.name;
            if (n == QLatin1String("text:span")) {
                // The span works on its own copy, so its siblings after it get the outer format
                // again. merge overrides only what the text style sets: an italic span in a bold
                // paragraph is bold and italic.
                QTextCharFormat inner = chars;
                inner.merge(m_styles.textStyle(node.attr(kStyleName)));
                inlines(node, inner);
            } else if (n == QLatin1String("text:s")) {
                // These blanks go straight to the builder, because text() would collapse them to
                // one. A missing, unreadable or zero count gives one blank, and 5000 is cut to
                // 1000.
                const int count = qBound(1, node.attr(QLatin1String("text:c"), QStringLiteral("1")).toInt(), 1000);
                m_builder.text(QString(count, u' '), chars);
                m_lastWasSpace = true;
            } else if (n == QLatin1String("text:tab")) {
                m_builder.text(QStringLiteral("\t"), chars);
                m_lastWasSpace = true;
            } else if (n == QLatin1String("text:line-break")) {
                // U+2028 is the line separator, which Qt shows as a line break inside the same
                // block. A newline would not do, as it stands for a new paragraph in many Qt
                // calls.
                m_builder.text(QString(QChar(0x2028)), chars);
                m_lastWasSpace = true;
            } else if (n == QLatin1String("draw:frame")) {
                frame(node, chars);
                // A picture or formula counts as something visible, so a blank that follows it in
                // the file is kept.
                m_lastWasSpace = false;
            } else if (n == QLatin1String("draw:a")) {
                inlines(node, chars);
            } else if (n == QLatin1String("text:note")) {
                note(node, chars);
            } else if (n == QLatin1String("office:annotation") || n == QLatin1String("office:annotation-end") ||
                       n == QLatin1String("text:tracked-changes") || n == QLatin1String("text:bookmark") ||
                       n == QLatin1String("text:bookmark-start") || n == QLatin1String("text:bookmark-end") ||
                       n == QLatin1String("text:soft-page-break") || n == QLatin1String("text:change") ||
                       n == QLatin1String("text:change-start") || n == QLatin1String("text:change-end") ||
                       n == QLatin1String("text:reference-mark-start") ||
                       n == QLatin1String("text:reference-mark-end") || n == QLatin1String("text:number")) {
                // The branch below shows the text of any element it does not know. Whatever must
                // stay out of the text therefore has to be listed here: the words of a comment,
                // for one, or the number that the file stores with a heading as text.
                continue;
            } else {
                // Links, fields, ruby, meta: what they show is their text.
                inlines(node, chars);
            }
        }
    }

    // White space in OpenDocument text collapses to one blank.
    void text(const QString& raw, const QTextCharFormat& chars)
    {
        // m_lastWasSpace lasts from one call to the next, so white space also collapses across the
        // borders of spans. "a " in one span and " b" in the next give "a " and "b". A no-break
        // space is not among the four characters tested and stays as it is.
        QString out;
        out.reserve(raw.size());
        for (const QChar c : raw) {
            const bool space = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
            if (space) {
                if (!m_lastWasSpace)
                    out += u' ';
                m_lastWasSpace = true;
            } else {
                out += c;
                m_lastWasSpace = false;
            }
        }
        m_builder.text(out, chars);
    }

    // style comes by value: a nested list without a style name of its own uses the one of the list
    // around it, and a name found here holds for this list and those inside it. level counts from
    // 0.
    void list(const XmlNode& node, QString style, int level)
    {
        const QString own = node.attr(kStyleName);
        if (!own.isEmpty())
            style = own;
        // A list that does not continue an earlier one numbers afresh.
        if (level == 0 && node.attr(QLatin1String("text:continue-numbering")) != QLatin1String("true") &&
            !node.hasAttr(QLatin1String("text:continue-list"))) {
            // All levels of the style are cleared, not just the outermost, so that sublists start
            // over along with it. Lists of other styles go on undisturbed.
            for (auto it = m_lists.begin(); it != m_lists.end(); ++it) {
                if (it->first.first == style)
                    it->second = nullptr;
            }
        }
        // OdtStyles keeps ten levels, 0 to 9. Deeper lists take the format of the last one.
        const ListLevel here{style, qMin(level, 9)};
        for (const XmlNode& item : node.children) {
            if (!item.is(QLatin1String("text:list-item")) && !item.is(QLatin1String("text:list-header")))
                continue;
            // Without the attribute toInt gives 0, which paragraph takes as no restart.
            int start = item.attr(QLatin1String("text:start-value")).toInt();
            bool first = true;
            for (const XmlNode& child : item.children) {
                if (child.is(QLatin1String("text:p")) || child.is(QLatin1String("text:h"))) {
                    // Only an item's first paragraph carries its number.
                    const bool numbered = first && item.is(QLatin1String("text:list-item"));
                    paragraph(child, numbered ? &here : nullptr, start);
                    start = 0;
                    first = false;
                } else if (child.is(QLatin1String("text:list"))) {
                    // An item that opens with a nested list has used up its first place, so a
                    // paragraph after that list gets no number. An item made of a paragraph, a
                    // list and a paragraph shows its number on the first paragraph only.
                    list(child, style, level + 1);
                    first = false;
                } else if (child.is(QLatin1String("table:table"))) {
                    table(child);
                    first = false;
                }
            }
        }
    }

    // A frame gives one thing at most: the first formula found, else the first image with a usable
    // href, else the text of its box. Each of the first two returns as soon as it has been passed
    // on.
    void frame(const XmlNode& frame, const QTextCharFormat& chars)
    {
        // The bounds keep negative and enormous sizes from the file away from the picture's
        // scaling.
        const double width = qBound(0.0, PackageFormat::lengthToPixels(frame.attr(QLatin1String("svg:width"))), 20000.0);
        const double height = qBound(0.0, PackageFormat::lengthToPixels(frame.attr(QLatin1String("svg:height"))), 20000.0);
        // An object first (a formula), else its picture: a frame holds both,
        // the picture being the object's stand-in.
        for (const XmlNode& child : frame.children) {
            if (!child.is(QLatin1String("draw:object")))
                continue;
            // The formula may stand right inside the object. Otherwise the object names a folder
            // of the package, and "./Object 1" leads to "Object 1/content.xml".
            if (const XmlNode* math = child.child(QLatin1String("math:math"))) {
                m_builder.formula(MathmlToRtf::convert(*math), chars);
                return;
            }
            const QString part = packagePart(child.attr(QLatin1String("xlink:href")));
            if (part.isEmpty())
                continue;
            const QString content = part + QLatin1String("/content.xml");
            // An object whose part is absent ends the whole reading, even if the frame also has a
            // picture.
            if (!m_package.contains(content))
                throw PackageError(m_package.path(), PackageTexts::missingPart.arg(content));
            const XmlTree tree = XmlTree::read(m_package, content);
            // Any other kind of object, such as a chart, falls through to the picture below.
            if (tree.root.is(QLatin1String("math:math"))) {
                const QByteArray group = MathmlToRtf::convert(tree.root);
                // The formula carries the name of its part and the RTF made from it. A formula
                // written inside the frame has no part and goes without both.
                QTextCharFormat formula = chars;
                formula.setProperty(PackageFormat::ObjectPart, part);
                formula.setProperty(PackageFormat::ObjectPartGroup, group);
                m_builder.formula(group, formula);
                return;
            }
        }
        for (const XmlNode& child : frame.children) {
            if (!child.is(QLatin1String("draw:image")))
                continue;
            const QString part = packagePart(child.attr(QLatin1String("xlink:href")));
            if (part.isEmpty())
                continue;
            QTextFormat extra;
            extra.setProperty(PackageFormat::PicturePart, part);
            m_builder.picture(PackageFormat::pictureFromFile(m_package.read(part), width, height), chars,
                              extra);
            return;
        }
        // A text box's paragraphs stand in the text, apart by a blank.
        if (const XmlNode* box = frame.child(QLatin1String("draw:text-box"))) {
            // The blanks go through text() too, so neighbouring ones merge: the lines "A" and "B"
            // after a word come out as " A B ".
            for (const QString& line : texts(*box))
                text(QLatin1Char(' ') + line + QLatin1Char(' '), chars);
        }
    }

    void note(const XmlNode& node, const QTextCharFormat& chars)
    {
        const bool endnote = node.attr(QLatin1String("text:note-class")) == QLatin1String("endnote");
        QString mark;
        if (const XmlNode* citation = node.child(QLatin1String("text:note-citation")))
            mark = citation->allText();
        // \ftnalt is what makes an RTF footnote an endnote, and \chftn stands for its automatic
        // number. The group stays open until the closing brace below.
        QByteArray group = endnote ? "{\\footnote\\ftnalt\\pard\\plain {\\super\\chftn}"
                                   : "{\\footnote\\pard\\plain {\\super\\chftn}";
        if (const XmlNode* body = node.child(QLatin1String("text:note-body"))) {
            const QStringList paragraphs = texts(*body);
            for (qsizetype i = 0; i < paragraphs.size(); ++i) {
                // The blank after \par ends the control word. Without it a note going on with "b"
                // would read as \parb. "a" and "b" become "a\par b".
                if (i > 0)
                    group += "\\par ";
                group += RtfText::escape(paragraphs.at(i));
            }
        }
        group += '}';
        m_builder.footnote(mark, group, endnote, chars);
        m_lastWasSpace = false;
    }

    void table(const XmlNode& tbl)
    {
        // The table is built in passes: collect columns and rows, place the cells on a grid,
        // create the table, format the cells, merge them, and fill them last.
        std::vector<double> widths;
        std::vector<const XmlNode*> rows;
        constexpr int kMaxColumns = 63;
        constexpr int kMaxRows = 100000;
        // Columns and rows may sit in nested groups and header parts. The recursion flattens them
        // into two lists in file order. rows points into the XML tree, and a repeated row is the
        // same pointer several times.
        std::function<void(const XmlNode&)> collect = [&](const XmlNode& parent) {
            for (const XmlNode& child : parent.children) {
                if (child.is(QLatin1String("table:table-column"))) {
                    const int repeat = qBound(1, child.attr(QLatin1String("table:number-columns-repeated"),
                                                            QStringLiteral("1")).toInt(), kMaxColumns);
                    const double w = m_styles.columnWidth(child.attr(QLatin1String("table:style-name")));
                    for (int i = 0; i < repeat && int(widths.size()) < kMaxColumns; ++i)
                        widths.push_back(w);
                } else if (child.is(QLatin1String("table:table-row"))) {
                    // Repeated rows are an empty row the file spells once.
                    const int repeat = qBound(1, child.attr(QLatin1String("table:number-rows-repeated"),
                                                            QStringLiteral("1")).toInt(), 1000);
                    for (int i = 0; i < repeat && int(rows.size()) < kMaxRows; ++i)
                        rows.push_back(&child);
                } else if (child.is(QLatin1String("table:table-columns")) ||
                           child.is(QLatin1String("table:table-header-columns")) ||
                           child.is(QLatin1String("table:table-column-group")) ||
                           child.is(QLatin1String("table:table-rows")) ||
                           child.is(QLatin1String("table:table-header-rows")) ||
                           child.is(QLatin1String("table:table-row-group"))) {
                    collect(child);
                }
            }
        };
        collect(tbl);
        // At the deepest level allowed no table is made. The cells' contents follow one another in
        // the cell around them, row by row. The depth is not raised here, so tables further in end
        // up in this branch too.
        if (m_tableDepth >= DocumentBuilder::maxTableDepth) {
            for (const XmlNode* row : rows) {
                for (const XmlNode& cell : row->children) {
                    if (cell.is(QLatin1String("table:table-cell")))
                        blocks(cell);
                }
            }
            return;
        }
        struct Cell
        {
            const XmlNode* node;
            int row, column, rowSpan, columnSpan;
        };
        std::vector<Cell> cells;
        int columns = int(widths.size());
        double border = 0;
        for (int r = 0; r < int(rows.size()); ++r) {
            int column = 0;
            for (const XmlNode& cell : rows[std::size_t(r)]->children) {
                const bool covered = cell.is(QLatin1String("table:covered-table-cell"));
                if (!covered && !cell.is(QLatin1String("table:table-cell")))
                    continue;
                const int repeat = qBound(1, cell.attr(QLatin1String("table:number-columns-repeated"),
                                                       QStringLiteral("1")).toInt(), kMaxColumns);
                // A covered cell takes up its column but gives no Cell, as a span from elsewhere
                // lies over it. In a row of a cell spanning two columns, a covered cell and
                // another cell, the last one lands in column 2. A cell repeated three times
                // becomes three Cells with the same node, and its content is read three times.
                for (int i = 0; i < repeat && column < kMaxColumns; ++i, ++column) {
                    if (covered)
                        continue;
                    // Both upper limits are at least 1 here, since column is below kMaxColumns and
                    // r below the row count. A span therefore ends inside the grid's limits.
                    const int columnSpan = qBound(1, cell.attr(QLatin1String("table:number-columns-spanned"),
                                                               QStringLiteral("1")).toInt(), kMaxColumns - column);
                    const int rowSpan = qBound(1, cell.attr(QLatin1String("table:number-rows-spanned"),
                                                            QStringLiteral("1")).toInt(), int(rows.size()) - r);
                    border = qMax(border, m_styles.cellBorder(cell.attr(QLatin1String("table:style-name"))));
                    cells.push_back(Cell{&cell, r, column, rowSpan, columnSpan});
                }
            }
            // A row may have more cells than the file declares columns, and the widest row then
            // decides.
            columns = qMax(columns, column);
        }
        if (rows.empty() || columns == 0)
            return;
        columns = qMin(columns, kMaxColumns);
        QTextTableFormat format;
        format.setBorder(border);
        format.setBorderStyle(border > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
        format.setCellSpacing(0);
        format.setCellPadding(2);
        // Widths are set for all columns or for none. columnWidth gives 0 where it knows no width,
        // and one such column leaves the layout to Qt. So does a row of four cells in a table that
        // declares three columns.
        if (int(widths.size()) == columns &&
            std::all_of(widths.begin(), widths.end(), [](double w) { return w > 0; })) {
            QVector<QTextLength> constraints;
            for (const double w : widths)
                constraints.append(QTextLength(QTextLength::FixedLength, w));
            format.setColumnWidthConstraints(constraints);
        }
        QTextTable* table = m_builder.beginTable(int(rows.size()), columns, format);
        // Each cell's own borders and background, before a merge keeps the
        // first cell's format.
        bool cellBorders = false;
        for (const Cell& cell : cells) {
            if (cell.column >= columns)
                continue;
            QTextTableCell target = table->cellAt(cell.row, cell.column);
            QTextTableCellFormat cf = target.format().toTableCellFormat();
            // applyCell has to stand first. The other way round, || would skip it once one cell
            // had borders, and the remaining cells would lose their format.
            cellBorders = m_styles.applyCell(cell.node->attr(QLatin1String("table:style-name")), cf) || cellBorders;
            target.setFormat(cf);
        }
        if (cellBorders) {
            // format still holds everything set above, so setting it again only adds the
            // collapsing.
            format.setBorderCollapse(true);
            table->setFormat(format);
        }
        for (const Cell& cell : cells) {
            // A span reaching past the last column is not merged: in a table of three columns, a
            // cell in column 1 spanning three would need 1 + 3 = 4. It stays a single cell.
            if ((cell.rowSpan > 1 || cell.columnSpan > 1) && cell.column + cell.columnSpan <= columns)
                table->mergeCells(cell.row, cell.column, cell.rowSpan, cell.columnSpan);
        }
        for (const Cell& cell : cells) {
            if (cell.column >= columns)
                continue;
            m_builder.enterCell(table, cell.row, cell.column);
            // The depth counts only the tables around the current cell, so tables that stand side
            // by side do not add up.
            ++m_tableDepth;
            blocks(*cell.node);
            --m_tableDepth;
        }
        m_builder.endTable(table);
    }

    ZipPackage& m_package;
    DocumentBuilder& m_builder;
    const OdtStyles& m_styles;
    // The list last used for a style and level. Null means that the next numbered paragraph begins
    // a new one. The lists belong to the document, not to this map.
    std::map<std::pair<QString, int>, QTextList*> m_lists;
    bool m_lastWasSpace = true;
    int m_tableDepth = 0;
};

void checkType(ZipPackage& package)
{
    const QString path = package.path();
    QString type;
    if (package.contains(QStringLiteral("mimetype"))) {
        // The text goes into the error message when it does not match, so a long entry is cut to
        // 200 bytes first. trimmed allows for a line end after the type.
        type = QString::fromUtf8(package.read(QStringLiteral("mimetype")).left(200)).trimmed();
    } else if (package.contains(QStringLiteral("META-INF/manifest.xml"))) {
        const XmlTree manifest = XmlTree::read(package, QStringLiteral("META-INF/manifest.xml"));
        // The entry with the path "/" stands for the package as a whole. If there is none, the
        // type stays empty and is refused below.
        for (const XmlNode& entry : manifest.root.children) {
            if (entry.attr(QLatin1String("manifest:full-path")) == QLatin1String("/"))
                type = entry.attr(QLatin1String("manifest:media-type"));
        }
    } else {
        throw PackageError(path, PackageTexts::missingPart.arg(QStringLiteral("mimetype")));
    }
    if (type != QLatin1String("application/vnd.oasis.opendocument.text") &&
        type != QLatin1String("application/vnd.oasis.opendocument.text-template"))
        throw PackageError(path, PackageTexts::wrongContentType.arg(type));
}

} // namespace

void read(const QByteArray& bytes, QTextDocument& doc, const QString& path)
{
    // The builder lives outside the try block, so that the handler can still end its editing after
    // a failure in the package, the XML or the walk.
    DocumentBuilder builder(doc);
    try {
        ZipPackage package(bytes, path);
        checkType(package);
        const XmlTree content = XmlTree::read(package, QStringLiteral("content.xml"));
        // Declared out here and not in the branch below, because odtStyles keeps pointers into
        // this tree and into content until the end of the block.
        XmlTree styles;
        const bool haveStyles = package.contains(QStringLiteral("styles.xml"));
        if (haveStyles)
            styles = XmlTree::read(package, QStringLiteral("styles.xml"));
        OdtStyles odtStyles;
        // styles.xml goes first. Where both files define the same style name in a family, the one
        // of content.xml is added later and takes its place.
        for (const XmlTree* tree : std::initializer_list<const XmlTree*>{haveStyles ? &styles : nullptr, &content}) {
            if (!tree)
                continue;
            for (const XmlNode& section : tree->root.children) {
                if (section.is(QLatin1String("office:font-face-decls")) ||
                    section.is(QLatin1String("office:styles")) ||
                    section.is(QLatin1String("office:automatic-styles")))
                    odtStyles.add(section);
            }
        }
        const XmlNode* body = content.root.child(QLatin1String("office:body"));
        const XmlNode* text = body ? body->child(QLatin1String("office:text")) : nullptr;
        // A package can pass the type check and still have no text body. It is refused here,
        // before anything is built.
        if (!text)
            throw PackageError(path, PackageTexts::wrongContentType.arg(QStringLiteral("content.xml")));
        Body reader(package, builder, odtStyles);
        reader.blocks(*text);
        // Headers and footers of the page styles are kept, not shown.
        if (haveStyles) {
            // Each master page can bring its own header and footer, and each of them becomes a
            // group of its own.
            if (const XmlNode* master = styles.root.child(QLatin1String("office:master-styles"))) {
                for (const XmlNode& page : master->children) {
                    for (const XmlNode& part : page.children) {
                        if (part.is(QLatin1String("style:header")))
                            builder.keep(RtfText::group("header", Body::texts(part)));
                        else if (part.is(QLatin1String("style:footer")))
                            builder.keep(RtfText::group("footer", Body::texts(part)));
                    }
                }
            }
        }
    } catch (...) {
        // Editing is ended even on failure, and the exception goes on unchanged to the caller.
        // finish is reached only after a complete reading.
        builder.endEditing();
        throw;
    }
    builder.finish();
}

} // namespace OdtReader
