#include "base/Cp1251.h"

#include <array>

namespace {

// 0x80..0xBF; 0xC0..0xFF are А..я in order. 0x98 is unassigned in the code
// page: it maps to U+0098 so that every byte survives a decode/encode trip.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
};

} // namespace

namespace Cp1251 {

QChar toUnicode(uchar byte)
{
    if (byte < 0x80)
        return QChar(char16_t(byte));
    if (byte >= 0xC0)
        return QChar(char16_t(0x0410 + (byte - 0xC0)));
    return QChar(kHigh[byte - 0x80]);
}

int fromUnicode(char16_t ch)
{
    if (ch < 0x80)
        return ch;
    if (ch >= 0x0410 && ch <= 0x044F)
        return 0xC0 + (ch - 0x0410);
    for (int i = 0; i < int(kHigh.size()); ++i) {
        if (kHigh[i] == ch)
            return 0x80 + i;
    }
    return -1;
}

QString decode(const char* data, qsizetype size)
{
    QString out(size, Qt::Uninitialized);
    QChar* dst = out.data();
    for (qsizetype i = 0; i < size; ++i)
        dst[i] = toUnicode(uchar(data[i]));
    return out;
}

QByteArray encode(QStringView text, QString* missing)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int byte = fromUnicode(text[i].unicode());
        if (byte >= 0) {
            out.append(char(byte));
            continue;
        }
        // A surrogate pair is one character to the user, and one '?'.
        QString shown(text[i]);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            shown += text[++i];
        out.append('?');
        if (missing && !missing->contains(shown))
            *missing += shown;
    }
    return out;
}

bool canEncode(QStringView text)
{
    for (QChar c : text) {
        if (fromUnicode(c.unicode()) < 0)
            return false;
    }
    return true;
}

} // namespace Cp1251
