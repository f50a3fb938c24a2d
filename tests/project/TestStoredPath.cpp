// Paths stored on another machine found in this base folder, and the list
// rebuilt from a record that names one file twice.
#include "project/FileList.h"
#include "project/ParametersTable.h"
#include "project/StoredPath.h"
#include "support/WindowsRecords.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using StoredPath::Kind;

// The tests share one folder tree under m_tmp, which initTestCase builds before any other slot or
// data function runs, so m_base and m_projects can be used in the data tables too. Adding a file
// to the tree can change what a search by name finds in another test; a case that needs a
// different tree makes its own folder.
class TestStoredPath : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_base; // ends with '/'
    QString m_projects;

    // Creates the parent folders first, as opening a file for writing does not. The path is
    // relative to m_base, which must be set before the first call.
    void touch(const QString& relative)
    {
        const QString path = m_base + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1. Вопрос\n");
    }

private slots:
    void initTestCase()
    {
        m_base = m_tmp.path() + "/База/";
        m_projects = m_base + "Projects";
        touch("Vops/Алгебра.vop");
        touch("Vops/физика.VOP");
        touch("Vops/Общий.vop");
        touch("Projects/Общий.vop"); // beside the project: found before Vops
        touch("Projects/Экзамен.zpj");
        touch("Shablons/DEMO.hbl");
        // Two names that differ only in case need a case-sensitive file system; elsewhere both
        // calls would write the same file.
        touch("Shablons/demo.hbl"); // an exact match wins over one in other case
        touch("Shablons/ЗАЧЁТ.hbl");
        QDir().mkpath(m_base + "Other");
        touch("Other/Местный.vop");
    }

    void names()
    {
        QCOMPARE(StoredPath::fileName("C:\\Program Files\\Varnoq\\Vops\\Алгебра.vop"),
                 QString("Алгебра.vop"));
        QCOMPARE(StoredPath::fileName("/srv/exam/Vops/a.vop"), QString("a.vop"));
        QCOMPARE(StoredPath::fileName("D:/mixed\\x.vop"), QString("x.vop"));
        QCOMPARE(StoredPath::fileName("plain.vop"), QString("plain.vop"));
        QVERIFY(StoredPath::isWindowsPath("C:\\a.vop"));
        QVERIFY(StoredPath::isWindowsPath("d:/a.vop"));
        QVERIFY(StoredPath::isWindowsPath("\\\\server\\share\\a.vop"));
        QVERIFY(!StoredPath::isWindowsPath("/srv/a.vop"));
        // A drive letter has to be a Latin one, so a Cyrillic letter before the colon does not
        // make a Windows path.
        QVERIFY(!StoredPath::isWindowsPath("Я:/a.vop"));
    }

    // The stored folders do not exist here, so a match rests on the file name and the kind. A
    // question file is looked for in the project's folder and then in Vops, a template in
    // Shablons, a project in Projects. Without a match the stored path comes back unchanged.
    void locate_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("withProjectDir");
        QTest::addColumn<QString>("expected"); // relative to the base; "=" the stored path
        const QString win = "C:\\Program Files\\Varnoq\\";
        const int q = int(Kind::QuestionFile), t = int(Kind::Template), p = int(Kind::Project);
        QTest::newRow("base Vops") << win + "Vops\\Алгебра.vop" << q << true << "Vops/Алгебра.vop";
        QTest::newRow("Cyrillic case")
            << win + "Vops\\АЛГЕБРА.VOP" << q << true << "Vops/Алгебра.vop";
        QTest::newRow("stored in capitals, found in small")
            << win + "Vops\\Физика.vop" << q << true << "Vops/физика.VOP";
        QTest::newRow("project folder first")
            << win + "Vops\\Общий.vop" << q << true << "Projects/Общий.vop";
        QTest::newRow("no project folder")
            << win + "Vops\\Общий.vop" << q << false << "Vops/Общий.vop";
        QTest::newRow("template") << win + "Shablons\\DEMO.hbl" << t << true << "Shablons/DEMO.hbl";
        // The stored folder has another name than Shablons and plays no part. Case is ignored for
        // ё and for the extension as well, so зачёт.HBL finds ЗАЧЁТ.hbl.
        QTest::newRow("template, ё in capitals")
            << "E:\\Шаблоны\\зачёт.HBL" << t << true << "Shablons/ЗАЧЁТ.hbl";
        QTest::newRow("template is not looked for in Vops")
            << win + "Vops\\Алгебра.vop" << t << false << "=";
        QTest::newRow("last project")
            << win + "Projects\\Экзамен.zpj" << p << false << "Projects/Экзамен.zpj";
        QTest::newRow("not found anywhere") << win + "Vops\\Нет.vop" << q << true << "=";
        // Местный.vop does exist under the base, but in Other, which is not one of the folders
        // searched.
        QTest::newRow("a file only elsewhere") << win + "Vops\\Местный.vop" << q << true << "=";
        QTest::newRow("moved base folder")
            << "/old/base/Vops/Алгебра.vop" << q << true << "Vops/Алгебра.vop";
        QTest::newRow("empty") << "" << q << true << "=";
    }
    void locate()
    {
        QFETCH(QString, stored);
        QFETCH(int, kind);
        QFETCH(bool, withProjectDir);
        QFETCH(QString, expected);
        const QString projectDir = withProjectDir ? m_projects : QString();
        const QString want = expected == "=" ? stored : m_base + expected;
        QCOMPARE(StoredPath::locate(stored, Kind(kind), projectDir, m_base), want);
        // In this table "=" also means that nothing was found, so found() has to agree with
        // locate(): it is true just for the rows that name a file.
        QCOMPARE(StoredPath::found(stored, Kind(kind), projectDir, m_base), expected != "=");
    }

    // Other is not searched, so this path can only come back because the file exists under it.
    void existingPathIsTakenAsItIs()
    {
        const QString here = m_base + "Other/Местный.vop";
        QCOMPARE(StoredPath::locate(here, Kind::QuestionFile, m_projects, m_base), here);
    }

    // A base folder copied whole keeps the original's absolute paths in its
    // records; while the original is still there, the copy's own files are
    // the ones meant, when it has them and the record lies in the copy.
    void copiedBaseFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("projectDir");
        QTest::addColumn<QString>("expected"); // relative to this base; "=" the stored path
        // The original lies beside the base folder in the same temporary folder, and its files are
        // really created. The stored paths therefore exist, and a result inside the copy shows
        // that the copy was preferred to an existing file.
        const QString original = m_tmp.path() + "/Исходная/";
        for (const char* f : {"Vops/Алгебра.vop", "Vops/Только там.vop", "Shablons/DEMO.hbl",
                              "Projects/Экзамен.zpj", "Other/Общий.vop"}) {
            QDir().mkpath(QFileInfo(original + f).path());
            QFile file(original + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const int q = int(Kind::QuestionFile), t = int(Kind::Template), p = int(Kind::Project);
        QTest::newRow("question file")
            << original + "Vops/Алгебра.vop" << q << m_projects << "Vops/Алгебра.vop";
        QTest::newRow("template") << original + "Shablons/DEMO.hbl" << t << m_projects
                                  << "Shablons/DEMO.hbl";
        // A project named in the options has no project folder of its own to judge by, yet it is
        // still moved to the copy. A question file with an empty project folder is not, as a row
        // below shows.
        QTest::newRow("last project in the options")
            << original + "Projects/Экзамен.zpj" << p << QString() << "Projects/Экзамен.zpj";
        QTest::newRow("only the original has it")
            << original + "Vops/Только там.vop" << q << m_projects << "=";
        // The copy has an Общий.vop in both Vops and Projects, so a search by name alone would
        // find one. The stored path stands because its folder, Other, is not the one that goes
        // with question files.
        QTest::newRow("not a base folder's own sub-folder")
            << original + "Other/Общий.vop" << q << m_projects << "=";
        QTest::newRow("a project outside this base folder")
            << original + "Vops/Алгебра.vop" << q << original + "Projects"
            << "=";
        // With no project folder, nothing shows that the path came from a record in the copy, so
        // the existing file is kept as chosen.
        QTest::newRow("a file chosen for a project not yet saved")
            << original + "Vops/Алгебра.vop" << q << QString() << "=";
        QTest::newRow("this base folder's own file")
            << m_base + "Vops/Алгебра.vop" << q << m_projects << "=";
    }
    void copiedBaseFolder()
    {
        QFETCH(QString, stored);
        QFETCH(int, kind);
        QFETCH(QString, projectDir);
        QFETCH(QString, expected);
        const QString want = expected == "=" ? stored : m_base + expected;
        QCOMPARE(StoredPath::locate(stored, Kind(kind), projectDir, m_base), want);
    }

    // Uses its own folder because the shared base already has Vops. The folder's name is matched
    // without regard to case, and the result carries the spelling on disk, vops, which a
    // case-sensitive file system needs to open the file.
    void baseSubFolderInOtherCase()
    {
        QTemporaryDir dir;
        QDir().mkpath(dir.path() + "/vops");
        QFile f(dir.path() + "/vops/Алгебра.vop");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(StoredPath::locate("C:\\Varnoq\\Vops\\Алгебра.vop", Kind::QuestionFile, QString(),
                                    dir.path() + '/'),
                 dir.path() + "/vops/Алгебра.vop");
    }

    // Neither file exists, so this is about where a new one would go. A Windows path cannot be
    // used here and is turned into the base's sub-folder for that kind plus the file name; a path
    // in local form is kept.
    void newFileTarget()
    {
        QCOMPARE(StoredPath::newFileTarget("C:\\x\\Vops\\Нет.vop", Kind::QuestionFile, m_base),
                 m_base + "Vops/Нет.vop");
        QCOMPARE(StoredPath::newFileTarget("/srv/Нет.vop", Kind::QuestionFile, m_base),
                 QString("/srv/Нет.vop"));
    }

    // A name without a folder, as an unsaved project has, gives an empty string. Otherwise the
    // folder comes back without a closing slash, the form m_projects has.
    void projectDirOf()
    {
        QCOMPARE(StoredPath::projectDirOf("Untitled"), QString());
        QCOMPARE(StoredPath::projectDirOf(""), QString());
        QCOMPARE(StoredPath::projectDirOf(m_projects + "/Экзамен.zpj"), m_projects);
    }

    void parametersPanelNamesTheTemplate()
    {
        ProjectRec rec;
        rec.UseTemplate = true;
        rec.TemplateFile = "C:\\Program Files\\Varnoq\\Shablons\\DEMO.hbl";
        const QList<ParametersTable::Row> rows = ParametersTable::rows(rec);
        // The row is found by its label, so the order of the rows does not matter. The check for
        // end() must come before templ is dereferenced.
        const auto templ = std::find_if(rows.begin(), rows.end(),
                                        [](const auto& row) { return row.first == "Шаблон"; });
        QVERIFY(templ != rows.end());
        QCOMPARE(templ->second, QString("DEMO"));
    }

    // The list shows the file name of a Windows path and counts the file it
    // names here; the record keeps the stored text.
    void listCountsWhatTheStoredPathNames()
    {
        const QString stored = "C:\\Program Files\\Varnoq\\Vops\\Алгебра.vop";
        ProjectRec rec;
        // The list works on rec itself, so the checks below read its changes there. The counter
        // gives 7 only for a file that exists, so the 7 in the row proves that it was handed the
        // located path and not the stored Windows text.
        FileList list(rec, [](const QString& path) { return QFileInfo(path).isFile() ? 7 : 0; });
        list.setLocator([&](const QString& s) {
            return StoredPath::locate(s, Kind::QuestionFile, m_projects, m_base);
        });
        QVERIFY(list.addFile(stored, false));
        QCOMPARE(list.rows(), QStringList{"Алгебра\t7"});
        QCOMPARE(rec.Files[0], stored);
        QCOMPARE(list.locate(rec.Files[0]), m_base + "Vops/Алгебра.vop");
        // The same file under its path here is the same row.
        QVERIFY(!list.addFile(m_base + "Vops/Алгебра.vop", false));
        QCOMPARE(rec.FileCount, 1);
    }

    // A row shows the file's name without its extension, whatever its length.
    void rowShowsTheNameWithoutExtension_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("row");
        QTest::newRow("question file") << "Алгебра.vop"
                                       << "Алгебра\t2";
        QTest::newRow("Word") << "Алгебра.docx"
                              << "Алгебра\t2";
        QTest::newRow("OpenDocument") << "Физика.odt"
                                      << "Физика\t2";
        // Only the last extension goes: "9.1 тема.rtf" keeps the dot inside "9.1".
        QTest::newRow("dots in the name") << "9.1 тема.rtf"
                                          << "9.1 тема\t2";
    }
    void rowShowsTheNameWithoutExtension()
    {
        QFETCH(QString, file);
        QFETCH(QString, row);
        QCOMPARE(FileList::rowText(m_base + "Vops/" + file, 2), row);
    }

    // A record that lists a file twice: rows and Files stay in step, and the
    // entry left out is reported.
    void loadFromProjectLeavesOutTheSecondEntry()
    {
        ProjectRec rec;
        const QString winA = "C:\\Varnoq\\Vops\\Алгебра.vop";
        rec.Files[0] = winA;
        rec.Files[1] = m_base + "Other/Местный.vop";
        rec.Files[2] = m_base + "Vops/Алгебра.vop"; // the same file as entry 0
        rec.Files[3] = m_base + "Vops/физика.VOP";
        rec.FileCount = 4;
        FileList list(rec, [](const QString& path) { return QFileInfo(path).isFile() ? 3 : 0; });
        list.setLocator([&](const QString& s) {
            return StoredPath::locate(s, Kind::QuestionFile, QString(), m_base);
        });
        // Entries 0 and 2 lead to the same file once located, so the later one is dropped and
        // returned as it was stored. The entry from slot 3 moves up to slot 2, the count falls
        // from 4 to 3 and the freed slot is emptied.
        QCOMPARE(list.loadFromProject(), QStringList{m_base + "Vops/Алгебра.vop"});
        QCOMPARE(list.rows(), (QStringList{"Алгебра\t3", "Местный\t3", "физика\t3"}));
        QCOMPARE(rec.FileCount, 3);
        // The entry that stays keeps its Windows text; locating it for the comparison does not
        // rewrite the record.
        QCOMPARE(rec.Files[0], winA);
        QCOMPARE(rec.Files[2], m_base + "Vops/физика.VOP");
        QCOMPARE(rec.Files[3], QString());
    }
};

QTEST_MAIN(TestStoredPath)
#include "TestStoredPath.moc"
