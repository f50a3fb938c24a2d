/*
 * Fills an empty QTextDocument piece by piece at one moving cursor, with undo off and a single
 * edit block held open from construction to the end. The methods share a flag telling whether the
 * cursor's block is still unclaimed: it is set at the start, on entering a cell and after a table,
 * and cleared once a paragraph or content goes in. A table is begun, its cells entered and filled,
 * and then ended, before the text after it can follow; finish() comes last. The RTF helpers at the
 * end turn plain text into RTF groups and back, and use none of this state.
 */
#include "richtext/package/DocumentBuilder.h"

#include "richtext/RichTextFormat.h"

#include <QTextDocument>
#include <cctype>

DocumentBuilder::DocumentBuilder(QTextDocument& doc) : m_doc(doc), m_cursor(&doc), m_pictures(doc)
{
    // The caller's setting is read before undo is switched off, as finish() puts it back.
    m_undo = m_doc.isUndoRedoEnabled();
    m_doc.setUndoRedoEnabled(false);
    m_cursor = QTextCursor(&m_doc);
    // Inside an edit block the cursor does not lay out the block after
    // each insertion to keep its column.
    m_editing = QTextCursor(&m_doc);
    m_editing.beginEditBlock();
}

// May be called more than once: the cursor is made null when the block is closed, so a later call,
// such as the one in finish(), returns without ending an edit block that is no longer open.
void DocumentBuilder::endEditing()
{
    if (m_editing.isNull())
        return;
    m_editing.endEditBlock();
    m_editing = QTextCursor();
}

void DocumentBuilder::paragraph(const QTextBlockFormat& block, const QTextCharFormat& chars)
{
    // An unclaimed block is reformatted in place; adding a block here would leave an empty line at
    // the start of the document or cell.
    if (m_fresh) {
        m_cursor.setBlockFormat(block);
        // A cell's first block carries the cell's own format (its spans) in
        // its character format: merged into, never replaced.
        m_cursor.mergeBlockCharFormat(chars);
        m_fresh = false;
    } else {
        m_cursor.insertBlock(block, chars);
    }
}

// Acts on the cursor's current block, so it is called after paragraph(). The format counts only
// for the call that creates the list; later blocks join the list as it is. A caller starts a new
// list by passing a slot that is null.
void DocumentBuilder::joinList(QTextList*& slot, const QTextListFormat& format)
{
    if (slot == nullptr)
        slot = m_cursor.createList(format);
    else
        slot->add(m_cursor.block());
}

void DocumentBuilder::text(const QString& text, const QTextCharFormat& format)
{
    // Returns before the flag is cleared, so an empty run does not claim the block.
    if (text.isEmpty())
        return;
    m_fresh = false;
    m_cursor.insertText(text, format);
}

void DocumentBuilder::picture(const RtfPicture& picture, const QTextCharFormat& around,
                              const QTextFormat& extra)
{
    QTextImageFormat format = m_pictures.makeFormat(picture);
    // Formats are laid over one another, the later winning: the surrounding text, then the
    // picture, then the extra properties.
    QTextCharFormat merged = around;
    merged.merge(format);
    // merge() takes only formats of the same type; these are bare properties.
    const QMap<int, QVariant> properties = extra.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it)
        merged.setProperty(it.key(), it.value());
    m_fresh = false;
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
}

void DocumentBuilder::formula(const QByteArray& group, const QTextCharFormat& around)
{
    // Office Math has no size of its own; the formula layer sizes it to its text.
    QTextCharFormat format = around;
    format.merge(m_pictures.makePlaceholder(0, 0));
    // Set after the merge, so nothing in the placeholder's format can replace them.
    format.setProperty(RichText::ObjectRtf, group);
    format.setProperty(RichText::ObjectKindProperty, int(RichText::ObjectKind::OfficeMath));
    m_fresh = false;
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void DocumentBuilder::footnote(const QString& mark, const QByteArray& noteGroup, bool endnote,
                               const QTextCharFormat& around)
{
    QTextCharFormat format = around;
    format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    format.setProperty(RichText::FootnoteRtf, noteGroup);
    // Footnotes and endnotes draw from one counter, so ids are unique across both kinds: a
    // footnote, an endnote and another footnote get 1, 2 and 3.
    format.setProperty(RichText::FootnoteId, ++m_noteIds);
    format.setProperty(RichText::FootnoteIsEndnote, endnote);
    format.setProperty(RichText::FootnoteNumbering, endnote ? 4 : 0);
    format.setProperty(RichText::FootnoteMark, mark);
    m_fresh = false;
    m_cursor.insertText(mark, format);
}

QTextTable* DocumentBuilder::beginTable(int rows, int columns, const QTextTableFormat& format)
{
    // Inserted at the end of a paragraph, the table follows it; only where
    // no paragraph came before (the document's or a cell's start, right
    // after another table) does Qt need an empty block in front of it.
    QTextTable* table = m_cursor.insertTable(rows, columns, format);
    return table;
}

// Each cell is to be entered once. A second call goes back to its first block and marks it
// unclaimed, so the next paragraph() would put its format over the one already there.
void DocumentBuilder::enterCell(QTextTable* table, int row, int column)
{
    m_cursor = table->cellAt(row, column).firstCursorPosition();
    m_fresh = true;
}

void DocumentBuilder::endTable(QTextTable* table)
{
    m_cursor = QTextCursor(&m_doc);
    // One past the table's last position is the block that follows it, in the body or, for a
    // nested table, in the enclosing cell. It is marked unclaimed below, so the next paragraph
    // takes it.
    m_cursor.setPosition(table->lastPosition() + 1);
    // The block after the table inherited the format of the paragraph the
    // table was put after, its list included.
    m_cursor.setBlockFormat(QTextBlockFormat());
    m_fresh = true;
}

void DocumentBuilder::keep(const QByteArray& group)
{
    m_kept.append(group);
}

void DocumentBuilder::finish()
{
    // The edit block is closed before undo comes back on, so the reading is not recorded as a
    // step. The modified flag is reset last, after everything that changes the document.
    endEditing();
    RichText::setKeptPreamble(m_doc, m_kept);
    m_doc.setUndoRedoEnabled(m_undo);
    m_doc.setModified(false);
}

namespace RtfText {

QByteArray escape(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t code = ch.unicode();
        if (code == '\\' || code == '{' || code == '}') {
            out += '\\';
            out += char(code);
        } else if (code == '\t') {
            // The space ends the control word; without it a following letter would be read as part
            // of the name.
            out += "\\tab ";
        } else if (code >= 0x20 && code < 0x7F) {
            out += char(code);
        } else if (code >= 0x20) {
            out += "\\u" + QByteArray::number(code > 32767 ? int(code) - 65536 : int(code)) + '?';
        }
    }
    return out;
}

QByteArray group(const QByteArray& destination, const QStringList& paragraphs)
{
    QByteArray out = "{\\" + destination + "\\pard\\plain ";
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // The break goes between paragraphs, not after the last: "a" and "b" for a footnote give
        // {\footnote\pard\plain a\par b}.
        if (i > 0)
            out += "\\par ";
        out += escape(paragraphs.at(i));
    }
    out += '}';
    return out;
}

QStringList paragraphs(const QByteArray& group)
{
    QStringList paragraphs{QString()};
    int depth = 0;
    // Depth of the \* group being skipped, or 0 for none; an open group has a depth of at least 1.
    // Groups nested inside do not change it, and the brace that closes that same depth ends the
    // skipping.
    int skipFrom = 0;
    bool skipChar = false;
    for (qsizetype i = 0; i < group.size(); ++i) {
        const char c = group.at(i);
        if (c == '{') {
            ++depth;
            if (i + 2 < group.size() && group.at(i + 1) == '\\' && group.at(i + 2) == '*' && !skipFrom)
                skipFrom = depth;
            continue;
        }
        if (c == '}') {
            if (skipFrom == depth)
                skipFrom = 0;
            --depth;
            continue;
        }
        if (skipFrom)
            continue;
        if (c == '\\') {
            if (i + 1 >= group.size())
                break;
            const char n = group.at(i + 1);
            if (n == '\\' || n == '{' || n == '}') {
                paragraphs.last() += QLatin1Char(n);
                ++i;
                continue;
            }
            if (n == '\'') {
                if (!skipChar && i + 3 < group.size())
                    paragraphs.last() += QChar(char16_t(group.mid(i + 2, 2).toInt(nullptr, 16)));
                skipChar = false;
                i += 3;
                continue;
            }
            qsizetype j = i + 1;
            while (j < group.size() && std::isalpha(uchar(group.at(j))))
                ++j;
            const QByteArray word = group.mid(i + 1, j - i - 1);
            qsizetype k = j;
            // A control word may carry a number, and one space after it belongs to the word and is
            // not text. In "\par b" the new paragraph therefore starts with b.
            if (k < group.size() && (group.at(k) == '-' || std::isdigit(uchar(group.at(k))))) {
                ++k;
                while (k < group.size() && std::isdigit(uchar(group.at(k))))
                    ++k;
            }
            const int param = group.mid(j, k - j).toInt();
            if (k < group.size() && group.at(k) == ' ')
                ++k;
            if (word == "par")
                paragraphs.append(QString());
            else if (word == "tab")
                paragraphs.last() += u'\t';
            else if (word == "u") {
                paragraphs.last() += QChar(char16_t(param < 0 ? param + 65536 : param));
                skipChar = true;
            }
            // Other words (\chftn, the mark, is Word's automatic one) give no text.
            i = k - 1;
            continue;
        }
        if (c == '\r' || c == '\n')
            continue;
        if (skipChar) {
            skipChar = false;
            continue;
        }
        paragraphs.last() += QLatin1Char(c);
    }
    // A closing \par would otherwise leave an empty paragraph at the end. The first string stays
    // even when empty, so callers get at least one.
    while (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();
    for (QString& p : paragraphs)
        p = p.trimmed();
    return paragraphs;
}

} // namespace RtfText
