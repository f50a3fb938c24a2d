#include "base/SaveFile.h"

#include "base/BaseTexts.h"
#include "base/Errors.h"
#include "base/OutsideText.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A write past a file-size limit (ulimit -f) kills the process by default;
// ignored, the write fails with EFBIG and the save is reported like a full
// disk. A handler installed on purpose is left alone.
void ignoreFileSizeSignal()
{
    static const bool done = [] {
        struct sigaction current;
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore;
            std::memset(&ignore, 0, sizeof ignore);
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
        return true;
    }();
    Q_UNUSED(done);
}

struct SaveFailure
{
    int error;
};

void check(bool ok)
{
    if (!ok)
        throw SaveFailure{errno};
}

void writeAll(int fd, const char* data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(qMin<qint64>(size, 1 << 20)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw SaveFailure{errno};
        }
        if (n == 0) // no progress and no error: a full device
            throw SaveFailure{ENOSPC};
        data += n;
        size -= n;
    }
}

// Whether a link may be followed for writing. A link belongs to whoever made
// it; in a folder that others can write (a shared base folder), someone else
// can plant one that names the user's private file. So a link is followed
// only when it is the user's own (or the system's), or when it stands in a
// folder that is the user's own and nobody else can write.
bool trustedLink(const struct stat& link, const QByteArray& folder)
{
    const uid_t me = ::geteuid();
    if (link.st_uid == me || link.st_uid == 0)
        return true;
    struct stat dir;
    return ::stat(folder.constData(), &dir) == 0 && dir.st_uid == me &&
           (dir.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// The folders on the way to the file are not reached through someone else's
// link either: a shared "Tickets" swapped for a link to a private folder
// would put the save there.
void checkFolders(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1)) {
        const QByteArray prefix = path.left(slash);
        struct stat st;
        if (::lstat(prefix.constData(), &st) == 0 && S_ISLNK(st.st_mode) &&
            !trustedLink(st, folderOf(prefix)))
            throw SaveFailure{EXDEV};
    }
}

// A link is followed to the file it names, so that the file gets the new
// content and the link stays a link; a link that names no file yet gets one.
// A link that may not be followed (above) is itself the target: the new file
// replaces the link, and what it named is not touched.
QString followLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QByteArray name = QFile::encodeName(current);
        checkFolders(name);
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            !trustedLink(st, folderOf(name)))
            return current;
        current = QFileInfo(current).symLinkTarget();
    }
    throw SaveFailure{ELOOP};
}

// A character device (a terminal, /dev/null) cannot be replaced and has no
// old bytes to keep: it is written to as it is, opened without waiting. A
// pipe, a socket or a block device is refused: a pipe nobody reads would hold
// the program up for good.
void writeStraight(const QByteArray& name, const QByteArray& bytes)
{
    int fd;
    do
        fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    while (fd < 0 && errno == EINTR);
    check(fd >= 0);
    try {
        struct stat st;
        check(::fstat(fd, &st) == 0);
        if (!S_ISCHR(st.st_mode))
            throw SaveFailure{ENODEV};
        writeAll(fd, bytes.constData(), bytes.size());
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

// A new file beside the target, named so that it is hidden and cannot clash
// with another save. A new target gets what any new file gets (the umask and
// the folder's default access list apply); a replaced one takes over the old
// file's permissions and, as far as the system allows, its owner.
int createTemporary(const QByteArray& folder, const QByteArray& fileName, const struct stat* old,
                    QByteArray& temporary)
{
    // Room for the suffix within the usual 255-byte limit of one name.
    const QByteArray base = fileName.left(200);
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = folder + "/." + base + '.' +
                    QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY,
                    old ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (fd < 0) {
        // The last name tried may be another save's file: not ours to remove.
        const int error = errno;
        temporary.clear();
        throw SaveFailure{error};
    }
    if (old) {
        // The owner first: changing it clears set-id bits that fchmod then sets.
        if (::fchown(fd, old->st_uid, old->st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
            // Someone else's file saved by us becomes ours, with its permissions.
        }
        if (::fchmod(fd, old->st_mode & 07777) != 0) {
            const int error = errno;
            ::close(fd);
            ::unlink(temporary.constData());
            temporary.clear();
            throw SaveFailure{error};
        }
    }
    return fd;
}

// The rename's folder entry is made durable too; a folder that cannot be
// opened for this (some network file systems) is not an error.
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
    ignoreFileSizeSignal();
    bool oldKept = false;
    QByteArray temporary;
    QString folderPath; // where the new file is made
    try {
        if (!OutsideText::isUsablePath(path))
            throw SaveFailure{EINVAL};
        const QString target = followLinks(path);
        const QByteArray given = QFile::encodeName(target);
        struct stat st;
        if (::lstat(given.constData(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                throw SaveFailure{EISDIR};
            if (!S_ISCHR(st.st_mode))
                throw SaveFailure{ENODEV};
            writeStraight(given, bytes);
            return;
        }

        const QFileInfo info(target);
        const QByteArray targetName = QFile::encodeName(target);
        folderPath = info.absolutePath();
        const QByteArray folder = QFile::encodeName(folderPath);
        // A link here is one not to be followed: it is replaced, and only
        // a regular file has old bytes to keep and permissions to pass on.
        const bool exists = ::lstat(targetName.constData(), &st) == 0 && S_ISREG(st.st_mode);
        oldKept = exists;
        // A file its owner made read-only is not replaced behind their back.
        if (exists)
            check(::faccessat(AT_FDCWD, targetName.constData(), W_OK, AT_EACCESS) == 0);

        const int fd = createTemporary(folder, QFile::encodeName(info.fileName()),
                                       exists ? &st : nullptr, temporary);
        try {
            writeAll(fd, bytes.constData(), bytes.size());
            check(::fsync(fd) == 0);
        } catch (...) {
            ::close(fd);
            throw;
        }
        // Linux closes the descriptor even when close() is interrupted, and
        // the data is already synced then.
        check(::close(fd) == 0 || errno == EINTR);
        check(::rename(temporary.constData(), targetName.constData()) == 0);
        temporary.clear();
        syncFolder(folder);
    } catch (const SaveFailure& failure) {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        // Some file systems (/proc) refuse a new file as "no such file" in a
        // folder that is there: the folder cannot be written, it is not missing.
        int error = failure.error;
        if (error == EXDEV || error == ENODEV)
            throw FileError::notSaved(
                path, error == EXDEV ? BaseTexts::foreignLink : BaseTexts::notRegularTarget,
                oldKept);
        if (error == ENOENT && !folderPath.isEmpty() && QFileInfo(folderPath).isDir())
            error = EACCES;
        throw FileError::notSaved(path, FileError::writeReason(error), oldKept);
    }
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

void writeToDevice(QIODevice& device, const QByteArray& bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const auto* file = qobject_cast<const QFileDevice*>(&device);
            const QString reason = device.errorString();
            throw FileError::notSaved(file ? file->fileName() : QString(),
                                      reason.isEmpty() ? BaseTexts::writeRefused : reason, false);
        }
        done += n;
    }
}
