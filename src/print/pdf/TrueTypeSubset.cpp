#include "print/pdf/TrueTypeSubset.h"

#include <QtEndian>
#include <algorithm>
#include <vector>

namespace {

unsigned u16(const QByteArray& data, int at)
{
    if (at < 0 || at + 2 > data.size())
        return 0;
    return qFromBigEndian<quint16>(data.constData() + at);
}

int s16(const QByteArray& data, int at)
{
    return int(qint16(u16(data, at)));
}

quint32 u32(const QByteArray& data, int at)
{
    if (at < 0 || at + 4 > data.size())
        return 0;
    return qFromBigEndian<quint32>(data.constData() + at);
}

void put16(QByteArray& data, int at, unsigned value)
{
    qToBigEndian<quint16>(quint16(value), data.data() + at);
}

void put32(QByteArray& data, int at, quint32 value)
{
    qToBigEndian<quint32>(value, data.data() + at);
}

quint32 checksum(const QByteArray& data)
{
    quint32 sum = 0;
    const int whole = int(data.size()) / 4 * 4;
    for (int i = 0; i < whole; i += 4)
        sum += u32(data, i);
    if (whole < data.size()) {
        unsigned char last[4] = {0, 0, 0, 0};
        for (int i = whole; i < data.size(); ++i)
            last[i - whole] = static_cast<unsigned char>(data[i]);
        sum += qFromBigEndian<quint32>(last);
    }
    return sum;
}

// Glyph offsets into the glyf table, numGlyphs + 1 of them.
std::vector<quint32> readLoca(const QByteArray& loca, bool longOffsets, int count)
{
    std::vector<quint32> offsets(size_t(count) + 1);
    const int entry = longOffsets ? 4 : 2;
    if (loca.size() < qsizetype(count + 1) * entry)
        return {};
    for (int i = 0; i <= count; ++i)
        offsets[size_t(i)] = longOffsets ? u32(loca, i * 4) : quint32(u16(loca, i * 2)) * 2;
    return offsets;
}

// The glyphs a composite glyph is built of.
void components(const QByteArray& glyf, quint32 from, quint32 to, std::vector<unsigned>& out)
{
    if (to < from + 10 || s16(glyf, int(from)) >= 0)
        return;
    int at = int(from) + 10;
    for (;;) {
        if (at + 4 > int(to))
            return;
        const unsigned flags = u16(glyf, at);
        out.push_back(u16(glyf, at + 2));
        at += 4 + ((flags & 0x0001) ? 4 : 2); // ARG_1_AND_2_ARE_WORDS
        if (flags & 0x0008)                   // WE_HAVE_A_SCALE
            at += 2;
        else if (flags & 0x0040) // WE_HAVE_AN_X_AND_Y_SCALE
            at += 4;
        else if (flags & 0x0080) // WE_HAVE_A_TWO_BY_TWO
            at += 8;
        if (!(flags & 0x0020)) // MORE_COMPONENTS
            return;
    }
}

} // namespace

int TrueTypeMetrics::advance(unsigned glyph) const
{
    if (longMetrics <= 0)
        return 0;
    const int index = int(std::min<unsigned>(glyph, unsigned(longMetrics - 1)));
    return int(u16(hmtx, index * 4));
}

TrueTypeMetrics readTrueTypeMetrics(const std::function<QByteArray(const char*)>& table)
{
    TrueTypeMetrics m;
    const QByteArray head = table("head");
    const QByteArray hhea = table("hhea");
    const QByteArray maxp = table("maxp");
    m.hmtx = table("hmtx");
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6)
        return m;
    m.unitsPerEm = int(u16(head, 18));
    if (m.unitsPerEm < 16)
        return m;
    m.xMin = s16(head, 36);
    m.yMin = s16(head, 38);
    m.xMax = s16(head, 40);
    m.yMax = s16(head, 42);
    m.ascent = s16(hhea, 4);
    m.descent = s16(hhea, 6);
    m.longMetrics = int(u16(hhea, 34));
    m.glyphCount = int(u16(maxp, 4));
    if (m.longMetrics < 1 || m.hmtx.size() < qsizetype(m.longMetrics) * 4)
        return m;
    m.capHeight = m.ascent;
    const QByteArray os2 = table("OS/2");
    if (os2.size() >= 10)
        m.embeddable = (u16(os2, 8) & 0x000F) != 0x0002; // not "restricted licence"
    if (os2.size() >= 90 && u16(os2, 0) >= 2)
        m.capHeight = s16(os2, 88);
    const QByteArray post = table("post");
    if (post.size() >= 8)
        m.italicAngle = double(qint32(u32(post, 4))) / 65536.0;
    m.valid = true;
    return m;
}

QByteArray trueTypeSubset(const std::function<QByteArray(const char*)>& table,
                          const std::set<unsigned>& glyphs)
{
    QByteArray head = table("head");
    const QByteArray maxp = table("maxp");
    const QByteArray loca = table("loca");
    const QByteArray glyf = table("glyf");
    if (head.size() < 54 || maxp.size() < 6 || glyf.isEmpty() || loca.isEmpty())
        return QByteArray();
    const int count = int(u16(maxp, 4));
    const std::vector<quint32> offsets = readLoca(loca, s16(head, 50) != 0, count);
    if (offsets.empty())
        return QByteArray();

    // The glyphs drawn, glyph 0 and every part of a composite glyph.
    std::vector<char> keep(size_t(count), 0);
    std::vector<unsigned> pending(glyphs.begin(), glyphs.end());
    pending.push_back(0);
    while (!pending.empty()) {
        const unsigned g = pending.back();
        pending.pop_back();
        if (g >= unsigned(count) || keep[g])
            continue;
        keep[g] = 1;
        const quint32 from = offsets[g];
        const quint32 to = offsets[g + 1];
        if (to > from && to <= quint32(glyf.size()))
            components(glyf, from, to, pending);
    }

    QByteArray newGlyf;
    QByteArray newLoca(qsizetype(count + 1) * 4, '\0');
    for (int g = 0; g < count; ++g) {
        put32(newLoca, g * 4, quint32(newGlyf.size()));
        const quint32 from = offsets[size_t(g)];
        const quint32 to = offsets[size_t(g) + 1];
        if (!keep[size_t(g)] || to <= from || to > quint32(glyf.size()))
            continue;
        newGlyf.append(glyf.constData() + from, qsizetype(to - from));
        while (newGlyf.size() % 4)
            newGlyf.append('\0');
    }
    put32(newLoca, count * 4, quint32(newGlyf.size()));
    put32(head, 8, 0);  // checkSumAdjustment, set below
    put16(head, 50, 1); // long offsets in loca

    struct Table
    {
        const char* tag;
        QByteArray data;
    };
    std::vector<Table> tables;
    const char* kept[] = {"OS/2", "cvt ", "fpgm", "hhea", "hmtx", "maxp", "prep"};
    for (const char* tag : kept) {
        QByteArray data = table(tag);
        if (!data.isEmpty())
            tables.push_back({tag, std::move(data)});
    }
    tables.push_back({"glyf", newGlyf});
    tables.push_back({"head", head});
    tables.push_back({"loca", newLoca});
    std::sort(tables.begin(), tables.end(), [](const Table& a, const Table& b) {
        return std::lexicographical_compare(a.tag, a.tag + 4, b.tag, b.tag + 4);
    });

    const int n = int(tables.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray font(12 + 16 * n, '\0');
    put32(font, 0, 0x00010000);
    put16(font, 4, unsigned(n));
    put16(font, 6, unsigned(power * 16));
    put16(font, 8, unsigned(log2));
    put16(font, 10, unsigned(n * 16 - power * 16));
    int headAt = -1;
    for (int i = 0; i < n; ++i) {
        const Table& t = tables[size_t(i)];
        const int entry = 12 + 16 * i;
        font.replace(entry, 4, t.tag, 4);
        put32(font, entry + 4, checksum(t.data));
        put32(font, entry + 8, quint32(font.size()));
        put32(font, entry + 12, quint32(t.data.size()));
        if (qstrncmp(t.tag, "head", 4) == 0)
            headAt = int(font.size());
        font.append(t.data);
        while (font.size() % 4)
            font.append('\0');
    }
    if (headAt >= 0)
        put32(font, headAt + 8, 0xB1B0AFBA - checksum(font));
    return font;
}
