// The lock files a shared folder may hold, written by anyone: LibreOffice's
// one-line format (and ours in it) and Word's owner file. Whatever a line
// says, writing the owner read from it and reading that again gives the
// same owner.
#include "base/LockFile.h"

#include <cstddef>
#include <cstdint>

namespace {

bool sameOwner(const LockOwner& a, const LockOwner& b)
{
    return a.kind == b.kind && a.name == b.name && a.login == b.login && a.host == b.host &&
           a.since == b.since && a.pid == b.pid;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<LockOwner> owner = LockFile::parseLine(bytes)) {
        (void)owner->shown();
        (void)LockFile::isStale(*owner);
        const std::optional<LockOwner> again = LockFile::parseLine(LockFile::formatLine(*owner));
        if (!again || !sameOwner(*owner, *again))
            __builtin_trap();
    }
    if (const std::optional<LockOwner> word = LockFile::parseWordOwner(bytes))
        (void)word->shown();
    return 0;
}
