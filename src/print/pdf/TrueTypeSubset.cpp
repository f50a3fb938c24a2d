#include "print/pdf/TrueTypeSubset.h"

#include <QtEndian>
#include <algorithm>
#include <hb-subset.h>
#include <memory>

namespace {

// HarfBuzz's objects, released when they go out of scope.
template <typename T, void (*Destroy)(T*)> struct HbDeleter
{
    void operator()(T* p) const { Destroy(p); }
};
template <typename T, void (*Destroy)(T*)> class HbPtr
{
public:
    explicit HbPtr(T* p) : m_p(p) {}
    T* get() const { return m_p.get(); }
    explicit operator bool() const { return bool(m_p); }

private:
    std::unique_ptr<T, HbDeleter<T, Destroy>> m_p;
};
using HbBlob = HbPtr<hb_blob_t, hb_blob_destroy>;
using HbFace = HbPtr<hb_face_t, hb_face_destroy>;
using HbInput = HbPtr<hb_subset_input_t, hb_subset_input_destroy>;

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
    // HarfBuzz's subsetter walks a font file's table directory, and Qt gives
    // us the tables one by one: they are put together into a font file
    // first, with only the tables a PDF reader uses of an embedded TrueType
    // font (no layout tables: the text is laid out already).
    struct Wanted
    {
        const char* tag;
        bool needed; // without it there are no TrueType outlines to embed
    };
    static const Wanted kTables[] = {{"head", true},  {"hhea", true},  {"maxp", true},
                                     {"loca", true},  {"glyf", true},  {"hmtx", true},
                                     {"OS/2", false}, {"post", false}, {"cvt ", false},
                                     {"fpgm", false}, {"prep", false}};
    HbFace builder(hb_face_builder_create());
    for (const Wanted& wanted : kTables) {
        const QByteArray data = table(wanted.tag);
        if (data.isEmpty()) {
            if (wanted.needed)
                return QByteArray();
            continue;
        }
        const char* tag = wanted.tag;
        HbBlob blob(hb_blob_create(data.constData(), unsigned(data.size()),
                                   HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
        hb_face_builder_add_table(builder.get(), HB_TAG(tag[0], tag[1], tag[2], tag[3]),
                                  blob.get());
    }
    HbBlob file(hb_face_reference_blob(builder.get()));
    HbFace face(hb_face_create(file.get(), 0));

    HbInput input(hb_subset_input_create_or_fail());
    if (!input)
        return QByteArray();
    hb_set_t* kept = hb_subset_input_glyph_set(input.get());
    hb_set_add(kept, 0);
    for (const unsigned g : glyphs)
        hb_set_add(kept, g);
    // Glyph ids stay as they are, so the text's glyph ids (the PDF's CIDs)
    // need no mapping; a PDF is not rendered at screen sizes where hinting
    // pays for its size.
    hb_subset_input_set_flags(input.get(),
                              HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    HbFace subset(hb_subset_or_fail(face.get(), input.get()));
    if (!subset)
        return QByteArray();
    HbBlob bytes(hb_face_reference_blob(subset.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(bytes.get(), &length);
    return length ? QByteArray(data, qsizetype(length)) : QByteArray();
}
