/*
 * Turns RTF bytes into a QTextDocument with formatted text, pictures and embedded objects.
 * RtfReader::read() clears the document and runs a Parser, which pulls tokens from RtfTokenizer
 * and keeps a stack of groups whose top entry holds the current formats and says where text goes.
 * Body text gathers in m_text while its format stays the same, and flushText() hands it to the
 * cursor. Font and colour tables have to come before the text that uses them, because they are
 * looked up as text arrives. Table rows become paragraphs with tabs between the cells.
 */
#include "richtext/RtfReader.h"

#include "richtext/Cp1251.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfPicture.h"
#include "richtext/RtfTokenizer.h"

#include <QColor>
#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

using RichText::PictureKind;
using Token = RtfTokenizer::Token;
using TokenType = RtfTokenizer::Type;

namespace {

// Everything the reader reacts to. Words not listed are ignored, their text kept.
enum class Cw : quint8 {
    // What lookup() gives for a word missing from the table. Plain, it has no effect; after \* it
    // makes word() skip the group.
    Unknown,
    // document
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    Ansicpg,
    Deff,
    Uc,
    U,
    // destinations
    Fonttbl,
    Colortbl,
    // Shared by the many words that open a group with no body text, so a new one needs just an
    // entry in the list in controlWords().
    Skip,
    Pict,
    Object,
    Objclass,
    Result,
    Shppict,
    Nonshppict,
    Fldinst,
    Fldrslt,
    Upr,
    Ud,
    Field,
    // font and colour tables
    F,
    Fcharset,
    Cpg,
    Red,
    Green,
    Blue,
    // characters
    Plain,
    B,
    I,
    Ul,
    Uld,
    Uldash,
    Uldashd,
    Uldashdd,
    Ulwave,
    Ulnone,
    Strike,
    Super,
    Sub,
    Nosupersub,
    Up,
    Dn,
    Fs,
    Cf,
    Highlight,
    Cb,
    V,
    // paragraphs
    Pard,
    Par,
    Line,
    Ql,
    Qc,
    Qr,
    Qj,
    Li,
    Ri,
    Fi,
    Sb,
    Sa,
    Sl,
    Slmult,
    Intbl,
    Cell,
    Row,
    Sect,
    Page,
    // special characters
    Tab,
    Emdash,
    Endash,
    Bullet,
    Lquote,
    Rquote,
    Ldblquote,
    Rdblquote,
    Emspace,
    Enspace,
    Qmspace,
    Zwj,
    Zwnj,
    Ltrmark,
    Rtlmark,
    // pictures and objects
    Pngblip,
    Jpegblip,
    Emfblip,
    Wmetafile,
    Dibitmap,
    Wbitmap,
    Macpict,
    Pmmetafile,
    Picw,
    Pich,
    Picwgoal,
    Pichgoal,
    Picscalex,
    Picscaley,
    Wbmwidthbytes,
    Wbmbitspixel,
    Objw,
    Objh,
};

// Built once, on the first call, and then shared by all parsers. The keys are views of string
// literals, which live as long as the program, so a token's name can be looked up without making a
// string of it.
const std::unordered_map<std::string_view, Cw>& controlWords()
{
    static const std::unordered_map<std::string_view, Cw> words = [] {
        std::unordered_map<std::string_view, Cw> w = {
            {"rtf", Cw::Rtf},
            {"ansi", Cw::Ansi},
            {"mac", Cw::Mac},
            {"pc", Cw::Pc},
            {"pca", Cw::Pca},
            {"ansicpg", Cw::Ansicpg},
            {"deff", Cw::Deff},
            {"uc", Cw::Uc},
            {"u", Cw::U},
            {"fonttbl", Cw::Fonttbl},
            {"colortbl", Cw::Colortbl},
            {"pict", Cw::Pict},
            {"object", Cw::Object},
            {"objclass", Cw::Objclass},
            {"result", Cw::Result},
            {"shppict", Cw::Shppict},
            {"nonshppict", Cw::Nonshppict},
            {"fldinst", Cw::Fldinst},
            {"fldrslt", Cw::Fldrslt},
            {"upr", Cw::Upr},
            {"ud", Cw::Ud},
            {"field", Cw::Field},
            {"f", Cw::F},
            {"fcharset", Cw::Fcharset},
            {"cpg", Cw::Cpg},
            {"red", Cw::Red},
            {"green", Cw::Green},
            {"blue", Cw::Blue},
            {"plain", Cw::Plain},
            {"b", Cw::B},
            {"i", Cw::I},
            {"ul", Cw::Ul},
            {"uld", Cw::Uld},
            {"ulthd", Cw::Uld},
            {"uldash", Cw::Uldash},
            {"ulthdash", Cw::Uldash},
            {"ulldash", Cw::Uldash},
            {"ulthldash", Cw::Uldash},
            {"uldashd", Cw::Uldashd},
            {"ulthdashd", Cw::Uldashd},
            {"uldashdd", Cw::Uldashdd},
            {"ulthdashdd", Cw::Uldashdd},
            {"ulwave", Cw::Ulwave},
            {"ulhwave", Cw::Ulwave},
            {"ululdbwave", Cw::Ulwave},
            {"uldb", Cw::Ul},
            {"ulth", Cw::Ul},
            {"ulw", Cw::Ul},
            {"ulnone", Cw::Ulnone},
            {"strike", Cw::Strike},
            {"striked", Cw::Strike},
            {"super", Cw::Super},
            {"sub", Cw::Sub},
            {"nosupersub", Cw::Nosupersub},
            {"up", Cw::Up},
            {"dn", Cw::Dn},
            {"fs", Cw::Fs},
            {"cf", Cw::Cf},
            {"highlight", Cw::Highlight},
            {"cb", Cw::Cb},
            {"chcbpat", Cw::Cb},
            {"v", Cw::V},
            {"pard", Cw::Pard},
            {"par", Cw::Par},
            {"line", Cw::Line},
            {"ql", Cw::Ql},
            {"qc", Cw::Qc},
            {"qr", Cw::Qr},
            {"qj", Cw::Qj},
            {"li", Cw::Li},
            {"ri", Cw::Ri},
            {"fi", Cw::Fi},
            {"sb", Cw::Sb},
            {"sa", Cw::Sa},
            {"sl", Cw::Sl},
            {"slmult", Cw::Slmult},
            {"intbl", Cw::Intbl},
            {"cell", Cw::Cell},
            {"nestcell", Cw::Cell},
            {"row", Cw::Row},
            {"sect", Cw::Sect},
            {"page", Cw::Page},
            {"tab", Cw::Tab},
            {"emdash", Cw::Emdash},
            {"endash", Cw::Endash},
            {"bullet", Cw::Bullet},
            {"lquote", Cw::Lquote},
            {"rquote", Cw::Rquote},
            {"ldblquote", Cw::Ldblquote},
            {"rdblquote", Cw::Rdblquote},
            {"emspace", Cw::Emspace},
            {"enspace", Cw::Enspace},
            {"qmspace", Cw::Qmspace},
            {"zwj", Cw::Zwj},
            {"zwnj", Cw::Zwnj},
            {"ltrmark", Cw::Ltrmark},
            {"rtlmark", Cw::Rtlmark},
            {"pngblip", Cw::Pngblip},
            {"jpegblip", Cw::Jpegblip},
            {"emfblip", Cw::Emfblip},
            {"wmetafile", Cw::Wmetafile},
            {"dibitmap", Cw::Dibitmap},
            {"wbitmap", Cw::Wbitmap},
            {"macpict", Cw::Macpict},
            {"pmmetafile", Cw::Pmmetafile},
            {"picw", Cw::Picw},
            {"pich", Cw::Pich},
            {"picwgoal", Cw::Picwgoal},
            {"pichgoal", Cw::Pichgoal},
            {"picscalex", Cw::Picscalex},
            {"picscaley", Cw::Picscaley},
            {"wbmwidthbytes", Cw::Wbmwidthbytes},
            {"wbmbitspixel", Cw::Wbmbitspixel},
            {"objw", Cw::Objw},
            {"objh", Cw::Objh},
        };
        // Groups whose text is never part of the document body.
        for (const char* name : {"info",
                                 "stylesheet",
                                 "header",
                                 "headerl",
                                 "headerr",
                                 "headerf",
                                 "footer",
                                 "footerl",
                                 "footerr",
                                 "footerf",
                                 "footnote",
                                 "annotation",
                                 "xe",
                                 "tc",
                                 "tcn",
                                 "txe",
                                 "rxe",
                                 "pn",
                                 "pntxta",
                                 "pntxtb",
                                 "listtable",
                                 "listoverridetable",
                                 "revtbl",
                                 "rsidtbl",
                                 "generator",
                                 "themedata",
                                 "colorschememapping",
                                 "latentstyles",
                                 "datastore",
                                 "xmlnstbl",
                                 "pgdsctbl",
                                 "filetbl",
                                 "bkmkstart",
                                 "bkmkend",
                                 "objdata",
                                 "template",
                                 "author",
                                 "operator",
                                 "title",
                                 "subject",
                                 "keywords",
                                 "comment",
                                 "doccomm",
                                 "hlinkbase",
                                 "userprops",
                                 "shpinst",
                                 "do",
                                 "atnid",
                                 "atnauthor",
                                 "ftnsep",
                                 "ftnsepc",
                                 "aftnsep",
                                 "aftnsepc",
                                 "ftncn",
                                 "aftncn",
                                 "private",
                                 "company",
                                 "category",
                                 "manager",
                                 "mmathPr",
                                 "fchars",
                                 "lchars",
                                 "docvar",
                                 "wgrffmtfilter",
                                 "passwordhash",
                                 "protusertbl",
                                 "listtext_"})
            w.emplace(name, Cw::Skip);
        w.erase("listtext_");
        return w;
    }();
    return words;
}

// Matches the whole name, case included. The length is passed along with the pointer, so the name
// need not end in a zero byte.
Cw lookup(const Token& token)
{
    const auto& words = controlWords();
    const auto it = words.find(std::string_view(token.name, size_t(token.nameLength)));
    return it == words.end() ? Cw::Unknown : it->second;
}

// \* before a word we do not know means the whole group may be skipped;
// these are the starred groups we do understand.
bool understoodUnderStar(Cw cw)
{
    switch (cw) {
    // \shppict has no case of its own in word(), so its group keeps the destination it inherited
    // and the \pict inside is read as usual. Its counterpart \nonshppict holds the same picture
    // for older readers and is skipped, or the picture would appear twice.
    case Cw::Shppict:
    case Cw::Objclass:
    case Cw::Ud:
    case Cw::Fldinst:
    // Either answer would lose the group's text here: word() sends a Skip word in the body to
    // Dest::Skip by itself.
    case Cw::Skip:
        return true;
    default:
        return false;
    }
}

// Where the content of a group goes. A new group copies its parent's value, so a group nested in a
// skipped one is skipped too, and the digits in a group inside \pict still count as picture data.
enum class Dest : quint8 {
    Text,       // body text
    Skip,       // ignored with everything inside
    FontTable,  // font definitions
    ColorTable, // colour definitions
    Pict,       // picture data
    Object,     // an object's shell: only class, size and result matter
    ObjClass,   // an object's class name
    Result,     // an object's shown result: its picture is taken, its text is not
    Upr,        // the 8-bit half of \upr; the \ud half follows
};

enum class VAlign : quint8 { Normal, Super, Sub };

// Character formatting as RTF states it, before fonts and colours are resolved. The struct is
// compared with memcmp and its raw bytes are the key of m_formats, so it must have no hidden gaps:
// five 4-byte fields, six 1-byte fields and 2 bytes of padding make 28. Adjust the padding when
// adding a field, or equal states may compare as different.
struct CharState
{
    // A font number from the font table; -1 means none was chosen, and the text then gets the
    // document's code page and no font family.
    qint32 font = -1;
    // 24 half-points are 12 points, the size RTF assumes when no \fs is given.
    qint32 halfPoints = 24;
    // This and the next two are indexes into m_colors. 0 leaves the colour unset.
    qint32 foreground = 0;
    qint32 background = 0;
    qint32 highlight = 0;
    quint8 bold = 0;
    quint8 italic = 0;
    quint8 underline = QTextCharFormat::NoUnderline;
    quint8 strike = 0;
    VAlign valign = VAlign::Normal;
    quint8 hidden = 0;
    quint8 padding[2] = {0, 0};

    bool operator==(const CharState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const CharState& o) const { return !(*this == o); }
};

enum class Align : quint8 { Left, Center, Right, Justify };

// Paragraph formatting with its distances in twips, 1/1440 of an inch. It is compared byte by byte
// like CharState, so it needs the same care: six 4-byte fields, three 1-byte fields and 1 byte of
// padding make 28.
struct ParaState
{
    qint32 li = 0;
    qint32 ri = 0;
    qint32 fi = 0;
    qint32 sb = 0;
    qint32 sa = 0;
    // Line spacing: 0 is automatic. The sign and slmult decide its meaning in blockFormat().
    qint32 sl = 0;
    Align align = Align::Left;
    quint8 slmult = 0;
    quint8 intbl = 0;
    quint8 padding = 0;

    bool operator==(const ParaState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const ParaState& o) const { return !(*this == o); }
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
    // -1 means no \fcharset was seen. codepageOfCharset() answers 0 for it, so the document's code
    // page applies.
    int charset = -1;
    // From \cpg; when above 0 it takes precedence over the charset.
    int codepage = 0;
};

// The symbol-font code page: bytes of fonts with \fcharset2.
constexpr int kSymbolCodepage = 42;

// Maps the Windows charset number of \fcharset to a code page, for example 204 to 1251 and 238 to
// 1250. Callers must treat 0 as "not known" and fall back to the document's code page.
int codepageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return 1252;
    case 2:
        return kSymbolCodepage;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0; // the document's code page
    }
}

// Code pages in which a character may take two bytes. They can't be decoded through a 256-entry
// table, so their bytes are collected and decoded together.
bool isMultiByte(int codepage)
{
    return codepage == 932 || codepage == 936 || codepage == 949 || codepage == 950 ||
           codepage == 1361;
}

// The name QStringDecoder is given for a code page, or null when there is none. 1251 and the
// symbol page are missing because tableFor() fills their tables without a decoder. A page added to
// isMultiByte() needs a name here as well, or its text falls back to windows-1252.
const char* codecName(int codepage)
{
    switch (codepage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 866:
        return "IBM866";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
        return "windows-1250";
    case 1252:
        return "windows-1252";
    case 1253:
        return "windows-1253";
    case 1254:
        return "windows-1254";
    case 1255:
        return "windows-1255";
    case 1256:
        return "windows-1256";
    case 1257:
        return "windows-1257";
    case 1258:
        return "windows-1258";
    case 1361:
        return "Johab";
    case 10000:
        return "macintosh";
    case 10007:
        return "x-mac-cyrillic";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28591:
        return "ISO-8859-1";
    case 28592:
        return "ISO-8859-2";
    case 28595:
        return "ISO-8859-5";
    default:
        return nullptr;
    }
}

// Symbol-font bytes 0x20..0xFF as the characters they draw.
const char16_t kSymbolTable[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD,
    0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD, 0x20AC, 0x03D2, 0x2032, 0x2264,
    0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209, 0x2220, 0x2207, 0x00AE, 0x00A9,
    0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA, 0xFFFD, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0xFFFD,
};

using ByteTable = std::array<QChar, 256>;

// Reads one RTF text into one document; run() is meant to be called once per object. It keeps
// references to the bytes and the document, so both must outlive it. Tokens change the top group
// or pending state (text, multi-byte bytes, a cell separator, a picture, an object), and the flush
// and finish methods move that state into the document in reading order.
class Parser
{
public:
    Parser(const QByteArray& rtf, QTextDocument& doc)
        : m_data(rtf), m_doc(doc), m_cursor(&doc), m_pictures(doc)
    {
    }

    void run();

private:
    // The reference is good until the stack is next pushed or popped, so don't hold it across
    // openGroup() or closeGroup(). The stack is never empty during run(), because the base entry
    // stays at the bottom.
    Group& top() { return m_stack.back(); }

    void openGroup(qsizetype start);
    void closeGroup(qsizetype end);
    void word(const Token& token);
    void symbol(char c);
    void bytes(const char* data, qsizetype size);
    void binary(const char* data, qsizetype size);

    void charWord(Cw cw, const Token& token);
    void paraWord(Cw cw, const Token& token);
    void pictWord(Cw cw, const Token& token);
    void fontTableText(const char* data, qsizetype size);
    void colorTableText(const char* data, qsizetype size);
    void flushFontName();
    void commitFont();

    // Text of the body.
    void appendText(const QChar* chars, qsizetype count);
    void appendChar(char32_t ch);
    void appendByte(uchar byte);
    void flushMultiByte();
    void flushText();
    void endParagraph();
    void insertPicture(const RtfPicture& picture);
    void finishPicture();
    void finishObject(qsizetype end);
    void emitCellSeparator();
    bool consumeSkip();

    int codepageOf(int fontId) const;
    const ByteTable& tableFor(int codepage);
    QTextCharFormat charFormat(const CharState& state);
    QTextBlockFormat blockFormat(const ParaState& state) const;
    QColor color(int index) const;

    const QByteArray& m_data;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    RtfPictureMaker m_pictures;

    std::vector<Group> m_stack;
    int m_overflow = 0;  // groups opened past maxDepth
    // Ends the loop in run(), so bytes after the closing brace of the document are not read.
    bool m_done = false; // the outermost group has closed
    bool m_star = false; // the previous token was \*
    int m_skipChars = 0; // fallback characters still to skip after \uN

    int m_docCodepage = 1252;
    // The font of \deff, to which \plain returns.
    int m_deff = -1;
    std::map<int, Font> m_fonts;
    // The number from the last \f in the font table; -1 before the first one, when charsets and
    // names have nowhere to go.
    int m_fontBeingDefined = -1;
    QByteArray m_fontNameBytes; // not yet decoded
    QString m_fontName;
    std::vector<QColor> m_colors;
    // Components of the colour entry being read, -1 for one not given. Three times -1 at the ";"
    // means an automatic colour.
    int m_red = -1, m_green = -1, m_blue = -1;

    // The text not yet inserted, all in one format.
    QString m_text;
    // The format of everything in m_text. Flush m_text before changing it, otherwise the waiting
    // text takes the new format.
    CharState m_textState;
    // A \cell was read but its tab is not written yet. Waiting until something follows keeps a tab
    // from standing after the last cell of a row.
    bool m_cellPending = false;
    // Bytes of a multi-byte code page waiting to be decoded. The two halves of a character may
    // come in separate \'xx tokens, so decoding waits until other content arrives.
    QByteArray m_multiByte;
    int m_multiByteCodepage = 0;
    ParaState m_blockState; // what the cursor's current block has been given

    // The table decoding bytes in the current code page.
    int m_tableCodepage = -1;
    // Points into m_tables. The tables are held by unique_ptr, so the pointer stays good when more
    // tables are added.
    const ByteTable* m_table = nullptr;
    std::map<int, std::unique_ptr<ByteTable>> m_tables;
    // Finished formats by the raw bytes of their CharState. An entry keeps the font name and
    // colours found when it was first built.
    QHash<QByteArray, QTextCharFormat> m_formats;
    CharState m_lastFormatState;
    QTextCharFormat m_lastFormat;
    bool m_haveLastFormat = false;

    // The picture being collected, and the group that holds it.
    RtfPicture m_pict;
    // The stack size at which the picture's group is on top; 0 means no picture is open.
    // closeGroup() compares it with the current size to find the closing brace that belongs to the
    // picture.
    size_t m_pictDepth = 0;
    // The first hex digit of a byte whose second digit has not come yet, or -1.
    int m_nibble = -1;

    // The object being collected.
    size_t m_objectDepth = 0;
    qsizetype m_objectStart = 0;
    QByteArray m_objectClass;
    int m_objw = 0, m_objh = 0;
    bool m_objectHasPicture = false;
    QTextImageFormat m_objectPicture;
};

// Feeds tokens to the handlers until the outermost group closes or the data ends, then writes out
// what is still waiting.
void Parser::run()
{
    m_stack.reserve(64);
    // A base entry below the document's own group, so that top() works before the first "{". When
    // the stack is back to this one entry, the document has ended.
    m_stack.push_back(Group{});
    m_text.reserve(1024);
    // Makes the many insertions one edit, so the document reports the change once at
    // endEditBlock() and not after each piece.
    m_cursor.beginEditBlock();

    RtfTokenizer tokenizer(m_data.constData(), m_data.size());
    while (!m_done) {
        const Token token = tokenizer.next();
        if (token.type == TokenType::End)
            break;
        // \* applies just to the token right after it. The flag is cleared for each token and
        // given back below if that token is a control word.
        const bool star = m_star;
        m_star = false;
        switch (token.type) {
        case TokenType::GroupOpen:
            // The tokenizer has already passed the "{", so one is subtracted. An object's group is
            // later cut out of the data from this offset.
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
            if (top().dest == Dest::Text || top().dest == Dest::FontTable) {
                if (consumeSkip())
                    break;
                if (top().dest == Dest::FontTable)
                    m_fontNameBytes.append(char(token.byte));
                else
                    appendByte(token.byte);
            } else if (top().dest == Dest::ObjClass) {
                m_objectClass.append(char(token.byte));
            }
            break;
        case TokenType::Text:
            bytes(token.text, token.textLength);
            break;
        case TokenType::Binary:
            // Binary data ends the run of fallback characters, so text after it is not swallowed.
            m_skipChars = 0;
            binary(token.text, token.textLength);
            break;
        case TokenType::End:
            break;
        }
    }

    // A truncated file: close what is open so pictures and objects are kept.
    while (m_stack.size() > 1)
        closeGroup(m_data.size());
    flushMultiByte();
    flushText();
    // The last paragraph may have no \par behind it, so its block is brought in line here.
    if (m_blockState != top().para)
        m_cursor.setBlockFormat(blockFormat(top().para));
    m_cursor.endEditBlock();
}

void Parser::openGroup(qsizetype start)
{
    flushMultiByte();
    m_skipChars = 0;
    // Limits the stack for deeply nested input. Groups past the limit are merely counted, so that
    // their closing braces do not pop entries belonging to outer groups.
    if (m_stack.size() >= size_t(RtfReader::maxDepth)) {
        ++m_overflow;
        return;
    }
    m_stack.push_back(m_stack.back());
    top().start = start;
}

// Undoes openGroup() and finishes whatever ends with this group. The order matters: waiting bytes
// need the closing group's format, finishPicture() looks at the entry below the top, and
// finishObject() needs the group already popped. The parameter is the offset just past the "}", or
// the data size for a truncated file.
void Parser::closeGroup(qsizetype end)
{
    flushMultiByte();
    m_skipChars = 0;
    if (m_overflow > 0) {
        --m_overflow;
        return;
    }
    // A "}" with no matching "{" must not remove the base entry.
    if (m_stack.size() <= 1)
        return;
    const Dest dest = top().dest;
    const size_t depth = m_stack.size();
    if (dest == Dest::FontTable && (!m_fontName.isEmpty() || !m_fontNameBytes.isEmpty())) {
        // A font entry without its closing semicolon.
        commitFont();
    }
    if (m_pictDepth == depth)
        finishPicture();
    // Noted before the pop because the depth is compared with the old stack size. finishObject()
    // runs after it, so the object takes the character format of the text around it.
    const bool objectEnds = m_objectDepth == depth;
    m_stack.pop_back();
    if (objectEnds)
        finishObject(end);
    if (m_stack.size() == 1)
        m_done = true;
}

void Parser::word(const Token& token)
{
    Group& g = top();
    if (g.dest == Dest::Skip)
        return;
    const Cw cw = lookup(token);
    if (m_star && !understoodUnderStar(cw)) {
        g.dest = Dest::Skip;
        return;
    }
    if (consumeSkip())
        return;
    const int param = token.param;

    switch (g.dest) {
    case Dest::FontTable:
        switch (cw) {
        case Cw::F:
            // A new \f ends an entry that had no ";". The commit comes before the number changes,
            // so the name is decoded with the charset of its own font and stored under it.
            if (!m_fontName.isEmpty() || !m_fontNameBytes.isEmpty())
                commitFont();
            m_fontBeingDefined = param;
            // Creates the entry even if neither a charset nor a name follows.
            m_fonts[param];
            return;
        case Cw::Fcharset:
            if (m_fontBeingDefined >= 0)
                m_fonts[m_fontBeingDefined].charset = param;
            return;
        case Cw::Cpg:
            if (m_fontBeingDefined >= 0)
                m_fonts[m_fontBeingDefined].codepage = param;
            return;
        case Cw::U:
            // Decodes the bytes read so far first, so that they stay in front of this character in
            // the name.
            flushFontName();
            m_fontName += QChar(char16_t(param < 0 ? param + 65536 : param));
            m_skipChars = g.uc;
            return;
        case Cw::Skip:
            g.dest = Dest::Skip;
            return;
        default:
            return;
        }
    case Dest::ColorTable:
        switch (cw) {
        case Cw::Red:
            m_red = qBound(0, param, 255);
            return;
        case Cw::Green:
            m_green = qBound(0, param, 255);
            return;
        case Cw::Blue:
            m_blue = qBound(0, param, 255);
            return;
        default:
            return;
        }
    case Dest::Pict:
        pictWord(cw, token);
        return;
    case Dest::ObjClass:
        return;
    case Dest::Upr:
        if (cw == Cw::Ud)
            g.dest = Dest::Text;
        return;
    default:
        break;
    }

    switch (cw) {
    case Cw::Unknown:
        return;
    case Cw::Ansi:
        m_docCodepage = 1252;
        return;
    case Cw::Mac:
        m_docCodepage = 10000;
        return;
    case Cw::Pc:
        m_docCodepage = 437;
        return;
    case Cw::Pca:
        m_docCodepage = 850;
        return;
    case Cw::Ansicpg:
        if (token.hasParam && param > 0)
            m_docCodepage = param;
        return;
    case Cw::Deff:
        m_deff = param;
        // The outermost group takes the font at once, and groups opened later inherit it, so text
        // without any \f has the default font too.
        g.ch.font = param;
        return;
    case Cw::Uc:
        g.uc = quint8(qBound(0, param, 10));
        return;
    case Cw::U: {
        if (g.dest == Dest::Text) {
            flushMultiByte();
            appendChar(char32_t(param < 0 ? param + 65536 : param) & 0xFFFF);
        }
        m_skipChars = g.uc;
        return;
    }
    case Cw::Fonttbl:
        g.dest = Dest::FontTable;
        m_fontBeingDefined = -1;
        m_fontName.clear();
        m_fontNameBytes.clear();
        return;
    case Cw::Colortbl:
        g.dest = Dest::ColorTable;
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return;
    case Cw::Skip:
    case Cw::Fldinst:
    case Cw::Nonshppict:
        g.dest = Dest::Skip;
        return;
    case Cw::Upr:
        g.dest = Dest::Upr;
        return;
    case Cw::Pict:
        // A picture is read in body text or in an object's result. One inside another picture, or
        // directly in an object's shell, is skipped with its group.
        if (m_pictDepth != 0 || (g.dest != Dest::Text && g.dest != Dest::Result)) {
            g.dest = Dest::Skip;
            return;
        }
        g.dest = Dest::Pict;
        m_pict = RtfPicture{};
        // The picture ends when a group closes at this depth; groups nested in it close at greater
        // depths.
        m_pictDepth = m_stack.size();
        m_nibble = -1;
        return;
    case Cw::Object:
        // An object inside another is skipped: its bytes are part of the outer group, which is
        // kept whole as RTF.
        if (m_objectDepth != 0 || g.dest != Dest::Text) {
            g.dest = Dest::Skip;
            return;
        }
        // Has to come before the destination changes, because appendText() drops what arrives
        // while the group is not body text.
        flushMultiByte();
        g.dest = Dest::Object;
        m_objectDepth = m_stack.size();
        // The object's RTF is cut out from the "{" of this group, not from the \object word.
        m_objectStart = g.start;
        m_objectClass.clear();
        m_objw = m_objh = 0;
        m_objectHasPicture = false;
        return;
    case Cw::Objclass:
        if (g.dest == Dest::Object)
            g.dest = Dest::ObjClass;
        else
            g.dest = Dest::Skip;
        return;
    case Cw::Result:
        if (g.dest == Dest::Object)
            g.dest = Dest::Result;
        return;
    case Cw::Objw:
        if (g.dest == Dest::Object)
            m_objw = param;
        return;
    case Cw::Objh:
        if (g.dest == Dest::Object)
            m_objh = param;
        return;
    default:
        break;
    }
    if (g.dest == Dest::Text || g.dest == Dest::Result)
        charWord(cw, token);
    if (g.dest == Dest::Text)
        paraWord(cw, token);
}

// Changes the character format of the current group and inserts nothing. The text already waiting
// keeps its own format in m_textState, and the next text notices the difference and flushes it.
void Parser::charWord(Cw cw, const Token& token)
{
    CharState& ch = top().ch;
    const int param = token.param;
    // Switches such as \b are on without a number or with a nonzero one, and off with 0: \b and
    // \b1 start bold, \b0 ends it.
    const bool on = !token.hasParam || param != 0;
    switch (cw) {
    case Cw::Plain:
        ch = CharState{};
        // \plain goes back to the font of \deff, not to "no font".
        ch.font = m_deff;
        break;
    case Cw::F:
        ch.font = param;
        break;
    case Cw::Fs:
        // \fs counts half-points: \fs28 is 14 points. The bounds keep the size between 1 and 1638
        // points.
        ch.halfPoints = qBound(2, token.hasParam ? param : 24, 3276);
        break;
    case Cw::B:
        ch.bold = on;
        break;
    case Cw::I:
        ch.italic = on;
        break;
    case Cw::Ul:
        ch.underline = on ? QTextCharFormat::SingleUnderline : 0;
        break;
    case Cw::Uld:
        ch.underline = on ? QTextCharFormat::DotLine : 0;
        break;
    case Cw::Uldash:
        ch.underline = on ? QTextCharFormat::DashUnderline : 0;
        break;
    case Cw::Uldashd:
        ch.underline = on ? QTextCharFormat::DashDotLine : 0;
        break;
    case Cw::Uldashdd:
        ch.underline = on ? QTextCharFormat::DashDotDotLine : 0;
        break;
    case Cw::Ulwave:
        ch.underline = on ? QTextCharFormat::WaveUnderline : 0;
        break;
    case Cw::Ulnone:
        ch.underline = QTextCharFormat::NoUnderline;
        break;
    case Cw::Strike:
        ch.strike = on;
        break;
    case Cw::Super:
        ch.valign = VAlign::Super;
        break;
    case Cw::Sub:
        ch.valign = VAlign::Sub;
        break;
    case Cw::Nosupersub:
        ch.valign = VAlign::Normal;
        break;
    case Cw::Up:
        ch.valign = (token.hasParam && param == 0) ? VAlign::Normal : VAlign::Super;
        break;
    case Cw::Dn:
        ch.valign = (token.hasParam && param == 0) ? VAlign::Normal : VAlign::Sub;
        break;
    case Cw::Cf:
        ch.foreground = param;
        break;
    case Cw::Cb:
        ch.background = param;
        break;
    case Cw::Highlight:
        ch.highlight = param;
        break;
    case Cw::V:
        ch.hidden = on;
        break;
    default:
        break;
    }
}

// Handles paragraph properties, breaks, table words and named characters. word() calls it for body
// text alone, so a \par in an object's result does not end a paragraph of the document.
void Parser::paraWord(Cw cw, const Token& token)
{
    ParaState& para = top().para;
    const int param = token.param;
    switch (cw) {
    case Cw::Pard:
        para = ParaState{};
        break;
    case Cw::Ql:
        para.align = Align::Left;
        break;
    case Cw::Qc:
        para.align = Align::Center;
        break;
    case Cw::Qr:
        para.align = Align::Right;
        break;
    case Cw::Qj:
        para.align = Align::Justify;
        break;
    case Cw::Li:
        // Distances are cut to 31680 twips, 22 inches, so damaged numbers can't produce absurd
        // margins. Indents may be negative; the spacing before and after a paragraph may not.
        para.li = qBound(-31680, param, 31680);
        break;
    case Cw::Ri:
        para.ri = qBound(-31680, param, 31680);
        break;
    case Cw::Fi:
        para.fi = qBound(-31680, param, 31680);
        break;
    case Cw::Sb:
        para.sb = qBound(0, param, 31680);
        break;
    case Cw::Sa:
        para.sa = qBound(0, param, 31680);
        break;
    case Cw::Sl:
        para.sl = qBound(-31680, param, 31680);
        break;
    case Cw::Slmult:
        para.slmult = param != 0;
        break;
    case Cw::Intbl:
        para.intbl = !token.hasParam || param != 0;
        break;
    case Cw::Par:
        if (para.intbl) {
            // One paragraph per table row: paragraphs inside a cell run together.
            static const QChar space(u' ');
            appendText(&space, 1);
        } else {
            endParagraph();
        }
        break;
    case Cw::Sect:
    case Cw::Page:
        // Section and page breaks end a paragraph that has text but add no empty line.
        flushMultiByte();
        // Looks at the waiting text and at the text already in the block, since either may hold
        // the paragraph's content. For \par\page the block is empty, so no second paragraph is
        // made.
        if (!m_text.isEmpty() || !m_cursor.block().text().isEmpty())
            endParagraph();
        break;
    case Cw::Line:
        // U+2028 breaks the line within the same block, so the paragraph keeps one format and
        // stays one paragraph.
        appendChar(0x2028);
        break;
    case Cw::Tab:
        appendChar(u'\t');
        break;
    // A cell's tab waits until the next content or the next \cell. With an empty middle cell,
    // a\cell\cell c\cell\row gives "a", tab, tab, "c": the second \cell writes the first tab, the
    // "c" writes the second, and \row drops the third.
    case Cw::Cell:
        // The waiting bytes are this cell's text, so they have to be written before the separator
        // that follows the cell.
        flushMultiByte();
        if (m_cellPending)
            emitCellSeparator();
        m_cellPending = true;
        break;
    case Cw::Row:
        m_cellPending = false;
        endParagraph();
        break;
    case Cw::Emdash:
        appendChar(0x2014);
        break;
    case Cw::Endash:
        appendChar(0x2013);
        break;
    case Cw::Bullet:
        appendChar(0x2022);
        break;
    case Cw::Lquote:
        appendChar(0x2018);
        break;
    case Cw::Rquote:
        appendChar(0x2019);
        break;
    case Cw::Ldblquote:
        appendChar(0x201C);
        break;
    case Cw::Rdblquote:
        appendChar(0x201D);
        break;
    case Cw::Emspace:
        appendChar(0x2003);
        break;
    case Cw::Enspace:
        appendChar(0x2002);
        break;
    case Cw::Qmspace:
        appendChar(0x2005);
        break;
    case Cw::Zwj:
        appendChar(0x200D);
        break;
    case Cw::Zwnj:
        appendChar(0x200C);
        break;
    case Cw::Ltrmark:
        appendChar(0x200E);
        break;
    case Cw::Rtlmark:
        appendChar(0x200F);
        break;
    default:
        break;
    }
}

// Collects the kind and measures of the picture into m_pict; the data itself comes through bytes()
// or binary(). Nothing is checked here, as the picture is built when its group closes.
void Parser::pictWord(Cw cw, const Token& token)
{
    const int param = token.param;
    switch (cw) {
    case Cw::Pngblip:
        m_pict.kind = PictureKind::Png;
        break;
    case Cw::Jpegblip:
        m_pict.kind = PictureKind::Jpeg;
        break;
    case Cw::Emfblip:
        m_pict.kind = PictureKind::Emf;
        break;
    case Cw::Wmetafile:
        m_pict.kind = PictureKind::Wmf;
        break;
    case Cw::Dibitmap:
        m_pict.kind = PictureKind::Dib;
        break;
    case Cw::Wbitmap:
        m_pict.kind = PictureKind::Bitmap;
        break;
    case Cw::Macpict:
    // Macintosh and OS/2 metafiles are marked as unknown, and their data is still collected.
    case Cw::Pmmetafile:
        m_pict.kind = PictureKind::Unknown;
        break;
    case Cw::Picw:
        m_pict.picw = param;
        break;
    case Cw::Pich:
        m_pict.pich = param;
        break;
    case Cw::Picwgoal:
        m_pict.goalw = param;
        break;
    case Cw::Pichgoal:
        m_pict.goalh = param;
        break;
    case Cw::Picscalex:
        m_pict.scalex = param;
        break;
    case Cw::Picscaley:
        m_pict.scaley = param;
        break;
    case Cw::Wbmwidthbytes:
        m_pict.widthBytes = param;
        break;
    case Cw::Wbmbitspixel:
        m_pict.bitsPerPixel = param;
        break;
    case Cw::Skip:
        // Applies to the current group, normally one nested in the picture, so digits in it are
        // not taken for image data.
        top().dest = Dest::Skip;
        break;
    default:
        break;
    }
}

// Handles a backslash followed by one character that is not a letter. \* is noted before anything
// else, even in a skipped group, and does not use up a fallback character.
void Parser::symbol(char c)
{
    Group& g = top();
    if (c == '*') {
        m_star = true;
        return;
    }
    if (g.dest == Dest::Skip)
        return;
    if (consumeSkip())
        return;
    if (g.dest == Dest::FontTable) {
        // Escaped braces and backslashes are part of a font name. Other symbols have no meaning
        // there.
        if (c == '\\' || c == '{' || c == '}')
            m_fontNameBytes.append(c);
        return;
    }
    if (g.dest != Dest::Text)
        return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const QChar ch = QLatin1Char(c);
        flushMultiByte();
        appendText(&ch, 1);
        break;
    }
    case '~':
        appendChar(0x00A0);
        break;
    case '-':
        // \- is an optional hyphen and \_ a non-breaking one, so neither becomes an ordinary
        // hyphen.
        appendChar(0x00AD);
        break;
    case '_':
        appendChar(0x2011);
        break;
    case '\n':
    case '\r': {
        // A backslash at the end of a line means \par. An empty token is enough, because the \par
        // case does not read the parameter.
        Token par;
        par.type = TokenType::Word;
        paraWord(Cw::Par, par);
        break;
    }
    case '\t':
        appendChar(u'\t');
        break;
    default:
        break;
    }
}

// Uses up one fallback character if any is due, and tells the caller to drop the item it holds. It
// changes the count, so call it once per item.
bool Parser::consumeSkip()
{
    if (m_skipChars <= 0)
        return false;
    --m_skipChars;
    return true;
}

// Sends a run of raw characters to the current destination. Body text is decoded by the code page
// of its font: multi-byte pages are collected for flushMultiByte(), others go through a table
// straight into m_text. This is the fast path for ordinary text and does by hand what appendText()
// does: format change, then cell separator, then text.
void Parser::bytes(const char* data, qsizetype size)
{
    Group& g = top();
    switch (g.dest) {
    case Dest::Text:
        break;
    case Dest::FontTable:
        while (size > 0 && m_skipChars > 0) {
            ++data, --size, --m_skipChars;
        }
        fontTableText(data, size);
        return;
    case Dest::ColorTable:
        colorTableText(data, size);
        return;
    case Dest::Pict: {
        // Hex digits, in pairs across tokens; anything else in between is noise.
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
                // The digits 8 and 9 give 8 * 16 + 9 = 137, byte 0x89. If a token ends after the
                // 8, m_nibble holds it until the next token brings the 9.
                out.append(char(m_nibble * 16 + v));
                m_nibble = -1;
            }
        }
        return;
    }
    case Dest::ObjClass:
        m_objectClass.append(data, size);
        return;
    default:
        return;
    }
    while (size > 0 && m_skipChars > 0) {
        ++data, --size, --m_skipChars;
    }
    if (size <= 0 || g.ch.hidden)
        return;
    const int codepage = codepageOf(g.ch.font);
    if (isMultiByte(codepage)) {
        // Bytes of different code pages must not be mixed in one decoding.
        if (m_multiByteCodepage != codepage)
            flushMultiByte();
        m_multiByteCodepage = codepage;
        m_multiByte.append(data, size);
        return;
    }
    flushMultiByte();
    // The table is looked up when the code page changes, not for each run of text. -1 at the start
    // matches no page, so m_table is set before its first use.
    if (m_tableCodepage != codepage) {
        m_table = &tableFor(codepage);
        m_tableCodepage = codepage;
    }
    if (g.ch != m_textState) {
        flushText();
        m_textState = g.ch;
    }
    if (m_cellPending)
        emitCellSeparator();
    const ByteTable& table = *m_table;
    const qsizetype old = m_text.size();
    // Grown to the most the run can need, then cut to what was written, since control characters
    // are left out: five bytes with one line feed among them add four characters.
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

// Raw bytes of \bin need no hex decoding and go to the picture as they are. Elsewhere they are
// dropped.
void Parser::binary(const char* data, qsizetype size)
{
    if (top().dest == Dest::Pict)
        m_pict.data.append(data, size);
}

void Parser::flushFontName()
{
    if (m_fontNameBytes.isEmpty())
        return;
    int codepage = m_docCodepage;
    const auto it = m_fonts.find(m_fontBeingDefined);
    if (it != m_fonts.end()) {
        const int own =
            it->second.codepage > 0 ? it->second.codepage : codepageOfCharset(it->second.charset);
        // The name of a symbol font is written in ordinary letters; the symbol table would turn
        // them into signs, so the document's code page is used.
        if (own > 0 && own != kSymbolCodepage)
            codepage = own;
    }
    if (isMultiByte(codepage)) {
        QStringDecoder decoder(codecName(codepage));
        m_fontName += decoder.isValid() ? decoder.decode(m_fontNameBytes)
                                        : QString::fromLatin1(m_fontNameBytes);
    } else {
        const ByteTable& table = tableFor(codepage);
        for (const char c : std::as_const(m_fontNameBytes)) {
            if (uchar(c) >= 0x20)
                m_fontName += table[uchar(c)];
        }
    }
    m_fontNameBytes.clear();
}

// Adds to the name until ";" ends the entry. A name may be spread over several tokens, so nothing
// is decoded before that.
void Parser::fontTableText(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != ';') {
            m_fontNameBytes.append(data[i]);
            continue;
        }
        commitFont();
    }
}

// Stores the finished name and empties the buffer for the next font. A name with no \f before it
// is dropped.
void Parser::commitFont()
{
    flushFontName();
    if (m_fontBeingDefined >= 0)
        m_fonts[m_fontBeingDefined].name = m_fontName.trimmed();
    m_fontName.clear();
}

// Each ";" closes one entry; the components came earlier as control words. In
// {\colortbl;\red255\green0\blue0;} the first ";" adds an automatic entry with index 0 and the
// second adds red with index 1, so \cf1 is red.
void Parser::colorTableText(const char* data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        if (data[i] != ';')
            continue;
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.emplace_back(); // "auto"
        else
            m_colors.emplace_back(qMax(0, m_red), qMax(0, m_green), qMax(0, m_blue));
        m_red = m_green = m_blue = -1;
        // Entries past 4096 are dropped again, so the table can't grow without limit and the
        // indexes before them stay right.
        if (m_colors.size() > 4096)
            m_colors.pop_back();
    }
}

// Takes the font's \cpg first, then its charset, then the document's code page. An unknown font
// number also ends at the document's page.
int Parser::codepageOf(int fontId) const
{
    const auto it = m_fonts.find(fontId);
    if (it != m_fonts.end()) {
        if (it->second.codepage > 0)
            return it->second.codepage;
        const int codepage = codepageOfCharset(it->second.charset);
        if (codepage > 0)
            return codepage;
    }
    return m_docCodepage;
}

// Builds the 256 characters of a single-byte code page on first use and keeps them. Multi-byte
// pages must not come here; both callers send them to a decoder first.
const ByteTable& Parser::tableFor(int codepage)
{
    auto it = m_tables.find(codepage);
    if (it != m_tables.end())
        return *it->second;
    auto table = std::make_unique<ByteTable>();
    for (int b = 0; b < 128; ++b)
        (*table)[b] = QChar(char16_t(b));
    if (codepage == 1251) {
        for (int b = 128; b < 256; ++b)
            (*table)[b] = Cp1251::toUnicode(uchar(b));
    } else if (codepage == kSymbolCodepage) {
        // The symbol table starts at byte 32, so byte 0x41 takes entry 65 - 32 = 33. Lower bytes
        // keep the values set above.
        for (int b = 32; b < 256; ++b)
            (*table)[b] = QChar(kSymbolTable[b - 32]);
    } else {
        const char* name = codecName(codepage);
        // A code page without a name, or one the decoder does not support, is read as
        // windows-1252.
        QStringDecoder decoder(name ? name : "windows-1252");
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252");
        for (int b = 128; b < 256; ++b) {
            const char byte = char(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            (*table)[b] = s.size() == 1 ? s.at(0) : QChar(QChar::ReplacementCharacter);
            // Each byte is decoded on its own; without the reset, a byte that failed could affect
            // the next one.
            decoder.resetState();
        }
    }
    // Taken before the pointer is moved into the map. The table itself stays at the same address,
    // so the reference remains good.
    const ByteTable& result = *table;
    m_tables.emplace(codepage, std::move(table));
    return result;
}

// Adds decoded text in the current format. Text outside the body and hidden text are dropped here,
// so callers need not check. A pending cell separator goes in first, in front of the new cell's
// text.
void Parser::appendText(const QChar* chars, qsizetype count)
{
    const Group& g = top();
    if (g.dest != Dest::Text || g.ch.hidden)
        return;
    if (g.ch != m_textState) {
        flushText();
        m_textState = g.ch;
    }
    if (m_cellPending)
        emitCellSeparator();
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
    // Bytes read earlier must come before this character.
    flushMultiByte();
    appendText(&c, 1);
}

void Parser::appendByte(uchar byte)
{
    bytes(reinterpret_cast<const char*>(&byte), 1);
}

// Decodes the collected bytes and adds them to the text. It has to run before anything else is
// added or the group changes, because the result is placed at the current end and takes the format
// of the current top group.
void Parser::flushMultiByte()
{
    if (m_multiByte.isEmpty())
        return;
    const char* name = codecName(m_multiByteCodepage);
    QStringDecoder decoder(name ? name : "windows-1252");
    QString text =
        decoder.isValid() ? decoder.decode(m_multiByte) : QString::fromLatin1(m_multiByte);
    m_multiByte.clear();
    // Line ends in the raw bytes are not part of the text. They are removed after decoding, so
    // that the decoder sees the bytes as they came.
    text.remove(QChar(u'\r'));
    text.remove(QChar(u'\n'));
    appendText(text.constData(), text.size());
}

// Writes the tab of an earlier \cell. Call it before adding the content of the next cell; callers
// check m_cellPending first.
void Parser::emitCellSeparator()
{
    m_cellPending = false;
    const QChar tab(u'\t');
    if (top().ch != m_textState) {
        flushText();
        m_textState = top().ch;
    }
    m_text.append(tab);
}

// Moves the waiting text into the document in its own format. Calling it with nothing waiting does
// no harm, so callers need not test.
void Parser::flushText()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, charFormat(m_textState));
    m_text.clear();
}

// Ends the current block. RTF gives a paragraph the properties in force at its \par, so the format
// is set now and not when the paragraph began.
void Parser::endParagraph()
{
    flushMultiByte();
    flushText();
    m_cellPending = false;
    const ParaState& para = top().para;
    // insertBlock() carries the block format over to the new block, so m_blockState still
    // describes it and a run of equal paragraphs sets the format once.
    if (para != m_blockState) {
        m_cursor.setBlockFormat(blockFormat(para));
        m_blockState = para;
    }
    m_cursor.insertBlock();
}

// Gives an invalid colour, meaning "leave unset", for index 0, for negative numbers and for those
// past the table. Entry 0 is thus the default colour even if the table defines it.
QColor Parser::color(int index) const
{
    if (index <= 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}

// Builds the Qt format for a state. Two caches stand in front: the last state used, for runs of
// equal text, and m_formats, for states that come back later.
QTextCharFormat Parser::charFormat(const CharState& s)
{
    if (m_haveLastFormat && s == m_lastFormatState)
        return m_lastFormat;
    const QByteArray key(reinterpret_cast<const char*>(&s), sizeof s);
    auto it = m_formats.constFind(key);
    if (it == m_formats.constEnd()) {
        QTextCharFormat f;
        const auto font = m_fonts.find(s.font);
        if (font != m_fonts.end() && !font->second.name.isEmpty())
            f.setFontFamilies(QStringList{font->second.name});
        // Half-points to points: 25 gives 12.5.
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
        // \highlight wins over \cb; the latter is used if the highlight is absent or names no
        // colour.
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

// Translates a paragraph state into Qt's block format, twips into pixels. Zero values are left
// unset, so the format holds just what differs from the default.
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

// Runs while the picture's group is still on the stack. The group around it decides: in an
// object's result the picture becomes the look of the object, in body text it is inserted.
void Parser::finishPicture()
{
    m_pictDepth = 0;
    // The picture's group belongs to an object's result, or stands in the text.
    const Dest parent = m_stack.size() >= 2 ? m_stack[m_stack.size() - 2].dest : Dest::Text;
    if (m_objectDepth != 0) {
        // The first picture of a result is taken; further ones are ignored.
        if (!m_objectHasPicture && parent == Dest::Result) {
            m_objectPicture = m_pictures.makeFormat(m_pict);
            m_objectHasPicture = true;
        }
    } else if (parent == Dest::Text) {
        insertPicture(m_pict);
    }
    // Lets go of the picture's data and leaves clean values for the next one.
    m_pict = RtfPicture{};
}

// Puts a picture into the text as one character that carries an image format.
void Parser::insertPicture(const RtfPicture& picture)
{
    if (top().ch.hidden)
        return;
    QTextImageFormat format = m_pictures.makeFormat(picture);
    // Text before the picture goes into the document first, then a pending cell tab. The tab lands
    // in m_text, so a second flush is needed to get it in front of the picture.
    flushMultiByte();
    flushText();
    if (m_cellPending)
        emitCellSeparator();
    flushText();
    QTextCharFormat merged = charFormat(top().ch);
    // The image's properties are laid over the character format, so the picture keeps the
    // formatting of its surroundings. The image type in the result makes Qt treat U+FFFC as a
    // picture.
    merged.merge(format);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
}

// Inserts the object as an image: its result picture, or a placeholder sized by \objw and \objh if
// there was none. The object's class and RTF go along as properties of the same character.
void Parser::finishObject(qsizetype end)
{
    // Must go back to 0, or later objects would be skipped as nested.
    m_objectDepth = 0;
    QTextImageFormat format =
        m_objectHasPicture ? m_objectPicture : m_pictures.makePlaceholder(m_objw, m_objh);
    // The whole group, both braces included: with "{" at offset 10 and an end of 50, the 40 bytes
    // from 10 to 49.
    format.setProperty(RichText::ObjectRtf, m_data.mid(m_objectStart, end - m_objectStart));
    format.setProperty(RichText::ObjectClass, QString::fromLatin1(m_objectClass).trimmed());
    m_objectPicture = QTextImageFormat();
    flushMultiByte();
    flushText();
    if (m_cellPending)
        emitCellSeparator();
    flushText();
    QTextCharFormat merged = charFormat(top().ch);
    merged.merge(format);
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), merged);
}

} // namespace

// Checks the beginning alone: an optional UTF-8 byte order mark, then blanks and line ends, then
// "{\rtf". A true answer does not mean the rest can be read. Empty data gives false.
bool RtfReader::looksLikeRtf(const QByteArray& data)
{
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() &&
           (data[i] == ' ' || data[i] == '\t' || data[i] == '\r' || data[i] == '\n'))
        ++i;
    return QByteArrayView(data).sliced(i).startsWith("{\\rtf");
}

// Replaces the whole content of the document, whatever it held. Undo recording is off meanwhile,
// so loading is not something the user can undo, and the former setting is put back. The document
// ends up unmodified, as freshly loaded.
void RtfReader::read(const QByteArray& rtf, QTextDocument& doc)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    {
        // The braces end the parser, and with it its cursor, before undo is switched on again.
        Parser parser(rtf, doc);
        parser.run();
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
}
