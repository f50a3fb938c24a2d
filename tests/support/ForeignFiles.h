#pragma once

// Small files of formats the program does not read, made as their programs
// write them: an MS-CFB compound file (Word 97–2003 .doc, a password-protected
// Office document), and the heads of PDF, PNG and ELF files. Enough of each
// for a reader that looks at the first bytes and the stream names.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

namespace ForeignFiles {

// A version 3 compound file (512-byte sectors): header, one FAT sector, one
// directory sector holding the root entry and the given streams (empty ones).
inline QByteArray compoundFile(const QStringList& streams)
{
    QByteArray header(512, '\0');
    auto put16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
    auto put32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    put16(header, 24, 0x003E); // minor version
    put16(header, 26, 0x0003); // major version 3
    put16(header, 28, 0xFFFE); // little-endian
    put16(header, 30, 9);      // 512-byte sectors
    put16(header, 32, 6);      // 64-byte mini sectors
    put32(header, 44, 1);      // one FAT sector
    put32(header, 48, 1);      // the directory starts in sector 1
    put32(header, 56, 0x1000); // mini stream cutoff
    put32(header, 60, 0xFFFFFFFE);
    put32(header, 68, 0xFFFFFFFE);
    put32(header, 76, 0); // DIFAT[0]: the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, 76 + 4 * i, 0xFFFFFFFF);

    QByteArray fat(512, '\xFF');
    put32(fat, 0, 0xFFFFFFFD); // sector 0: FAT
    put32(fat, 4, 0xFFFFFFFE); // sector 1: the directory, one sector

    QByteArray dir(512, '\0');
    const QStringList names = QStringList{QStringLiteral("Root Entry")} + streams;
    for (int i = 0; i < names.size() && i < 4; ++i) {
        const int at = i * 128;
        const QString& name = names[i];
        for (int c = 0; c < name.size(); ++c)
            put16(dir, at + 2 * c, name.at(c).unicode());
        put16(dir, at + 64, quint16((name.size() + 1) * 2));
        dir[at + 66] = char(i == 0 ? 5 : 2); // root storage, streams
        dir[at + 67] = 1;                    // black
        put32(dir, at + 68, 0xFFFFFFFF);
        put32(dir, at + 72, i + 1 < names.size() && i > 0 ? quint32(i + 1) : 0xFFFFFFFF);
        put32(dir, at + 76, i == 0 && names.size() > 1 ? 1 : 0xFFFFFFFF);
        put32(dir, at + 116, 0xFFFFFFFE);
    }
    for (int i = names.size(); i < 4; ++i)
        for (int f = 68; f < 80; f += 4)
            put32(dir, i * 128 + f, 0xFFFFFFFF);
    return header + fat + dir;
}

// Word 97–2003 writes its text into "WordDocument", tables into "1Table".
inline QByteArray wordDoc()
{
    return compoundFile({QStringLiteral("WordDocument"), QStringLiteral("1Table"),
                         QStringLiteral("\x05SummaryInformation")});
}

// Office 2007 and later encrypt a .docx into a compound file.
inline QByteArray encryptedDocx()
{
    return compoundFile({QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")});
}

inline QByteArray pdf()
{
    return QByteArray("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n");
}

inline QByteArray png()
{
    return QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0", 29);
}

inline QByteArray elf()
{
    QByteArray b("\x7F"
                 "ELF\x02\x01\x01",
                 7);
    b.append(QByteArray(57, '\0'));
    return b;
}

} // namespace ForeignFiles
