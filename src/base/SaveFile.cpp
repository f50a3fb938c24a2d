#include "base/SaveFile.h"

#include "base/BaseTexts.h"
#include "base/Errors.h"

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

// The reasons a save meets in practice, in the program's language; anything
// rarer in the system's own words.
QString systemReason(int error)
{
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
    case ENOENT:
        return BaseTexts::noSuchFolder;
    case ENOTDIR:
        return BaseTexts::notAFolder;
    case EISDIR:
        return BaseTexts::isAFolder;
    case ENAMETOOLONG:
        return BaseTexts::nameTooLong;
    case EIO:
        return BaseTexts::ioFailure;
    case EBUSY:
    case ETXTBSY:
        return BaseTexts::fileBusy;
    case ELOOP:
        return BaseTexts::tooManyLinks;
    case EINVAL:
        return BaseTexts::badName;
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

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

// A link is followed to the file it names, so that the file gets the new
// content and the link stays a link; a link that names no file yet gets one.
QString followLinks(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    throw SaveFailure{ELOOP};
}

// A device, pipe or terminal cannot be replaced, and has no old bytes to
// keep: it is written to as it is.
void writeStraight(const QByteArray& name, const QByteArray& bytes)
{
    int fd;
    do
        fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    check(fd >= 0);
    try {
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
        const QByteArray given = QFile::encodeName(path);
        struct stat st;
        if (::stat(given.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
            if (S_ISDIR(st.st_mode))
                throw SaveFailure{EISDIR};
            writeStraight(given, bytes);
            return;
        }

        const QString target = followLinks(path);
        const QFileInfo info(target);
        const QByteArray targetName = QFile::encodeName(target);
        folderPath = info.absolutePath();
        const QByteArray folder = QFile::encodeName(folderPath);
        const bool exists = ::stat(targetName.constData(), &st) == 0;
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
        if (error == ENOENT && !folderPath.isEmpty() && QFileInfo(folderPath).isDir())
            error = EACCES;
        throw FileError::notSaved(path, systemReason(error), oldKept);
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
