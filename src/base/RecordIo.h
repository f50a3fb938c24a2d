#pragma once

#include <QByteArray>
#include <QString>

// Field-by-field access to the packed little-endian records of the project and
// options files. Offsets are the stored layout; nothing depends on how the
// compiler lays out a C++ struct.
class RecordWriter
{
public:
    explicit RecordWriter(int size) : m_bytes(size, '\0') {}

    void putBool(int offset, bool value);
    void putByte(int offset, quint8 value);
    void putInt(int offset, qint32 value);
    // A length byte, then the Windows-1251 text cut to capacity, zeros after it.
    // Throws VarnoqError naming the text when it has characters Windows-1251 lacks.
    void putString(int offset, int capacity, const QString& value);

    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

class RecordReader
{
public:
    // bytes must hold at least the record being read.
    explicit RecordReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool getBool(int offset) const { return byte(offset) != 0; }
    quint8 getByte(int offset) const { return byte(offset); }
    qint32 getInt(int offset) const;
    // A length byte above the capacity (a damaged file) is taken as the capacity.
    QString getString(int offset, int capacity) const;

private:
    quint8 byte(int offset) const { return quint8(m_bytes.at(offset)); }

    const QByteArray& m_bytes;
};
