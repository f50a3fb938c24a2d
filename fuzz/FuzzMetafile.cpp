// WMF/EMF bytes straight into the metafile player. The first byte picks the
// kind hint and the output size, so both players and the size handling get
// exercised; seed with the pictures scripts/extract_metafiles.py pulls out of
// the RTF corpus (prefix each with one byte, or not: any prefix is valid).
// Run with ASAN_OPTIONS=detect_leaks=0: fontconfig keeps its caches to the
// end of the process, which LeakSanitizer reports at exit.
#include "richtext/metafile/Metafile.h"

#include <QGuiApplication>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv); // fonts for the text records
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const Metafile::Kind kind = (mode & 1) ? Metafile::Kind::Emf : Metafile::Kind::Wmf;
    const QSize sizes[] = {QSize(), QSize(48, 32), QSize(1, 200), QSize(300, 5)};
    Metafile::RenderLog log;
    Metafile::render(bytes, kind, sizes[(mode >> 1) & 3], QRectF(), &log);
    Metafile::naturalSize(bytes, kind);
    return 0;
}
