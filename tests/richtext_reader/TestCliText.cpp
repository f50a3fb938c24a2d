/*
 * Runs the varnoqc command with argument lists through the varnoqc() helper and checks what a
 * caller sees: exit status, standard output and error text. The slots share no state; fixtures
 * come from VARNOQ_TEST_DATA, and a file that must be absent or be written is named inside a
 * temporary directory. Status 0 goes with success, 1 with a missing file and 2 with a wrong number
 * of arguments.
 */
#include "support/CliRun.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

class TestCliText : public QObject
{
    Q_OBJECT

private slots:
    void textPrintsParagraphs();
    void picturesListsEachPicture();
    void missingFileAndBadUsage();
    void listLabels();
};

void TestCliText::textPrintsParagraphs()
{
    const CliRun run = varnoqc({"text", VARNOQ_TEST_DATA "/rtf/LibreOffice__core__fdo68076.rtf"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("Объект – у\n\n"));
}

void TestCliText::picturesListsEachPicture()
{
    // The text command is run first to show that the picture leaves its placeholder character in
    // the text as well.
    const CliRun text =
        varnoqc({"text", VARNOQ_TEST_DATA "/rtf/tbluemel__rtf.js__simplepngbin.rtf"});
    QVERIFY(text.out.contains(QChar::ObjectReplacementCharacter));
    const CliRun run =
        varnoqc({"pictures", VARNOQ_TEST_DATA "/rtf/tbluemel__rtf.js__simplepngbin.rtf"});
    QCOMPARE(run.status, 0);
    const QStringList lines = run.out.split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY2(QRegularExpression("^picture png \\d+x\\d+ yes$").match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QString("Рисунков и объектов: 1, показано: 1"));
}

void TestCliText::missingFileAndBadUsage()
{
    QTemporaryDir dir;
    const CliRun missing = varnoqc({"text", dir.filePath("нет.rtf")});
    QCOMPARE(missing.status, 1);
    QVERIFY(missing.err.contains(dir.filePath("нет.rtf")));
    // Too few and too many arguments end alike, and with another status than a file that cannot be
    // found.
    QCOMPARE(varnoqc({"pictures"}).status, 2);
    QCOMPARE(varnoqc({"text", "a", "b"}).status, 2);
}

// List items show their labels as a word processor's text export does: a
// bullet, numbers, letters and kana, each followed by what the list puts after
// it; a plain-text copy holds them too.
void TestCliText::listLabels()
{
    const CliRun run = varnoqc({"text", VARNOQ_TEST_DATA "/rtf/word-list-labels.rtf"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("Списки:\n•\tмаркер\n1.\tодин\n2.\tдва\na.\tбуква\n"
                              "ｱ.\tкана\nｲ.\tещё\nконец\n\n"));
    QTemporaryDir dir;
    const QString txt = dir.filePath("lists.txt");
    QCOMPARE(varnoqc({"convert", VARNOQ_TEST_DATA "/rtf/word-lists.rtf", txt}).status, 0);
    QFile file(txt);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringDecoder cp1251("windows-1251");
    // The file is saved in Windows-1251 with CRLF line ends, so its bytes are decoded before the
    // Cyrillic labels are compared.
    const QString saved = cp1251(file.readAll());
    QVERIFY2(saved.contains(QString("\r\n1.\tПервый\r\na.\tПодпункт\r\ni.\tГлубже")),
             qPrintable(saved));
}

QTEST_MAIN(TestCliText)
#include "TestCliText.moc"
