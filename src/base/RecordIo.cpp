/*
 * Stores and fetches single fields at byte offsets the caller supplies. Neither class tracks which
 * fields were handled, so the caller's offsets must not overlap.
 */
#include "base/RecordIo.h"
#include "base/BaseTexts.h"

#include "base/Cp1251.h"
#include "base/Errors.h"

#include <QtEndian>

void RecordWriter::putBool(int offset, bool value)
{
    putByte(offset, value ? 1 : 0);
}

void RecordWriter::putByte(int offset, quint8 value)
{
    m_bytes[offset] = char(value);
}

void RecordWriter::putInt(int offset, qint32 value)
{
    qToLittleEndian(value, m_bytes.data() + offset);
}

void RecordWriter::putString(int offset, int capacity, const QString& value)
{
    QString missing;
    const QByteArray encoded = Cp1251::encode(value, &missing);
    // Thrown before the field is touched.
    if (!missing.isEmpty())
        throw VarnoqError(BaseTexts::notCp1251.arg(value, missing));
    // The length has to fit one byte, so capacity must not exceed 255; the field takes capacity +
    // 1 bytes.
    const int length = int(qMin<qsizetype>(encoded.size(), capacity));
    m_bytes[offset] = char(length);
    std::copy_n(encoded.constData(), length, m_bytes.data() + offset + 1);
    std::fill_n(m_bytes.data() + offset + 1 + length, capacity - length, '\0');
}

qint32 RecordReader::getInt(int offset) const
{
    return qFromLittleEndian<qint32>(m_bytes.constData() + offset);
}

QString RecordReader::getString(int offset, int capacity) const
{
    // With capacity 100, a length byte of 200 reads 100 bytes, staying inside the field.
    const int length = qMin<int>(byte(offset), capacity);
    return Cp1251::decode(m_bytes.constData() + offset + 1, length);
}
