#pragma once

#include "richtext/rtf/RtfTokenizer.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPointer>
#include <QTextTable>
#include <vector>

class QTextBlock;
class QTextDocument;

// The sections of a document: where each ends (the paragraph before \sect),
// the words that describe it (\sectd, page size and orientation, columns,
// margins, page numbering, page borders...) and its own header and footer
// groups, all kept as read. The first section's words and groups stay at the
// document's start; each later one goes on the block format of the
// paragraph that ends the section before it, and is written back after it.
class RtfSections
{
public:
    // A section word in body text; \sectd starts the section's words afresh.
    void word(const RtfTokenizer::Token& token);
    // A word of the document's page (\paperw, \margl...): kept with the
    // first section's words, in front of them.
    void pageWord(const RtfTokenizer::Token& token);
    // After a page border word (\pgbrdrt...) its \brdr words describe it:
    // true when the word was one and is kept.
    bool inPageBorder() const { return m_pageBorder; }
    bool borderWord(const RtfTokenizer::Token& token);
    // \sect after the paragraph starting at this position (-1: no paragraph
    // precedes it, and the section merges into the first).
    void sectionBreak(int blockPosition);
    // \sect after a table's row: the section ends with the row's last
    // paragraph, found once the table's cells are merged.
    void sectionBreakAfterRow(QTextTable* table, int row);
    // A header or footer group: false when it belongs to the first section
    // (the document's preamble keeps it).
    bool takeGroup(const QByteArray& group);
    // Puts the breaks on their blocks and the first section's words on the
    // document.
    void finish(QTextDocument& doc);

    // What to write after a block's \sect: empty when the block ends no
    // section. Entries that are not what the reader makes are left out.
    static QByteArray written(const QTextBlock& block);
    // The first section's words, as the document start writes them.
    static QByteArray firstWritten(const QTextDocument& doc);

private:
    struct Section
    {
        int block = -1;
        QPointer<QTextTable> table;
        int row = -1;
        QByteArrayList entries;
        qsizetype size = 0;
    };
    void append(const QByteArray& bytes, bool group);
    void add(Section section);

    QByteArray m_pageWords;
    QByteArray m_firstWords;
    std::vector<Section> m_sections;
    int m_groups = 0;
    bool m_pageBorder = false;
};
