#include "richtext/rtf/RtfReader.h"

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfControlWords.h"
#include "richtext/rtf/RtfPicture.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

using RichText::PictureKind;
using Token = RtfTokenizer::Token;
using TokenType = RtfTokenizer::Type;
using W = RtfWord;

namespace {

// What the text of a group is.
enum class Dest : quint8 {
    Text,       // body text
    Skip,       // ignored with everything inside
    FontTable,  // font definitions
    ColorTable, // colour definitions
    ListTable,  // list definitions
    LevelText,  // a list level's number pattern
    Overrides,  // the list override table: which \ls is which list
    ListText,   // a paragraph's list number as the writer saw it
    Pict,       // picture data
    Object,     // an object's shell: only class, size and result matter
    ObjClass,   // an object's class name
    Result,     // an object's shown result: its picture is taken, its text is not
    Upr,        // the 8-bit half of \upr; the \ud half follows
    FieldInst,  // a field's instruction: SYMBOL and MACROBUTTON fields show from it
    ShapeInst,  // a drawing shape's properties: only its picture (pib) and text are read
    ShapeName,  // a shape property's name
    ShapeValue, // the value of the shape's pib property: a picture
    Pn,         // an old-style paragraph number's definition
    PnText,     // the text before or after an old-style number
};

enum class VAlign : quint8 { Normal, Super, Sub };

// Character properties; compared bytewise to find where a run of text ends.
struct CharState
{
    qint32 font = -1;
    qint32 halfPoints = 24;
    qint32 foreground = 0;
    qint32 background = 0;
    qint32 highlight = 0;
    quint8 bold = 0;
    quint8 italic = 0;
    quint8 underline = QTextCharFormat::NoUnderline;
    quint8 strike = 0;
    VAlign valign = VAlign::Normal;
    quint8 padding[3] = {0, 0, 0};

    bool operator==(const CharState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const CharState& o) const { return !(*this == o); }
};

enum class Align : quint8 { Left, Center, Right, Justify };

struct ParaState
{
    qint32 li = 0;
    qint32 ri = 0;
    qint32 fi = 0;
    qint32 sb = 0;
    qint32 sa = 0;
    qint32 sl = 0;
    qint32 ls = -1; // none; Word numbers from 1, other writers from 0
    qint32 pn = -1; // old-style number: an index into the parser's definitions
    Align align = Align::Left;
    quint8 slmult = 0;
    quint8 intbl = 0;
    quint8 ilvl = 0;

    // Only what the block format shows; the list fields do not count.
    bool sameLook(const ParaState& o) const
    {
        return li == o.li && ri == o.ri && fi == o.fi && sb == o.sb && sa == o.sa && sl == o.sl &&
               align == o.align && slmult == o.slmult;
    }
};

struct Group
{
    CharState ch;
    ParaState para;
    Dest dest = Dest::Text;
    quint8 uc = 1;
    qsizetype start = 0; // offset of the group's "{"
};

struct Font
{
    QString name;
    int charset = -1;
    int codepage = 0; // \cpg, else from the charset; 0: the document's
};

struct ListLevel
{
    int nfc = 0;
    int startAt = 1;
    int follow = 0;
    QString pattern; // \leveltext without its length; chars below 10 are level numbers
};

// An old-style paragraph number (\pn), as writers before lists had them.
struct PnDef
{
    enum Kind : quint8 { Body, Outline, Bullet, Continued };
    Kind kind = Body;
    quint8 level = 0; // 0 for body text, 1..9 for outline levels
    int nfc = 0;      // as \levelnfc counts formats
    int start = 1;
    int font = -1; // \pnf
    QString before, after;

    bool operator==(const PnDef& o) const
    {
        return kind == o.kind && level == o.level && nfc == o.nfc && start == o.start &&
               font == o.font && before == o.before && after == o.after;
    }
};

struct ListCounter
{
    std::array<int, 9> value{};
    std::array<bool, 9> started{};
};

// Word's number formats (\levelnfc) as text.
QString formatNumber(int value, int nfc)
{
    auto roman = [](int n, bool upper) {
        static const std::pair<int, const char*> parts[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QString s;
        n = qBound(1, n, 3999);
        for (const auto& [v, t] : parts) {
            while (n >= v) {
                s += QLatin1String(t);
                n -= v;
            }
        }
        return upper ? s.toUpper() : s;
    };
    auto letters = [](int n, bool upper) {
        // A, B, ... Z, AA, BB, ...
        n = qBound(1, n, 780);
        const QChar c(char16_t((upper ? u'A' : u'a') + (n - 1) % 26));
        return QString((n - 1) / 26 + 1, c);
    };
    switch (nfc) {
    case 1:
        return roman(value, true);
    case 2:
        return roman(value, false);
    case 3:
        return letters(value, true);
    case 4:
        return letters(value, false);
    case 22:
        return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    case 255:
        return QString();
    default:
        return QString::number(value);
    }
}

// Enough for any instruction a field shows from.
constexpr qsizetype kMaxInstruction = 1024;
// Distinct old-style number definitions kept for one document.
constexpr size_t kMaxPnDefs = 256;
// Header, footer and formula-setting groups kept for one document.
constexpr qsizetype kMaxKeptGroups = 1024;

class Parser
{
public:
    Parser(const QByteArray& rtf, QTextDocument& doc) : m_data(rtf), m_cursor(&doc), m_pictures(doc)
    {
    }

    void run();

private:
    Group& top() { return m_stack.back(); }

    void openGroup(qsizetype start);
    void closeGroup(qsizetype end);
    void word(const Token& token);
    void destinationWord(W w, const Token& token);
    bool tableWord(W w, const Token& token);
    void pnWord(W w, const Token& token);
    void charWord(W w, const Token& token);
    void paraWord(W w, const Token& token);
    void pictWord(W w, const Token& token);
    void symbol(char c);
    void hexByte(uchar byte);
    void bytes(const char* data, qsizetype size);
    void unicode(int value);

    void fontTableText(const char* data, qsizetype size);
    void flushFontName();
    void commitFont();
    void colorTableText(const char* data, qsizetype size);
    void levelText(const QChar* chars, qsizetype count);

    // Body text.
    void appendText(const QChar* chars, qsizetype count);
    void appendChar(char32_t ch);
    void decodeBytes(const char* data, qsizetype size, bool raw = false);
    void flushMultiByte();
    void flushText();
    // An object group (embedded object or formula) begins here: its bytes
    // are kept whole from this group's start.
    void beginObject(Group& g, RichText::ObjectKind kind);
    void beginContent();
    void endParagraph();
    void insertObjectChar(const QTextImageFormat& format);
    void insertRun(const QString& text, const QTextCharFormat& format,
                   const CharState* state = nullptr);
    void finishPicture();
    void finishObject(qsizetype end);
    void abandonObject();
    void separateTextBox();
    void fieldWithoutResult();
    bool symbolField();
    bool macroButtonField();
    void emitListNumber();
    QString pnNumber(const PnDef& def);
    bool hasListNumber() { return m_haveListText || top().para.ls >= 0 || top().para.pn >= 0; }

    int effectiveFont(int fontId) const;
    int codepageOf(int fontId) const;
    QTextCharFormat charFormat(const CharState& state);
    QTextBlockFormat blockFormat(const ParaState& state) const;
    QColor color(int index) const;

    const QByteArray& m_data;
    RtfTokenizer* m_tokenizer = nullptr;
    QTextCursor m_cursor;
    RtfPictureMaker m_pictures;
    RtfCodepages::Tables m_tables;

    std::vector<Group> m_stack;
    int m_overflow = 0;  // groups opened past maxDepth
    bool m_done = false; // the outermost group has closed
    bool m_star = false; // the previous token was \*
    int m_skipChars = 0; // fallback characters still to skip after \uN

    int m_docCodepage = 1252;
    int m_deff = -1;
    std::map<int, Font> m_fonts;
    int m_fontBeingDefined = -1;
    QByteArray m_fontNameBytes; // not yet decoded
    QString m_fontName;
    std::vector<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    // Lists: definitions by \listid, \ls to \listid, counters by \ls.
    std::map<int, std::vector<ListLevel>> m_lists;
    std::vector<ListLevel> m_listBeingDefined;
    int m_listId = 0;
    size_t m_listDepth = 0;
    int m_overrideListId = 0;
    int m_overrideLs = -1;
    size_t m_overrideDepth = 0;
    std::map<int, std::vector<ListLevel>> m_overrideLists; // by \ls
    std::map<int, ListLevel> m_overrideLevels;             // by \lfolevel
    int m_lfoIndex = -1;
    ListLevel* m_level = nullptr; // the level being defined
    std::map<int, ListCounter> m_counters;
    QString m_listText;
    CharState m_listTextState;
    bool m_haveListText = false;

    // Old-style numbers: the definitions paragraphs point to, the one being
    // read, and the counters of a run of numbered paragraphs (body, levels 1..9).
    std::vector<PnDef> m_pnDefs;
    PnDef m_pnBeing;
    size_t m_pnDepth = 0;
    bool m_pnTextAfter = false;
    std::array<int, 10> m_pnValue{};
    std::array<bool, 10> m_pnStarted{};
    bool m_pnNumbered = false; // the current paragraph continues a numbered run

    // Body text not yet inserted, all in one format.
    QString m_text;
    CharState m_textState;
    bool m_paraHasContent = false;
    bool m_cellPending = false;
    int m_footnotes = 0;
    int m_endnotes = 0;
    size_t m_footnoteDepth = 0;
    qsizetype m_footnoteStart = 0; // offset of the note's "{"
    int m_noteIds = 0;
    // The last automatic number in the body text: a note that follows it
    // straight away takes its format for the mark ({\super\chftn}{\footnote ...}).
    int m_chftnAt = -1;
    CharState m_chftnState;
    bool m_endnote = false;
    int m_footnoteNfc = 0;
    int m_endnoteNfc = 2;
    QByteArray m_multiByte;
    int m_multiByteCodepage = 0;
    ParaState m_blockState; // what the cursor's current block has been given
    // The document group's paragraph settings when it closed: a last paragraph
    // without \par keeps them.
    std::optional<ParaState> m_documentPara;

    int m_tableFont = INT_MIN; // the font m_table decodes for
    const RtfCodepages::Tables::Table* m_table = nullptr;
    int m_codepage = 1252;
    QHash<QByteArray, QTextCharFormat> m_formats;
    CharState m_lastFormatState;
    QTextCharFormat m_lastFormat;
    bool m_haveLastFormat = false;

    // The picture being collected, and the depth of the group that holds it.
    RtfPicture m_pict;
    size_t m_pictDepth = 0;
    int m_nibble = -1;

    // The object being collected: an embedded object or a formula.
    size_t m_objectDepth = 0;
    RichText::ObjectKind m_objectKind = RichText::ObjectKind::Embedded;
    qsizetype m_objectStart = 0;
    QByteArray m_objectClass;
    int m_objw = 0, m_objh = 0;
    bool m_objectHasData = false;

    // The field being read: fields without a result may show something of
    // their instruction (with the results of fields nested in it).
    size_t m_fieldDepth = 0;
    int m_fieldStart = 0;
    QString m_fieldInstruction;

    // The drawing shape being read: a picture it holds (pib), else the text
    // of a text box, stands for it; else its result (\shprslt) is read.
    size_t m_shapeDepth = 0;
    bool m_shapeShown = false;
    size_t m_textBoxDepth = 0; // a text box's text runs on in its anchor's paragraph
    QByteArray m_shapeProperty;

    // Headers, footers and formula settings, kept as read for saving.
    size_t m_keptDepth = 0;
    qsizetype m_keptStart = 0;
    QByteArrayList m_preamble;

    char16_t m_highSurrogate = 0; // waiting for its low half
    bool m_objectHasPicture = false;
    QTextImageFormat m_objectPicture;
};

void Parser::run()
{
    m_stack.reserve(64);
    m_stack.push_back(Group{});
    m_text.reserve(1024);
    m_cursor.beginEditBlock();

    RtfTokenizer tokenizer(m_data.constData(), m_data.size());
    m_tokenizer = &tokenizer;
    while (!m_done) {
        const Token token = tokenizer.next();
        const bool star = m_star;
        m_star = false;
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
            if (top().dest == Dest::Pict)
                m_pict.data.append(token.text, token.textLength);
            break;
        }
    }

    // A truncated file: close what is open so that pictures and objects are kept.
    while (m_stack.size() > 1)
        closeGroup(m_data.size());
    flushMultiByte();
    if (m_haveListText || !m_text.isEmpty())
        beginContent();
    flushText();
    const ParaState& last = m_documentPara ? *m_documentPara : top().para;
    if (!m_blockState.sameLook(last))
        m_cursor.setBlockFormat(blockFormat(last));
    m_cursor.endEditBlock();
    if (!m_preamble.isEmpty())
        RichText::setKeptPreamble(*m_cursor.document(), m_preamble);
}

void Parser::openGroup(qsizetype start)
{
    flushMultiByte();
    m_skipChars = 0;
    if (m_stack.size() >= size_t(RtfReader::maxDepth)) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
    top().start = start;
}

void Parser::closeGroup(qsizetype end)
{
    flushMultiByte();
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    if (m_stack.size() <= 1)
        return;
    const size_t depth = m_stack.size();
    if (top().dest == Dest::FontTable && (!m_fontName.isEmpty() || !m_fontNameBytes.isEmpty()))
        commitFont(); // an entry without its closing semicolon
    if (m_pictDepth == depth)
        finishPicture();
    if (m_listDepth == depth) {
        if (m_listId != 0)
            m_lists[m_listId] = std::move(m_listBeingDefined);
        m_listBeingDefined.clear();
        m_listDepth = 0;
        m_level = nullptr;
    }
    if (m_overrideDepth == depth) {
        if (m_overrideLs >= 0) {
            // An override may give levels of its own in place of the list's.
            const auto base = m_lists.find(m_overrideListId);
            std::vector<ListLevel> levels;
            if (base != m_lists.end())
                levels = base->second;
            for (const auto& [index, level] : m_overrideLevels) {
                if (size_t(index) >= levels.size())
                    levels.resize(size_t(index) + 1);
                levels[size_t(index)] = level;
            }
            m_overrideLists[m_overrideLs] = std::move(levels);
        }
        m_overrideDepth = 0;
        m_level = nullptr;
    }
    if (m_shapeDepth == depth)
        m_shapeDepth = 0;
    if (m_textBoxDepth == depth) {
        m_textBoxDepth = 0;
        separateTextBox();
    }
    const bool objectEnds = m_objectDepth == depth;
    const bool footnoteEnds = m_footnoteDepth == depth;
    const bool keptEnds = m_keptDepth == depth;
    if (m_fieldDepth == depth) {
        m_fieldDepth = 0;
        flushMultiByte();
        if (m_cursor.position() + int(m_text.size()) == m_fieldStart)
            fieldWithoutResult();
    }
    if (depth == 2)
        m_documentPara = top().para;
    const bool pnEnds = m_pnDepth == depth;
    m_stack.pop_back();
    if (pnEnds) {
        m_pnDepth = 0;
        // A bullet in the Symbol font is its glyph, whatever charset the
        // font table gave the font.
        const auto font = m_fonts.find(m_pnBeing.font);
        if (font != m_fonts.end() &&
            font->second.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0) {
            for (QString* text : {&m_pnBeing.before, &m_pnBeing.after}) {
                for (QChar& c : *text)
                    c = QChar(RtfCodepages::symbolToUnicode(c.unicode()));
            }
        }
        // Files repeat a handful of definitions paragraph after paragraph; a
        // hostile one with endless different ones reuses the last slot.
        auto known = std::find(m_pnDefs.begin(), m_pnDefs.end(), m_pnBeing);
        if (known == m_pnDefs.end()) {
            if (m_pnDefs.size() < kMaxPnDefs)
                m_pnDefs.push_back(m_pnBeing);
            else
                m_pnDefs.back() = m_pnBeing;
            known = m_pnDefs.end() - 1;
        }
        top().para.pn = int(known - m_pnDefs.begin());
    }
    if (footnoteEnds) {
        // The mark shows the note's number and carries the whole note, so
        // that saving, and copying the mark elsewhere, keeps the note.
        m_footnoteDepth = 0;
        const QString mark = m_endnote ? formatNumber(++m_endnotes, m_endnoteNfc)
                                       : formatNumber(++m_footnotes, m_footnoteNfc);
        flushMultiByte();
        const bool numbered = m_chftnAt == m_cursor.position() + int(m_text.size());
        QTextCharFormat note;
        note.setProperty(RichText::FootnoteRtf,
                         QByteArray(m_data.constData() + m_footnoteStart, end - m_footnoteStart));
        note.setProperty(RichText::FootnoteId, ++m_noteIds);
        note.setProperty(RichText::FootnoteIsEndnote, m_endnote);
        note.setProperty(RichText::FootnoteNumbering, m_endnote ? m_endnoteNfc : m_footnoteNfc);
        note.setProperty(RichText::FootnoteMark, mark);
        insertRun(mark, note, numbered ? &m_chftnState : nullptr);
    }
    if (keptEnds) {
        m_keptDepth = 0;
        // Real documents have a few per section; a hostile one gets no more
        // than this many copies of its bytes.
        if (m_preamble.size() < kMaxKeptGroups)
            m_preamble.append(QByteArray(m_data.constData() + m_keptStart, end - m_keptStart));
    }
    if (objectEnds)
        finishObject(end);
    if (m_stack.size() == 1)
        m_done = true;
}

void Parser::word(const Token& token)
{
    Group& g = top();
    if (g.dest == Dest::Skip) {
        if (m_footnoteDepth != 0 && token.nameLength == 6 &&
            std::memcmp(token.name, "ftnalt", 6) == 0)
            m_endnote = true;
        return;
    }
    const W w = lookupRtfWord(token.name, token.nameLength);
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
        case W::Pn:
        case W::Pntxta:
        case W::Pntxtb:
        case W::Shpinst:
        case W::Skip:
            break;
        default:
            g.dest = Dest::Skip;
            return;
        }
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }

    switch (g.dest) {
    case Dest::FontTable:
        switch (w) {
        case W::F:
            if (!m_fontName.isEmpty() || !m_fontNameBytes.isEmpty())
                commitFont();
            m_fontBeingDefined = token.param;
            m_fonts[token.param];
            break;
        case W::Fcharset:
            if (m_fontBeingDefined >= 0)
                m_fonts[m_fontBeingDefined].charset = token.param;
            break;
        case W::Cpg:
            if (m_fontBeingDefined >= 0)
                m_fonts[m_fontBeingDefined].codepage = token.param;
            break;
        case W::U:
            flushFontName();
            m_fontName += QChar(char16_t(token.param));
            m_skipChars = g.uc;
            break;
        case W::Skip:
            g.dest = Dest::Skip;
            break;
        default:
            break;
        }
        return;
    case Dest::ColorTable:
        if (w == W::Red)
            m_red = qBound(0, token.param, 255);
        else if (w == W::Green)
            m_green = qBound(0, token.param, 255);
        else if (w == W::Blue)
            m_blue = qBound(0, token.param, 255);
        return;
    case Dest::ListTable:
    case Dest::LevelText:
    case Dest::Overrides:
        tableWord(w, token);
        return;
    case Dest::Pict:
        pictWord(w, token);
        return;
    case Dest::Pn:
        pnWord(w, token);
        return;
    case Dest::ShapeInst:
        if (w == W::Sn) {
            g.dest = Dest::ShapeName;
            m_shapeProperty.clear();
        } else if (w == W::Sv) {
            g.dest = m_shapeProperty.trimmed() == "pib" ? Dest::ShapeValue : Dest::Skip;
        } else if (w == W::Shptxt) {
            // Writers put the picture first: a box drawn as a picture is not
            // read again from its text.
            if (m_shapeShown || m_textBoxDepth != 0) {
                g.dest = Dest::Skip;
                return;
            }
            g.dest = Dest::Text;
            m_textBoxDepth = m_stack.size();
            m_shapeShown = true;
            separateTextBox();
        }
        return;
    case Dest::ShapeName:
        return;
    case Dest::ShapeValue:
        if (w != W::Pict)
            return;
        break;
    case Dest::ObjClass:
        return;
    case Dest::Upr:
        if (w == W::Ud)
            g.dest = Dest::Text;
        return;
    default:
        break;
    }
    destinationWord(w, token);
}

// Words of the document, the body and the object shell.
void Parser::destinationWord(W w, const Token& token)
{
    Group& g = top();
    const int param = token.param;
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
        m_tableFont = INT_MIN;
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
    case W::Aftnnruc: {
        // Number formats as \levelnfc counts them.
        static const int nfc[] = {0, 4, 3, 2, 1};
        const int index = int(w) - int(W::Ftnnar);
        if (index < 5)
            m_footnoteNfc = nfc[index];
        else
            m_endnoteNfc = nfc[index - 5];
        return;
    }
    case W::Fonttbl:
        g.dest = Dest::FontTable;
        m_fontBeingDefined = -1;
        m_fontName.clear();
        m_fontNameBytes.clear();
        return;
    case W::Colortbl:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case W::Listtable:
        g.dest = Dest::ListTable;
        return;
    case W::Listoverridetable:
        g.dest = Dest::Overrides;
        return;
    case W::Pn:
        if (g.dest == Dest::Text && m_pnDepth == 0) {
            g.dest = Dest::Pn;
            m_pnBeing = PnDef{};
            m_pnDepth = m_stack.size();
        } else {
            g.dest = Dest::Skip;
        }
        return;
    case W::Pntxta:
    case W::Pntxtb:
        g.dest = Dest::Skip;
        return;
    case W::Shp:
        if (g.dest == Dest::Text && m_shapeDepth == 0) {
            m_shapeDepth = m_stack.size();
            m_shapeShown = false;
        }
        return;
    case W::Shpinst:
        g.dest = m_shapeDepth != 0 && m_stack.size() == m_shapeDepth + 1 && g.dest == Dest::Text
                     ? Dest::ShapeInst
                     : Dest::Skip;
        return;
    case W::Shprslt:
        // What older readers get in place of the shape; its picture, if we
        // showed it, says more.
        if (m_shapeShown)
            g.dest = Dest::Skip;
        return;
    case W::Sn:
    case W::Sv:
        return;
    case W::Skip:
    case W::Nonshppict:
        g.dest = Dest::Skip;
        return;
    case W::Field:
        if (g.dest == Dest::Text && m_fieldDepth == 0) {
            flushMultiByte();
            m_fieldDepth = m_stack.size();
            m_fieldStart = m_cursor.position() + int(m_text.size());
            m_fieldInstruction.clear();
        }
        return;
    case W::Fldinst:
        g.dest =
            m_fieldDepth != 0 && m_stack.size() == m_fieldDepth + 1 ? Dest::FieldInst : Dest::Skip;
        return;
    case W::Upr:
        g.dest = Dest::Upr;
        return;
    case W::Container:
        return;
    case W::Listtext:
    case W::Pntext:
        if (g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::ListText;
        m_listText.clear();
        m_haveListText = false;
        return;
    case W::Footnote:
        // The footnote itself is not body text; its mark stays, numbered
        // when the group ends (\ftnalt inside makes it an endnote).
        if (g.dest == Dest::Text && m_footnoteDepth == 0) {
            m_footnoteDepth = m_stack.size();
            m_footnoteStart = g.start;
            m_endnote = false;
        }
        g.dest = Dest::Skip;
        return;
    case W::Chftn:
        if (g.dest == Dest::Text && m_footnoteDepth == 0) {
            flushMultiByte();
            m_chftnAt = m_cursor.position() + int(m_text.size());
            m_chftnState = g.ch;
        }
        return;
    case W::Kept:
        // Headers, footers and formula settings are not shown; their groups
        // are kept for saving.
        if (g.dest == Dest::Text && m_keptDepth == 0) {
            m_keptDepth = m_stack.size();
            m_keptStart = g.start;
        }
        g.dest = Dest::Skip;
        return;
    case W::Mmath:
        // A formula is one object: kept whole, shown by its picture; its
        // text is no body text (readers without formulas show the picture).
        if (m_objectDepth != 0 || g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        beginObject(g, RichText::ObjectKind::OfficeMath);
        // The group itself is the formula's data.
        m_objectHasData = true;
        return;
    case W::Mmathpict:
        // Outside a formula, a picture like any other.
        if (g.dest == Dest::Object && m_objectKind == RichText::ObjectKind::OfficeMath)
            g.dest = Dest::Result;
        return;
    case W::Pict:
        if (m_pictDepth != 0 ||
            (g.dest != Dest::Text && g.dest != Dest::Result && g.dest != Dest::ShapeValue)) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::Pict;
        m_pict = RtfPicture{};
        m_pictDepth = m_stack.size();
        m_nibble = -1;
        return;
    case W::Object:
        if (m_objectDepth != 0 || g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        beginObject(g, RichText::ObjectKind::Embedded);
        return;
    case W::Objclass:
        g.dest = g.dest == Dest::Object ? Dest::ObjClass : Dest::Skip;
        return;
    case W::Objdata:
        if (g.dest == Dest::Object)
            m_objectHasData = true;
        g.dest = Dest::Skip;
        return;
    case W::Result:
        if (g.dest == Dest::Object && m_objectKind == RichText::ObjectKind::Embedded) {
            g.dest = Dest::Result;
            m_objectHasData = true;
        }
        return;
    case W::Objw:
        if (g.dest == Dest::Object)
            m_objw = param;
        return;
    case W::Objh:
        if (g.dest == Dest::Object)
            m_objh = param;
        return;
    default:
        break;
    }
    if (g.dest == Dest::Object && (w == W::Par || w == W::Cell || w == W::Row))
        abandonObject();
    charWord(w, token);
    paraWord(w, token);
}

// The list table and the override table.
bool Parser::tableWord(W w, const Token& token)
{
    Group& g = top();
    const int param = token.param;
    switch (w) {
    case W::List:
        if (g.dest == Dest::ListTable) {
            m_level = nullptr;
            m_listBeingDefined.clear();
            m_listBeingDefined.reserve(9);
            m_listId = 0;
            m_listDepth = m_stack.size();
        }
        return true;
    case W::Listlevel:
        m_level = nullptr;
        if (g.dest == Dest::ListTable && m_listDepth != 0 && m_listBeingDefined.size() < 9) {
            m_level = &m_listBeingDefined.emplace_back();
        } else if (g.dest == Dest::Overrides && m_overrideDepth != 0 && m_lfoIndex >= 0 &&
                   m_lfoIndex < 9) {
            m_level = &m_overrideLevels[m_lfoIndex];
            *m_level = ListLevel{};
        }
        return true;
    case W::Lfolevel:
        ++m_lfoIndex;
        m_level = nullptr;
        return true;
    case W::Listid:
        if (g.dest == Dest::Overrides)
            m_overrideListId = param;
        else if (m_listDepth != 0)
            m_listId = param;
        return true;
    case W::Levelnfc:
        if (m_level)
            m_level->nfc = param;
        return true;
    case W::Levelstartat:
        if (m_level)
            m_level->startAt = param;
        return true;
    case W::Levelfollow:
        if (m_level)
            m_level->follow = param;
        return true;
    case W::Leveltext:
        if (m_level) {
            g.dest = Dest::LevelText;
            m_level->pattern.clear();
        } else {
            g.dest = Dest::Skip;
        }
        return true;
    case W::Listoverride:
        if (g.dest == Dest::Overrides) {
            m_overrideListId = 0;
            m_overrideLs = -1;
            m_overrideDepth = m_stack.size();
            m_overrideLevels.clear();
            m_lfoIndex = -1;
            m_level = nullptr;
        }
        return true;
    case W::Ls:
        if (g.dest == Dest::Overrides)
            m_overrideLs = param;
        return true;
    case W::U:
        if (g.dest == Dest::LevelText) {
            const QChar c = QChar(char16_t(param));
            levelText(&c, 1);
            m_skipChars = g.uc;
        }
        return true;
    case W::Uc:
        g.uc = quint8(qBound(0, param, 10));
        return true;
    case W::Skip:
        g.dest = Dest::Skip;
        return true;
    default:
        return false;
    }
}

// Inside {\*\pn ...}: the kind of number, its format, start and font, and
// the text around it.
void Parser::pnWord(W w, const Token& token)
{
    Group& g = top();
    const int param = token.param;
    switch (w) {
    case W::Pnlvlblt:
        m_pnBeing.kind = PnDef::Bullet;
        break;
    case W::Pnlvlbody:
        m_pnBeing.kind = PnDef::Body;
        m_pnBeing.level = 0;
        break;
    case W::Pnlvl:
        m_pnBeing.kind = PnDef::Outline;
        m_pnBeing.level = quint8(qBound(1, param, 9));
        break;
    case W::Pnlvlcont:
        m_pnBeing.kind = PnDef::Continued;
        break;
    case W::Pndec:
    case W::Pnucrm:
    case W::Pnlcrm:
    case W::Pnucltr:
    case W::Pnlcltr:
        // In the order \levelnfc numbers the same formats.
        m_pnBeing.nfc = int(w) - int(W::Pndec);
        break;
    case W::Pnstart:
        m_pnBeing.start = qBound(0, param, 32767);
        break;
    case W::Pnf:
        // The number's own font decides how the bytes around it read.
        g.ch.font = param;
        m_pnBeing.font = param;
        break;
    case W::Pntxtb:
    case W::Pntxta:
        g.dest = Dest::PnText;
        m_pnTextAfter = w == W::Pntxta;
        (m_pnTextAfter ? m_pnBeing.after : m_pnBeing.before).clear();
        break;
    case W::Uc:
        g.uc = quint8(qBound(0, param, 10));
        break;
    case W::Skip:
        g.dest = Dest::Skip;
        break;
    default:
        break;
    }
}

void Parser::charWord(W w, const Token& token)
{
    CharState& ch = top().ch;
    const int param = token.param;
    const bool on = !token.hasParam || param != 0;
    switch (w) {
    case W::Plain:
        ch = CharState{};
        ch.font = m_deff;
        break;
    case W::F:
        ch.font = param;
        break;
    case W::Fs:
        ch.halfPoints = qBound(2, token.hasParam ? param : 24, 3276);
        break;
    case W::B:
        ch.bold = on;
        break;
    case W::I:
        ch.italic = on;
        break;
    case W::Ul:
        ch.underline = on ? QTextCharFormat::SingleUnderline : 0;
        break;
    case W::Uld:
        ch.underline = on ? QTextCharFormat::DotLine : 0;
        break;
    case W::Uldash:
        ch.underline = on ? QTextCharFormat::DashUnderline : 0;
        break;
    case W::Uldashd:
        ch.underline = on ? QTextCharFormat::DashDotLine : 0;
        break;
    case W::Uldashdd:
        ch.underline = on ? QTextCharFormat::DashDotDotLine : 0;
        break;
    case W::Ulwave:
        ch.underline = on ? QTextCharFormat::WaveUnderline : 0;
        break;
    case W::Ulnone:
        ch.underline = QTextCharFormat::NoUnderline;
        break;
    case W::Strike:
        ch.strike = on;
        break;
    case W::Super:
        ch.valign = VAlign::Super;
        break;
    case W::Sub:
        ch.valign = VAlign::Sub;
        break;
    case W::Nosupersub:
        ch.valign = VAlign::Normal;
        break;
    case W::Up:
        ch.valign = (token.hasParam && param == 0) ? VAlign::Normal : VAlign::Super;
        break;
    case W::Dn:
        ch.valign = (token.hasParam && param == 0) ? VAlign::Normal : VAlign::Sub;
        break;
    case W::Cf:
        ch.foreground = param;
        break;
    case W::Cb:
        ch.background = param;
        break;
    case W::Highlight:
        ch.highlight = param;
        break;
    default:
        break;
    }
}

void Parser::paraWord(W w, const Token& token)
{
    Group& g = top();
    ParaState& para = g.para;
    const int param = token.param;
    const bool body = g.dest == Dest::Text;
    switch (w) {
    case W::Pard:
        para = ParaState{};
        break;
    case W::Ql:
        para.align = Align::Left;
        break;
    case W::Qc:
        para.align = Align::Center;
        break;
    case W::Qr:
        para.align = Align::Right;
        break;
    case W::Qj:
        para.align = Align::Justify;
        break;
    case W::Li:
        para.li = qBound(-31680, param, 31680);
        break;
    case W::Ri:
        para.ri = qBound(-31680, param, 31680);
        break;
    case W::Fi:
        para.fi = qBound(-31680, param, 31680);
        break;
    case W::Sb:
        para.sb = qBound(0, param, 31680);
        break;
    case W::Sa:
        para.sa = qBound(0, param, 31680);
        break;
    case W::Sl:
        para.sl = qBound(-31680, param, 31680);
        break;
    case W::Slmult:
        para.slmult = param != 0;
        break;
    case W::Intbl:
        para.intbl = !token.hasParam || param != 0;
        break;
    case W::Itap:
        para.intbl = param > 0;
        break;
    case W::Ls:
        para.ls = qMax(0, param);
        break;
    case W::Ilvl:
        para.ilvl = quint8(qBound(0, param, 8));
        break;
    case W::Par:
        if (!body)
            break;
        if (para.intbl || m_textBoxDepth != 0) {
            // One paragraph per table row: paragraphs inside a cell run together.
            if (hasListNumber())
                beginContent();
            appendChar(u' ');
            m_paraHasContent = false;
        } else {
            endParagraph();
        }
        break;
    case W::Sect:
    case W::Page:
        // Section and page breaks end a paragraph that has text, and add no empty line.
        flushMultiByte();
        if (body && m_textBoxDepth == 0 && (m_paraHasContent || !m_text.isEmpty()))
            endParagraph();
        break;
    case W::Cell:
        // A cell mark outside any table row separates nothing.
        if (!body || !para.intbl)
            break;
        flushMultiByte();
        if (hasListNumber())
            beginContent();
        if (m_cellPending) {
            // The cell before was empty: its separator is due now.
            m_cellPending = false;
            appendChar(u'\t');
        }
        m_cellPending = true;
        m_paraHasContent = false;
        break;
    case W::Row:
        if (!body || m_textBoxDepth != 0)
            break;
        m_cellPending = false;
        endParagraph();
        break;
    case W::Line:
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

void Parser::pictWord(W w, const Token& token)
{
    const int param = token.param;
    switch (w) {
    case W::Pngblip:
        m_pict.kind = PictureKind::Png;
        break;
    case W::Jpegblip:
        m_pict.kind = PictureKind::Jpeg;
        break;
    case W::Emfblip:
        m_pict.kind = PictureKind::Emf;
        break;
    case W::Wmetafile:
        m_pict.kind = PictureKind::Wmf;
        break;
    case W::Dibitmap:
        m_pict.kind = PictureKind::Dib;
        break;
    case W::Wbitmap:
        m_pict.kind = PictureKind::Bitmap;
        break;
    case W::Macpict:
    case W::Pmmetafile:
        m_pict.kind = PictureKind::Unknown;
        break;
    case W::Picw:
        m_pict.picw = param;
        break;
    case W::Pich:
        m_pict.pich = param;
        break;
    case W::Picwgoal:
        m_pict.goalw = param;
        break;
    case W::Pichgoal:
        m_pict.goalh = param;
        break;
    case W::Picscalex:
        m_pict.scalex = param;
        break;
    case W::Picscaley:
        m_pict.scaley = param;
        break;
    case W::Wbmwidthbytes:
        m_pict.widthBytes = param;
        break;
    case W::Wbmbitspixel:
        m_pict.bitsPerPixel = param;
        break;
    case W::Skip:
        top().dest = Dest::Skip;
        break;
    default:
        break;
    }
}

void Parser::symbol(char c)
{
    Group& g = top();
    if (c == '*') {
        m_star = true;
        return;
    }
    if (g.dest == Dest::Skip)
        return;
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    switch (g.dest) {
    case Dest::FontTable:
        if (c == '\\' || c == '{' || c == '}')
            m_fontNameBytes.append(c);
        return;
    case Dest::Text:
    case Dest::ListText:
    case Dest::PnText:
    case Dest::Object:
        break;
    case Dest::FieldInst:
        if (m_fieldInstruction.size() < kMaxInstruction)
            m_fieldInstruction.append(QLatin1Char(c));
        return;
    default:
        return;
    }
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
        Token par;
        par.type = TokenType::Word;
        if (g.dest == Dest::Object)
            abandonObject();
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

void Parser::hexByte(uchar byte)
{
    Group& g = top();
    // Most of a Cyrillic file is \'hh letters in the middle of a run.
    if (g.dest == Dest::Text && m_table && m_tableFont == g.ch.font && m_skipChars == 0 &&
        !m_highSurrogate && m_paraHasContent && !m_cellPending && m_multiByte.isEmpty() &&
        g.ch == m_textState) {
        if (byte >= 0x20)
            m_text.append((*m_table)[byte]);
        return;
    }
    switch (g.dest) {
    case Dest::Text:
    case Dest::ListText:
    case Dest::PnText:
    case Dest::FieldInst:
        break;
    case Dest::FontTable:
        if (m_skipChars > 0)
            --m_skipChars;
        else
            m_fontNameBytes.append(char(byte));
        return;
    case Dest::LevelText: {
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        // Below 0x20 a byte is the pattern's length or a level number, not text.
        const QChar c = byte < 0x20
                            ? QChar(char16_t(byte))
                            : m_tables.get(m_docCodepage == 65001 ? 1252 : m_docCodepage).at(byte);
        levelText(&c, 1);
        return;
    }
    case Dest::ObjClass:
        m_objectClass.append(char(byte));
        return;
    default:
        return;
    }
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    const char c = char(byte);
    decodeBytes(&c, 1);
}

void Parser::bytes(const char* data, qsizetype size)
{
    Group& g = top();
    switch (g.dest) {
    case Dest::Text:
    case Dest::ListText:
    case Dest::PnText:
        break;
    case Dest::Object: {
        // An object group with text of its own and no data is no object:
        // some writers leave "{\object" open in front of the body.
        bool blank = true;
        for (qsizetype i = 0; i < size && blank; ++i)
            blank = data[i] == ' ' || data[i] == '\t';
        if (blank || m_objectHasData)
            return;
        abandonObject();
        break;
    }
    case Dest::FontTable:
        while (size > 0 && m_skipChars > 0) {
            ++data, --size, --m_skipChars;
        }
        fontTableText(data, size);
        return;
    case Dest::ColorTable:
        colorTableText(data, size);
        return;
    case Dest::LevelText: {
        const auto& table = m_tables.get(m_docCodepage == 65001 ? 1252 : m_docCodepage);
        for (qsizetype i = 0; i < size; ++i) {
            if (m_skipChars > 0) {
                --m_skipChars;
                continue;
            }
            const QChar c = table[uchar(data[i])];
            levelText(&c, 1);
        }
        return;
    }
    case Dest::Pict: {
        // Hex digits in pairs, across tokens; anything else in between is noise.
        QByteArray& out = m_pict.data;
        for (qsizetype i = 0; i < size; ++i) {
            const char c = data[i];
            int v;
            if (c >= '0' && c <= '9')
                v = c - '0';
            else if (c >= 'a' && c <= 'f')
                v = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                v = c - 'A' + 10;
            else
                continue;
            if (m_nibble < 0) {
                m_nibble = v;
            } else {
                out.append(char(m_nibble * 16 + v));
                m_nibble = -1;
            }
        }
        return;
    }
    case Dest::ObjClass:
        m_objectClass.append(data, size);
        return;
    case Dest::ShapeName:
        if (m_shapeProperty.size() < 32)
            m_shapeProperty.append(data, qMin<qsizetype>(size, 32));
        return;
    case Dest::FieldInst:
        break;
    default:
        return;
    }
    if (m_skipChars > 0) {
        // A double-byte character counts as one fallback character.
        const int codepage = codepageOf(g.ch.font);
        while (size > 0 && m_skipChars > 0) {
            --m_skipChars;
            if (RtfCodepages::isLeadByte(codepage, uchar(*data))) {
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

void Parser::unicode(int value)
{
    Group& g = top();
    m_skipChars = g.uc;
    char16_t ch = char16_t(value < 0 ? value + 65536 : value);
    if (ch >= 0xF020 && ch <= 0xF0FF && codepageOf(g.ch.font) == RtfCodepages::symbol)
        ch = RtfCodepages::symbolToUnicode(ch);
    if (g.dest == Dest::Object && ch > u' ' && !m_objectHasData)
        abandonObject();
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

void Parser::decodeBytes(const char* data, qsizetype size, bool raw)
{
    const Group& g = top();
    if (m_tableFont != g.ch.font) {
        m_tableFont = g.ch.font;
        m_codepage = codepageOf(g.ch.font);
        m_table = RtfCodepages::isMultiByte(m_codepage) ? nullptr : &m_tables.get(m_codepage);
    }
    if (!m_table) {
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
            if (i > size) {
                if (const char* trail = m_tokenizer->takeRawByte())
                    m_multiByte.append(*trail);
            }
        }
        return;
    }
    flushMultiByte();
    if (g.dest != Dest::Text || g.ch != m_textState || m_cellPending || !m_paraHasContent ||
        m_highSurrogate) {
        // The slow path sorts out runs, lists and cells; plain text comes next.
        const auto& table = *m_table;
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
    const auto& table = *m_table;
    const qsizetype old = m_text.size();
    m_text.resize(old + size);
    QChar* out = m_text.data() + old;
    qsizetype n = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const uchar b = uchar(data[i]);
        // Control characters in the text are line noise of old writers; a tab is a tab.
        if (b < 0x20 && b != '\t')
            continue;
        out[n++] = table[b];
    }
    m_text.resize(old + n);
}

void Parser::fontTableText(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] == ';')
            commitFont();
        else
            m_fontNameBytes.append(data[i]);
    }
}

void Parser::flushFontName()
{
    if (m_fontNameBytes.isEmpty())
        return;
    int codepage = m_docCodepage;
    const auto it = m_fonts.find(m_fontBeingDefined);
    if (it != m_fonts.end()) {
        const int own = it->second.codepage > 0 ? it->second.codepage
                                                : RtfCodepages::ofCharset(it->second.charset);
        if (own > 0)
            codepage = own;
    }
    if (RtfCodepages::isMultiByte(codepage)) {
        m_fontName += RtfCodepages::decodeMultiByte(codepage, m_fontNameBytes);
    } else {
        const auto& table = m_tables.get(codepage);
        for (const char c : std::as_const(m_fontNameBytes)) {
            if (uchar(c) >= 0x20)
                m_fontName += table[uchar(c)];
        }
    }
    m_fontNameBytes.clear();
}

void Parser::commitFont()
{
    flushFontName();
    if (m_fontBeingDefined >= 0) {
        Font& font = m_fonts[m_fontBeingDefined];
        font.name = m_fontName.trimmed();
        if (font.codepage <= 0) {
            // Only a font that says it is a symbol font has symbol codes: an
            // old writer's "Symbol" without \fcharset2 holds plain letters.
            if (font.charset == 2)
                font.codepage = font.name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0
                                    ? RtfCodepages::symbol
                                    : RtfCodepages::privateUse;
            else
                font.codepage = RtfCodepages::ofCharset(font.charset);
        }
    }
    m_fontName.clear();
    m_tableFont = INT_MIN;
}

void Parser::colorTableText(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != ';' || m_colors.size() >= 4096)
            continue;
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back(); // "auto"
        else
            m_colors.emplace_back(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue));
        m_red = m_green = m_blue = -1;
    }
}

void Parser::levelText(const QChar* chars, qsizetype count)
{
    if (!m_level)
        return;
    QString& pattern = m_level->pattern;
    for (qsizetype i = 0; i < count && pattern.size() < 256; ++i) {
        if (chars[i] != u';')
            pattern += chars[i];
    }
}

// A document without \deff writes in its first font, as Word reads it.
int Parser::effectiveFont(int fontId) const
{
    return fontId < 0 ? 0 : fontId;
}

int Parser::codepageOf(int fontId) const
{
    const auto it = m_fonts.find(effectiveFont(fontId));
    if (it != m_fonts.end() && it->second.codepage > 0)
        return it->second.codepage;
    return m_docCodepage;
}

void Parser::beginContent()
{
    if (m_paraHasContent)
        return;
    m_paraHasContent = true;
    emitListNumber();
}

// A list paragraph shows the number its list gives it, in the format the
// writer gave its own rendering of that number; without a list definition,
// the writer's rendering is kept as it is.
void Parser::emitListNumber()
{
    const ParaState& para = top().para;
    QString number;
    bool fromList = false;
    if (para.ls >= 0) {
        const auto list = m_overrideLists.find(para.ls);
        if (list != m_overrideLists.end() && size_t(para.ilvl) < list->second.size()) {
            const std::vector<ListLevel>& levels = list->second;
            ListCounter& counter = m_counters[para.ls];
            const int lvl = para.ilvl;
            counter.value[lvl] =
                counter.started[lvl] ? counter.value[lvl] + 1 : levels[lvl].startAt;
            counter.started[lvl] = true;
            for (int deeper = lvl + 1; deeper < 9; ++deeper)
                counter.started[deeper] = false;
            const ListLevel& level = levels[lvl];
            if (level.nfc == 23) {
                // Bullets are drawn in symbol fonts we do not have; every
                // level gets a Unicode bullet of its own instead.
                static const char16_t bullets[] = {0x2022, 0x25E6, 0x25AA};
                number = QString(QChar(bullets[lvl % 3]));
            } else {
                // The pattern's first character is its length.
                const QString& pattern = level.pattern;
                const qsizetype length =
                    pattern.isEmpty()
                        ? 0
                        : qMin<qsizetype>(pattern.at(0).unicode(), pattern.size() - 1);
                for (qsizetype i = 1; i <= length; ++i) {
                    const char16_t c = pattern.at(i).unicode();
                    if (c < 9) {
                        const int ref = c;
                        if (ref < int(levels.size()) && counter.started[ref])
                            number += formatNumber(counter.value[ref], levels[ref].nfc);
                        else if (ref < int(levels.size()))
                            number += formatNumber(levels[ref].startAt, levels[ref].nfc);
                    } else {
                        number += QChar(c);
                    }
                }
            }
            if (level.follow == 0)
                number += u'\t';
            else if (level.follow == 1)
                number += u' ';
            fromList = true;
        }
    }
    // Without a list, an old-style definition rebuilds the number the way
    // the writer's own reader would, whatever text it saved beside it.
    if (!fromList && para.pn >= 0 && size_t(para.pn) < m_pnDefs.size()) {
        number = pnNumber(m_pnDefs[size_t(para.pn)]);
        fromList = true;
    }
    if (!fromList && m_haveListText)
        number = m_listText;
    const bool hadListText = m_haveListText;
    m_listText.clear();
    m_haveListText = false;
    if (number.isEmpty())
        return;
    const CharState state = hadListText ? m_listTextState : top().ch;
    if (state != m_textState) {
        flushText();
        m_textState = state;
    }
    m_text += number;
}

QString Parser::pnNumber(const PnDef& def)
{
    if (def.kind == PnDef::Continued) {
        // A paragraph inside a numbered item: no number, the run goes on.
        m_pnNumbered = true;
        return QString();
    }
    if (def.kind == PnDef::Bullet) {
        const QString bullet = def.before + def.after;
        return (bullet.isEmpty() ? QString(QChar(0x2022)) : bullet) + u'\t';
    }
    // Numbers count on through a run of numbered paragraphs; a paragraph
    // without one ends the run, and a higher level restarts the deeper ones.
    const size_t level = def.level;
    m_pnValue[level] = m_pnStarted[level] ? m_pnValue[level] + 1 : def.start;
    m_pnStarted[level] = true;
    for (size_t deeper = level + 1; deeper < m_pnStarted.size(); ++deeper)
        m_pnStarted[deeper] = false;
    m_pnNumbered = true;
    return def.before + formatNumber(m_pnValue[level], def.nfc) + def.after + u'\t';
}

void Parser::appendText(const QChar* chars, qsizetype count)
{
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendChar(u'?');
    }
    const Group& g = top();
    if (g.dest == Dest::ListText) {
        if (!m_haveListText) {
            m_haveListText = true;
            m_listTextState = g.ch;
        }
        m_listText.append(chars, count);
        return;
    }
    if (g.dest == Dest::FieldInst) {
        if (m_fieldInstruction.size() < kMaxInstruction)
            m_fieldInstruction.append(
                chars, qMin<qsizetype>(count, kMaxInstruction - m_fieldInstruction.size()));
        return;
    }
    if (g.dest == Dest::PnText) {
        QString& text = m_pnTextAfter ? m_pnBeing.after : m_pnBeing.before;
        if (text.size() < 32)
            text.append(chars, qMin<qsizetype>(count, 32 - text.size()));
        return;
    }
    if (g.dest != Dest::Text)
        return;
    if (m_cellPending) {
        m_cellPending = false;
        if (g.ch != m_textState) {
            flushText();
            m_textState = g.ch;
        }
        m_text += u'\t';
    }
    beginContent();
    if (g.ch != m_textState) {
        flushText();
        m_textState = g.ch;
    }
    m_text.append(chars, count);
}

void Parser::appendChar(char32_t ch)
{
    if (ch < 0x20 && ch != u'\t')
        return;
    // A paragraph separator inside the text would split the block.
    if (ch == 0x2029)
        ch = 0x2028;
    const QChar c(char16_t(ch & 0xFFFF));
    flushMultiByte();
    appendText(&c, 1);
}

void Parser::beginObject(Group& g, RichText::ObjectKind kind)
{
    flushMultiByte();
    g.dest = Dest::Object;
    m_objectDepth = m_stack.size();
    m_objectStart = g.start;
    m_objectKind = kind;
    m_objectClass.clear();
    m_objw = m_objh = 0;
    m_objectHasData = m_objectHasPicture = false;
}

void Parser::flushMultiByte()
{
    if (m_multiByte.isEmpty())
        return;
    QString text = RtfCodepages::decodeMultiByte(m_multiByteCodepage, m_multiByte);
    m_multiByte.clear();
    text.remove(QChar(u'\r'));
    text.remove(QChar(u'\n'));
    appendText(text.constData(), text.size());
}

void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.truncate(0); // keeps the buffer for the next run
}

void Parser::endParagraph()
{
    flushMultiByte();
    if (m_highSurrogate) {
        m_highSurrogate = 0;
        appendChar(u'?');
    }
    if (hasListNumber())
        beginContent();
    flushText();
    m_cellPending = false;
    m_paraHasContent = false;
    if (!m_pnNumbered)
        m_pnStarted.fill(false);
    m_pnNumbered = false;
    const ParaState& para = top().para;
    if (!para.sameLook(m_blockState)) {
        m_cursor.setBlockFormat(blockFormat(para));
        m_blockState = para;
    }
    // An empty paragraph is as high as the font at its mark, not as the text
    // before it.
    if (m_cursor.atBlockStart())
        m_cursor.setBlockCharFormat(charFormat(top().ch));
    m_cursor.insertBlock();
}

QColor Parser::color(int index) const
{
    if (index <= 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}

QTextCharFormat Parser::charFormat(const CharState& s)
{
    if (m_haveLastFormat && s == m_lastFormatState)
        return m_lastFormat;
    const QByteArray key(reinterpret_cast<const char*>(&s), sizeof s);
    auto it = m_formats.constFind(key);
    if (it == m_formats.constEnd()) {
        QTextCharFormat f;
        const auto font = m_fonts.find(effectiveFont(s.font));
        if (font != m_fonts.end() && !font->second.name.isEmpty())
            f.setFontFamilies(QStringList{font->second.name});
        f.setFontPointSize(s.halfPoints / 2.0);
        if (s.bold)
            f.setFontWeight(QFont::Bold);
        if (s.italic)
            f.setFontItalic(true);
        if (s.underline != QTextCharFormat::NoUnderline)
            f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(s.underline));
        if (s.strike)
            f.setFontStrikeOut(true);
        if (s.valign == VAlign::Super)
            f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (s.valign == VAlign::Sub)
            f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        const QColor fg = color(s.foreground);
        if (fg.isValid())
            f.setForeground(fg);
        QColor bg = color(s.highlight);
        if (!bg.isValid())
            bg = color(s.background);
        if (bg.isValid())
            f.setBackground(bg);
        it = m_formats.insert(key, f);
    }
    m_lastFormatState = s;
    m_lastFormat = *it;
    m_haveLastFormat = true;
    return m_lastFormat;
}

QTextBlockFormat Parser::blockFormat(const ParaState& p) const
{
    QTextBlockFormat f;
    switch (p.align) {
    case Align::Left:
        break;
    case Align::Center:
        f.setAlignment(Qt::AlignHCenter);
        break;
    case Align::Right:
        f.setAlignment(Qt::AlignRight);
        break;
    case Align::Justify:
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
        if (p.slmult)
            f.setLineHeight(qAbs(p.sl) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.sl > 0)
            f.setLineHeight(p.sl / unit, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.sl / unit, QTextBlockFormat::FixedHeight);
    }
    return f;
}

void Parser::insertObjectChar(const QTextImageFormat& format)
{
    insertRun(QString(QChar::ObjectReplacementCharacter), format);
}

// Text in the current character format (or the given one) with properties
// of its own.
void Parser::insertRun(const QString& text, const QTextCharFormat& format, const CharState* state)
{
    flushMultiByte();
    if (m_cellPending)
        appendChar(u'\t');
    beginContent();
    flushText();
    QTextCharFormat merged = charFormat(state ? *state : top().ch);
    merged.merge(format);
    m_cursor.insertText(text, merged);
}

void Parser::finishPicture()
{
    m_pictDepth = 0;
    // The picture belongs to an object's result, or stands in the text.
    const Dest parent = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2].dest : Dest::Text;
    if (m_objectDepth != 0) {
        if (!m_objectHasPicture && parent == Dest::Result) {
            m_objectPicture = m_pictures.makeFormat(m_pict);
            m_objectHasPicture = true;
        }
    } else if (parent == Dest::Text) {
        insertObjectChar(m_pictures.makeFormat(m_pict));
    } else if (parent == Dest::ShapeValue && !m_shapeShown) {
        insertObjectChar(m_pictures.makeFormat(m_pict));
        m_shapeShown = true;
    }
    m_pict = RtfPicture{};
}

void Parser::finishObject(qsizetype end)
{
    m_objectDepth = 0;
    QTextImageFormat format =
        m_objectHasPicture ? m_objectPicture : m_pictures.makePlaceholder(m_objw, m_objh);
    // A deep copy: the data may be a view of the caller's bytes.
    format.setProperty(RichText::ObjectRtf,
                       QByteArray(m_data.constData() + m_objectStart, end - m_objectStart));
    if (m_objectKind == RichText::ObjectKind::OfficeMath)
        format.setProperty(RichText::ObjectKindProperty, int(m_objectKind));
    else
        format.setProperty(RichText::ObjectClass, QString::fromLatin1(m_objectClass).trimmed());
    m_objectPicture = QTextImageFormat();
    insertObjectChar(format);
}

// A text box's text stands apart from the text around it by one blank.
void Parser::separateTextBox()
{
    flushMultiByte();
    if (!m_text.isEmpty() ? !m_text.back().isSpace() : m_paraHasContent)
        appendChar(u' ');
}

void Parser::fieldWithoutResult()
{
    if (!symbolField())
        macroButtonField();
}

// "SYMBOL 183 \\f "Symbol" \\s 12": Word draws the character itself when
// the field has no result.
bool Parser::symbolField()
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*SYMBOL\\s+(0x[0-9A-Fa-f]+|\\d+)(?:.*\\\\f\\s+\"?([^\"\\\\]*))?"));
    const QRegularExpressionMatch match = pattern.match(m_fieldInstruction);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const QString number = match.captured(1);
    const uint code = number.startsWith(QLatin1String("0x")) ? number.mid(2).toUInt(&ok, 16)
                                                             : number.toUInt(&ok, 10);
    if (!ok || code < 0x20 || code > 0xFFFF)
        return true;
    char16_t ch = char16_t(code);
    const QString font = match.captured(2).trimmed();
    if (font.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
        ch = RtfCodepages::symbolToUnicode(ch);
    else if (code < 0x100 && font.isEmpty())
        ch = m_tables.get(m_docCodepage == 65001 ? 1252 : m_docCodepage).at(code).unicode();
    appendChar(ch);
    return true;
}

// "MACROBUTTON NoMacro [Type the name]": Word shows what follows the macro's
// name, fields nested in it by their results; general switches ("\\* MERGEFORMAT")
// are no part of it. Templates use it for prompts, equation editors for numbers.
bool Parser::macroButtonField()
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*MACROBUTTON\\s+\\S+\\s?(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption |
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression switches(QStringLiteral("\\\\\\*\\s*\\w+\\s?"));
    const QRegularExpressionMatch match = pattern.match(m_fieldInstruction);
    if (!match.hasMatch())
        return false;
    QString display = match.captured(1);
    display.remove(switches);
    display = display.trimmed();
    appendText(display.constData(), display.size());
    return true;
}

void Parser::abandonObject()
{
    if (m_objectDepth == 0)
        return;
    for (size_t i = m_objectDepth - 1; i < m_stack.size(); ++i) {
        if (m_stack[i].dest == Dest::Object)
            m_stack[i].dest = Dest::Text;
    }
    m_objectDepth = 0;
}

} // namespace

// Where "{\rtf" starts, after a byte-order mark or blank lines that some
// converters put in front of it; -1 when the data is no RTF.
static qsizetype rtfStart(const QByteArray& data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf") ? i : -1;
}

bool RtfReader::looksLikeRtf(const QByteArray& data)
{
    return rtfStart(data) >= 0;
}

void RtfReader::read(const QByteArray& rtf, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        // What stands in front of "{\rtf" is no part of the text; the view
        // shares the caller's bytes, which outlive the parser.
        const qsizetype start = qMax<qsizetype>(rtfStart(rtf), 0);
        const QByteArray data =
            start > 0 ? QByteArray::fromRawData(rtf.constData() + start, rtf.size() - start) : rtf;
        Parser parser(data, doc);
        parser.run();
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}
