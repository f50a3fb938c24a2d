/*
 * Runs the `project` and `options` commands through varnoqc() and judges each run by its exit
 * status, output and error text. The round-trip tests write a file with `new` and read it back
 * with `show` as JSON, so a value has to survive the file format to pass. The usage text, the
 * choice of base folder and the refusals are checked after that, mostly from tables: a slot ending
 * in _data fills the rows, and Qt Test calls the slot of the same name once per row. Files are
 * made in a temporary folder local to the slot, so no slot depends on another having run.
 */
#include "cli/CliCommand.h"
#include "project/ProjectRec.h"
#include "support/CliRun.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

class TestCliProject : public QObject
{
    Q_OBJECT

private slots:
    // Writing and reading are two separate runs that share nothing but the file, so a value that
    // was merely held in memory would not show up here.
    void newThenShow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Демо.zpj");
        // One value of each kind is set: text, boolean, hexadecimal number and negative number.
        // One question file is given by a relative path and one by an absolute path, because the
        // two are stored differently.
        const CliRun made = varnoqc({"project", "new", path, "--base", dir.path(),
                                     "--set", "TicketCaption=ВАРИАНТ", "--set", "UseTemplate=true",
                                     "--set", "FontColor=0x0000FF", "--set", "LIndent=-4",
                                     "--add", "Алгебра.vop", "--add", "/q/Физика.vop"});
        // The error text is compared before the status because QCOMPARE leaves the slot on
        // failure. In this order a failed run prints its message and not just a number.
        QCOMPARE(made.err, QString());
        QCOMPARE(made.status, 0);

        const CliRun shown = varnoqc({"project", "show", path});
        QCOMPARE(shown.status, 0);
        // A failed parse gives an empty object, and the size check below would then report 0 keys.
        // Checking the parse error first names the real cause.
        QJsonParseError error;
        const QJsonObject json = QJsonDocument::fromJson(shown.out.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        // Counts the top-level keys of the JSON, so a field added to or dropped from `project
        // show` has to be matched here.
        QCOMPARE(json.size(), 25);
        QCOMPARE(json["TicketCaption"].toString(), QStringLiteral("ВАРИАНТ"));
        QCOMPARE(json["UseTemplate"].toBool(), true);
        // Not set on the command line above, so this checks a default, as do FontName and
        // TemplateFile below.
        QCOMPARE(json["NoDuplicates"].toBool(), true);
        // 0x0000FF was given and 255 comes back, so the value is read as hexadecimal and shown as
        // a plain number.
        QCOMPARE(json["FontColor"].toInt(), 255);
        QCOMPARE(json["LIndent"].toInt(), -4);
        QCOMPARE(json["FontName"].toString(), QStringLiteral("Times New Roman"));
        // The default template path is built from the folder given with --base, which is why the
        // test passes its own folder there.
        QCOMPARE(json["TemplateFile"].toString(), dir.path() + QStringLiteral("/Shablons/DEMO.hbl"));
        QCOMPARE(json["FileCount"].toInt(), 2);
        const QJsonArray files = json["Files"].toArray();
        QCOMPARE(files.size(), 2);
        // A relative --add is resolved against the current folder, not against --base or the
        // project's folder. The absolute path in the next line is kept as given.
        QCOMPARE(files[0].toString(), QDir::current().absoluteFilePath(QStringLiteral("Алгебра.vop")));
        QCOMPARE(files[1].toString(), QStringLiteral("/q/Физика.vop"));
    }

    // What a base folder is staged with: the options naming the last project.
    void optionsNewThenShow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Varnoq.dat");
        const CliRun made =
            varnoqc({"options", "new", path, "--set", "StartLoad=true", "--set",
                     "LastProject=/база/Projects/Демо.zpj", "--set", "Algorithm=1"});
        QCOMPARE(made.err, QString());
        QCOMPARE(made.status, 0);
        // The options record is 290 bytes long here, and `options show` refuses a file of another
        // size, as a row of errors_data() checks with 100 bytes. A change of the layout has to
        // change this number.
        QCOMPARE(QFileInfo(path).size(), 290);
        const CliRun shown = varnoqc({"options", "show", path});
        QCOMPARE(shown.status, 0);
        const QJsonObject json = QJsonDocument::fromJson(shown.out.toUtf8()).object();
        QCOMPARE(json["StartLoad"].toBool(), true);
        // HideAnswer and Preview.Scale were not set above, so these two are defaults written by
        // `options new`.
        QCOMPARE(json["HideAnswer"].toBool(), true);
        QCOMPARE(json["Algorithm"].toInt(), 1);
        QCOMPARE(json["LastProject"].toString(), QStringLiteral("/база/Projects/Демо.zpj"));
        QCOMPARE(json["Preview"].toObject()["Scale"].toInt(), 500);
    }

    // Asked for, the usage goes to the output and the run succeeds.
    void help()
    {
        // Help is asked for alone, in its short form, after a command and after a command with a
        // file. x.zpj is not made by this test, so the request has to be honoured before the
        // project is opened.
        for (const QStringList& args : {QStringList{"--help"}, QStringList{"-h"},
                                        QStringList{"print", "--help"},
                                        QStringList{"compile", "x.zpj", "--help"}}) {
            const CliRun run = varnoqc(args);
            QCOMPARE(run.status, 0);
            QVERIFY(run.out.startsWith("Использование"));
            // An option named in the usage text serves as a sign that the list of options is there
            // for each spelling, whichever command came before --help.
            QVERIFY(run.out.contains("--no-numbers"));
            QCOMPARE(run.err, QString());
        }
    }

    // Only a command that works in the settings' base folder may make the
    // personal one: a script naming its own folder, or asking for the usage,
    // leaves no ~/Varnoq behind.
    void usesSettingsBase_data()
    {
        // The column names and types have to agree with the QFETCH lines of usesSettingsBase(),
        // since a mismatch shows up at run time and not when compiling.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("uses");
        QTest::newRow("base") << QStringList{"base"} << true;
        QTest::newRow("compile") << QStringList{"compile", "Демо.zpj"} << true;
        QTest::newRow("compile --base")
            << QStringList{"compile", "Демо.zpj", "--base", "/srv/k"} << false;
        // The option joined to its value by an equals sign has to count as naming a folder too,
        // just like the two-word form in the row above.
        QTest::newRow("print --base=") << QStringList{"print", "a.vop", "--base=/srv/k"} << false;
        QTest::newRow("pages") << QStringList{"pages", "a.vop"} << true;
        QTest::newRow("redraw") << QStringList{"redraw", "t.rtf", "p.zpj", "--ticket", "1"} << true;
        QTest::newRow("project new") << QStringList{"project", "new", "p.zpj"} << true;
        // Showing a project reads a file that is named outright and needs no base folder, while
        // `project new` does, as the row above expects.
        QTest::newRow("project show") << QStringList{"project", "show", "p.zpj"} << false;
        // For `convert` the answer depends on the target's extension: PDF uses the base folder and
        // RTF does not. The capitals check that the extension is compared without regard to case.
        QTest::newRow("convert to PDF") << QStringList{"convert", "a.vop", "a.PDF"} << true;
        QTest::newRow("convert to RTF") << QStringList{"convert", "a.vop", "a.rtf"} << false;
        QTest::newRow("text") << QStringList{"text", "a.vop"} << false;
        QTest::newRow("options new") << QStringList{"options", "new", "V.dat"} << false;
        QTest::newRow("--help") << QStringList{"--help"} << false;
        QTest::newRow("compile --help") << QStringList{"compile", "--help"} << false;
        QTest::newRow("help") << QStringList{"help"} << false;
        QTest::newRow("nothing") << QStringList{} << false;
    }
    void usesSettingsBase()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, uses);
        // The leading :: is needed, because inside the class the plain name finds this slot, which
        // takes no arguments, and hides the function under test.
        QCOMPARE(::usesSettingsBase(args), uses);
    }

    // The rows are built before the temporary folder exists, so "@" stands in for its path and
    // errors() fills it in. Status 2 is expected where the command line itself is wrong, such as
    // an unknown field or a bad number, and 1 where it can be read but the work is refused or
    // fails.
    void errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no command") << QStringList() << 2 << "Использование";
        QTest::newRow("unknown command") << QStringList{"frobnicate"} << 2 << "Неизвестная команда";
        QTest::newRow("unknown field") << QStringList{"project", "new", "@/p.zpj", "--set", "Colour=1"}
                                       << 2 << "В проекте нет поля «Colour»";
        QTest::newRow("bad number") << QStringList{"project", "new", "@/p.zpj", "--set", "FontSize=big"}
                                    << 2 << "Недопустимое значение";
        QTest::newRow("unknown option") << QStringList{"project", "new", "@/p.zpj", "--colour"}
                                        << 2 << "Неизвестный ключ";
        // Both values are the same, and the repeat is still refused: the option is counted, its
        // values are not compared.
        QTest::newRow("option twice")
            << QStringList{"project", "new", "@/p.zpj", "--base", "@", "--base", "@"} << 2
            << "Ключ «--base» указан дважды";
        QTest::newRow("missing file") << QStringList{"project", "show", "@/none.zpj"} << 1 << "не найден";
        QTest::newRow("short file") << QStringList{"project", "show", "@/short.zpj"}
                                    << 1 << "Файл создан в более ранней версии программы. Заново соберите проект!";
        // Status 1 and not 2, although the value arrives through --set like the bad number above.
        // The message has to quote the caption.
        QTest::newRow("greek caption")
            << QStringList{"project", "new", "@/p.zpj", "--set", "TicketCaption=Θέμα"} << 1 << "Θέμα";
        QStringList sixteen{"project", "new", "@/p.zpj"};
        // Runs from q0.vop to q15.vop, which is 16 names, one more than the limit of 15. The names
        // all differ, so the refusal of repeated files cannot answer in place of the limit.
        for (int i = 0; i < 16; ++i)
            sixteen << "--add" << QStringLiteral("q%1.vop").arg(i);
        QTest::newRow("sixteen files") << sixteen << 1 << "В проект можно включить не более 15 файлов";
        // q.vop is never created, so the repeat has to be noticed from the paths alone. The
        // expected message holds "@" too and is filled in along with the arguments.
        QTest::newRow("a file listed twice")
            << QStringList{"project", "new", "@/p.zpj", "--add", "@/q.vop", "--add", "@/q.vop"} << 1
            << "Файл @/q.vop уже есть в списке файлов проекта";
        QTest::newRow("unknown option field")
            << QStringList{"options", "new", "@/p.zpj", "--set", "Colour=1"} << 2
            << "В настройках программы нет поля «Colour»";
        QTest::newRow("options file of another size")
            << QStringList{"options", "show", "@/short.dat"} << 1
            << "не является файлом настроек программы";
    }
    void errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Both short files are made for each row, whether it uses them or not. They are closed
        // before the run so that their 100 bytes are on disk when the command reads them.
        QFile shortFile(dir.filePath("short.zpj"));
        QVERIFY(shortFile.open(QIODevice::WriteOnly));
        shortFile.write(QByteArray(100, 'x'));
        shortFile.close();
        QFile shortOptions(dir.filePath("short.dat"));
        QVERIFY(shortOptions.open(QIODevice::WriteOnly));
        shortOptions.write(QByteArray(100, 'x'));
        shortOptions.close();
        // QFETCH made a local copy of the list, so replacing in place leaves the table as it was.
        for (QString& arg : args)
            arg.replace(QLatin1Char('@'), dir.path());
        message.replace(QLatin1Char('@'), dir.path());

        const CliRun run = varnoqc(args);
        QCOMPARE(run.status, status);
        // Looks for a part of the error text, since the rows give only the telling piece of a
        // message. The whole text is printed when the piece is not there.
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refused `project new` must not leave a project behind, not even a partly written one.
        // For rows that never name p.zpj this holds trivially.
        QVERIFY(!QFile::exists(dir.filePath("p.zpj")));
    }
};

// Supplies main() for the test program. The .moc file has to be included below because a class
// with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestCliProject)
#include "TestCliProject.moc"
