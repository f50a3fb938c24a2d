#include "print/FormatRange.h"
#include "print/PageDevice.h"
#include "print/SheetLayout.h"
#include "print/SheetPdf.h"
#include "PdfProbe.h"

#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

constexpr double lineHeight = 20; // surface units, every line of the test documents

// Paragraphs of one line each, every line exactly lineHeight high.
void fill(QTextDocument& doc, const QStringList& paragraphs)
{
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    block.setLineHeight(lineHeight, QTextBlockFormat::FixedHeight);
    QTextCharFormat chars;
    chars.setFontFamilies({QStringLiteral("Times New Roman")});
    chars.setFontPointSize(10);
    for (int i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.setBlockFormat(block);
        cursor.insertText(paragraphs[i], chars);
    }
}

QStringList numbered(const QString& prefix, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << prefix + QString::number(i);
    return lines;
}

// A4 at 600 dpi, 10 mm margins: a logical page is 6536 pixels high,
// 16340 layout units, 1089.3 surface units: 54 lines of 20.
constexpr int linesPerPage = 54;

QString writePdf(SheetLayout& layout, const QString& path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeSheetsPdf(layout, buffer);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size())
        return QString();
    return path;
}

} // namespace

class TestPrintLayout : public QObject
{
    Q_OBJECT

private slots:
    void columnRect_data();
    void columnRect();
    void workedExampleFrame();
    void scaledSize();
    void markerCut_data();
    void markerCut();
    void paginateCutsWherePageIsFull();
    void paginateEdgeCases_data();
    void paginateEdgeCases();
    void markerEndsLogicalPage();
    void longParagraphGoesOnFromItsLine();
    void tallLineDoesNotStall();
    void drawingStaysOnItsPage();
    void shapingOnlyWhereAScriptNeedsIt();
    void selectionOnly();
    void sheetNumberAndCutLines();
    void lastSheetDrawsItsOwnText();
};

void TestPrintLayout::columnRect_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QSize>("page"); // printable area as oriented
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("column");
    QTest::addColumn<QRect>("pixels"); // left, top, right, bottom as QRect(QPoint, QPoint)
    QTest::addColumn<QRect>("units");

    const auto r = [](int l, int t, int rr, int b) { return QRect(QPoint(l, t), QPoint(rr, b)); };
    // The worked example: 600 dpi landscape, two logical pages, 10 mm margins
    // (10 mm are 240 pixels at 24 per millimetre, not 236).
    QTest::newRow("600 dpi, 2 of 2, page 1")
        << 600 << QSize(7016, 4960) << 2 << 1 << r(240, 240, 3268, 4720)
        << r(600, 600, 8170, 11800);
    QTest::newRow("600 dpi, 2 of 2, page 2")
        << 600 << QSize(7016, 4960) << 2 << 2 << r(3748, 240, 6776, 4720)
        << r(9370, 600, 16940, 11800);
    QTest::newRow("600 dpi, 1 column spans the width")
        << 600 << QSize(4960, 7016) << 1 << 1 << r(240, 240, 4720, 6776)
        << r(600, 600, 11800, 16940);
    QTest::newRow("600 dpi portrait, 3 of 4")
        << 600 << QSize(4960, 7016) << 4 << 3 << r(2720, 240, 3480, 6776)
        << r(6800, 600, 8700, 16940);
    QTest::newRow("300 dpi: 12 per mm")
        << 300 << QSize(3508, 2480) << 1 << 1 << r(120, 120, 3388, 2360)
        << r(600, 600, 16940, 11800);
    QTest::newRow("720 dpi: 28 per mm, 2 of 3")
        << 720 << QSize(8419, 5953) << 3 << 2 << r(3086, 280, 5332, 5673)
        << r(6429, 583, 11108, 11818);
    QTest::newRow("1200 dpi: 47 per mm, 5 of 5")
        << 1200 << QSize(14032, 9920) << 5 << 5 << r(11695, 470, 13562, 9450)
        << r(14618, 587, 16952, 11812);
    QTest::newRow("1200 dpi, 1 of 5: margins on both sides of every strip")
        << 1200 << QSize(14032, 9920) << 5 << 1 << r(470, 470, 2336, 9450)
        << r(587, 587, 2920, 11812);
}

void TestPrintLayout::columnRect()
{
    QFETCH(int, dpi);
    QFETCH(QSize, page);
    QFETCH(int, columns);
    QFETCH(int, column);
    QFETCH(QRect, pixels);
    QFETCH(QRect, units);
    const bool landscape = page.width() > page.height();
    FixedPageDevice device(dpi, dpi, landscape ? page.transposed() : page);
    SheetLayout layout(device);
    layout.settings.Orient = landscape;
    layout.settings.Columns = columns;
    layout.applyPage();
    const LayoutRect rect = layout.columnRect(column);
    QCOMPARE(layout.pageRect(), pixels);
    QCOMPARE(QRect(QPoint(rect.left, rect.top), QPoint(rect.right, rect.bottom)), units);
}

void TestPrintLayout::workedExampleFrame()
{
    FixedPageDevice device;
    SheetLayout layout(device);
    QCOMPARE(layout.frameSize(), QSize(826, 1169));
    layout.settings.Orient = true;
    layout.applyPage();
    QCOMPARE(layout.pageSize(), QSize(7016, 4960));
    QCOMPARE(layout.frameSize(), QSize(1169, 826));
    QVERIFY(device.landscape());
}

void TestPrintLayout::scaledSize()
{
    FixedPageDevice device;
    SheetLayout layout(device);
    QCOMPARE(layout.scaledSize(500), QSize(500, 707));
    layout.settings.Orient = true;
    QCOMPARE(layout.scaledSize(500), QSize(707, 500));
    QCOMPARE(layout.scaledSize(492), QSize(695, 492));
}

void TestPrintLayout::markerCut_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("stop");
    QTest::addColumn<int>("result");

    const QStringList example{"ab", "MM", "", "xy"};
    QTest::newRow("worked example") << example << 0 << 9 << 7;
    QTest::newRow("marker beyond what fitted, inside the window") << example << 0 << 2 << 7;
    QTest::newRow("marker not wholly inside the window") << example << 0 << 1 << -1;
    QTest::newRow("no marker") << QStringList{"ab", "cd"} << 0 << 5 << -1;
    // A page that does not start the text: the window begins at its own
    // text, so the marker before it is not seen and the one at its end is.
    const QStringList later{"MM", "", "ab", "MM", "", "xy"};
    QTest::newRow("later page, its own marker") << later << 4 << 7 << 11;
    QTest::newRow("later page without a marker") << QStringList{"MM", "", "ab", "cd"} << 4 << 9
                                                  << -1;
}

void TestPrintLayout::markerCut()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(int, start);
    QFETCH(int, stop);
    QFETCH(int, result);
    QTextDocument doc;
    fill(doc, paragraphs);
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.PageMark = QStringLiteral("MM");
    layout.setDocument(doc);
    QCOMPARE(layout.markerCut(start, stop), result);
    QCOMPARE(SheetLayout::countReturns(layout.docText()), int(paragraphs.size()) - 1);
}

void TestPrintLayout::paginateCutsWherePageIsFull()
{
    QTextDocument doc;
    fill(doc, numbered("line ", 130));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.Columns = 1;
    QCOMPARE(layout.paginate(), 3);
    QCOMPARE(layout.PageCount, 3);
    const auto start = [&](int line) { return doc.findBlockByNumber(line).position(); };
    const QVector<QVector<int>>& pages = layout.pageList().Pages;
    QCOMPARE(pages[0][0], 0);
    QCOMPARE(pages[1][0], start(linesPerPage));
    QCOMPARE(pages[2][0], start(2 * linesPerPage));
    // Every logical page of the last sheet took text: the row after it holds the end.
    QCOMPARE(pages[3][0], doc.characterCount() - 1);

    // Two logical pages a sheet: the last one of sheet 2 takes nothing.
    layout.settings.Columns = 2;
    QCOMPARE(layout.paginate(), 2);
    QCOMPARE(layout.pageList().Pages[1][0], start(2 * linesPerPage));
    QCOMPARE(layout.pageList().Pages[1][1], doc.characterCount() - 1);
    QCOMPARE(layout.pageList().Pages[2][0], -1);
}

void TestPrintLayout::paginateEdgeCases_data()
{
    QTest::addColumn<QStringList>("paragraphs");
    QTest::addColumn<int>("topMargin");
    QTest::addColumn<bool>("selectionOnly");
    QTest::addColumn<int>("sheets");

    QTest::newRow("empty document") << QStringList{} << 10 << false << 0;
    QTest::newRow("margins leave no room") << numbered("x", 3) << 400 << false << 0;
    QTest::newRow("selection only counts one sheet")
        << numbered("x", 200) << 10 << true << 1;
    QTest::newRow("exactly one page full") << numbered("x", linesPerPage) << 10 << false << 1;
    QTest::newRow("one line more") << numbered("x", linesPerPage + 1) << 10 << false << 2;
}

void TestPrintLayout::paginateEdgeCases()
{
    QFETCH(QStringList, paragraphs);
    QFETCH(int, topMargin);
    QFETCH(bool, selectionOnly);
    QFETCH(int, sheets);
    QTextDocument doc;
    fill(doc, paragraphs);
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.TopMargin = topMargin;
    layout.settings.SelectionOnly = selectionOnly;
    QCOMPARE(layout.paginate(), sheets);
}

void TestPrintLayout::markerEndsLogicalPage()
{
    // The marker line and the empty paragraph after it end the logical page
    // although more would fit; the next one begins with the next ticket.
    QTextDocument doc;
    fill(doc, {"ticket 1", "question", "MARK", "", "ticket 2", "question", "MARK", "",
               "ticket 3"});
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.PageMark = QStringLiteral("MARK");
    layout.setDocument(doc);
    layout.settings.Columns = 2;
    QCOMPARE(layout.paginate(), 2);
    const auto start = [&](int line) { return doc.findBlockByNumber(line).position(); };
    QCOMPARE(layout.pageList().Pages[0], (QVector<int>{0, start(4)}));
    QCOMPARE(layout.pageList().Pages[1][0], start(8));

    // A marker that does not fit any more is not claimed by the full page,
    // which could not draw it: it ends the next page.
    QTextDocument full;
    QStringList lines = numbered("x", linesPerPage);
    lines << "MARK" << "" << "next";
    fill(full, lines);
    layout.setDocument(full);
    layout.settings.Columns = 1;
    QCOMPARE(layout.paginate(), 3);
    QCOMPARE(layout.pageList().Pages[1][0], full.findBlockByNumber(linesPerPage).position());
    QCOMPARE(layout.pageList().Pages[2][0], full.findBlockByNumber(linesPerPage + 2).position());

    // Blank lines under a marker that did fit still go with it.
    QTextDocument blank;
    lines = numbered("x", linesPerPage - 1);
    lines << "MARK" << "" << "next";
    fill(blank, lines);
    layout.setDocument(blank);
    QCOMPARE(layout.paginate(), 2);
    QCOMPARE(layout.pageList().Pages[1][0], blank.findBlockByNumber(linesPerPage + 1).position());
}

void TestPrintLayout::longParagraphGoesOnFromItsLine()
{
    // One paragraph of many lines: the pages cut it at line starts and every
    // character lands on exactly one page.
    QTextDocument doc;
    QString words;
    for (int i = 0; i < 3000; ++i)
        words += QStringLiteral("w%1 ").arg(i);
    fill(doc, {words, "after"});
    FormatRange range(doc);
    const LayoutRect rect{600, 600, 11800, 16940};
    int start = 0;
    QList<int> starts;
    while (start < range.textEnd()) {
        starts << start;
        const int end = range.format(nullptr, rect, start, -1);
        QVERIFY(end > start);
        start = end;
    }
    QVERIFY(starts.size() >= 3);
    const QTextLayout* lines = range.document().firstBlock().layout();
    for (int s : starts.mid(1)) {
        if (s < words.size())
            QCOMPARE(lines->lineForTextPosition(s).textStart(), s);
    }
    // The same cut, asked again from the middle, comes out the same.
    QCOMPARE(range.format(nullptr, rect, starts[1], -1), starts.size() > 2 ? starts[2] : -1);
}

void TestPrintLayout::tallLineDoesNotStall()
{
    QTextDocument doc;
    fill(doc, {"before"});
    QImage tall(50, 3000, QImage::Format_RGB32);
    tall.fill(Qt::gray);
    doc.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:tall"), tall);
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat());
    QTextImageFormat picture;
    picture.setName("varnoq-pic:tall");
    cursor.insertImage(picture);
    cursor.insertBlock();
    cursor.insertText("after");
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    // "before" on sheet 1, the picture alone (cut) on sheet 2, "after" on sheet 3.
    QCOMPARE(layout.paginate(), 3);
}

// A picture taller and wider than a logical page, drawn alone and cut at
// the page's foot, covers its page to the edges and nothing beyond them:
// not the margins, not the neighbouring logical page.
void TestPrintLayout::drawingStaysOnItsPage()
{
    QTextDocument doc;
    QImage big(3000, 3000, QImage::Format_RGB32);
    big.fill(Qt::red);
    doc.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:big"), big);
    QTextCursor cursor(&doc);
    QTextImageFormat picture;
    picture.setName("varnoq-pic:big");
    cursor.insertImage(picture);
    cursor.insertBlock();
    cursor.insertText("after");
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.Columns = 2;
    QCOMPARE(layout.paginate(), 1);
    layout.Sheet = 1;
    QImage sheet(layout.frameSize(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        layout.paintSheet(painter);
    }
    // The logical page in the sheet picture's units: layout units / 15.
    const LayoutRect r = layout.columnRect(1);
    const QRect page(QPoint(r.left / 15, r.top / 15), QPoint(r.right / 15, r.bottom / 15));
    int inside = 0;
    int outside = 0;
    for (int y = 0; y < sheet.height(); ++y) {
        for (int x = 0; x < sheet.width(); ++x) {
            if (sheet.pixelColor(x, y) != QColor(Qt::red))
                continue;
            if (page.adjusted(-1, -1, 1, 1).contains(x, y))
                ++inside;
            else
                ++outside;
        }
    }
    QCOMPARE(outside, 0);
    QVERIFY(inside > page.width() * page.height() * 9 / 10);
}

// Latin and Cyrillic are set at the font's own advances, without kerning,
// as word processors set them by default; Arabic cannot do without shaping
// and still gets it: its letters take their joined forms.
void TestPrintLayout::shapingOnlyWhereAScriptNeedsIt()
{
    const QString latin = QStringLiteral("AVATAR Тут");
    const QString arabic = QString::fromUtf8("\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85"); // salam
    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("DejaVu Sans")});
    format.setFontPointSize(12);
    cursor.insertText(latin, format);
    cursor.insertBlock();
    cursor.insertText(arabic, format);
    FormatRange range(doc);
    // The shapes are kept after the layout so that the test can read them.
    for (QTextBlock b = range.document().begin(); b.isValid(); b = b.next())
        b.layout()->setCacheEnabled(true);
    range.format(nullptr, LayoutRect{0, 0, 60000, 60000}, 0, -1);

    // A paragraph's layout does not hold its text itself: the range is given.
    const QList<QGlyphRun> arabicRuns =
        range.document().lastBlock().layout()->glyphRuns(0, int(arabic.size()));
    QVERIFY(!arabicRuns.isEmpty());
    QList<quint32> shaped;
    for (const QGlyphRun& run : arabicRuns)
        shaped += run.glyphIndexes();
    const QList<quint32> isolated = arabicRuns.first().rawFont().glyphIndexesForString(arabic);
    QVERIFY(std::any_of(shaped.begin(), shaped.end(),
                        [&](quint32 glyph) { return !isolated.contains(glyph); }));

    const QList<QGlyphRun> latinRuns =
        range.document().firstBlock().layout()->glyphRuns(0, int(latin.size()));
    QCOMPARE(latinRuns.size(), 1);
    const QRawFont font = latinRuns.first().rawFont();
    const QList<QPointF> positions = latinRuns.first().positions();
    const QList<QPointF> advances = font.advancesForGlyphIndexes(font.glyphIndexesForString(latin));
    QCOMPARE(positions.size(), advances.size());
    for (int i = 1; i < positions.size(); ++i)
        QVERIFY(qAbs(positions[i].x() - positions[i - 1].x() - advances[i - 1].x()) < 0.01);
}

void TestPrintLayout::selectionOnly()
{
    QTextDocument doc;
    fill(doc, {"alpha beta", "gamma delta", "epsilon"});
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.Columns = 3;
    layout.settings.Orient = true;
    layout.settings.SelectionOnly = true;
    layout.settings.FromChar = 6;  // "beta"
    layout.settings.ToChar = 17;   // up to "gamma"
    layout.settings.Numering = true;
    QCOMPARE(layout.paginate(), 1);
    layout.FromPage = 4;
    layout.ToPage = 9;
    QCOMPARE(layout.printRange(), std::make_pair(4, 4));
    QTemporaryDir dir;
    const QString pdf = writePdf(layout, dir.filePath("sel.pdf"));
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    const QString text = PdfProbe::pageText(pdf, 1);
    QCOMPARE(text.count("beta"), 3);
    QCOMPARE(text.count("gamma"), 3);
    QVERIFY(!text.contains("alpha"));
    QVERIFY(!text.contains("delta"));
    QVERIFY(!text.contains("epsilon"));
    QVERIFY(text.contains("4"));
}

void TestPrintLayout::sheetNumberAndCutLines()
{
    QTextDocument doc;
    fill(doc, numbered("row", 4 * linesPerPage));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.Numering = true;
    layout.settings.CutLines = true;
    layout.settings.Columns = 1;
    QCOMPARE(layout.paginate(), 4);
    layout.FromPage = 3;
    layout.ToPage = 3;
    QTemporaryDir dir;
    const QString pdf = writePdf(layout, dir.filePath("numbers.pdf"));
    QCOMPARE(PdfProbe::pageCount(pdf), 1);
    // Sheet 3 carries "3" with its top-left corner 0.30 inch (21.6 points)
    // in from the right and bottom edges of the printable area.
    const QSizeF page = PdfProbe::pageSize(pdf, 1);
    QCOMPARE(qRound(page.width()), 595);
    const QString words = PdfProbe::pageWords(pdf, 1);
    const QRegularExpression number(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">3</word>)re");
    const QRegularExpressionMatch match = number.match(words);
    QVERIFY2(match.hasMatch(), qPrintable(words.right(300)));
    // The frame is 826 x 1169 hundredths of an inch; the number at 796, 1139.
    QVERIFY(qAbs(match.captured(1).toDouble() - 796 * 0.72) < 1.0);
    QVERIFY(qAbs(match.captured(2).toDouble() - 1139 * 0.72) < 3.0);
    const QString text = PdfProbe::pageText(pdf, 1);
    QVERIFY(text.contains(QStringLiteral("row%1").arg(2 * linesPerPage + 1)));
    QVERIFY(!text.contains(QStringLiteral("row%1\n").arg(2 * linesPerPage)));
    QVERIFY(!text.contains(QStringLiteral("row%1\n").arg(3 * linesPerPage + 1)));
}

void TestPrintLayout::lastSheetDrawsItsOwnText()
{
    // Two logical pages a sheet: each sheet shows its own lines and no other.
    QTextDocument doc;
    fill(doc, numbered("L", 5 * linesPerPage));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.settings.Columns = 2;
    QCOMPARE(layout.paginate(), 3);
    layout.FromPage = -5;
    layout.ToPage = 99; // limited to the sheets there are
    QTemporaryDir dir;
    const QString pdf = writePdf(layout, dir.filePath("all.pdf"));
    QCOMPARE(PdfProbe::pageCount(pdf), 3);
    for (int sheet = 1; sheet <= 3; ++sheet) {
        const QStringList words =
            PdfProbe::pageText(pdf, sheet).split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        const int first = (sheet - 1) * 2 * linesPerPage + 1;
        const int last = std::min(sheet * 2 * linesPerPage, 5 * linesPerPage);
        QCOMPARE(words.size(), last - first + 1);
        QVERIFY(words.contains(QStringLiteral("L%1").arg(first)));
        QVERIFY(words.contains(QStringLiteral("L%1").arg(last)));
    }
}

QTEST_MAIN(TestPrintLayout)
#include "TestPrintLayout.moc"
