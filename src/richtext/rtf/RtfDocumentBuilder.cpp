/*
 * Writes character runs, paragraphs and list items into a QTextDocument through one cursor. Text
 * waits in m_text and goes in as one run under m_textState, so the methods that insert text or end
 * a block flush it first; otherwise it would land after what they add. setListItem() only notes an
 * item, and applyBlockExtras() puts it on the block when that block is ended, closed or finished.
 * m_blockState holds the paragraph look last set, and character formats are cached by their state.
 */
#include "richtext/rtf/RtfDocumentBuilder.h"

#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfColorTable.h"
#include "richtext/rtf/RtfFontTable.h"

#include <QTextDocument>
#include <QTextList>

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument& doc, const RtfFontTable& fonts,
                                       const RtfColorTable& colors)
    : m_cursor(&doc), m_fonts(fonts), m_colors(colors)
{
    m_text.reserve(1024);
}

void RtfDocumentBuilder::flushText()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.truncate(0); // keeps the buffer for the next run
}

void RtfDocumentBuilder::insert(const QString& text, const QTextCharFormat& format)
{
    flushText();
    m_cursor.insertText(text, format);
}

void RtfDocumentBuilder::endBlock(const RtfParaState& para, const RtfCharState& mark)
{
    flushText();
    // insertBlock() hands the block's format on to the next one, so only a changed look has to be
    // set.
    if (!para.sameLook(m_blockState)) {
        m_cursor.setBlockFormat(blockFormat(para));
        m_blockState = para;
    }
    // An empty paragraph is as high as the font at its mark, not as the text
    // before it.
    if (m_cursor.atBlockStart())
        m_cursor.setBlockCharFormat(charFormat(mark));
    applyBlockExtras();
    m_cursor.insertBlock();
}

void RtfDocumentBuilder::closeBlock(const RtfParaState& para)
{
    flushText();
    if (!para.sameLook(m_blockState)) {
        m_cursor.setBlockFormat(blockFormat(para));
        m_blockState = para;
    }
    applyBlockExtras();
}

void RtfDocumentBuilder::finish(const RtfParaState& last)
{
    flushText();
    if (!m_blockState.sameLook(last)) {
        m_cursor.setBlockFormat(blockFormat(last));
        m_blockState = last;
    }
    applyBlockExtras();
}

// The keys sort by list, then level: an item at level 0 of list 5 drops (5, 1) and (5, 2) but
// keeps (5, 0) and (6, 0). The next deeper item then finds no list and opens a new one.
void RtfDocumentBuilder::setListItem(int list, int level, int value,
                                     const QTextListFormat& format)
{
    // Deeper levels count from their start again after this item.
    for (auto it = m_lists.lower_bound({list, level + 1});
         it != m_lists.end() && it->first.first == list;)
        it = m_lists.erase(it);
    m_item = {list, level};
    m_itemValue = value;
    m_itemFormat = format;
    m_haveItem = true;
}

// List membership, which the block format given from the paragraph's look
// does not carry (a new block inherits it from the block before, so each
// block is set every time).
void RtfDocumentBuilder::applyBlockExtras()
{
    const QTextBlock block = m_cursor.block();
    if (!m_haveItem && !block.textList())
        return;
    // This format names no list, so setting it drops a membership inherited from the block before.
    // That must come before count() below, which would otherwise include this block already.
    QTextBlockFormat format = blockFormat(m_blockState);
    m_cursor.setBlockFormat(format);
    if (!m_haveItem)
        return;
    m_haveItem = false;
    // A list lives as long as it has items; the document deletes it after.
    QPointer<QTextList>& list = m_lists[m_item];
    // A list that starts at 1 and has 2 items takes the value 3; a jump to 7, or another prefix or
    // suffix, opens a new list starting at the item's value.
    if (!list || ListLabel::startAt(list->format()) + list->count() != m_itemValue ||
        list->format().numberPrefix() != m_itemFormat.numberPrefix() ||
        list->format().numberSuffix() != m_itemFormat.numberSuffix()) {
        m_itemFormat.setProperty(RichText::ListStartAt, m_itemValue);
        list = m_cursor.createList(m_itemFormat);
    }
    // The list indents its items by its own step per level; the paragraph's
    // indent is what is left of the file's.
    const qreal step = m_cursor.document()->indentWidth() * m_itemFormat.indent();
    // With an indentWidth of 40 and an indent of 2, a margin of 100 leaves 20 and one of 60 leaves
    // 0.
    format.setLeftMargin(qMax<qreal>(0, format.leftMargin() - step));
    // Without the index, setting this format would take the block out of the list again.
    format.setObjectIndex(list->objectIndex());
    m_cursor.setBlockFormat(format);
}

QTextCharFormat RtfDocumentBuilder::charFormat(const RtfCharState& s)
{
    if (m_haveLastFormat && s == m_lastFormatState)
        return m_lastFormat;
    // The raw bytes of the state are the key, so RtfCharState must hold plain values only; a
    // pointer in it would be compared by address. A cached format keeps the font name and colours
    // found at its first use, so entries added to those tables later do not reach it.
    const QByteArray key(reinterpret_cast<const char*>(&s), sizeof s);
    auto it = m_formats.constFind(key);
    if (it == m_formats.constEnd()) {
        QTextCharFormat f;
        const RtfFont* font = m_fonts.find(s.font);
        if (font && !font->name.isEmpty())
            f.setFontFamilies(QStringList{font->name});
        f.setFontPointSize(s.halfPoints / 2.0);
        if (s.bold)
            f.setFontWeight(QFont::Bold);
        if (s.italic)
            f.setFontItalic(true);
        if (s.underline != QTextCharFormat::NoUnderline)
            f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(s.underline));
        if (s.strike)
            f.setFontStrikeOut(true);
        if (s.valign == RtfVAlign::Super)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.valign == RtfVAlign::Sub)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        const QColor fg = m_colors.color(s.foreground);
        if (fg.isValid())
            f.setForeground(fg);
        QColor bg = m_colors.color(s.highlight);
        if (!bg.isValid())
            bg = m_colors.color(s.background);
        if (bg.isValid())
            f.setBackground(bg);
        it = m_formats.insert(key, f);
    }
    m_lastFormatState = s;
    m_lastFormat = *it;
    m_haveLastFormat = true;
    return m_lastFormat;
}

QTextBlockFormat RtfDocumentBuilder::blockFormat(const RtfParaState& p) const
{
    QTextBlockFormat f;
    switch (p.align) {
    case RtfAlign::Left:
        break;
    case RtfAlign::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case RtfAlign::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case RtfAlign::Justify:
        f.setAlignment(Qt::AlignJustify);
        break;
    }
    const double unit = RichText::twipsPerPixel;
    if (p.li)
        f.setLeftMargin(p.li / unit);
    if (p.ri)
        f.setRightMargin(p.ri / unit);
    if (p.fi)
        f.setTextIndent(p.fi / unit);
    if (p.sb)
        f.setTopMargin(p.sb / unit);
    if (p.sa)
        f.setBottomMargin(p.sa / unit);
    if (p.sl != 0) {
        // With slmult, 240 is one line, so 360 gives 150 percent. Otherwise a positive sl is the
        // least height and a negative one the exact height.
        if (p.slmult)
            f.setLineHeight(qAbs(p.sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(p.sl / unit, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.sl / unit, QTextBlockFormat::FixedHeight);
    }
    return f;
}
