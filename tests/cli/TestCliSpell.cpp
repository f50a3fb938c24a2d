// `varnoqc spell`: the misspelt words of question files of every format the
// program reads, where a teacher finds them, and the exit status a script
// can test.
#include "richtext/DocumentFile.h"
#include "support/CliRun.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// The folder comes from a macro set by the build and is joined to the name when compiling. The
// tests expect four misspelt words at fixed places, so an edit to this file moves the numbers
// below.
const QString fixture = QStringLiteral(VARNOQ_TEST_DATA "/spelling/questions.vop");

// Dropping empty parts removes the one after the last line break, so empty output gives an empty
// list and not a list with one empty string.
QStringList lines(const QString& out)
{
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "FILE:LINE:COLUMN: word" of each finding, without the suggestions.
QStringList places(const QString& out, const QString& path)
{
    QStringList result;
    for (QString line : lines(out)) {
        // Cuts by length without comparing, so each line of the output has to begin with this very
        // path. Findings from a second file would be cut in the wrong place.
        line.remove(0, path.size());
        // Keeps what stands before the first arrow: ":9:17: lihgt → light" becomes ":9:17: lihgt".
        // A line without suggestions stays whole.
        result << line.section(QStringLiteral(" →"), 0, 0);
    }
    return result;
}

} // namespace

// The tests share one temporary folder, which goes away with the object, so the files written
// there need different names.
class TestCliSpell : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

    // Stops the whole program when the file cannot be written. QVERIFY is no use here, since it
    // returns without a value and this function has to return a path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_tmp.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

private slots:
    void everyFormat_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::newRow("vop") << QStringLiteral("vop");
        QTest::newRow("docx") << QStringLiteral("docx");
        QTest::newRow("odt") << QStringLiteral("odt");
    }
    // The same places are expected for each format, so line and column must not depend on how the
    // file is stored. The vop row checks the fixture itself, and the others check a copy saved in
    // their format.
    void everyFormat()
    {
        QFETCH(QString, extension);
        QString path = fixture;
        if (extension != QLatin1String("vop")) {
            QTextDocument doc;
            DocumentFile::load(doc, fixture);
            path = m_tmp.filePath(QStringLiteral("questions.") + extension);
            DocumentFile::save(doc, path);
        }
        const CliRun run = varnoqc({QStringLiteral("spell"), path});
        // Status 1 means that misspelt words were found. The whole list is compared next, so a
        // word reported needlessly fails the test as much as one that was missed.
        QCOMPARE(run.status, 1);
        QCOMPARE(
            places(run.out, path),
            QStringList({QStringLiteral(":1:14: електричество"), QStringLiteral(":2:12: обьём"),
                         QStringLiteral(":5:60: recieve"), QStringLiteral(":9:17: lihgt")}));
        // The right word has to be the first suggestion, whether it stands alone at the end of the
        // line or is followed by a comma and more. value(0) gives an empty string if there are no
        // lines, so the check fails without a crash.
        QVERIFY2(lines(run.out).value(0).endsWith(QStringLiteral(" → электричество")) ||
                     lines(run.out).value(0).contains(QStringLiteral(" → электричество, ")),
                 qPrintable(run.out));
    }

    // A plain Windows-1251 file, a clean one, and both in one run.
    void plainTextAndExitStatus()
    {
        QStringEncoder cp1251("windows-1251");
        const QString clean = write(QStringLiteral("clean.txt"),
                                    cp1251(QStringLiteral("Что такое сила тока?\r\nWhat is "
                                                          "current?\r\n")));
        // The column counts from 1 and includes the indent and the question number: two blanks,
        // "2.", a blank, the seven letters of "Найдите" and another blank fill columns 1 to 13, so
        // the misspelt word starts at 14.
        const QString typo =
            write(QStringLiteral("typo.txt"), cp1251(QStringLiteral("Сила тока.\r\n  2. Найдите "
                                                                    "ускарение тела.\r\n")));
        CliRun run = varnoqc({QStringLiteral("spell"), clean});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QString());
        // One file with a finding makes the status 1 for the whole run, although the file before
        // it has none. That file adds no lines, so places() can cut each line by the length of the
        // second path.
        run = varnoqc({QStringLiteral("spell"), clean, typo});
        QCOMPARE(run.status, 1);
        QCOMPARE(places(run.out, typo), QStringList{QStringLiteral(":2:14: ускарение")});
        QVERIFY(run.out.contains(QStringLiteral("ускорение")));
    }

    void dictionariesAndPersonalList()
    {
        // With the English dictionary alone the two Russian mistakes are no longer reported, and
        // neither are correct Russian words: text in the other alphabet is passed over.
        CliRun run = varnoqc(
            {QStringLiteral("spell"), fixture, QStringLiteral("--dict"), QStringLiteral("en_US")});
        QCOMPARE(run.status, 1);
        QCOMPARE(places(run.out, fixture),
                 QStringList({QStringLiteral(":5:60: recieve"), QStringLiteral(":9:17: lihgt")}));

        // The list starts with a byte order mark, mixes both kinds of line end and has an empty
        // line. If the mark or the carriage return stayed on the first word, it would not match
        // and would be reported again.
        const QString personal =
            write(QStringLiteral("слова.txt"),
                  QByteArray("\xEF\xBB\xBF") + QStringLiteral("обьём\r\nrecieve\n\n").toUtf8());
        run = varnoqc({QStringLiteral("spell"), fixture, QStringLiteral("--personal"), personal});
        QCOMPARE(places(run.out, fixture), QStringList({QStringLiteral(":1:14: електричество"),
                                                        QStringLiteral(":9:17: lihgt")}));
    }

    // An unreadable or unknown input gives status 1, and a command without a file gives 2. That
    // keeps 2 for a wrong command line, but 1 is shared with "mistakes found", so a script has to
    // look at the error text to tell those apart.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown dictionary")
            << QStringList{QStringLiteral("spell"), fixture, QStringLiteral("--dict"),
                           QStringLiteral("xx_XX")}
            << 1 << QStringLiteral("«xx_XX»");
        QTest::newRow("dictionary name as a path")
            << QStringList{QStringLiteral("spell"), fixture, QStringLiteral("--dict"),
                           QStringLiteral("../../etc/passwd")}
            << 1 << QStringLiteral("passwd");
        QTest::newRow("missing file")
            << QStringList{QStringLiteral("spell"), QStringLiteral("/nonexistent/a.vop")} << 1
            << QStringLiteral("/nonexistent/a.vop");
        QTest::newRow("missing personal list")
            << QStringList{QStringLiteral("spell"), fixture, QStringLiteral("--personal"),
                           QStringLiteral("/nonexistent/words.txt")}
            << 1 << QStringLiteral("words.txt");
        QTest::newRow("no file") << QStringList{QStringLiteral("spell")} << 2
                                 << QStringLiteral("spell");
    }
    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        const CliRun run = varnoqc(args);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        // A refusal prints no findings, even in the rows where the question file itself can be
        // read.
        QCOMPARE(run.out, QString());
    }
};

QTEST_MAIN(TestCliSpell)
#include "TestCliSpell.moc"
