#pragma once

#include <QString>
#include <vector>

class QTextDocument;
class QTextTable;

// The line model of a document that holds tables: a paragraph outside any
// table is one line, as in every holder, and a row of a table is one line,
// however many cells and paragraphs it has. A question in a table row is that
// row. An empty block a table needs in front of it (RichText::TableGap) is no
// line.
//
// A row's text is its cells' texts, a tab between two cells and a blank
// between two paragraphs of a cell; a cell merged into one to its left or
// above adds nothing. Every character of that text stands for one control
// position from the row's start, so offsets into the text are positions.
// A table nested in a cell is part of that cell's text, a tab between two of
// its cells and a blank between two of its rows.
namespace TableLines {

struct Span
{
    int start = 0; // control position of the line's first character
    int end = 0;   // of its end (the last cell's or the paragraph's break)
    QString text;
    QTextTable* table = nullptr; // the row's table; null for a paragraph
    int row = -1;
};

// True when the document has a table (or any frame) below its root frame.
bool hasTables(const QTextDocument& doc);
// Every line in order, a final empty paragraph included.
std::vector<Span> lines(const QTextDocument& doc);

} // namespace TableLines
