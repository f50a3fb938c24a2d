// One base folder shared by several programs: what a file held when it was
// read, the lock files beside open files (LibreOffice's format, Word's owner
// files) and the same checks against a second process and a real LibreOffice.
#include "base/BaseTexts.h"
#include "base/ChangedOnDisk.h"
#include "base/Cp1251.h"
#include "base/Errors.h"
#include "base/LockFile.h"
#include "base/SaveFile.h"
#include "support/ScriptedPrompts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// SHARED_PEER comes from the build as a macro. QStringLiteral needs a string literal, so the
// definition must carry its own quotes.
const QString kPeer = QStringLiteral(SHARED_PEER);

// A file that is missing or can't be opened reads as empty bytes, just like an empty one. Where
// the difference matters, check QFile::exists as well.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opening write-only truncates, so the old content is gone at once. QVERIFY and QCOMPARE return
// from the function they stand in: a failure here is recorded, but the calling test runs on. The
// same macros force such helpers to return void.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void setTime(const QString& path, const QDateTime& when)
{
    // setFileTime needs an open file, and ReadWrite opens it without truncating. WriteOnly would
    // empty the very bytes whose time is being set.
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// An owner file as Word writes it beside an open document: the name's length
// and the name in the ANSI code page padded with blanks to 54 bytes, then the
// length and the name in UTF-16LE, padded with blanks to 162 bytes.
QByteArray wordOwnerFile(const QString& name)
{
    // "Сидорова Анна" has 13 letters: one byte 13, 13 bytes of name and 40 blanks make 54. Then
    // come the length bytes 13 and 0 and 26 bytes of UTF-16LE, which reach 82, and 40 blank pairs
    // fill up to 162.
    QByteArray bytes;
    const QByteArray ansi = Cp1251::encode(name);
    bytes += char(ansi.size());
    bytes += ansi;
    // leftJustified pads but does not cut, so the encoded name must stay within 53 bytes or the
    // UTF-16 part would start too late.
    bytes = bytes.leftJustified(54, ' ');
    // Low byte first, and counted in UTF-16 units, not bytes.
    bytes += char(name.size() & 0xff);
    bytes += char(name.size() >> 8);
    for (const QChar ch : name) {
        bytes += char(ch.unicode() & 0xff);
        bytes += char(ch.unicode() >> 8);
    }
    // The size is even here (54 + 2 + two per letter), so adding pairs ends at 162 exactly. The
    // explicit length 2 keeps the zero byte, at which a plain C string would end.
    while (bytes.size() < 162)
        bytes += QByteArray(" \0", 2);
    return bytes;
}

// The second program, started in its own process.
struct Peer
{
    QProcess process;

    // True means that the lock is already in place: the peer prints its line only after take()
    // succeeded. If take() fails, the peer exits without output, waitForReadyRead gives up and the
    // result is false.
    bool lock(const QString& path)
    {
        process.start(kPeer, {QStringLiteral("lock"), path});
        return process.waitForStarted() && process.waitForReadyRead(20000) &&
               process.readLine().trimmed() == "locked";
    }
    // Closing the channel ends the peer's fgets loop, so it leaves main normally and its FileLock
    // is destroyed. A test that returns early skips this; then the QProcess destructor kills the
    // peer and its lock file may stay behind until init() sweeps the folder.
    void finish()
    {
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
    }
};

// Blocks until the peer has exited, so its write is over when this returns. A peer that can't
// start or crashes gives a negative number, which the caller's comparison with 0 catches.
int runPeerWrite(const QString& path, const QString& text)
{
    return QProcess::execute(kPeer, {QStringLiteral("write"), path, text});
}

} // namespace

// QtTest runs the private slots one after another, and a slot with a _data twin once per row. They
// share the folder m_tmp and little else: each builds its files, its prompts and its locks anew.
// Answers are queued in ScriptedPrompts beforehand and the questions asked are compared
// afterwards, so a missing question fails a test as much as a surplus one.
class TestSharedFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString path(const QString& name) const { return m_tmp.filePath(name); }

private slots:
    // Runs before every test and every data row, since many of them reuse the same file names.
    // Without Hidden the ".~lock." files would survive and the next claim would find a holder.
    // Subfolders are left alone.
    void init()
    {
        QVERIFY(m_tmp.isValid());
        for (const QFileInfo& f :
             QDir(m_tmp.path()).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(f.absoluteFilePath());
    }

    // ---- what a file held when it was read --------------------------------

    void changedOnDisk_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("changed");
        QTest::newRow("untouched") << "none" << false;
        // Size and time both match what was remembered, so only a look at the content can tell the
        // difference.
        QTest::newRow("same size, same time, other bytes") << "bytes" << true;
        QTest::newRow("longer") << "append" << true;
        // A new time alone, as after a copy or a sync, must not bother the user with a question.
        QTest::newRow("same bytes, new time") << "touch" << false;
        // With the file gone there is nothing of anybody else's to overwrite.
        QTest::newRow("removed") << "remove" << false;
        // Bytes that can't be read can't be compared, so the file has to count as changed.
        QTest::newRow("unreadable") << "unreadable" << true;
    }
    void changedOnDisk()
    {
        QFETCH(QString, change);
        QFETCH(bool, changed);
        const QString file = path("Физика.vop");
        writeFile(file, "{\\rtf1 first}");
        const QDateTime when = QFileInfo(file).lastModified();
        ChangedOnDisk disk;
        disk.remember(file);
        if (change == "bytes") {
            writeFile(file, "{\\rtf1 other}");
            // Must follow the write, which itself sets a new modification time. "first" and
            // "other" are both five letters, so the size agrees too.
            setTime(file, when);
        } else if (change == "append") {
            writeFile(file, "{\\rtf1 first}{}");
        } else if (change == "touch") {
            setTime(file, when.addSecs(30));
        } else if (change == "remove") {
            QFile::remove(file);
        } else if (change == "unreadable") {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            // Leaves the owner write access only. Root is skipped above because permissions don't
            // stop it from reading.
            QFile::setPermissions(file, QFile::WriteOwner);
        }
        QCOMPARE(disk.changed(file), changed);
        // Gives read access back after the unreadable row. In the removed row the call simply
        // fails, and its result is ignored.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    }

    void appearedAfterRemembered()
    {
        // Remembered while absent (the tickets file before a compile), then
        // written by someone else: a save must ask.
        const QString file = path("Билеты.vop");
        ChangedOnDisk disk;
        disk.remember(file);
        // Absent then and absent now is no change, so the next check can only react to the file
        // that appears in between.
        QVERIFY(!disk.changed(file));
        writeFile(file, "theirs");
        QVERIFY(disk.changed(file));
    }

    void saveAnswers_data()
    {
        // The answer travels as a plain int, which QtTest can store and print without the enum
        // being registered as a metatype.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("otherName");
        QTest::addColumn<QByteArray>("onDisk");
        QTest::addColumn<QByteArray>("atOther");
        QTest::addColumn<bool>("aborted");
        QTest::newRow("Да overwrites")
            << int(Prompts::Answer::Yes) << "" << QByteArray("ours") << QByteArray() << false;
        QTest::newRow("Нет keeps both") << int(Prompts::Answer::No) << "копия.vop"
                                        << QByteArray("theirs") << QByteArray("ours") << false;
        // An empty name stands for a closed file dialog: nothing is written anywhere, yet the save
        // ends quietly and not with AbortError.
        QTest::newRow("Нет, dialog closed")
            << int(Prompts::Answer::No) << "" << QByteArray("theirs") << QByteArray() << false;
        QTest::newRow("Отмена") << int(Prompts::Answer::Cancel) << "" << QByteArray("theirs")
                                << QByteArray() << true;
    }
    void saveAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QString, otherName);
        QFETCH(QByteArray, onDisk);
        QFETCH(QByteArray, atOther);
        QFETCH(bool, aborted);
        const QString file = path("Физика.vop");
        writeFile(file, "mine as read");
        ChangedOnDisk disk;
        disk.remember(file);
        // Another process writes the file between our reading and our save.
        QCOMPARE(runPeerWrite(file, "theirs"), 0);

        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer(answer));
        // Handed to save() by the callback below. In the row with "копия.vop" the peer's "theirs"
        // stays in the original file, "ours" goes to the copy, and written is the path of the
        // copy.
        const QString other = otherName.isEmpty() ? QString() : path(otherName);
        // Stays empty when save() throws, so the follow-up check at the end is skipped for the
        // cancelled row.
        QString written;
        bool wasAborted = false;
        try {
            written = disk.save(
                file, prompts, [&] { return other; },
                [](const QString& target) {
                    // The file is closed when the lambda returns, so the bytes have left QFile's
                    // buffer before save() continues.
                    QFile f(target);
                    QVERIFY(f.open(QIODevice::WriteOnly));
                    f.write("ours");
                });
        } catch (const AbortError&) {
            wasAborted = true;
        }
        QCOMPARE(wasAborted, aborted);
        // Compares the whole list: exactly one question, naming the file in native notation.
        QCOMPARE(prompts.questions,
                 QStringList{BaseTexts::changedOnDisk.arg(QDir::toNativeSeparators(file))});
        QCOMPARE(readFile(file), onDisk);
        if (!other.isEmpty())
            QCOMPARE(readFile(other), atOther);
        // What was written is what is remembered now: a second save asks nothing.
        if (!written.isEmpty()) {
            QVERIFY(!disk.changed(written));
            // The writer does nothing, because only the silence matters here. The single queued
            // answer is used up, and the count of questions must still be 1.
            QVERIFY(disk.save(
                        written, prompts, [] { return QString(); }, [](const QString&) {}) ==
                    written);
            QCOMPARE(prompts.questions.size(), 1);
        }
    }

    // The counterpart of the "removed" row above: since a missing file is not a changed one,
    // save() goes straight to the writer, which creates it again.
    void vanishedFileIsWritten()
    {
        const QString file = path("Физика.vop");
        writeFile(file, "old");
        ChangedOnDisk disk;
        disk.remember(file);
        QFile::remove(file);
        ScriptedPrompts prompts; // nothing queued: a question would fail
        disk.save(
            file, prompts, [] { return QString(); },
            [](const QString& target) { writeFile(target, "new"); });
        QCOMPARE(readFile(file), QByteArray("new"));
    }

    // ---- lock files -----------------------------------------------------------

    void lockNames()
    {
        // The whole file name stays inside the lock name, extension included.
        QCOMPARE(LockFile::lockPathFor("/a/b/Билеты 1.vop"), QString("/a/b/.~lock.Билеты 1.vop#"));
        // Word's owner file keeps the name's length: a long stem loses two letters.
        QCOMPARE(LockFile::wordOwnerPathFor("/a/Физика.rtf"), QString("/a/~$Физика.rtf"));
        // The six letters of "Физика" stay whole behind the "~$". Seven letters lose one, so
        // "Report1" becomes "~$eport1", and the nine of "Document1" lose two.
        QCOMPARE(LockFile::wordOwnerPathFor("/a/Report1.rtf"), QString("/a/~$eport1.rtf"));
        QCOMPARE(LockFile::wordOwnerPathFor("/a/Document1.docx"), QString("/a/~$cument1.docx"));
    }

    void lockLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("since");
        // Written by LibreOffice 7.4 opening a file headless (no name in its profile).
        QTest::newRow("LibreOffice, no name")
            << QByteArray(",root,vm,16.12.2026 01:56,file:///tmp/i21lo/prof;") << true
            << int(LockOwner::Kind::LibreOffice) << ""
            << "vm"
            << "16.12.2026 01:56";
        // The comma inside the name is escaped with one backslash in the file and must not split
        // the field; the parsed name has no backslash.
        QTest::newRow("LibreOffice, full name with comma")
            << QByteArray("Иванова\\, М. А.,mivanova,kab12,01.09.2026 08:30,"
                          "file:///home/mivanova/.config/libreoffice/4;")
            << true << int(LockOwner::Kind::LibreOffice) << "Иванова, М. А."
            << "kab12"
            << "01.09.2026 08:30";
        // The fifth field tells the programs apart: "varnoq:" and a number here, the URL of a
        // profile in LibreOffice's lines.
        QTest::newRow("Varnoq") << QByteArray("Петров,petrov,kab3,02.09.2026 10:00,varnoq:4242;")
                                << true << int(LockOwner::Kind::Varnoq) << "Петров"
                                << "kab3"
                                << "02.09.2026 10:00";
        // The end mark is there but a field is missing. The next row is the reverse: five fields
        // and no semicolon.
        QTest::newRow("four fields") << QByteArray(",root,vm,16.12.2026 01:56;") << false << 0 << ""
                                     << ""
                                     << "";
        QTest::newRow("no end") << QByteArray(",root,vm,16.12.2026 01:56,x") << false << 0 << ""
                                << ""
                                << "";
        QTest::newRow("empty") << QByteArray() << false << 0 << ""
                               << ""
                               << "";
    }
    void lockLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, valid);
        const std::optional<LockOwner> owner = LockFile::parseLine(line);
        QCOMPARE(owner.has_value(), valid);
        // The remaining columns of an invalid row are mere fillers, and there is no owner to
        // compare them with.
        if (!valid)
            return;
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, host);
        QFETCH(QString, since);
        QCOMPARE(int(owner->kind), kind);
        QCOMPARE(owner->name, name);
        QCOMPARE(owner->host, host);
        QCOMPARE(owner->since, since);
        // What we write reads back the same.
        const std::optional<LockOwner> again = LockFile::parseLine(LockFile::formatLine(*owner));
        // In the row with the comma this also shows that formatLine escapes it again; otherwise
        // the name would come back cut or the line would not parse.
        QVERIFY(again);
        QCOMPARE(again->name, owner->name);
        QCOMPARE(again->login, owner->login);
        QCOMPARE(again->pid, owner->pid);
    }

    void ourLineIsLibreOfficeShaped()
    {
        const QByteArray line = LockFile::formatLine(LockFile::me());
        // Five fields, a semicolon at the end and no line end, the time as
        // LibreOffice writes it.
        QVERIFY(line.endsWith(';'));
        QVERIFY(!line.contains('\n'));
        const std::optional<LockOwner> owner = LockFile::parseLine(line);
        QVERIFY(owner);
        QCOMPARE(owner->host, QSysInfo::machineHostName());
        // fromString gives an invalid date unless the text fits the pattern, so this checks the
        // shape and not the moment.
        QVERIFY(QDateTime::fromString(owner->since, "dd.MM.yyyy hh:mm").isValid());
        QCOMPARE(owner->pid, QCoreApplication::applicationPid());
        // Recognised from the parsed text alone, which is how a claim finds its own lock again on
        // disk.
        QVERIFY(LockFile::isMine(*owner));
    }

    void wordOwnerFile()
    {
        const QString doc = path("Контрольная.rtf");
        writeFile(doc, "{\\rtf1 x}");
        // The leading :: is needed: inside the class the plain name means this test slot and hides
        // the helper.
        writeFile(LockFile::wordOwnerPathFor(doc), ::wordOwnerFile("Сидорова Анна"));
        const std::optional<LockOwner> owner = LockFile::holder(doc);
        QVERIFY(owner);
        QCOMPARE(int(owner->kind), int(LockOwner::Kind::Word));
        QCOMPARE(owner->name, QString("Сидорова Анна"));
        // The bytes of an owner file hold names and no time, so holder() has to take this value
        // from somewhere else.
        QVERIFY(!owner->since.isEmpty());
        // Only the ANSI name (an older Word): still read.
        const std::optional<LockOwner> old =
            LockFile::parseWordOwner(::wordOwnerFile("Petrov").left(54));
        QVERIFY(old);
        QCOMPARE(old->name, QString("Petrov"));
        // A name length of zero gives no owner at all, not one with an empty name.
        QVERIFY(!LockFile::parseWordOwner(QByteArray(1, '\0')));
    }

    void claimFreeFileTakesLock()
    {
        const QString doc = path("Физика.vop");
        writeFile(doc, "x");
        ScriptedPrompts prompts;
        {
            // The inner scope ends the lock's life before the check that its file is gone: the
            // destructor is what removes it.
            FileLock lock;
            QCOMPARE(lock.claim(doc, prompts), FileLock::Mode::Edit);
            const std::optional<LockOwner> owner = LockFile::holder(doc);
            // The optional is tested first, so that a missing lock fails the test and does not
            // dereference an empty value.
            QVERIFY(owner && LockFile::isMine(*owner));
            // Claimed again by us: no question.
            QCOMPARE(lock.claim(doc, prompts), FileLock::Mode::Edit);
        }
        QVERIFY(!QFile::exists(LockFile::lockPathFor(doc)));
        QVERIFY(prompts.questions.isEmpty());
    }

    void claimHeldFileAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("mode");
        QTest::newRow("Да: read-only")
            << int(Prompts::Answer::Yes) << int(FileLock::Mode::ReadOnly);
        QTest::newRow("Нет: edit anyway") << int(Prompts::Answer::No) << int(FileLock::Mode::Edit);
        // -1 is no mode: it stands for the AbortError that leaves got at its starting value.
        QTest::newRow("Отмена") << int(Prompts::Answer::Cancel) << -1;
    }
    void claimHeldFileAsks()
    {
        QFETCH(int, answer);
        QFETCH(int, mode);
        const QString doc = path("Физика.vop");
        writeFile(doc, "x");
        const QByteArray theirs = "Иванова М. А.,mivanova,kab12,01.09.2026 08:30,file:///p;";
        writeFile(LockFile::lockPathFor(doc), theirs);
        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer(answer));
        int got = -1;
        {
            FileLock lock;
            try {
                got = int(lock.claim(doc, prompts));
            } catch (const AbortError&) {
            }
            QCOMPARE(got, mode);
            // Edit says only that the user may edit. After "Нет" the lock file still belongs to
            // the other person, so this object holds nothing.
            QVERIFY(!lock.held());
        }
        QCOMPARE(prompts.questions, QStringList{BaseTexts::fileHeld.arg(
                                        QDir::toNativeSeparators(doc),
                                        "Иванова М. А. на компьютере kab12", "01.09.2026 08:30")});
        // Their lock is theirs whatever the answer.
        QCOMPARE(readFile(LockFile::lockPathFor(doc)), theirs);
    }

    void garbledLockStillCounts()
    {
        const QString doc = path("Физика.vop");
        writeFile(doc, "x");
        // No comma, no semicolon and far longer than a real line, so no owner can be parsed. The
        // file's mere presence still has to lead to the question, with the holder given as
        // unknown.
        writeFile(LockFile::lockPathFor(doc), QByteArray(5000, '\x01'));
        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer::Yes);
        FileLock lock;
        QCOMPARE(lock.claim(doc, prompts), FileLock::Mode::ReadOnly);
        QVERIFY(prompts.questions.first().contains(BaseTexts::holderUnknown));
    }

    // ---- two processes ----------------------------------------------------------

    void lockOfAnotherProcess()
    {
        const QString doc = path("Физика.vop");
        writeFile(doc, "x");
        Peer peer;
        QVERIFY(peer.lock(doc));
        const std::optional<LockOwner> owner = LockFile::holder(doc);
        QVERIFY(owner);
        QCOMPARE(int(owner->kind), int(LockOwner::Kind::Varnoq));
        // The number was written by the peer and read back here, so the lock names the process
        // that really holds it.
        QCOMPARE(owner->pid, peer.process.processId());
        QVERIFY(!LockFile::isMine(*owner));
        // Same host and a live process: not ours, but not abandoned either.
        QVERIFY(!LockFile::isStale(*owner));

        ScriptedPrompts prompts;
        prompts.answers.push_back(Prompts::Answer::No);
        FileLock lock;
        QCOMPARE(lock.claim(doc, prompts), FileLock::Mode::Edit);
        QCOMPARE(prompts.questions.size(), 1);
        // Permission to edit does not win the lock; while the peer lives, take() keeps failing.
        QVERIFY(!lock.take(doc));

        // A clean exit takes its lock along.
        peer.finish();
        QVERIFY(!QFile::exists(LockFile::lockPathFor(doc)));
    }

    void staleLockIsTakenOver()
    {
        const QString doc = path("Физика.vop");
        writeFile(doc, "x");
        Peer peer;
        QVERIFY(peer.lock(doc));
        // Kept now because QProcess reports 0 once the process has ended.
        const qint64 pid = peer.process.processId();
        // The other program dies without cleaning up.
        ::kill(pid_t(pid), SIGKILL);
        // SIGKILL can't be caught, so the peer's destructor never runs and the lock file stays.
        // Waiting also reaps the child: until then its number would still exist as a zombie.
        QVERIFY(peer.process.waitForFinished(20000));
        const std::optional<LockOwner> left = LockFile::holder(doc);
        QVERIFY(left && left->pid == pid);
        QVERIFY(LockFile::isStale(*left));

        ScriptedPrompts prompts; // nothing queued: a question would fail
        FileLock lock;
        // The dead peer's lock is replaced without a question, and the file then names this
        // process.
        QCOMPARE(lock.claim(doc, prompts), FileLock::Mode::Edit);
        const std::optional<LockOwner> now = LockFile::holder(doc);
        QVERIFY(now && LockFile::isMine(*now));
    }

    // A department's folder: its group on every folder with the set-group-id
    // bit, umask 002. What we write there keeps the folder's group and stays
    // writable for the group, so that colleagues can overwrite each other's
    // tickets; a replaced file keeps the group it had.
    void setGroupIdFolderKeepsItsGroup()
    {
        // A group other than our own: root may give any, others one of theirs.
        gid_t other = 0;
        if (::geteuid() == 0) {
            other = 65534;
        } else {
            gid_t groups[64];
            // With more than 64 groups getgroups returns -1, the loop does not run and the test is
            // skipped.
            const int n = ::getgroups(64, groups);
            // Zero means "none found yet", so the loop ends at the first group that is neither 0
            // nor our own.
            for (int i = 0; i < n && !other; ++i)
                if (groups[i] != ::getegid())
                    other = groups[i];
        }
        if (!other || other == ::getegid())
            QSKIP("no second group to give the shared folder");
        const QString folder = path("kafedra");
        QVERIFY(QDir().mkpath(folder));
        const QByteArray native = QFile::encodeName(folder);
        // A uid of -1 leaves the owner as it is. The mode is set afterwards because a chown may
        // clear the set-group-id bit, and by chmod because that ignores the umask.
        QVERIFY(::chown(native.constData(), static_cast<uid_t>(-1), other) == 0);
        QVERIFY(::chmod(native.constData(), 02775) == 0);
        // The umask belongs to the whole process. The guard stores the old value that umask(002)
        // returns and restores it even if a failed check leaves the function early.
        struct MaskGuard
        {
            mode_t old;
            ~MaskGuard() { ::umask(old); }
        } mask{::umask(002)};
        const auto groupAndMode = [](const QString& file) {
            struct stat st
            {
            };
            // A file that can't be examined gives a pair that matches no expected one, so the
            // comparison fails and shows it.
            if (::stat(QFile::encodeName(file).constData(), &st) != 0)
                return std::pair<gid_t, mode_t>(gid_t(-1), 0);
            return std::pair<gid_t, mode_t>(st.st_gid, st.st_mode & 0777);
        };

        const QString tickets = folder + "/Билеты.vop";
        saveBytes(tickets, "{\\rtf1 новые}");
        // A new file asked for with 0666 gets 0664 under umask 002; the usual 022 would give 0644
        // and shut out the group.
        QCOMPARE(groupAndMode(tickets), std::make_pair(other, mode_t(0664)));
        // The first save created the file, this one replaces it; group and mode have to survive
        // that too.
        saveBytes(tickets, "{\\rtf1 ещё раз}");
        QCOMPARE(groupAndMode(tickets), std::make_pair(other, mode_t(0664)));
        {
            ScriptedPrompts prompts;
            FileLock lock;
            QCOMPARE(lock.claim(tickets, prompts), FileLock::Mode::Edit);
            // Only the group is compared here, not the mode of the lock file.
            QCOMPARE(groupAndMode(LockFile::lockPathFor(tickets)).first, other);
        }
    }

    void lockOfAnotherHostIsNeverStale()
    {
        LockOwner owner = LockFile::me();
        // Everything else is our own data, so the host name alone must decide. A process number
        // from another machine says nothing when looked up on this one.
        owner.host = "another-host";
        owner.pid = 999999999;
        QVERIFY(!LockFile::isStale(owner));
    }

    void libreOfficeHoldingAFile()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        // A fresh profile keeps this office apart from one the user may have running, which would
        // otherwise take over the document and let the new process exit.
        QTemporaryDir profile;
        const QString doc = path("Билеты.rtf");
        writeFile(doc, "{\\rtf1\\ansi hello\\par}");
        QProcess office;
        // Its own process group, so that the office and its helpers all end.
        office.setChildProcessModifier([] { ::setpgid(0, 0); });
        office.start(soffice,
                     {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                      "--headless", "--norestore", doc});
        QVERIFY(office.waitForStarted());
        const QString lockPath = LockFile::lockPathFor(doc);
        QElapsedTimer waited;
        waited.start();
        // Leaves the loop on a timeout as well; the missing owner is reported further down, once
        // the office has been stopped.
        while (!QFile::exists(lockPath) && waited.elapsed() < 90000)
            QTest::qWait(200);
        // The file can exist a moment before its line is written.
        QTest::qWait(200);
        // Owner and line are read while the office still runs, because a clean shutdown removes
        // its lock file.
        const std::optional<LockOwner> owner = LockFile::holder(doc);
        const QByteArray line = readFile(lockPath);
        ::kill(-pid_t(office.processId()), SIGTERM);
        office.waitForFinished(20000);
        // SIGTERM gives it a chance to close in order; SIGKILL follows only if it is still there
        // after 20 seconds.
        if (office.state() != QProcess::NotRunning) {
            ::kill(-pid_t(office.processId()), SIGKILL);
            office.waitForFinished(5000);
        }
        // The checks wait until the processes have ended, since a failing one returns at once and
        // would leave the group running.
        QVERIFY2(owner, "LibreOffice wrote no lock file");
        QCOMPARE(int(owner->kind), int(LockOwner::Kind::LibreOffice));
        QCOMPARE(owner->host, QSysInfo::machineHostName());
        QVERIFY2(QDateTime::fromString(owner->since, "dd.MM.yyyy hh:mm").isValid(), line);
        // The office has ended by now, but its line carries no process number that could show
        // this, so the lock must not be called stale.
        QVERIFY(!LockFile::isStale(*owner));
    }
};

// Sets up a QCoreApplication and needs no display. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSharedFolder)
#include "TestSharedFolder.moc"
