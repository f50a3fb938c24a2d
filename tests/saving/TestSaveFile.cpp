// Every writer puts its bytes on a device and reports a device that stops
// taking them; the save routine turns a refusal anywhere on the way into a
// file error and leaves the old file as it was.
#include "base/BaseTexts.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "base/SaveFile.h"
#include "compiler/AnswerKey.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "settings/TemplatePreview.h"
#include "support/FailingDevice.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Writer = std::function<void(QIODevice&)>;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A question file long enough that every cut lands inside its text.
void writeSample(const QString& path, QIODevice& out)
{
    QString text;
    for (int i = 1; i <= 20; ++i)
        text += QStringLiteral("%1. Вопрос номер %1 с ответом а) да б) нет\n").arg(i);
    QTextDocument doc;
    doc.setPlainText(text);
    DocumentFile::write(doc, path, out);
}

QMap<QString, Writer> writers()
{
    ProjectRec project = defaultProjectRec(QStringLiteral("/base/"));
    project.Files[0] = QStringLiteral("/base/Vops/Алгебра.vop");
    project.FileCount = 1;
    OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    options.LastProject = QStringLiteral("/base/Projects/Экзамен.zpj");
    const QList<Placement> placements{
        {1, 1, QStringLiteral("/base/Vops/Алгебра.vop"), 0, QStringLiteral("Первый, «вопрос»")},
        {1, 2, QStringLiteral("/base/Vops/Геометрия.vop"), 4, QStringLiteral("Второй")}};
    return {
        {QStringLiteral("rtf"), [](QIODevice& out) { writeSample(QStringLiteral("q.vop"), out); }},
        {QStringLiteral("plain text"),
         [](QIODevice& out) { writeSample(QStringLiteral("q.txt"), out); }},
        {QStringLiteral("project"), [project](QIODevice& out) { writeProject(out, project); }},
        {QStringLiteral("options"), [options](QIODevice& out) { writeOptions(out, options); }},
        {QStringLiteral("key"),
         [placements](QIODevice& out) { AnswerKey::write(out, placements); }},
    };
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

class TemplateListsStub : public TemplateLists
{
public:
    void showName(const QString&) override {}
    void refill() override {}
};

} // namespace

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    // A device that stops after N bytes: the writer hands it everything up to
    // the limit and then fails with the device's reason, never silently.
    void writerReportsRefusedBytes_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<qint64>("capacity");
        const auto all = writers();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            QBuffer whole;
            whole.open(QIODevice::WriteOnly);
            it.value()(whole);
            const qint64 size = whole.size();
            QVERIFY(size > 2);
            for (const qint64 n : {qint64(0), qint64(1), size / 2, size - 1})
                QTest::addRow("%s, %lld of %lld", qPrintable(it.key()), n, size) << it.key() << n;
        }
    }
    void writerReportsRefusedBytes()
    {
        QFETCH(QString, writer);
        QFETCH(qint64, capacity);
        FailingDevice device(capacity);
        try {
            writers().value(writer)(device);
            QFAIL("the writer did not notice the refused bytes");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("не сохранён: No space left on device")),
                     qPrintable(e.message()));
        }
        QCOMPARE(device.taken().size(), capacity);
        QCOMPARE(device.refusals(), 1);
    }

    void writerFillsADeviceOfExactlyItsSize()
    {
        const auto all = writers();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            QBuffer whole;
            whole.open(QIODevice::WriteOnly);
            it.value()(whole);
            FailingDevice device(whole.size());
            it.value()(device);
            QCOMPARE(device.taken(), whole.data());
        }
    }

    // Each way a save can fail, over an existing file: the old bytes stay,
    // nothing else is left in the folder, and the message names the path,
    // the reason and that the old content is still there.
    void failedSaveKeepsOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reason");
        QTest::newRow("writer throws") << "throws" << QString();
        QTest::newRow("disk refuses mid-way") << "size limit" << BaseTexts::fileTooLarge;
        QTest::newRow("disk refuses the first byte") << "zero limit" << BaseTexts::fileTooLarge;
        QTest::newRow("read-only folder") << "folder" << BaseTexts::noAccess;
        QTest::newRow("read-only file") << "file" << BaseTexts::noAccess;
    }
    void failedSaveKeepsOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(QString, reason);
        if ((failure == "folder" || failure == "file") && ::geteuid() == 0)
            QSKIP("root writes through permissions; the size-limit rows cover a refused write");
        QTemporaryDir dir;
        const QString path = dir.filePath("Экзамен.zpj");
        const QByteArray old(5000, 'o');
        writeFile(path, old);
        const QByteArray fresh(8000, 'n');
        const Writer writer = [&](QIODevice& out) {
            if (failure == "throws") {
                writeToDevice(out, fresh.left(100));
                throw VarnoqError("writer failed");
            }
            writeToDevice(out, fresh);
        };

        std::unique_ptr<FileSizeLimit> limit;
        if (failure == "size limit" || failure == "zero limit")
            limit = std::make_unique<FileSizeLimit>(failure == "size limit" ? 3000 : 0);
        if (failure == "folder")
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        if (failure == "file")
            QFile::setPermissions(path, QFile::ReadOwner);
        QString message;
        try {
            saveFile(path, writer);
        } catch (const VarnoqError& e) {
            message = e.message();
        }
        limit.reset();
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        if (failure == "throws") {
            QCOMPARE(message, QStringLiteral("writer failed"));
        } else {
            QCOMPARE(message, QStringLiteral("Файл «%1» не сохранён: %2. Прежнее содержимое "
                                             "файла не изменилось.")
                                  .arg(path, reason));
        }
        QVERIFY(readFile(path) == old);
        QCOMPARE(entries(dir.path()), QStringList{"Экзамен.zpj"});
    }

    void failedSaveOfNewFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder") << "nowhere/a.vop" << BaseTexts::noSuchFolder;
        QTest::newRow("a folder by that name") << "sub" << BaseTexts::isAFolder;
        QTest::newRow("a file as folder") << "file/a.vop" << BaseTexts::notAFolder;
    }
    void failedSaveOfNewFile()
    {
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("sub");
        writeFile(dir.filePath("file"), "x");
        const QString path = dir.filePath(relative);
        try {
            saveBytes(path, "content");
            QFAIL("saved");
        } catch (const FileError& e) {
            QCOMPARE(e.message(), QStringLiteral("Файл «%1» не сохранён: %2.").arg(path, reason));
        }
        QCOMPARE(entries(dir.path()), (QStringList{"file", "sub"}));
        QVERIFY(entries(dir.filePath("sub")).isEmpty());
    }

    // What the replaced file was stays what it is: its permissions, the link
    // that named it, the device or pipe it is.
    void replacedFileKeepsWhatItWas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.vop");
        writeFile(path, "old");
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
        saveBytes(path, "new");
        QCOMPARE(readFile(path), QByteArray("new"));
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);

        const QString link = dir.filePath("link.vop");
        QVERIFY(QFile::link("a.vop", link));
        saveBytes(link, "through the link");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readFile(path), QByteArray("through the link"));

        const QString dangling = dir.filePath("dangling.vop");
        QVERIFY(QFile::link("later.vop", dangling));
        saveBytes(dangling, "made");
        QVERIFY(QFileInfo(dangling).isSymLink());
        QCOMPARE(readFile(dir.filePath("later.vop")), QByteArray("made"));

        QCOMPARE(entries(dir.path()),
                 (QStringList{"a.vop", "dangling.vop", "later.vop", "link.vop"}));
    }

    // Only a regular file is replaced. A pipe under the name (with nobody
    // reading it, a save would wait for good) is refused at once and stays a
    // pipe; a terminal or /dev/null is written to as it is.
    void pipeIsRefusedDeviceIsWritten()
    {
        QTemporaryDir dir;
        const QString fifo = dir.filePath("pipe.vop");
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString link = dir.filePath("to-pipe.vop");
        QVERIFY(QFile::link("pipe.vop", link));
        for (const QString& target : {fifo, link}) {
            try {
                saveBytes(target, "piped");
                QFAIL("a pipe was written to");
            } catch (const FileError& e) {
                QVERIFY2(e.message().contains(BaseTexts::notRegularTarget),
                         qPrintable(e.message()));
            }
        }
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        saveBytes("/dev/null", "gone");
        QCOMPARE(entries(dir.path()), (QStringList{"pipe.vop", "to-pipe.vop"}));
    }

    // A shared folder: a colleague links the shared tickets file (or the
    // options file) to the teacher's private file. The teacher's save writes
    // a new file in the link's place and never touches the private one; a
    // link the teacher made there is followed as ever. Two users are needed:
    // without root the colleague's link cannot be made.
    void plantedLinkIsNotFollowed()
    {
        if (::geteuid() != 0)
            QSKIP("a link owned by another user needs root to make");
        const uid_t colleague = 65534;
        QTemporaryDir home;
        QTemporaryDir sharedRoot;
        const QString shared = sharedRoot.filePath("Tickets");
        QVERIFY(QDir().mkdir(shared));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 0777) == 0);
        const QString secret = home.filePath("private.vop");
        writeFile(secret, "private");
        QVERIFY(::chmod(QFile::encodeName(secret).constData(), 0600) == 0);

        const QString planted = shared + "/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop";
        QVERIFY(QFile::link(secret, planted));
        QVERIFY(::lchown(QFile::encodeName(planted).constData(), colleague, colleague) == 0);
        saveBytes(planted, "tickets");
        QCOMPARE(readFile(secret), QByteArray("private"));
        QVERIFY(!QFileInfo(planted).isSymLink());
        QCOMPARE(readFile(planted), QByteArray("tickets"));

        // A folder on the way swapped for the colleague's link.
        QVERIFY(::chmod(QFile::encodeName(sharedRoot.path()).constData(), 0777) == 0);
        const QString folderLink = sharedRoot.filePath("Vops");
        QVERIFY(QFile::link(home.path(), folderLink));
        QVERIFY(::lchown(QFile::encodeName(folderLink).constData(), colleague, colleague) == 0);
        try {
            saveBytes(folderLink + "/private.vop", "tickets");
            QFAIL("saved through another user's link");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(BaseTexts::foreignLink), qPrintable(e.message()));
        }
        QCOMPARE(readFile(secret), QByteArray("private"));

        // The user's own link in the same folder keeps working.
        const QString own = shared + "/own.vop";
        QVERIFY(QFile::link(secret, own));
        saveBytes(own, "mine");
        QVERIFY(QFileInfo(own).isSymLink());
        QCOMPARE(readFile(secret), QByteArray("mine"));
    }

    void newFileFollowsTheUmask()
    {
        QTemporaryDir dir;
        const mode_t old = ::umask(027);
        saveBytes(dir.filePath("a.vop"), "x");
        ::umask(old);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(dir.filePath("a.vop")).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0640);
    }

    // The temporary name must not be what makes a long name unsavable.
    void longestNameSaves()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QString(251, 'q') + ".vop");
        writeFile(path, "old");
        saveBytes(path, "new");
        QCOMPARE(readFile(path), QByteArray("new"));
        QCOMPARE(entries(dir.path()).size(), 1);
    }

    void fullDeviceIsReported()
    {
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full here");
        QVERIFY_THROWS_EXCEPTION(FileError, saveBytes("/dev/full", "x"));
    }

    // The template of the settings dialog saved under a size limit: the edits
    // still count as unsaved and the template file is unchanged.
    void failedTemplateSaveKeepsEdits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("DEMO.hbl");
        QTextDocument old;
        old.setPlainText("Шапка\nБилет N\nПодпись");
        DocumentFile::save(old, path);
        const QByteArray oldBytes = readFile(path);

        ScriptedPrompts prompts;
        QTextDocument doc;
        TemplatePreview preview(doc, dir.path() + '/', prompts);
        preview.choose("DEMO");
        QTextCursor(&doc).insertText(QString(4000, QChar(0x0416)));
        QVERIFY(doc.isModified());
        TemplateListsStub lists;
        {
            FileSizeLimit limit(1000);
            QVERIFY_THROWS_EXCEPTION(FileError, preview.save(lists));
        }
        QVERIFY(doc.isModified());
        QCOMPARE(readFile(path), oldBytes);
        // No temporary file is left; the template shown keeps its lock.
        QCOMPARE(entries(dir.path()), (QStringList{".~lock.DEMO.hbl#", "DEMO.hbl"}));
    }
};

QTEST_MAIN(TestSaveFile)
#include "TestSaveFile.moc"
