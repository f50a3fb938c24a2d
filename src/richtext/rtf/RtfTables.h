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
// Tables nested in a cell (\itap 2 and deeper) are read as the outer cell's
// text, their cells separated by tabs, so that no text is lost.
//
// Malformed rows are read as well as they go: a row without \row ends where
// the table's text does, more cells than the definition has add columns.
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

    bool active() const { return m_table != nullptr; }
    // A row has begun and no \row has ended it.
    bool inRow() const { return m_inRow; }
    // \sect after the row just ended.
    void sectionBreakAfterRow(RtfSections& sections) const;
    // Text goes into the current cell of a table paragraph: the table and the
    // row begin where they have not.
    void enterCell();
    // \cell: the cell's last paragraph ends, the next cell begins.
    void endCell(const RtfParaState& para);
    // \row.
    void endRow();
    // A paragraph outside any table: the table ends before it.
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

    void startTable();
    void startRow();
    void moveToCell(int column);
    void finishTable();
    // Rows whose cells end at different edges (a wide cell where another row
    // has two, as Word and LibreOffice write a merged cell) are put on one
    // grid of columns: a wide cell becomes a merged run of columns.
    void alignToGrid();

    RtfDocumentBuilder& m_builder;
    const RtfColorTable& m_colors;
    RowDef m_def; // the latest row definition
    CellDef m_cellBeingDefined;
    Border* m_border = nullptr;  // the border \brdr words describe
    size_t m_nestPropsDepth = 0; // inside {\*\nesttableprops}: a nested row's definition

    QTextTable* m_table = nullptr;
    std::vector<RowDef> m_rows;   // the definition each row of m_table had
    std::vector<int> m_cellsUsed; // and the cells its text filled
    bool m_inRow = false;         // the row m_row has been added
    bool m_cellReady = false;     // the cursor stands in cell m_column of it
    int m_row = -1;
    int m_column = 0;
};
