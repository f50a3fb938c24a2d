// A file that cannot be opened changes nothing: with A.vop open, a damaged,
// encrypted, empty or old-format B, opened by any of the commands that open
// files, gets its message and leaves the editor's text, the title, the list,
// the locks on disk and every file's bytes as they were; a save afterwards
// still writes A. The files are read by the program's own readers.
#include "app/Workbench.h"
#include "base/LockFile.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/package/ZipPackage.h"
#include "support/ForeignFiles.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

namespace {

// A file that cannot be opened reads as empty bytes, so a missing file and an empty one look the
// same to the caller.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return only from this helper: a failed write is recorded against the
// running test, but the test itself goes on. The file is closed on return, so the program can read
// it straight away.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Goes through the program's own reader, so a count taken after a save also shows that the saved
// file can be read back. It throws whatever the load throws.
int questionsIn(const QString& path)
{
    QTextDocument doc;
    DocumentFile::load(doc, path);
    return Holder::lineCount(doc);
}

// convertToDocx is left unset here; the test of old Word files fills it in on its own copy.
WorkbenchIo realIo()
{
    WorkbenchIo io;
    io.load = DocumentFile::loadFresh;
    io.save = DocumentFile::save;
    // A file that cannot be read counts as 0 questions instead of letting the error out of the
    // callback. Only VarnoqError is turned into 0; other exceptions pass through.
    io.questionCount = [](const QString& path) {
        try {
            return questionsIn(path);
        } catch (const VarnoqError&) {
            return 0;
        }
    };
    return io;
}

// False both when there is no lock and when somebody else holds it, so a negative result does not
// tell the two apart.
bool lockedByUs(const QString& path)
{
    const std::optional<LockOwner> owner = LockFile::holder(path);
    return owner && LockFile::isMine(*owner);
}

// Nothing touches the disk: the name only tells encode() which format to write, so "x.docx" and
// "x.odt" give two packages of the same two-paragraph text.
QByteArray packageOf(const char* name)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("Вопрос один\nВопрос два"));
    return DocumentFile::encode(doc, QString::fromLatin1(name));
}

// Travels through the data table as an int and is cast back in the test, which spares registering
// the enum with Qt's meta-type system.
enum class Command { Open, OpenForEditing, HandOff, AddToProject };

} // namespace

class TestOpenFailures : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Ends in a slash, so paths are made by plain appending, as in m_base + "Vops/A.vop".
    QString m_base;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<QTextDocument> m_doc;
    // Declared after the prompts and the document it is built on, so it is destroyed before them.
    std::unique_ptr<Workbench> m_wb;

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files, locks or queued answers of another.
    void init()
    {
        // All rows share one temporary directory; the random number gives each its own folder
        // inside it.
        m_base =
            QDir(m_tmp.path()).filePath(QString::number(QRandomGenerator::global()->generate())) +
            "/";
        // mkpath creates missing parents too, so the first pass also makes m_base itself.
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons"})
            QDir().mkpath(m_base + sub);
        m_prompts = std::make_unique<ScriptedPrompts>();
        m_doc = std::make_unique<QTextDocument>();
        m_wb = std::make_unique<Workbench>(m_base, *m_prompts, *m_doc, realIo());
        m_wb->formCreate();
        m_wb->formShow();
    }
    void cleanup()
    {
        // The workbench goes first, because the next init() replaces the prompts and the document
        // it was given.
        m_wb.reset();
        // A leftover answer means a dialog the test counted on never appeared. The opposite case,
        // a prompt with nothing queued, throws inside ScriptedPrompts.
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty(),
                 "a scripted answer was not asked for");
    }

    // Crosses every file with every command: 7 files by 4 commands make 28 rows, named like
    // "empty, handed over".
    void failedOpenChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("said");

        const QByteArray docx = packageOf("x.docx");
        const QByteArray odt = packageOf("x.odt");
        // A properly finished ZIP holding two parts of a Word package but no word/document.xml, so
        // what is wrong lies in the contents and not in the archive.
        ZipWriter partsMissing;
        partsMissing.add("[Content_Types].xml", "<Types/>");
        partsMissing.add("word/styles.xml", "<w:styles/>");
        // said is a fragment of the expected message, not the whole. The first and last rows hold
        // the same bytes under different names and expect different fragments. The halved packages
        // lose the end of the file, where a ZIP keeps its central directory.
        const struct
        {
            const char* row;
            const char* name;
            QByteArray bytes;
            const char* said;
        } files[] = {
            {"Word 97-2003 renamed", "B.docx", ForeignFiles::wordDoc(), "Word 97–2003 (.doc)"},
            {"encrypted", "B.docx", ForeignFiles::encryptedDocx(), "защищён паролем"},
            {"truncated", "B.docx", docx.left(docx.size() / 2), "не удалось прочитать"},
            {"parts missing", "B.docx", partsMissing.finish(), "не удалось прочитать"},
            {"empty", "B.docx", QByteArray(), "не удалось прочитать"},
            {"damaged odt", "B.odt", odt.left(odt.size() / 2), "не удалось прочитать"},
            {".doc", "B.doc", ForeignFiles::wordDoc(), "сохраните как .docx"},
        };
        const struct
        {
            const char* row;
            Command command;
        } commands[] = {{"Открыть файл", Command::Open},
                        {"для редактирования", Command::OpenForEditing},
                        {"handed over", Command::HandOff},
                        {"Добавить файл", Command::AddToProject}};
        for (const auto& f : files)
            for (const auto& c : commands)
                QTest::addRow("%s, %s", f.row, c.row)
                    << QString::fromLatin1(f.name) << f.bytes << int(c.command)
                    << QString::fromUtf8(f.said);
    }

    // Opens A, notes the state, runs one command on the bad B, and compares everything with the
    // notes. The save at the end shows that the workbench is still usable and still tied to A.
    void failedOpenChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, command);
        QFETCH(QString, said);
        Workbench& wb = *m_wb;

        const QString a = m_base + "Vops/A.vop";
        writeFile(a, "{\\rtf1\\ansi Question one\\par Question two\\par}");
        m_prompts->fileNames.push_back(a);
        QVERIFY(wb.run([&] { wb.fileOpen(); }));
        // These are taken after A is open and before B exists, so any later difference comes from
        // the failed command.
        const QString text = m_doc->toPlainText();
        const QString title = wb.title();
        const QByteArray aBytes = readAll(a);
        QVERIFY(lockedByUs(a));

        const QString b = m_base + "Vops/" + name;
        writeFile(b, bytes);
        bool ran = false;
        // Three commands ask for a name through the open-file dialog. The hand-over gets its path
        // as an argument, so nothing is queued for it; a name left in the queue would fail
        // cleanup().
        switch (Command(command)) {
        case Command::Open:
            m_prompts->fileNames.push_back(b);
            ran = wb.run([&] { wb.fileOpen(); });
            break;
        case Command::OpenForEditing:
            m_prompts->fileNames.push_back(b);
            ran = wb.run([&] { wb.openFileRed(); });
            break;
        case Command::HandOff:
            ran = wb.run([&] { wb.loadFileExecute(b); });
            break;
        case Command::AddToProject:
            m_prompts->fileNames.push_back(b);
            ran = wb.run([&] { wb.addVop(); });
            break;
        }
        // run() gives false when the command did not go through, whether it failed, as here, or
        // was cancelled, as in the next test.
        QVERIFY(!ran);
        QVERIFY(!m_prompts->messages.isEmpty());
        QVERIFY2(m_prompts->messages.last().contains(said), qPrintable(m_prompts->messages.last()));

        QCOMPARE(m_doc->toPlainText(), text);
        QCOMPARE(wb.title(), title);
        QCOMPARE(wb.currentFile(), a);
        // One entry, A: the bad file must not slip into the list or the project, even when the
        // command was to add it.
        QCOMPARE(wb.fileList().count(), 1);
        QCOMPARE(wb.project().FileCount, 1);
        QVERIFY(lockedByUs(a));
        // No lock of any owner may remain beside B, or others would find a file nobody has open
        // marked as taken.
        QVERIFY(!LockFile::holder(b));
        QCOMPARE(readAll(a), aBytes);
        QCOMPARE(readAll(b), bytes);

        // What the user types next is saved where the title says, whole.
        QTextCursor(m_doc.get()).insertText("Новый вопрос\n");
        QVERIFY(wb.run([&] { wb.fileSave(); }));
        QCOMPARE(readAll(b), bytes);
        // A fresh cursor stands at the start of the document, so the typed line becomes a question
        // of its own before the two already there: 1 + 2 = 3.
        QCOMPARE(questionsIn(a), 3);
    }

    // "Отмена" to the question about a file someone else holds is the same:
    // the file was read whole, and still nothing changes.
    void cancelledLockQuestionChangesNothing()
    {
        Workbench& wb = *m_wb;
        const QString a = m_base + "Vops/A.vop";
        writeFile(a, "Первый вопрос\nВторой вопрос\n");
        m_prompts->fileNames.push_back(a);
        QVERIFY(wb.run([&] { wb.fileOpen(); }));
        const QString text = m_doc->toPlainText();
        const QString b = m_base + "Vops/B.vop";
        writeFile(b, "Чужой вопрос\n");
        // The lock is written by hand in the program's own line format. Its login and host belong
        // to someone else, so opening B has to ask first.
        LockOwner colleague;
        colleague.name = "Коллега";
        colleague.login = "kollega";
        colleague.host = "other-host";
        writeFile(LockFile::lockPathFor(b), LockFile::formatLine(colleague));

        m_prompts->fileNames.push_back(b);
        // Since cleanup() demands an empty queue, this answer also proves that the question was
        // asked.
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QVERIFY(!wb.run([&] { wb.openFileRed(); }));
        QCOMPARE(m_doc->toPlainText(), text);
        QCOMPARE(wb.currentFile(), a);
        QVERIFY(lockedByUs(a));
        QVERIFY(!wb.fileReadOnly());
        // The colleague's lock must survive: cancelling neither removes it nor puts ours in its
        // place.
        QCOMPARE(LockFile::holder(b)->login, QStringLiteral("kollega"));
    }

    // A project whose first file cannot be read opens all the same, with the
    // message; the editor keeps the file it had, and its lock.
    void projectWhoseFirstFileCannotBeRead()
    {
        Workbench& wb = *m_wb;
        const QString a = m_base + "Vops/A.vop";
        writeFile(a, "Первый вопрос\nВторой вопрос\n");
        m_prompts->fileNames.push_back(a);
        QVERIFY(wb.run([&] { wb.openFileRed(); }));
        const QString text = m_doc->toPlainText();
        const QString old = m_base + "Vops/Старый.doc";
        writeFile(old, ForeignFiles::wordDoc());
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = old;
        rec.FileCount = 1;
        const QString project = m_base + "Projects/Экзамен.zpj";
        writeProject(project, rec);

        // Unlike a failed open of a single file, this run succeeds: the project itself is loaded,
        // and only its first file is reported.
        QVERIFY(wb.run([&] { wb.loadProject(project); }));
        QCOMPARE(wb.projectPath(), project);
        QCOMPARE(wb.fileList().count(), 1);
        // value(0) gives an empty string when no message was shown, so the check fails instead of
        // reading past the end of the list.
        QVERIFY(m_prompts->messages.value(0).contains("Word 97–2003"));
        QCOMPARE(m_doc->toPlainText(), text);
        QCOMPARE(wb.currentFile(), a);
        QVERIFY(lockedByUs(a));
        QVERIFY(!LockFile::holder(old));
    }

    // An RTF file named .docx is read as RTF; a save does not write Word's
    // bytes over it, nor RTF under the Word name, without asking.
    void fileOfAnotherFormatThanItsName_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("Да: as its name says") << int(Prompts::Answer::Yes);
        QTest::newRow("Нет: another name") << int(Prompts::Answer::No);
        QTest::newRow("Отмена") << int(Prompts::Answer::Cancel);
    }
    void fileOfAnotherFormatThanItsName()
    {
        QFETCH(int, answer);
        Workbench& wb = *m_wb;
        const QString b = m_base + "Vops/B.docx";
        const QByteArray rtf = "{\\rtf1\\ansi Question one\\par Question two\\par}";
        writeFile(b, rtf);
        m_prompts->fileNames.push_back(b);
        QVERIFY(wb.run([&] { wb.openFileRed(); }));
        QCOMPARE(m_doc->begin().text(), QStringLiteral("Question one"));
        // The format comes from the bytes, not from the .docx in the name; this mismatch is what
        // makes the save ask.
        QCOMPARE(wb.questionFile().format(), DocumentFile::Format::Rtf);

        QTextCursor(m_doc.get()).insertText("Новый вопрос\n");
        m_prompts->answers.push_back(Prompts::Answer(answer));
        const QString other = m_base + "Vops/B.vop";
        // Only "Нет" leads on to the save dialog, so only then is a file name queued.
        if (answer == int(Prompts::Answer::No))
            m_prompts->fileNames.push_back(other);
        QCOMPARE(wb.run([&] { wb.fileSave(); }), answer != int(Prompts::Answer::Cancel));
        QCOMPARE(m_prompts->questions.size(), 1);
        QVERIFY(m_prompts->questions.first().contains("RTF"));
        QVERIFY(m_prompts->questions.first().contains("Word (.docx)"));
        switch (Prompts::Answer(answer)) {
        case Prompts::Answer::Yes:
            // "PK" opens every ordinary ZIP archive, and a .docx is one: the RTF has been replaced
            // by a real Word package.
            QVERIFY(readAll(b).startsWith("PK"));
            QCOMPARE(questionsIn(b), 3);
            break;
        case Prompts::Answer::No:
            // The name proposed is the RTF one beside it, not yet taken.
            QCOMPARE(m_prompts->saveProposals, QStringList{other});
            QCOMPARE(readAll(b), rtf);
            QVERIFY(readAll(other).startsWith("{\\rtf1"));
            QCOMPARE(wb.currentFile(), other);
            break;
        case Prompts::Answer::Cancel:
            QCOMPARE(readAll(b), rtf);
            // The typed text is still unsaved after the cancel, and the document must go on saying
            // so.
            QVERIFY(m_doc->isModified());
            break;
        }
    }

    // Where a converter is installed an old Word file is offered to be made
    // into a new .docx beside it, never over a file that is there; the .doc
    // stays, the new file is opened and listed, a failure is told.
    void oldWordFileConvertedOnRequest_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("converterFails");
        QTest::newRow("Да") << int(Prompts::Answer::Yes) << false;
        QTest::newRow("Нет") << int(Prompts::Answer::No) << false;
        QTest::newRow("converter fails") << int(Prompts::Answer::Yes) << true;
    }
    void oldWordFileConvertedOnRequest()
    {
        QFETCH(int, answer);
        QFETCH(bool, converterFails);
        WorkbenchIo io = realIo();
        QStringList conversions;
        // Stands in for the converter and holds the test's locals by reference, so it can be
        // called only while this function runs.
        io.convertToDocx = [&](const QString& from, const QString& to) {
            // Noted before the failure is thrown, so the "converter fails" row counts one
            // conversion as well.
            conversions << from + " -> " + to;
            if (converterFails)
                throw VarnoqError("LibreOffice не смог");
            QVERIFY(!QFile::exists(to));
            writeFile(to, packageOf("x.docx"));
        };
        // The workbench made by init() has no converter, so it is replaced by one that has,
        // started with the same two calls in the same order.
        m_wb = std::make_unique<Workbench>(m_base, *m_prompts, *m_doc, io);
        m_wb->formCreate();
        m_wb->formShow();
        const QString doc = m_base + "Vops/Старый.doc";
        writeFile(doc, ForeignFiles::wordDoc());
        const QString taken = m_base + "Vops/Старый.docx"; // someone's file of that name
        writeFile(taken, "чужой");

        m_prompts->fileNames.push_back(doc);
        m_prompts->answers.push_back(Prompts::Answer(answer));
        // Only "Да" with a working converter opens anything. "Нет" and a failed conversion both
        // make run() false and leave nothing open.
        const bool converted = answer == int(Prompts::Answer::Yes) && !converterFails;
        QCOMPARE(m_wb->run([&] { m_wb->fileOpen(); }), converted);
        QVERIFY(m_prompts->questions.value(0).contains("Word 97–2003 (.doc)"));
        // "Старый.docx" is already taken, so the new file gets the next free name, with " (2)"
        // before the extension.
        const QString made = m_base + "Vops/Старый (2).docx";
        QVERIFY(m_prompts->questions.value(0).contains(QDir::toNativeSeparators(made)));
        QCOMPARE(conversions.size(), answer == int(Prompts::Answer::Yes) ? 1 : 0);
        QCOMPARE(readAll(doc), ForeignFiles::wordDoc());
        QCOMPARE(readAll(taken), QByteArray("чужой"));
        if (converted) {
            QCOMPARE(conversions.first(), doc + " -> " + made);
            QCOMPARE(m_wb->currentFile(), made);
            QCOMPARE(m_doc->begin().text(), QStringLiteral("Вопрос один"));
            QCOMPARE(m_wb->project().Files[0], made);
        } else {
            // The name the workbench shows while no file has been opened; here nothing was opened
            // before the .doc.
            QCOMPARE(m_wb->currentFile(), QStringLiteral("UntitledFile"));
            QCOMPARE(m_wb->fileList().count(), 0);
            if (converterFails)
                QCOMPARE(m_prompts->messages.value(0), QStringLiteral("LibreOffice не смог"));
        }
    }
};

QTEST_MAIN(TestOpenFailures)
#include "TestOpenFailures.moc"
