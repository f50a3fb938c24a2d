/*
 * Makes file names and single-line message text out of arbitrary strings. Both paths first replace
 * unwanted characters one for one through mapCharacters(), each with its own test and substitute.
 * fileName() then repairs the stem as a whole and cuts it by UTF-8 bytes, while oneLine() joins
 * blanks and cuts by UTF-16 units.
 */
#include "base/OutsideText.h"

#include <QStringList>

namespace {

bool unsafeInName(char32_t c)
{
    switch (c) {
    case '/':
    case '\\':
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
        return true;
    default:
        break;
    }
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFFFE ||
           c == 0xFFFF;
}

// Control characters and the invisible ones that reorder or break a line.
bool unsafeInLine(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFFFE ||
           c == 0xFFFF;
}

bool reservedOnWindows(const QString& stem)
{
    // Windows ignores what follows the first dot and trailing blanks.
    const QString base = stem.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (plain.contains(base))
        return true;
    // Exactly four characters are needed, so "com1.txt" matches through its base "COM1", while
    // "COM0" and "COM10" do not.
    return base.size() == 4 &&
           (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT"))) &&
           base[3] >= QLatin1Char('1') && base[3] <= QLatin1Char('9');
}

// Each character of text passed through keep() or replaced; unpaired
// surrogates count as unsafe.
template <typename Unsafe> QString mapCharacters(const QString& text, Unsafe unsafe, QChar with)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        // A valid pair is copied whole without asking unsafe(), which therefore only sees single
        // UTF-16 units. The inner ++i skips the second half.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += ch;
            out += text[++i];
            continue;
        }
        if (ch.isSurrogate() || unsafe(ch.unicode()))
            out += with;
        else
            out += ch;
    }
    return out;
}

} // namespace

namespace OutsideText {

QString fileName(const QString& stem, const QString& extension)
{
    QString name = mapCharacters(stem, unsafeInName, QLatin1Char('_'));
    if (name.isEmpty())
        name = QStringLiteral("_");
    // The name is not empty by now, so equal counts mean dots only: ".." becomes "__".
    if (name.count(QLatin1Char('.')) == name.size())
        name.fill(QLatin1Char('_'));
    if (reservedOnWindows(name))
        name += QLatin1Char('_');
    // The extension is paid for first: ".vop" leaves 196 bytes, enough for 98 Cyrillic letters at
    // two bytes each.
    const qsizetype room = maxNameBytes - extension.toUtf8().size();
    if (name.toUtf8().size() > room) {
        qsizetype bytes = 0;
        qsizetype cut = 0;
        while (cut < name.size()) {
            // Lone surrogates were replaced above, so a high one here has its partner, and both
            // are measured and kept or dropped together.
            const qsizetype step = name[cut].isHighSurrogate() ? 2 : 1;
            const qsizetype size = name.mid(cut, step).toUtf8().size();
            if (bytes + size > room)
                break;
            bytes += size;
            cut += step;
        }
        name.truncate(cut);
    }
    return name + extension;
}

bool isUsablePath(const QString& path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

QString oneLine(const QString& text, int maxLength)
{
    const QString mapped = mapCharacters(text, unsafeInLine, QLatin1Char(' '));
    QString out;
    out.reserve(qMin<qsizetype>(mapped.size(), maxLength + 1));
    // Blanks at the start and after another blank are skipped. The loop stops at one character
    // over the limit, so a huge text is not copied in full.
    for (const QChar ch : mapped) {
        if (ch == QLatin1Char(' ') && (out.isEmpty() || out.endsWith(QLatin1Char(' '))))
            continue;
        out += ch;
        if (out.size() > maxLength)
            break;
    }
    while (out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    if (out.size() > maxLength) {
        // One place is left for the ellipsis: with maxLength 5, "abcdefgh" arrives as "abcdef" and
        // ends as "abcd…".
        out.truncate(maxLength - 1);
        // The cut may have split a pair; its first half is dropped, which makes the result one
        // unit shorter.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
        out += QChar(0x2026);
    }
    return out;
}

QString quoted(const QString& text, int maxLength)
{
    // The quotes are added after the cut, so the result can reach maxLength + 2 characters.
    return QChar(0x00AB) + oneLine(text, maxLength) + QChar(0x00BB);
}

} // namespace OutsideText
