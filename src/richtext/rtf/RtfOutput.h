#pragma once

#include <QByteArray>
#include <charconv>
#include <cstring>
#include <utility>

// Appends through a raw pointer into one QByteArray: QByteArray::append(char)
// is an out-of-line insert, and it was most of the writer's time.
class RtfOutput
{
public:
    void put(char c)
    {
        if (m_size == m_capacity)
            grow(1);
        m_data[m_size++] = c;
    }
    void put(const char* text, qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(n);
        memcpy(m_data + m_size, text, size_t(n));
        m_size += n;
    }
    void put(const char* text) { put(text, qsizetype(strlen(text))); }
    void put(const QByteArray& bytes) { put(bytes.constData(), bytes.size()); }
    // Room for n bytes written straight into the buffer; advance() counts them.
    char* room(qsizetype n)
    {
        if (m_size + n > m_capacity)
            grow(n);
        return m_data + m_size;
    }
    void advance(qsizetype n) { m_size += n; }
    void reserve(qsizetype n)
    {
        if (n > m_capacity)
            grow(n - m_size);
    }
    qsizetype size() const { return m_size; }
    const char* data() const { return m_data; }
    QByteArray take()
    {
        m_bytes.resize(m_size);
        m_data = nullptr;
        m_size = m_capacity = 0;
        return std::move(m_bytes);
    }
    void swap(RtfOutput& other) noexcept
    {
        m_bytes.swap(other.m_bytes);
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

private:
    void grow(qsizetype n)
    {
        m_bytes.resize(qMax(m_size + n, m_capacity * 2 + 4096));
        m_data = m_bytes.data();
        m_capacity = m_bytes.size();
    }

    QByteArray m_bytes;
    char* m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};

// Control words into an output: a word needs a delimiter before the text that
// follows it, a blank only where literal text comes next.
struct RtfWords
{
    RtfOutput& out;
    bool pendingSpace = false;

    void word(const char* name)
    {
        out.put('\\');
        out.put(name);
        pendingSpace = true;
    }
    void word(const char* name, int value)
    {
        word(name);
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.put(digits, end - digits);
    }
    void symbol(const char* text)
    {
        out.put(text);
        pendingSpace = false;
    }
    void hexByte(uchar byte)
    {
        static const char hex[] = "0123456789abcdef";
        const char escape[4] = {'\\', '\'', hex[byte >> 4], hex[byte & 15]};
        out.put(escape, 4);
        pendingSpace = false;
    }
    void literal(char c)
    {
        delimit();
        out.put(c);
    }
    void newline()
    {
        delimit();
        out.put("\r\n", 2);
    }
    void raw(const QByteArray& bytes)
    {
        out.put(bytes);
        pendingSpace = false;
    }

private:
    void delimit()
    {
        if (pendingSpace) {
            out.put(' ');
            pendingSpace = false;
        }
    }
};
