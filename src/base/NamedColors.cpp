/*
 * Keeps one fixed table of colours and finds entries in it by exact value. displayName() asks
 * indexOf() for a position and reads the name there, so an index has meaning only against the
 * order of all().
 */
#include "base/NamedColors.h"

namespace NamedColors {

const std::vector<Entry>& all()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // between calls.
    static const std::vector<Entry> entries = {
        {0x00000000, "black", QStringLiteral("Чёрный")},
        {0x00000080, "maroon", QStringLiteral("Бордовый")},
        {0x00008000, "green", QStringLiteral("Зелёный")},
        {0x00008080, "olive", QStringLiteral("Оливковый")},
        {0x00800000, "navy", QStringLiteral("Тёмно-синий")},
        {0x00800080, "purple", QStringLiteral("Фиолетовый")},
        {0x00808000, "teal", QStringLiteral("Сине-зелёный")},
        {0x00808080, "gray", QStringLiteral("Серый")},
        {0x00C0C0C0, "silver", QStringLiteral("Серебристый")},
        {0x000000FF, "red", QStringLiteral("Красный")},
        {0x0000FF00, "lime", QStringLiteral("Салатовый")},
        {0x0000FFFF, "yellow", QStringLiteral("Жёлтый")},
        {0x00FF0000, "blue", QStringLiteral("Синий")},
        {0x00FF00FF, "fuchsia", QStringLiteral("Малиновый")},
        {0x00FFFF00, "aqua", QStringLiteral("Голубой")},
        {0x00FFFFFF, "white", QStringLiteral("Белый")},
        {0x00C0DCC0, "moneygreen", QStringLiteral("Светло-зелёный")},
        {0x00F0CAA6, "skyblue", QStringLiteral("Небесный")},
        {0x00F0FBFF, "cream", QStringLiteral("Кремовый")},
        {0x00A4A0A0, "medgray", QStringLiteral("Светло-серый")},
    };
    return entries;
}

int indexOf(quint32 bgr)
{
    const auto& list = all();
    for (size_t i = 0; i < list.size(); ++i) {
        // The whole 32-bit value is compared: with a non-zero top byte nothing matches.
        if (list[i].bgr == bgr)
            return int(i);
    }
    return -1;
}

QString displayName(quint32 bgr)
{
    const int i = indexOf(bgr);
    if (i >= 0)
        return all()[size_t(i)].name;
    // Red is the lowest byte, so 0x00102030 reads "RGB(48, 32, 16)"; the top byte is dropped.
    return QStringLiteral("RGB(%1, %2, %3)")
        .arg(bgr & 0xFF)
        .arg((bgr >> 8) & 0xFF)
        .arg((bgr >> 16) & 0xFF);
}

} // namespace NamedColors
