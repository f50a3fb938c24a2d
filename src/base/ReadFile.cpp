#include "base/ReadFile.h"

#include "base/BaseTexts.h"
#include "base/Errors.h"
#include "base/OutsideText.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Failure
{
    int error;
};

// Opened without waiting: a pipe with nobody writing would otherwise block
// the open itself. What is not a regular file is closed again unread.
int openRegular(const QString& path, struct stat& st)
{
    if (!OutsideText::isUsablePath(path))
        throw Failure{EINVAL};
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        throw Failure{errno};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        throw Failure{error};
    }
    return fd;
}

// Reads up to count bytes; a file that grows while it is read stops there.
QByteArray readUpTo(int fd, qint64 count)
{
    QByteArray bytes;
    constexpr qint64 chunk = qint64(1) << 20;
    for (;;) {
        const qint64 want = qMin(chunk, count - bytes.size());
        if (want <= 0)
            break;
        const qsizetype had = bytes.size();
        bytes.resize(had + want);
        const ssize_t n = ::read(fd, bytes.data() + had, size_t(want));
        if (n < 0 && errno == EINTR) {
            bytes.resize(had);
            continue;
        }
        if (n < 0) {
            const int error = errno;
            throw Failure{error};
        }
        bytes.resize(had + n);
        if (n == 0)
            break;
    }
    return bytes;
}

} // namespace

namespace ReadFile {

namespace {

// Reads at most count bytes; tooBig, when given, is what a file longer than
// count makes of the read.
QByteArray readChecked(const QString& path, qint64 count, const QString* tooBig)
{
    struct stat st;
    int fd = -1;
    try {
        fd = openRegular(path, st);
        if (tooBig && st.st_size > count)
            throw FileError::cannotOpen(path, *tooBig);
        // One byte more than the limit tells a file that grew meanwhile.
        QByteArray bytes = readUpTo(fd, tooBig ? count + 1 : count);
        ::close(fd);
        fd = -1;
        if (tooBig && bytes.size() > count)
            throw FileError::cannotOpen(path, *tooBig);
        return bytes;
    } catch (const Failure& failure) {
        const bool opened = fd >= 0;
        if (opened)
            ::close(fd);
        if (!opened)
            throw FileError::cannotOpen(path, FileError::readReason(failure.error));
        throw FileError::cannotRead(path, FileError::readReason(failure.error));
    } catch (...) {
        if (fd >= 0)
            ::close(fd);
        throw;
    }
}

} // namespace

QByteArray whole(const QString& path, qint64 limit)
{
    const QString tooBig = BaseTexts::fileOverLimit.arg(limit >> 20);
    return readChecked(path, limit, &tooBig);
}

QByteArray head(const QString& path, qint64 count)
{
    return readChecked(path, count, nullptr);
}

std::optional<QByteArray> start(const QString& path, qint64 count)
{
    try {
        return head(path, count);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

bool isRegular(const QString& path)
{
    struct stat st;
    return OutsideText::isUsablePath(path) &&
           ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace ReadFile
