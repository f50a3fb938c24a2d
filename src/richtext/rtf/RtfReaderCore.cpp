/*
 * Drives the whole read: run pulls tokens and sends each to a handler, which acts on body text
 * itself or passes the token to the destination that owns the group. State that ends with a group
 * lives in a stack of RtfGroup copies, so popping restores it. State that runs across tokens lives
 * in members: pending double-byte bytes, a waiting high surrogate, the count of fallback
 * characters to skip and m_paraHasContent. Decoded text reaches the builder in order because
 * flushMultiByte runs before anything that must follow the pending bytes.
 */
#include "richtext/rtf/RtfReaderCore.h"

#include "richtext/rtf/RtfReader.h"

#include <QTextBlock>
#include <QTextDocument>

using Token = RtfTokenizer::Token;
using TokenType = RtfTokenizer::Type;
using W = RtfWord;

// A destination that does not override this has its words treated as body words, which is why
// bodyWord and paraWord test the group's dest themselves.
void RtfDestination::word(RtfGroup&, RtfWord w, const RtfTokenizer::Token& token)
{
    m_core.bodyWord(w, token);
}

RtfReaderCore::RtfReaderCore(const QByteArray& rtf, QTextDocument& doc)
    : m_data(rtf), m_fonts(*this), m_colors(*this), m_pictures(*this, doc), m_lists(*this),
      m_shapes(*this), m_fields(*this), m_kept(*this), m_objects(*this),
      m_builder(doc, m_fonts, m_colors),
      m_tables(*this, m_builder, m_colors), m_destinations{&m_fonts, &m_colors,  &m_pictures,
                                                           &m_lists, &m_shapes,  &m_fields,
                                                           &m_kept,  &m_objects, &m_tables}
{
    // Body text and skipped groups are the core's own.
    m_owner[size_t(RtfDest::FontTable)] = &m_fonts;
    // Text, Skip and Upr get no owner here, so handlers test for them before they call through
    // owner().
    m_owner[size_t(RtfDest::ColorTable)] = &m_colors;
    for (RtfDest d : {RtfDest::ListTable, RtfDest::LevelText, RtfDest::Overrides, RtfDest::ListText,
                      RtfDest::Pn, RtfDest::PnText})
        m_owner[size_t(d)] = &m_lists;
    m_owner[size_t(RtfDest::Pict)] = &m_pictures;
    for (RtfDest d : {RtfDest::Object, RtfDest::ObjClass, RtfDest::Result})
        m_owner[size_t(d)] = &m_objects;
    m_owner[size_t(RtfDest::FieldInst)] = &m_fields;
    for (RtfDest d : {RtfDest::ShapeInst, RtfDest::ShapeName, RtfDest::ShapeValue})
        m_owner[size_t(d)] = &m_shapes;
}

void RtfReaderCore::run()
{
    m_stack.reserve(64);
    // This bottom entry lies below the outermost brace group, so top() is valid even before the
    // first brace. The document's own group is therefore at depth 2.
    m_stack.push_back(RtfGroup{});
    QTextCursor& cursor = m_builder.cursor();
    cursor.beginEditBlock();

    RtfTokenizer tokenizer(m_data.constData(), m_data.size());
    m_tokenizer = &tokenizer;
    while (!m_done) {
        const Token token = tokenizer.next();
        // The star lasts for one token. It is cleared before the dispatch, so that a \* handled by
        // symbol below sets it for the next token, and only a word gets the saved value back.
        const bool star = m_star;
        m_star = false;
        // \* marks the destination a group opens with; elsewhere it marks
        // nothing, and the word after it is read (or ignored) as any other.
        const bool groupStart = m_groupStart;
        m_groupStart = token.type == TokenType::GroupOpen;
        if (token.type == TokenType::Symbol && token.symbol == '*' && !groupStart)
            continue;
        switch (token.type) {
        case TokenType::End:
            m_done = true;
            break;
        case TokenType::GroupOpen:
            openGroup(tokenizer.offset() - 1);
            break;
        case TokenType::GroupClose:
            closeGroup(tokenizer.offset());
            break;
        case TokenType::Word:
            m_star = star;
            word(token);
            m_star = false;
            break;
        case TokenType::Symbol:
            symbol(token.symbol);
            break;
        case TokenType::Hex:
            hexByte(token.byte);
            break;
        case TokenType::Text:
            bytes(token.text, token.textLength);
            break;
        case TokenType::Binary:
            m_skipChars = 0;
            if (top().dest == RtfDest::Pict)
                m_pictures.binary(token.text, token.textLength);
            break;
        }
    }

    // A truncated file: close what is open so that pictures and objects are kept.
    while (m_stack.size() > 1)
        closeGroup(m_data.size());
    flushMultiByte();
    // A last paragraph without \par may still have text or an unwritten list label, and must be
    // put in its cell or outside the table before the builder finishes.
    if (m_lists.hasListText() || !m_builder.text().isEmpty())
        beginContent();
    // The document's group has usually been popped by now and top() is the blank bottom entry, so
    // the paragraph format saved by closeGroup is used.
    const RtfParaState& last = m_documentPara ? *m_documentPara : top().para;
    if (m_lists.takeItem(m_listItem))
        m_builder.setListItem(m_listItem.list, m_listItem.level, m_listItem.value,
                              m_listItem.format);
    m_tables.leave();
    m_builder.finish(last);
    cursor.endEditBlock();
    m_kept.finish(*cursor.document());
    // Last: the builder's final block format would replace a break on it.
    m_sections.finish(*cursor.document());
}

void RtfReaderCore::openGroup(qsizetype start)
{
    // Pending bytes belong to the group they were read in, so they are flushed before the stack
    // changes, here and in closeGroup.
    flushMultiByte();
    m_skipChars = 0;
    // Past the limit braces are only counted. With the stack full, "{{" makes m_overflow 2, and
    // the next two "}" bring it back to 0 before a real group is popped.
    if (m_stack.size() >= size_t(RtfReader::maxDepth)) {
        ++m_overflow;
        return;
    }
    // The new group starts as a copy of its parent, dest included; whatever it changes is undone
    // by the pop.
    m_stack.push_back(m_stack.back());
    top().start = start;
}

void RtfReaderCore::closeGroup(qsizetype end)
{
    flushMultiByte();
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // The bottom entry is never popped, so a stray "}" cannot leave top() without a group.
    if (m_stack.size() <= 1)
        return;
    const size_t depth = m_stack.size();
    // closing runs while the group is still on the stack, so a destination can read its state and
    // its parent. closed runs after the pop, when the parent is on top again.
    for (RtfDestination* d : m_destinations)
        d->closing(depth);
    if (depth == 2)
        m_documentPara = top().para;
    m_stack.pop_back();
    for (RtfDestination* d : m_destinations)
        d->closed(depth, end);
    // The outermost "}" ends the read; whatever follows it is ignored.
    if (m_stack.size() == 1)
        m_done = true;
}

void RtfReaderCore::word(const Token& token)
{
    RtfGroup& g = top();
    if (g.dest == RtfDest::Skip) {
        m_kept.skippedWord(token);
        return;
    }
    const W w = lookupRtfWord(token.name, token.nameLength);
    // This comes before the dispatch, so a starred word missing from the list skips its group even
    // if it is known without the star, as \pict is.
    if (m_star) {
        // \* marks a group that may be skipped unless we know what it is.
        switch (w) {
        case W::Container:
        case W::Objclass:
        case W::Objdata:
        case W::Ud:
        case W::Fldinst:
        case W::Listtable:
        case W::Listoverridetable:
        case W::Footnote:
        case W::Mmath:
        case W::Mmathpict:
        case W::Kept:
        case W::HeaderFooter:
        case W::Pn:
        case W::Pntxta:
        case W::Pntxtb:
        case W::Shpinst:
        case W::Nesttableprops:
        case W::Skip:
            break;
        default:
            g.dest = RtfDest::Skip;
            return;
        }
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    if (g.dest == RtfDest::Text) {
        bodyWord(w, token);
    } else if (g.dest == RtfDest::Upr) {
        if (w == W::Ud)
            g.dest = RtfDest::Text;
    } else {
        owner(g.dest)->word(g, w, token);
    }
}

void RtfReaderCore::bodyWord(W w, const Token& token)
{
    RtfGroup& g = top();
    const int param = token.param;
    // Words such as \brdrw also describe table cells, so an open page border is asked first; what
    // it does not take goes on to the switch.
    if (m_sections.inPageBorder() && g.dest == RtfDest::Text && m_sections.borderWord(token))
        return;
    switch (w) {
    case W::Unknown:
        return;
    case W::Ansi:
        m_docCodepage = 1252;
        return;
    case W::Mac:
        m_docCodepage = 10000;
        return;
    case W::Pc:
        m_docCodepage = 437;
        return;
    case W::Pca:
        m_docCodepage = 850;
        return;
    case W::Ansicpg:
        if (token.hasParam && param > 0)
            m_docCodepage = param;
        // The code page of a font is looked up with the document's as an argument, so the cached
        // table may no longer fit. kNoFont makes decodeBytes look it up again.
        m_tableFont = kNoFont;
        return;
    case W::Deff:
        m_deff = param;
        g.ch.font = param;
        return;
    case W::Uc:
        g.uc = quint8(qBound(0, param, 10));
        return;
    case W::U:
        unicode(param);
        return;
    case W::Ftnnar:
    case W::Ftnnalc:
    case W::Ftnnauc:
    case W::Ftnnrlc:
    case W::Ftnnruc:
    case W::Aftnnar:
    case W::Aftnnalc:
    case W::Aftnnauc:
    case W::Aftnnrlc:
    case W::Aftnnruc:
    case W::Footnote:
    case W::Chftn:
    case W::Kept:
    case W::HeaderFooter:
        m_kept.open(g, w);
        return;
    case W::SectionWord:
    case W::PageWord:
        if (g.dest == RtfDest::Text)
            w == W::PageWord ? m_sections.pageWord(token) : m_sections.word(token);
        return;
    case W::Fonttbl:
        m_fonts.begin(g);
        return;
    case W::Colortbl:
        m_colors.begin(g);
        return;
    case W::Listtable:
    case W::Listoverridetable:
    case W::Pn:
    case W::Pntxta:
    case W::Pntxtb:
    case W::Listtext:
    case W::Pntext:
        m_lists.open(g, w);
        return;
    case W::Shp:
    case W::Shpinst:
    case W::Shprslt:
        m_shapes.open(g, w);
        return;
    case W::Sn:
    case W::Sv:
        return;
    case W::Skip:
    case W::Nonshppict:
        g.dest = RtfDest::Skip;
        return;
    case W::Field:
    case W::Fldinst:
        m_fields.open(g, w);
        return;
    case W::Upr:
        g.dest = RtfDest::Upr;
        return;
    case W::Container:
        // A container leaves dest as it is, so its content is read like that of the group around
        // it.
        return;
    case W::Mmath:
    case W::Mmathpict:
    case W::Object:
    case W::Objclass:
    case W::Objdata:
    case W::Result:
    case W::Objw:
    case W::Objh:
        m_objects.open(g, w, token);
        return;
    case W::Pict:
        m_pictures.begin(g);
        return;
    case W::Trowd:
    case W::Cellx:
    case W::Nesttableprops:
    case W::Trql:
    case W::Trqc:
    case W::Trqr:
    case W::Trleft:
    case W::Trgaph:
    case W::Clmgf:
    case W::Clmrg:
    case W::Clvmgf:
    case W::Clvmrg:
    case W::Clcbpat:
    case W::Clbrdrt:
    case W::Clbrdrl:
    case W::Clbrdrb:
    case W::Clbrdrr:
    case W::Brdrs:
    case W::Brdrnone:
    case W::Brdrw:
    case W::Brdrcf:
        if (g.dest == RtfDest::Text)
            m_tables.definitionWord(g, w, token);
        return;
    default:
        break;
    }
    // abandon has to run first, because paraWord looks at the group's dest afresh to decide
    // whether the word acts on body text.
    if (g.dest == RtfDest::Object && (w == W::Par || w == W::Cell || w == W::Row))
        m_objects.abandon();
    // The first function that knows the word takes it; paraWord gets only what is neither a
    // character nor a paragraph property.
    if (applyCharWord(g.ch, w, token, m_deff) || applyParaWord(g.para, w, token))
        return;
    paraWord(w, token);
}

// Words that act on body text: paragraph and cell ends, special characters.
void RtfReaderCore::paraWord(W w, const Token&)
{
    RtfGroup& g = top();
    RtfParaState& para = g.para;
    const bool body = g.dest == RtfDest::Text;
    switch (w) {
    case W::Par:
        if (!body)
            break;
        if (m_shapes.inTextBox()) {
            // A text box's paragraphs run together in the paragraph it is in.
            if (hasListNumber())
                beginContent();
            appendChar(u' ');
            // Cleared although the block goes on, so that the next paragraph in the box fetches
            // its own label.
            m_paraHasContent = false;
        } else {
            endParagraph();
        }
        break;
    case W::Sect:
    case W::Page:
        // Section and page breaks end a paragraph that has text, and add no empty line.
        flushMultiByte();
        if (body && !m_shapes.inTextBox() && (m_paraHasContent || !m_builder.text().isEmpty()))
            endParagraph();
        if (w == W::Sect && body && !m_shapes.inTextBox())
            sectionBreak();
        break;
    case W::Cell:
        // A cell mark outside any table row separates nothing. \cell and
        // \nestcell both end the cell of the paragraph's depth.
        if (!body || !para.intbl)
            break;
        flushMultiByte();
        if (hasListNumber())
            beginContent();
        // A cell's last paragraph may be a list item as any other.
        m_builder.flushText();
        // The list mark goes to the builder before endCell finishes the cell's paragraph.
        markListItem();
        m_lists.paragraphEnded();
        m_tables.endCell(para);
        m_paraHasContent = false;
        break;
    case W::Row:
    case W::Nestrow:
        if (!body || m_shapes.inTextBox())
            break;
        flushMultiByte();
        if (m_tables.active()) {
            w == W::Row ? m_tables.endRow() : m_tables.endNestedRow();
            m_paraHasContent = false;
        } else if (w == W::Row) {
            // Without an active table a stray \row still ends the paragraph, while a stray
            // \nestrow does nothing.
            endParagraph();
        }
        break;
    case W::Line:
        // U+2028 breaks the line inside a block; a newline would not keep the paragraph in one
        // piece.
        appendChar(0x2028);
        break;
    case W::Tab:
        appendChar(u'\t');
        break;
    case W::Emdash:
        appendChar(0x2014);
        break;
    case W::Endash:
        appendChar(0x2013);
        break;
    case W::Bullet:
        appendChar(0x2022);
        break;
    case W::Lquote:
        appendChar(0x2018);
        break;
    case W::Rquote:
        appendChar(0x2019);
        break;
    case W::Ldblquote:
        appendChar(0x201C);
        break;
    case W::Rdblquote:
        appendChar(0x201D);
        break;
    case W::Emspace:
        appendChar(0x2003);
        break;
    case W::Enspace:
        appendChar(0x2002);
        break;
    case W::Qmspace:
        appendChar(0x2005);
        break;
    case W::Zwj:
        appendChar(0x200D);
        break;
    case W::Zwnj:
        appendChar(0x200C);
        break;
    case W::Ltrmark:
        appendChar(0x200E);
        break;
    case W::Rtlmark:
        appendChar(0x200F);
        break;
    default:
        break;
    }
}

void RtfReaderCore::symbol(char c)
{
    RtfGroup& g = top();
    if (c == '*') {
        m_star = true;
        return;
    }
    if (g.dest == RtfDest::Skip)
        return;
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    // A destination that returns false has the symbol treated as in body text; the resulting
    // character then comes back to it through appendText.
    if (g.dest == RtfDest::Upr || (g.dest != RtfDest::Text && owner(g.dest)->symbol(g, c)))
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}':
        appendChar(char16_t(c));
        break;
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '\n':
    case '\r': {
        // A backslash before a line end means \par.
        Token par;
        par.type = TokenType::Word;
        if (g.dest == RtfDest::Object)
            m_objects.abandon();
        paraWord(W::Par, par);
        break;
    }
    case '\t':
        appendChar(u'\t');
        break;
    default:
        break;
    }
}

void RtfReaderCore::hexByte(uchar byte)
{
    RtfGroup& g = top();
    // Most of a Cyrillic file is \'hh letters in the middle of a run.
    if (g.dest == RtfDest::Text && m_table && m_tableFont == g.ch.font && m_skipChars == 0 &&
        !m_highSurrogate && m_paraHasContent && m_multiByte.isEmpty() &&
        g.ch == m_builder.textState()) {
        // The table fits the font, nothing is pending and the run's format is unchanged, so the
        // character can go straight to the builder. A new kind of pending state must be added to
        // the condition above as well as to decodeBytes.
        if (byte >= 0x20)
            m_builder.text().append((*m_table)[byte]);
        return;
    }
    if (g.dest == RtfDest::Skip || g.dest == RtfDest::Upr)
        return;
    if (g.dest != RtfDest::Text && owner(g.dest)->hexByte(g, byte))
        return;
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    const char c = char(byte);
    // raw stays false: the second byte of an escaped pair comes as a token of its own, and
    // m_multiByte holds the first until then.
    decodeBytes(&c, 1);
}

void RtfReaderCore::bytes(const char* data, qsizetype size)
{
    RtfGroup& g = top();
    if (g.dest == RtfDest::Skip || g.dest == RtfDest::Upr)
        return;
    if (g.dest != RtfDest::Text && owner(g.dest)->bytes(g, data, size))
        return;
    if (m_skipChars > 0) {
        // A double-byte character counts as one fallback character.
        const int codepage = m_fonts.codepageOf(top().ch.font, m_docCodepage);
        // With one character to skip in code page 932, the bytes 82 A0 62 lose the first two and
        // leave "b".
        while (size > 0 && m_skipChars > 0) {
            --m_skipChars;
            if (RtfCodepages::isLeadByte(codepage, uchar(*data))) {
                // The second byte was not in this token, so it is taken from the tokenizer and
                // dropped with the first; otherwise it would be read as RTF syntax.
                if (size == 1) {
                    m_tokenizer->takeRawByte();
                    return;
                }
                ++data, --size;
            }
            ++data, --size;
        }
    }
    if (size > 0)
        decodeBytes(data, size, true);
}

void RtfReaderCore::unicode(int value)
{
    RtfGroup& g = top();
    m_skipChars = g.uc;
    // The parameter is a signed 16-bit number: -4064 becomes 61472, which is 0xF020, the start of
    // the range that symbol fonts use.
    char16_t ch = char16_t(value < 0 ? value + 65536 : value);
    if (ch >= 0xF020 && ch <= 0xF0FF &&
        m_fonts.codepageOf(g.ch.font, m_docCodepage) == RtfCodepages::symbol)
        ch = RtfCodepages::symbolToUnicode(ch);
    if (g.dest == RtfDest::Object)
        m_objects.unicodeInShell(ch);
    flushMultiByte();
    // A character beyond U+FFFF comes as two \u; half a pair is no character.
    if (QChar::isLowSurrogate(ch) && m_highSurrogate) {
        const QChar pair[2] = {QChar(m_highSurrogate), QChar(ch)};
        m_highSurrogate = 0;
        appendText(pair, 2);
        return;
    }
    if (QChar::isSurrogate(ch)) {
        if (m_highSurrogate)
            appendChar(u'?');
        if (QChar::isHighSurrogate(ch))
            m_highSurrogate = ch;
        else
            appendChar(u'?');
        return;
    }
    appendChar(ch);
}

void RtfReaderCore::decodeBytes(const char* data, qsizetype size, bool raw)
{
    const RtfGroup& g = top();
    // The table is cached for the last font used. A null table means a multi-byte code page, whose
    // bytes are collected instead of looked up one by one.
    if (m_tableFont != g.ch.font) {
        m_tableFont = g.ch.font;
        m_codepage = m_fonts.codepageOf(g.ch.font, m_docCodepage);
        m_table = RtfCodepages::isMultiByte(m_codepage) ? nullptr : &m_codepages.get(m_codepage);
    }
    if (!m_table) {
        // Bytes collected under another code page must be decoded with that one before new ones
        // join them.
        if (m_multiByteCodepage != m_codepage)
            flushMultiByte();
        m_multiByteCodepage = m_codepage;
        m_multiByte.append(data, size);
        if (raw) {
            // Old writers put double-byte text in unescaped; a second byte that
            // is a backslash or brace ended the run too early.
            qsizetype i = 0;
            while (i < size)
                i += RtfCodepages::isLeadByte(m_codepage, uchar(data[i])) ? 2 : 1;
            // The walk steps over whole characters, so ending beyond size means that the last byte
            // lacks its partner: a lone lead byte takes i to 2 with size 1.
            if (i > size) {
                if (const char* trail = m_tokenizer->takeRawByte())
                    m_multiByte.append(*trail);
            }
        }
        // Nothing is decoded yet, so that a pair split over two tokens comes together;
        // flushMultiByte does it later.
        return;
    }
    flushMultiByte();
    const auto& table = *m_table;
    if (g.dest != RtfDest::Text || g.ch != m_builder.textState() || !m_paraHasContent ||
        m_highSurrogate) {
        // The slow path sorts out runs, lists and cells; plain text comes next.
        QString chars;
        chars.reserve(size);
        for (qsizetype i = 0; i < size; ++i) {
            const uchar b = uchar(data[i]);
            if (b >= 0x20 || b == '\t')
                chars += table[b];
        }
        appendText(chars.constData(), chars.size());
        return;
    }
    QString& text = m_builder.text();
    const qsizetype old = text.size();
    // Room is made for every byte, then cut back to what was kept: "a", a control byte and "b"
    // grow the text by 3 and leave 2.
    text.resize(old + size);
    QChar* out = text.data() + old;
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = uchar(data[i]);
        // Control characters in the text are line noise of old writers; a tab is a tab.
        if (b < 0x20 && b != '\t')
            continue;
        out[n++] = table[b];
    }
    text.resize(old + n);
}

void RtfReaderCore::appendText(const QChar* chars, qsizetype count)
{
    if (m_highSurrogate) {
        // Cleared first, because appendChar comes back into this method and would otherwise call
        // itself without end.
        m_highSurrogate = 0;
        appendChar(u'?');
    }
    RtfGroup& g = top();
    if (g.dest != RtfDest::Text) {
        // Text for a dest without an owner is dropped.
        if (RtfDestination* d = owner(g.dest))
            d->characters(g, chars, count);
        return;
    }
    // beginContent may write a list label in a format of its own, so the run's format is set after
    // it.
    beginContent();
    m_builder.useState(g.ch);
    m_builder.text().append(chars, count);
}

void RtfReaderCore::appendChar(char32_t ch)
{
    if (ch < 0x20 && ch != u'\t')
        return;
    // A paragraph separator inside the text would split the block.
    if (ch == 0x2029)
        ch = 0x2028;
    // One UTF-16 unit is all this can append; surrogate pairs go to appendText directly.
    const QChar c(char16_t(ch & 0xFFFF));
    flushMultiByte();
    appendText(&c, 1);
}

void RtfReaderCore::flushMultiByte()
{
    if (m_multiByte.isEmpty())
        return;
    QString text = RtfCodepages::decodeMultiByte(m_multiByteCodepage, m_multiByte);
    // Emptied before appendText, which can lead back here through appendChar and would then add
    // the same bytes twice.
    m_multiByte.clear();
    // Line ends in the file are not text; the single-byte path drops them with the other control
    // characters.
    text.remove(QChar(u'\r'));
    text.remove(QChar(u'\n'));
    appendText(text.constData(), text.size());
}

void RtfReaderCore::beginContent()
{
    if (m_paraHasContent)
        return;
    // Set before the rest, so that a nested call returns at once and does not start the paragraph
    // twice.
    m_paraHasContent = true;
    // The paragraph is placed at its first content, not earlier, because \intbl may come at any
    // point before the text.
    placeParagraph();
    RtfCharState state;
    const QString number = m_lists.takeNumber(top().para, asListItem(), top().ch, state);
    if (number.isEmpty())
        return;
    m_builder.useState(state);
    m_builder.text() += number;
}

void RtfReaderCore::endParagraph()
{
    flushMultiByte();
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendChar(u'?');
    }
    // An empty paragraph never went through beginContent, so it is placed here.
    placeParagraph();
    if (hasListNumber())
        beginContent();
    // The order counts: text first, then the list mark, and endBlock last, since it closes the
    // paragraph that both belong to.
    m_builder.flushText();
    m_paraHasContent = false;
    markListItem();
    m_lists.paragraphEnded();
    m_builder.endBlock(top().para, top().ch);
}

void RtfReaderCore::placeParagraph()
{
    // intbl is used as the nesting depth of the cell; zero means the paragraph stands outside any
    // table.
    if (top().para.intbl)
        m_tables.enterCell(top().para.intbl);
    else
        m_tables.leave();
}

void RtfReaderCore::sectionBreak()
{
    // Inside a row a section cannot end; after one, it ends with the row.
    if (m_tables.active()) {
        if (!m_tables.inRow())
            m_tables.sectionBreakAfterRow(m_sections);
        return;
    }
    // The paragraph has already been ended, so the section's last block is the one before the
    // cursor; -1 means there is none.
    const QTextBlock previous = m_builder.cursor().block().previous();
    m_sections.sectionBreak(previous.isValid() ? previous.position() : -1);
}

void RtfReaderCore::insertObjectChar(const QTextImageFormat& format)
{
    // U+FFFC is the character Qt draws an inline image in place of.
    insertRun(QString(QChar::ObjectReplacementCharacter), format);
}

void RtfReaderCore::insertRun(const QString& text, const QTextCharFormat& format,
                              const RtfCharState* state)
{
    flushMultiByte();
    beginContent();
    QTextCharFormat merged = m_builder.charFormat(state ? *state : top().ch);
    // The surrounding text's format is the base, and the given format wins where both set a
    // property.
    merged.merge(format);
    m_builder.insert(text, merged);
}

void RtfReaderCore::separateTextBox()
{
    flushMultiByte();
    const QString& text = m_builder.text();
    // An empty buffer does not mean an empty paragraph, as its text may have been flushed already;
    // then m_paraHasContent decides whether a space is needed.
    if (!text.isEmpty() ? !text.back().isSpace() : m_paraHasContent)
        appendChar(u' ');
}

bool RtfReaderCore::asListItem()
{
    // A text box's paragraphs run together in one block: their labels stay
    // text there. A cell's paragraphs are blocks of their own, and lists.
    return !m_shapes.inTextBox();
}

void RtfReaderCore::markListItem()
{
    // takeItem fills m_listItem only for this call's use; when it returns false, the block gets no
    // list mark.
    if (m_lists.takeItem(m_listItem))
        m_builder.setListItem(m_listItem.list, m_listItem.level, m_listItem.value,
                              m_listItem.format);
}
