#pragma once

#include <QtGlobal>

// Splits RTF bytes into groups, control words, control symbols, \'hh bytes,
// runs of plain text and \bin data. It never reads past the buffer and never
// allocates: every token points into the caller's bytes, which must outlive it.
class RtfTokenizer
{
public:
    enum class Type : quint8 {
        End,
        GroupOpen,
        GroupClose,
        Word,   // \name or \nameN; name/nameLength, hasParam, param
        Symbol, // \ followed by one non-letter: symbol
        Hex,    // \'hh: byte
        Text,   // plain bytes without \ { } CR LF: text/textLength
        Binary, // the data of \binN: text/textLength (cut at the end of input)
    };

    struct Token
    {
        Type type = Type::End;
        bool hasParam = false;
        char symbol = 0;
        uchar byte = 0;
        int param = 0;
        int nameLength = 0;
        qsizetype textLength = 0;
        const char* name = nullptr;
        const char* text = nullptr;

        bool is(const char* word) const;
    };

    RtfTokenizer(const char* data, qsizetype size) : m_data(data), m_end(data + size), m_pos(data)
    {
    }

    Token next();
    // Offset of the next unread byte; a group's bytes are taken between two offsets.
    qsizetype offset() const { return m_pos - m_data; }
    bool atEnd() const { return m_pos >= m_end; }
    // Takes the next byte as it is: the second byte of a double-byte character
    // may be a backslash or a brace. Null at the end or before a line end.
    const char* takeRawByte()
    {
        if (m_pos >= m_end || *m_pos == '\r' || *m_pos == '\n')
            return nullptr;
        return m_pos++;
    }

private:
    void readControl(Token& token);

    const char* m_data;
    const char* m_end;
    const char* m_pos;
};
