// The main window's state and commands, driven without a window: every prompt
// is answered by ScriptedPrompts, files are plain UTF-8 text (one question a
// line) so that the fixture stays readable.
#include "app/Workbench.h"
#include "app/WorkbenchTexts.h"
#include "base/AppFolders.h"
#include "base/OptionsRec.h"
#include "base/SaveFile.h"
#include "project/ProjectTexts.h"
#include "richtext/DocumentFile.h"
#include "support/FileSizeLimit.h"
#include "support/ScriptedPrompts.h"
#include "support/WindowsRecords.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Counts the lines of a UTF-8 text file, which in this fixture is its number of questions. One
// final newline does not start a new line, so "а\nб" and "а\nб\n" both give 2. A file that cannot
// be opened and an empty file both give 0, which is why a missing file shows up in the list with a
// count of 0.
int linesIn(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith('\n'))
        text.chop(1);
    return text.isEmpty() ? 0 : int(text.count('\n')) + 1;
}

// Returns the raw bytes for before-and-after comparisons. A file that cannot be opened gives an
// empty array, so a file that vanished would differ from its old non-empty contents instead of
// passing unnoticed.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

WorkbenchIo plainIo()
{
    WorkbenchIo io;
    io.load = [](QTextDocument& doc, const QString& path) {
        QFile f(path);
        // The failure is thrown, not returned, so a command that loads a file is left at this
        // point and setPlainText below never touches the document.
        if (!f.open(QIODevice::ReadOnly))
            throw FileError::cannotOpen(path, f.errorString());
        doc.setPlainText(QString::fromUtf8(f.readAll()));
        return DocumentFile::Format::PlainText;
    };
    io.save = [](const QTextDocument& doc, const QString& path) {
        // The bytes go through saveFile rather than straight into the target.
        // failedSavesKeepEverything depends on this route: when a write is cut short, the old
        // contents must still be there.
        saveFile(path, [&doc](QIODevice& out) { writeToDevice(out, doc.toPlainText().toUtf8()); });
    };
    // The same helper serves the workbench and the checks, so a count in a list row and a linesIn
    // call in a test follow one rule for the last newline and for missing files.
    io.questionCount = linesIn;
    return io;
}

} // namespace

// Qt Test runs init before and cleanup after every test function, and for data-driven tests around
// every data row. A typical test writes its files with vop or writeProject, calls started, queues
// the answers the next command will ask for, runs the command, and then compares list, record,
// title and disk. Answers have to be queued before the command, since the prompts are answered
// while it runs.
class TestWorkbench : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Ends with a slash, so tests append folder and file names to it directly.
    QString m_base;
    // These three are created anew by init. The workbench works on this very document and these
    // very prompts, so tests change m_doc directly and read the recorded questions and messages
    // afterwards.
    ScriptedPrompts* m_prompts = nullptr;
    QTextDocument* m_doc = nullptr;
    Workbench* m_wb = nullptr;

    QString vop(const QString& name, int lines, const QString& folder = "Vops")
    {
        const QString path = m_base + folder + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 1; i <= lines; ++i)
            f.write(QStringLiteral("%1. Вопрос %1\n").arg(i).toUtf8());
        return path;
    }
    // Takes the workbench through its start: width first, then formCreate, then formShow. The
    // options file and any project it names are read on the way, so a test that needs them must
    // write them before calling this. The width of 300 is what the tab width of 100 in
    // firstStartShowsUntitledDefaults belongs to.
    Workbench& started()
    {
        m_wb->setListWidth(300);
        m_wb->formCreate();
        m_wb->formShow();
        return *m_wb;
    }
    // Adds files the way the Open command does.
    void openFiles(const QStringList& paths)
    {
        // One name is queued for one fileOpen, so the files are listed in the order given and the
        // last one ends up in the editor. A failing QVERIFY leaves just this helper: the calling
        // test is marked as failed but goes on.
        for (const QString& p : paths) {
            m_prompts->fileNames.push_back(p);
            QVERIFY(m_wb->run([&] { m_wb->fileOpen(); }));
        }
    }

private slots:
    // Gives each test its own base folder below the one temporary directory shared by the whole
    // run, so options, projects and locks of one test are not seen by the next.
    void init()
    {
        m_base =
            m_tmp.path() + "/base" + QString::number(QRandomGenerator::global()->generate()) + "/";
        // The standard subfolders have to exist beforehand, because vop opens its file without
        // creating the folder.
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(m_base + sub);
        m_prompts = new ScriptedPrompts;
        m_doc = new QTextDocument;
        m_wb = new Workbench(m_base, *m_prompts, *m_doc, plainIo());
    }
    void cleanup()
    {
        // An answer left in a queue means the workbench did not ask something the test expected,
        // so it counts as a failure even when all the other checks passed.
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty() &&
                     m_prompts->inputs.empty(),
                 "a scripted answer was not asked for");
        // The workbench refers to the document and the prompts, so it has to go before them.
        delete m_wb;
        delete m_doc;
        delete m_prompts;
    }

    void firstStartShowsUntitledDefaults()
    {
        Workbench& wb = started();
        QCOMPARE(wb.title(), QStringLiteral("UntitledFile - Varnoq 1.6"));
        QCOMPARE(wb.projectStatus(0), QStringLiteral("Всего файлов    0"));
        QCOMPARE(wb.projectStatus(1), QStringLiteral("Всего вопросов    0"));
        QCOMPARE(wb.labTime(), QStringLiteral("Алгоритм 2"));
        QCOMPARE(wb.projectPath(), QStringLiteral("Untitled"));
        QVERIFY(wb.options().HideAnswer && wb.options().ShortPath && !wb.options().StartLoad);
        // With an empty list and no project file there is nothing to delete, rename, move, save or
        // compile, so all of these commands start disabled.
        const Workbench::Commands& c = wb.commands();
        QVERIFY(!c.delVop && !c.createNewProject && !c.reNameF && !c.moveUp && !c.moveDown &&
                !c.saveProject && !c.tools && !c.run);
        QCOMPARE(wb.fileList().tabWidth(), 100);
    }

    void startReloadsLastProjectOnlyWhenAsked()
    {
        const QString a = vop("Алгебра.vop", 3);
        ProjectRec rec = defaultProjectRec(m_base);
        // A record lists its files in Files from index 0, and FileCount says how many entries
        // count; both must be set for the file to appear.
        rec.Files[0] = a;
        rec.FileCount = 1;
        const QString project = m_base + "Projects/Экзамен.zpj";
        writeProject(project, rec);
        OptionsRec opts;
        opts.LastProject = project;
        opts.StartLoad = true;
        writeOptions(AppFolders::optionsFile(m_base), opts);

        Workbench& wb = started();
        QCOMPARE(wb.projectPath(), project);
        QCOMPARE(wb.fileList().rows(), QStringList{"Алгебра\t3"});
        QCOMPARE(wb.currentFile(), a);
        // Here run is enabled as well as tools, because the project has files and was itself
        // loaded from a file.
        QVERIFY(wb.commands().tools && wb.commands().run);
        QVERIFY(!wb.projectModified());

        // Without the option the last project is forgotten.
        opts.StartLoad = false;
        // LastProject still names the project; only the switch is off. The second workbench
        // therefore shows that the name alone does not cause a load.
        writeOptions(AppFolders::optionsFile(m_base), opts);
        Workbench other(m_base, *m_prompts, *m_doc, plainIo());
        other.formCreate();
        other.formShow();
        QCOMPARE(other.projectPath(), QStringLiteral("Untitled"));
        QCOMPARE(other.fileList().count(), 0);
    }

    // A base folder carried over from Windows: the options name the last
    // project and the project its files as they were there.
    void windowsBaseFolderOpensAtStart()
    {
        // This prefix matches no folder of the test. The workbench has to find the files by
        // mapping the part after it, such as Vops\Алгебра.vop, to the same place below m_base.
        const QString win = "C:\\Program Files\\Varnoq\\";
        const QString a = vop("Алгебра.vop", 3);
        const QString b = vop("физика.vop", 2);
        WindowsRecords::Project p;
        // Three cases in one list: a name that matches exactly, one that differs from физика.vop
        // on disk in case, and one with no file at all.
        p.files =
            QStringList{win + "Vops\\Алгебра.vop", win + "Vops\\ФИЗИКА.VOP", win + "Vops\\Нет.vop"};
        p.templateFile = win + "Shablons\\DEMO.hbl";
        p.useTemplate = true;
        const QString project = m_base + "Projects/Экзамен.zpj";
        const QByteArray bytes = WindowsRecords::projectBytes(p);
        QVERIFY(WindowsRecords::write(project, bytes));
        QVERIFY(WindowsRecords::write(
            AppFolders::optionsFile(m_base),
            WindowsRecords::optionsBytes(win + "Projects\\Экзамен.zpj", true)));

        Workbench& wb = started();
        QCOMPARE(wb.projectPath(), project);
        // The captions keep the spelling of the record, so the row says ФИЗИКА although the file
        // is физика.vop. The counts come from the files found, and the missing one counts 0, which
        // gives 3 + 2 + 0 = 5 in the status bar.
        QCOMPARE(wb.fileList().rows(), (QStringList{"Алгебра\t3", "ФИЗИКА\t2", "Нет\t0"}));
        QCOMPARE(wb.projectStatus(1), QStringLiteral("Всего вопросов    5"));
        QCOMPARE(wb.currentFile(), a);
        QCOMPARE(m_doc->blockCount(), 4);
        QCOMPARE(wb.project().Files[1], win + "Vops\\ФИЗИКА.VOP"); // the record as read
        QVERIFY(!wb.projectModified());

        // Setting the selection does not open anything by itself; listBoxClick acts on the row
        // selected at that moment. What it opens is the path found on disk, not the one in the
        // record.
        wb.fileList().setSelected(1);
        wb.listBoxClick();
        QCOMPARE(wb.currentFile(), b);
        QCOMPARE(m_doc->blockCount(), 3);

        // A file found nowhere here is made in Vops, not under its Windows name.
        wb.fileList().setSelected(2);
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        wb.listBoxClick();
        QCOMPARE(m_prompts->questions.last(),
                 QStringLiteral("Файл %1 не существует. Создать?").arg(m_base + "Vops/Нет.vop"));
        QCOMPARE(m_prompts->messages, QStringList{"Выполнено"});
        QCOMPARE(wb.currentFile(), m_base + "Vops/Нет.vop");
        // The new file receives the text in the editor, which is still физика.vop with its 2
        // lines.
        QCOMPARE(linesIn(m_base + "Vops/Нет.vop"), 2);
        // Outside Windows a path such as C:\Program Files\... is an ordinary relative file name,
        // so a write to it unchanged would leave an entry in the current folder.
        QCOMPARE(QDir::current().entryList(QStringList{"C:*"}), QStringList());

        // Saving writes the record as it was read.
        wb.saveProject();
        // Finding the files elsewhere must not leak into the record: even after a file was created
        // in Vops, the saved project equals the decoded original bytes, Windows paths included.
        QCOMPARE(readProject(project), decodeProjectRec(bytes));
    }

    void projectListingAFileTwice()
    {
        const QString a = vop("Алгебра.vop", 3);
        const QString b = vop("Б.vop", 2);
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = a;
        // Spelled differently from the first entry but found as the same file in Vops, so
        // duplicates are recognised by the file they lead to, not by comparing the strings.
        rec.Files[1] = "C:\\Varnoq\\Vops\\Алгебра.vop";
        rec.Files[2] = b;
        rec.FileCount = 3;
        writeProject(m_base + "Projects/Дважды.zpj", rec);

        Workbench& wb = started();
        QVERIFY(wb.loadProject(m_base + "Projects/Дважды.zpj"));
        QCOMPARE(m_prompts->messages,
                 QStringList{"Файл C:\\Varnoq\\Vops\\Алгебра.vop уже есть в списке файлов "
                             "проекта"});
        QCOMPARE(wb.fileList().rows(), (QStringList{"Алгебра\t3", "Б\t2"}));
        // The list rows and the Files entries share their indexes, so the dropped entry has to
        // leave both. FileCount goes from 3 to 2 and Б moves from index 2 to 1.
        QCOMPARE(wb.project().FileCount, 2);
        QCOMPARE(wb.project().Files[1], b); // row 1 opens Б, not the left-out entry
        // The record in memory no longer matches the one on disk, so the project counts as changed
        // straight after loading.
        QVERIFY(wb.projectModified());
    }

    // A damaged record: an entry with a NUL in its path and empty entries.
    // The empty ones name no file and are dropped without a word (no "Файл
    // уже есть" with an empty name); the NUL never reaches the file system,
    // which Qt would refuse with a warning.
    void projectWithDamagedEntries()
    {
        // Has to be set before the project is loaded, since it turns a matching warning that comes
        // later in this test into a failure.
        QTest::failOnWarning(QRegularExpression("Broken filename"));
        const QString b = vop("Б.vop", 2);
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = m_base + "Vops/a" + QChar(0) + "b.vop";
        rec.Files[2] = b;
        // Entries 1 and 3 are left empty. Of the 4 counted entries the one with the NUL and Б
        // remain, so FileCount becomes 2 and Б moves to index 1.
        rec.FileCount = 4;
        writeProject(m_base + "Projects/Повреждён.zpj", rec);

        Workbench& wb = started();
        QVERIFY(wb.loadProject(m_base + "Projects/Повреждён.zpj"));
        QCOMPARE(m_prompts->messages, QStringList());
        QCOMPARE(wb.project().FileCount, 2);
        QCOMPARE(wb.project().Files[1], b);
        // value gives an empty string when the row does not exist, so a list that is too short
        // fails the comparison instead of stopping the whole test program.
        QCOMPARE(wb.fileList().rows().value(1), QString("Б\t2"));
    }

    void damagedOptionsFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty") << QByteArray() << QStringList();
        // A complete record has 290 bytes. The fill of 1 would also switch StartLoad on if the
        // short file were accepted, so a partial read would not go unnoticed.
        QTest::newRow("one byte short") << QByteArray(289, '\x01') << QStringList();
        QByteArray garbage(290, '\xFF');
        garbage[2] = 1; // StartLoad on, LastProject 255 bytes of 0xFF
        QTest::newRow("garbage") << garbage << QStringList();
        // The record itself is well formed, but what it names cannot be a project. This is the one
        // row where the user gets a message; the damaged files are passed over silently.
        QTest::newRow("last project is a folder")
            << WindowsRecords::optionsBytes("/", true)
            << QStringList{"Файл создан в более ранней версии программы. Заново соберите проект!"};
    }
    void damagedOptionsFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        // Written before started, because the file is read during the start. Whatever it holds,
        // the window must come up with an empty list and the untitled title.
        QVERIFY(WindowsRecords::write(AppFolders::optionsFile(m_base), bytes));
        Workbench& wb = started();
        QCOMPARE(m_prompts->messages, messages);
        QCOMPARE(wb.fileList().count(), 0);
        QCOMPARE(wb.title(), QStringLiteral("UntitledFile - Varnoq 1.6"));
    }

    void algorithmCommandCaption()
    {
        OptionsRec opts;
        // A stored value of 1 does not change the caption at the start: it reads "Алгоритм 2"
        // until setAlgorithm(false) turns both caption and label to "Алгоритм 1". After that call
        // the option is 1 as well.
        opts.Algorithm = 1;
        writeOptions(AppFolders::optionsFile(m_base), opts);
        Workbench& wb = started();
        QCOMPARE(wb.algorithmCaption(), QStringLiteral("Алгоритм 2"));
        wb.setAlgorithm(true);
        QCOMPARE(wb.algorithmCaption(), QStringLiteral("Алгоритм 2"));
        wb.setAlgorithm(false);
        QCOMPARE(wb.algorithmCaption(), QStringLiteral("Алгоритм 1"));
        QCOMPARE(wb.labTime(), QStringLiteral("Алгоритм 1"));
        // Converted to int because QCOMPARE wants both sides to have the same type.
        QCOMPARE(int(wb.options().Algorithm), 1);
    }

    void titleFollowsShortPathAtNextChange()
    {
        Workbench& wb = started();
        const QString a = vop("Алгебра.vop", 1);
        wb.setFileName(a);
        QCOMPARE(wb.title(), QStringLiteral("Алгебра.vop - Varnoq 1.6"));
        // Changing the option leaves the title alone. The title is built when the file name is
        // set, so the full path appears after the second setFileName with the same file.
        wb.setShortPath(false);
        QCOMPARE(wb.title(), QStringLiteral("Алгебра.vop - Varnoq 1.6"));
        wb.setFileName(a);
        QCOMPARE(wb.title(), a + " - Varnoq 1.6");
    }

    void openAddsRowsAndCountsQuestions()
    {
        Workbench& wb = started();
        const QString a = vop("Алгебра.vop", 25);
        openFiles({a});
        QCOMPARE(wb.fileList().rows(), QStringList{"Алгебра\t25"});
        QCOMPARE(wb.fileList().selected(), 0);
        // The row shows the bare name and the count, while the record keeps the full path under
        // the same index.
        QCOMPARE(wb.project().Files[0], a);
        QCOMPARE(wb.project().FileCount, 1);
        QVERIFY(wb.projectModified());
        QCOMPARE(wb.title(), QStringLiteral("Алгебра.vop - Varnoq 1.6"));
        QCOMPARE(m_doc->toPlainText().section('\n', 0, 0), QStringLiteral("1. Вопрос 1"));
        QVERIFY(!m_doc->isModified());
        // The project has no file yet: settings yes, compiler not.
        QVERIFY(wb.commands().tools && !wb.commands().run);
        // One row can be deleted but has nowhere to go, so both move commands stay disabled.
        QVERIFY(wb.commands().delVop && !wb.commands().moveUp && !wb.commands().moveDown);

        openFiles({a}); // the same row again: loaded, not listed twice
        QCOMPARE(wb.fileList().count(), 1);

        const QString b = vop("Геометрия.vop", 20);
        openFiles({b, vop("Физика.vop", 30)});
        QFile::remove(m_base + "Vops/Физика.vop");
        // Counts the files on disk afresh. Физика.vop is gone and adds 0, so the sum is 25 + 20 +
        // 0 = 45, while its row still counts among the 3 files.
        wb.updateStatusBar();
        QCOMPARE(wb.projectStatus(0), QStringLiteral("Всего файлов    3"));
        QCOMPARE(wb.projectStatus(1), QStringLiteral("Всего вопросов    45"));
    }

    void fifteenFileLimit()
    {
        Workbench& wb = started();
        QStringList paths;
        for (int i = 0; i < 15; ++i)
            paths << vop(QStringLiteral("Файл%1.vop").arg(i, 2, 10, QChar('0')), i + 1);
        openFiles(paths);
        QCOMPARE(wb.project().FileCount, 15);
        const QString sixteenth = vop("Лишний.vop", 2);
        // Goes through the Open command, the next line through the hand-off entry point. Both must
        // refuse, hence the same message twice. The check inside openFiles also shows that run
        // does not report this refusal as a stopped command.
        openFiles({sixteenth});
        wb.loadFileExecute(sixteenth);
        QCOMPARE(m_prompts->messages,
                 QStringList(2, QStringLiteral("В проект можно включить не более 15 файлов")));
        QCOMPARE(wb.fileList().count(), 15);
        // The limit is checked before the file reaches the editor, so the refused file does not
        // become the current one.
        QVERIFY(wb.currentFile() != sixteenth);
    }

    // The selection moves to the row above the deleted one but not below 0: deleting row 2 selects
    // 1, deleting row 1 or row 0 selects 0.
    void deleteRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("first of three") << 0 << 0;
        QTest::newRow("middle of three") << 1 << 0;
        QTest::newRow("last of three") << 2 << 1;
    }
    void deleteRows()
    {
        QFETCH(int, row);
        QFETCH(int, selectedAfter);
        Workbench& wb = started();
        const QStringList paths = {vop("А.vop", 1), vop("Б.vop", 2), vop("В.vop", 3)};
        openFiles(paths);
        wb.fileList().setSelected(row);
        wb.delVop();
        QStringList expected = paths;
        expected.removeAt(row);
        QCOMPARE(wb.fileList().selected(), selectedAfter);
        QCOMPARE(wb.project().FileCount, 2);
        // The later entries move up by one and the freed slot at the end is emptied, so no stale
        // path stays behind FileCount.
        QCOMPARE((QStringList{wb.project().Files[0], wb.project().Files[1]}), expected);
        QVERIFY(wb.project().Files[2].isEmpty());
        QCOMPARE(wb.projectStatus(0), QStringLiteral("Всего файлов    2"));
        QCOMPARE(wb.currentFile(), QStringLiteral("UntitledFile"));
        // After a deletion that leaves rows, run is enabled although this project was never saved,
        // unlike after opening a file in an unsaved project.
        QVERIFY(wb.commands().tools && wb.commands().run);
        QVERIFY(wb.projectModified());
    }

    void deletingTheOnlyRowResetsTheWindow()
    {
        Workbench& wb = started();
        openFiles({vop("А.vop", 4)});
        m_doc->setPlainText("изменено");
        m_doc->setModified(true);
        // The save question already names the reset current file; Yes leads to
        // the save dialog, cancelled here: the row is gone, the edits stay.
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        m_prompts->fileNames.push_back(QString());
        // run returns false because the cancelled save dialog stops the command. The row was
        // removed before the question was asked, so the list, the record and the title are already
        // in their new state.
        QVERIFY(!wb.run([&] { wb.delVop(); }));
        QCOMPARE(m_doc->toPlainText(), QString("изменено"));
        QCOMPARE(m_prompts->questions, QStringList{"Сохранить изменения в файле UntitledFile?"});
        QCOMPARE(wb.title(), QStringLiteral("UntitledFile - Varnoq 1.6"));
        QCOMPARE(wb.projectStatus(0), QStringLiteral("Всего файлов    0"));
        QVERIFY(!wb.commands().tools && !wb.commands().run && !wb.commands().delVop);
        QVERIFY(wb.projectModified());
        QCOMPARE(wb.project().FileCount, 0);
    }

    void moveKeepsSelectionAndModifiedFlag()
    {
        Workbench& wb = started();
        const QString a = vop("А.vop", 1), b = vop("Б.vop", 2);
        openFiles({a, b});
        // Opening the files marked the project as changed. The flag is cleared so that the last
        // check shows that moving does not set it.
        wb.setProjectModified(false);
        wb.fileList().setSelected(0);
        wb.moveUp(); // already first
        QCOMPARE(wb.project().Files[0], a);
        wb.moveDown();
        QCOMPARE(wb.fileList().rows(), (QStringList{"Б\t2", "А\t1"}));
        QCOMPARE((QStringList{wb.project().Files[0], wb.project().Files[1]}), (QStringList{b, a}));
        // The selection follows the moved file from row 0 to row 1, so repeated moves carry the
        // same file along. At either end a move does nothing.
        QCOMPARE(wb.fileList().selected(), 1);
        wb.moveDown(); // already last
        QCOMPARE(wb.project().Files[1], a);
        QVERIFY(!wb.projectModified());
    }

    void renameTheSelectedFile()
    {
        Workbench& wb = started();
        const QString a = vop("Алгебра.vop", 3);
        const QString g1 = vop("Глава1.vop", 2);
        openFiles({g1, a});
        m_prompts->inputs.push_back(QStringLiteral("Геометрия"));
        // Works on the selected row, here the file opened last. The answer is a bare name: the
        // folder is kept and .VOP is added in capitals.
        wb.reNameF();
        const QString renamed = m_base + "Vops/Геометрия.VOP";
        QVERIFY(QFile::exists(renamed));
        QVERIFY(!QFile::exists(a));
        QCOMPARE(wb.fileList().row(1), QStringLiteral("Геометрия\t3"));
        QCOMPARE(wb.project().Files[1], renamed);
        QCOMPARE(wb.currentFile(), renamed);
        // After a successful rename no row is selected, so the next rename in this test has to
        // select one first.
        QCOMPARE(wb.fileList().selected(), -1);
        QVERIFY(wb.projectModified());

        // The proposal drops digits, the tab and the count; a refused rename
        // (the name exists) changes nothing and says nothing.
        wb.fileList().setSelected(0);
        m_prompts->inputs.push_back(QStringLiteral("Геометрия"));
        wb.reNameF();
        QCOMPARE(wb.fileList().row(0), QStringLiteral("Глава1\t2"));
        QVERIFY(QFile::exists(g1));
        QVERIFY(m_prompts->messages.isEmpty());
    }

    void renameProposal()
    {
        // The input box is shown with the proposal; capture it through a spy prompt.
        struct Spy : ScriptedPrompts
        {
            QString title, value;
            std::optional<QString> inputText(const QString& t, const QString&,
                                             const QString& v) override
            {
                title = t;
                value = v;
                return std::nullopt;
            }
        } spy;
        QTextDocument doc;
        Workbench wb(m_base, spy, doc, plainIo());
        wb.formCreate();
        wb.formShow();
        wb.loadFileRed(vop("Глава1 (new).vop", 12));
        wb.reNameF();
        QCOMPARE(spy.title, QStringLiteral("Переименование файла: Глава1 (new)\t12"));
        // The row text is "Глава1 (new)\t12". Without the digits, the tab and the brackets, "Глава
        // new" is left; the space inside the name stays.
        QCOMPARE(spy.value, QStringLiteral("Глава new"));
    }

    void clickOpensOrOffersToCreate()
    {
        Workbench& wb = started();
        const QString a = vop("А.vop", 2), b = vop("Б.vop", 5);
        openFiles({a, b});
        wb.fileList().setSelected(0);
        wb.listBoxClick();
        QCOMPARE(wb.currentFile(), a);
        QCOMPARE(m_doc->blockCount(), 3);

        // Unsaved edits: Cancel keeps everything as it was.
        m_doc->setPlainText("правка");
        m_doc->setModified(true);
        wb.fileList().setSelected(1);
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        // With Cancel the command stops before anything is loaded, and run reports that as false.
        QVERIFY(!wb.run([&] { wb.listBoxClick(); }));
        QCOMPARE(wb.currentFile(), a);
        QCOMPARE(m_doc->toPlainText(), QStringLiteral("правка"));
        // The list goes back to the file in the editor, and so do the
        // commands that act on the selected row.
        QCOMPARE(wb.fileList().selected(), 0);
        QVERIFY(wb.commands().delVop && wb.commands().reNameF);
        // With a file in the editor that is not listed, no row stays selected.
        wb.setFileName(m_base + "Vops/Прочее.vop");
        wb.fileList().setSelected(1);
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QVERIFY(!wb.run([&] { wb.listBoxClick(); }));
        QCOMPARE(wb.fileList().selected(), -1);
        QVERIFY(!wb.commands().delVop && !wb.commands().reNameF);

        // A listed file that is gone: Yes writes the editor's text there.
        wb.fileList().setSelected(1);
        QFile::remove(b);
        // Answers are used in the order they were queued: the question about unsaved edits comes
        // first, the one about creating the file second.
        m_prompts->answers.push_back(Prompts::Answer::No);  // do not save "правка"
        m_prompts->answers.push_back(Prompts::Answer::Yes); // create
        wb.listBoxClick();
        QCOMPARE(m_prompts->questions.last(),
                 QStringLiteral("Файл %1 не существует. Создать?").arg(b));
        QCOMPARE(m_prompts->messages, QStringList{"Выполнено"});
        // No only keeps "правка" from being saved under its own name. The text stays in the editor
        // and is what the new file gets, so Б.vop now has 1 line instead of 5.
        QCOMPARE(linesIn(b), 1);
        QCOMPARE(wb.currentFile(), b);
        QVERIFY(!m_doc->isModified());
    }

    void saveProjectAsNamesItZpj()
    {
        Workbench& wb = started();
        openFiles({vop("А.vop", 2)});
        // Whatever extension is typed, the project is written as .zpj: Экзамен.txt becomes
        // Экзамен.zpj, and no .txt file appears.
        m_prompts->fileNames.push_back(m_base + "Projects/Экзамен.txt");
        wb.saveProject();
        const QString saved = m_base + "Projects/Экзамен.zpj";
        QVERIFY(QFile::exists(saved));
        QVERIFY(!QFile::exists(m_base + "Projects/Экзамен.txt"));
        QCOMPARE(wb.projectPath(), saved);
        QVERIFY(!wb.projectModified());
        QCOMPARE(readProject(saved).Files[0], m_base + "Vops/А.vop");

        // Now it has a file: Save writes without a dialog.
        wb.project().TicketCount = 7;
        wb.saveProject();
        QCOMPARE(readProject(saved).TicketCount, 7);
    }

    // Saves the disk cuts short: nothing counts as saved, the message names
    // the file and says it was not saved, and the old bytes stay.
    void failedSavesKeepEverything()
    {
        Workbench& wb = started();
        const QString a = vop("А.vop", 2);
        openFiles({a});
        // Both old contents are read before the limit is set, as the reference for the comparison
        // at the end.
        const QByteArray oldText = readAll(a);
        m_prompts->fileNames.push_back(m_base + "Projects/Экзамен");
        wb.saveAsProject();
        const QString project = m_base + "Projects/Экзамен.zpj";
        const QByteArray oldProject = readAll(project);
        QCOMPARE(oldProject.size(), 4111);
        wb.project().TicketCount = 9;
        wb.settingsApplied();
        // The letter takes two bytes in UTF-8, so the text needs 6000 bytes. Like the project
        // record of 4111 bytes, that is well above the limit of 1000.
        m_doc->setPlainText(QString(3000, QChar(0x0416)));
        m_doc->setModified(true);
        const QString notSaved = QStringLiteral(
            "Файл «%1» не сохранён: превышен допустимый размер файла. Прежнее содержимое файла "
            "не изменилось.");

        // In force until the end of the test, so all the saves below run under it. The saves that
        // prepare the files have to come before this line.
        FileSizeLimit limit(1000);
        QVERIFY(!wb.run([&] { wb.fileSave(); }));
        QCOMPARE(m_prompts->messages.last(), notSaved.arg(a));
        QVERIFY(m_doc->isModified());

        QVERIFY(!wb.run([&] { wb.saveProject(); }));
        QCOMPARE(m_prompts->messages.last(), notSaved.arg(project));
        QVERIFY(wb.projectModified());

        // Under a new name: the project keeps the name it has a file under.
        m_prompts->fileNames.push_back(m_base + "Projects/Новый");
        QVERIFY(!wb.run([&] { wb.saveAsProject(); }));
        QCOMPARE(wb.projectPath(), project);
        QVERIFY(wb.projectModified());
        QVERIFY(!QFile::exists(m_base + "Projects/Новый.zpj"));

        // Closing: Yes to the file question, the save fails, the window stays.
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        QVERIFY(!wb.closeQuery());
        QCOMPARE(m_prompts->messages.last(), notSaved.arg(a));
        QVERIFY(m_doc->isModified());

        QCOMPARE(readAll(a), oldText);
        QCOMPARE(readAll(project), oldProject);
        // No temporary file is left; beside each open file only its lock.
        QCOMPARE(QDir(m_base + "Vops").entryList(QDir::Files | QDir::Hidden),
                 (QStringList{".~lock.А.vop#", "А.vop"}));
        QCOMPARE(QDir(m_base + "Projects").entryList(QDir::Files | QDir::Hidden),
                 (QStringList{".~lock.Экзамен.zpj#", "Экзамен.zpj"}));
    }

    void closingQuestions()
    {
        Workbench& wb = started();
        openFiles({vop("А.vop", 2)});
        m_doc->setPlainText("новый текст");
        m_doc->setModified(true);

        // Cancel in the file question: stays open, options already written.
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QVERIFY(!wb.closeQuery());
        // Closing writes the options before it asks anything, so they are on disk even though the
        // window stays open.
        QVERIFY(QFile::exists(AppFolders::optionsFile(m_base)));

        // No to the file, Cancel to the project.
        m_prompts->answers.push_back(Prompts::Answer::No);
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QVERIFY(!wb.closeQuery());
        QCOMPARE(m_prompts->questions.last(),
                 QStringLiteral("Сохранить изменения в проекте Untitled?"));

        // Yes to both: the file is saved, the project goes through Save as.
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        // The project has no file yet, so Yes leads to the save dialog, which needs this name.
        m_prompts->fileNames.push_back(m_base + "Projects/Итог");
        QVERIFY(wb.closeQuery());
        QCOMPARE(linesIn(m_base + "Vops/А.vop"), 1);
        QVERIFY(QFile::exists(m_base + "Projects/Итог.zpj"));
        // The options were written before the project got its name.
        QCOMPARE(readOptions(AppFolders::optionsFile(m_base)).LastProject,
                 QStringLiteral("Untitled"));
    }

    void closingWithAnUnwritableOptionsFile()
    {
        Workbench& wb = started();
        // A folder of that name makes the write fail without depending on file permissions.
        QDir().mkpath(AppFolders::optionsFile(m_base)); // a folder where the file should be
        QVERIFY(wb.closeQuery());
        QVERIFY(wb.closeQuery());
        // Losing the options must not keep the window open, so both attempts succeed, and the
        // message appears just the first time.
        QCOMPARE(m_prompts->messages.size(), 1);
        QVERIFY(m_prompts->messages[0].startsWith("Настройки программы не сохранены"));
    }

    void yesThenCancelledSaveDialogStops()
    {
        // "Да" to saving, then the save dialog closed: nothing was kept, so
        // the command that asked stops instead of dropping the changes.
        Workbench& wb = started();
        openFiles({vop("А.vop", 2)});
        // The text in the editor is unchanged, so the one question here is about the project,
        // which counts as changed since the file was opened. The empty name stands for a closed
        // save dialog.
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        m_prompts->fileNames.push_back(QString());
        QVERIFY(!wb.run([&] { wb.createNewProject(); }));
        QCOMPARE(wb.fileList().count(), 1);
        QVERIFY(wb.projectModified());
        QCOMPARE(wb.currentFile(), m_base + "Vops/А.vop");

        // The same for a new document in the editor: clearing it stops.
        wb.fileClear();
        wb.editor().setPlainText("изменённый текст");
        wb.editor().setModified(true);
        m_prompts->answers.push_back(Prompts::Answer::Yes);
        m_prompts->fileNames.push_back(QString());
        QVERIFY(!wb.run([&] { wb.fileClear(); }));
        QCOMPARE(wb.editor().toPlainText(), QString("изменённый текст"));
        QVERIFY(wb.editor().isModified());

        // Save as with the dialog closed keeps the project counted as changed.
        m_prompts->fileNames.push_back(QString());
        // Called directly, a closed dialog simply ends the command. It becomes a stop only when
        // another command was waiting for the save.
        wb.saveAsProject();
        QVERIFY(wb.projectModified());
    }

    void newProjectOnAnEmptyListKeepsTheFlag()
    {
        Workbench& wb = started();
        // Set by hand, because an empty list gives no other reason for a question. No lets the
        // command go on, and the flag must still be set afterwards.
        wb.setProjectModified(true);
        m_prompts->answers.push_back(Prompts::Answer::No);
        wb.createNewProject();
        QVERIFY(wb.projectModified());
    }

    void openProjectChecks()
    {
        Workbench& wb = started();
        const QString a = vop("А.vop", 2);
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = m_base + "Vops/Нет.vop";
        rec.Files[1] = a;
        rec.FileCount = 2;
        // The same record is written again below as .zpj, and that one opens. The refusal
        // therefore comes from the extension in capitals and not from the contents.
        writeProject(m_base + "Projects/Пробный.ZPJ", rec);
        writeProject(m_base + "Projects/Пустой.zpj", defaultProjectRec(m_base));
        writeProject(m_base + "Projects/Пробный.zpj", rec);

        m_prompts->fileNames.push_back(m_base + "Projects/Пробный.ZPJ");
        wb.openProject();
        // takeFirst removes the message, so the next check sees the one from its own step.
        QCOMPARE(m_prompts->messages.takeFirst(),
                 QStringLiteral("Файл создан в более ранней версии программы. Заново соберите "
                                "проект!"));
        QCOMPARE(wb.projectPath(), QStringLiteral("Untitled"));

        m_prompts->fileNames.push_back(m_base + "Projects/Пустой.zpj");
        wb.openProject();
        QCOMPARE(m_prompts->messages.takeFirst(), QStringLiteral("В проекте нет файлов"));
        // An empty project is reported but still opened, unlike the refused one above, which left
        // the path at Untitled.
        QCOMPARE(wb.projectPath(), m_base + "Projects/Пустой.zpj");

        // The first file is missing: the editor keeps its text, the title names it.
        m_doc->setPlainText("прежний текст");
        m_doc->setModified(true);
        m_prompts->fileNames.push_back(m_base + "Projects/Пробный.zpj");
        wb.openProject();
        QCOMPARE(m_doc->toPlainText(), QStringLiteral("прежний текст"));
        // The kept text no longer counts as changed, although it was marked so before the project
        // was opened.
        QVERIFY(!m_doc->isModified());
        QCOMPARE(wb.currentFile(), m_base + "Vops/Нет.vop");
        QCOMPARE(wb.fileList().rows(), (QStringList{"Нет\t0", "А\t2"}));
        QCOMPARE(wb.fileList().selected(), 0);
        // The missing file counts 0 and А.vop counts 2.
        QCOMPARE(wb.projectStatus(1), QStringLiteral("Всего вопросов    2"));
        QVERIFY(wb.commands().tools && wb.commands().run);
    }

    void fileSaveRules()
    {
        Workbench& wb = started();
        m_doc->setPlainText("строка");
        // A new document: the dialog starts with UntitledFile; a new name gets .vop.
        m_prompts->fileNames.push_back(m_base + "Vops/Тест.txt");
        wb.fileSave();
        QVERIFY(QFile::exists(m_base + "Vops/Тест.vop"));
        QCOMPARE(wb.currentFile(), m_base + "Vops/Тест.vop");
        QVERIFY(!m_doc->isModified());

        // An existing name keeps its extension.
        vop("Тест.txt", 5);
        m_prompts->fileNames.push_back(m_base + "Vops/Тест.txt");
        wb.fileSaveAs();
        QCOMPARE(linesIn(m_base + "Vops/Тест.txt"), 1);
        QCOMPARE(wb.currentFile(), m_base + "Vops/Тест.txt");

        // A file that exists is written without a dialog.
        m_doc->setPlainText("а\nб");
        wb.fileSave();
        QCOMPARE(linesIn(m_base + "Vops/Тест.txt"), 2);
        QCOMPARE(wb.fileList().count(), 0); // saving never lists a file
    }

    void closeFileAndOpenForEditing()
    {
        Workbench& wb = started();
        openFiles({vop("А.vop", 2)});
        wb.fileClear();
        QCOMPARE(wb.title(), QStringLiteral("UntitledFile - Varnoq 1.6"));
        QVERIFY(m_doc->isEmpty());
        // Clearing the editor does not touch the project: the closed file stays in the list.
        QCOMPARE(wb.fileList().count(), 1);

        const QString t = vop("Билеты.txt", 4, "Tickets");
        m_prompts->fileNames.push_back(t);
        // Loads the file for editing without adding it to the project, so the count stays at 1.
        // The 4 lines give 5 blocks because of the final newline.
        wb.openFileRed();
        QCOMPARE(wb.currentFile(), t);
        QCOMPARE(m_doc->blockCount(), 5);
        QCOMPARE(wb.fileList().count(), 1);
    }

    // The extension decides, whatever its case: question files are opened and listed, the others
    // leave the window as it was. The rtf row holds plain text too, since plainIo does the
    // loading.
    void handOffDispatch_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("vop") << "Алгебра.vop" << true;
        QTest::newRow("VOP in capitals") << "Алгебра.VOP" << true;
        QTest::newRow("rtf") << "Алгебра.rtf" << true;
        QTest::newRow("txt ignored") << "Алгебра.txt" << false;
        QTest::newRow("template ignored") << "DEMO.hbl" << false;
    }
    void handOffDispatch()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        Workbench& wb = started();
        m_doc->setPlainText("несохранённое");
        m_doc->setModified(true);
        const QString path = vop(name, 3);
        wb.loadFileExecute(path); // asks nothing, even with unsaved text
        QCOMPARE(wb.fileList().count(), listed ? 1 : 0);
        QCOMPARE(wb.currentFile(), listed ? path : QStringLiteral("UntitledFile"));
        QVERIFY(m_prompts->questions.isEmpty());
    }

    void handOffProject()
    {
        Workbench& wb = started();
        ProjectRec rec = defaultProjectRec(m_base);
        rec.Files[0] = vop("А.vop", 2);
        rec.FileCount = 1;
        rec.TicketCaption = "ВАРИАНТ";
        const QString project = m_base + "Projects/П.zpj";
        writeProject(project, rec);
        // Created after the start, so it counts just the signal sent while the project is being
        // loaded.
        QSignalSpy memo(&wb, &Workbench::parametersChanged);
        wb.loadFileExecute(project);
        QCOMPARE(wb.projectPath(), project);
        QCOMPARE(wb.project().TicketCaption, QStringLiteral("ВАРИАНТ"));
        QCOMPARE(memo.count(), 1);
        // The name is made from the caption stored in the project, placed in Tickets with .vop
        // added.
        QCOMPARE(wb.ticketsDocumentName(), m_base + "Tickets/ВАРИАНТ.vop");
    }

    void movedOnlyClosesWithoutProjectQuestion()
    {
        Workbench& wb = started();
        openFiles({vop("А.vop", 1), vop("Б.vop", 1)});
        m_prompts->fileNames.push_back(m_base + "Projects/Два");
        // Saving clears the changed flag that opening the files set, so a question on closing
        // could only come from the move.
        wb.saveAsProject();
        wb.moveUp();
        QVERIFY(wb.closeQuery());
        QVERIFY(m_prompts->questions.isEmpty());
    }
};

// The class with Q_OBJECT is declared in this .cpp file, so the generated moc code has to be
// included after it. Qt Test finds the private slots through that code.
QTEST_MAIN(TestWorkbench)
#include "TestWorkbench.moc"
