#pragma once

#include <QByteArray>
#include <functional>

class QColor;
class QTextTable;

// How the writer describes a table's row in RTF, as Word and LibreOffice read
// it: \trowd with the row's alignment and indent, then for every column its
// merge marks (\clmgf/\clmrg, \clvmgf/\clvmrg), borders, shading and right
// edge (\cellx). A merged-away column keeps its \cellx and gets an empty
// \cell, so every row has as many cells as the table has columns.
namespace RtfTableRows {

// colorIndex gives the colour table's index of a colour (0 for none).
QByteArray rowDefinition(const QTextTable& table, int row,
                         const std::function<int(const QColor&)>& colorIndex);

// The position where the row's text ends: the end of the last cell that
// begins in the row, in document order.
int rowEnd(const QTextTable& table, int row);

} // namespace RtfTableRows
