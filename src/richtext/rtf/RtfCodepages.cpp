/*
 * Turns the bytes of RTF text into Unicode, and Symbol font codes into characters and back. A
 * charset number becomes a code page through ofCharset(), and codecName() gives the name Qt's
 * decoder is opened with. From there text takes one of two paths: a page where one byte is one
 * character goes through a 256-entry table that Tables builds once and keeps, while the pages
 * isMultiByte() lists need whole runs of bytes given to decodeMultiByte(). On both paths a page
 * without a codec name is read as Windows-1252.
 */
#include "richtext/rtf/RtfCodepages.h"

#include "base/Cp1251.h"

#include <QHash>
#include <QList>
#include <QStringDecoder>

namespace RtfCodepages {

namespace {

// Gives nullptr for a page not listed, the pseudo pages symbol and privateUse included, so test
// the result before opening a decoder with it. Which codecs exist depends on how Qt was built,
// hence the isValid() checks in both callers. A multi-byte page added here must go into
// isMultiByte() too, or Tables::get() would decode its lead bytes one at a time and store
// replacement characters for them.
const char* codecName(int codepage)
{
    // clang-format off
    switch (codepage) {
    case 437: return "IBM437";
    case 850: return "IBM850";
    case 852: return "IBM852";
    case 866: return "IBM866";
    case 874: return "windows-874";
    case 932: return "Shift_JIS";
    case 936: return "GBK";
    case 949: return "windows-949";
    case 950: return "Big5";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    case 1361: return "Johab";
    case 10000: return "macintosh";
    case 10001: return "Shift_JIS";
    case 10002: return "Big5";
    case 10003: return "EUC-KR";
    case 10008: return "GB2312";
    case 10007: return "x-mac-cyrillic";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 28591: return "ISO-8859-1";
    case 28592: return "ISO-8859-2";
    case 28595: return "ISO-8859-5";
    case 65001: return "UTF-8";
    default: return nullptr;
    }
    // clang-format on
}

// What the Symbol font draws for 0x20..0xFF.
// clang-format off
const char16_t kSymbol[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0xF8E5, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0xF07F,
    0xF080, 0xF081, 0xF082, 0xF083, 0xF084, 0xF085, 0xF086, 0xF087, 0xF088, 0xF089, 0xF08A, 0xF08B, 0xF08C, 0xF08D, 0xF08E, 0xF08F,
    0xF090, 0xF091, 0xF092, 0xF093, 0xF094, 0xF095, 0xF096, 0xF097, 0xF098, 0xF099, 0xF09A, 0xF09B, 0xF09C, 0xF09D, 0xF09E, 0xF09F,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0xF0F0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0xF0FF,
};
// clang-format on

} // namespace

// Never gives a pseudo page: the symbol charset 2 has no case and returns 0 like other unlisted
// values. The Macintosh charsets 77 to 81 give pages from 10000 up.
int ofCharset(int charset)
{
    // clang-format off
    switch (charset) {
    case 0: return 1252;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
    // clang-format on
}

bool isMultiByte(int codepage)
{
    switch (codepage) {
    case 932:
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10001:
    case 10002:
    case 10003:
    case 10008:
    case 65001:
        return true;
    default:
        return false;
    }
}

// UTF-8 is multi-byte but gives false, since its characters can take more than two bytes. In the
// Shift_JIS pages 0xA1 to 0xDF are single-byte katakana, hence the gap between the ranges: 0xB1
// stands alone in 932 but starts a pair in 936.
bool isLeadByte(int codepage, uchar byte)
{
    switch (codepage) {
    case 932:
    case 10001:
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:
    case 949:
    case 950:
    case 1361:
    case 10002:
    case 10003:
    case 10008:
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

QString decodeMultiByte(int codepage, const QByteArray& bytes)
{
    const char* name = codecName(codepage);
    QStringDecoder decoder(name ? name : "windows-1252");
    // Without a usable codec each byte becomes the character of the same number, which needs no
    // codec at all.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

char16_t symbolToUnicode(char16_t code)
{
    // Both forms of a code meet here: 0xF061 becomes 0x61, and entry 0x41 of the table gives
    // U+03B1.
    if (code >= 0xF020 && code <= 0xF0FF)
        code -= 0xF000;
    if (code >= 0x20 && code <= 0xFF)
        return kSymbol[code - 0x20];
    return code;
}

uchar unicodeToSymbol(char16_t ch)
{
    // Made once from symbolToUnicode(), so the two directions cannot drift apart. Counting down
    // lets a lower code overwrite a higher one: 0xE2 and 0xD2 both draw U+00AE, and 0xD2 stays.
    static const QHash<char16_t, uchar> codes = [] {
        QHash<char16_t, uchar> table;
        for (int code = 0xFF; code >= 0x20; --code) // the lowest code wins
            table.insert(symbolToUnicode(char16_t(code)), uchar(code));
        return table;
    }();
    return codes.value(ch, 0);
}

// "1251 1252 3=1253" gives start 1251, document 1252 and font 3 in 1253; "1251" alone sets both
// start and document.
ObjectCodepages parseObjectCodepages(const QByteArray& property)
{
    ObjectCodepages codepages;
    const QList<QByteArray> parts = property.split(' ');
    bool ok = false;
    if (!parts.isEmpty()) {
        const int start = parts.at(0).toInt(&ok);
        if (ok)
            codepages.start = codepages.document = start;
    }
    if (parts.size() > 1) {
        const int document = parts.at(1).toInt(&ok);
        if (ok)
            codepages.document = document;
    }
    // An entry must be two numbers round a single '=', so "3=" and "3=4=5" are passed over. For a
    // font named twice the last entry counts.
    for (qsizetype i = 2; i < parts.size(); ++i) {
        const QList<QByteArray> pair = parts.at(i).split('=');
        bool fontOk = false;
        bool codepageOk = false;
        const int font = pair.value(0).toInt(&fontOk);
        const int codepage = pair.value(1).toInt(&codepageOk);
        if (pair.size() == 2 && fontOk && codepageOk)
            codepages.fonts[font] = codepage;
    }
    return codepages;
}

// The reference stays valid while other tables are added, because the map holds each table through
// a pointer; it ends with the Tables object.
const Tables::Table& Tables::get(int codepage)
{
    auto it = m_tables.find(codepage);
    if (it != m_tables.end())
        return *it->second;
    auto table = std::make_unique<Table>();
    for (int b = 0; b < 128; ++b)
        (*table)[b] = QChar(char16_t(b));
    if (codepage == 1251) {
        for (int b = 128; b < 256; ++b)
            (*table)[b] = Cp1251::toUnicode(uchar(b));
    } else if (codepage == symbol) {
        for (int b = 32; b < 256; ++b)
            (*table)[b] = QChar(symbolToUnicode(char16_t(b)));
    } else if (codepage == privateUse) {
        for (int b = 32; b < 256; ++b)
            (*table)[b] = QChar(char16_t(0xF000 + b));
    } else {
        const char* name = codecName(codepage);
        // A multi-byte page gets the Windows-1252 table, as its bytes mean nothing one by one.
        QStringDecoder decoder(name && !isMultiByte(codepage) ? name : "windows-1252");
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252");
        for (int b = 128; b < 256; ++b) {
            const char byte = char(b);
            const QString s = decoder.decode(QByteArrayView(&byte, 1));
            (*table)[b] = s.size() == 1 ? s.at(0) : QChar(QChar::ReplacementCharacter);
            // Keeps an unfinished sequence from running into the next byte's result.
            decoder.resetState();
        }
    }
    const Table& result = *table;
    m_tables.emplace(codepage, std::move(table));
    return result;
}

} // namespace RtfCodepages
