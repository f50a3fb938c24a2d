#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <vector>

class QTextTable;
class RtfColorTable;
class RtfDocumentBuilder;
class RtfSections;

// Table rows (\trowd ... \cellx ... \cell ... \row) become one QTextTable per
// run of rows; each cell holds its paragraphs. A row's definition gives the
// cell widths, merged cells, borders, shading, the row's alignment and indent.
//
// A table nested in a cell is a QTextTable in that cell. Its paragraphs carry
// their depth (\itap 2 and deeper), its cells end with \nestcell, and its rows
// with \nestrow in a {\*\nesttableprops} group that holds the row's
// definition: Word writes that definition after the row's cells, so a nested
// row takes its widths, merges and borders when it ends. The open tables form
// a stack, one level per depth; a paragraph's depth says which cell its text
// goes into, and opens or closes the levels between.
//
// Malformed rows are read as well as they go: a row without \row ends where
// the table's text does, more cells than the definition has add columns, a
// depth that jumps opens a table of one cell for each level skipped, and one
// deeper than kMaxDepth goes into the deepest cell.
class RtfTables : public RtfDestination
{
public:
    RtfTables(RtfReaderCore& core, RtfDocumentBuilder& builder, const RtfColorTable& colors)
        : RtfDestination(core), m_builder(builder), m_colors(colors)
    {
    }

    // A row definition word; false for any other.
    bool definitionWord(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token);
    void closing(size_t depth) override;

    // Nesting deeper than this is read into the cells of the deepest table.
    // Qt lays a nested cell out twice for each table around it, so printing
    // a cell costs 2^depth; real files nest a few levels.
    static constexpr int kMaxDepth = 5;
    // Cells of all tables of a document (a row definition reused by short
    // rows multiplies them); past them a table's text goes on in its last
    // cell.
    static constexpr qint64 kMaxCells = 1 << 18;
    // Cells Qt may go over for merges, all merges of a document together.
    static constexpr qint64 kMaxMergeWork = 1 << 24;
    // Cells of one table: Qt's work on a table grows faster than its cells,
    // so a longer table goes on in another right after it.
    static constexpr qint64 kMaxTableCells = 1 << 14;

    // An outermost table is open.
    bool active() const { return !m_levels.empty(); }
    // A row of the outermost table has begun and no \row has ended it.
    bool inRow() const { return !m_levels.empty() && m_levels.front().inRow; }
    // \sect after the row just ended.
    void sectionBreakAfterRow(RtfSections& sections) const;
    // Text goes into the current cell of a paragraph at this depth (\itap, 1
    // for the outermost table): tables, rows and cells begin where they have
    // not, deeper tables end.
    void enterCell(int depth);
    // \cell or \nestcell: the cell's last paragraph ends, the next cell of
    // its table begins.
    void endCell(const RtfParaState& para);
    // \row: the outermost table's row ends, with the tables nested in it.
    void endRow();
    // \nestrow: the deepest nested table's row ends.
    void endNestedRow();
    // A paragraph outside any table: the tables end before it.
    void leave();

private:
    struct Border
    {
        bool on = false;
        int width = 15; // twips
        int color = 0;
    };
    struct CellDef
    {
        int right = 0; // \cellx, twips from the row's left edge
        bool mergeFirst = false, merged = false;
        bool vmergeFirst = false, vmerged = false;
        int shading = 0;   // colour index
        Border borders[4]; // top, left, bottom, right
    };
    struct RowDef
    {
        std::vector<CellDef> cells;
        int align = 0; // 0 left, 1 centre, 2 right
        int left = 0;  // \trleft
        int gap = 108; // \trgaph: half the space between cells
    };

    // A row definition as its words come: \cellx adds the cell described.
    struct DefBeingRead
    {
        RowDef def;
        CellDef cell;
        Border* border = nullptr; // the border \brdr words describe
    };
    // One open table: the outermost, or one nested in a cell of the level
    // before it.
    struct Level
    {
        QTextTable* table = nullptr;
        RowDef def;                 // the definition a new row gets
        std::vector<RowDef> rows;   // the definition each row of the table had
        std::vector<int> cellsUsed; // and the cells its text filled
        bool inRow = false;         // the row `row` has been added
        bool cellReady = false;     // the cursor stands in cell `column` of it
        int row = -1;
        int column = 0;
        // Rows added to the table ahead of the text, after `row`: every
        // change of a table's shape costs Qt a pass over all its cells, so
        // rows come in growing batches and the unused ones go at the end.
        int spareRows = 0;
    };

    static bool definitionOf(DefBeingRead& d, RtfWord w, int param);
    // The cursor stands in the current cell of the level (a new row begins
    // where the last one ended).
    void enterLevelCell(Level& level);
    void startTable(const RowDef& def);
    void startRow(Level& level);
    // A cell whose text has ended already (more cells in a row than it may
    // have columns) takes the next text after its own, as a new paragraph.
    void moveToCell(Level& level, int column);
    // The deepest open table ends; the cursor stands after it.
    void closeLevel();
    void finishTable(Level& level);
    // Rows whose cells end at different edges (a wide cell where another row
    // has two, as Word and LibreOffice write a merged cell) are put on one
    // grid of columns: a wide cell becomes a merged run of columns.
    void alignToGrid(Level& level);
    // The table gets more columns, when the document's cells allow them.
    bool widen(Level& level, int columns);
    // No further row fits into the table.
    static bool full(const Level& level);
    // Qt goes over every cell of the table for each cell a merge takes: merges stop
    // when the document's allowance for that is spent, and the cells they
    // would have joined stay apart, text and all.
    void merge(QTextTable& table, int row, int column, int rows, int columns);

    RtfDocumentBuilder& m_builder;
    const RtfColorTable& m_colors;
    DefBeingRead m_outer;        // the latest definition of an outermost row
    DefBeingRead m_nested;       // of a nested row, in {\*\nesttableprops}
    size_t m_nestPropsDepth = 0; // the depth of that group; 0 outside it
    std::vector<Level> m_levels; // the open tables, outermost first
    // What a file may make the tables cost, whatever its rows and cells ask
    // for: the cells of all tables, and the cells Qt goes over for merges.
    qint64 m_cellsLeft = kMaxCells;
    qint64 m_mergeWorkLeft = kMaxMergeWork;
};
