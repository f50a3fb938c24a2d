#pragma once

// Project and options records put together byte by byte the way the Windows
// program leaves them: Windows-1251 text behind a length byte, paths with a
// drive letter and backslashes, and whatever its memory held in the bytes
// after each text (here 0xCC, the fill of a debug heap).
#include "base/Cp1251.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QtEndian>

namespace WindowsRecords {

inline void putString(QByteArray& bytes, int offset, int capacity, const QString& text)
{
    const QByteArray encoded = Cp1251::encode(text);
    Q_ASSERT(encoded.size() <= capacity);
    bytes[offset] = char(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + offset + 1);
}

inline void putInt(QByteArray& bytes, int offset, qint32 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

struct Project
{
    QStringList files;
    QString templateFile;
    bool useTemplate = false;
    bool oneFile = false;
    bool noDuplicates = true;
    qint32 ticketCount = 1;
    qint32 questionCount = 1;
    QString caption = QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ");
};

// 4111 bytes; settings not named in `p` hold the program's defaults.
inline QByteArray projectBytes(const Project& p)
{
    QByteArray b(4111, '\xCC');
    b[0] = p.oneFile;
    b[1] = p.noDuplicates;
    b[2] = p.useTemplate;
    b[3] = 1; // HidePageMark
    b[4] = 0; // UseColor
    const qint32 ints[] = {15, 5, 5, 1, 1, 2, 1, 0, 1, p.ticketCount, p.questionCount, 2, 10, 0};
    for (int i = 0; i < 14; ++i)
        putInt(b, 5 + 4 * i, ints[i]);
    putString(b, 61, 10, QString());
    putString(b, 72, 64, QStringLiteral("Times New Roman"));
    putString(b, 137, 64, p.templateFile);
    putString(b, 202, 64, p.caption);
    for (int i = 0; i < 15; ++i)
        putString(b, 267 + 256 * i, 255, p.files.value(i));
    putInt(b, 4107, qint32(p.files.size()));
    return b;
}

// 290 bytes: the options file with the given last project; the other options
// and the print settings are the program's defaults.
inline QByteArray optionsBytes(const QString& lastProject, bool startLoad)
{
    QByteArray b(290, '\xCC');
    b[0] = 1; // HideAnswer
    b[1] = 1; // ShortPath
    b[2] = startLoad;
    b[3] = 2; // Algorithm
    putString(b, 4, 255, lastProject);
    putInt(b, 260, 1); // Copies
    b[264] = 1;        // Orient
    b[265] = 0;        // Numering
    // Columns, Scale and the four margins.
    const qint32 rest[] = {2, 500, 10, 10, 10, 10};
    for (int i = 0; i < 6; ++i)
        putInt(b, 266 + 4 * i, rest[i]);
    return b;
}

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace WindowsRecords
