/*
 * Builds the messages of file errors. The cannot... functions and notSaved fill a text from
 * BaseTexts with the path and a reason, and readReason and writeReason turn an errno into such a
 * reason. Codes that mean the same in both directions are looked up in one shared function first,
 * then in the direction's own switch, and what neither knows falls back to the system's words.
 */
#include "base/Errors.h"
#include "base/BaseTexts.h"
#include "base/OutsideText.h"

#include <QDir>

#include <cerrno>
#include <cstring>

namespace {

// A path from outside goes into a message as one line, its end (the file's
// name) kept when it is long.
QString shownPath(const QString& path)
{
    constexpr int longest = 300;
    const QString line = OutsideText::oneLine(QDir::toNativeSeparators(path), 100000);
    // The ellipsis counts towards the limit: a line of 450 characters is shown as the mark and its
    // last 299.
    return line.size() <= longest ? line : QChar(0x2026) + line.right(longest - 1);
}

QString withReason(QString text, const QString& path, const QString& reason)
{
    // The path goes in before the reason is appended, so a percent sign in the reason is never
    // taken for a placeholder. An empty reason adds no colon.
    text = text.arg(shownPath(path));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

// What a read and a write share; nullptr when the error is not one of them.
const QString* commonReason(int error)
{
    switch (error) {
    case ENOTDIR:
        return &BaseTexts::notAFolder;
    case EISDIR:
        return &BaseTexts::isAFolder;
    case ENAMETOOLONG:
        return &BaseTexts::nameTooLong;
    case EIO:
        return &BaseTexts::ioFailure;
    case ELOOP:
        return &BaseTexts::tooManyLinks;
    case EINVAL:
        return &BaseTexts::badName;
    case ENODEV:
    case ENXIO:
        return &BaseTexts::notRegularFile;
    case EBUSY:
    case ETXTBSY:
        return &BaseTexts::fileBusy;
    default:
        return nullptr;
    }
}

// Anything rarer: the system's words, with the code for a search.
QString rareReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error)) + QStringLiteral(" (errno %1)").arg(error);
}

} // namespace

FileError FileError::cannotOpen(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotOpenFile, path, reason));
}

FileError FileError::cannotRead(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotReadFile, path, reason));
}

FileError FileError::cannotWrite(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotWriteFile, path, reason));
}

FileError FileError::notSaved(const QString& path, const QString& reason, bool oldKept)
{
    // One arg call fills both places at once, so a "%2" inside the path stays as it is instead of
    // being replaced by the reason.
    QString text = BaseTexts::fileNotSaved.arg(shownPath(path), reason);
    if (oldKept)
        text += BaseTexts::oldContentKept;
    return FileError(text);
}

QString FileError::readReason(int error)
{
    if (const QString* common = commonReason(error))
        return *common;
    switch (error) {
    case ENOENT:
        return BaseTexts::noSuchFile;
    case EACCES:
    case EPERM:
        return BaseTexts::noReadAccess;
    default:
        return rareReason(error);
    }
}

QString FileError::writeReason(int error)
{
    if (const QString* common = commonReason(error))
        return *common;
    switch (error) {
    case ENOSPC:
        return BaseTexts::noSpace;
    case EDQUOT:
        return BaseTexts::quotaExceeded;
    case EFBIG:
        return BaseTexts::fileTooLarge;
    case EACCES:
    case EPERM:
        return BaseTexts::noAccess;
    case EROFS:
        return BaseTexts::readOnlyFileSystem;
    // A write creates a missing file, so what is absent here is its folder; on a read the same
    // code means the file.
    case ENOENT:
        return BaseTexts::noSuchFolder;
    default:
        return rareReason(error);
    }
}
