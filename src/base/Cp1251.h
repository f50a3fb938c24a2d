#pragma once

#include <QByteArray>
#include <QString>

// Windows-1251, the code page of every stored string and plain-text file.
// Our own table: it is tiny, has no dependency on ICU being present, and is
// the hot path of plain-text and RTF reading.
namespace Cp1251 {

QChar toUnicode(uchar byte);
// The byte for a character, or -1 when Windows-1251 has none for it.
int fromUnicode(char16_t ch);

QString decode(const char* data, qsizetype size);
inline QString decode(const QByteArray& bytes) { return decode(bytes.constData(), bytes.size()); }

// Encodes the text; characters without a Windows-1251 byte become '?' and are
// collected (each once, in order of appearance) into *missing when given.
QByteArray encode(QStringView text, QString* missing = nullptr);
bool canEncode(QStringView text);

} // namespace Cp1251
