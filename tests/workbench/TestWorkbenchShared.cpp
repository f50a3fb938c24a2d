// The window's commands on a shared base folder: a save over a file someone
// else rewrote, the locks that follow the open files, a file held by someone
// else, and a compile over another project's tickets. Files are plain UTF-8
// text; the other program is a second process (shared_peer).
#include "app/Workbench.h"
#include "base/BaseTexts.h"
#include "base/LockFile.h"
#include "base/SaveFile.h"
#include "compiler/CompilerTexts.h"
#include "compiler/DrawRecord.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "settings/SettingsTexts.h"
#include "settings/TemplatePreview.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Path of the helper program, set by the build through SHARED_PEER. The tests start it as "write",
// path, text, so a rewrite comes from another process.
const QString kPeer = QStringLiteral(SHARED_PEER);

// A file that can't be opened reads as empty, just like an empty one. The tests lean on this:
// comparing a path with an empty QByteArray also passes when no file was made there.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// If the open fails, QVERIFY records the failure but returns only from this helper, so the calling
// test carries on. The bytes are flushed when f goes out of scope, before the caller looks at the
// file.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Swaps the workbench's document reading and writing for plain UTF-8, so a test can compare the
// bytes on disk with the text in the editor.
WorkbenchIo plainIo()
{
    WorkbenchIo io;
    io.load = [](QTextDocument& doc, const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw FileError::cannotOpen(path, f.errorString());
        doc.setPlainText(QString::fromUtf8(f.readAll()));
        return DocumentFile::Format::PlainText;
    };
    io.save = [](const QTextDocument& doc, const QString& path) {
        saveFile(path, [&doc](QIODevice& out) { writeToDevice(out, doc.toPlainText().toUtf8()); });
    };
    // One question per newline: "1\n2\n" counts as 2, and a last line without a newline is not
    // counted.
    io.questionCount = [](const QString& path) { return int(readAll(path).count('\n')); };
    return io;
}

// True only when the lock file names an owner and that owner is this process's own; a missing lock
// gives false.
bool lockedByUs(const QString& path)
{
    const std::optional<LockOwner> owner = LockFile::holder(path);
    return owner && LockFile::isMine(*owner);
}

// A process id that ran a moment ago and runs no more.
qint64 deadPid()
{
    QProcess p;
    p.start("true", QStringList());
    if (!p.waitForStarted())
        return 0;
    // The id has to be read while the process object still counts as running, since QProcess
    // reports 0 once it has finished.
    const qint64 pid = p.processId();
    // Waiting also reaps the child. An unreaped one would keep its process id, and a lock naming
    // it could still look alive.
    p.waitForFinished();
    return pid;
}

// TemplatePreview::save needs lists to update; these ignore the calls, as the template test looks
// only at files, locks and prompts.
struct NoLists : TemplateLists
{
    void showName(const QString&) override {}
    void refill() override {}
};

} // namespace

// Each test, and each data row, gets its own base folder, prompts, document and workbench from
// init(). A test queues its answers in m_prompts first, runs a command through m_wb->run, then
// checks the questions asked, the files and the locks.
class TestWorkbenchShared : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Ends with "/", so paths are built by plain concatenation.
    QString m_base;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<QTextDocument> m_doc;
    // Declared after the prompts and the document it is given, so it is destroyed before them.
    std::unique_ptr<Workbench> m_wb;

    // Creates a file in this test's Vops folder and returns its full path. It writes directly,
    // without the workbench, so no lock is taken.
    QString file(const QString& name, const QByteArray& text)
    {
        const QString path = m_base + "Vops/" + name;
        writeFile(path, text);
        return path;
    }
    // Edits the editor's document as a user would.
    void edit(const QString& text)
    {
        m_doc->setPlainText(text);
        // The flag is set by hand because the tests later read it to see whether a save went
        // through.
        m_doc->setModified(true);
    }

private slots:
    void init()
    {
        // m_tmp lives as long as the test object, so a random subfolder keeps files and locks of
        // one test out of the next.
        m_base =
            QDir(m_tmp.path()).filePath(QString::number(QRandomGenerator::global()->generate())) +
            "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons"})
            QDir().mkpath(m_base + sub);
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_doc = std::make_unique<QTextDocument>();
        m_wb = std::make_unique<Workbench>(m_base, *m_prompts, *m_doc, plainIo());
        m_wb->formCreate();
        m_wb->formShow();
    }
    void cleanup()
    {
        // The workbench goes first, while the prompts and document it was given still exist. After
        // a test that already reset it, this does nothing.
        m_wb.reset();
        // An answer left in the queue means an expected question never came up, which the test
        // body might not notice.
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty(),
                 "a scripted answer was not asked for");
    }

    // atPath and atCopy are the expected contents of the original and of the copy after the save.
    // saved is the expected result of run; its opposite is whether the document stays modified.
    void saveAfterAnotherProcessRewrote_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QByteArray>("atPath");
        QTest::addColumn<QByteArray>("atCopy");
        QTest::addColumn<bool>("saved");
        QTest::newRow("Да") << int(Prompts::Answer::Yes) << QByteArray("наш текст") << QByteArray()
                            << true;
        QTest::newRow("Нет, another name") << int(Prompts::Answer::No) << QByteArray("их текст")
                                           << QByteArray("наш текст") << true;
        QTest::newRow("Отмена") << int(Prompts::Answer::Cancel) << QByteArray("их текст")
                                << QByteArray() << false;
    }
    void saveAfterAnotherProcessRewrote()
    {
        QFETCH(int, answer);
        QFETCH(QByteArray, atPath);
        QFETCH(QByteArray, atCopy);
        QFETCH(bool, saved);
        const QString path = file("Физика.vop", "1. Вопрос\n");
        const QString copy = m_base + "Vops/Физика-копия.vop";
        // The load must come before the other process writes: the save compares the file with what
        // was there when it was opened.
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(path); }));
        edit("наш текст");
        // A colleague's program writes the same file meanwhile.
        QCOMPARE(QProcess::execute(kPeer, {"write", path, "их текст"}), 0);

        m_prompts->answers.push_back(Prompts::Answer(answer));
        if (answer == int(Prompts::Answer::No))
            m_prompts->fileNames.push_back(copy);
        QCOMPARE(m_wb->run([&] { m_wb->fileSave(); }), saved);
        QCOMPARE(m_prompts->questions,
                 QStringList{BaseTexts::changedOnDisk.arg(QDir::toNativeSeparators(path))});
        // Enter keeps their text, and the other name offered is a new one:
        // accepting the dialog as it opens overwrites nothing either.
        QCOMPARE(m_prompts->defaults.front(), Prompts::Answer::No);
        if (answer == int(Prompts::Answer::No))
            QCOMPARE(m_prompts->saveProposals, QStringList{m_base + "Vops/Физика (2).vop"});
        QCOMPARE(readAll(path), atPath);
        QCOMPARE(readAll(copy), atCopy);
        // Nothing of ours is lost: saved somewhere, or still in the editor.
        QCOMPARE(m_doc->isModified(), !saved);
        QCOMPARE(m_doc->toPlainText(), QString("наш текст"));
        // After a save under another name the window has moved to the copy: it is the current file
        // and holds the lock, and the original's lock is gone.
        if (answer == int(Prompts::Answer::No)) {
            QCOMPARE(m_wb->currentFile(), copy);
            QVERIFY(lockedByUs(copy));
            QVERIFY(!QFile::exists(LockFile::lockPathFor(path)));
        }
        // Saving again asks nothing once we wrote: what we wrote is what we
        // remember. After "Отмена" the file still differs, and it asks again.
        edit("ещё");
        // Only the cancelled row needs a second answer, so it ends with two questions and the
        // saved rows with one.
        if (!saved)
            m_prompts->answers.push_back(Prompts::Answer::Yes);
        QVERIFY(m_wb->run([&] { m_wb->fileSave(); }));
        QCOMPARE(m_prompts->questions.size(), saved ? 1 : 2);
    }

    void untouchedFileSavesWithoutQuestion()
    {
        const QString path = file("Физика.vop", "1. Вопрос\n");
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(path); }));
        edit("новое");
        QVERIFY(m_wb->run([&] { m_wb->fileSave(); }));
        // No answer was queued either, as nobody else touched the file between load and save.
        QVERIFY(m_prompts->questions.isEmpty());
        QCOMPARE(readAll(path), QByteArray("новое"));
    }

    void projectSaveAsks()
    {
        const QString a = file("a.vop", "1\n2\n");
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = a;
        rec.FileCount = 1;
        const QString project = m_base + "Projects/Экзамен.zpj";
        writeProject(project, rec);
        QVERIFY(m_wb->run([&] { m_wb->loadProject(project); }));
        QVERIFY(lockedByUs(project));

        rec.TicketCount = 7;
        // Written past the workbench, this stands for a colleague's save: the file now holds 7
        // tickets while the workbench keeps the project it loaded.
        writeProject(project, rec);
        const QByteArray theirs = readAll(project);
        m_wb->setProjectModified(true);
        // "Нет", then the dialog for another name is closed: nothing is written.
        m_prompts->answers.push_back(Prompts::Answer::No);
        // A null name stands for a file dialog closed without a choice. run still returns true
        // here, so the unchanged bytes and the modified flag are what show that nothing was saved.
        m_prompts->fileNames.push_back(QString());
        QVERIFY(m_wb->run([&] { m_wb->saveProject(); }));
        QCOMPARE(readAll(project), theirs);
        QVERIFY(m_wb->projectModified());

        // The refused save left the difference in place, so the same question comes again; "Да"
        // now replaces their ticket count with the workbench's.
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        QVERIFY(m_wb->run([&] { m_wb->saveProject(); }));
        QCOMPARE(readProject(project).TicketCount, m_wb->project().TicketCount);
        QVERIFY(!m_wb->projectModified());
        QCOMPARE(m_prompts->questions.size(), 2);
    }

    // The lock moves with the current file: opening b releases a, and clearing the editor releases
    // b.
    void locksFollowTheOpenFiles()
    {
        const QString a = file("a.vop", "1\n");
        const QString b = file("b.vop", "1\n");
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(a); }));
        QVERIFY(lockedByUs(a));
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(b); }));
        QVERIFY(lockedByUs(b));
        QVERIFY(!QFile::exists(LockFile::lockPathFor(a)));
        QVERIFY(m_wb->run([&] { m_wb->fileClear(); }));
        QVERIFY(!QFile::exists(LockFile::lockPathFor(b)));

        // A clean exit leaves no lock behind.
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(a); }));
        m_wb.reset();
        QVERIFY(!QFile::exists(LockFile::lockPathFor(a)));
    }

    void heldFileOpensReadOnly()
    {
        const QString path = file("Физика.vop", "1. Вопрос\n");
        // A lock line as another user's program leaves it. The name and the computer must turn up
        // in the question, and the whole line is later compared byte for byte.
        const QByteArray theirs = "Иванова М. А.,mivanova,kab12,01.09.2026 08:30,file:///p;";
        writeFile(LockFile::lockPathFor(path), theirs);
        // Connected before the load, otherwise the change to read-only would be missed.
        QSignalSpy readOnly(m_wb.get(), &Workbench::fileReadOnlyChanged);

        m_prompts->answers.push_back(Prompts::Answer::Yes);
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(path); }));
        QVERIFY(m_prompts->questions.first().contains("Иванова М. А. на компьютере kab12"));
        QVERIFY(m_wb->fileReadOnly());
        QCOMPARE(readOnly.count(), 1);

        // Save goes to a new name; their file and their lock stay as they were.
        edit("наш текст");
        // Given without an extension; the workbench adds ".vop", so the file and its lock are
        // looked for under "Моя копия.vop".
        const QString copy = m_base + "Vops/Моя копия";
        m_prompts->fileNames.push_back(copy);
        QVERIFY(m_wb->run([&] { m_wb->fileSave(); }));
        QCOMPARE(readAll(path), QByteArray("1. Вопрос\n"));
        QCOMPARE(readAll(copy + ".vop"), QByteArray("наш текст"));
        QCOMPARE(readAll(LockFile::lockPathFor(path)), theirs);
        QVERIFY(!m_wb->fileReadOnly());
        QVERIFY(lockedByUs(copy + ".vop"));

        // "Отмена" leaves the editor as it was.
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        // A cancelled open makes run return false, and the copy stays current and locked.
        QVERIFY(!m_wb->run([&] { m_wb->loadFileRed(path); }));
        QCOMPARE(m_wb->currentFile(), copy + ".vop");
        QVERIFY(lockedByUs(copy + ".vop"));
    }

    void staleLockTakenOverOnOpen()
    {
        const QString path = file("Физика.vop", "1\n");
        // Only the process id differs from our own lock, so the dead process is the one reason to
        // take it over without asking.
        LockOwner dead = LockFile::me();
        dead.pid = deadPid();
        QVERIFY(dead.pid > 0);
        writeFile(LockFile::lockPathFor(path), LockFile::formatLine(dead));
        QVERIFY(m_wb->run([&] { m_wb->loadFileRed(path); }));
        QVERIFY(m_prompts->questions.isEmpty());
        QVERIFY(lockedByUs(path));
    }

    // The settings dialog's template: locked while shown, and a save over a
    // template someone else changed asks; "Нет" writes a new template.
    void templateSavedOverAChange()
    {
        const QString folder = m_base + "Shablons/";
        const QString path = folder + "DEMO.hbl";
        writeFile(path, "{\\rtf1\\ansi Шапка\\par}");
        QTextDocument doc;
        NoLists lists;
        {
            TemplatePreview preview(doc, folder, *m_prompts);
            // Templates are chosen by bare name: "DEMO" stands for DEMO.hbl in the folder.
            preview.choose("DEMO");
            QVERIFY(lockedByUs(path));
            QCOMPARE(QProcess::execute(kPeer, {"write", path, "{\\rtf1 их шапка}"}), 0);
            doc.setPlainText("наша шапка");
            doc.setModified(true);
            m_prompts->answers.push_back(Prompts::Answer::No);
            // The new template's name comes from a text input, not a file dialog, and again has no
            // extension.
            m_prompts->inputs.push_back(QString("Кафедра"));
            preview.save(lists);
            QCOMPARE(m_prompts->questions,
                     QStringList{BaseTexts::changedOnDisk.arg(QDir::toNativeSeparators(path))});
            QCOMPARE(readAll(path), QByteArray("{\\rtf1 их шапка}"));
            QCOMPARE(preview.path(), folder + "Кафедра.hbl");
            QVERIFY(lockedByUs(folder + "Кафедра.hbl"));
            QVERIFY(!QFile::exists(LockFile::lockPathFor(path)));
            // The template is saved as a real document, not through plainIo, so it is loaded back
            // to compare the text.
            QTextDocument saved;
            DocumentFile::load(saved, folder + "Кафедра.hbl");
            QCOMPARE(saved.toPlainText(), QString("наша шапка"));
            preview.releaseLock();
            QVERIFY(!QFile::exists(LockFile::lockPathFor(folder + "Кафедра.hbl")));
        }
    }

    // named is the project recorded in the existing tickets file, and an empty one means no
    // record. "this" is a placeholder, because the data function runs before init() has made the
    // base folder. An empty target means the command is cancelled.
    void ticketsOfAnotherProject_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("target");
        QTest::newRow("another, Да")
            << "/school/Projects/Другой.zpj" << int(Prompts::Answer::Yes) << "default";
        QTest::newRow("another, Нет")
            << "/school/Projects/Другой.zpj" << int(Prompts::Answer::No) << "chosen";
        QTest::newRow("another, Отмена")
            << "/school/Projects/Другой.zpj" << int(Prompts::Answer::Cancel) << "";
        QTest::newRow("this one") << "this" << -1 << "default";
        QTest::newRow("untitled") << "Untitled" << -1 << "default";
        QTest::newRow("no record") << "" << -1 << "default";
    }
    void ticketsOfAnotherProject()
    {
        QFETCH(QString, named);
        QFETCH(int, answer);
        QFETCH(QString, target);
        const QString project = m_base + "Projects/Мой.zpj";
        writeProject(project, defaultProjectRec(m_base));
        m_wb->setProjectName(project);
        const QString tickets = m_wb->ticketsDocumentName();
        QByteArray rtf = "{\\rtf1\\ansi";
        if (!named.isEmpty()) {
            DrawRecord record;
            record.seed = 5;
            record.project = named == "this" ? project : named;
            // The record travels in the RTF info group, which goes after the header and before the
            // text.
            rtf += DocumentInfo::infoGroup(record.toText());
        }
        rtf += " Билет 1\\par}";
        writeFile(tickets, rtf);

        const QString chosen = m_base + "Tickets/Мои билеты";
        if (answer >= 0)
            m_prompts->answers.push_back(Prompts::Answer(answer));
        if (answer == int(Prompts::Answer::No))
            m_prompts->fileNames.push_back(chosen);
        // Stays empty when the command is cancelled, so that row checks only the result of run.
        QString got;
        const bool ran = m_wb->run([&] { got = m_wb->ticketsTarget(); });
        QCOMPARE(ran, !target.isEmpty());
        QCOMPARE(m_prompts->questions.size(), answer >= 0 ? 1 : 0);
        if (answer >= 0)
            QCOMPARE(m_prompts->questions.first(), CompilerTexts::otherProjectTickets.arg(
                                                       QDir::toNativeSeparators(tickets), named));
        if (target == "default")
            QCOMPARE(got, tickets);
        else if (target == "chosen")
            QCOMPARE(got, chosen + ".vop");
        // Choosing the target writes nothing: even after "Да" the old tickets are still there byte
        // for byte.
        QCOMPARE(readAll(tickets), rtf);
    }
};

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it for
// the test to link.
QTEST_MAIN(TestWorkbenchShared)
#include "TestWorkbenchShared.moc"
