/*
 * Tests the writing of PDF through PdfDevice by reading the result back with outside tools. Most
 * tests build a QTextDocument, paginate it in a SheetLayout over a FixedPageDevice, write the
 * sheets to a file in a shared temporary directory, and then ask poppler or qpdf what the file
 * holds. Text, word boxes, fonts, pixels and raw bytes are each compared with known values or with
 * the output of QPdfWriter for the same drawing. Two tests skip the file and call the number
 * writer and the TrueType subsetter directly. The document must be set and paginated before it is
 * written, and the painter and file must be finished before a tool opens the result.
 */
#include "PdfProbe.h"
#include "print/PageDevice.h"
#include "print/SheetLayout.h"
#include "print/SheetPdf.h"
#include "print/pdf/PdfDevice.h"
#include "print/pdf/PdfObjects.h"
#include "print/pdf/TrueTypeSubset.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPicture>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtEndian>
#include <QtTest>

namespace {

// Returns the path on success and an empty string when the file can't be opened or fewer than one
// sheet is written, so a caller can test the result with isEmpty(). The local QFile closes on
// return, which flushes the data before another process reads it.
QString writePdf(SheetLayout& layout, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || writeSheetsPdf(layout, file) < 1)
        return QString();
    return path;
}

// One paragraph of each text, in the given font and alignment.
void fill(QTextDocument& doc, const QStringList& paragraphs, const QString& family,
          Qt::Alignment align = Qt::AlignLeft)
{
    QTextCursor cursor(&doc);
    QTextBlockFormat block;
    block.setAlignment(align);
    QTextCharFormat chars;
    chars.setFontFamilies({family});
    chars.setFontPointSize(12);
    for (int i = 0; i < paragraphs.size(); ++i) {
        // An empty document already has one block, and the first text goes there. Inserting a
        // block for it too would leave an empty paragraph at the top and push each line down.
        if (i > 0)
            cursor.insertBlock();
        cursor.setBlockFormat(block);
        cursor.insertText(paragraphs[i], chars);
    }
}

// The text of a page in the order it was drawn.
QString drawnText(const QString& pdf)
{
    // With -raw pdftotext keeps the order of the content stream instead of rebuilding a reading
    // order, and "-" sends the text to standard output. simplified() turns each run of spaces,
    // line breaks and form feeds into one space, so expected strings must be simplified in the
    // same way.
    return PdfProbe::run(QStringLiteral("pdftotext"),
                         {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
        .simplified();
}

// A page rendered by poppler at 72 dpi: one pixel a point.
QImage render(const QString& pdf, int page = 1)
{
    const QString base = pdf + QStringLiteral(".page");
    // The same number for -f and -l limits the run to one page. -singlefile keeps the page number
    // out of the file name, so the image is found at exactly base + ".png".
    PdfProbe::run(QStringLiteral("pdftoppm"),
                  {"-r", "72", "-f", QString::number(page), "-l", QString::number(page),
                   "-singlefile", "-png", pdf, base});
    // If no image was written the load gives a null QImage, whose size then fails the caller's
    // checks or leaves it without ink.
    return QImage(base + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
}

// Counts pixels with a grey value under 128. QRect::bottom() and right() are the last row and
// column inside the rectangle, hence the <= in both loops. The area must lie within the image,
// since pixel() has no valid answer outside it.
int darkPixels(const QImage& image, const QRect& area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// qpdf reads the whole structure and decodes every stream; its exit code is
// 0 only for a file without errors or warnings.
QString qpdfComplaints(const QString& pdf)
{
    QProcess check;
    check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // False both when qpdf can't be started and when it takes over a minute. Either way a text
    // comes back, so a machine without qpdf fails the test instead of passing it unchecked.
    if (!check.waitForFinished(60000))
        return QStringLiteral("qpdf did not run");
    if (check.exitCode() == 0)
        return QString();
    // Both streams are joined so that the failed comparison prints the whole report.
    return QString::fromUtf8(check.readAllStandardOutput() + check.readAllStandardError());
}

// TrueType tables store their numbers big-endian. There is no bounds check: at + 2 must not pass
// the end of data.
quint16 be16(const QByteArray& data, int at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot with the _data suffix first to fill
// the rows for its namesake. Tests share nothing but the directory, so each one picks its own file
// names there.
class TestPdfDevice : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void subsetKeepsTheGlyphsDrawn();
    void textReadsBackAsWritten_data();
    void textReadsBackAsWritten();
    void justifiedLinesEndAtTheMargin();
    void wordsWhereQtsOwnPdfPutsThem_data();
    void wordsWhereQtsOwnPdfPutsThem();
    void listsTablesAndPlainParagraphsOnce();
    void crossReferencesPointAtTheirObjects();
    void picturesClipsAndTransparency();
    void shapedScriptIsDrawn();
    void stretchedFontAsQtDrawsIt();
    void failedWriteIsReported();

private:
    // Removed with its contents when the test object is destroyed, so output doesn't outlast the
    // run.
    QTemporaryDir m_dir;
};

void TestPdfDevice::numbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("zero") << 0.0 << QByteArray("0");
    QTest::newRow("integer") << 841.0 << QByteArray("841");
    QTest::newRow("negative") << -12.5 << QByteArray("-12.5");
    QTest::newRow("thousandths") << 0.961 << QByteArray("0.961");
    // Three decimals are kept: 1.9996 rounds to 2.000, and then the zeros and the point go as
    // well.
    QTest::newRow("rounded up") << 1.9996 << QByteArray("2");
    // Rounding gives a negative zero here, and the sign must not reach the file.
    QTest::newRow("tiny negative is zero") << -0.0004 << QByteArray("0");
    QTest::newRow("trailing zeros dropped") << 3.05 << QByteArray("3.05");
    // PDF has no notation for NaN, so a plain zero stands in and the content stream stays
    // readable.
    QTest::newRow("not a number") << std::nan("") << QByteArray("0");
}

void TestPdfDevice::numbers()
{
    QFETCH(double, value);
    QFETCH(QByteArray, written);
    QByteArray out;
    // The function appends to what is already there. Starting from an empty array makes the
    // comparison cover exactly its own output.
    appendPdfNumber(out, value);
    QCOMPARE(out, written);
}

void TestPdfDevice::subsetKeepsTheGlyphsDrawn()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(40);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    const auto table = [&raw](const char* tag) { return raw.fontTable(tag); };
    const QByteArray glyf = raw.fontTable("glyf");
    const QByteArray loca = raw.fontTable("loca");
    // The 16-bit field at byte 50 of "head" tells how "loca" stores offsets: zero means 16-bit
    // entries holding half the offset, otherwise they are 32-bit entries holding the full one.
    const bool longLoca = be16(raw.fontTable("head"), 50) != 0;
    // Finds a glyph's record through "loca" and reads its first field, the signed contour count.
    // It is negative for a glyph composed of others. With short entries a stored 300 means byte
    // 600 of "glyf".
    const auto contours = [&](quint32 g) {
        const quint32 at = longLoca ? qFromBigEndian<quint32>(loca.constData() + g * 4)
                                    : quint32(be16(loca, int(g * 2))) * 2;
        return qint16(be16(glyf, int(at)));
    };
    // A letter with an accent is built of other glyphs in this face.
    quint32 composite = 0;
    for (const QChar c : QStringLiteral("ÀÁÂÄÉÈÊËÍÓÖÚÜÑÇйёЙЁ")) {
        const quint32 g = raw.glyphIndexesForString(QString(c)).value(0);
        // Index 0 is the glyph for a missing character, so such letters are passed over.
        if (g && contours(g) < 0) {
            composite = g;
            break;
        }
    }
    // Without a composite the test would not show that the parts of a glyph are carried along with
    // it.
    QVERIFY(composite != 0);
    const quint32 letter = raw.glyphIndexesForString(QStringLiteral("Ж")).value(0);
    const quint32 dropped = raw.glyphIndexesForString(QStringLiteral("Q")).value(0);

    // Only the two glyphs are named. The parts of the composite are not, so the subsetter has to
    // find them itself.
    const QByteArray subset = trueTypeSubset(table, {letter, composite});
    QVERIFY(!subset.isEmpty());
    // The whole subset, with its other tables, must be under a quarter of the full face's outlines
    // alone.
    QVERIFY(subset.size() < glyf.size() / 4);
    // The same 40 pixels as the full face, so that the outlines can be compared without scaling.
    const QRawFont small(subset, 40);
    QVERIFY(small.isValid());
    // The same index is looked up in both fonts: the subset must keep the glyph numbers, not pack
    // them together.
    for (const quint32 g : {letter, composite}) {
        const QPainterPath before = raw.pathForGlyph(g);
        const QPainterPath after = small.pathForGlyph(g);
        QVERIFY(!before.isEmpty());
        QCOMPARE(after.elementCount(), before.elementCount());
        QCOMPARE(after.boundingRect(), before.boundingRect());
    }
    // Q must have an outline in the full face first, or its empty path in the subset would prove
    // nothing.
    QVERIFY(!raw.pathForGlyph(dropped).isEmpty());
    QVERIFY(small.pathForGlyph(dropped).isEmpty());
    // Metrics are the face's own.
    const TrueTypeMetrics m = readTrueTypeMetrics(table);
    QVERIFY(m.valid);
    const double advance =
        raw.advancesForGlyphIndexes(QList<quint32>{letter}, QRawFont::UseDesignMetrics)
            .value(0)
            .x();
    // Advances come in font units and are scaled to the 40 pixel size. With 2048 units to the em,
    // an advance of 1024 would be 20 pixels. The tolerance leaves room for rounding in Qt's value.
    QVERIFY(qAbs(m.advance(letter) * 40.0 / m.unitsPerEm - advance) < 1.0 / 32);
}

void TestPdfDevice::textReadsBackAsWritten_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QStringList>("paragraphs");
    QTest::newRow("latin") << "Times New Roman"
                           << QStringList{"The quick brown fox jumps over the lazy dog.",
                                          "Pack my box with five dozen liquor jugs!"};
    QTest::newRow("cyrillic") << "Liberation Serif"
                              << QStringList{"Съешь же ещё этих мягких французских булок.",
                                             "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ № 17, «вариант» — второй"};
    QTest::newRow("greek") << "DejaVu Sans"
                           << QStringList{"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.", "αβγ δεζ ηθι"};
    QTest::newRow("symbols") << "DejaVu Sans"
                             << QStringList{"± × ÷ ≤ ≥ ≠ → ∞ ∑ √ § ° €", "x² + y³ ≈ ½"};
    QTest::newRow("tabs and spaces") << "Liberation Sans" << QStringList{"a\tb\tc", "d  e"};
    // Signs the face lacks are drawn from the face Qt falls back on.
    QTest::newRow("signs from another face")
        << "Liberation Serif" << QStringList{"Ответ ✓ верно ★ отлично", "☐ да ☐ нет ♠ ♣"};
    // PostScript outlines: written as fonts of glyph outlines, still text.
    QTest::newRow("postscript outlines")
        << "TeX Gyre Termes Math" << QStringList{"sin x + lim y", "∑ ∫ √ ∞ ≤ ≥ → αβγ"};
}

void TestPdfDevice::textReadsBackAsWritten()
{
    QFETCH(QString, family);
    QFETCH(QStringList, paragraphs);
    QTextDocument doc;
    fill(doc, paragraphs, family);
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    // drawnText() reads the whole file, so the expected text has to fit on one page.
    QCOMPARE(layout.paginate(), 1);
    // Each row has its own file, named by its tag, such as "greek.pdf".
    const QString pdf = writePdf(layout, m_dir.filePath(QTest::currentDataTag() + QString(".pdf")));
    QVERIFY(!pdf.isEmpty());
    QString expected = paragraphs.join(QLatin1Char('\n'));
    expected.replace(QLatin1Char('\t'), QLatin1Char(' '));
    // Both sides have their white space collapsed, so "d  e" is compared as "d e": the words and
    // their order are checked here, not the width of the gaps.
    QCOMPARE(drawnText(pdf), expected.simplified());
    // Every face is embedded, as a subset, with its map back to the text.
    const QString fonts = PdfProbe::run(QStringLiteral("pdffonts"), {pdf});
    // pdffonts prints a heading and a line of dashes before the fonts, and mid(2) drops them. The
    // check that rows remain matters, since the loop below would pass on an empty list.
    const QStringList rows = fonts.split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    QVERIFY(!rows.isEmpty());
    const bool outlines = family.contains(QLatin1String("Math"));
    for (const QString& row : rows) {
        // The three yes or no columns are embedded, subset and mapped to Unicode. Type 3 fonts are
        // listed as not subset, so that column differs between the two patterns.
        const QString kind = outlines ? QStringLiteral("Type 3\\s+Custom\\s+yes no  yes")
                                      : QStringLiteral("CID TrueType\\s+Identity-H\\s+yes yes yes");
        QVERIFY2(row.contains(QRegularExpression(kind)), qPrintable(row));
    }
    QCOMPARE(qpdfComplaints(pdf), QString());
}

void TestPdfDevice::justifiedLinesEndAtTheMargin()
{
    // Justified lines are wider than their glyphs: the spaces take the
    // difference, and each full line ends where the layout ended it.
    QString words;
    // The step of 37 gives numbers of differing length, 0, 37, 74, 111, and wraps at 1000, so i =
    // 28 gives 36. Lines thus have different natural widths and need different stretching.
    for (int i = 0; i < 120; ++i)
        words += QStringLiteral("слово%1 ").arg(i * 37 % 1000);
    QTextDocument doc;
    fill(doc, {words.trimmed()}, QStringLiteral("Liberation Serif"), Qt::AlignJustify);
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    QCOMPARE(layout.paginate(), 1);
    const QString pdf = writePdf(layout, m_dir.filePath("justified.pdf"));
    const QString boxes = PdfProbe::pageWords(pdf, 1);
    // The groups are the left edge, the top, the right edge and the text. The bottom edge is
    // matched but not captured.
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    QMap<int, double> lineEnds; // by line top, the right end of its last word
    QMap<int, double> lineStarts;
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Words of one line share a top, so the rounded value serves as the key of the line. QMap
        // sorts by key, which puts the lines in order from the top of the page down.
        const int top = qRound(m.captured(2).toDouble());
        lineEnds[top] = std::max(lineEnds.value(top), m.captured(3).toDouble());
        if (!lineStarts.contains(top))
            lineStarts[top] = m.captured(1).toDouble();
    }
    QVERIFY2(lineEnds.size() >= 4, qPrintable(boxes.left(500)));
    // The loop below leaves out the last line, because justified text doesn't stretch the last
    // line of a paragraph.
    const QList<double> ends = lineEnds.values();
    // 10 mm margins on A4: the text runs from 28.3 to 566.9 points.
    for (int i = 0; i + 1 < ends.size(); ++i)
        QVERIFY2(qAbs(ends[i] - 566.9) < 1.5, qPrintable(QString::number(ends[i])));
    // The last line has to stop short of the margin, which shows that it was not stretched.
    QVERIFY(ends.last() < 560);
    for (const double start : lineStarts)
        QVERIFY(qAbs(start - 28.3) < 1.5);
}

void TestPdfDevice::wordsWhereQtsOwnPdfPutsThem_data()
{
    QTest::addColumn<QString>("html");
    // Four copies make the paragraph wrap, so positions are compared over several lines and not
    // just along one.
    const QString words = QStringLiteral("Экзаменационный билет по дисциплине, вариант 17: "
                                         "вычислите производную и укажите область. ")
                              .repeated(4);
    QTest::newRow("plain") << "<p>" + words + "</p>";
    QTest::newRow("justified") << "<p align=justify>" + words + "</p>";
    // One paragraph has spacing of a fixed length and the other a percentage, which Qt keeps as
    // two different kinds of letter spacing.
    QTest::newRow("letter spacing") << "<p style='letter-spacing:3px'>" + words +
                                           "</p><p style='letter-spacing:150%'>" + words + "</p>";
    QTest::newRow("word spacing") << "<p style='word-spacing:6px'>" + words + "</p>";
    QTest::newRow("mixed") << "<p>x<sup>2</sup> + <b>жирный</b> <i>курсив</i> <u>черта</u> "
                              "<span style='font-size:20pt'>крупно</span> α≤β</p>";
}

void TestPdfDevice::wordsWhereQtsOwnPdfPutsThem()
{
    // Qt's own PDF output of the same sheet is the measure: every word at
    // the same place, to a fraction of a point.
    QFETCH(QString, html);
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Liberation Serif"), 12));
    doc.setHtml(html);
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    QCOMPARE(layout.paginate(), 1);
    const QString ours = writePdf(layout, m_dir.filePath("ours.pdf"));
    const QString theirs = m_dir.filePath("qt.pdf");
    {
        // The page is applied to the layout before its size in pixels is read for the writer.
        layout.applyPage();
        const QSize pixels = layout.pageSize();
        QPdfWriter writer(theirs);
        // The writer gets the logical resolution of a QPicture, so the sheets are drawn on a known
        // scale and not at QPdfWriter's much finer default.
        writer.setResolution(QPicture().logicalDpiX());
        // Pixels become points through pixels * 72 / pixels per inch: at 96 per inch, 960 pixels
        // are 720 points. ExactMatch stops Qt from swapping in a standard size close by, which
        // would shift the comparison.
        writer.setPageLayout(
            QPageLayout(QPageSize(QSizeF(pixels.width() * 72.0 / layout.pixelsX(),
                                         pixels.height() * 72.0 / layout.pixelsY()),
                                  QPageSize::Point, QString(), QPageSize::ExactMatch),
                        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        // Declared after the writer and so destroyed before it. The end of the scope finishes the
        // file, which must happen before pdftotext opens it.
        QPainter painter(&writer);
        layout.printSheets(painter, [&writer] { return writer.newPage(); });
    }
    const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    // Each word becomes five strings: left, top, right, bottom and text, at indexes 0 to 4. mid(1)
    // drops the full match that comes first.
    const auto boxes = [&](const QString& pdf) {
        QList<QStringList> out;
        for (auto it = word.globalMatch(PdfProbe::pageWords(pdf, 1)); it.hasNext();)
            out << it.next().capturedTexts().mid(1);
        return out;
    };
    const QList<QStringList> a = boxes(ours);
    const QList<QStringList> b = boxes(theirs);
    // QCOMPARE leaves the test when the counts differ, so b[i] below stays in range. The minimum
    // after it keeps two empty lists from passing as equal.
    QCOMPARE(a.size(), b.size());
    QVERIFY(a.size() > 5);
    for (int i = 0; i < a.size(); ++i) {
        // The texts are compared first, so a difference in position is always measured between the
        // same words.
        QCOMPARE(a[i][4], b[i][4]);
        for (int k = 0; k < 4; ++k)
            QVERIFY2(qAbs(a[i][k].toDouble() - b[i][k].toDouble()) < 0.3,
                     qPrintable(a[i].join(' ') + " | " + b[i].join(' ')));
    }
}

void TestPdfDevice::listsTablesAndPlainParagraphsOnce()
{
    // Plain paragraphs are drawn from their own layouts, the rest by the
    // document's layout: around each other, every line once.
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("plain one"));
    cursor.insertBlock();
    QTextListFormat list;
    list.setStyle(QTextListFormat::ListDecimal);
    cursor.insertList(list);
    cursor.insertText(QStringLiteral("listed first"));
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("listed second"));
    QTextBlockFormat plain;
    // A block inserted without a format takes over that of the block before it and would become a
    // third list item. The default format ends the list.
    cursor.insertBlock(plain);
    cursor.insertText(QStringLiteral("plain two"));
    QTextTableFormat tableFormat;
    tableFormat.setBorder(1);
    QTextTable* table = cursor.insertTable(2, 2, tableFormat);
    const QStringList cells{"cell a", "cell b", "cell c", "cell d"};
    // i / 2 is the row and i % 2 the column, so "cell c" at i = 2 goes to row 1, column 0.
    for (int i = 0; i < 4; ++i)
        table->cellAt(i / 2, i % 2).firstCursorPosition().insertText(cells[i]);
    // insertTable() leaves the cursor in the first cell. It has to go to the end of the document,
    // or the next paragraphs would land inside the table.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("plain three"));
    QTextBlockFormat shaded;
    shaded.setBackground(QColor(230, 230, 230));
    cursor.insertBlock(shaded);
    cursor.insertText(QStringLiteral("shaded four"));
    // The plain format is given again so that the shading isn't inherited.
    cursor.insertBlock(plain);
    cursor.insertText(QStringLiteral("plain five"));

    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    QCOMPARE(layout.paginate(), 1);
    const QString pdf = writePdf(layout, m_dir.filePath("mixed.pdf"));
    // The list numbers belong to the expected text. A line drawn twice, left out or out of turn
    // changes this string.
    QCOMPARE(drawnText(pdf),
             QStringLiteral("plain one 1. listed first 2. listed second plain two cell a cell b "
                            "cell c cell d plain three shaded four plain five"));
}

void TestPdfDevice::crossReferencesPointAtTheirObjects()
{
    QTextDocument doc;
    fill(doc, {"one", "два", "τρία"}, QStringLiteral("DejaVu Serif"));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    // Set before paginating, since the layout must already be landscape when the pages are made.
    // The size check at the end depends on it.
    layout.settings.Orient = true;
    layout.paginate();
    const QString pdf = writePdf(layout, m_dir.filePath("xref.pdf"));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    QVERIFY(data.startsWith("%PDF-1.4\n"));
    QVERIFY(data.endsWith("%%EOF\n"));
    // Readers rebuild a broken table in silence: check it here.
    const int start = data.lastIndexOf("startxref\n");
    // The marker is 10 bytes long, and the number on the next line is the byte offset of the
    // table. The search runs from the end because the trailer stands there.
    const int xref = data.mid(start + 10).split('\n').value(0).toInt();
    QVERIFY(data.mid(xref).startsWith("xref\n0 "));
    const QList<QByteArray> lines = data.mid(xref).split('\n');
    // The second line reads "0 count", where count includes object 0.
    const int count = lines[1].split(' ').value(1).toInt();
    QVERIFY(count > 5);
    // Object 0 heads the list of free entries and has no body, so checking starts at 1. The two
    // lines before the entries put object n at lines[2 + n].
    for (int n = 1; n < count; ++n) {
        const QByteArray entry = lines[2 + n];
        // Entries have a fixed width so that readers can jump to one directly: ten digits, a
        // space, five digits, a space, a letter and one more filler byte make 19.
        QCOMPARE(entry.size(), 19); // 20 bytes with the newline
        const int offset = entry.left(10).toInt();
        // The first ten digits are an offset from the start of the file. For n = 3 the bytes there
        // must begin with "3 0 obj".
        QVERIFY2(data.mid(offset).startsWith(QByteArray::number(n) + " 0 obj\n"), entry);
    }
    QVERIFY(data.contains("/Creator <FEFF005600610072006E006F0071>"));
    // Poppler reads it without a complaint; landscape A4 as the layout has it.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(info.waitForFinished(30000));
    QCOMPARE(info.exitCode(), 0);
    QCOMPARE(info.readAllStandardError(), QByteArray());
    QCOMPARE(qpdfComplaints(pdf), QString());
    const QSizeF size = PdfProbe::pageSize(pdf, 1);
    // A4 is 841.89 by 595.28 points, hence the rounding to 842 and 595.
    QCOMPARE(qRound(size.width()), 842);
    QCOMPARE(qRound(size.height()), 595);
}

void TestPdfDevice::picturesClipsAndTransparency()
{
    // A page of 200 x 200 points drawn at 72 per inch: a point a pixel.
    const QString path = m_dir.filePath("shapes.pdf");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    {
        // The scope ends the painter first and then the device, before the file is closed and
        // read.
        PdfDevice pdf(file, QSizeF(200, 200), 72);
        QPainter p(&pdf);
        // A picture with a transparent half, drawn scaled.
        QImage picture(10, 10, QImage::Format_ARGB32);
        picture.fill(QColor(255, 0, 0));
        // Columns 5 to 9 become transparent. Drawn four times larger from x = 10, the red covers
        // 10 to 30 on the page and the clear half 30 to 50, which is where the samples at 15 and
        // 45 fall.
        for (int y = 0; y < 10; ++y)
            for (int x = 5; x < 10; ++x)
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
        p.fillRect(QRectF(0, 0, 200, 200), Qt::white);
        p.drawImage(QRectF(10, 10, 40, 40), picture);
        // Half-transparent blue over white.
        p.fillRect(QRectF(60, 10, 40, 40), QColor(0, 0, 255, 128));
        // Clipped: only the clip's part of the black square shows.
        p.save();
        p.setClipRect(QRectF(110, 10, 20, 40));
        p.fillRect(QRectF(110, 10, 40, 40), Qt::black);
        // Lifts the clip, which would otherwise hide the gradient and the dashed line that follow.
        p.restore();
        // A gradient is drawn as a picture of itself, in a moved painter.
        p.translate(10, 60);
        // Both stops are the same green, so the sample doesn't depend on where along the gradient
        // it falls. After the move the rectangle covers x 10 to 110 and y 60 to 80.
        QLinearGradient gradient(0, 0, 100, 0);
        gradient.setColorAt(0, Qt::green);
        gradient.setColorAt(1, Qt::green);
        p.fillRect(QRectF(0, 0, 100, 20), gradient);
        // A dashed line across.
        QPen dashes(Qt::black, 4, Qt::DashLine);
        // Square caps would lengthen each dash by half the pen width at both ends, making it 20
        // points with a gap of 4, and too little paper would be left for the count below.
        dashes.setCapStyle(Qt::FlatCap);
        p.setPen(dashes);
        p.drawLine(QPointF(0, 50), QPointF(180, 50));
    }
    file.close();
    QCOMPARE(qpdfComplaints(path), QString());
    const QImage page = render(path);
    QCOMPARE(page.size(), QSize(200, 200));
    // Allows each channel to be off by less than 20, for rounding in the renderer.
    const auto near = [](QRgb c, int r, int g, int b) {
        return qAbs(qRed(c) - r) < 20 && qAbs(qGreen(c) - g) < 20 && qAbs(qBlue(c) - b) < 20;
    };
    QVERIFY(near(page.pixel(15, 30), 255, 0, 0));      // opaque half of the picture
    QVERIFY(near(page.pixel(45, 30), 255, 255, 255));  // its transparent half
    // Alpha 128 of 255 leaves 127 of the white in red and green, while blue stays at 255.
    QVERIFY(near(page.pixel(80, 30), 127, 127, 255));  // blue at half strength
    QVERIFY(near(page.pixel(120, 30), 0, 0, 0));       // inside the clip
    QVERIFY(near(page.pixel(140, 30), 255, 255, 255)); // outside it
    QVERIFY(near(page.pixel(60, 70), 0, 255, 0));      // the gradient, moved
    QVERIFY(near(page.pixel(150, 70), 255, 255, 255));
    // Dashes of 16 points and gaps of 8: both along the line.
    int ink = 0, paper = 0;
    // The line lies at y = 50 + 60 = 110. The 168 columns scanned hold seven periods of 24,
    // ideally 112 of ink and 56 of paper, and the limits of 90 and 40 leave room for soft edges.
    for (int x = 12; x < 180; ++x)
        (qGray(page.pixel(x, 110)) < 100 ? ink : paper)++;
    QVERIFY2(ink > 90 && paper > 40, qPrintable(QStringLiteral("%1 %2").arg(ink).arg(paper)));
}

void TestPdfDevice::shapedScriptIsDrawn()
{
    // Arabic needs shaping and is drawn as outlines; the Latin line by it
    // stays text.
    QTextDocument doc;
    fill(doc, {QStringLiteral("مرحبا بالعالم"), QStringLiteral("plain latin")},
         QStringLiteral("DejaVu Sans"));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.paginate();
    const QString pdf = writePdf(layout, m_dir.filePath("arabic.pdf"));
    QVERIFY(PdfProbe::pageText(pdf, 1).contains(QStringLiteral("plain latin")));
    // Outlines can't be read back as text, so the Arabic line is checked by its pixels.
    const QImage page = render(pdf);
    // The first line, 10 mm from the top: ink across its width.
    QVERIFY(darkPixels(page, QRect(20, 28, 560, 18)) > 60);
}

void TestPdfDevice::stretchedFontAsQtDrawsIt()
{
    // Metafile text comes in fonts stretched to a width: the ink covers what
    // it covers in Qt's own PDF.
    const auto draw = [](QPainter& p) {
        // One lambda draws on both devices, so a difference in the result can come only from how
        // each writes the font. At 72 per inch the 30 pixels are 30 points.
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPixelSize(30);
        font.setStretch(50);
        p.setFont(font);
        p.drawText(QPointF(10, 50), QStringLiteral("WWWWWWWWWW"));
    };
    const QString ours = m_dir.filePath("stretch-ours.pdf");
    {
        QFile file(ours);
        QVERIFY(file.open(QIODevice::WriteOnly));
        PdfDevice pdf(file, QSizeF(400, 100), 72);
        QPainter p(&pdf);
        draw(p);
    }
    const QString theirs = m_dir.filePath("stretch-qt.pdf");
    {
        QPdfWriter writer(theirs);
        writer.setResolution(72);
        writer.setPageLayout(QPageLayout(
            QPageSize(QSizeF(400, 100), QPageSize::Point, QString(), QPageSize::ExactMatch),
            QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
        QPainter p(&writer);
        draw(p);
    }
    // Finds the rightmost column with a dark pixel, or -1 on a blank page.
    const auto inkRight = [](const QImage& page) {
        int right = -1;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (qGray(page.pixel(x, y)) < 128)
                    right = std::max(right, x);
        return right;
    };
    const int a = inkRight(render(ours));
    const int b = inkRight(render(theirs));
    // Two blank pages would agree at -1, so Qt's page must first show ink well to the right.
    QVERIFY(b > 100);
    QVERIFY2(qAbs(a - b) <= 2, qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
}

void TestPdfDevice::failedWriteIsReported()
{
    QTextDocument doc;
    fill(doc, {"text"}, QStringLiteral("Liberation Serif"));
    FixedPageDevice device;
    SheetLayout layout(device);
    layout.setDocument(doc);
    layout.paginate();
    // This Linux device can be opened for writing but reports a full disk on each write.
    // Unbuffered mode lets the error show at the write itself instead of at a later flush.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("no /dev/full");
    // Has to come before the call. It also makes the test fail if the warning doesn't appear, so
    // it checks that the painter could not begin.
    QTest::ignoreMessage(QtWarningMsg, "QPainter::begin(): Returned false");
    // Zero sheets is the sign of failure that writePdf() relies on with its < 1 test.
    QCOMPARE(writeSheetsPdf(layout, full), 0);
}

// Supplies main() with the application object that fonts and painting need. The moc output is
// included below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestPdfDevice)
#include "TestPdfDevice.moc"
