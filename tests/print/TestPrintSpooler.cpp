// Printing through a real spooler: a private CUPS server with a queue that
// writes every job's document to a file; two sheets go through QPrinter to it
// and the PDF that comes out is read back.
#include "PdfProbe.h"
#include "support/CliRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class TestPrintSpooler : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_server;
    QString m_queue;
    QString m_output;

    QString script() const { return QStringLiteral(VARNOQ_SOURCE_DIR "/scripts/cups-test-server.sh"); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The server runs its backend as an unprivileged user when the test
        // runs as root: the backend and its output folder must be reachable.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ExeOwner | QFile::ReadGroup |
                                                QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
        m_server = m_dir.filePath("cups");
        QProcess start;
        start.start("bash", {script(), "start", m_server});
        const bool finished = start.waitForFinished(60000);
        const QString out = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
        QString err = QString::fromUtf8(start.readAllStandardError());
        if (err.isEmpty())
            err = start.errorString();
        if (!finished || start.exitCode() != 0) {
            const QString why = "the private CUPS server did not start: " + err;
            // In CI the spooler is part of the test set-up: its absence is a failure.
            if (qgetenv("CI") == "true")
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        const QStringList fields = out.split(' ');
        QCOMPARE(fields.size(), 3);
        // Qt's print support asks the server named here, before it is first used.
        qputenv("CUPS_SERVER", fields[0].toLocal8Bit());
        m_queue = fields[1];
        m_output = fields[2];
    }

    void cleanupTestCase()
    {
        if (!m_server.isEmpty())
            QProcess::execute("bash", {script(), "stop", m_server});
    }

    void twoSheetsReachThePrinter()
    {
        QString text;
        for (int i = 1; i <= 80; ++i)
            text += QStringLiteral("Строка номер %1\n").arg(i);
        const QString document = m_dir.filePath("tickets.txt");
        {
            QFile file(document);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text.toUtf8());
        }
        QFile::remove(m_output);
        // 80 lines of 12-point text: two portrait sheets of one logical page,
        // margins of 40 mm above and below.
        const CliRun printed =
            varnoqc({"print", document, "--printer", m_queue, "--portrait", "--columns", "1",
                     "--margins", "10,40,10,40", "--numbers", "--base", m_dir.path()});
        QCOMPARE(printed.err, QString());
        QCOMPARE(printed.status, 0);
        QVERIFY2(printed.out.contains(QStringLiteral("листов 2")), qPrintable(printed.out));

        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(m_output) && timer.elapsed() < 60000)
            QTest::qWait(100);
        QVERIFY2(QFileInfo::exists(m_output), "the spooler wrote no output");
        QCOMPARE(PdfProbe::pageCount(m_output), 2);
        const QString sheet1 = PdfProbe::pageText(m_output, 1);
        const QString sheet2 = PdfProbe::pageText(m_output, 2);
        QVERIFY(sheet1.contains(QStringLiteral("Строка номер 1\n")));
        QVERIFY(!sheet1.contains(QStringLiteral("Строка номер 80")));
        QVERIFY(sheet2.contains(QStringLiteral("Строка номер 80")));
        QVERIFY(!sheet2.contains(QStringLiteral("Строка номер 1\n")));
        QVERIFY(sheet2.contains(QRegularExpression("(^|\\n)2\\n")));
        const QSizeF size = PdfProbe::pageSize(m_output, 1);
        QVERIFY(size.width() < size.height());
    }
};

QTEST_MAIN(TestPrintSpooler)
#include "TestPrintSpooler.moc"
