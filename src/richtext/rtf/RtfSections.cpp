/*
 * Collects section words and groups while the body is read, then stores them on the finished
 * document. Until the first break is added, words gather in m_firstWords; after that they go to
 * the last entry of m_sections, so a break must be added before the words that describe its
 * section. finish() turns each recorded position or table row into a block and puts the entries on
 * its format, where written() later finds them.
 */
#include "richtext/rtf/RtfSections.h"

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfTableRows.h"
#include "richtext/rtf/RtfWriterSupport.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstring>

namespace {
// A hostile file gets no more than these: sections, kept header and footer
// groups, and bytes of words per section (\sectd starts them afresh, so a
// real section never comes near).
constexpr size_t kMaxSections = 4096;
constexpr int kMaxGroups = 1024;
constexpr qsizetype kMaxWordBytes = 16 * 1024;

// Rebuilds the word without a trailing space, so runs can be joined directly: \cols with 2 becomes
// "\cols2". The 12 spare bytes hold the backslash and the longest int, 11 characters with its
// sign.
QByteArray wordText(const RtfTokenizer::Token& token)
{
    QByteArray text;
    text.reserve(token.nameLength + 12);
    text += '\\';
    text.append(token.name, token.nameLength);
    if (token.hasParam)
        text += QByteArray::number(token.param);
    return text;
}

bool startsWith(const RtfTokenizer::Token& token, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    return size_t(token.nameLength) >= n && std::memcmp(token.name, prefix, n) == 0;
}

// A run of words the reader made: no group and no text in it.
bool isWords(const QByteArray& entry)
{
    return entry.startsWith('\\') && !entry.contains('{') && !entry.contains('}') &&
           !entry.contains(' ');
}
} // namespace

void RtfSections::word(const RtfTokenizer::Token& token)
{
    // Seven characters means the prefix plus one side letter, as in \pgbrdrt. Any other section
    // word ends the border description.
    m_pageBorder = startsWith(token, "pgbrdr") && token.nameLength == 7;
    const bool reset = token.nameLength == 5 && std::memcmp(token.name, "sectd", 5) == 0;
    if (m_sections.empty()) {
        if (reset)
            m_firstWords.clear();
        if (m_firstWords.size() < kMaxWordBytes)
            m_firstWords += wordText(token);
        return;
    }
    Section& section = m_sections.back();
    // Only a trailing run of words is discarded. A "\sect" marker or a group stays, and \sectd
    // then opens a new entry behind it.
    if (reset && !section.entries.isEmpty() && section.entries.back() != "\\sect" &&
        !section.entries.back().startsWith('{')) {
        section.size -= section.entries.back().size();
        section.entries.removeLast();
    }
    append(wordText(token), false);
}

void RtfSections::pageWord(const RtfTokenizer::Token& token)
{
    // Page words have their own buffer because \sectd clears m_firstWords.
    m_pageBorder = false;
    if (m_pageWords.size() < kMaxWordBytes)
        m_pageWords += wordText(token);
}

bool RtfSections::borderWord(const RtfTokenizer::Token& token)
{
    // The first word outside these prefixes closes the border and is left to the caller.
    if (!startsWith(token, "brdr") && !startsWith(token, "brsp")) {
        m_pageBorder = false;
        return false;
    }
    if (m_sections.empty()) {
        if (m_firstWords.size() < kMaxWordBytes)
            m_firstWords += wordText(token);
    } else {
        append(wordText(token), false);
    }
    return true;
}

void RtfSections::append(const QByteArray& bytes, bool group)
{
    Section& section = m_sections.back();
    if (!group && section.size >= kMaxWordBytes)
        return;
    section.size += bytes.size();
    QByteArrayList& entries = section.entries;
    // Neighbouring words share one entry, such as "\sectd\cols2". Groups and "\sect" markers stay
    // separate, since written() and word() tell entries apart by their content.
    if (!group && !entries.isEmpty() && entries.back() != "\\sect" &&
        !entries.back().startsWith('{'))
        entries.back() += bytes;
    else
        entries.append(bytes);
}

void RtfSections::sectionBreak(int blockPosition)
{
    m_pageBorder = false;
    if (blockPosition >= 0)
        add(Section{blockPosition, nullptr, -1, {}, 0});
}

void RtfSections::sectionBreakAfterRow(QTextTable* table, int row)
{
    m_pageBorder = false;
    add(Section{-1, table, row, {}, 0});
}

void RtfSections::add(Section section)
{
    if (!m_sections.empty()) {
        Section& last = m_sections.back();
        // A block format holds one entry list, so a second break at the same place becomes a
        // "\sect" marker in that list, and the words after it follow the marker.
        if (last.block == section.block && last.table == section.table && last.row == section.row) {
            // Sections with no paragraph of their own: all after the one block.
            last.entries.append("\\sect");
            return;
        }
    }
    // Past the limit the break is dropped, and later words join the last section kept.
    if (m_sections.size() < kMaxSections)
        m_sections.push_back(std::move(section));
}

bool RtfSections::takeGroup(const QByteArray& group)
{
    if (m_sections.empty())
        return false;
    // A group over the limit is dropped but still reported as taken, so the caller does not treat
    // it as the first section's.
    if (m_groups < kMaxGroups) {
        ++m_groups;
        append(group, true);
    }
    return true;
}

void RtfSections::finish(QTextDocument& doc)
{
    if (!m_pageWords.isEmpty() || !m_firstWords.isEmpty())
        RichText::setFirstSectionWords(doc, m_pageWords + m_firstWords);
    int id = 0;
    for (const Section& section : m_sections) {
        QTextBlock block;
        if (section.row >= 0) {
            // The QPointer is null if the table was deleted, and the row may no longer exist.
            if (!section.table || section.row >= section.table->rows())
                continue;
            block = doc.findBlock(RtfTableRows::rowEnd(*section.table, section.row));
        } else {
            block = doc.findBlock(section.block);
            // findBlock() returns the block containing the position; a different start means the
            // recorded paragraph is no longer there.
            if (block.position() != section.block)
                continue;
        }
        if (!block.isValid())
            continue;
        QTextBlockFormat format;
        format.setProperty(RichText::SectionBreak, QVariant::fromValue(section.entries));
        // Skipped sections use up no id, so the ids run from 1 without gaps.
        format.setProperty(RichText::SectionId, ++id);
        QTextCursor(block).mergeBlockFormat(format);
    }
}

QByteArray RtfSections::written(const QTextBlock& block)
{
    QByteArray out;
    const QByteArrayList entries =
        block.blockFormat().property(RichText::SectionBreak).value<QByteArrayList>();
    for (const QByteArray& entry : entries) {
        // Entries are checked again because they come from the document's format: a group must be
        // exactly one group, anything else plain words.
        if (entry.startsWith('{') ? RtfWriterSupport::isOneGroup(entry) : isWords(entry))
            out += entry;
    }
    return out;
}

QByteArray RtfSections::firstWritten(const QTextDocument& doc)
{
    const QByteArray words = RichText::firstSectionWords(doc);
    return isWords(words) ? words : QByteArray();
}
