// The RTF reader on arbitrary bytes: it must neither crash, hang nor grow
// without bound, whatever the file holds. What it read is written and read
// again, so that kept groups cut from damaged files go through the writer.

#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Metafile pictures draw text, which needs a GUI application; no display.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QTextDocument doc;
    RtfReader::looksLikeRtf(bytes);
    RtfReader::read(bytes, doc);
    QTextDocument again;
    RtfReader::read(RtfWriter::write(doc), again);
    return 0;
}
