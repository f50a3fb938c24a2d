#include "base/ChangedOnDisk.h"

#include "base/BaseTexts.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "base/ReadFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

FileStamp FileStamp::of(const QString& path)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.size = info.size();
    stamp.modified = info.lastModified();
    // Read as every file is read: a pipe swapped in is not waited on, and a
    // file too big to be one of ours has no hash (it counts as changed).
    const std::optional<QByteArray> bytes = ReadFile::start(path, ReadFile::documentLimit + 1);
    if (!bytes || bytes->size() > ReadFile::documentLimit)
        return stamp;
    stamp.hash = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    // A file that grew or shrank meanwhile: the size read is the one the
    // hash belongs to.
    stamp.size = bytes->size();
    return stamp;
}

bool FileStamp::sameContent(const FileStamp& other) const
{
    if (!exists || !other.exists)
        return exists == other.exists;
    if (hash.isEmpty() || other.hash.isEmpty())
        return false;
    return size == other.size && hash == other.hash;
}

QString ChangedOnDisk::key(const QString& path)
{
    // One file reached by two spellings ("a/../b", a link) is one entry.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

void ChangedOnDisk::remember(const QString& path)
{
    remember(path, FileStamp::of(path));
}

void ChangedOnDisk::remember(const QString& path, const FileStamp& stamp)
{
    m_stamps.insert(key(path), stamp);
}

void ChangedOnDisk::forget(const QString& path)
{
    m_stamps.remove(key(path));
}

bool ChangedOnDisk::remembers(const QString& path) const
{
    return m_stamps.contains(key(path));
}

bool ChangedOnDisk::changed(const QString& path) const
{
    const auto it = m_stamps.constFind(key(path));
    if (it == m_stamps.constEnd())
        return false;
    const FileStamp now = FileStamp::of(path);
    if (!now.exists)
        return false;
    return !it->sameContent(now);
}

QString ChangedOnDisk::save(const QString& path, Prompts& prompts,
                            const std::function<QString()>& otherName,
                            const std::function<void(const QString&)>& write)
{
    QString target = path;
    if (changed(path)) {
        const QString shown = QDir::toNativeSeparators(path);
        switch (prompts.question(BaseTexts::changedOnDisk.arg(shown), true, Prompts::Answer::No)) {
        case Prompts::Answer::Yes:
            break;
        case Prompts::Answer::No:
            target = otherName();
            if (target.isEmpty())
                return target;
            break;
        case Prompts::Answer::Cancel:
            throw AbortError();
        }
    }
    write(target);
    remember(target);
    return target;
}

QString ChangedOnDisk::freeName(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QDir folder = info.dir();
    for (int n = 2;; ++n) {
        const QString candidate =
            folder.filePath(stem + QStringLiteral(" (%1)").arg(n) + extension);
        // A dangling link is a name taken too.
        if (!QFileInfo::exists(candidate) && !QFileInfo(candidate).isSymLink())
            return path.contains(QLatin1Char('/')) ? candidate : QFileInfo(candidate).fileName();
    }
}
