/*
 * Finds which alphabet a math run asks for in its stored RTF words, and rewrites plain letters and
 * digits as the Unicode characters of an alphabet. of scans the words for \mscr and turns its
 * number or name into an Alphabet through fromNumber and fromName. apply takes such a value with
 * weight and slant, gets the starting code points from blockOf and shifts a character by its place
 * in the alphabet, while kHoles covers letters encoded elsewhere. Nothing is kept between calls,
 * and Roman leaves the text as it is.
 */
#include "formula/MathAlphabets.h"

#include "richtext/rtf/RtfTokenizer.h"

namespace MathAlphabets {

namespace {

using Type = RtfTokenizer::Type;

// A number outside 0 to 5 leaves the alphabet as it was, so an unknown value does not undo an
// earlier valid one.
Alphabet fromNumber(int value, Alphabet current)
{
    switch (value) {
    case 0:
        return Alphabet::Roman;
    case 1:
        return Alphabet::Script;
    case 2:
        return Alphabet::Fraktur;
    case 3:
        return Alphabet::DoubleStruck;
    case 4:
        return Alphabet::SansSerif;
    case 5:
        return Alphabet::Monospace;
    default:
        return current;
    }
}

// Accepts the hyphenated and the joined spelling, in exactly this case, and then a number written
// as text: "2" gives Fraktur. Any other text, empty text included, returns current.
Alphabet fromName(const QString& name, Alphabet current)
{
    static const struct
    {
        const char* name;
        Alphabet alphabet;
    } names[] = {{"roman", Alphabet::Roman},
                 {"script", Alphabet::Script},
                 {"fraktur", Alphabet::Fraktur},
                 {"double-struck", Alphabet::DoubleStruck},
                 {"doubleStruck", Alphabet::DoubleStruck},
                 {"sans-serif", Alphabet::SansSerif},
                 {"sansSerif", Alphabet::SansSerif},
                 {"monospace", Alphabet::Monospace}};
    for (const auto& entry : names) {
        if (name == QLatin1String(entry.name))
            return entry.alphabet;
    }
    bool number = false;
    const int value = name.toInt(&number);
    return number ? fromNumber(value, current) : current;
}

// Where an alphabet's capitals, small letters and digits start (0: it has
// none of them), in one weight and slant.
struct Block
{
    char32_t capital;
    char32_t small;
    char32_t digit;
};

// Letters of the older blocks that stand in for the holes of the
// mathematical alphanumerics.
struct Hole
{
    Alphabet alphabet;
    char letter;
    char16_t ch;
};

// Code points of the mathematical block for these letters are unassigned, so a computed value
// would show as a missing character. Entries apply to the weights that apply treats as regular.
const Hole kHoles[] = {
    {Alphabet::Script, 'B', 0x212C},       {Alphabet::Script, 'E', 0x2130},
    {Alphabet::Script, 'F', 0x2131},       {Alphabet::Script, 'H', 0x210B},
    {Alphabet::Script, 'I', 0x2110},       {Alphabet::Script, 'L', 0x2112},
    {Alphabet::Script, 'M', 0x2133},       {Alphabet::Script, 'R', 0x211B},
    {Alphabet::Script, 'e', 0x212F},       {Alphabet::Script, 'g', 0x210A},
    {Alphabet::Script, 'o', 0x2134},       {Alphabet::Fraktur, 'C', 0x212D},
    {Alphabet::Fraktur, 'H', 0x210C},      {Alphabet::Fraktur, 'I', 0x2111},
    {Alphabet::Fraktur, 'R', 0x211C},      {Alphabet::Fraktur, 'Z', 0x2128},
    {Alphabet::DoubleStruck, 'C', 0x2102}, {Alphabet::DoubleStruck, 'H', 0x210D},
    {Alphabet::DoubleStruck, 'N', 0x2115}, {Alphabet::DoubleStruck, 'P', 0x2119},
    {Alphabet::DoubleStruck, 'Q', 0x211A}, {Alphabet::DoubleStruck, 'R', 0x211D},
    {Alphabet::DoubleStruck, 'Z', 0x2124},
};

// Weight and slant matter just where a separate block is chosen for them: bold for script and
// fraktur, both for sans-serif. Double-struck and monospace have one form and ignore the two
// flags.
Block blockOf(Alphabet alphabet, bool bold, bool italic)
{
    switch (alphabet) {
    case Alphabet::Script:
        return bold ? Block{0x1D4D0, 0x1D4EA, 0} : Block{0x1D49C, 0x1D4B6, 0};
    case Alphabet::Fraktur:
        return bold ? Block{0x1D56C, 0x1D586, 0} : Block{0x1D504, 0x1D51E, 0};
    case Alphabet::DoubleStruck:
        return {0x1D538, 0x1D552, 0x1D7D8};
    case Alphabet::SansSerif:
        // The digits have no slanted form, so bold italic shares the digits of bold, and italic
        // those of the upright weight.
        if (bold && italic)
            return {0x1D63C, 0x1D656, 0x1D7EC};
        if (bold)
            return {0x1D5D4, 0x1D5EE, 0x1D7EC};
        if (italic)
            return {0x1D608, 0x1D622, 0x1D7E2};
        return {0x1D5A0, 0x1D5BA, 0x1D7E2};
    case Alphabet::Monospace:
        return {0x1D670, 0x1D68A, 0x1D7F6};
    case Alphabet::Roman:
        break;
    }
    return {0, 0, 0};
}

} // namespace

// Later \mscr words override earlier ones, and a run without any is Roman.
Alphabet of(const Math::Node& run)
{
    Alphabet alphabet = Alphabet::Roman;
    const QByteArray& words = run.runWords;
    // A cheap test that spares most runs the tokenizer. A hit may still be part of a longer word,
    // which the exact comparison in the loop sorts out.
    if (!words.contains("mscr"))
        return alphabet;
    RtfTokenizer tokenizer(words.constData(), words.size());
    // Inside {\mscr ...}: its text is the alphabet's name.
    int depth = 0;
    // Depth of the group whose text is being collected as a name, or -1 while there is none.
    int nameDepth = -1;
    QString name;
    for (;;) {
        const auto token = tokenizer.next();
        if (token.type == Type::End)
            break;
        if (token.type == Type::GroupOpen) {
            ++depth;
        } else if (token.type == Type::GroupClose) {
            // The name is complete when its own group closes. In {\mscr fraktur} the word is met
            // at depth 1, the text is added at depth 1, and this closing brace yields Fraktur. The
            // test must come before depth is lowered.
            if (depth == nameDepth) {
                alphabet = fromName(name.trimmed(), alphabet);
                nameDepth = -1;
            }
            --depth;
        } else if (token.type == Type::Word && token.is("mscr")) {
            if (token.hasParam) {
                alphabet = fromNumber(token.param, alphabet);
            } else {
                // No number follows the word, so the text of the current group will give the name.
                nameDepth = depth;
                name.clear();
            }
        } else if (token.type == Type::Text && nameDepth == depth) {
            // Appended, not assigned, as the name can arrive in several text tokens. Text in
            // nested groups has another depth and is left out.
            name += QString::fromLatin1(token.text, token.textLength);
        }
    }
    return alphabet;
}

// Maps ASCII letters and digits and copies the rest, so Greek letters and signs come through
// unchanged.
QString apply(const QString& text, Alphabet alphabet, bool bold, bool italic)
{
    if (alphabet == Alphabet::Roman)
        return text;
    const Block block = blockOf(alphabet, bold, italic);
    QString out;
    // The mathematical letters lie above U+FFFF and take two QChars, so the result can be twice as
    // long as the text.
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char32_t mapped = 0;
        // The offset is the place in the alphabet: a regular script C is 0x1D49C + 2 = 0x1D49E.
        if (u >= 'A' && u <= 'Z')
            mapped = block.capital + (u - 'A');
        else if (u >= 'a' && u <= 'z')
            mapped = block.small + (u - 'a');
        else if (u >= '0' && u <= '9' && block.digit)
            mapped = block.digit + (u - '0');
        // Zero means no counterpart. Digits in script or fraktur end here, because their block has
        // no digit start.
        if (!mapped) {
            out += c;
            continue;
        }
        // The regular script, fraktur and double-struck letters that were in
        // Unicode before the others keep their older places.
        const bool regular = !bold || alphabet == Alphabet::DoubleStruck;
        // Bold script and fraktur have no holes, so the table is skipped for them. Double-struck
        // uses its regular block even when bold and still needs it: regular script B would be
        // 0x1D49D but becomes U+212C.
        const Hole* hole = nullptr;
        for (const Hole& h : kHoles) {
            if (regular && h.alphabet == alphabet && QLatin1Char(h.letter) == c)
                hole = &h;
        }
        if (hole)
            out += QChar(hole->ch);
        else
            out += QString::fromUcs4(&mapped, 1);
    }
    return out;
}

} // namespace MathAlphabets
