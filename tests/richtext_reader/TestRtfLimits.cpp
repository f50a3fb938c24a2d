// Hostile RTF: rows, cells, nesting and list numbers a file may ask for
// without limit. Each is read whole, in order, and what it costs stays
// bounded (the times are measured in bench/readers, not here).
#include "richtext/Holder.h"
#include "richtext/ListLabel.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfTables.h"
#include "richtext/rtf/RtfWriter.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

namespace {

const QByteArray kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}";

QByteArray rtf(const QByteArray& body)
{
    return kHead + body + "}";
}

// Every table of the document, nested ones too, with its depth (1 for the
// outermost).
void collectTables(QTextFrame* frame, int depth, QList<std::pair<QTextTable*, int>>& out)
{
    for (QTextFrame* child : frame->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(child);
        if (table)
            out << std::make_pair(table, depth);
        collectTables(child, table ? depth + 1 : depth, out);
    }
}

QList<std::pair<QTextTable*, int>> tables(const QTextDocument& doc)
{
    QList<std::pair<QTextTable*, int>> out;
    collectTables(doc.rootFrame(), 1, out);
    return out;
}

// The cells' texts of a row, in column order, paragraphs joined by '~'.
QStringList rowCells(const QTextTable& table, int row)
{
    QStringList cells;
    for (int c = 0; c < table.columns(); ++c) {
        const QTextTableCell cell = table.cellAt(row, c);
        if (cell.row() != row || cell.column() != c)
            continue;
        QTextCursor text = cell.firstCursorPosition();
        text.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        cells << text.selectedText().replace(QChar::ParagraphSeparator, u'~');
    }
    return cells;
}

// One row of `cells` cells named c1, c2, ... after a definition of as many.
QByteArray wideRow(int cells)
{
    QByteArray body = "\\trowd";
    for (int i = 1; i <= cells; ++i)
        body += "\\cellx" + QByteArray::number(100 * i);
    body += "\\pard\\intbl ";
    for (int i = 1; i <= cells; ++i)
        body += 'c' + QByteArray::number(i) + "\\cell ";
    return rtf(body + "\\row\\pard after");
}

QStringList names(int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("c%1").arg(i);
    return list;
}

} // namespace

class TestRtfLimits : public QObject
{
    Q_OBJECT

private slots:
    void wideRowKeepsEveryCellInOrder_data();
    void wideRowKeepsEveryCellInOrder();
    void longTableGoesOnInTablesOfBoundedSize();
    void reusedDefinitionsCannotMultiplyCells();
    void mergesInEveryRowKeepTheText();
    void nestingIsCutAtTheDeepestLevel();
    void listStartIsClamped();
};

void TestRtfLimits::wideRowKeepsEveryCellInOrder_data()
{
    QTest::addColumn<int>("cells");
    QTest::addColumn<int>("columns");
    // Word's limit is 63 columns; LibreOffice and generators write more.
    QTest::newRow("70 cells") << 70 << 70;
    QTest::newRow("past the column limit") << 300 << 256;
}

// Cells past the column limit go into the last cell after its own text, in
// the order they came; a save writes them all back.
void TestRtfLimits::wideRowKeepsEveryCellInOrder()
{
    QFETCH(int, cells);
    QFETCH(int, columns);
    QTextDocument doc;
    RtfReader::read(wideRow(cells), doc);
    QTextDocument again;
    RtfReader::read(RtfWriter::write(doc), again);
    for (const QTextDocument* d : {&doc, &again}) {
        const auto all = tables(*d);
        QCOMPARE(all.size(), 1);
        const QTextTable& table = *all.first().first;
        QCOMPARE(table.rows(), 1);
        QCOMPARE(table.columns(), columns);
        QStringList expected = names(1, columns - 1);
        expected << names(columns, cells).join(u'~');
        QCOMPARE(rowCells(table, 0), expected);
        QCOMPARE(Holder::lineCount(*d), 2);
    }
}

// Qt's work on one table grows faster than its cells: a long table goes on
// in further tables of at most kMaxTableCells cells. The rows, their order
// and the lines stay as they were, and the tables are written back as one.
void TestRtfLimits::longTableGoesOnInTablesOfBoundedSize()
{
    const int rows = int(RtfTables::kMaxTableCells / 3) * 2 + 100;
    QByteArray body;
    for (int r = 0; r < rows; ++r) {
        body += "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl ";
        for (int c = 0; c < 3; ++c)
            body += 'r' + QByteArray::number(r) + 'c' + QByteArray::number(c) + "\\cell ";
        body += "\\row\n";
    }
    const QByteArray data = rtf(body + "\\pard after");
    QTextDocument doc;
    RtfReader::read(data, doc);
    const auto all = tables(doc);
    QCOMPARE(all.size(), 3);
    int row = 0;
    for (const auto& [table, depth] : all) {
        QCOMPARE(depth, 1);
        QVERIFY(qint64(table->rows()) * table->columns() <= RtfTables::kMaxTableCells);
        for (int r = 0; r < table->rows(); ++r, ++row) {
            const QString n = QString::number(row);
            QCOMPARE(rowCells(*table, r),
                     QStringList({'r' + n + "c0", 'r' + n + "c1", 'r' + n + "c2"}));
        }
    }
    QCOMPARE(row, rows);
    QCOMPARE(Holder::lineCount(doc), rows + 1);
    QCOMPARE(Holder::lineText(doc, rows), QString("after"));
    // Written, the tables are one run of rows, read back the same.
    const QByteArray written = RtfWriter::write(doc);
    QCOMPARE(written.count("\\row"), rows);
    QTextDocument again;
    RtfReader::read(written, again);
    QCOMPARE(Holder::lineCount(again), rows + 1);
    QCOMPARE(Holder::lineText(again, rows - 1), Holder::lineText(doc, rows - 1));
}

// A row definition of many cells, given once and reused by rows of one short
// cell each, would make the document hold rows x definition cells: all
// tables together hold at most kMaxCells, and the text past them goes on in
// the last cell, in order.
void TestRtfLimits::reusedDefinitionsCannotMultiplyCells()
{
    QByteArray body = "\\trowd";
    for (int i = 1; i <= 256; ++i)
        body += "\\cellx" + QByteArray::number(30 * i);
    const int rows = int(RtfTables::kMaxCells / 256) + 50;
    for (int r = 0; r < rows; ++r)
        body += "\\pard\\intbl " + QByteArray::number(r) + "\\cell\\row\n";
    QTextDocument doc;
    RtfReader::read(rtf(body + "\\pard after"), doc);
    qint64 cells = 0;
    QStringList text;
    for (const auto& [table, depth] : tables(doc)) {
        cells += qint64(table->rows()) * table->columns();
        for (int r = 0; r < table->rows(); ++r)
            text << rowCells(*table, r).join(QString()).split(u'~');
    }
    QVERIFY2(cells <= RtfTables::kMaxCells, qPrintable(QString::number(cells)));
    text.removeAll(QString());
    QStringList expected;
    for (int r = 0; r < rows; ++r)
        expected << QString::number(r);
    QCOMPARE(text, expected);
    QCOMPARE(Holder::lineText(doc, Holder::lineCount(doc) - 1), QString("after"));
}

// Rows whose cells end at other edges than the row before become merged
// cells, one merge a row, and each merge costs Qt a pass over the table:
// past the document's allowance the cells stay apart, text and all.
void TestRtfLimits::mergesInEveryRowKeepTheText()
{
    QByteArray body;
    const int rows = 4000;
    for (int r = 0; r < rows; ++r) {
        body += r % 2 ? "\\trowd\\cellx1000\\cellx5000" : "\\trowd\\cellx2000\\cellx5000";
        body += "\\pard\\intbl a" + QByteArray::number(r) + "\\cell b" + QByteArray::number(r) +
                "\\cell\\row\n";
    }
    QTextDocument doc;
    RtfReader::read(rtf(body), doc);
    int row = 0;
    int merged = 0;
    for (const auto& [table, depth] : tables(doc)) {
        QCOMPARE(table->columns(), 3);
        for (int r = 0; r < table->rows(); ++r, ++row) {
            QStringList cells = rowCells(*table, r);
            merged += cells.size() == 2;
            cells.removeAll(QString());
            const QString n = QString::number(row);
            QCOMPARE(cells, QStringList({'a' + n, 'b' + n}));
        }
    }
    QCOMPARE(row, rows);
    // The first rows are merged as they looked, the allowance runs out
    // before the last.
    QVERIFY(merged > 100);
    QVERIFY(merged < rows);
}

// Nesting deeper than kMaxDepth goes into the deepest cell: every word stays,
// in order, and no table is deeper.
void TestRtfLimits::nestingIsCutAtTheDeepestLevel()
{
    const int depth = RtfTables::kMaxDepth + 4;
    QByteArray body = "\\trowd\\cellx9000\\pard\\intbl d1\\par";
    for (int d = 2; d <= depth; ++d)
        body +=
            "\\pard\\intbl\\itap" + QByteArray::number(d) + " d" + QByteArray::number(d) + "\\par";
    for (int d = depth; d >= 2; --d)
        body += "\\pard\\intbl\\itap" + QByteArray::number(d) + " e" + QByteArray::number(d) +
                "\\nestcell{\\*\\nesttableprops\\trowd\\cellx" +
                QByteArray::number(9000 - 300 * d) + "\\nestrow}{\\nonesttables\\par}";
    body += "\\pard\\intbl\\itap1 end\\cell\\row\\pard after";
    QTextDocument doc;
    RtfReader::read(rtf(body), doc);
    int deepest = 0;
    for (const auto& [table, d] : tables(doc))
        deepest = qMax(deepest, d);
    QCOMPARE(deepest, RtfTables::kMaxDepth);
    QStringList words = doc.toPlainText().split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    QStringList expected;
    for (int d = 1; d <= depth; ++d)
        expected << QStringLiteral("d%1").arg(d);
    for (int d = depth; d >= 2; --d)
        expected << QStringLiteral("e%1").arg(d);
    expected << "end"
             << "after";
    QCOMPARE(words, expected);
}

// A list that starts near INT_MAX would overflow its counter on the next
// item: the start is held to Word's own bound.
void TestRtfLimits::listStartIsClamped()
{
    const QByteArray data =
        rtf("{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat2147483647"
            "{\\leveltext\\'02\\'00.;}}\\listid1}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
            "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard\\ls1 c");
    QTextDocument doc;
    RtfReader::read(data, doc);
    QCOMPARE(ListLabel::labelledText(doc), QString("32767.\ta\n32768.\tb\n32769.\tc"));
}

QTEST_GUILESS_MAIN(TestRtfLimits)
#include "TestRtfLimits.moc"
