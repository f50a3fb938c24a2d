// QuickDraw picture bytes straight into the player, at a few small output
// sizes (picked by the input's length, so seeds need no prefix). Seed with
// scripts/extract_pict_seeds.py, which scripts/fuzz.sh runs.
#include "richtext/pict/Pict.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the text opcodes
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QSize sizes[] = {QSize(64, 48), QSize(200, 20), QSize(7, 300)};
    QString text;
    Pict::render(bytes, sizes[size % 3], &text);
    Pict::naturalSize(bytes);
    return 0;
}
