// Plain-text question files on arbitrary bytes: the UTF-8 test and decoding,
// reading into a document, the load rule that takes a file for RTF or for
// plain text, and writing the text read back as Windows-1251, which may
// refuse by exception when characters have no byte there but must not crash.
#include "base/Errors.h"
#include "richtext/DocumentFile.h"
#include "richtext/PlainText.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // RTF that the load rule lets through may hold pictures, which draw text.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PlainText::isUtf8(bytes);
    const QString decoded = PlainText::decode(bytes);

    QTextDocument plain;
    PlainText::read(bytes, plain);
    PlainText::Loss loss;
    const QByteArray written = PlainText::write(plain, &loss);
    // What was read from Windows-1251 bytes goes back without loss.
    if (!PlainText::isUtf8(bytes) && !loss.isEmpty())
        __builtin_trap();
    try {
        DocumentFile::encode(plain, QStringLiteral("q.txt"));
    } catch (const VarnoqError&) {
    }

    // Any extension but ".txt" is RTF when it looks like RTF, a package
    // when it is one, else plain text; a binary file is refused by a message.
    QTextDocument loaded;
    try {
        DocumentFile::read(loaded, bytes, QStringLiteral("q.vop"));
    } catch (const VarnoqError&) {
        return 0;
    }
    try {
        DocumentFile::encode(loaded, QStringLiteral("q.txt"));
    } catch (const VarnoqError&) {
    }
    (void)decoded;
    (void)written;
    return 0;
}
