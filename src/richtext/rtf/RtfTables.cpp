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
// Word makes at most 63 columns; cells past the limit go into the row's last
// cell, in order.
constexpr int kMaxColumns = 256;
constexpr size_t kMaxCellDefs = 256;
// The most rows added to a table at once ahead of its text.
constexpr int kRowBatch = 1024;

double pixels(int twips)
{
    return twips / RichText::twipsPerPixel;
}

} // namespace

bool RtfTables::definitionWord(RtfGroup&, RtfWord w, const RtfTokenizer::Token& token)
{
    if (w == W::Nesttableprops) {
        if (m_nestPropsDepth == 0)
            m_nestPropsDepth = m_core.depth();
        return true;
    }
    return definitionOf(m_nestPropsDepth != 0 ? m_nested : m_outer, w, token.param);
}

bool RtfTables::definitionOf(DefBeingRead& d, RtfWord w, int param)
{
    CellDef& cell = d.cell;
    Border*& border = d.border;
    switch (w) {
    case W::Trowd:
        d.def = RowDef{};
        cell = CellDef{};
        border = nullptr;
        return true;
    case W::Cellx:
        cell.right = qBound(-31680, param, 31680 * 4);
        if (d.def.cells.size() < kMaxCellDefs)
            d.def.cells.push_back(cell);
        cell = CellDef{};
        border = nullptr;
        return true;
    case W::Trql:
        d.def.align = 0;
        return true;
    case W::Trqc:
        d.def.align = 1;
        return true;
    case W::Trqr:
        d.def.align = 2;
        return true;
    case W::Trleft:
        d.def.left = qBound(-31680, param, 31680);
        return true;
    case W::Trgaph:
        d.def.gap = qBound(0, param, 1440);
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
        border = &cell.borders[int(w) - int(W::Clbrdrt)];
        *border = Border{};
        return true;
    case W::Brdrs:
        if (border)
            border->on = true;
        return true;
    case W::Brdrnone:
        if (border)
            border->on = false;
        return true;
    case W::Brdrw:
        if (border)
            border->width = qBound(0, param, 255);
        return true;
    case W::Brdrcf:
        if (border)
            border->color = param;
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

void RtfTables::enterCell(int depth)
{
    depth = qBound(1, depth, kMaxDepth);
    while (int(m_levels.size()) > depth)
        closeLevel();
    if (m_levels.empty()) {
        startTable(m_outer.def);
    } else if (Level& level = m_levels.back();
               !level.inRow && full(level) && level.table->columns() <= m_cellsLeft) {
        // A long table goes on in another one right after it: Qt's work on
        // a table grows faster than its cells do. They are written back as
        // one.
        const RowDef def = m_levels.size() == 1 ? m_outer.def : level.def;
        closeLevel();
        startTable(def);
    } else {
        enterLevelCell(level);
    }
    // Each deeper table begins in the cell of the one around it; a table
    // nested in a cell starts without a definition: Word gives it at the
    // row's end.
    while (int(m_levels.size()) < depth)
        startTable(RowDef{});
}

void RtfTables::enterLevelCell(Level& level)
{
    if (!level.inRow)
        startRow(level);
    if (!level.cellReady)
        moveToCell(level, level.column);
}

void RtfTables::endCell(const RtfParaState& para)
{
    enterCell(para.intbl);
    Level& level = m_levels.back();
    m_builder.closeBlock(para);
    level.cellsUsed.back() = qMax(level.cellsUsed.back(), level.column + 1);
    level.cellReady = false;
    ++level.column;
}

void RtfTables::endRow()
{
    if (m_levels.empty())
        return;
    m_builder.flushText();
    while (m_levels.size() > 1)
        closeLevel();
    Level& level = m_levels.front();
    level.inRow = false;
    level.cellReady = false;
    level.column = 0;
}

void RtfTables::endNestedRow()
{
    if (m_levels.size() < 2)
        return;
    m_builder.flushText();
    Level& level = m_levels.back();
    // The row's definition has come after its cells.
    const RowDef& def = m_nested.def;
    if (level.inRow && !def.cells.empty()) {
        level.rows.back() = def;
        const int wanted = qMin(int(def.cells.size()), kMaxColumns);
        if (wanted > level.table->columns())
            widen(level, wanted);
    }
    if (!def.cells.empty())
        level.def = def;
    level.inRow = false;
    level.cellReady = false;
    level.column = 0;
    // The outer cell goes on after the nested row: the cursor stays in it
    // until a paragraph says where its text goes.
}

void RtfTables::sectionBreakAfterRow(RtfSections& sections) const
{
    if (!m_levels.empty() && m_levels.front().row >= 0)
        sections.sectionBreakAfterRow(m_levels.front().table, m_levels.front().row);
}

void RtfTables::leave()
{
    while (!m_levels.empty())
        closeLevel();
}

void RtfTables::closeLevel()
{
    m_builder.flushText();
    Level& level = m_levels.back();
    finishTable(level);
    m_builder.cursor().setPosition(level.table->lastPosition() + 1);
    m_builder.forgetBlockState();
    m_levels.pop_back();
}

void RtfTables::startTable(const RowDef& def)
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
    // none to follow (the document's or a cell's start, another table) Qt
    // needs an empty block in front, which is marked as no line of the
    // document.
    bool gap = false;
    if (cursor.atBlockStart() && cursor.block().length() == 1) {
        // A paragraph break in front: the paragraph before is in the same
        // cell (or outside tables too); a table's or a cell's start or end
        // stands there otherwise.
        const int start = cursor.block().position();
        if (start > 0 && cursor.document()->characterAt(start - 1) == QChar::ParagraphSeparator)
            cursor.deletePreviousChar();
        else
            gap = true;
    }
    // With the cells spent, a table still gets the one cell it needs.
    int columns = qBound(1, int(def.cells.size()), kMaxColumns);
    if (columns > m_cellsLeft)
        columns = 1;
    m_cellsLeft = qMax<qint64>(0, m_cellsLeft - columns);
    QTextTableFormat format;
    format.setCellSpacing(0);
    format.setBorder(0);
    Level level;
    level.table = cursor.insertTable(1, columns, format);
    if (gap) {
        // Marked once the table stands: at a cell's start Qt makes the block
        // in front anew.
        QTextCursor front(cursor.document());
        front.setPosition(level.table->firstPosition() - 1);
        QTextBlockFormat marked = front.blockFormat();
        marked.setProperty(RichText::TableGap, true);
        front.setBlockFormat(marked);
    }
    if (!before.isEmpty())
        cursor.insertFragment(before);
    m_builder.forgetBlockState();
    level.def = def;
    level.rows.assign(1, def);
    level.cellsUsed.assign(1, 0);
    level.row = 0;
    level.column = 0;
    level.inRow = true;
    level.cellReady = true;
    m_levels.push_back(std::move(level));
}

void RtfTables::startRow(Level& level)
{
    const RowDef& def = &level == &m_levels.front() ? m_outer.def : level.def;
    QTextTable* table = level.table;
    if (level.spareRows == 0) {
        const qint64 columns = table->columns();
        const int room = int(kMaxTableCells / columns) - table->rows();
        const int batch = qBound(1, qMin(level.row + 1, room), kRowBatch);
        if (batch * columns <= m_cellsLeft)
            level.spareRows = batch;
        else if (columns <= m_cellsLeft)
            level.spareRows = 1;
        if (level.spareRows == 0) {
            // No cells left for another row: the table's text runs on in
            // the last cell, after what it holds.
            level.inRow = true;
            level.cellReady = false;
            level.column = table->columns() - 1;
            level.cellsUsed.back() = table->columns();
            return;
        }
        m_cellsLeft -= level.spareRows * columns;
        table->appendRows(level.spareRows);
    }
    --level.spareRows;
    ++level.row;
    level.rows.push_back(def);
    level.cellsUsed.push_back(0);
    const int wanted = qMin(int(def.cells.size()), kMaxColumns);
    if (wanted > table->columns())
        widen(level, wanted);
    level.inRow = true;
    level.cellReady = false;
    level.column = 0;
}

bool RtfTables::full(const Level& level)
{
    return qint64(level.row + 2) * level.table->columns() > kMaxTableCells;
}

bool RtfTables::widen(Level& level, int columns)
{
    QTextTable* table = level.table;
    const qint64 cells = qint64(columns - table->columns()) * table->rows();
    if (columns > kMaxColumns || cells > m_cellsLeft)
        return false;
    m_cellsLeft -= cells;
    table->appendColumns(columns - table->columns());
    return true;
}

void RtfTables::moveToCell(Level& level, int column)
{
    if (column >= level.table->columns() && !widen(level, column + 1))
        column = level.table->columns() - 1;
    level.column = column;
    const QTextTableCell cell = level.table->cellAt(level.row, column);
    QTextCursor& cursor = m_builder.cursor();
    if (column < level.cellsUsed.back()) {
        cursor.setPosition(cell.lastPosition());
        cursor.insertBlock();
    } else {
        cursor.setPosition(cell.firstPosition());
    }
    m_builder.forgetBlockState();
    level.cellReady = true;
}

void RtfTables::alignToGrid(Level& level)
{
    QTextTable* table = level.table;
    std::vector<RowDef>& rows = level.rows;
    std::vector<int>& cellsUsed = level.cellsUsed;
    std::vector<int> grid;
    for (const RowDef& row : rows) {
        for (const CellDef& cell : row.cells)
            grid.push_back(cell.right);
    }
    std::sort(grid.begin(), grid.end());
    grid.erase(std::unique(grid.begin(), grid.end()), grid.end());
    if (grid.size() > size_t(kMaxColumns))
        return;
    bool aligned = true;
    for (const RowDef& row : rows)
        aligned = aligned && row.cells.size() == grid.size();
    if (aligned)
        return;
    if (int(grid.size()) > table->columns() && !widen(level, int(grid.size())))
        return;
    for (size_t r = 0; r < rows.size() && int(r) < table->rows(); ++r) {
        std::vector<CellDef>& cells = rows[r].cells;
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
        const int used = cellsUsed[r];
        const int extra = qMax(0, used - int(cells.size()));
        const int columns = int(spread.size()) + extra;
        if (columns > table->columns() && !widen(level, columns))
            continue;
        // The text of cell i moves to its first column, the last cell first,
        // so that nothing is moved onto text still to move.
        const int row = int(r);
        for (int i = int(cells.size()) + extra - 1; i >= 0; --i) {
            const int to = i < int(cells.size()) ? start[size_t(i)]
                                                 : int(spread.size()) + i - int(cells.size());
            if (to == i)
                continue;
            const QTextTableCell from = table->cellAt(row, i);
            QTextCursor text = from.firstCursorPosition();
            text.setPosition(from.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            if (!text.hasSelection())
                continue;
            const QTextDocumentFragment moved = text.selection();
            text.removeSelectedText();
            QTextCursor target = table->cellAt(row, to).firstCursorPosition();
            target.insertFragment(moved);
        }
        if (used > 0)
            cellsUsed[r] = used < int(cells.size()) ? start[size_t(used)] : columns;
        cells = std::move(spread);
    }
}

void RtfTables::merge(QTextTable& table, int row, int column, int rows, int columns)
{
    // Each cell taken is moved out of Qt's list of all the table's cells.
    const qint64 work = qint64(table.rows()) * table.columns() * rows * columns;
    if (work > m_mergeWorkLeft)
        return;
    m_mergeWorkLeft -= work;
    table.mergeCells(row, column, rows, columns);
}

void RtfTables::finishTable(Level& level)
{
    if (level.spareRows > 0) {
        level.table->removeRows(level.row + 1, level.spareRows);
        level.spareRows = 0;
    }
    alignToGrid(level);
    QTextTable* table = level.table;
    const std::vector<RowDef>& rows = level.rows;
    const std::vector<int>& cellsUsed = level.cellsUsed;
    QTextTableFormat format = table->format();
    const RowDef* widest = &rows.front();
    for (const RowDef& row : rows) {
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
    while (widths.size() < table->columns())
        widths << QTextLength(QTextLength::VariableLength, 0);
    widths.resize(table->columns());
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
    for (int r = 0; r < table->rows() && r < int(rows.size()); ++r) {
        const RowDef& row = rows[size_t(r)];
        for (int c = 0; c < table->columns() && c < int(row.cells.size()); ++c) {
            const CellDef& def = row.cells[size_t(c)];
            QTextTableCell cell = table->cellAt(r, c);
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
    table->setFormat(format);

    // Merged cells last: a merge keeps the first cell's format, and moves the
    // text of the cells it takes into it.
    for (int r = 0; r < table->rows() && r < int(rows.size()); ++r) {
        const std::vector<CellDef>& cells = rows[size_t(r)].cells;
        for (int c = 0; c < int(cells.size()) && c < table->columns(); ++c) {
            if (!cells[size_t(c)].mergeFirst)
                continue;
            int span = 1;
            while (c + span < int(cells.size()) && c + span < table->columns() &&
                   cells[size_t(c + span)].merged)
                ++span;
            if (span > 1)
                merge(*table, r, c, 1, span);
            c += span - 1;
        }
    }
    // A row with fewer cells than the table has columns: its last cell
    // reaches to the table's edge, as the row looked.
    for (int r = 0; r < table->rows() && r < int(rows.size()); ++r) {
        const int used = qMax(int(rows[size_t(r)].cells.size()), cellsUsed[size_t(r)]);
        const QTextTableCell last = table->cellAt(r, table->columns() - 1);
        if (used >= 1 && used < table->columns() && last.row() == r && last.rowSpan() == 1)
            merge(*table, r, used - 1, 1, table->columns() - used + 1);
    }
    for (int c = 0; c < table->columns(); ++c) {
        for (int r = 0; r < table->rows() && r < int(rows.size()); ++r) {
            const std::vector<CellDef>& cells = rows[size_t(r)].cells;
            if (c >= int(cells.size()) || !cells[size_t(c)].vmergeFirst)
                continue;
            int span = 1;
            while (r + span < table->rows() && r + span < int(rows.size()) &&
                   c < int(rows[size_t(r + span)].cells.size()) &&
                   rows[size_t(r + span)].cells[size_t(c)].vmerged)
                ++span;
            if (span > 1)
                merge(*table, r, c, span, 1);
            r += span - 1;
        }
    }
}
