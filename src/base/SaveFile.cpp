#include "base/SaveFile.h"

#include "base/Errors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Permissions for the new file: those of the file it replaces, or what a
// newly created file would get under the process's umask.
mode_t permissionsFor(const QByteArray& target)
{
    struct stat st;
    if (::stat(target.constData(), &st) == 0)
        return st.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(qMin<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) { // no progress and no error: treat as a full device
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// The directory entry of the rename is made durable too; a folder that
// cannot be opened for this (some network file systems) is not an error.
void syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void saveBytes(const QString& path, const QByteArray& bytes)
{
    // A link is followed so that the file it points to gets the new content
    // and the link itself stays.
    const QFileInfo given(path);
    const QString target =
        given.isSymLink() && given.exists() ? given.canonicalFilePath() : given.absoluteFilePath();
    const QFileInfo info(target);
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    QByteArray temporary = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        throw FileError::cannotWrite(path, systemReason(errno));
    auto fail = [&](int error) {
        ::unlink(temporary.constData());
        throw FileError::cannotWrite(path, systemReason(error));
    };
    if (::fchmod(fd, permissionsFor(targetName)) != 0 ||
        !writeAll(fd, bytes.constData(), bytes.size()) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        fail(error);
    }
    if (::close(fd) != 0)
        fail(errno);
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        fail(errno);
    syncFolder(folder);
}

void saveFile(const QString& path, const std::function<void(QIODevice&)>& write)
{
    // The content is gathered first: a writer that fails half-way leaves no
    // trace on disk, and the file system sees one sequence of checked writes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(buffer);
    saveBytes(path, buffer.data());
}
