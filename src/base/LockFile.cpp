/*
 * Tells who has a document open by the lock file beside it, and keeps this program's own lock
 * there. LockFile::holder looks for a LibreOffice-format lock, then for Word's owner file, and
 * gives the bytes to the parser of that format. FileLock builds on it: claim asks the user when
 * someone else holds the file, take gives up instead, and both go on to write when the file is
 * free. What write stores in the members is what release later compares with the disk, so the old
 * lock has to be released before a new one is written.
 */
#include "base/LockFile.h"

#include "base/BaseTexts.h"
#include "base/Cp1251.h"
#include "base/Errors.h"
#include "base/OutsideText.h"
#include "base/Prompts.h"
#include "base/ReadFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <pwd.h>
#include <unistd.h>

namespace {

const QByteArray varnoqUrlPrefix = QByteArrayLiteral("varnoq:");
const QString lockPrefix = QStringLiteral(".~lock.");
const QString wordPrefix = QStringLiteral("~$");
// A lock line is short; a bigger file is not one.
constexpr qint64 maxLockSize = 4096;
// The size of the ANSI name field with its length byte: the name itself has at most 53 bytes, and
// the Unicode length starts at this offset.
constexpr int wordAnsiField = 54;

QByteArray escaped(const QString& field)
{
    QByteArray out;
    // Working on UTF-8 bytes is enough: each byte of a multi-byte character is 0x80 or above and
    // cannot equal one of the three separators. "Lee, Ann" becomes "Lee\, Ann".
    for (const char c : field.toUtf8()) {
        if (c == '\\' || c == ',' || c == ';')
            out += '\\';
        out += c;
    }
    return out;
}

QString currentLogin()
{
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

// The user's full name from the account (the first field of its comment).
QString currentFullName()
{
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_gecos)
        return QString::fromLocal8Bit(pw->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
    return QString();
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

// A lock file that is a pipe or a device (someone swapped the user's own lock
// for one) is not waited on: it reads as nothing.
std::optional<QByteArray> readSmall(const QString& path)
{
    return ReadFile::start(path, maxLockSize);
}

} // namespace

QString LockOwner::shown() const
{
    // Whoever wrote the lock file chose these texts: each is one short line.
    const QString shownName = OutsideText::oneLine(name, 60);
    const QString shownLogin = OutsideText::oneLine(login, 60);
    const QString shownHost = OutsideText::oneLine(host, 60);
    // The first text that is not empty wins: full name, login, then the wording for an unknown
    // holder. A garbled lock has none of them and ends at the last.
    const QString who = !shownName.isEmpty()    ? shownName
                        : !shownLogin.isEmpty() ? shownLogin
                                                : BaseTexts::holderUnknown;
    return shownHost.isEmpty() ? who : BaseTexts::holderOnHost.arg(who, shownHost);
}

QString LockFile::lockPathFor(const QString& path)
{
    return QDir(folderOf(path))
        .filePath(lockPrefix + QFileInfo(path).fileName() + QLatin1Char('#'));
}

QString LockFile::wordOwnerPathFor(const QString& path)
{
    // Word keeps the owner file's name as long as the document's: a stem of
    // seven letters loses its first, a longer one its first two.
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype stem = dot < 0 ? name.size() : dot;
    // "Contract.docx" has a stem of eight and gives "~$ntract.docx"; "Plan.docx" has four and
    // gives "~$Plan.docx". A name without a dot counts as all stem.
    const qsizetype drop = stem >= 8 ? 2 : stem == 7 ? 1 : 0;
    return QDir(folderOf(path)).filePath(wordPrefix + name.mid(drop));
}

QByteArray LockFile::formatLine(const LockOwner& owner)
{
    // Only a Varnoq's lock gets a last field, such as "varnoq:4321". For other kinds it stays
    // empty, but its comma is still written, because parseLine insists on five fields.
    const QByteArray url = owner.kind == LockOwner::Kind::Varnoq
                               ? varnoqUrlPrefix + QByteArray::number(owner.pid)
                               : QByteArray();
    return escaped(owner.name) + ',' + escaped(owner.login) + ',' + escaped(owner.host) + ',' +
           escaped(owner.since) + ',' + url + ';';
}

std::optional<LockOwner> LockFile::parseLine(const QByteArray& bytes)
{
    // Starts with one empty field so that last() is valid from the first byte.
    // "A\,B,ann,pc,,varnoq:4321;" gives five fields, the first being "A,B" and the fourth empty.
    QList<QByteArray> fields{QByteArray()};
    bool ended = false;
    for (qsizetype i = 0; i < bytes.size() && !ended; ++i) {
        const char c = bytes[i];
        // The byte after a backslash is taken as it is, so an escaped comma or semicolon neither
        // splits the field nor ends the line.
        if (c == '\\' && i + 1 < bytes.size())
            fields.last() += bytes[++i];
        else if (c == ',')
            fields << QByteArray();
        else if (c == ';')
            ended = true;
        else
            fields.last() += c;
    }
    // Without the closing semicolon the line may have been cut short, so it is refused; bytes
    // after the semicolon are not looked at.
    if (!ended || fields.size() != 5)
        return std::nullopt;
    LockOwner owner;
    owner.name = QString::fromUtf8(fields[0]);
    owner.login = QString::fromUtf8(fields[1]);
    owner.host = QString::fromUtf8(fields[2]);
    owner.since = QString::fromUtf8(fields[3]);
    // A last field with another prefix, or with a process id that is no positive number, leaves
    // the owner as LibreOffice with pid 0. isStale then answers false, so such a lock is not
    // removed as a dead one.
    if (fields[4].startsWith(varnoqUrlPrefix)) {
        bool ok = false;
        const qint64 pid = fields[4].mid(varnoqUrlPrefix.size()).toLongLong(&ok);
        if (ok && pid > 0) {
            owner.kind = LockOwner::Kind::Varnoq;
            owner.pid = pid;
        }
    }
    return owner;
}

std::optional<LockOwner> LockFile::parseWordOwner(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return std::nullopt;
    const int ansiLength = uchar(bytes[0]);
    if (ansiLength == 0 || ansiLength >= wordAnsiField || ansiLength + 1 > bytes.size())
        return std::nullopt;
    LockOwner owner;
    owner.kind = LockOwner::Kind::Word;
    owner.name = Cp1251::decode(bytes.constData() + 1, ansiLength);
    // The Unicode copy of the name, when the file has one.
    if (bytes.size() >= wordAnsiField + 2) {
        // Low byte first: 05 00 is a length of 5 characters. The name then takes bytes 56 to 65,
        // so the file needs at least 66 bytes; if it is shorter, the ANSI name stays. The uchar
        // casts keep bytes from 0x80 up from turning negative where char is signed.
        const int length = uchar(bytes[wordAnsiField]) | uchar(bytes[wordAnsiField + 1]) << 8;
        const qsizetype start = wordAnsiField + 2;
        if (length > 0 && length < wordAnsiField && start + 2 * length <= bytes.size()) {
            QString name;
            for (int i = 0; i < length; ++i)
                name += QChar(
                    char16_t(uchar(bytes[start + 2 * i]) | uchar(bytes[start + 2 * i + 1]) << 8));
            owner.name = name;
        }
    }
    owner.name = owner.name.trimmed();
    return owner;
}

LockOwner LockFile::me()
{
    LockOwner owner;
    owner.kind = LockOwner::Kind::Varnoq;
    owner.login = currentLogin();
    owner.name = currentFullName();
    if (owner.name.isEmpty())
        owner.name = owner.login;
    owner.host = QSysInfo::machineHostName();
    owner.since = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    owner.pid = QCoreApplication::applicationPid();
    return owner;
}

bool LockFile::isMine(const LockOwner& owner)
{
    // The host is compared too, because process ids repeat between computers and the folder may be
    // shared.
    return owner.kind == LockOwner::Kind::Varnoq && owner.host == QSysInfo::machineHostName() &&
           owner.pid == QCoreApplication::applicationPid();
}

bool LockFile::isStale(const LockOwner& owner)
{
    // A process on another computer cannot be looked up from here, so its lock counts as live. The
    // pid must be positive, since kill takes 0 and negative numbers for process groups, and must
    // fit pid_t, or the cut-down number would name some other process.
    if (owner.kind != LockOwner::Kind::Varnoq || owner.host != QSysInfo::machineHostName() ||
        owner.pid <= 0 || owner.pid != pid_t(owner.pid))
        return false;
    // Another user's process that runs answers EPERM: it is alive.
    return ::kill(pid_t(owner.pid), 0) != 0 && errno == ESRCH;
}

std::optional<LockOwner> LockFile::holder(const QString& path)
{
    const QString lockPath = lockPathFor(path);
    if (QFileInfo::exists(lockPath)) {
        const std::optional<QByteArray> bytes = readSmall(lockPath);
        std::optional<LockOwner> owner = bytes ? parseLine(*bytes) : std::nullopt;
        // The default owner has pid 0 and is neither ours nor stale, so claim asks about it and
        // take refuses.
        if (!owner)
            owner = LockOwner();
        owner->lockPath = lockPath;
        return owner;
    }
    const QString wordPath = wordOwnerPathFor(path);
    // When path is itself an owner file the two names can be equal: "~$ntract.docx" loses two
    // characters and gets the same two back. Without this check the file would appear to be locked
    // by itself.
    if (QFileInfo(wordPath).isFile() && wordPath != QFileInfo(path).absoluteFilePath()) {
        const std::optional<QByteArray> bytes = readSmall(wordPath);
        std::optional<LockOwner> owner = bytes ? parseWordOwner(*bytes) : std::nullopt;
        if (!owner) {
            owner = LockOwner();
            owner->kind = LockOwner::Kind::Word;
        }
        // Word writes no time: the owner file's own time says since when.
        owner->since =
            QFileInfo(wordPath).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
        owner->lockPath = wordPath;
        return owner;
    }
    return std::nullopt;
}

// ---- FileLock ---------------------------------------------------------------

FileLock::~FileLock()
{
    release();
}

FileLock::Mode FileLock::claim(const QString& path, Prompts& prompts)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Claiming the file already held asks nothing and leaves the lock file alone.
    if (held() && absolute == m_path)
        return Mode::Edit;
    // Decided before anything changes: "Отмена" keeps the lock we hold.
    const std::optional<LockOwner> owner = LockFile::holder(absolute);
    const bool stale = owner && LockFile::isStale(*owner);
    Mode mode = Mode::Edit;
    bool lock = true;
    if (owner && !stale && !LockFile::isMine(*owner)) {
        const QString stamp = OutsideText::oneLine(owner->since, 20);
        const QString since = stamp.isEmpty() ? BaseTexts::sinceUnknown : stamp;
        switch (prompts.question(
            BaseTexts::fileHeld.arg(OutsideText::oneLine(QDir::toNativeSeparators(absolute), 300),
                                    owner->shown(), since))) {
        case Prompts::Answer::Yes:
            mode = Mode::ReadOnly;
            break;
        case Prompts::Answer::No:
            break;
        case Prompts::Answer::Cancel:
            throw AbortError();
        }
        // Their lock stays theirs, whichever way the file is opened.
        lock = false;
    }
    // Released only after the question, which may throw, and before write, which overwrites the
    // members that say which lock file to remove.
    release();
    // The dead lock has to go first, since write creates its file only where none exists.
    if (stale)
        QFile::remove(owner->lockPath);
    if (lock)
        write(absolute);
    return mode;
}

bool FileLock::take(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (held() && absolute == m_path)
        return true;
    // Released before the check, so a false answer leaves this object holding no lock at all, the
    // earlier one included.
    release();
    const std::optional<LockOwner> owner = LockFile::holder(absolute);
    if (owner && LockFile::isStale(*owner))
        QFile::remove(owner->lockPath);
    else if (owner)
        return false;
    return write(absolute);
}

bool FileLock::write(const QString& path)
{
    // A folder we may not write to (a read-only share, a CD) simply gets no
    // lock: the file still opens.
    const QString lockPath = LockFile::lockPathFor(path);
    const QByteArray line = LockFile::formatLine(LockFile::me());
    QFile file(lockPath);
    // NewOnly fails when the file exists, so a lock that someone created since holder looked is
    // not overwritten.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // flush hands Qt's buffer to the system, so a full disk can show up here. A partly written
    // line is removed, because holder would report it as held by someone unknown.
    const bool written = file.write(line) == line.size() && file.flush();
    file.close();
    if (!written) {
        QFile::remove(lockPath);
        return false;
    }
    // Set only once the line is written, so held() stays false after every failure above.
    m_path = path;
    m_lockPath = lockPath;
    m_line = line;
    return true;
}

void FileLock::release()
{
    if (!m_lockPath.isEmpty()) {
        const std::optional<QByteArray> now = readSmall(m_lockPath);
        // Compared with the stored bytes, not with a newly formatted line: me() puts in the
        // current time, which would differ a minute later.
        if (now && *now == m_line)
            QFile::remove(m_lockPath);
    }
    // Cleared whether or not the file was removed, so a second release, such as the destructor's,
    // does nothing.
    m_path.clear();
    m_lockPath.clear();
    m_line.clear();
}
