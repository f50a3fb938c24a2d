// Every file of the shared corpus of real RTF (Word, WordPad, LibreOffice and
// many smaller writers, damaged files included), read, written by us and read
// again, must give the same document.

#include "DocumentDescription.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QtTest>

class TestRtfWriterCorpus : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("path");
        const QDir corpus(VARNOQ_RTF_CORPUS);
        QDirIterator it(corpus.path(), {"*.rtf"}, QDir::Files, QDirIterator::Subdirectories);
        QStringList paths;
        while (it.hasNext())
            paths << it.next();
        paths.sort();
        for (const QString& path : paths)
            QTest::newRow(qPrintable(corpus.relativeFilePath(path))) << path;
    }

    void roundTrip()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument first;
        RtfReader::read(file.readAll(), first);
        QTextDocument second;
        RtfReader::read(RtfWriter::write(first), second);

        // The first difference, not two pages of document.
        QStringList before = describeDocument(first).split('\n');
        QStringList after = describeDocument(second).split('\n');
        // A picture in a format we only draw (QuickDraw) goes out as a PNG of
        // its drawing: the same size, other bytes.
        static const QRegularExpression drawn("kind0 \\d+ bytes \\d+");
        static const QRegularExpression png("kind1 \\d+ bytes \\d+");
        for (qsizetype i = 0; i < qMin(before.size(), after.size()); ++i) {
            if (before[i].contains(drawn)) {
                before[i].replace(drawn, "drawn");
                after[i].replace(drawn, "drawn").replace(png, "drawn");
            }
        }
        for (qsizetype i = 0; i < qMin(before.size(), after.size()); ++i)
            QCOMPARE(after[i], before[i]);
        QCOMPARE(after.size(), before.size());
    }
};

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestRtfWriterCorpus test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRtfWriterCorpus.moc"
