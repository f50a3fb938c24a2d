/*
 * Flattens a text document into a list of spans. lines() visits only the direct children of the
 * root frame, and each table it meets goes to addRows, which makes one span per row. Whatever lies
 * deeper becomes text of the span that holds it: cellText, frameText and tableText call one
 * another until no nested frame is left. The spans carry plain positions and a raw table pointer,
 * so an edit of the document outdates them.
 */
#include "richtext/TableLines.h"

#include "richtext/RichTextFormat.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

namespace TableLines {

namespace {

QString cellText(const QTextTableCell& cell);

// A table nested in a cell reads as its rows do: a tab between two cells of
// a row, a blank between two rows.
QString tableText(const QTextTable& table)
{
    QString text;
    bool first = true;
    for (int r = 0; r < table.rows(); ++r) {
        bool rowStart = true;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // cellAt returns the same merged cell for every grid slot it covers; comparing its own
            // row and column with the slot adds its text once.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            if (!first)
                text += rowStart ? u' ' : u'\t';
            first = rowStart = false;
            text += cellText(cell);
        }
    }
    return text;
}

// The text of a frame: its paragraphs, a blank between two.
QString frameText(QTextFrame* frame)
{
    // A QTextTable is a QTextFrame too, so it is told apart first; otherwise its cells would be
    // joined by blanks instead of tabs.
    if (auto* table = qobject_cast<QTextTable*>(frame))
        return tableText(*table);
    QString text;
    bool first = true;
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (!first)
            text += u' ';
        first = false;
        if (QTextFrame* child = it.currentFrame())
            text += frameText(child);
        else
            text += it.currentBlock().text();
    }
    return text;
}

QString cellText(const QTextTableCell& cell)
{
    QString text;
    bool first = true;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (!first)
            text += u' ';
        first = false;
        if (QTextFrame* child = it.currentFrame())
            text += frameText(child);
        else
            text += it.currentBlock().text();
    }
    return text;
}

void addRows(QTextTable* table, std::vector<Span>& out)
{
    for (int r = 0; r < table->rows(); ++r) {
        Span span;
        span.table = table;
        span.row = r;
        bool any = false;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Only the cells that begin in this row stand in it.
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            if (!any) {
                span.start = cell.firstPosition();
                any = true;
            } else {
                span.text += u'\t';
            }
            span.text += cellText(cell);
            // Overwritten by each cell, so the last one sets the end. Cells "ab" and "c" starting
            // at 10 give "ab\tc" with the end at 14.
            span.end = cell.lastPosition();
        }
        // A row covered wholly by cells merged from above still gets its span, empty and placed
        // where the previous line ends.
        if (!any)
            span.start = span.end = out.empty() ? table->firstPosition() : out.back().end;
        out.push_back(span);
    }
}

} // namespace

bool hasTables(const QTextDocument& doc)
{
    return !doc.rootFrame()->childFrames().isEmpty();
}

std::vector<Span> lines(const QTextDocument& doc)
{
    std::vector<Span> out;
    QTextFrame* root = doc.rootFrame();
    for (auto it = root->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* frame = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(frame)) {
                addRows(table, out);
            } else {
                Span span;
                span.start = frame->firstPosition();
                span.end = frame->lastPosition();
                span.text = frameText(frame);
                out.push_back(span);
            }
            continue;
        }
        const QTextBlock block = it.currentBlock();
        // The property counts only while the block is empty; once it holds text it is a line.
        if (block.length() <= 1 && block.blockFormat().boolProperty(RichText::TableGap))
            continue;
        Span span;
        span.start = block.position();
        // length() counts the paragraph separator: "abc" at 20 has length 4 and ends at 23.
        span.end = block.position() + block.length() - 1;
        span.text = block.text();
        out.push_back(span);
    }
    return out;
}

} // namespace TableLines
