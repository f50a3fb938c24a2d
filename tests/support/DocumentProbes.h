#pragma once

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

// What tests read back from a document: its paragraphs and their alignment.
inline QStringList paragraphs(const QTextDocument& doc)
{
    QStringList texts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        texts << b.text();
    return texts;
}

inline Qt::Alignment alignment(const QTextDocument& doc, int block)
{
    return doc.findBlockByNumber(block).blockFormat().alignment() & Qt::AlignHorizontal_Mask;
}
