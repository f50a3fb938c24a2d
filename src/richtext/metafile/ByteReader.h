#pragma once

#include <QtGlobal>

#include <cstring>

namespace Metafile::detail {

// Little-endian reads over one record's bytes. Reads past the end give 0, so a
// short record can never make the player touch memory it does not own; the
// handlers still check sizes and counts so that such records are skipped
// rather than drawn from zeros.
class ByteReader
{
public:
    ByteReader() = default;
    ByteReader(const char* data, qsizetype size) : m_data(data), m_size(size > 0 ? size : 0) {}

    qsizetype size() const { return m_size; }
    const char* data() const { return m_data; }

    bool has(qsizetype pos, qsizetype n) const
    {
        return pos >= 0 && n >= 0 && pos <= m_size && n <= m_size - pos;
    }
    // Room for count items of itemSize bytes from pos, without overflow.
    bool hasItems(qsizetype pos, qint64 count, qsizetype itemSize) const
    {
        return count >= 0 && has(pos, 0) && count <= (m_size - pos) / itemSize;
    }

    quint8 u8(qsizetype pos) const { return has(pos, 1) ? quint8(m_data[pos]) : 0; }
    quint16 u16(qsizetype pos) const
    {
        if (!has(pos, 2))
            return 0;
        return quint16(quint8(m_data[pos]) | quint8(m_data[pos + 1]) << 8);
    }
    qint16 i16(qsizetype pos) const { return qint16(u16(pos)); }
    quint32 u32(qsizetype pos) const
    {
        if (!has(pos, 4))
            return 0;
        return quint32(quint8(m_data[pos])) | quint32(quint8(m_data[pos + 1])) << 8 |
               quint32(quint8(m_data[pos + 2])) << 16 | quint32(quint8(m_data[pos + 3])) << 24;
    }
    qint32 i32(qsizetype pos) const { return qint32(u32(pos)); }
    float f32(qsizetype pos) const
    {
        const quint32 bits = u32(pos);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }

    // The bytes [pos, pos + n) clamped to what exists.
    ByteReader sub(qsizetype pos, qsizetype n) const
    {
        if (pos < 0 || pos >= m_size || n <= 0)
            return ByteReader();
        return ByteReader(m_data + pos, qMin(n, m_size - pos));
    }

private:
    const char* m_data = nullptr;
    qsizetype m_size = 0;
};

} // namespace Metafile::detail
