#include "compiler/QuestionReader.h"
#include "project/ProjectRec.h"
#include "richtext/Holder.h"
#include "richtext/ListLabel.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QtTest>

namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/rtf/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Per block: "-" for a plain paragraph, else the list's level and its style.
QStringList shape(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        out << (list ? QString::number(list->format().indent()) + u':' +
                           QString::number(int(list->format().style()))
                     : QStringLiteral("-"));
    }
    return out;
}

const QString kWordLists = QStringLiteral("Вопросы:\n"
                                          "1.\tПервый\n"
                                          "a.\tПодпункт\n"
                                          "i.\tГлубже\n"
                                          "b.\tЕщё\n"
                                          "2.\tВторой\n"
                                          "a.\tСнова\n"
                                          "Между\n"
                                          "\u2022\tТочка\n"
                                          "\u2022\tЕщё точка\n"
                                          "Конец\n"); // the file ends with \par

} // namespace

class TestRtfLists : public QObject
{
    Q_OBJECT

private slots:
    // A list as Word writes it: levels with their own styles, a deeper level
    // counting from 1 again under each item above it, a bulleted list.
    void wordListsRead()
    {
        QTextDocument doc;
        RtfReader::read(fixture("word-lists.rtf"), doc);
        QCOMPARE(ListLabel::labelledText(doc), kWordLists);
        // The labels are no part of the text.
        QCOMPARE(doc.findBlockByNumber(1).text(), QString("Первый"));
        const QStringList expected = {"-",
                                      "1:" + QString::number(QTextListFormat::ListDecimal),
                                      "2:" + QString::number(QTextListFormat::ListLowerAlpha),
                                      "3:" + QString::number(QTextListFormat::ListLowerRoman),
                                      "2:" + QString::number(QTextListFormat::ListLowerAlpha),
                                      "1:" + QString::number(QTextListFormat::ListDecimal),
                                      "2:" + QString::number(QTextListFormat::ListLowerAlpha),
                                      "-",
                                      "1:" + QString::number(QTextListFormat::ListDisc),
                                      "1:" + QString::number(QTextListFormat::ListDisc),
                                      "-",
                                      "-"};
        QCOMPARE(shape(doc), expected);
        // \li720 with the list's own step taken off: written back as it came.
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().leftMargin() +
                     doc.indentWidth() * doc.findBlockByNumber(1).textList()->format().indent(),
                 720 / 15.0);
    }

    // Saved and read again: the same lists, levels and labels; the saved
    // file has the list tables and the labels for readers without lists.
    void wordListsRoundTrip()
    {
        QTextDocument doc;
        RtfReader::read(fixture("word-lists.rtf"), doc);
        const QByteArray saved = RtfWriter::write(doc);
        QVERIFY(saved.contains("{\\*\\listtable"));
        QVERIFY(saved.contains("{\\*\\listoverridetable"));
        QCOMPARE(saved.count("{\\listtext"), 8);
        QCOMPARE(saved.count("\\listoverride\\"), 2);
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(ListLabel::labelledText(again), kWordLists);
        QCOMPARE(shape(again), shape(doc));
        QCOMPARE(RtfWriter::write(again), saved);
    }

    // Word 2003's lists inside table cells, one with a negative \listid (an
    // id like any other): they stay lists across a save, numbering on after
    // the table, and a cell's labels do not become typed text.
    void listsInCellsRoundTrip()
    {
        QTextDocument doc;
        RtfReader::read(fixture("word-lists-in-cells.rtf"), doc);
        const QString expected =
            QStringLiteral("Таблица:\n1.\tодин\n2.\tдва\n\u2022\tточка\n3.\tтри\nконец\n");
        QCOMPARE(ListLabel::labelledText(doc), expected);
        const QByteArray saved = RtfWriter::write(doc);
        QCOMPARE(saved.count("{\\listtext"), 4);
        QTextDocument again;
        RtfReader::read(saved, again);
        QCOMPARE(ListLabel::labelledText(again), expected);
        QCOMPARE(shape(again), shape(doc));
    }

    // LibreOffice's writing of libreoffice-lists.fodt: a level that starts
    // at 3, a bracket after a letter, nothing between label and text
    // (\levelfollow2); read, saved and read again alike.
    void libreOfficeListsRoundTrip()
    {
        QTextDocument doc;
        RtfReader::read(fixture("libreoffice-lists.rtf"), doc);
        const QString expected = QStringLiteral(
            "Вопросы\n1.Один\na)Два\niii.Три\niv.Четыре\n2.Пять\nМежду\n"
            "\u2022Точка\n\u2022Ещё\n");
        QCOMPARE(ListLabel::labelledText(doc), expected);
        QTextDocument again;
        RtfReader::read(RtfWriter::write(doc), again);
        QCOMPARE(ListLabel::labelledText(again), expected);
        QCOMPARE(shape(again), shape(doc));
    }

    // First numbers, a pattern around the number, and numbering that goes on
    // after a paragraph outside the list.
    void numbersRoundTrip_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QByteArray table =
            "{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat5{\\leveltext\\'03(\\'00);}"
            "}{\\listlevel\\levelnfc3\\levelfollow1{\\leveltext\\'04\\'00.\\'01.;}}\\listid9}}"
            "{\\*\\listoverridetable{\\listoverride\\listid9\\ls3}}";
        QTest::newRow("start, brackets, levels")
            << table + "\\pard\\ls3 a\\par\\pard\\ls3\\ilvl1 b\\par\\pard\\ls3 c\\par\\pard\\ls3"
                       "\\ilvl1 d"
            << QString("(5)\ta\n5.A. b\n(6)\tc\n6.A. d");
        QTest::newRow("numbering goes on after a plain paragraph")
            << table + "\\pard\\ls3 a\\par\\pard x\\par\\pard\\ls3 b"
            << QString("(5)\ta\nx\n(6)\tb");
        QTest::newRow("old-style numbers")
            << QByteArray("\\pard{\\*\\pn\\pnlvlbody\\pnlcrm\\pnstart2{\\pntxta )}}a\\par b\\par"
                          "\\pard c")
            << QString("ii)\ta\niii)\tb\nc");
    }
    void numbersRoundTrip()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTextDocument doc;
        RtfReader::read("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}" + body + "}", doc);
        QCOMPARE(ListLabel::labelledText(doc), expected);
        QTextDocument again;
        RtfReader::read(RtfWriter::write(doc), again);
        QCOMPARE(ListLabel::labelledText(again), expected);
    }

    // A list label is the question's numbering: never copied into a ticket,
    // whatever it is (a letter too), and the line count does not move.
    void labelIsNumberingPrefix()
    {
        const QByteArray rtf =
            "{\\rtf1\\ansi\\ansicpg1251{\\*\\listtable{\\list{\\listlevel\\levelnfc4"
            "{\\leveltext\\'02\\'00);}}\\listid1}}{\\*\\listoverridetable{\\listoverride"
            "\\listid1\\ls1}}{\\listtext a)\\tab}\\pard\\ls1 \\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 "
            "\\'e0) \\'e4\\'e0 \\'e1) \\'ed\\'e5\\'f2\\par{\\listtext b)\\tab}\\pard\\ls1 2005 "
            "\\'e3\\'ee\\'e4\\par}";
        QTextDocument holder;
        RtfReader::read(rtf, holder);
        QCOMPARE(Holder::lineCount(holder), 2);
        QCOMPARE(QuestionReader::questionText(holder, 0, false), QString("Вопрос а) да б) нет"));
        QCOMPARE(QuestionReader::questionText(holder, 0, true), QString("Вопрос "));
        QCOMPARE(QuestionReader::questionText(holder, 1, false), QString("год"));
        QTextDocument ticket;
        QTextCursor at(&ticket);
        QuestionReader::loadResToRed(holder, 0, false, at);
        QCOMPARE(ticket.toPlainText(), QString("Вопрос а) да б) нет"));
        QVERIFY(!ticket.begin().textList());
    }
};

QTEST_MAIN(TestRtfLists)
#include "TestRtfLists.moc"
