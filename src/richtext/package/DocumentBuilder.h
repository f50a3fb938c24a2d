#pragma once

#include "richtext/rtf/RtfPicture.h"

#include <QTextCursor>
#include <QTextList>
#include <QTextTable>
#include <memory>

// What the .docx and .odt readers share: they walk their XML and tell the
// builder what comes, and the builder lays it into the document the way the
// RTF reader does (one block per paragraph, tables as QTextTable, lists as
// QTextList, pictures and formulas one character each).
class DocumentBuilder
{
public:
    // doc is a document of the reader's caller's own, still empty: the
    // builder never clears a document, so that a file that turns out
    // damaged half-way cannot cost anyone the text they had.
    explicit DocumentBuilder(QTextDocument& doc);

    QTextDocument& document() { return m_doc; }

    // Starts a paragraph. The first one of the document, of a table cell and
    // after a table takes the block that is already there.
    void paragraph(const QTextBlockFormat& block, const QTextCharFormat& chars);
    // Puts the current paragraph into the list kept in `slot`, making the list
    // when the slot is still empty.
    void joinList(QTextList*& slot, const QTextListFormat& format);
    void text(const QString& text, const QTextCharFormat& format);
    // A picture of the given bytes shown at width × height pixels (zero: its
    // own size). `extra` adds properties to the picture's format.
    void picture(const RtfPicture& picture, const QTextCharFormat& around,
                 const QTextFormat& extra = QTextFormat());
    // An Office Math formula given as its {\mmath ...} group, shown by a
    // placeholder until the formula layer draws it.
    void formula(const QByteArray& group, const QTextCharFormat& around);
    // A footnote's mark carrying the note as an RTF group (see RichTextFormat.h).
    void footnote(const QString& mark, const QByteArray& noteGroup, bool endnote,
                  const QTextCharFormat& around);

    // Tables nested deeper than this in one another's cells are read as
    // their cells' paragraphs, one after another, in the cell that holds
    // them: laying out each level costs a pass over all below it.
    static constexpr int maxTableDepth = 4;

    // A table of rows × columns; the spans are merged before any cell is
    // filled. Leaves the cursor where it was until enterCell().
    QTextTable* beginTable(int rows, int columns, const QTextTableFormat& format);
    void enterCell(QTextTable* table, int row, int column);
    // Goes on after the table.
    void endTable(QTextTable* table);

    // Headers, footers and other kept RTF groups of the document.
    void keep(const QByteArray& group);
    // Ends the one edit that the whole reading is (Qt lays nothing out
    // during it); finish() does it too. A reader that fails calls it, and
    // leaves its half-built document to the caller to throw away.
    void endEditing();
    // Closes the document: kept groups stored, undo history cleared, not modified.
    void finish();

private:
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    QTextCursor m_editing; // holds the edit block open
    RtfPictureMaker m_pictures;
    bool m_fresh = true; // the cursor's block is empty and belongs to no paragraph yet
    int m_noteIds = 0;
    bool m_undo = true;
    QByteArrayList m_kept;
};

// Text written as RTF, for the groups we keep in RTF form (notes, headers):
// \uN escapes with a '?' stand-in for everything outside ASCII.
namespace RtfText {
QByteArray escape(const QString& text);
// {\DESTINATION \pard\plain PARAGRAPH\par PARAGRAPH...}, e.g. "footnote", "header".
QByteArray group(const QByteArray& destination, const QStringList& paragraphs);
// The other way, roughly: the plain text of such a group (a note's), one
// string a paragraph; control words are dropped, \uN and \'hh decoded and
// destinations marked \* skipped.
QStringList paragraphs(const QByteArray& group);
} // namespace RtfText
