#pragma once

#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfColorTable.h"
#include "richtext/rtf/RtfDocumentBuilder.h"
#include "richtext/rtf/RtfFields.h"
#include "richtext/rtf/RtfFontTable.h"
#include "richtext/rtf/RtfKeptGroups.h"
#include "richtext/rtf/RtfListTable.h"
#include "richtext/rtf/RtfObjects.h"
#include "richtext/rtf/RtfPictureDestination.h"
#include "richtext/rtf/RtfSections.h"
#include "richtext/rtf/RtfShapes.h"
#include "richtext/rtf/RtfTables.h"

#include <QByteArray>
#include <array>
#include <climits>
#include <optional>
#include <vector>

class QTextDocument;

// One read of RTF into a document: the group stack with its limits, the
// tokens handed to the destination that owns each group, and body text
// (characters, paragraphs, table cells) decoded into the document builder.
class RtfReaderCore
{
public:
    RtfReaderCore(const QByteArray& rtf, QTextDocument& doc);

    void run();

    // For the destinations.
    RtfGroup& top() { return m_stack.back(); }
    // The group around the top one; null at the outermost.
    RtfGroup* parent() { return m_stack.size() >= 2 ? &m_stack[m_stack.size() - 2] : nullptr; }
    size_t depth() const { return m_stack.size(); }
    std::vector<RtfGroup>& stack() { return m_stack; }
    const QByteArray& data() const { return m_data; }
    // Fallback characters still to skip after \uN.
    int& skipChars() { return m_skipChars; }
    int docCodepage() const { return m_docCodepage; }
    RtfCodepages::Tables& codepageTables() { return m_codepages; }
    // The fonts' code pages may have changed.
    void fontsChanged() { m_tableFont = kNoFont; }

    RtfFontTable& fonts() { return m_fonts; }
    RtfPictureDestination& pictures() { return m_pictures; }
    RtfObjects& objects() { return m_objects; }
    RtfShapes& shapes() { return m_shapes; }
    RtfSections& sections() { return m_sections; }

    // A word as body text reads it: group openers, character and paragraph
    // formatting, special characters.
    void bodyWord(RtfWord w, const RtfTokenizer::Token& token);
    // Characters for the top group's destination.
    void appendText(const QChar* chars, qsizetype count);
    void appendChar(char32_t ch);
    void flushMultiByte();
    // The document position the next body character gets.
    int textPosition() const { return m_builder.position(); }
    // Text in the current character format (or the given one) with
    // properties of its own: a picture, an object, a note's mark.
    void insertRun(const QString& text, const QTextCharFormat& format,
                   const RtfCharState* state = nullptr);
    void insertObjectChar(const QTextImageFormat& format);
    // A text box's text stands apart from the text around it by one blank.
    void separateTextBox();

private:
    static constexpr int kNoFont = INT_MIN;

    void openGroup(qsizetype start);
    void closeGroup(qsizetype end);
    void word(const RtfTokenizer::Token& token);
    void paraWord(RtfWord w, const RtfTokenizer::Token& token);
    void symbol(char c);
    void hexByte(uchar byte);
    void bytes(const char* data, qsizetype size);
    void unicode(int value);
    void decodeBytes(const char* data, qsizetype size, bool raw = false);
    void beginContent();
    void endParagraph();
    // Where the paragraph's text goes: into a table cell, or after the table.
    void placeParagraph();
    // \sect: the section ends with the paragraph before the cursor.
    void sectionBreak();
    bool hasListNumber() { return m_lists.hasNumber(top().para); }
    bool asListItem();
    void markListItem();
    RtfDestination* owner(RtfDest dest) const { return m_owner[size_t(dest)]; }

    const QByteArray& m_data;
    RtfTokenizer* m_tokenizer = nullptr;
    RtfCodepages::Tables m_codepages;

    // Destinations, in the order they hear of a group closing.
    RtfFontTable m_fonts;
    RtfColorTable m_colors;
    RtfPictureDestination m_pictures;
    RtfListTable m_lists;
    RtfShapes m_shapes;
    RtfFields m_fields;
    RtfKeptGroups m_kept;
    RtfObjects m_objects;
    RtfDocumentBuilder m_builder;
    RtfTables m_tables;
    RtfSections m_sections;
    std::array<RtfDestination*, 9> m_destinations;
    std::array<RtfDestination*, size_t(RtfDest::Count)> m_owner{};

    RtfListTable::Item m_listItem; // reused: its format is made per item

    std::vector<RtfGroup> m_stack;
    int m_overflow = 0;        // groups opened past maxDepth
    bool m_done = false;       // the outermost group has closed
    bool m_star = false;       // the previous token was \* at a group's start
    bool m_groupStart = false; // the previous token opened a group
    int m_skipChars = 0;

    int m_docCodepage = 1252;
    int m_deff = -1;

    bool m_paraHasContent = false;
    QByteArray m_multiByte;
    int m_multiByteCodepage = 0;
    char16_t m_highSurrogate = 0; // waiting for its low half
    // The document group's paragraph settings when it closed: a last paragraph
    // without \par keeps them.
    std::optional<RtfParaState> m_documentPara;

    int m_tableFont = kNoFont; // the font m_table decodes for
    const RtfCodepages::Tables::Table* m_table = nullptr;
    int m_codepage = 1252;
};
