#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

class QTextBlock;
class QTextDocument;
class QTextList;

// The lists of a document as RTF: a list table and an override table with one
// list per list the file had (the levels a reader kept together), or per
// list made in the editor, and per item the \ls, \ilvl and label that go in
// front of its paragraph. Word and LibreOffice show the list from the tables;
// older readers show the label ({\listtext}).
class RtfListWriter
{
public:
    explicit RtfListWriter(const QTextDocument& doc);

    // {\*\listtable ...}{\*\listoverridetable ...}; empty without lists.
    QByteArray tables() const;

    struct Item
    {
        int ls = 0;
        int level = 0;
        QString label; // with what follows it (tab or blank)
        int indent = 0; // the list's own indent, in twips
    };
    // What the block is as a list item; false when it is none.
    bool item(const QTextBlock& block, Item& out) const;

private:
    struct Group
    {
        std::vector<const QTextList*> levels; // the first list met per level
    };
    std::vector<Group> m_groups;
    QHash<const QTextList*, int> m_ls; // 1-based, by list
    qreal m_indentWidth = 40;
};
