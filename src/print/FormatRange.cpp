#include "print/FormatRange.h"

#include "formula/FormulaObject.h"
#include "print/TextShaping.h"
#include "richtext/Holder.h"
#include "richtext/RichTextFormat.h"
#include "richtext/TableLines.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <climits>
#include <cmath>

namespace {

// Dots per metre of a 96-per-inch surface (QImage rounds it back to 96).
constexpr int surfaceDotsPerMetre = 3780;

// The layout's own positions run in surface units; two lines touch where one
// ends and the next begins. Asking the document layout to draw a band shrunk
// by this much picks exactly the lines inside the band.
constexpr double bandInset = 0.25;

// The band a line takes in its paragraph, from the layout's own positions:
// its top and its height including the paragraph's line spacing (a line
// of fixed height stands inside a taller band).
std::pair<double, double> lineBand(const QTextLayout& lines, int i, const QTextBlockFormat& format)
{
    const QTextLine line = lines.lineAt(i);
    const double top = lines.position().y() + (i == 0 ? 0.0 : line.y() - lines.lineAt(0).y());
    double height = line.height();
    if (i + 1 < lines.lineCount())
        height = lines.lineAt(i + 1).y() - line.y();
    else if (format.lineHeightType() != QTextBlockFormat::SingleHeight)
        height = format.lineHeight(line.height(), 1.0);
    return {top, height};
}

// A copy of the text for laying out: paragraph by paragraph, each run of
// characters with its format, pictures with their images. Faster than a
// clone through a document fragment, which copies the text twice.
std::unique_ptr<QTextDocument> layoutCopy(const QTextDocument& source)
{
    if (TableLines::hasTables(source)) {
        // Tables need the document's frames: a whole clone, resources and all.
        std::unique_ptr<QTextDocument> doc(source.clone());
        doc->setUndoRedoEnabled(false);
        return doc;
    }
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDefaultFont(source.defaultFont());
    doc->setDefaultTextOption(source.defaultTextOption());
    doc->setIndentWidth(source.indentWidth());
    QTextCursor cursor(doc.get());
    cursor.beginEditBlock();
    for (QTextBlock block = source.begin(); block.isValid(); block = block.next()) {
        if (block == source.begin()) {
            cursor.setBlockFormat(block.blockFormat());
            cursor.setBlockCharFormat(block.charFormat());
        } else {
            cursor.insertBlock(block.blockFormat(), block.charFormat());
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat()) {
                const QUrl name(format.toImageFormat().name());
                if (!doc->resource(QTextDocument::ImageResource, name).isValid()) {
                    const QVariant image = source.resource(QTextDocument::ImageResource, name);
                    if (image.isValid())
                        doc->addResource(QTextDocument::ImageResource, name, image);
                }
            }
            cursor.insertText(fragment.text(), format);
        }
    }
    cursor.endEditBlock();
    return doc;
}

// The table directly in the root frame that holds the block, if any.
QTextTable* outerTable(const QTextDocument& doc, const QTextBlock& block)
{
    QTextFrame* frame = doc.frameAt(block.position());
    QTextFrame* root = doc.rootFrame();
    while (frame && frame != root && frame->parentFrame() != root)
        frame = frame->parentFrame();
    return frame == root ? nullptr : qobject_cast<QTextTable*>(frame);
}

// A table row as the page sees it: one line from the middle of the border
// above it to the middle of the border below it, in document coordinates.
struct RowBand
{
    double top = 0;
    double bottom = 0;
    int start = 0;   // the row's first control position
    int lastEnd = 0; // the end of its last cell in document order
};

// Where the text of row `row` begins and ends on the layout, from the
// blocks of the cells that begin in the row.
std::pair<double, double> rowText(QAbstractTextDocumentLayout& layout, const QTextTable& table,
                                  int row)
{
    const QTextDocument& doc = *table.document();
    double top = 1e300, bottom = -1e300;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() != row || cell.column() != c)
            continue;
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        for (QTextBlock b = doc.findBlock(cell.firstPosition());
             b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
            const QRectF rect = layout.blockBoundingRect(b);
            top = std::min(top, rect.top() - format.topPadding());
            if (cell.rowSpan() == 1)
                bottom = std::max(bottom, rect.bottom() + format.bottomPadding());
        }
    }
    return {top, bottom};
}

RowBand rowBand(QAbstractTextDocumentLayout& layout, const QTextTable& table, int row)
{
    RowBand band;
    const QTextDocument& doc = *table.document();
    band.start = INT_MAX;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() == row) {
            band.start = std::min(band.start, cell.firstPosition());
            band.lastEnd = std::max(band.lastEnd, cell.lastPosition());
        }
    }
    if (band.start == INT_MAX)
        band.start = band.lastEnd = table.cellAt(row, 0).firstPosition();
    // Between two rows the border is shared: each takes the half on its side.
    const auto edge = [&](int below) {
        // The table takes the space between the paragraphs around it, its
        // outer borders and margins too.
        if (below <= 0) {
            // Above the first row: the table's margin and top border, up to
            // the paragraph before (the empty block a table needs in front
            // of it shows nothing, and is taken in).
            const QTextBlock before = doc.findBlock(table.firstPosition() - 1);
            if (!before.isValid() || table.firstPosition() == 0)
                return 0.0;
            const QRectF rect = layout.blockBoundingRect(before);
            return before.blockFormat().boolProperty(RichText::TableGap) ? rect.top()
                                                                         : rect.bottom();
        }
        if (below >= table.rows()) {
            const QTextBlock after = doc.findBlock(table.lastPosition() + 1);
            return after.isValid() ? layout.blockBoundingRect(after).top()
                                   : layout.documentSize().height();
        }
        const auto [top, unused] = rowText(layout, table, below);
        const auto [unused2, bottom] = rowText(layout, table, below - 1);
        if (top > 1e299)
            return bottom;
        return bottom < -1e299 || bottom > top ? top : (top + bottom) / 2;
    };
    band.top = edge(row);
    band.bottom = std::max(band.top, edge(row + 1));
    return band;
}

// Whether a paragraph is drawn by its own layout alone, as the document's
// layout draws it: in the main text, not a list item, without a background
// or a rule below it.
bool plainBlock(const QTextDocument& doc, const QTextBlock& block)
{
    if (block.textList())
        return false;
    const QTextBlockFormat format = block.blockFormat();
    if (format.background().style() != Qt::NoBrush ||
        format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
        return false;
    return doc.frameAt(block.position()) == doc.rootFrame();
}

} // namespace

// Lines placed on the page from one document, one after the other: their
// top and bottom in that document's layout and where the first one stands
// on the page.
struct FormatRange::Run
{
    double top = 0;
    double bottom = 0;
    double pageTop = 0;
    bool empty = true;
    int block = 0; // the paragraph and line the run begins with
    int line = 0;
};

FormatRange::FormatRange(const QTextDocument& source)
    : m_surface(1, 1, QImage::Format_RGB32), m_doc(layoutCopy(source))
{
    prepare();
}

FormatRange::FormatRange(std::unique_ptr<QTextDocument> own)
    : m_surface(1, 1, QImage::Format_RGB32), m_doc(std::move(own))
{
    m_doc->setUndoRedoEnabled(false);
    prepare();
}

void FormatRange::prepare()
{
    m_surface.setDotsPerMeterX(surfaceDotsPerMetre);
    m_surface.setDotsPerMeterY(surfaceDotsPerMetre);
    m_doc->setDocumentMargin(0);
    // Latin and Cyrillic text is set glyph after glyph at the font's own
    // advances, as word processors set it unless told to kern: shaping every
    // line costs more than all the rest of the layout. A paragraph that
    // cannot do without shaping keeps it (Qt would leave Arabic unjoined).
    QFont font = m_doc->defaultFont();
    font.setStyleStrategy(QFont::PreferNoShaping);
    m_doc->setDefaultFont(font);
    QTextCharFormat shaped;
    shaped.setFontStyleStrategy(QFont::PreferDefault);
    for (QTextBlock block = m_doc->begin(); block.isValid(); block = block.next()) {
        if (!needsShaping(block.text()))
            continue;
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(shaped);
    }
    m_doc->documentLayout()->setPaintDevice(&m_surface);
    // Formulas are drawn by their handler, in the layout's copy as in the editor.
    FormulaObject::registerHandler(m_doc.get());
}

FormatRange::~FormatRange() = default;

int FormatRange::textEnd() const
{
    return Holder::textEnd(*m_doc);
}

void FormatRange::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_doc->setTextWidth(width);
}

std::unique_ptr<QTextDocument> FormatRange::piece(const QTextBlock& block, int from, int to,
                                                  double width) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    doc->setDocumentMargin(0);
    doc->setDefaultFont(m_doc->defaultFont());
    doc->setDefaultTextOption(m_doc->defaultTextOption());
    doc->documentLayout()->setPaintDevice(const_cast<QImage*>(&m_surface));
    // The piece goes on where its paragraph left off: no first-line indent and
    // no space before unless it is the paragraph's start, no space after
    // unless it is its end.
    QTextBlockFormat format = block.blockFormat();
    const int blockEnd = block.position() + block.length() - 1;
    if (from > block.position()) {
        format.setTextIndent(0);
        format.setTopMargin(0);
    }
    if (to < blockEnd)
        format.setBottomMargin(0);
    QTextCursor cursor(doc.get());
    cursor.setBlockFormat(format);
    cursor.setBlockCharFormat(block.charFormat());
    Holder::copyRange(*m_doc, from, to, cursor);
    doc->setTextWidth(width);
    return doc;
}

void FormatRange::drawRun(QPainter* painter, const QTextDocument& doc, const Run& run,
                          double width) const
{
    if (!painter || run.empty)
        return;
    // The paint context keeps the lines outside the band from being drawn at
    // all, so that a PDF holds only this page's text. The painter is moved,
    // not saved and restored: a PDF writes its whole graphics state out again
    // after every restore.
    const double shift = run.pageTop - run.top;
    painter->translate(0, shift);
    double top = run.top;
    QTextBlock from = doc.findBlockByNumber(run.block);
    if (run.line > 0) {
        // The document's layout draws a paragraph's line above its clip too,
        // and a PDF would hold it twice: a run that begins inside a paragraph
        // draws that paragraph's own lines itself.
        const QTextBlock block = from;
        const QTextLayout* lines = block.layout();
        painter->setPen(Qt::black);
        double blockEnd = top;
        for (int i = run.line; i < lines->lineCount(); ++i) {
            const auto [lineTop, lineHeight] = lineBand(*lines, i, block.blockFormat());
            if (lineTop >= run.bottom - bandInset)
                break;
            lines->lineAt(i).draw(painter, lines->position());
            blockEnd = lineTop + lineHeight;
        }
        // Lines after the paragraph were placed, so the next one is laid
        // out; the rest of the run begins at its first line.
        from = block.next();
        top = blockEnd < run.bottom - bandInset && from.isValid() ? from.layout()->position().y()
                                                                  : run.bottom;
    }
    if (top < run.bottom - bandInset) {
        QRectF clip(-width, top + bandInset, 3 * width,
                    std::max(run.bottom - top - 2 * bandInset, bandInset));
        // Plain paragraphs of the main text are drawn from their own layouts:
        // the document's layout would go through every paragraph from the
        // start of the text to find the first one in the band, for every
        // logical page. From the first paragraph that is not plain (a table,
        // a list, a background) on, the document's layout draws.
        QTextBlock block = from;
        bool rest = false;
        double plainBottom = clip.top() - bandInset; // the last plain paragraph's foot
        for (; block.isValid(); block = block.next()) {
            if (!plainBlock(doc, block)) {
                rest = true;
                break;
            }
            const QTextLayout* lines = block.layout();
            const QRectF rect = lines->boundingRect().translated(lines->position());
            if (rect.top() > clip.bottom())
                break;
            plainBottom = std::max(plainBottom, rect.bottom());
            if (!block.isVisible() || rect.bottom() < clip.top())
                continue;
            painter->setPen(Qt::black);
            lines->draw(painter, QPointF(), {}, clip);
        }
        if (rest) {
            // Below the paragraphs drawn.
            clip.setTop(plainBottom + bandInset);
            if (clip.height() > 0) {
                QAbstractTextDocumentLayout::PaintContext context;
                context.palette.setColor(QPalette::Text, Qt::black);
                context.clip = clip;
                doc.documentLayout()->draw(painter, context);
            }
        }
    }
    painter->translate(0, -shift);
}

int FormatRange::format(QPainter* painter, const LayoutRect& rect, int first, int end)
{
    const int last = textEnd();
    if (end < 0 || end > last)
        end = last;
    first = std::clamp(first, 0, last);
    const double width = double(rect.right - rect.left) / unitsPerSurfaceUnit;
    const double height = double(rect.bottom - rect.top) / unitsPerSurfaceUnit;
    if (first >= end || width <= 0 || height <= 0)
        return first;
    setWidth(width);

    if (painter) {
        painter->save();
        painter->translate(double(rect.left) / unitsPerSurfaceUnit,
                           double(rect.top) / unitsPerSurfaceUnit);
        // What reaches out of the lines drawn (a cut tall line, overhangs)
        // stays off the margins and the neighbouring logical pages.
        painter->setClipRect(QRectF(0, 0, width, height), Qt::IntersectClip);
    }
    QAbstractTextDocumentLayout* layout = m_doc->documentLayout();
    const bool tables = TableLines::hasTables(*m_doc);
    double used = 0;        // page height taken by the lines placed so far
    double lastMargin = 0;  // space after the last paragraph placed
    bool pageEmpty = true;
    Run run;                // lines of the main layout waiting to be drawn
    int result = end;

    // Places one line; false when it does not fit.
    auto place = [&](double pageTop, double lineHeight) {
        if (pageTop + lineHeight > height + 1e-6 && !pageEmpty)
            return false;
        used = pageTop + lineHeight;
        pageEmpty = false;
        return true;
    };

    for (QTextBlock block = m_doc->findBlock(first); block.isValid() && block.position() < end;
         block = block.next()) {
        layout->blockBoundingRect(block); // lays the text out down to this paragraph
        // The empty block in front of a table is no line, and shows none.
        if (block.length() <= 1 && block.blockFormat().boolProperty(RichText::TableGap))
            continue;
        if (QTextTable* table = tables ? outerTable(*m_doc, block) : nullptr) {
            // A table row is one line: placed whole, never cut between pages
            // unless it is taller than the page.
            const int row = table->cellAt(block.position()).row();
            const RowBand band = rowBand(*layout, *table, row);
            const double pageTop = used;
            if (!place(pageTop, band.bottom - band.top)) {
                result = std::max(first, band.start);
                break;
            }
            const bool joins =
                !run.empty && std::abs((run.pageTop - run.top) - (pageTop - band.top)) < 1e-6;
            if (!joins) {
                drawRun(painter, *m_doc, run, width);
                run = Run{band.top, band.top, pageTop, false, block.blockNumber(), 0};
            }
            run.bottom = band.bottom;
            lastMargin = 0;
            // Go on after the row's last paragraph.
            block = m_doc->findBlock(std::max(band.lastEnd, block.position()));
            continue;
        }
        const QTextLayout* lines = block.layout();
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length() - 1;
        const int from = std::max(first, blockStart);
        const int to = std::min(end, blockEnd);
        const QTextBlockFormat blockFormat = block.blockFormat();
        const double spaceBefore =
            from == blockStart ? std::max(blockFormat.topMargin(), pageEmpty ? 0.0 : lastMargin)
                               : 0.0;
        const auto lineAt = [&](int position) {
            return lines->lineForTextPosition(position - blockStart);
        };
        if (from == blockEnd && from > blockStart) {
            // Only the paragraph's break is left: nothing to show.
            lastMargin = blockFormat.bottomMargin();
            continue;
        }
        const bool fromAtLine = from == blockStart || lineAt(from).textStart() == from - blockStart;
        const bool toAtLine = to == blockEnd || lineAt(to).textStart() == to - blockStart;

        if (fromAtLine && toAtLine && lines->lineCount() > 0) {
            const int firstLine = lineAt(from).lineNumber();
            const int endLine = to == blockEnd ? lines->lineCount() : lineAt(to).lineNumber();
            for (int i = firstLine; i < endLine; ++i) {
                const QTextLine line = lines->lineAt(i);
                const auto [top, lineHeight] = lineBand(*lines, i, blockFormat);
                const double pageTop = i == firstLine ? used + (i == 0 ? spaceBefore : 0.0)
                                                      : run.pageTop + (top - run.top);
                if (!place(pageTop, lineHeight)) {
                    result = blockStart + line.textStart();
                    break;
                }
                if (run.empty || i == firstLine) {
                    // A new run begins where the page stands; a run of the
                    // main layout that the gap keeps in step just goes on.
                    const bool joins = !run.empty && std::abs((run.pageTop - run.top) -
                                                              (pageTop - top)) < 1e-6;
                    if (!joins) {
                        drawRun(painter, *m_doc, run, width);
                        run = Run{top, top, pageTop, false, block.blockNumber(), i};
                    }
                }
                run.bottom = top + lineHeight;
            }
        } else {
            // Begins or ends inside a line: lay the piece out on its own.
            drawRun(painter, *m_doc, run, width);
            run = Run{};
            const std::unique_ptr<QTextDocument> part = piece(block, from, to, width);
            const QTextBlock partBlock = part->firstBlock();
            part->documentLayout()->blockBoundingRect(partBlock);
            const QTextLayout* partLines = partBlock.layout();
            Run partRun;
            // The piece's own layout holds the space before its paragraph.
            const double offset =
                used + (from == blockStart ? std::max(0.0, spaceBefore - blockFormat.topMargin())
                                           : 0.0);
            for (int i = 0; i < partLines->lineCount(); ++i) {
                const QTextLine line = partLines->lineAt(i);
                const auto [top, lineHeight] = lineBand(*partLines, i, partBlock.blockFormat());
                const double pageTop = offset + top;
                if (!place(pageTop, lineHeight)) {
                    result = from + line.textStart();
                    break;
                }
                if (partRun.empty)
                    partRun = Run{top, top, pageTop, false};
                partRun.bottom = top + lineHeight;
            }
            drawRun(painter, *part, partRun, width);
        }
        if (result != end)
            break;
        lastMargin = to == blockEnd ? blockFormat.bottomMargin() : 0.0;
    }
    drawRun(painter, *m_doc, run, width);
    if (painter)
        painter->restore();
    return result;
}
