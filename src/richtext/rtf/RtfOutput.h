#pragma once

#include <QByteArray>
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
