#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Prompts;

// Who holds a file open, as the lock file beside it says.
struct LockOwner
{
    enum class Kind {
        LibreOffice, // ".~lock.NAME#" written by LibreOffice (or another program in its format)
        Varnoq,      // the same format, written by a Varnoq, with its process id
        Word,        // Word's owner file "~$NAME"
    };
    Kind kind = Kind::LibreOffice;
    QString name;  // the display name, may be empty
    QString login; // the system user name
    QString host;
    QString since;  // "ДД.ММ.ГГГГ ЧЧ:ММ", empty when unknown
    qint64 pid = 0; // a Varnoq's process, 0 for other programs
    QString lockPath;

    // The holder as the user is told: name (or login), and the computer.
    QString shown() const;
};

// Lock files in the format LibreOffice reads and writes: ".~lock.NAME#" in
// the file's folder, holding one line of five comma-separated fields
// "NAME,LOGIN,HOST,DD.MM.YYYY HH:MM,URL;" in UTF-8 with no line end, where
// '\', ',' and ';' inside a field are escaped with '\'. LibreOffice puts its
// profile's URL in the last field; a Varnoq puts "varnoq:" and its process id
// there, so that a lock left by a process that has died can be told apart.
// Word's owner files ("~$" and the name, losing one or two leading letters
// when it is long) are read for their user name.
namespace LockFile {

QString lockPathFor(const QString& path);
QString wordOwnerPathFor(const QString& path);

QByteArray formatLine(const LockOwner& owner);
// nullopt when the bytes are not such a line.
std::optional<LockOwner> parseLine(const QByteArray& bytes);
// Word's owner file: a length byte and the name in the ANSI code page,
// and from offset 54 a 16-bit length and the name in UTF-16LE.
std::optional<LockOwner> parseWordOwner(const QByteArray& bytes);

// The lock this process writes, stamped now.
LockOwner me();
// Held by this very process.
bool isMine(const LockOwner& owner);
// A Varnoq's lock on this computer whose process no longer runs.
bool isStale(const LockOwner& owner);
// Who holds path (LibreOffice-format lock first, then Word's owner file);
// nullopt when nobody does. An unreadable or garbled lock file still counts
// as held, by someone unknown.
std::optional<LockOwner> holder(const QString& path);

} // namespace LockFile

// The lock this program keeps on one open file: taken by claim(), removed by
// release() and when the object goes. Only a lock file that still holds our
// own line is removed: someone who took it over keeps theirs.
class FileLock
{
public:
    enum class Mode { Edit, ReadOnly };

    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Before path is opened in the window. When someone else holds it, the
    // user is told who and since when and chooses: "Да" opens it read-only,
    // "Нет" opens it for editing anyway (their lock stays theirs), "Отмена"
    // throws AbortError. A lock of a dead Varnoq on this computer is taken
    // over without a question. Any lock this object held before is released
    // (unless it is on the same file and still ours).
    Mode claim(const QString& path, Prompts& prompts);
    // Takes the lock of path when nobody holds it (a file just written under
    // a new name); false when somebody does or it cannot be written.
    bool take(const QString& path);
    void release();

    // The file locked, empty when none.
    const QString& path() const { return m_path; }
    bool held() const { return !m_lockPath.isEmpty(); }

private:
    bool write(const QString& path);

    QString m_path;
    QString m_lockPath;
    QByteArray m_line;
};
