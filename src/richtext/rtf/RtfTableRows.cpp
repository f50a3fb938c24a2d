/*
 * Writes the RTF definition of one table row and finds where that row's text ends. Column edges
 * are worked out from the whole table's width constraints, so each row of a table gets the same
 * edges, while merge marks, borders and shading come from the cell that covers each column.
 */
#include "richtext/rtf/RtfTableRows.h"

#include "richtext/RichTextFormat.h"

#include <QTextTable>
#include <cmath>

namespace RtfTableRows {

namespace {

int twips(qreal pixels)
{
    return int(std::lround(pixels * RichText::twipsPerPixel));
}

// Right edges of the columns in twips from the row's left edge: fixed widths
// as they are, the rest share what a page's text width leaves.
QList<int> rightEdges(const QTextTable& table, const QTextTableFormat& format)
{
    constexpr int textWidth = 9638; // A4 with 2 cm margins
    const int columns = table.columns();
    const QList<QTextLength> widths = format.columnWidthConstraints();
    int fixed = 0;
    int free = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength w = c < widths.size() ? widths[c] : QTextLength();
        if (w.type() == QTextLength::FixedLength)
            fixed += twips(w.rawValue());
        else if (w.type() == QTextLength::PercentageLength)
            fixed += int(textWidth * w.rawValue() / 100.0);
        else
            ++free;
    }
    // With one fixed column of 3638 twips and two free ones, each free column gets (9638 - 3638) /
    // 2 = 3000. The minimum of 360 also holds when the fixed widths already exceed the page, so
    // the row may run wider than it.
    const int share = free > 0 ? qMax(360, (textWidth - fixed) / free) : 0;
    QList<int> edges;
    int right = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength w = c < widths.size() ? widths[c] : QTextLength();
        // At least one twip per column keeps the edges rising: RtfTables drops duplicate edges
        // when it builds its grid, which would lose a column of no width.
        if (w.type() == QTextLength::FixedLength)
            right += qMax(1, twips(w.rawValue()));
        else if (w.type() == QTextLength::PercentageLength)
            right += qMax(1, int(textWidth * w.rawValue() / 100.0));
        else
            right += share;
        edges << right;
    }
    return edges;
}

void border(QByteArray& out, const char* side, qreal width, QTextFrameFormat::BorderStyle style,
            const QBrush& brush, const std::function<int(const QColor&)>& colorIndex)
{
    if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
        return;
    out += "\\clbrdr";
    out += side;
    // The upper bound matches the one RtfTables applies when it reads the width back.
    out += "\\brdrs\\brdrw" + QByteArray::number(qBound(1, twips(width), 255));
    const int color = colorIndex(brush.color());
    if (color > 0)
        out += "\\brdrcf" + QByteArray::number(color);
}

} // namespace

QByteArray rowDefinition(const QTextTable& table, int row,
                         const std::function<int(const QColor&)>& colorIndex)
{
    const QTextTableFormat format = table.format();
    QByteArray out = "\\trowd";
    const int gap = twips(format.cellPadding());
    out += "\\trgaph" + QByteArray::number(gap);
    if (format.alignment() & Qt::AlignHCenter)
        out += "\\trqc";
    else if (format.alignment() & Qt::AlignRight)
        out += "\\trqr";
    const int left = twips(format.leftMargin());
    if (left > 0)
        out += "\\trleft" + QByteArray::number(left);
    const QList<int> edges = rightEdges(table, format);
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        // cellAt() returns the covering cell for a merged-away position, so a differing origin
        // marks a continuation. For a 2x2 merge starting at row 0, column 1, row 0 gets
        // \clmgf\clvmgf then \clmrg, and row 1 gets \clvmrg then \clvmrg\clmrg.
        if (cell.row() == row && cell.column() == c) {
            if (cell.columnSpan() > 1)
                out += "\\clmgf";
            if (cell.rowSpan() > 1)
                out += "\\clvmgf";
        } else {
            if (cell.row() < row)
                out += cell.column() == c ? "\\clvmrg" : "\\clvmrg\\clmrg";
            else
                out += "\\clmrg";
        }
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        border(out, "t", cf.topBorder(), cf.topBorderStyle(), cf.topBorderBrush(), colorIndex);
        border(out, "l", cf.leftBorder(), cf.leftBorderStyle(), cf.leftBorderBrush(), colorIndex);
        border(out, "b", cf.bottomBorder(), cf.bottomBorderStyle(), cf.bottomBorderBrush(),
               colorIndex);
        border(out, "r", cf.rightBorder(), cf.rightBorderStyle(), cf.rightBorderBrush(),
               colorIndex);
        if (cf.hasProperty(QTextFormat::BackgroundBrush)) {
            const int shading = colorIndex(cf.background().color());
            if (shading > 0)
                out += "\\clcbpat" + QByteArray::number(shading);
        }
        // \cellx completes the cell, so its marks, borders and shading must precede it. Edges
        // include the indent: a left margin of 200 and two columns of 1000 give 1200 and 2200.
        out += "\\cellx" + QByteArray::number(left + edges.value(c));
    }
    return out;
}

int rowEnd(const QTextTable& table, int row)
{
    // Stays the result when every column is covered by cells that begin in rows above.
    int end = table.firstPosition();
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() == row)
            end = qMax(end, cell.lastPosition());
    }
    return end;
}

} // namespace RtfTableRows
