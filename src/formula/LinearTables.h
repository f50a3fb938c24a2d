#pragma once

// The commands of the linear notation and the characters they stand for,
// shared by its reader and its writer.

#include "formula/MathModel.h"

#include <QString>

#include <algorithm>
#include <iterator>

namespace LinearNotation::Tables {

struct Symbol
{
    const char* name;
    char16_t ch;
};

// Letters and signs written as commands. Where two commands give one
// character, the first one is written back.
inline const Symbol kSymbols[] = {
    {"alpha", 0x03B1},
    {"beta", 0x03B2},
    {"gamma", 0x03B3},
    {"delta", 0x03B4},
    {"epsilon", 0x03B5},
    {"varepsilon", 0x03B5},
    {"zeta", 0x03B6},
    {"eta", 0x03B7},
    {"theta", 0x03B8},
    {"vartheta", 0x03D1},
    {"iota", 0x03B9},
    {"kappa", 0x03BA},
    {"lambda", 0x03BB},
    {"mu", 0x03BC},
    {"nu", 0x03BD},
    {"xi", 0x03BE},
    {"pi", 0x03C0},
    {"varpi", 0x03D6},
    {"rho", 0x03C1},
    {"varrho", 0x03F1},
    {"sigma", 0x03C3},
    {"varsigma", 0x03C2},
    {"tau", 0x03C4},
    {"upsilon", 0x03C5},
    {"phi", 0x03C6},
    {"varphi", 0x03D5},
    {"chi", 0x03C7},
    {"psi", 0x03C8},
    {"omega", 0x03C9},
    {"Gamma", 0x0393},
    {"Delta", 0x0394},
    {"Theta", 0x0398},
    {"Lambda", 0x039B},
    {"Xi", 0x039E},
    {"Pi", 0x03A0},
    {"Sigma", 0x03A3},
    {"Upsilon", 0x03A5},
    {"Phi", 0x03A6},
    {"Psi", 0x03A8},
    {"Omega", 0x03A9},
    {"le", 0x2264},
    {"leq", 0x2264},
    {"ge", 0x2265},
    {"geq", 0x2265},
    {"ne", 0x2260},
    {"neq", 0x2260},
    {"approx", 0x2248},
    {"pm", 0x00B1},
    {"mp", 0x2213},
    {"cdot", 0x22C5},
    {"times", 0x00D7},
    {"div", 0x00F7},
    {"infty", 0x221E},
    {"to", 0x2192},
    {"rightarrow", 0x2192},
    {"leftarrow", 0x2190},
    {"Rightarrow", 0x21D2},
    {"Leftarrow", 0x21D0},
    {"Leftrightarrow", 0x21D4},
    {"leftrightarrow", 0x2194},
    {"in", 0x2208},
    {"notin", 0x2209},
    {"ni", 0x220B},
    {"subset", 0x2282},
    {"supset", 0x2283},
    {"subseteq", 0x2286},
    {"supseteq", 0x2287},
    {"cup", 0x222A},
    {"cap", 0x2229},
    {"setminus", 0x2216},
    {"emptyset", 0x2205},
    {"varnothing", 0x2205},
    {"angle", 0x2220},
    {"perp", 0x22A5},
    {"parallel", 0x2225},
    {"degree", 0x00B0},
    {"circ", 0x2218},
    {"equiv", 0x2261},
    {"sim", 0x223C},
    {"simeq", 0x2243},
    {"cong", 0x2245},
    {"propto", 0x221D},
    {"ll", 0x226A},
    {"gg", 0x226B},
    {"forall", 0x2200},
    {"exists", 0x2203},
    {"neg", 0x00AC},
    {"land", 0x2227},
    {"wedge", 0x2227},
    {"lor", 0x2228},
    {"vee", 0x2228},
    {"partial", 0x2202},
    {"nabla", 0x2207},
    {"ldots", 0x2026},
    {"dots", 0x2026},
    {"cdots", 0x22EF},
    {"vdots", 0x22EE},
    {"ddots", 0x22F1},
    {"prime", 0x2032},
    {"triangle", 0x25B3},
    {"square", 0x25A1},
    {"ast", 0x2217},
    {"star", 0x22C6},
    {"bullet", 0x2219},
    {"backslash", 0x005C},
    {"hbar", 0x210F},
    {"ell", 0x2113},
    {"Re", 0x211C},
    {"Im", 0x2111},
    {"aleph", 0x2135},
    {"uparrow", 0x2191},
    {"downarrow", 0x2193},
    {"mid", 0x2223},
    {"quad", 0x2003},
    {"qquad", 0x2001},
    {"langle", 0x27E8},
    {"rangle", 0x27E9},
    {"lfloor", 0x230A},
    {"rfloor", 0x230B},
    {"lceil", 0x2308},
    {"rceil", 0x2309},
};

// Signs typed as one character after a backslash.
inline const Symbol kShortSymbols[] = {
    {"{", '{'}, {"}", '}'}, {"|", 0x2016}, {"&", '&'},    {"%", '%'},    {"#", '#'},    {"_", '_'},
    {"$", '$'}, {"^", '^'}, {",", 0x2009}, {":", 0x205F}, {";", 0x2004}, {" ", 0x00A0},
    // "-" reads as the minus sign; a hyphen-minus a file holds keeps a name
    // of its own, so that a formula read and written back keeps it.
    {"hyphen", '-'},
};

struct Nary
{
    const char* name;
    char16_t ch;
    bool under; // limits under and over the sign rather than beside it
};

inline const Nary kNary[] = {
    {"sum", 0x2211, true},
    {"prod", 0x220F, true},
    {"coprod", 0x2210, true},
    {"int", 0x222B, false},
    {"iint", 0x222C, false},
    {"iiint", 0x222D, false},
    {"oint", 0x222E, false},
    {"oiint", 0x222F, false},
    {"bigcup", 0x22C3, true},
    {"bigcap", 0x22C2, true},
    {"bigvee", 0x22C1, true},
    {"bigwedge", 0x22C0, true},
    {"oiiint", 0x2230, false},
    {"intclockwise", 0x2231, false},
    {"varointclockwise", 0x2232, false},
    {"ointctrclockwise", 0x2233, false},
    {"bigodot", 0x2A00, true},
    {"bigoplus", 0x2A01, true},
    {"bigotimes", 0x2A02, true},
    {"biguplus", 0x2A04, true},
    {"bigsqcup", 0x2A06, true},
};

inline const char* const kFunctions[] = {
    "sin",    "cos",    "tan",    "tg",    "cot",    "ctg",    "sec",  "csc",  "cosec",
    "arcsin", "arccos", "arctan", "arctg", "arcctg", "arccot", "sinh", "cosh", "tanh",
    "coth",   "sh",     "ch",     "th",    "cth",    "ln",     "lg",   "log",  "exp",
    "det",    "deg",    "dim",    "gcd",   "arg",    "ker",    "hom",  "sgn",
};

// Functions whose subscript goes under the name (lim over x -> 0).
inline const char* const kLimitFunctions[] = {"lim", "max",    "min",   "sup",
                                              "inf", "limsup", "liminf"};

inline const Symbol kAccents[] = {
    {"vec", 0x20D7},      {"overrightarrow", 0x20D7},
    {"hat", 0x0302},      {"widehat", 0x0302},
    {"dot", 0x0307},      {"ddot", 0x0308},
    {"tilde", 0x0303},    {"widetilde", 0x0303},
    {"bar", 0x0305},      {"check", 0x030C},
    {"acute", 0x0301},    {"grave", 0x0300},
    {"breve", 0x0306},    {"overleftarrow", 0x20D6},
    {"dddot", 0x20DB},    {"overleftrightarrow", 0x20E1},
    {"mathring", 0x030A},
};

// Brackets after \left, \middle and \right; a dot is "none".
inline const Symbol kFences[] = {
    {"(", '('},
    {")", ')'},
    {"[", '['},
    {"]", ']'},
    {"\\{", '{'},
    {"\\}", '}'},
    {"|", '|'},
    {"\\|", 0x2016},
    {"\\langle", 0x27E8},
    {"\\rangle", 0x27E9},
    {"\\lfloor", 0x230A},
    {"\\rfloor", 0x230B},
    {"\\lceil", 0x2308},
    {"\\rceil", 0x2309},
    {"/", '/'},
    {".", 0},
    {"\\llbracket", 0x27E6},
    {"\\rrbracket", 0x27E7},
    {"\\lvert", '|'},
    {"\\rvert", '|'},
    {"\\lVert", 0x2016},
    {"\\rVert", 0x2016},
    {"\\backslash", '\\'},
    {"\\uparrow", 0x2191},
    {"\\downarrow", 0x2193},
    {"\\updownarrow", 0x2195},
};

struct MatrixEnv
{
    const char* name;
    char16_t open;
    char16_t close;
};

inline const MatrixEnv kMatrices[] = {
    {"matrix", 0, 0},      {"pmatrix", '(', ')'}, {"bmatrix", '[', ']'},
    {"Bmatrix", '{', '}'}, {"vmatrix", '|', '|'}, {"Vmatrix", 0x2016, 0x2016},
};

template <typename T, std::size_t N>
inline const T* findByName(const T (&table)[N], const QString& name)
{
    for (const auto& entry : table) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

template <std::size_t N> inline bool contains(const char* const (&table)[N], const QString& name)
{
    return std::any_of(std::begin(table), std::end(table),
                       [&name](const char* entry) { return name == QLatin1String(entry); });
}

inline bool isGreek(QChar ch)
{
    return ch.unicode() >= 0x0370 && ch.unicode() <= 0x03FF;
}

inline bool isWordLetter(QChar ch)
{
    return ch.isLetter() && !isGreek(ch);
}

inline QString noChar()
{
    return QString(QChar(0));
}

// Group characters over or under their base: \overbrace puts its brace over
// with the base below it, as the group character's pos and vertJc say.
struct GroupCommand
{
    const char* name;
    char16_t ch;
    bool top;
};

inline const GroupCommand kGroupChars[] = {
    {"underbrace", 0x23DF, false}, {"overbrace", 0x23DE, true},   {"underbracket", 0x23B5, false},
    {"overbracket", 0x23B4, true}, {"underparen", 0x23DD, false}, {"overparen", 0x23DC, true},
};

// Boxes with some sides hidden and strikes, as the cancel commands draw them.
struct BoxCommand
{
    const char* name;
    const char* props; // the properties set to on, comma-separated
};

inline const BoxCommand kBoxCommands[] = {
    {"boxed", ""},
    {"cancel", "hideTop,hideBot,hideLeft,hideRight,strikeBLTR"},
    {"bcancel", "hideTop,hideBot,hideLeft,hideRight,strikeTLBR"},
    {"xcancel", "hideTop,hideBot,hideLeft,hideRight,strikeBLTR,strikeTLBR"},
    {"sout", "hideTop,hideBot,hideLeft,hideRight,strikeH"},
};

// Phantoms: what is shown and which of the extents count.
inline const BoxCommand kPhantomCommands[] = {
    {"phantom", "show=0"},
    {"hphantom", "show=0,zeroAsc,zeroDesc"},
    {"vphantom", "show=0,zeroWid"},
    {"smash", "zeroAsc,zeroDesc"},
};

// Properties an element takes in the [name=value,...] list after its command,
// for what no command of its own says.
inline const char* optionNames(Math::Kind kind)
{
    switch (kind) {
    case Math::Kind::BorderBox:
        return "hideTop,hideBot,hideLeft,hideRight,strikeH,strikeV,strikeBLTR,strikeTLBR";
    case Math::Kind::Phant:
        return "show,zeroWid,zeroAsc,zeroDesc,transp";
    case Math::Kind::Box:
        return "opEmu,noBreak,diff,aln";
    case Math::Kind::GroupChr:
        return "chr,pos,vertJc";
    default:
        return "";
    }
}

inline bool isNone(const QString& chr)
{
    return chr.isEmpty() || chr == noChar();
}

} // namespace LinearNotation::Tables
