#pragma once

#include "richtext/rtf/RtfReaderState.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <climits>
#include <QPointer>
#include <QTextList>
#include <QTextListFormat>
#include <map>
#include <utility>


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

    // The block being read is an item of the list numbered `list` (any
    // number that tells lists apart) at level 0..8, with the level's look;
    // a block without this call is no list item. An item restarts the
    // counting of the deeper levels of its list, as Word counts; an item
    // whose number is not the next of its list's run begins a new run.
    void setListItem(int list, int level, int value, const QTextListFormat& format);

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

    void applyBlockExtras();
    std::map<std::pair<int, int>, QPointer<QTextList>> m_lists; // by list and level
    // The list and level of the block being read, and the level's look.
    std::pair<int, int> m_item;
    int m_itemValue = 1;
    QTextListFormat m_itemFormat;
    bool m_haveItem = false;
};
