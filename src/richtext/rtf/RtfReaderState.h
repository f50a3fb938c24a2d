#pragma once

#include "richtext/rtf/RtfControlWords.h"
#include "richtext/rtf/RtfTokenizer.h"

#include <QTextCharFormat>
#include <cstring>

// What the reader keeps per group while it reads RTF: the kind of text the
// group holds and the character and paragraph properties in force.

// What the text of a group is. Each kind belongs to one destination class of
// the reader (RtfDestination), which gets the group's words and text.
enum class RtfDest : quint8 {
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
    Count
};

enum class RtfVAlign : quint8 { Normal, Super, Sub };

// Character properties; compared bytewise to find where a run of text ends.
struct RtfCharState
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
    RtfVAlign valign = RtfVAlign::Normal;
    quint8 padding[3] = {0, 0, 0};

    bool operator==(const RtfCharState& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
    bool operator!=(const RtfCharState& o) const { return !(*this == o); }
};

enum class RtfAlign : quint8 { Left, Center, Right, Justify };

struct RtfParaState
{
    qint32 li = 0;
    qint32 ri = 0;
    qint32 fi = 0;
    qint32 sb = 0;
    qint32 sa = 0;
    qint32 sl = 0;
    qint32 ls = -1; // none; Word numbers from 1, other writers from 0
    qint32 pn = -1; // old-style number: an index into the list table's definitions
    RtfAlign align = RtfAlign::Left;
    quint8 slmult = 0;
    quint8 intbl = 0; // the table nesting level (\itap): 0 outside tables
    quint8 ilvl = 0;

    // Only what the block format shows; the list fields do not count.
    bool sameLook(const RtfParaState& o) const
    {
        return li == o.li && ri == o.ri && fi == o.fi && sb == o.sb && sa == o.sa && sl == o.sl &&
               align == o.align && slmult == o.slmult;
    }
};

struct RtfGroup
{
    RtfCharState ch;
    RtfParaState para;
    RtfDest dest = RtfDest::Text;
    quint8 uc = 1;
    qsizetype start = 0; // offset of the group's "{"
};

// Character and paragraph formatting words applied to a group's state
// (\plain returns to the default font); false for any other word.
bool applyCharWord(RtfCharState& ch, RtfWord w, const RtfTokenizer::Token& token, int deff);
bool applyParaWord(RtfParaState& para, RtfWord w, const RtfTokenizer::Token& token);
