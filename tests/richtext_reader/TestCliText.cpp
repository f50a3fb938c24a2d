#include "support/CliRun.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCliText : public QObject
{
    Q_OBJECT

private slots:
    void textPrintsParagraphs();
    void picturesListsEachPicture();
    void missingFileAndBadUsage();
};

void TestCliText::textPrintsParagraphs()
{
    const CliRun run = varnoqc({"text", VARNOQ_TEST_DATA "/rtf/LibreOffice__core__fdo68076.rtf"});
    QCOMPARE(run.status, 0);
    QCOMPARE(run.out, QString("Объект – у\n\n"));
}

void TestCliText::picturesListsEachPicture()
{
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
    QCOMPARE(varnoqc({"pictures"}).status, 2);
    QCOMPARE(varnoqc({"text", "a", "b"}).status, 2);
}

QTEST_MAIN(TestCliText)
#include "TestCliText.moc"
