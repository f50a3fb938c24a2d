// Sections: where each ends, its page words and its own headers and footers
// are read, kept through editing and written back where they were.

#include "DocumentDescription.h"
#include "richtext/Holder.h"
#include "richtext/PlainText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/rtf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray rtf(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New "
           "Roman;}}"
           "\r\n" +
           body + "}";
}

QByteArrayList entries(const QTextBlock& block)
{
    return block.blockFormat().property(RichText::SectionBreak).value<QByteArrayList>();
}

// The blocks that end a section, by number.
QList<int> breaksOf(const QTextDocument& doc)
{
    QList<int> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (RichText::endsSection(b))
            out << b.blockNumber();
    }
    return out;
}

int count(const QByteArray& data, const char* pattern)
{
    return int(QString::fromLatin1(data).count(QRegularExpression(QLatin1String(pattern))));
}

} // namespace

class TestRtfSections : public QObject
{
    Q_OBJECT

private slots:
    // Two sections as Word and LibreOffice write them: the second one's page
    // words, header and footer go with the paragraph that ends the first;
    // the first one's stay at the document's start. A save reads back the
    // same and a second save gives the same bytes; the lines do not move.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("firstWords");
        QTest::addColumn<int>("preamble"); // the first section's groups and formula settings
        QTest::addColumn<QByteArray>("secondWords");
        QTest::addColumn<int>("secondGroups");
        QTest::addColumn<int>("lost"); // headers and footers, which a text copy loses

        // \titlepg: a header of its own on the first page; the second
        // section turns the page.
        QTest::newRow("Word") << "word-sections.rtf"
                              << QByteArray("\\paperw11906\\paperh16838\\margl1701\\margr850"
                                            "\\margt1134\\margb1134\\gutter0\\sectd\\ltrsect"
                                            "\\linex0\\headery708\\footery708\\colsx708"
                                            "\\endnhere\\titlepg\\sectlinegrid360"
                                            "\\sectdefaultcl\\sftnbj")
                              << 4
                              << QByteArray("\\sectd\\ltrsect\\lndscpsxn\\pgwsxn16838\\pghsxn11906"
                                            "\\marglsxn1134\\margrsxn1134\\margtsxn1701"
                                            "\\margbsxn850\\linex0\\headery708\\footery708"
                                            "\\colsx708\\endnhere\\sectlinegrid360"
                                            "\\sectdefaultcl\\sftnbj")
                              << 2 << 5;
        // \sect comes after the \par of the section's last paragraph, and the
        // section's words run on between its header and footer.
        QTest::newRow("LibreOffice")
            << "libreoffice-sections.rtf"
            << QByteArray("\\paperh16838\\paperw11906\\margl1701\\margr850\\margt1134\\margb1134"
                          "\\sectd\\sbknone\\pgndec\\sftnnar\\saftnnrlc\\sectunlocked1\\pgwsxn11906"
                          "\\pghsxn16838\\marglsxn1701\\margrsxn850\\margtsxn1693\\headery1134"
                          "\\margbsxn1693\\footery1134\\pgndec")
            << 2
            << QByteArray("\\sectd\\sftnnar\\saftnnrlc\\sectunlocked1\\pgwsxn16838\\pghsxn11906"
                          "\\marglsxn1134\\margrsxn1134\\margtsxn1409\\headery850\\margbsxn1409"
                          "\\footery850\\pgndec\\sbkpage\\headery850")
            << 2 << 4;
    }

    void fixtures()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, firstWords);
        QFETCH(int, preamble);
        QFETCH(QByteArray, secondWords);
        QFETCH(int, secondGroups);
        QFETCH(int, lost);
        const QByteArray original = fixture(file);
        QVERIFY(!original.isEmpty());

        QTextDocument doc;
        RtfReader::read(original, doc);
        QCOMPARE(Holder::lineCount(doc), 4);
        QCOMPARE(breaksOf(doc), QList<int>{1});
        QCOMPARE(RichText::firstSectionWords(doc), firstWords);
        QCOMPARE(RichText::keptPreamble(doc).size(), preamble);
        const QByteArrayList second = entries(doc.findBlockByNumber(1));
        QCOMPARE(second.value(0), secondWords);
        int groups = 0;
        for (const QByteArray& entry : second) {
            if (entry.startsWith("{\\header") || entry.startsWith("{\\footer"))
                ++groups;
        }
        QCOMPARE(groups, secondGroups);
        // A text copy loses every header and footer, and says so.
        PlainText::Loss loss;
        PlainText::write(doc, &loss);
        QCOMPARE(loss.objects, lost);

        const QByteArray saved = RtfWriter::write(doc);
        QCOMPARE(count(saved, "\\\\sect(?![a-z])"), 1);
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(describeDocument(again), describeDocument(doc));
        QCOMPARE(RtfWriter::write(again), saved);
    }

    // Where a break lands, and what the next section keeps, for the ways
    // files place \sect.
    void breaks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("block"); // the block that ends the first section, or -1
        QTest::addColumn<QByteArrayList>("next");
        QTest::addColumn<QByteArray>("first");

        QTest::newRow("\\sect ends the paragraph")
            << QByteArray("\\sectd\\cols2 a\\sect\\sectd\\lndscpsxn b") << 2 << 0
            << QByteArrayList{"\\sectd\\lndscpsxn"} << QByteArray("\\sectd\\cols2");
        QTest::newRow("\\sect after \\par adds no line")
            << QByteArray("a\\par\\sect\\sectd b\\par") << 2 << 0 << QByteArrayList{"\\sectd"}
            << QByteArray();
        QTest::newRow("an empty paragraph ends the section")
            << QByteArray("a\\par\\par\\sect\\sectd b") << 3 << 1 << QByteArrayList{"\\sectd"}
            << QByteArray();
        QTest::newRow("sections without a paragraph of their own")
            << QByteArray("a\\sect\\sectd\\cols2\\sect\\sectd\\titlepg{\\headerf x\\par}b") << 2
            << 0
            << QByteArrayList{"\\sectd\\cols2", "\\sect", "\\sectd\\titlepg", "{\\headerf x\\par}"}
            << QByteArray();
        QTest::newRow("no paragraph before the first \\sect")
            << QByteArray("\\sectd\\cols2\\sect\\sectd\\cols3 a") << 1 << -1 << QByteArrayList()
            << QByteArray("\\sectd\\cols3");
        QTest::newRow("\\sectd starts the words afresh")
            << QByteArray("a\\sect" + QByteArray("\\sectd\\cols2").repeated(5000) + " b") << 2 << 0
            << QByteArrayList{"\\sectd\\cols2"} << QByteArray();
        QTest::newRow("page border words")
            << QByteArray("\\sectd\\pgbrdrt\\brdrs\\brdrw10\\brsp20\\pgbrdrb\\brdrdb\\b a") << 1
            << -1 << QByteArrayList()
            << QByteArray("\\sectd\\pgbrdrt\\brdrs\\brdrw10\\brsp20"
                          "\\pgbrdrb\\brdrdb");
        QTest::newRow("section words in a skipped group stay there")
            << QByteArray("{\\*\\pnseclvl1\\pnucrm}{\\stylesheet{\\sectd\\cols2 x;}}a") << 1 << -1
            << QByteArrayList() << QByteArray();
        QTest::newRow("\\sect in a row ends nothing")
            << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\sect\\cell\\row\\pard b") << 2 << -1
            << QByteArrayList() << QByteArray();
    }

    void breaks()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, lines);
        QFETCH(int, block);
        QFETCH(QByteArrayList, next);
        QFETCH(QByteArray, first);
        QTextDocument doc;
        RtfReader::read(rtf(body), doc);
        QCOMPARE(Holder::lineCount(doc), lines);
        QCOMPARE(breaksOf(doc), block < 0 ? QList<int>() : QList<int>{block});
        if (block >= 0)
            QCOMPARE(entries(doc.findBlockByNumber(block)), next);
        QCOMPARE(RichText::firstSectionWords(doc), first);
        // Written and read again: the same.
        QTextDocument again;
        RtfReader::read(RtfWriter::write(doc), again);
        QCOMPARE(describeDocument(again), describeDocument(doc));
    }

    // A section that ends with a table row: the break follows the row,
    // whether the table goes on in the next section or not.
    void tableEndsSection_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("block");
        QTest::newRow("the table goes on")
            << QByteArray("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\sect\\sectd\\lndscpsxn"
                          "\\trowd\\cellx1000\\pard\\intbl b\\cell\\row\\pard c\\par")
            << 1;
        QTest::newRow("text follows")
            << QByteArray("\\trowd\\cellx1000\\clvmgf\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
                          "\\trowd\\cellx1000\\clvmrg\\cellx2000\\pard\\intbl c\\cell\\cell\\row"
                          "\\sect\\sectd\\lndscpsxn\\pard d\\par")
            << 3;
    }

    void tableEndsSection()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, block);
        QTextDocument doc;
        RtfReader::read(rtf(body), doc);
        QCOMPARE(Holder::lineCount(doc), 3);
        QCOMPARE(breaksOf(doc), QList<int>{block});
        QVERIFY(QTextCursor(doc.findBlockByNumber(block)).currentTable());
        const QByteArray saved = RtfWriter::write(doc);
        QCOMPARE(count(saved, "\\\\row\\s*\\\\sect\\s*\\\\sectd\\\\lndscpsxn"), 1);
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(describeDocument(again), describeDocument(doc));
        QCOMPARE(Holder::lineCount(again), 3);
    }

    // Editing: a paragraph that ends a section, split with Enter, ends it
    // with its second half; edits elsewhere leave the break alone; copying
    // a question into a ticket does not bring the file's sections along.
    void editing()
    {
        QTextDocument doc;
        RtfReader::read(fixture("word-sections.rtf"), doc);
        const QByteArrayList second = entries(doc.findBlockByNumber(1));
        QTextCursor cursor(doc.findBlockByNumber(1));
        cursor.movePosition(QTextCursor::NextWord);
        cursor.insertBlock();
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("новый"));
        QTextCursor(doc.findBlockByNumber(0)).insertBlock();
        QTextCursor(doc.findBlockByNumber(5)).insertText(QStringLiteral("правка "));
        QCOMPARE(breaksOf(doc), QList<int>{4});
        QCOMPARE(entries(doc.findBlockByNumber(4)), second);

        const QByteArray saved = RtfWriter::write(doc);
        QCOMPARE(count(saved, "\\\\sect(?![a-z])"), 1);
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(breaksOf(again), QList<int>{4});
        QCOMPARE(again.findBlockByNumber(4).text(), QStringLiteral("новый"));

        QTextDocument ticket;
        QTextCursor at(&ticket);
        Holder::copyRange(doc, 0, Holder::textEnd(doc), at);
        QCOMPARE(Holder::lineCount(ticket), Holder::lineCount(doc));
        QVERIFY(breaksOf(ticket).isEmpty());
        QVERIFY(!RtfWriter::write(ticket).contains("\\sect"));
    }

    // What the writer does not trust of a block's break is left out, so the
    // rest of the file stays whole.
    void damagedBreakIsLeftOut()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText(QStringLiteral("a"));
        QTextBlockFormat format;
        format.setProperty(RichText::SectionBreak,
                           QVariant::fromValue(QByteArrayList{"\\sectd\\cols2", "{\\header x",
                                                              "\\cols2 text", "{\\footer y}"}));
        format.setProperty(RichText::SectionId, 1);
        cursor.mergeBlockFormat(format);
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("b"));
        const QByteArray saved = RtfWriter::write(doc);
        QVERIFY(saved.contains("\\sect \r\n\\sectd\\cols2{\\footer y}"));
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(again.toPlainText(), QStringLiteral("a\nb"));
        QCOMPARE(entries(again.begin()), QByteArrayList({"\\sectd\\cols2", "{\\footer y}"}));
    }
};

QTEST_MAIN(TestRtfSections)
#include "TestRtfSections.moc"
