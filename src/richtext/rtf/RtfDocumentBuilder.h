#pragma once

#include "richtext/rtf/RtfReaderState.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <climits>

class RtfColorTable;
class RtfFontTable;

// Where everything the reader finds lands: the document, laid out as a holder
// (one block per paragraph). Text comes in runs of one character state that
// are inserted when the state changes or a paragraph ends; formats are made
// once per state.
class RtfDocumentBuilder
{
public:
    RtfDocumentBuilder(QTextDocument& doc, const RtfFontTable& fonts, const RtfColorTable& colors);

    QTextCursor& cursor() { return m_cursor; }

    // The run of text not yet inserted, all in textState()'s format.
    QString& text() { return m_text; }
    const RtfCharState& textState() const { return m_textState; }
    // Text from here on is in this state: the run before it is inserted.
    void useState(const RtfCharState& state)
    {
        if (state != m_textState) {
            flushText();
            m_textState = state;
        }
    }
    void flushText();
    // The position the next character gets.
    int position() const { return m_cursor.position() + int(m_text.size()); }
    // Text with a format of its own, after the run so far.
    void insert(const QString& text, const QTextCharFormat& format);
    // Ends the current block with the paragraph's format; an empty one gets
    // its mark's character format.
    void endBlock(const RtfParaState& para, const RtfCharState& mark);
    // Ends the text of the current block without a new one (a table cell's
    // last paragraph).
    void closeBlock(const RtfParaState& para);
    // The cursor moved to a block whose format is unknown here.
    void forgetBlockState() { m_blockState.li = INT_MIN; }
    // The last block, which no paragraph mark ended, takes this format.
    void finish(const RtfParaState& last);

    QTextCharFormat charFormat(const RtfCharState& state);
    QTextBlockFormat blockFormat(const RtfParaState& state) const;

private:
    QTextCursor m_cursor;
    const RtfFontTable& m_fonts;
    const RtfColorTable& m_colors;
    QString m_text;
    RtfCharState m_textState;
    RtfParaState m_blockState; // what the cursor's current block has been given
    QHash<QByteArray, QTextCharFormat> m_formats;
    RtfCharState m_lastFormatState;
    QTextCharFormat m_lastFormat;
    bool m_haveLastFormat = false;
};
