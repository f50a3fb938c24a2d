#include "richtext/rtf/RtfTables.h"

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfColorTable.h"
#include "richtext/rtf/RtfDocumentBuilder.h"
#include "richtext/rtf/RtfReaderCore.h"
#include "richtext/rtf/RtfSections.h"

#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QTextTable>
#include <algorithm>
#include <climits>

using W = RtfWord;

namespace {

// Every table, row and cell count a hostile file may ask for stays bounded.
constexpr int kMaxColumns = 64;
constexpr size_t kMaxCellDefs = 64;

double pixels(int twips)
{
    return twips / RichText::twipsPerPixel;
}

} // namespace

bool RtfTables::definitionWord(RtfGroup&, RtfWord w, const RtfTokenizer::Token& token)
{
    const int param = token.param;
    if (w == W::Nesttableprops) {
        if (m_nestPropsDepth == 0)
            m_nestPropsDepth = m_core.depth();
        return true;
    }
    if (m_nestPropsDepth != 0) {
        // A nested table's row: its cells are read into the outer cell.
        if (w == W::Nestrow)
            m_core.appendChar(u' ');
        return true;
    }
    CellDef& cell = m_cellBeingDefined;
    switch (w) {
    case W::Trowd:
        m_def = RowDef{};
        cell = CellDef{};
        m_border = nullptr;
        return true;
    case W::Cellx:
        cell.right = qBound(-31680, param, 31680 * 4);
        if (m_def.cells.size() < kMaxCellDefs)
            m_def.cells.push_back(cell);
        cell = CellDef{};
        m_border = nullptr;
        return true;
    case W::Nestrow:
        m_core.appendChar(u' ');
        return true;
    case W::Trql:
        m_def.align = 0;
        return true;
    case W::Trqc:
        m_def.align = 1;
        return true;
    case W::Trqr:
        m_def.align = 2;
        return true;
    case W::Trleft:
        m_def.left = qBound(-31680, param, 31680);
        return true;
    case W::Trgaph:
        m_def.gap = qBound(0, param, 1440);
        return true;
    case W::Clmgf:
        cell.mergeFirst = true;
        return true;
    case W::Clmrg:
        cell.merged = true;
        return true;
    case W::Clvmgf:
        cell.vmergeFirst = true;
        return true;
    case W::Clvmrg:
        cell.vmerged = true;
        return true;
    case W::Clcbpat:
        cell.shading = param;
        return true;
    case W::Clbrdrt:
    case W::Clbrdrl:
    case W::Clbrdrb:
    case W::Clbrdrr:
        m_border = &cell.borders[int(w) - int(W::Clbrdrt)];
        *m_border = Border{};
        return true;
    case W::Brdrs:
        if (m_border)
            m_border->on = true;
        return true;
    case W::Brdrnone:
        if (m_border)
            m_border->on = false;
        return true;
    case W::Brdrw:
        if (m_border)
            m_border->width = qBound(0, param, 255);
        return true;
    case W::Brdrcf:
        if (m_border)
            m_border->color = param;
        return true;
    default:
        return false;
    }
}

void RtfTables::closing(size_t depth)
{
    if (m_nestPropsDepth == depth)
        m_nestPropsDepth = 0;
}

void RtfTables::enterCell()
{
    if (!m_table)
        startTable();
    else if (!m_inRow)
        startRow();
    if (!m_cellReady)
        moveToCell(m_column);
}

void RtfTables::endCell(const RtfParaState& para)
{
    enterCell();
    m_builder.closeBlock(para);
    m_cellsUsed.back() = qMax(m_cellsUsed.back(), m_column + 1);
    m_cellReady = false;
    m_column = qMin(m_column + 1, kMaxColumns - 1);
}

void RtfTables::endRow()
{
    if (!m_table)
        return;
    m_builder.flushText();
    m_inRow = false;
    m_cellReady = false;
    m_column = 0;
}

void RtfTables::sectionBreakAfterRow(RtfSections& sections) const
{
    if (m_table && m_row >= 0)
        sections.sectionBreakAfterRow(m_table, m_row);
}

void RtfTables::leave()
{
    if (!m_table)
        return;
    m_builder.flushText();
    finishTable();
    m_builder.cursor().setPosition(m_table->lastPosition() + 1);
    m_builder.forgetBlockState();
    m_table = nullptr;
    m_inRow = m_cellReady = false;
}

void RtfTables::startTable()
{
    m_builder.flushText();
    QTextCursor& cursor = m_builder.cursor();
    // \intbl holds for the whole paragraph: text read before it goes into
    // the first cell too.
    QTextDocumentFragment before;
    if (!cursor.atBlockStart()) {
        QTextCursor text = cursor;
        text.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        before = text.selection();
        text.removeSelectedText();
    }
    // A table follows the paragraph before it straight away; where there is
    // none to follow (the document's start, another table) Qt needs an empty
    // block in front, which is marked as no line of the document.
    if (cursor.atBlockStart() && cursor.block().length() == 1) {
        const QTextBlock previous = cursor.block().previous();
        if (previous.isValid() && !QTextCursor(previous).currentTable() &&
            previous.next() == cursor.block()) {
            cursor.deletePreviousChar();
        } else {
            QTextBlockFormat gap = cursor.blockFormat();
            gap.setProperty(RichText::TableGap, true);
            cursor.setBlockFormat(gap);
        }
    }
    const int columns = qBound(1, int(m_def.cells.size()), kMaxColumns);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0);
    m_table = cursor.insertTable(1, columns, format);
    if (!before.isEmpty())
        cursor.insertFragment(before);
    m_builder.forgetBlockState();
    m_rows.assign(1, m_def);
    m_cellsUsed.assign(1, 0);
    m_row = 0;
    m_column = 0;
    m_inRow = true;
    m_cellReady = true;
}

void RtfTables::startRow()
{
    m_table->appendRows(1);
    ++m_row;
    m_rows.push_back(m_def);
    m_cellsUsed.push_back(0);
    const int wanted = qMin(int(m_def.cells.size()), kMaxColumns);
    if (wanted > m_table->columns())
        m_table->appendColumns(wanted - m_table->columns());
    m_inRow = true;
    m_cellReady = false;
    m_column = 0;
}

void RtfTables::moveToCell(int column)
{
    if (column >= m_table->columns())
        m_table->appendColumns(column + 1 - m_table->columns());
    m_builder.cursor().setPosition(m_table->cellAt(m_row, column).firstPosition());
    m_builder.forgetBlockState();
    m_cellReady = true;
}

void RtfTables::alignToGrid()
{
    std::vector<int> grid;
    for (const RowDef& row : m_rows) {
        for (const CellDef& cell : row.cells)
            grid.push_back(cell.right);
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    if (grid.size() > size_t(kMaxColumns))
        return;
    bool aligned = true;
    for (const RowDef& row : m_rows)
        aligned = aligned && row.cells.size() == grid.size();
    if (aligned)
        return;
    if (int(grid.size()) > m_table->columns())
        m_table->appendColumns(int(grid.size()) - m_table->columns());
    for (size_t r = 0; r < m_rows.size() && int(r) < m_table->rows(); ++r) {
        std::vector<CellDef>& cells = m_rows[r].cells;
        if (cells.empty() || cells.size() == grid.size())
            continue;
        // Each cell takes the grid's columns up to its right edge.
        std::vector<CellDef> spread;
        std::vector<int> start(cells.size());
        int left = INT_MIN;
        for (size_t i = 0; i < cells.size(); ++i) {
            start[i] = int(spread.size());
            if (cells[i].right <= left) {
                // An edge left of the one before: a column of its own.
                spread.push_back(cells[i]);
                continue;
            }
            for (int edge : grid) {
                if (edge <= left || edge > cells[i].right)
                    continue;
                CellDef part = cells[i];
                part.right = edge;
                const bool first = int(spread.size()) == start[i];
                part.mergeFirst = first ? part.mergeFirst || edge < cells[i].right : false;
                part.merged = first ? part.merged : true;
                if (!first)
                    part.vmergeFirst = part.vmerged = false;
                spread.push_back(part);
            }
            left = cells[i].right;
        }
        // Cells of text past the row's definition follow its last column.
        const int used = m_cellsUsed[r];
        const int extra = qMax(0, used - int(cells.size()));
        const int columns = int(spread.size()) + extra;
        if (columns > kMaxColumns)
            continue;
        if (columns > m_table->columns())
            m_table->appendColumns(columns - m_table->columns());
        // The text of cell i moves to its first column, the last cell first,
        // so that nothing is moved onto text still to move.
        const int row = int(r);
        for (int i = int(cells.size()) + extra - 1; i >= 0; --i) {
            const int to = i < int(cells.size()) ? start[size_t(i)]
                                                 : int(spread.size()) + i - int(cells.size());
            if (to == i)
                continue;
            const QTextTableCell from = m_table->cellAt(row, i);
            QTextCursor text = from.firstCursorPosition();
            text.setPosition(from.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            if (!text.hasSelection())
                continue;
            const QTextDocumentFragment moved = text.selection();
            text.removeSelectedText();
            QTextCursor target = m_table->cellAt(row, to).firstCursorPosition();
            target.insertFragment(moved);
        }
        if (used > 0)
            m_cellsUsed[r] = used < int(cells.size()) ? start[size_t(used)] : columns;
        cells = std::move(spread);
    }
}

void RtfTables::finishTable()
{
    alignToGrid();
    QTextTableFormat format = m_table->format();
    const RowDef* widest = &m_rows.front();
    for (const RowDef& row : m_rows) {
        if (row.cells.size() > widest->cells.size())
            widest = &row;
    }
    // Cell widths from the widest row's right edges.
    QList<QTextLength> widths;
    int left = widest->left;
    for (const CellDef& cell : widest->cells) {
        widths << QTextLength(QTextLength::FixedLength, qMax(1.0, pixels(cell.right - left)));
        left = cell.right;
    }
    while (widths.size() < m_table->columns())
        widths << QTextLength(QTextLength::VariableLength, 0);
    widths.resize(m_table->columns());
    format.setColumnWidthConstraints(widths);
    format.setCellPadding(pixels(widest->gap));
    format.setBorderCollapse(true);
    if (widest->align == 1)
        format.setAlignment(Qt::AlignHCenter);
    else if (widest->align == 2)
        format.setAlignment(Qt::AlignRight);
    if (widest->left > 0)
        format.setLeftMargin(pixels(widest->left));

    // Borders and shading cell by cell.
    bool anyBorder = false;
    for (int r = 0; r < m_table->rows() && r < int(m_rows.size()); ++r) {
        const RowDef& row = m_rows[size_t(r)];
        for (int c = 0; c < m_table->columns() && c < int(row.cells.size()); ++c) {
            const CellDef& def = row.cells[size_t(c)];
            QTextTableCell cell = m_table->cellAt(r, c);
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            const Border& top = def.borders[0];
            const Border& lft = def.borders[1];
            const Border& bottom = def.borders[2];
            const Border& rgt = def.borders[3];
            auto width = [](const Border& b) { return b.on ? qMax(1.0, pixels(b.width)) : 0.0; };
            auto brush = [this](const Border& b) {
                const QColor color = m_colors.color(b.color);
                return QBrush(color.isValid() ? color : QColor(Qt::black));
            };
            auto style = [](const Border& b) {
                return b.on ? QTextFrameFormat::BorderStyle_Solid
                            : QTextFrameFormat::BorderStyle_None;
            };
            cf.setTopBorder(width(top));
            cf.setTopBorderStyle(style(top));
            cf.setTopBorderBrush(brush(top));
            cf.setLeftBorder(width(lft));
            cf.setLeftBorderStyle(style(lft));
            cf.setLeftBorderBrush(brush(lft));
            cf.setBottomBorder(width(bottom));
            cf.setBottomBorderStyle(style(bottom));
            cf.setBottomBorderBrush(brush(bottom));
            cf.setRightBorder(width(rgt));
            cf.setRightBorderStyle(style(rgt));
            cf.setRightBorderBrush(brush(rgt));
            anyBorder = anyBorder || top.on || lft.on || bottom.on || rgt.on;
            const QColor shading = m_colors.color(def.shading);
            if (shading.isValid())
                cf.setBackground(shading);
            cell.setFormat(cf);
        }
    }
    if (anyBorder) {
        format.setBorder(1);
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    }
    m_table->setFormat(format);

    // Merged cells last: a merge keeps the first cell's format, and moves the
    // text of the cells it takes into it.
    for (int r = 0; r < m_table->rows() && r < int(m_rows.size()); ++r) {
        const std::vector<CellDef>& cells = m_rows[size_t(r)].cells;
        for (int c = 0; c < int(cells.size()) && c < m_table->columns(); ++c) {
            if (!cells[size_t(c)].mergeFirst)
                continue;
            int span = 1;
            while (c + span < int(cells.size()) && c + span < m_table->columns() &&
                   cells[size_t(c + span)].merged)
                ++span;
            if (span > 1)
                m_table->mergeCells(r, c, 1, span);
            c += span - 1;
        }
    }
    // A row with fewer cells than the table has columns: its last cell
    // reaches to the table's edge, as the row looked.
    for (int r = 0; r < m_table->rows() && r < int(m_rows.size()); ++r) {
        const int used = qMax(int(m_rows[size_t(r)].cells.size()), m_cellsUsed[size_t(r)]);
        const QTextTableCell last = m_table->cellAt(r, m_table->columns() - 1);
        if (used >= 1 && used < m_table->columns() && last.row() == r && last.rowSpan() == 1)
            m_table->mergeCells(r, used - 1, 1, m_table->columns() - used + 1);
    }
    for (int c = 0; c < m_table->columns(); ++c) {
        for (int r = 0; r < m_table->rows() && r < int(m_rows.size()); ++r) {
            const std::vector<CellDef>& cells = m_rows[size_t(r)].cells;
            if (c >= int(cells.size()) || !cells[size_t(c)].vmergeFirst)
                continue;
            int span = 1;
            while (r + span < m_table->rows() && r + span < int(m_rows.size()) &&
                   c < int(m_rows[size_t(r + span)].cells.size()) &&
                   m_rows[size_t(r + span)].cells[size_t(c)].vmerged)
                ++span;
            if (span > 1)
                m_table->mergeCells(r, c, span, 1);
            r += span - 1;
        }
    }
}
