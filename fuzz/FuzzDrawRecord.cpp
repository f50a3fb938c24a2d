// The record a tickets document carries of how it was drawn: its document
// comment read out of the RTF, and the record's text parsed, as the tickets
// are opened again for a redraw or an answer key. A record read is written
// and read back the same.
#include "compiler/DrawRecord.h"
#include "richtext/DocumentInfo.h"

#include <cstddef>
#include <cstdint>

namespace {

void check(const QString& text)
{
    const std::optional<DrawRecord> record = DrawRecord::fromText(text);
    if (!record)
        return;
    const std::optional<DrawRecord> again = DrawRecord::fromText(record->toText());
    if (!again || again->seed != record->seed || again->algorithm != record->algorithm ||
        again->answersCut != record->answersCut || again->redraws != record->redraws)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    check(QString::fromUtf8(bytes));
    check(DocumentInfo::readComment(bytes));
    return 0;
}
