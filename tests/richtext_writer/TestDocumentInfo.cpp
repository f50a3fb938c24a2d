/*
 * Tests how a document's comment and the other entries of the RTF \info group are read, held with
 * a QTextDocument and written back. The readers are called directly on raw bytes, while the file
 * tests pass through DocumentFile in a temporary directory, using a .vop name for RTF and a .txt
 * name for plain text. One data table drives both a direct read and a load, edit, save and reload,
 * so both paths must give the same kept bytes.
 */
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

class TestDocumentInfo : public QObject
{
    Q_OBJECT

private slots:
    void readComment_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("comment");
        QTest::newRow("word processor")
            << QByteArray(
                   "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times;}}{\\info{\\title T}"
                   "{\\author A}{\\doccomm \\'cd\\'e0\\'f7\\'e0\\'eb\\'fc\\u1066?\\{x\\}}"
                   "{\\creatim\\yr2020}}\\pard text\\par}")
            << QString("НачальЪ{x}");
        // Byte E9 is "é" in 1252 but "й" in 1251, so a reader with a fixed code page fails here.
        QTest::newRow("other code page")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252{\\info{\\doccomm caf\\'e9}}\\pard x\\par}")
            << QString("café");
        QTest::newRow("none") << QByteArray("{\\rtf1\\ansi{\\info{\\title T}}\\pard x\\par}")
                              << QString();
        QTest::newRow("not in the header")
            << QByteArray("{\\rtf1\\ansi\\pard x{\\info{\\doccomm y}}\\par}") << QString();
        // Neither group is closed: the text up to the end of the data still counts as the comment.
        QTest::newRow("cut short") << QByteArray("{\\rtf1{\\info{\\doccomm abc") << QString("abc");
    }
    void readComment()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, comment);
        QCOMPARE(DocumentInfo::readComment(rtf), comment);
    }

    // What we write comes back, whatever the characters; a plain-text file
    // read into the same document has no comment.
    void roundTrip()
    {
        QTemporaryDir dir;
        const QString comment =
            "Начальное число: 5; {скобки} \\ € ∑ 𝔸 конец\tтаб"; // ∑ and 𝔸 are not in Windows-1251
        QTextDocument doc;
        doc.setPlainText("Билет");
        DocumentInfo::setComment(doc, comment);
        QVERIFY(RtfWriter::write(doc).contains("{\\info{\\doccomm "));
        DocumentFile::save(doc, dir.path() + "/a.vop");
        QTextDocument back;
        DocumentFile::load(back, dir.path() + "/a.vop");
        QCOMPARE(DocumentInfo::comment(back), comment);
        QCOMPARE(back.toPlainText(), QString("Билет"));

        DocumentFile::save(doc, dir.path() + "/a.txt");
        // back still holds the comment from the .vop load, so this load has to clear it.
        DocumentFile::load(back, dir.path() + "/a.txt");
        QCOMPARE(DocumentInfo::comment(back), QString());
        // With no comment and no kept entries, the whole \info group is left out.
        DocumentInfo::setComment(doc, QString());
        QVERIFY(!RtfWriter::write(doc).contains("\\info"));
    }

    // A colleague's title, author and dates are not shown, and a load and
    // save keep them; a comment of ours is written beside them.
    void otherEntriesAreKept_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QByteArray>("kept");
        // Compared byte for byte, so hex escapes, escaped braces and the \* group must stay
        // undecoded.
        const QByteArray entries =
            "{\\title \\'c1\\'e8\\'eb\\'e5\\'f2\\'fb}{\\author Ivanova \\{A\\}}"
            "{\\creatim\\yr2024\\mo5\\dy2}{\\*\\company School 5}";
        QTest::newRow("with a comment") << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info" +
                                               entries + "{\\doccomm old}}\\pard Text\\par}"
                                        << entries;
        QTest::newRow("without a comment")
            << "{\\rtf1\\ansi{\\info" + entries + "}\\pard Text\\par}" << entries;
        QTest::newRow("none") << QByteArray("{\\rtf1\\ansi\\pard Text\\par}") << QByteArray();
        QTest::newRow("only in the body is not ours")
            << QByteArray("{\\rtf1\\ansi\\pard Text\\par{\\info{\\title X}}}") << QByteArray();
        // Unlike a comment, an unclosed entry is dropped; written back, it would unbalance the
        // braces.
        QTest::newRow("cut short") << QByteArray("{\\rtf1\\ansi{\\info{\\title X") << QByteArray();
    }

    void otherEntriesAreKept()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QByteArray, kept);
        QCOMPARE(DocumentInfo::readKeptEntries(rtf), kept);

        QTemporaryDir dir;
        const QString path = dir.path() + "/q.vop";
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rtf);
        // Closing flushes the bytes to disk before DocumentFile reads the path.
        file.close();
        QTextDocument doc;
        DocumentFile::load(doc, path);
        DocumentInfo::setComment(doc, "наш");
        DocumentFile::save(doc, path);
        QTextDocument back;
        DocumentFile::load(back, path);
        QCOMPARE(DocumentInfo::keptEntries(back), kept);
        QCOMPARE(DocumentInfo::comment(back), QString("наш"));

        // Clearing must drop the kept entries as well as the comment, since either would bring
        // \info back.
        DocumentInfo::clear(back);
        QVERIFY(!RtfWriter::write(back).contains("\\info"));
    }
};

QTEST_GUILESS_MAIN(TestDocumentInfo)
#include "TestDocumentInfo.moc"
