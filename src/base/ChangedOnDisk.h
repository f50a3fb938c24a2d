#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>

class Prompts;

// What a file held at one moment: whether it was there, its size, its
// modification time and a hash of its bytes.
struct FileStamp
{
    bool exists = false;
    qint64 size = -1;
    QDateTime modified;
    QByteArray hash; // empty when the file could not be read

    // The file as it is now. A file that exists but cannot be read has no hash.
    static FileStamp of(const QString& path);
    // The same content: both absent, or both there with the same size and hash.
    // The time alone does not count: a file copied back or touched by a sync
    // tool holds what we read. A file whose bytes could not be read is taken
    // as changed, so that the user is asked rather than overwritten.
    bool sameContent(const FileStamp& other) const;
};

// Remembers, for every file the window read or wrote, what the file held at
// that moment, so that a save can tell whether someone else (another Varnoq,
// LibreOffice, Word, a sync tool) wrote the file meanwhile.
class ChangedOnDisk
{
public:
    // Stamps path as it is now: call it before reading a file (a change while
    // it is read then shows as a change) and after writing one.
    void remember(const QString& path);
    void remember(const QString& path, const FileStamp& stamp);
    void forget(const QString& path);
    bool remembers(const QString& path) const;

    // True when path was remembered and the file there now holds something
    // else. A file that disappeared has not changed: it is simply written.
    bool changed(const QString& path) const;

    // The one way the window writes over a file it remembers. When the file
    // changed on disk the user is asked whether to overwrite it, "Нет" being
    // the answer Enter gives: "Да" writes, "Нет" asks otherName() for
    // another path (an empty answer writes nothing and returns an empty path:
    // the edits stay unsaved), "Отмена" throws AbortError. The path written
    // is remembered and returned.
    QString save(const QString& path, Prompts& prompts, const std::function<QString()>& otherName,
                 const std::function<void(const QString&)>& write);

    // A name beside path that no file has yet: "История.vop" gives
    // "История (2).vop", then "История (3).vop", ... What a save under
    // another name proposes, so that accepting it overwrites nothing.
    static QString freeName(const QString& path);

private:
    static QString key(const QString& path);
    QHash<QString, FileStamp> m_stamps;
};
