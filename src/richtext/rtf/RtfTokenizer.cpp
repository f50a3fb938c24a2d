/*
 * Each call to next() skips line ends, chooses the token's kind from the byte it meets and leaves
 * m_pos just past what it took, so repeated calls walk the buffer from front to back. A backslash
 * hands the token on to readControl(), which fills it in. Only m_pos carries over between calls,
 * so nesting and the meaning of words are left to the caller. At the end of input every further
 * call gives End, the type a fresh token starts with.
 */
#include "richtext/rtf/RtfTokenizer.h"

#include <cstring>

namespace {

// Bytes that end a run of plain text.
struct StopTable
{
    bool stop[256] = {};
    constexpr StopTable()
    {
        stop[uchar('\\')] = stop[uchar('{')] = stop[uchar('}')] = true;
        stop[uchar('\r')] = stop[uchar('\n')] = true;
    }
};
constexpr StopTable kStop;

inline bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool RtfTokenizer::Token::is(const char* word) const
{
    // The name in the buffer has no terminating null, so the lengths must agree before the bytes
    // are compared: "b" does not match "bin".
    const auto length = std::strlen(word);
    return type == Type::Word && nameLength == int(length) && std::memcmp(name, word, length) == 0;
}

RtfTokenizer::Token RtfTokenizer::next()
{
    Token token;
    while (m_pos < m_end && (*m_pos == '\r' || *m_pos == '\n'))
        ++m_pos;
    if (m_pos >= m_end)
        return token;
    const char c = *m_pos;
    if (c == '{') {
        ++m_pos;
        token.type = Type::GroupOpen;
    } else if (c == '}') {
        ++m_pos;
        token.type = Type::GroupClose;
    } else if (c == '\\') {
        ++m_pos;
        readControl(token);
    } else {
        const char* start = m_pos;
        // The first byte can't be a stop byte here, so a text run holds at least one byte and the
        // call always advances.
        ++m_pos;
        while (m_pos < m_end && !kStop.stop[uchar(*m_pos)])
            ++m_pos;
        token.type = Type::Text;
        token.text = start;
        token.textLength = m_pos - start;
    }
    return token;
}

void RtfTokenizer::readControl(Token& token)
{
    if (m_pos >= m_end) {
        // A lone backslash at the very end: nothing to mean.
        token.type = Type::Symbol;
        token.symbol = 0;
        return;
    }
    const char c = *m_pos;
    if (isLetter(c)) {
        token.type = Type::Word;
        token.name = m_pos;
        while (m_pos < m_end && isLetter(*m_pos))
            ++m_pos;
        token.nameLength = int(m_pos - token.name);
        bool negative = false;
        // A minus belongs to the word only when a digit follows; in \b-x the text goes on with
        // "-x".
        if (m_pos + 1 < m_end && *m_pos == '-' && m_pos[1] >= '0' && m_pos[1] <= '9') {
            negative = true;
            ++m_pos;
        }
        if (m_pos < m_end && *m_pos >= '0' && *m_pos <= '9') {
            // Writers never need more than ten digits; longer numbers are clamped, not wrapped.
            qint64 value = 0;
            while (m_pos < m_end && *m_pos >= '0' && *m_pos <= '9') {
                // Checked before multiplying, value stays below 10^12 and can't overflow; further
                // digits are still consumed, so they don't turn up as text.
                if (value < 100000000000LL)
                    value = value * 10 + (*m_pos - '0');
                ++m_pos;
            }
            if (negative)
                value = -value;
            token.hasParam = true;
            token.param = int(qBound<qint64>(-2147483647LL - 1, value, 2147483647LL));
        }
        // One space is the word's delimiter and is dropped; a second one is text. For \bin the
        // data starts after it.
        if (m_pos < m_end && *m_pos == ' ')
            ++m_pos;
        if (token.hasParam && token.nameLength == 3 && std::memcmp(token.name, "bin", 3) == 0) {
            const qsizetype wanted = qMax(0, token.param);
            token.type = Type::Binary;
            token.text = m_pos;
            token.textLength = qMin<qsizetype>(wanted, m_end - m_pos);
            // The data is jumped over unread, so braces and backslashes in it make no tokens.
            m_pos += token.textLength;
        }
        return;
    }
    ++m_pos;
    if (c == '\'') {
        // Two characters follow, whatever they are; when they are no hex
        // number the escape stands for nothing (braces and backslashes are
        // never taken, so the groups stay balanced).
        int value = 0;
        int digits = 0;
        bool valid = true;
        while (digits < 2 && m_pos < m_end && *m_pos != '\\' && *m_pos != '{' && *m_pos != '}') {
            const int h = hexValue(*m_pos);
            valid = valid && h >= 0;
            // \'e9 gives 14 * 16 + 9 = 233.
            value = value * 16 + qMax(h, 0);
            ++digits;
            ++m_pos;
        }
        if (digits < 2 || !valid) {
            token.type = Type::Symbol;
            token.symbol = 0;
            return;
        }
        token.type = Type::Hex;
        token.byte = uchar(value);
        return;
    }
    // For a backslash before CR LF only the CR is taken here; next() skips the LF, so the pair
    // makes one mark.
    token.type = Type::Symbol;
    // A backslash before a line end is a paragraph mark.
    token.symbol = (c == '\r' || c == '\n') ? '\n' : c;
}
