// varnoqc formula and varnoqc formulas, run in-process.
#include "support/CliRun.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

class TestCliFormula : public QObject
{
    Q_OBJECT

private slots:
    void formulaThenFormulas();
    void samplesAsLinearText();
    void errors_data();
    void errors();
};

// A formula written to RTF comes back as the same linear text; the PNG is its drawing.
void TestCliFormula::formulaThenFormulas()
{
    QTemporaryDir dir;
    const QString rtf = dir.filePath(QStringLiteral("f.rtf"));
    const QString png = dir.filePath(QStringLiteral("f.png"));
    // The listing is compared with this text character for character, so it has to be written just
    // as the formulas command prints it, braces and blanks included.
    const QString linear = QStringLiteral("\\frac{a+b}{c^{2}} \\le \\sqrt{x_{1}}");
    const CliRun made = varnoqc({QStringLiteral("formula"), linear, QStringLiteral("--out"), rtf,
                                 QStringLiteral("--png"), png});
    QCOMPARE(made.status, 0);
    QVERIFY2(made.err.isEmpty(), qPrintable(made.err));
    QFile file(rtf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("{\\rtf1"));
    QVERIFY(bytes.contains("{\\mmathPict "));
    const QImage image(png);
    QVERIFY(!image.isNull());
    // A fraction, a sign and a root side by side are wider than tall whatever the font, so no
    // exact size is needed.
    QVERIFY(image.width() > image.height());

    const CliRun listed = varnoqc({QStringLiteral("formulas"), rtf});
    QCOMPARE(listed.status, 0);
    // The listing gives the formula a line of its own, closed by a line break.
    QCOMPARE(listed.out, linear + QLatin1Char('\n'));
}

void TestCliFormula::samplesAsLinearText()
{
    const CliRun run = varnoqc(
        {QStringLiteral("formulas"), QStringLiteral(VARNOQ_TEST_DATA "/formula/system.rtf")});
    QCOMPARE(run.status, 0);
    // Four backslashes in the source are two in the output, the row separator between the
    // equations.
    QCOMPARE(run.out, QStringLiteral("\\begin{cases} x+y = 5 \\\\ x-y = 1 \\end{cases}\n"));
}

void TestCliFormula::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    // The parent folder does not exist, so the path serves both as an output that cannot be
    // written and as an input that is missing.
    const QString out = QDir::temp().filePath(QStringLiteral("varnoq-no-such-dir/x/f.rtf"));
    // Status 1 stands for a bad formula or a file problem, 2 for a wrong command line. The output
    // path here is unusable too, yet the formula is what gets reported, so it is parsed before
    // anything is written.
    QTest::newRow("bad formula") << QStringList{"formula", "\\frac{a", "--out", out} << 1
                                 << QStringLiteral("Ошибка в формуле, позиция 6");
    QTest::newRow("no --out") << QStringList{"formula", "x"} << 2
                              << QStringLiteral("Неверное число аргументов команды «formula»");
    QTest::newRow("bad size") << QStringList{"formula", "x", "--out", out, "--size", "0"} << 2
                              << QStringLiteral("Размер формулы");
    // The expected message is the path itself: the error has to name the file.
    QTest::newRow("folder missing") << QStringList{"formula", "x", "--out", out} << 1 << out;
    QTest::newRow("file missing") << QStringList{"formulas", out} << 1
                                  << QStringLiteral("не найден");
}

void TestCliFormula::errors()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const CliRun run = varnoqc(args);
    QCOMPARE(run.status, status);
    // Only a fragment is looked for, so the wording around it may change freely.
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
}

QTEST_MAIN(TestCliFormula)
#include "TestCliFormula.moc"
