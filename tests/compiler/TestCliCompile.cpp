/*
 * Compiles small projects through the command line and examines what is left on disk: tickets,
 * answer key, answers copy and the project record. Before each test init() builds a new base
 * folder with a template, two question files and a project, and the tests then rewrite that
 * project or add others beside it. The `text`, `formulas` and `count` commands are used to look
 * into files without taking RTF apart here. Many checks rest on the number of questions: the files
 * hold just enough, or just too few, for the tickets asked for. Refusals are checked twice, by
 * status and message and by the files staying as they were.
 */
#include "project/ProjectRec.h"
#include "support/CliRun.h"
#include "support/WindowsRecords.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty. Comparing two such files would succeed, so the
// tests also check the status of the run or the start of the contents.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder has to exist already. A failed QVERIFY leaves this function only: the test is marked
// as failed, but the caller goes on.
void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestCliCompile : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function, and again before each row of a table, so
    // whatever a test does to the project or the folders is gone by the next one.
    void init()
    {
        // Assigning the new folder destroys the old QTemporaryDir, which removes its files from
        // disk.
        m_dir = std::make_unique<QTemporaryDir>();
        for (const char* sub : {"Vops", "Tickets", "Shablons", "Projects"})
            QDir(m_dir->path()).mkpath(sub);
        // Ends in a slash, and the tests rely on it: they add names such as "Vops/a.vop" directly.
        m_base = m_dir->path() + '/';
        write(m_base + "Shablons/DEMO.hbl", "Шапка\nБилет N\nТема\n\nПодпись");
        // The first question has a comma, which forces quotes in the key, and answers after it,
        // which can be cut. The second file numbers its questions with a bracket where this one
        // uses a full stop, so both styles are read.
        write(m_base + "Vops/a.vop", "1. Первый, вопрос а) да б) нет\n2. Второй\n3. Третий\n");
        write(m_base + "Vops/b.vop", "1) Четвёртый\n2) Пятый\n3) Шестой\n");
        m_project = m_base + "Projects/p.zpj";
        // Three tickets of two questions need 6 questions, and the two files hold 3 + 3, so each
        // question is used once. Caption and UseTemplate are left at their defaults, on which
        // several tests depend.
        const CliRun made = varnoqc({"project", "new", m_project, "--base", m_base, "--set",
                                     "TicketCount=3", "--set", "QuestionCount=2", "--add",
                                     m_base + "Vops/a.vop", "--add", m_base + "Vops/b.vop"});
        QCOMPARE(made.status, 0);
    }

    // The seed is fixed so that the run can be repeated, but the test does not say which question
    // goes where beyond what holds for any seed.
    void compileWritesTicketsAndKey()
    {
        const QString key = m_base + "key.csv";
        const CliRun run =
            varnoqc({"compile", m_project, "--base", m_base, "--seed", "12", "--key", key});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        // The project sets no caption, so the file in Tickets is named after the default one.
        const QString tickets = m_base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop";
        QVERIFY(run.out.startsWith("Количество билетов 3\nКоличество вопросов 2\nВремя работы: "));
        QVERIFY(run.out.contains("Начальное число: 12 (повторить: --seed 12)\n"));
        QVERIFY(run.out.contains(tickets));
        const QByteArray rtf = readAll(tickets);
        QVERIFY(rtf.startsWith("{\\rtf1"));

        // mid(3) skips the three bytes of the byte order mark, which the next line checks. Each
        // row ends in a line break, so splitting gives an empty last item.
        const QStringList rows = QString::fromUtf8(readAll(key).mid(3)).split("\r\n");
        QCOMPARE(readAll(key).left(3), QByteArray("\xEF\xBB\xBF"));
        QCOMPARE(rows.size(), 8); // header, six questions, the empty end
        QCOMPARE(rows[0], QString("Билет;Вопрос;Файл;Строка;Текст"));
        // Question 1 of ticket 1 comes from the file listed first. Which of its questions it is
        // depends on the seed, so the check stops after the file name.
        QVERIFY(rows[1].startsWith("1;1;" + m_base + "Vops/a.vop;"));
        for (const QString& row : rows.mid(1, 6)) {
            // The first question ends in a blank and is quoted (its comma is
            // plain text); answers are cut.
            QVERIFY2(row.endsWith(";\"Первый, вопрос \"") || row.contains(";Второй") ||
                         row.contains(";Третий") || row.contains("ёртый") ||
                         row.contains(";Пятый") || row.contains(";Шестой"),
                     qPrintable(row));
        }

        // The same seed writes the same document; only the date in its
        // information group may differ.
        const QString again = m_base + "again.rtf";
        // Writes to a second file so that the first document stays available for comparison.
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base, "--seed", "12", "--out", again})
                     .status,
                 0);
        // Latin-1 turns each byte into one character, so nothing is lost or merged and the
        // comparison is still one of bytes.
        QString a = QString::fromLatin1(readAll(again));
        QString b = QString::fromLatin1(rtf);
        // Matches a date and time such as 01.02.2030 10:15. The minute can change between the two
        // runs, which would make equal documents differ now and then.
        const QRegularExpression date("\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d");
        QCOMPARE(a.replace(date, "DATE"), b.replace(date, "DATE"));
    }

    // 4 tickets of 3 questions: the seed in the tickets' information group,
    // twelve key rows, and an answers copy that matches question for question.
    void examinersKit()
    {
        QStringList files;
        // Three files of five questions make 15, and the tickets take 4 x 3 = 12. The 3 left over
        // are enough to draw one ticket again, and no more.
        for (int f = 0; f < 3; ++f) {
            QByteArray text;
            // The first arg() fills both places marked %1 and the second fills %2. For i = 3 and f
            // = 1 the line is "3. Тема 1, вопрос 3 а) да б) нет", so no two questions in the files
            // are the same.
            for (int i = 1; i <= 5; ++i)
                text += QString("%1. Тема %2, вопрос %1 а) да б) нет\n").arg(i).arg(f).toUtf8();
            files << m_base + QString("Vops/k%1.vop").arg(f);
            write(files.last(), text);
        }
        // Replaces the project that init() made at the same path.
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "TicketCount=4",
                          "--set", "QuestionCount=3", "--set", "NoDuplicates=true", "--add",
                          files[0], "--add", files[1], "--add", files[2]})
                     .status,
                 0);
        const QString tickets = m_base + "t.rtf";
        const QString key = m_base + "k.csv";
        const QString answers = m_base + "a.rtf";
        // The tickets are written with the answers cut, while --answers-out names a second
        // document of the same draw that keeps them.
        const CliRun run = varnoqc({"compile", m_project, "--base", m_base, "--seed", "5",
                                    "--answers", "cut", "--key", key, "--answers-out", answers,
                                    "--out", tickets});
        QCOMPARE(run.err, QString());
        QCOMPARE(run.status, 0);
        QVERIFY(run.out.contains("Билеты с ответами записаны в файл " + answers));
        // Letters outside ASCII stand in the RTF as hexadecimal escapes, so the search is for the
        // escaped bytes and not for Cyrillic text.
        QVERIFY(readAll(tickets).contains(
            "{\\info{\\doccomm \\'c1\\'e8\\'eb\\'e5\\'f2\\'fb"));
        const CliRun text = varnoqc({"text", tickets});
        const CliRun answerText = varnoqc({"text", answers});
        QStringList ticketLines = text.out.split('\n');
        QStringList answerLines = answerText.out.split('\n');
        // The loop below uses one index for both lists, so their lengths have to agree first.
        QCOMPARE(answerLines.size(), ticketLines.size());
        int questions = 0;
        for (int i = 0; i < ticketLines.size(); ++i) {
            if (ticketLines[i].contains("вопрос")) {
                ++questions;
                // Cutting leaves the blank before "а)" at the end of the question, so the answers
                // are joined on without another blank. Lines without a question have to be equal
                // as they are.
                QCOMPARE(answerLines[i], ticketLines[i] + "а) да б) нет");
            } else {
                QCOMPARE(answerLines[i], ticketLines[i]);
            }
        }
        // Without this count the loop would also pass on a document that held no questions at all.
        QCOMPARE(questions, 12);
        // Kept in memory because the redraw below writes the key again to the same file.
        QByteArray csv = readAll(key);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QCOMPARE(QString::fromUtf8(csv.mid(3)).split("\r\n").size(), 14); // header, 12, end

        // Ticket 2 drawn again: the key and the answers follow, the other
        // tickets stay; a second try finds no question left.
        const CliRun redraw = varnoqc({"redraw", tickets, m_project, "--base", m_base, "--ticket",
                                       "2", "--seed", "7", "--key", key, "--answers-out", answers});
        QCOMPARE(redraw.err, QString());
        QCOMPARE(redraw.status, 0);
        QVERIFY(redraw.out.startsWith("Билет 2 заменён (начальное число 7)\n"));
        QVERIFY(readAll(tickets).contains("2 (\\'ed\\'e0\\'f7")); // "2 (начальное число 7)"
        const QStringList newKey = QString::fromUtf8(readAll(key).mid(3)).split("\r\n");
        const QStringList oldKey = QString::fromUtf8(csv.mid(3)).split("\r\n");
        // Row 0 is the header. Tickets run from 1 to 4, so "2;" at the start of a row picks out
        // ticket 2 and nothing else. All its rows have to change, and the rest must match the old
        // key exactly.
        for (int i = 1; i <= 12; ++i) {
            if (newKey[i].startsWith("2;"))
                QVERIFY(newKey[i] != oldKey[i]);
            else
                QCOMPARE(newKey[i], oldKey[i]);
        }
        // Both documents are read again after the redraw. Answers are added at the end of a line,
        // so each ticket line has to be the beginning of its answers line.
        ticketLines = varnoqc({"text", tickets}).out.split('\n');
        answerLines = varnoqc({"text", answers}).out.split('\n');
        for (int i = 0; i < ticketLines.size(); ++i)
            QVERIFY(answerLines[i].startsWith(ticketLines[i]));

        // The draw used 12 questions and the redraw the other 3. That none is left for ticket 3
        // means the questions taken out of ticket 2 are not handed out again. The refusal must not
        // touch a byte of the file.
        const QByteArray before = readAll(tickets);
        const CliRun refused =
            varnoqc({"redraw", tickets, m_project, "--base", m_base, "--ticket", "3"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.startsWith("Билет 3 не заменён: для вопроса 1 не осталось вопросов"),
                 qPrintable(refused.err));
        QCOMPARE(readAll(tickets), before);
        // A ticket number that is no number and a missing project are both faults of the command
        // line, hence 2 and not 1.
        QCOMPARE(varnoqc({"redraw", tickets, m_project, "--ticket", "x"}).status, 2);
        QCOMPARE(varnoqc({"redraw", tickets, "--ticket", "1"}).status, 2);
    }

    // Two projects with the same caption write one tickets file: the second
    // does not replace the first one's tickets unless told to.
    void otherProjectsTicketsAreKept()
    {
        const QString tickets = m_base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop";
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base, "--seed", "1"}).status, 0);
        // The same project again overwrites its own tickets without a word.
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base, "--seed", "2"}).status, 0);
        // Taken after the second run of the same project, so the later comparisons are with the
        // tickets of seed 2.
        const QByteArray first = readAll(tickets);

        const QString other = m_base + "Projects/q.zpj";
        // This project sets no caption either, so it aims at the same file in Tickets as the first
        // one.
        QCOMPARE(varnoqc({"project", "new", other, "--base", m_base, "--set", "TicketCount=2",
                          "--set", "QuestionCount=1", "--add", m_base + "Vops/b.vop"})
                     .status,
                 0);
        // The message has to name the project that owns the tickets, written with the separators
        // of the platform, and the option that overrides the refusal.
        const CliRun refused = varnoqc({"compile", other, "--base", m_base, "--seed", "3"});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains("билеты другого проекта") &&
                     refused.err.contains(QDir::toNativeSeparators(m_project)) &&
                     refused.err.contains("--force"),
                 qPrintable(refused.err));
        QCOMPARE(readAll(tickets), first);

        // Elsewhere, or with --force, it is written.
        QCOMPARE(
            varnoqc({"compile", other, "--base", m_base, "--out", m_base + "Tickets/q.vop"}).status,
            0);
        QCOMPARE(varnoqc({"compile", other, "--base", m_base, "--force"}).status, 0);
        QVERIFY(readAll(tickets) != first);
        // After --force the tickets belong to the second project, so now the first one is refused.
        // The owner is whoever wrote the file last, not whoever came first.
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base}).status, 1);
    }

    // Word's, LibreOffice's and our own question file in one project: each
    // counts its questions as the same content in RTF does, and the tickets
    // get every question once with its formula and picture.
    void wordOpenDocumentAndRtfInOneProject()
    {
        QStringList files;
        // Rows are told apart by name and count: each file has a name of its own.
        const QList<std::pair<const char*, const char*>> copies{
            {"questions.docx", "word.docx"}, {"questions.odt", "libre.odt"}, {"questions.rtf", "ours.vop"}};
        for (const auto& [from, to] : copies) {
            const QString target = m_base + "Vops/" + to;
            QVERIFY(QFile::copy(QString(VARNOQ_TEST_DATA "/package/") + from, target));
            files << target;
        }
        // Each output line is a count, a tab and the path as it was given, which lets the loop
        // look up each file by its own name.
        const CliRun count = varnoqc(QStringList{"count"} + files);
        QCOMPARE(count.status, 0);
        for (const QString& file : files)
            QVERIFY2(count.out.contains("9\t" + file), qPrintable(count.out));
        // Nine tickets of three questions need 27, and three files of nine questions hold just
        // that many, so a question lost or miscounted in any format would show as a shortage.
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "TicketCount=9",
                          "--set", "QuestionCount=3", "--add", files[0], "--add", files[1],
                          "--add", files[2]})
                     .status,
                 0);
        const QString tickets = m_base + "mixed.rtf";
        const CliRun run = varnoqc(
            {"compile", m_project, "--base", m_base, "--seed", "3", "--out", tickets, "--force"});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        // Nine tickets of three questions use each file's nine questions once:
        // its one formula and its one picture among them.
        const CliRun formulas = varnoqc({"formulas", tickets});
        QCOMPARE(formulas.status, 0);
        // One formula for each of the three files. The same LaTeX text is expected from all of
        // them, whatever form the formula had in its source.
        QCOMPARE(formulas.out.count("\\frac{a}{b}+x^{2}"), 3);
        // Only a lower bound, one picture for each file: the test does not fix how many times the
        // control word is written.
        QVERIFY(readAll(tickets).count("\\pict") >= 3);
    }

    // The first four runs are wrong command lines and give 2. A project file that does not exist
    // is a well-formed request that fails, so it gives 1 and names the file.
    void compileFailures()
    {
        QCOMPARE(varnoqc({"compile", m_project, "--algorithm", "3"}).status, 2);
        QCOMPARE(varnoqc({"compile", m_project, "--answers", "drop"}).status, 2);
        QCOMPARE(varnoqc({"compile", m_project, "--seed", "x"}).status, 2);
        QCOMPARE(varnoqc({"compile"}).status, 2);
        const CliRun missing = varnoqc({"compile", m_base + "none.zpj"});
        QCOMPARE(missing.status, 1);
        QVERIFY(missing.err.contains("none.zpj"));

        // A project that uses its template cannot go on without the file;
        // one that does not, does not need it.
        QVERIFY(QFile::remove(m_base + "Shablons/DEMO.hbl"));
        // The project from init() does not set UseTemplate, so this run succeeds although the
        // template has just been deleted.
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base}).status, 0);
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set",
                          "TicketCount=3", "--set", "QuestionCount=2", "--set", "UseTemplate=1",
                          "--add", m_base + "Vops/a.vop", "--add", m_base + "Vops/b.vop"})
                     .status,
                 0);
        // The run above left tickets in place. With --force they cannot be the reason for a
        // refusal, so the failure has to come from the template.
        const CliRun noTemplate = varnoqc({"compile", m_project, "--base", m_base, "--force"});
        QCOMPARE(noTemplate.status, 1);
        QVERIFY(noTemplate.err.contains("DEMO.hbl"));
    }

    // The caption names the tickets file: a caption that is a path, holds a
    // NUL or a device name still makes one new file inside Tickets, and
    // nothing else in or around the base folder changes.
    void captionCannotNameAnotherFile_data()
    {
        // Each row pairs a caption with the file name it has to become. Slashes turn into
        // underscores while dots stay, so "../Vops/a" gives ".._Vops_a.vop".
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::newRow("out of the base folder") << "../../../x"
                                                << ".._.._.._x.vop";
        QTest::newRow("onto a question file") << "../Vops/a"
                                              << ".._Vops_a.vop";
        // The NUL is added as a QChar because a string literal would end at it. It becomes an
        // underscore like the slash, which explains the one before ".vop".
        QTest::newRow("onto the options file")
            << QString("../Varnoq.dat") + QChar(0) << ".._Varnoq.dat_.vop";
        // NUL is a reserved device name on Windows even with an extension, so the underscore has
        // to follow the name itself and not the extension.
        QTest::newRow("device name") << "NUL"
                                     << "NUL_.vop";
    }
    void captionCannotNameAnotherFile()
    {
        QFETCH(QString, caption);
        QFETCH(QString, name);
        // Changes the record directly and not with `project new`: a command line argument cannot
        // carry a NUL, and the caption has to reach the compiler unaltered.
        ProjectRec rec = readProject(m_project);
        rec.TicketCaption = caption;
        writeProject(m_project, rec);
        const QStringList before = allFiles();
        // allFiles() compares names alone, so overwriting a.vop would escape it. The contents are
        // kept to check that as well.
        const QByteArray question = readAll(m_base + "Vops/a.vop");
        const CliRun run = varnoqc({"compile", m_project, "--base", m_base, "--seed", "4"});
        QCOMPARE(run.status, 0);
        QCOMPARE(readAll(m_base + "Vops/a.vop"), question);
        // Exactly one name may be added to the list. It is sorted again afterwards because
        // allFiles() returns its names in order.
        QStringList expected = before + QStringList{"Tickets/" + name};
        expected.sort();
        QCOMPARE(allFiles(), expected);
        // This path climbs out of the base folder, where allFiles() does not look, so it needs a
        // check of its own.
        QVERIFY(!QFileInfo::exists(m_base + "Tickets/../../../x.vop"));
    }

    // A project from a shared folder may name any file as its template; one
    // outside the base folder and the project's folder is used only when
    // asked for, and the refusal changes nothing.
    void templateOutsideTheFoldersNeedsConsent()
    {
        // A second temporary folder, so the template lies neither under the base folder nor beside
        // the project.
        QTemporaryDir elsewhere;
        const QString secret = elsewhere.filePath("private.txt");
        write(secret, "Личное: пароль 1234\nБилет N\n\nПодпись");
        // Making the project with such a template succeeds. Consent is asked for when compiling,
        // since the record may have been made elsewhere.
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "UseTemplate=1",
                          "--set", "TemplateFile=" + secret, "--set", "TicketCount=2", "--set",
                          "QuestionCount=1", "--add", m_base + "Vops/a.vop"})
                     .status,
                 0);
        const QString tickets = m_base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop";
        const CliRun refused = varnoqc({"compile", m_project, "--base", m_base});
        QCOMPARE(refused.status, 1);
        QVERIFY2(refused.err.contains(secret) && refused.err.contains("--template-anywhere"),
                 qPrintable(refused.err));
        // init() compiles nothing, so if this file exists it was written by the refused run.
        QVERIFY(!QFileInfo::exists(tickets));

        // A link inside the base folder to the outside file is outside too.
        QVERIFY(QFile::link(secret, m_base + "Shablons/link.hbl"));
        // The stored path now lies inside the base folder as far as its text goes. Comparing the
        // text would let it pass, so the link has to be followed to its target before the folders
        // are compared.
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "UseTemplate=1",
                          "--set", "TemplateFile=" + m_base + "Shablons/link.hbl", "--add",
                          m_base + "Vops/a.vop"})
                     .status,
                 0);
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base}).status, 1);
        QVERIFY(!QFileInfo::exists(tickets));

        const CliRun agreed =
            varnoqc({"compile", m_project, "--base", m_base, "--template-anywhere"});
        QCOMPARE(agreed.status, 0);
        // The digits stand in the template and in none of the questions, so they prove that the
        // template was read. Being ASCII, they can be searched for in the RTF as they are.
        QVERIFY(readAll(tickets).contains("1234"));
    }

    // "count" says what it cannot read and reads nothing of it: a pipe would
    // hold it up for good.
    void countReadsNoPipeAndNoMissingFile()
    {
        const QString fifo = m_base + "Vops/pipe.vop";
        // encodeName() gives the bytes the file system uses for the name. Opening a pipe for
        // reading blocks until something opens it for writing, and here nothing does, so a run
        // that opened it would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const CliRun run =
            varnoqc({"count", fifo, m_base + "Vops/none.vop", m_base + "Vops/a.vop"});
        // One unreadable file makes the status 1, but the others are still counted: each path gets
        // its line in the order given, with 0 for the two that could not be read and one error
        // line for each of those.
        QCOMPARE(run.status, 1);
        QCOMPARE(run.out,
                 "0\t" + fifo + "\n0\t" + m_base + "Vops/none.vop\n3\t" + m_base + "Vops/a.vop\n");
        QCOMPARE(run.err.count('\n'), 2);
        QVERIFY(run.err.contains("не обычный файл") && run.err.contains("не найден"));
    }

    // Indents and a font size no dialog offers, set from the command line:
    // the run lays the tickets out (a sanitizer build stops on an overflow).
    void extremeParagraphValuesCompile()
    {
        // Turns Qt's warning about a point size into a test failure. It would otherwise be printed
        // and pass unnoticed, since the run still ends with status 0.
        QTest::failOnWarning(QRegularExpression("Point size"));
        // Zero and the smallest 32-bit integer: neither can be used as a font size, and the second
        // cannot even be negated without overflow.
        for (const char* size : {"FontSize=0", "FontSize=-2147483648"}) {
            // The indent is the largest 32-bit integer and the spacing the smallest, so adding to
            // the one, subtracting from the other or scaling either in int arithmetic would
            // overflow.
            QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set",
                              "LIndent=2147483647", "--set", "SBefore=-2147483648", "--set", size,
                              "--set", "UseTemplate=1", "--add", m_base + "Vops/a.vop"})
                         .status,
                     0);
            const QString out = m_base + "t.rtf";
            // Asking for a PDF as well takes the values through page layout and not just into the
            // RTF.
            QCOMPARE(varnoqc({"compile", m_project, "--base", m_base, "--out", out, "--pdf",
                              out + ".pdf"})
                         .status,
                     0);
        }
    }

    // With OneFile set, all questions come from one file, the one picked with --selected.
    void selectedRowInOneFileMode()
    {
        QCOMPARE(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "OneFile=true",
                          "--set", "TicketCount=3", "--add", m_base + "Vops/a.vop", "--add",
                          m_base + "Vops/b.vop"})
                     .status,
                 0);
        const QString key = m_base + "key.csv";
        // Rows count from 0: --selected 1 means the second file, b.vop.
        QCOMPARE(varnoqc({"compile", m_project, "--base", m_base, "--selected", "1", "--key", key})
                     .status,
                 0);
        // Skips the header, which also carries the byte order mark, and looks at the first three
        // rows of the key.
        const QStringList rows = QString::fromUtf8(readAll(key)).split("\r\n").mid(1, 3);
        for (const QString& row : rows)
            QVERIFY2(row.contains("Vops/b.vop"), qPrintable(row));
        // The list has two files, so row 7 does not exist. It is a valid number, hence status 1
        // with a message and not 2 as for a malformed option.
        const CliRun none = varnoqc({"compile", m_project, "--base", m_base, "--selected", "7"});
        QCOMPARE(none.status, 1);
        QCOMPARE(none.err, QString("Не выбран файл вопросов \n"));
    }

    // Four tickets of two questions need 8, and the two files hold 6. The report still goes to the
    // output, the reason goes to the errors, and no tickets file is written.
    void shortageIsReported()
    {
        QVERIFY(varnoqc({"project", "new", m_project, "--base", m_base, "--set", "TicketCount=4",
                         "--set", "QuestionCount=2", "--add", m_base + "Vops/a.vop", "--add",
                         m_base + "Vops/b.vop"})
                    .status == 0);
        const CliRun run =
            varnoqc({"compile", m_project, "--base", m_base, "--out", m_base + "x.rtf"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, QString("Количество билетов > Количество вопросов\n"));
        QVERIFY(run.out.startsWith("Количество билетов 1\n"));
        QVERIFY(!QFile::exists(m_base + "x.rtf"));
    }

    // The question numbers are removed in both modes. Cutting starts at "а)", so the blank before
    // it stays on the first line.
    void questionsAndCount()
    {
        const CliRun cut = varnoqc({"questions", m_base + "Vops/a.vop", "--answers", "cut"});
        QCOMPARE(cut.status, 0);
        QCOMPARE(cut.out, QString("Первый, вопрос \nВторой\nТретий\n"));
        // b.vop has no answers, so keeping them has to give the bare questions.
        const CliRun kept = varnoqc({"questions", m_base + "Vops/b.vop", "--answers", "keep"});
        QCOMPARE(kept.out, QString("Четвёртый\nПятый\nШестой\n"));

        const CliRun count = varnoqc({"count", m_base + "Vops/a.vop", m_base + "Vops/none.vop"});
        QCOMPARE(count.status, 1);
        // arg() fills both places marked %1 with the base folder. The missing file still gets its
        // line with 0, while the status and the error text report it.
        QCOMPARE(count.out, QString("3\t%1Vops/a.vop\n0\t%1Vops/none.vop\n").arg(m_base));
        QVERIFY(count.err.contains("none.vop"));
    }

    // A project made on Windows and carried over with its base folder: the
    // record names its files and template as they were there.
    void windowsProjectCompiles()
    {
        const QString win = "C:\\Program Files\\Varnoq\\";
        WindowsRecords::Project p;
        // "A.VOP" is stored in capitals while the file on disk is a.vop, so the last part of a
        // Windows path has to be found without regard to case.
        p.files = QStringList{win + "Vops\\A.VOP", win + "Vops\\b.vop"};
        p.templateFile = win + "Shablons\\DEMO.hbl";
        p.useTemplate = true;
        p.ticketCount = 3;
        p.questionCount = 2;
        const QString project = m_base + "Projects/Windows.zpj";
        // Kept for the end of the test, where the record is compared byte by byte.
        const QByteArray bytes = WindowsRecords::projectBytes(p);
        QVERIFY(WindowsRecords::write(project, bytes));

        // Both algorithms have to find the files through the stored Windows paths, and each writes
        // to its own output file.
        for (const QString algorithm : {"1", "2"}) {
            const QString out = m_base + "tickets" + algorithm + ".rtf";
            const CliRun run = varnoqc({"compile", project, "--base", m_base, "--seed", "5",
                                        "--algorithm", algorithm, "--out", out});
            QCOMPARE(run.err, QString());
            QCOMPARE(run.status, 0);
            const QStringList lines = varnoqc({"text", out}).out.split('\n');
            QCOMPARE(lines.count("Шапка"), 3); // the template's header on every ticket
            // Three lines from each file: every ticket has two questions, and the 3 + 3 available
            // are just enough for three tickets.
            QCOMPARE(lines.filter(QRegularExpression("(Первый|Второй|Третий)")).size(), 3);
            QCOMPARE(lines.filter(QRegularExpression("(Четвёртый|Пятый|Шестой)")).size(), 3);
        }
        // The paths are translated for the run only. Writing them back would spoil the record for
        // the Windows program it came from.
        QCOMPARE(WindowsRecords::read(project), bytes); // the record is left as it was
    }

    void windowsPathsFoundNowhereAreNamedAsStored()
    {
        const QString win = "C:\\Program Files\\Varnoq\\";
        WindowsRecords::Project p;
        // The first file exists under the base folder and the second does not, so the message has
        // to pick out the right one. It quotes the whole Windows path, not the place where the
        // file was looked for.
        p.files = QStringList{win + "Vops\\a.vop", win + "Vops\\Нет.vop"};
        p.templateFile = win + "Shablons\\DEMO.hbl";
        p.questionCount = 2;
        const QString project = m_base + "Projects/Windows.zpj";
        QVERIFY(WindowsRecords::write(project, WindowsRecords::projectBytes(p)));
        const CliRun question = varnoqc({"compile", project, "--base", m_base, "--algorithm", "2"});
        QCOMPARE(question.status, 1);
        QVERIFY2(question.err.contains("«" + win + "Vops\\Нет.vop»"), qPrintable(question.err));

        // Both question files can be found now, so the template is the one thing left that can
        // fail. It matters only because useTemplate is switched on here.
        p.files = QStringList{win + "Vops\\a.vop", win + "Vops\\b.vop"};
        p.templateFile = win + "Shablons\\ЗАЧЁТ.hbl";
        p.useTemplate = true;
        QVERIFY(WindowsRecords::write(project, WindowsRecords::projectBytes(p)));
        const CliRun templ = varnoqc({"compile", project, "--base", m_base});
        QCOMPARE(templ.status, 1);
        QVERIFY2(templ.err.contains("«" + win + "Shablons\\ЗАЧЁТ.hbl»"), qPrintable(templ.err));
    }

    // The list refuses a second row for the same file, from the command line
    // as in the window, also when one entry is a Windows path.
    void fileListedTwiceIsRefused()
    {
        const QString a = m_base + "Vops/a.vop";
        // The project made by init() already stands at this path, so the test can check that a
        // refused `project new` leaves the old record alone.
        const QByteArray before = WindowsRecords::read(m_project);
        const CliRun made = varnoqc({"project", "new", m_project, "--base", m_base, "--add", a,
                                     "--add", m_base + "Vops/b.vop", "--add", a});
        QCOMPARE(made.status, 1);
        QCOMPARE(made.err, "Файл " + a + " уже есть в списке файлов проекта\n");
        QCOMPARE(WindowsRecords::read(m_project), before);

        WindowsRecords::Project p;
        // The first and third entries differ as text but lead to the same file once the Windows
        // path is resolved under the base folder. The repeat therefore has to be looked for after
        // resolving, and it stops the run before any tickets are written.
        p.files = QStringList{"C:\\Varnoq\\Vops\\a.vop", m_base + "Vops/b.vop", a};
        p.questionCount = 2;
        const QString project = m_base + "Projects/Twice.zpj";
        QVERIFY(WindowsRecords::write(project, WindowsRecords::projectBytes(p)));
        const CliRun run =
            varnoqc({"compile", project, "--base", m_base, "--out", m_base + "twice.rtf"});
        QCOMPARE(run.status, 1);
        QCOMPARE(run.err, "Файл " + a + " уже есть в списке файлов проекта\n");
        QVERIFY(!QFile::exists(m_base + "twice.rtf"));
    }

private:
    // Every file below the base folder, relative to it, in name order.
    QStringList allFiles() const
    {
        // Paths relative to the base folder can be compared with short expected names, although
        // the folder has a different name in each run.
        QStringList files;
        // Hidden files have to be included: expected names such as ".._Vops_a.vop" begin with a
        // dot and would otherwise be left out on Unix.
        QDirIterator it(m_base, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_base).relativeFilePath(it.next());
        // The iterator promises no order, so two listings of the same files could differ without
        // sorting.
        files.sort();
        return files;
    }

    // Owns the folder on disk. The two paths below point into it and are valid until init()
    // replaces it for the next test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_base;
    QString m_project;
};

QTEST_MAIN(TestCliCompile)
#include "TestCliCompile.moc"
