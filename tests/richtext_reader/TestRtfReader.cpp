/*
 * Feeds RTF, mostly built in memory, to RtfReader::read and checks the QTextDocument it fills:
 * text, formats, pictures, kept groups and tables. The helpers at the top turn a document into
 * plain strings or lists, so that a whole structure is compared at once: textOf for text with list
 * labels, holderLines for lines as they are counted, outline for tables and their nesting. Slots
 * with a _data partner run once for each row it adds. The table slots also pass the document
 * through RtfWriter and read it again, so what either side loses shows up.
 */
#include "base/Cp1251.h"
#include "richtext/Holder.h"
#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfTokenizer.h"
#include "richtext/rtf/RtfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

using RichText::PictureKind;

namespace {

// The outermost group is opened here and closed by rtf(). The tests rely on these indices: f0 is
// Cyrillic (charset 204), f1 Western (0), f2 Symbol (2) and f3 Japanese (128). The colour table
// starts with an empty entry, so \cf0 is the automatic colour, \cf1 red and \cf2 blue.
const QByteArray kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times "
    "New Roman;}{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\froman\\fcharset2 "
    "Symbol;}{\\f3\\fnil\\fcharset128 MS Mincho;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";

// Wraps a body into a complete document. Control words at the start of the body act in the
// outermost group, so what they set lasts until the document ends or another word changes it.
QByteArray rtf(const QByteArray& body)
{
    return kHead + body + "}";
}

// Raw text in RTF is in the font's code page, Windows-1251 here.
QByteArray cp(const char* utf8)
{
    // The literals in this source are UTF-8, so they are decoded first and then encoded to one
    // byte a letter. Put into the RTF as they are, the two bytes of a Cyrillic letter would be
    // read as two characters.
    return Cp1251::encode(QString::fromUtf8(utf8));
}

// List labels are shown, not typed: they come first, as the reader sees them.
QString textOf(const QTextDocument& doc)
{
    return ListLabel::labelledText(doc);
}

// For tests that need the text alone. Since it goes through textOf, expected strings hold list
// labels such as "1.\t" in front of the items, which toPlainText() would not give.
QString read(const QByteArray& data)
{
    QTextDocument doc;
    RtfReader::read(data, doc);
    return textOf(doc);
}

// The format of the character at a position (the one after the cursor).
QTextCharFormat formatAt(QTextDocument& doc, int position)
{
    // QTextCursor::charFormat() describes the character before the cursor, hence the step past it:
    // for position 0 the cursor stands at 1.
    QTextCursor cursor(&doc);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Lists the pictures in document order, one entry for each picture character. Walking the blocks
// of the document also reaches those inside table cells.
QList<QTextImageFormat> pictures(const QTextDocument& doc)
{
    QList<QTextImageFormat> result;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.charFormat().isImageFormat()) {
                // Neighbouring characters with equal formats form one fragment, so the same
                // picture twice in a row is a single fragment of length 2. Counting characters
                // instead of fragments gives two entries for it.
                for (int i = 0; i < f.length(); ++i)
                    result << f.charFormat().toImageFormat();
            }
        }
    }
    return result;
}

// Makes a real PNG of one colour. PNG is lossless, so a pixel read back can be compared exactly,
// and equal arguments give equal bytes, on which the formula test relies when it calls this a
// second time.
QByteArray pngBytes(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels; without the fill the bytes could differ from call to
    // call.
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString collapsed(QString text)
{
    text.remove(QChar::ObjectReplacementCharacter);
    return text.simplified();
}

// A missing file stops the whole run through qFatal. Returning empty bytes would instead make the
// tests fail later with a misleading difference in text.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/rtf/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The lines as the compiler counts them: a table row is one.
QString holderLines(const QTextDocument& doc)
{
    // Unlike textOf, this shows how a table row is flattened: cells are parted by tabs and the
    // paragraphs within a cell by spaces.
    QStringList lines;
    for (int i = 0; i < Holder::lineCount(doc); ++i)
        lines << Holder::lineText(doc, i);
    return lines.join(u'\n');
}

// Takes only the direct children of the root frame, so a nested table is not in the list. Tests
// that need one look through childFrames() of the outer table.
QList<QTextTable*> tablesOf(const QTextDocument& doc)
{
    QList<QTextTable*> result;
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            result << table;
    }
    return result;
}

// "rows x columns" of each table.
QString shapes(const QTextDocument& doc)
{
    // Two tables of one cell each give "1x1,1x1", while the same rows read as one table would give
    // "2x1". That is how the tests tell split tables from joined ones.
    QStringList list;
    for (const QTextTable* table : tablesOf(doc))
        list << QString("%1x%2").arg(table->rows()).arg(table->columns());
    return list.join(u',');
}

// Declared ahead because the overloads call each other: the table one needs this for the content
// of a cell, and this one needs the table one for a table found there. The recursion follows the
// nesting of the document.
QString outline(QTextFrame::iterator it);

// A table as "[a|b/c|d]": rows split by '/', cells by '|', a cell merged into
// another left out.
QString outline(const QTextTable& table)
{
    QStringList rows;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // For a place covered by a merged cell, cellAt() returns the merged cell, whose row()
            // and column() are those of its top left corner. If a cell spans columns 0 and 1,
            // asking for column 1 answers column 0, so the cell is written once.
            if (cell.row() == r && cell.column() == c)
                cells << outline(cell.begin());
        }
        rows << cells.join(u'|');
    }
    return '[' + rows.join(u'/') + ']';
}

// Paragraphs joined by '~', an empty block a table needs in front of it as
// '_', nested tables as above.
QString outline(QTextFrame::iterator it)
{
    // An ordinary empty paragraph adds an empty part, which shows as two '~' next to each other or
    // as one at the end.
    QStringList parts;
    for (; !it.atEnd(); ++it) {
        // At a block the iterator has no current frame and the cast gives null, so the block
        // branches are tried next. TableGap is tested before the text, because a gap block is
        // empty too and would look like a paragraph of the author's.
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            parts << outline(*table);
        else if (it.currentBlock().blockFormat().boolProperty(RichText::TableGap))
            parts << QStringLiteral("_");
        else if (it.currentBlock().isValid())
            parts << it.currentBlock().text();
    }
    return parts.join(u'~');
}

QString outline(const QTextDocument& doc)
{
    // Starting at the root frame covers the body with its top-level tables; the recursion does the
    // rest.
    return outline(doc.rootFrame()->begin());
}

} // namespace

// Qt Test finds the private slots by name: for text() it calls text_data() first and then text()
// once for each row. A renamed slot needs its _data partner renamed with it. There are no members,
// so the slots can run alone or in another order.
class TestRtfReader : public QObject
{
    Q_OBJECT

private slots:
    void looksLikeRtf_data();
    void looksLikeRtf();
    void tokenizer();
    void text_data();
    void text();
    void characterFormats_data();
    void characterFormats();
    void formatsEndWithTheirGroup();
    void paragraphFormats_data();
    void paragraphFormats();
    void lastParagraphKeepsItsSettings();
    void emptyParagraphIsAsHighAsItsMark();
    void withoutDefaultFontTheFirstFontApplies();
    void bytesBeforeTheHeaderAreNoText();
    void pngPictures_data();
    void pngPictures();
    void repeatedPictureIsOneResource();
    void shapePictureWinsOverFallback();
    void drawingShapeShowsItsPicture_data();
    void drawingShapeShowsItsPicture();
    void dibPicture();
    void undrawablePictureKeepsItsBytes();
    void metafileFixtureShows();
    void objectKeepsItsGroupVerbatim();
    void objectWithoutResultGetsPlaceholder();
    void formulaIsOneKeptObject_data();
    void formulaIsOneKeptObject();
    void footnoteIsKeptOnItsMark();
    void headersAndFootersAreKept();
    void tables_data();
    void tables();
    void tableCellsKeepMergesBordersAndWidths();
    void wideCellsSpanTheGrid();
    void nestedTables_data();
    void nestedTables();
    void nestedTableFixtures_data();
    void nestedTableFixtures();
    void malformedTablesLoseNoText_data();
    void malformedTablesLoseNoText();
    void replacesContentAndClearsHistory();
    void badInput_data();
    void badInput();
    void fixtures_data();
    void fixtures();
};

void TestRtfReader::looksLikeRtf_data()
{
    // Columns have to be added before the first row, in the order the rows fill them, and under
    // the names and types that QFETCH asks for.
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("plain header") << QByteArray("{\\rtf1\\ansi x}") << true;
    // Blank bytes and a UTF-8 mark in front do not make the file something else;
    // bytesBeforeTheHeaderAreNoText checks that they do not end up in the text either.
    QTest::newRow("blank lines first") << QByteArray("\r\n  {\\rtf1 x}") << true;
    QTest::newRow("utf-8 mark first") << QByteArray("\xEF\xBB\xBF{\\rtf1 x}") << true;
    QTest::newRow("plain text") << QByteArray("Вопрос 1") << false;
    // Shorter than the signature itself, so the check has to compare lengths before bytes.
    QTest::newRow("brace only") << QByteArray("{\\rt") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestRtfReader::looksLikeRtf()
{
    QFETCH(QByteArray, data);
    // The local value hides the helper rtf() for the rest of this function.
    QFETCH(bool, rtf);
    QCOMPARE(RtfReader::looksLikeRtf(data), rtf);
}

void TestRtfReader::tokenizer()
{
    // The input packs the delicate cases together: a signed parameter, the one space that ends a
    // control word and is no text, a good and a bad hex escape, binary data made of braces, and an
    // escaped line end.
    const QByteArray data = "{\\b-12 x\\'e0\\'zz\\bin3 {}}\\\n\\*";
    // The tokenizer is handed a bare pointer and a size, so the bytes stay in a named variable for
    // as long as it is used.
    RtfTokenizer t(data.constData(), data.size());
    using T = RtfTokenizer::Type;
    QCOMPARE(t.next().type, T::GroupOpen);
    auto w = t.next();
    QVERIFY(w.is("b"));
    QVERIFY(w.hasParam);
    QCOMPARE(w.param, -12);
    auto text = t.next();
    // The text is "x" and not " x": the space after \b-12 belongs to the control word. The token
    // gives a pointer with a length, so a QByteArray is built from both.
    QCOMPARE(QByteArray(text.text, text.textLength), QByteArray("x"));
    auto hex = t.next();
    QCOMPARE(hex.type, T::Hex);
    QCOMPARE(hex.byte, uchar(0xE0));
    QCOMPARE(t.next().type, T::Symbol); // \'zz stands for nothing
    // That this token is the \bin shows the two bytes of the bad escape were consumed and did not
    // come out as text "zz".
    auto bin = t.next();
    QCOMPARE(bin.type, T::Binary);
    // The three bytes are taken by count. Read as RTF, they would open one group and close two,
    // and the nesting would be wrong from there on.
    QCOMPARE(QByteArray(bin.text, bin.textLength), QByteArray("{}}"));
    auto par = t.next();
    QCOMPARE(par.type, T::Symbol);
    // A backslash before a line end arrives as a symbol whose character is the line end. The
    // reader makes a paragraph of it, while a bare line end in the source is nothing.
    QCOMPARE(par.symbol, '\n');
    QCOMPARE(t.next().symbol, '*');
    QCOMPARE(t.next().type, T::End);

    // A length past the end takes what is there, no more.
    const QByteArray cut = "\\bin99999999 ab";
    // The announced length is far past the end and two bytes are left, so the token holds "ab" and
    // the next one is the end.
    RtfTokenizer t2(cut.constData(), cut.size());
    auto b2 = t2.next();
    QCOMPARE(b2.type, T::Binary);
    QCOMPARE(b2.textLength, qsizetype(2));
    QCOMPARE(t2.next().type, T::End);
}

void TestRtfReader::text_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");

    // The escapes are Windows-1251 bytes. The closing \par starts one more, empty paragraph, which
    // is why the expected text ends with a line end.
    QTest::newRow("cp1251 font") << rtf("\\f0 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par")
                                 << QString("Привет\n");
    QTest::newRow("raw cp1251 bytes") << rtf("\\f0 \xc4\xe0 \xed\xe5\xf2") << QString("Да нет");
    // Neither a font table nor \f is there, so \ansicpg alone decides how the bytes are decoded.
    QTest::newRow("document code page without fonts")
        << QByteArray("{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1\\'e2}") << QString("Абв");
    // The same byte E0 is read twice: under f1 with the Western charset it is "à", under f0 with
    // the Cyrillic one "а". Bytes must therefore be decoded before the font changes.
    QTest::newRow("font charset wins over document code page")
        << rtf("\\f1 \\'e0\\f0 \\'e0") << QString("àа");
    // f9 is not in the font table, so there is no charset to go by and the byte is read in the
    // document's code page.
    QTest::newRow("unknown font takes document code page") << rtf("\\f9 \\'e0") << QString("а");
    // One character is spread over two escapes: 93 FA and 96 7B. Bytes have to be collected before
    // decoding, as one byte of a pair means nothing by itself.
    QTest::newRow("double-byte font") << rtf("\\f3 \\'93\\'fa\\'96\\'7b") << QString("日本");
    QTest::newRow("unicode with fallback") << rtf("\\u1071?\\u1103\\'3f x") << QString("Яя x");
    QTest::newRow("uc0 and uc2") << rtf("{\\uc0\\u8364 A}{\\uc2\\u8364\\'80\\'81B}")
                                 << QString("€A€B");
    // The parameter is a signed 16-bit number: -3913 + 65536 = 61623, which is F0B7. The font is
    // no symbol font here, so the private-use character is left as it is.
    QTest::newRow("negative unicode") << rtf("\\u-3913 ?") << QString(QChar(0xF0B7));
    // In a symbol font a byte names a glyph: "a" is alpha and B7 the bullet. -3999 + 65536 = 61537
    // is F061, whose low byte is again the "a", so both spellings have to give the same letter.
    QTest::newRow("symbol font") << rtf("{\\f2 a\\'b7}{\\f2\\u-3999 ?}") << QString("α•α");
    // The last three escapes are a no-break space, a soft hyphen and a non-breaking hyphen; they
    // must not be reduced to an ordinary space and hyphen.
    QTest::newRow("special characters")
        << rtf("a\\emdash b\\endash c\\bullet\\lquote\\rquote\\ldblquote\\rdblquote\\~\\-\\_")
        << QString("a—b–c•‘’“”\u00A0\u00AD\u2011");
    QTest::newRow("escaped braces and backslash") << rtf("\\{x\\}\\\\") << QString("{x}\\");
    // \line breaks the line within the paragraph (U+2028), \par starts a new block. Turning both
    // into blocks would change how many paragraphs there are.
    QTest::newRow("tab and line") << rtf("a\\tab b\\line c\\par d") << QString("a\tb\u2028c\nd");
    QTest::newRow("backslash newline is a paragraph") << rtf("a\\\nb") << QString("a\nb");
    QTest::newRow("line ends in the source are nothing") << rtf("a\r\nb") << QString("ab");
    // \* lets a reader drop a group whose word it does not know, with the text inside.
    QTest::newRow("unknown starred group skipped")
        << rtf("a{\\*\\unknowngroup secret}b") << QString("ab");
    // The star counts only as the first thing in a group. In the first group \b0 comes before it,
    // so "shown" stays; the second opens with it, and "hidden" goes.
    QTest::newRow("star inside a group marks nothing")
        << rtf("a{\\b0\\*\\cs7 shown}{\\*\\cs8 hidden}b") << QString("ashownb");
    // Without the star only the word itself is ignored. Dropping the group would lose the "b".
    QTest::newRow("unknown plain word keeps text") << rtf("a{\\unknownword b}c") << QString("abc");
    // These groups hold text and even a \par, yet none of it may reach the body, nor may the \par
    // start a paragraph there.
    QTest::newRow("document parts skipped")
        << rtf("{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}{\\header H\\par}"
               "{\\footer F\\par}body")
        << QString("body");
    // The result is empty, so the character comes from the instruction: 183 is B7, the bullet in
    // the Symbol font.
    QTest::newRow("symbol field without result")
        << rtf("({\\field{\\*\\fldinst SYMBOL 183 \\\\f \"Symbol\" \\\\s 12}{\\fldrslt }})")
        << QString("(•)");
    // This field has no result group. What it shows is the rest of its instruction after the
    // macro's name, decoded like other text.
    QTest::newRow("macro button shows its prompt")
        << rtf("{\\field{\\*\\fldinst MACROBUTTON NoMacro [" + cp("Фамилия") + "]}}")
        << QString("[Фамилия]");
    // After the macro's name the switch "\* MERGEFORMAT" is dropped. The first nested field has an
    // empty result and the second gives "2", so "(1." + "2" + ")" makes "(1.2)".
    QTest::newRow("macro button with switches and nested fields")
        << rtf("{\\field\\flddirty{\\*\\fldinst MACROBUTTON MTPlaceRef \\\\* MERGEFORMAT "
               "{\\field{\\*\\fldinst SEQ MTEqn \\\\h}{\\fldrslt }}(1."
               "{\\field{\\*\\fldinst SEQ MTEqn \\\\c}{\\fldrslt 2}})}}, x")
        << QString("(1.2), x");
    // Once a result is there it is what shows, and the prompt must not be added to it.
    QTest::newRow("macro button with a result shows the result")
        << rtf("{\\field{\\*\\fldinst MACROBUTTON M prompt}{\\fldrslt shown}}") << QString("shown");
    // The first two numbers are D83D and DE00 and make one emoji together. D800 before "x" and
    // DC00 before "y" have no partner, and each becomes "?" without swallowing the letter after
    // it.
    QTest::newRow("surrogate pair and halves")
        << rtf("\\uc0\\u-10179\\u-8704 \\u-10240 x\\u-9216 y") << QString("😀?x?y");
    QTest::newRow("field shows its result")
        << rtf("see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt link}} here")
        << QString("see link here");
    // With no \ls on the paragraphs there is nothing to compute a label from, so the text saved
    // for older readers is taken as it stands, tab included.
    QTest::newRow("list text kept without a list table")
        << rtf("{\\listtext 1.\\tab}" + cp("Первый") + "\\par{\\pntext\\f0 2.\\tab}" + cp("Второй"))
        << QString("1.\tПервый\n2.\tВторой");
    // The saved "9." gives way to computed labels. Level 0 starts at 3, so A is "3."; level 1
    // counts in letters from "a)"; D returns to level 0, whose counter was kept, and is "4.". C
    // has no saved text and is labelled all the same. E stands after \pard and is in no list.
    QTest::newRow("list numbers from the list table")
        << rtf("{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat3{\\leveltext\\'02\\'00."
               ";}"
               "}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}\\listid7}}"
               "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}}"
               "{\\listtext 9.\\tab}\\pard\\ls1 A\\par"
               "{\\listtext 9.\\tab}\\pard\\ls1\\ilvl1 B\\par"
               "\\pard\\ls1\\ilvl1 C\\par"
               "\\pard\\ls1 D\\par\\pard E")
        << QString("3.\tA\na)\tB\nb)\tC\n4.\tD\nE");
    // \ls0 must name a list like any other number, so zero cannot double as the sign for no list.
    // The level gives no start and counts from 1.
    QTest::newRow("list number zero")
        << rtf("{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid5}}"
               "{\\*\\listoverridetable{\\listoverride\\listid5\\ls0}}\\pard\\ls0 "
               "A\\par\\pard\\ls0 B")
        << QString("1.\tA\n2.\tB");
    // Old-style numbers (\pn) are rebuilt, not taken from the saved text.
    const QByteArray decimal = "{\\*\\pn\\pnlvlbody\\pndec\\pnstart3{\\pntxta .}}";
    // B has no \pn of its own but goes on in A's paragraph settings, so it is 4, and the empty
    // paragraph after it is 5. \pard ends the run: C has no number, and D, with a new \pn, starts
    // at 3 again.
    QTest::newRow("old-style numbers count through a run")
        << rtf("\\pard{\\pntext 9.\\tab}" + decimal + "A\\par B\\par\\par\\pard C\\par\\pard" +
               decimal + "D")
        << QString("3.\tA\n4.\tB\n5.\t\nC\n3.\tD");
    // The bullet's byte has to be read in the font \pnf names, f2, not in the paragraph's. In
    // Cyrillic B7 is another character, and the saved "*" is not used at all.
    QTest::newRow("old-style bullet in the number's symbol font")
        << rtf("\\pard{\\pntext *\\tab}{\\*\\pn\\pnlvlblt\\pnf2{\\pntxtb\\'b7}}" + cp("Пункт"))
        << QString("•\tПункт");
    // Levels are counted apart, and a new item above restarts the level below: after II the
    // letters begin with (a) again. \pnlvlcont gives "c" no number and leaves the count alone, so
    // D is II and not I.
    QTest::newRow("old-style outline levels and formats")
        << rtf("\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}A\\par"
               "\\pard{\\*\\pn\\pnlvl2\\pnlcltr{\\pntxtb (}{\\pntxta )}}B\\par C\\par"
               "\\pard{\\*\\pn\\pnlvlcont}c\\par"
               "\\pard{\\*\\pn\\pnlvl1\\pnucrm{\\pntxta .}}D\\par"
               "\\pard{\\*\\pn\\pnlvl2\\pnlcltr{\\pntxtb (}{\\pntxta )}}E")
        << QString("I.\tA\n(a)\tB\n(b)\tC\nc\nII.\tD\n(a)\tE");
    // \ls1 is in the override table, so its label "1)" is used. \ls2 is not, and there the
    // old-style definition is the fallback, giving "3.".
    QTest::newRow("a list named by ls wins over the old-style number")
        << rtf("{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00);}}\\listid5}}"
               "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}}\\pard\\ls1" +
               decimal + "A\\par\\pard\\ls2" + decimal + "B")
        << QString("1)\tA\n3.\tB");
    // A box stands inside a paragraph, so its paragraph marks and page break turn into spaces and
    // the anchor's text goes on after it. \shprslt repeats the box for older readers; showing both
    // would double the text.
    QTest::newRow("text box runs on in its anchor's paragraph")
        << rtf("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}{\\shptxt \\pard " +
               cp("Рамка") + "\\par two\\page\\par }}{\\shprslt{\\*\\do{\\dptxbxtext " +
               cp("Рамка") + "\\par two}}}}b\\par c")
        << QString("a Рамка two b\nc");
    // The reference mark is not stored as a digit: \chftn is replaced by the running number, 1
    // here. The second \chftn, inside the note, must neither show nor count.
    QTest::newRow("footnote body left out, mark numbered")
        << rtf("a{\\super\\chftn}{\\footnote{\\super\\chftn} note}b") << QString("a1b");
    QTest::newRow("cell outside a table") << rtf("a\\cell b") << QString("ab");
    QTest::newRow("hidden text stays") << rtf("a{\\v b}c") << QString("abc");
    // \page ends the paragraph of "a". After "b" the \par has already done so, and the \page that
    // follows must not add an empty paragraph.
    QTest::newRow("page break ends a paragraph once")
        << rtf("a\\page b\\par\\page c") << QString("a\nb\nc");
    // The second escape is cut short by the brace that closes the document. It yields no
    // character, just as \'zz does.
    QTest::newRow("bad hex escape stands for nothing") << rtf("a\\'zzb\\'4") << QString("ab");
    // The literal is split because \x1f followed directly by "b" would be read as one longer hex
    // escape. The length of 4 counts a, the two control characters and b.
    QTest::newRow("control characters dropped") << rtf(QByteArray("a\x01\x1f"
                                                                  "b",
                                                                  4))
                                                << QString("ab");
    QTest::newRow("upr takes the unicode half")
        << rtf("{\\upr{\\f0 \\'c0}{\\*\\ud{\\u1041 ?}}}") << QString("Б");
    // The brace that closes the outermost group ends the document, whatever bytes follow.
    QTest::newRow("text after the closing brace ignored")
        << QByteArray("{\\rtf1 a}b") << QString("a");
    // \par closes a paragraph and opens the next, so the text ends with an empty line. That line
    // is kept.
    QTest::newRow("final paragraph mark leaves an empty line") << rtf("a\\par") << QString("a\n");
}

void TestRtfReader::text()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    QCOMPARE(read(data), expected);
}

void TestRtfReader::characterFormats_data()
{
    QTest::addColumn<QByteArray>("body"); // the checked character is "X"
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    // Where a value is off or default, the rows expect an invalid QVariant: the property must be
    // absent, not stored as zero or false. Storing a default would make formats differ that look
    // the same and split the text into more fragments.
    const auto fw = int(QTextFormat::FontWeight);
    const auto ul = int(QTextFormat::TextUnderlineStyle);
    const auto va = int(QTextFormat::TextVerticalAlignment);
    QTest::newRow("bold") << QByteArray("\\b X") << fw << QVariant(int(QFont::Bold));
    QTest::newRow("bold off") << QByteArray("\\b\\b0 X") << fw << QVariant();
    QTest::newRow("italic") << QByteArray("\\i X") << int(QTextFormat::FontItalic)
                            << QVariant(true);
    QTest::newRow("underline") << QByteArray("\\ul X") << ul
                               << QVariant(int(QTextCharFormat::SingleUnderline));
    // QTextCharFormat has no double underline, so the nearest style stands for it.
    QTest::newRow("double underline")
        << QByteArray("\\uldb X") << ul << QVariant(int(QTextCharFormat::SingleUnderline));
    QTest::newRow("dotted underline")
        << QByteArray("\\uld X") << ul << QVariant(int(QTextCharFormat::DotLine));
    QTest::newRow("wave underline")
        << QByteArray("\\ulwave X") << ul << QVariant(int(QTextCharFormat::WaveUnderline));
    QTest::newRow("ulnone") << QByteArray("\\ul\\ulnone X") << ul << QVariant();
    QTest::newRow("ul0") << QByteArray("\\ul\\ul0 X") << ul << QVariant();
    QTest::newRow("strike") << QByteArray("\\strike X") << int(QTextFormat::FontStrikeOut)
                            << QVariant(true);
    QTest::newRow("super") << QByteArray("\\super X") << va
                           << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("sub") << QByteArray("\\sub X") << va
                         << QVariant(int(QTextCharFormat::AlignSubScript));
    QTest::newRow("nosupersub") << QByteArray("\\sub\\nosupersub X") << va << QVariant();
    QTest::newRow("up") << QByteArray("\\up6 X") << va
                        << QVariant(int(QTextCharFormat::AlignSuperScript));
    QTest::newRow("dn") << QByteArray("\\dn6 X") << va
                        << QVariant(int(QTextCharFormat::AlignSubScript));
    // \fs counts half-points: 28 is 14 points. Without the word the size is RTF's default of 24
    // half-points, which the next row sees as 12.
    QTest::newRow("size") << QByteArray("\\fs28 X") << int(QTextFormat::FontPointSize)
                          << QVariant(14.0);
    QTest::newRow("default size") << QByteArray("X") << int(QTextFormat::FontPointSize)
                                  << QVariant(12.0);
    QTest::newRow("font") << QByteArray("\\f1 X") << int(QTextFormat::FontFamilies)
                          << QVariant(QStringList{"Arial"});
    // No \f is given, so the font named by \deff0 in the header applies and is written into the
    // format.
    QTest::newRow("default font") << QByteArray("X") << int(QTextFormat::FontFamilies)
                                  << QVariant(QStringList{"Times New Roman"});
    QTest::newRow("colour") << QByteArray("\\cf1 X") << int(QTextFormat::ForegroundBrush)
                            << QVariant(QBrush(QColor(255, 0, 0)));
    // Entry 0 is the empty one at the start of the colour table. It means the automatic colour, so
    // no brush is set; black would no longer follow the palette.
    QTest::newRow("auto colour") << QByteArray("\\cf0 X") << int(QTextFormat::ForegroundBrush)
                                 << QVariant();
    // An index past the table must be checked before use and acts as no colour.
    QTest::newRow("colour out of range")
        << QByteArray("\\cf77 X") << int(QTextFormat::ForegroundBrush) << QVariant();
    // \highlight, \cb and \chcbpat are three spellings that end in the same property, the
    // background brush.
    QTest::newRow("highlight") << QByteArray("\\highlight2 X") << int(QTextFormat::BackgroundBrush)
                               << QVariant(QBrush(QColor(0, 0, 255)));
    QTest::newRow("cb") << QByteArray("\\cb1 X") << int(QTextFormat::BackgroundBrush)
                        << QVariant(QBrush(QColor(255, 0, 0)));
    QTest::newRow("chcbpat") << QByteArray("\\chcbpat2 X") << int(QTextFormat::BackgroundBrush)
                             << QVariant(QBrush(QColor(0, 0, 255)));
    // \plain goes back to the default font, not to no font at all, so the family is set even after
    // the reset.
    QTest::newRow("plain resets") << QByteArray("\\b\\i\\fs40\\f1\\plain X")
                                  << int(QTextFormat::FontFamilies)
                                  << QVariant(QStringList{"Times New Roman"});
    QTest::newRow("plain resets weight") << QByteArray("\\b\\plain X") << fw << QVariant();
}

void TestRtfReader::characterFormats()
{
    QFETCH(QByteArray, body);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument doc;
    RtfReader::read(rtf("a" + body + "}"), doc);
    // The "a" in front puts X at 1 or later, so the check below also catches -1, which would mean
    // that X was lost.
    const int x = doc.toPlainText().indexOf(u'X');
    QVERIFY(x > 0);
    QCOMPARE(formatAt(doc, x).property(property), value);
}

void TestRtfReader::formatsEndWithTheirGroup()
{
    QTextDocument doc;
    // The inner group changes only the weight: B loses bold but stays italic, and C is bold again
    // because the closing brace restores what held before. D stands outside both groups and has
    // none of the settings.
    RtfReader::read(rtf("{\\b\\i\\cf1 A{\\b0 B}C}D"), doc);
    QCOMPARE(doc.toPlainText(), QString("ABCD"));
    QVERIFY(formatAt(doc, 0).font().bold());
    QVERIFY(!formatAt(doc, 1).font().bold());
    QVERIFY(formatAt(doc, 1).font().italic());
    QVERIFY(formatAt(doc, 2).font().bold());
    QVERIFY(!formatAt(doc, 3).font().bold());
    QVERIFY(!formatAt(doc, 3).font().italic());
    // The colour has to be absent after the group, not set to some default brush.
    QVERIFY(!formatAt(doc, 3).hasProperty(QTextFormat::ForegroundBrush));
}

void TestRtfReader::paragraphFormats_data()
{
    QTest::addColumn<QByteArray>("body"); // the paragraph holding "X"
    QTest::addColumn<int>("property");
    QTest::addColumn<QVariant>("value");

    // Lengths are in twips, 1440 to the inch, and the document uses 96 units to the inch, so a
    // value is divided by 15: 1440 gives 96, -360 gives -24 and 240 gives 16.
    const auto align = int(QTextFormat::BlockAlignment);
    QTest::newRow("qc") << QByteArray("\\qc X") << align << QVariant(int(Qt::AlignHCenter));
    QTest::newRow("qr") << QByteArray("\\qr X") << align << QVariant(int(Qt::AlignRight));
    QTest::newRow("qj") << QByteArray("\\qj X") << align << QVariant(int(Qt::AlignJustify));
    // Left is the default, so going back to it has to remove the property that \qc had set.
    QTest::newRow("ql") << QByteArray("\\qc\\ql X") << align << QVariant();
    QTest::newRow("li") << QByteArray("\\li1440 X") << int(QTextFormat::BlockLeftMargin)
                        << QVariant(96.0);
    QTest::newRow("ri") << QByteArray("\\ri720 X") << int(QTextFormat::BlockRightMargin)
                        << QVariant(48.0);
    QTest::newRow("fi") << QByteArray("\\fi-360 X") << int(QTextFormat::TextIndent)
                        << QVariant(-24.0);
    QTest::newRow("sb") << QByteArray("\\sb240 X") << int(QTextFormat::BlockTopMargin)
                        << QVariant(16.0);
    QTest::newRow("sa") << QByteArray("\\sa120 X") << int(QTextFormat::BlockBottomMargin)
                        << QVariant(8.0);
    // With \slmult1 the number is a multiple of a single line of 240: 360 / 240 is 150 percent.
    // The height and its type are two properties, so each has a row.
    QTest::newRow("sl multiple") << QByteArray("\\sl360\\slmult1 X") << int(QTextFormat::LineHeight)
                                 << QVariant(150.0);
    QTest::newRow("sl multiple type")
        << QByteArray("\\sl360\\slmult1 X") << int(QTextFormat::LineHeightType)
        << QVariant(int(QTextBlockFormat::ProportionalHeight));
    // Without the multiple a positive number is a least height and a negative one an exact height.
    // In the next row the sign only selects the type, and the height is 300 / 15 = 20.
    QTest::newRow("sl at least") << QByteArray("\\sl300\\slmult0 X")
                                 << int(QTextFormat::LineHeightType)
                                 << QVariant(int(QTextBlockFormat::MinimumHeight));
    QTest::newRow("sl exactly") << QByteArray("\\sl-300\\slmult0 X") << int(QTextFormat::LineHeight)
                                << QVariant(20.0);
    QTest::newRow("pard resets") << QByteArray("\\qc\\li720\\pard X") << align << QVariant();
    QTest::newRow("last paragraph without mark")
        << QByteArray("a\\par\\qr X") << align << QVariant(int(Qt::AlignRight));
}

void TestRtfReader::paragraphFormats()
{
    QFETCH(QByteArray, body);
    QFETCH(int, property);
    QFETCH(QVariant, value);
    QTextDocument doc;
    // The tested paragraph lies between two plain ones, each opened with \pard. A setting applied
    // too early would show on "before", and one that is not reset would show on "after".
    RtfReader::read(rtf("\\pard before\\par\\pard " + body + "\\par\\pard after"), doc);
    // find() ignores case unless told otherwise, so the texts around must not contain an x in
    // either case.
    const QTextBlock block = doc.find(QStringLiteral("X")).block();
    QVERIFY(block.isValid());
    QCOMPARE(block.blockFormat().property(property), value);
    // Paragraph settings belong to their paragraph only.
    QVERIFY(!doc.begin().blockFormat().hasProperty(property));
    QVERIFY(!doc.lastBlock().blockFormat().hasProperty(property));
}

// Blank lines of a chosen size space the tickets out: an empty paragraph takes
// the size in effect at its \par, not the size of the text before it.
void TestRtfReader::emptyParagraphIsAsHighAsItsMark()
{
    QTextDocument doc;
    // Sizes at the four paragraphs are 48, 20, 32 and 24 half-points. The two empty ones are
    // therefore 10 and 16 points high, whatever the sizes of A and B are.
    RtfReader::read(rtf("\\fs48 A\\par\\fs20\\par\\fs32\\par\\fs24 B"), doc);
    QCOMPARE(doc.blockCount(), 4);
    // An empty block has no characters to carry a format, so the size is looked up in the block's
    // own character format.
    QCOMPARE(doc.findBlockByNumber(1).charFormat().fontPointSize(), 10.0);
    QCOMPARE(doc.findBlockByNumber(2).charFormat().fontPointSize(), 16.0);
    QCOMPARE(formatAt(doc, 0).fontPointSize(), 24.0);
}

void TestRtfReader::withoutDefaultFontTheFirstFontApplies()
{
    QTextDocument doc;
    // There is no \deff, \f or \ansicpg. The byte C0 becomes "А" only if the first font of the
    // table supplies its charset, and the same font has to appear in the format.
    RtfReader::read("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\'c0}", doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("А"));
    QCOMPARE(formatAt(doc, 0).fontFamilies(), QVariant(QStringList{"Arial"}));
}

// Files written without a closing \par (ours among them): the settings of the
// last paragraph must not fall back to the defaults when the document group ends.
void TestRtfReader::lastParagraphKeepsItsSettings()
{
    QTextDocument doc;
    // Z is ended by the closing brace alone. If the group's settings were restored before the
    // paragraph was finished, centring and the margin of 720 / 15 = 48 would be gone.
    RtfReader::read(rtf("\\pard a\\par\\pard\\qc\\li720 Z"), doc);
    const QTextBlockFormat last = doc.lastBlock().blockFormat();
    QCOMPARE(doc.lastBlock().text(), QStringLiteral("Z"));
    QCOMPARE(int(last.alignment()), int(Qt::AlignHCenter));
    QCOMPARE(last.leftMargin(), 48.0);
    QVERIFY(!doc.begin().blockFormat().hasProperty(QTextFormat::BlockAlignment));
}

void TestRtfReader::bytesBeforeTheHeaderAreNoText()
{
    QTextDocument doc;
    // The mark and the blanks come before the opening brace. Taken as text they would give
    // characters or an empty paragraph in front of Z.
    RtfReader::read("\xEF\xBB\xBF\r\n " + rtf("Z"), doc);
    QCOMPARE(doc.toPlainText(), QStringLiteral("Z"));
}

void TestRtfReader::pngPictures_data()
{
    QTest::addColumn<QByteArray>("group"); // %1 stands for the data
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QSizeF>("size");

    // The picture made below is 40 by 20 pixels, so each expected size can be worked out from that
    // and the words in the group.
    QTest::newRow("hex, own size")
        << QByteArray("{\\pict\\pngblip\\picw40\\pich20 %1}") << false << QSizeF(40, 20);
    // A goal size is in twips: 1500 / 15 = 100 and 750 / 15 = 50. It decides the size on the page,
    // not that of the image. The line end before the digits is no data.
    QTest::newRow("hex in lines, goal size")
        << QByteArray("{\\pict\\pngblip\\picwgoal1500\\pichgoal750\r\n%1}") << false
        << QSizeF(100, 50);
    // Scaling is in percent of the picture's own size when nothing else is given: 40 at 50 is 20,
    // and 20 at 200 is 40.
    QTest::newRow("bin, scaled") << QByteArray("{\\pict\\pngblip\\picscalex50\\picscaley200 %1}")
                                 << true << QSizeF(20, 40);
    // The kind of the data is judged from its bytes; a wrong word in the group does not cost the
    // picture.
    QTest::newRow("jpeg marked png is still read")
        << QByteArray("{\\pict\\jpegblip %1}") << false << QSizeF(40, 20);
}

void TestRtfReader::pngPictures()
{
    QFETCH(QByteArray, group);
    QFETCH(bool, binary);
    QFETCH(QSizeF, size);
    const QByteArray png = pngBytes(40, 20, Qt::red);
    // \bin takes the number of bytes and exactly one space, then the raw data. The hex form has
    // two digits a byte and no count.
    const QByteArray data =
        binary ? "\\bin" + QByteArray::number(png.size()) + ' ' + png : png.toHex();
    QTextDocument doc;
    RtfReader::read(rtf(cp("Рис. ") + group.replace("%1", data) + cp(" конец")), doc);
    // A picture is one character, so the text around it keeps its spaces and positions can be
    // counted.
    QCOMPARE(doc.toPlainText(), QString("Рис. \uFFFC конец"));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    const QTextImageFormat f = pics.first();
    QCOMPARE(QSizeF(f.width(), f.height()), size);
    QVERIFY(f.name().startsWith(RichText::pictureScheme));
    // Two things are stored: the bytes from the file on the format, unchanged, and the decoded
    // image as a resource under the format's name. The image keeps its 40 by 20 pixels even where
    // the format shows it in another size.
    QCOMPARE(f.property(RichText::OriginalPictureData).toByteArray(), png);
    QVERIFY(!f.boolProperty(RichText::PicturePlaceholder));
    const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    QCOMPARE(image.size(), QSize(40, 20));
    QCOMPARE(image.pixelColor(5, 5), QColor(Qt::red));
}

void TestRtfReader::repeatedPictureIsOneResource()
{
    const QByteArray hex = pngBytes(8, 8, Qt::blue).toHex();
    const QByteArray other = pngBytes(8, 8, Qt::green).toHex();
    QTextDocument doc;
    RtfReader::read(rtf("{\\pict\\pngblip " + hex + "}{\\pict\\pngblip " + hex +
                        "}{\\pict\\pngblip " + other + "}"),
                    doc);
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 3);
    // Equal bytes lead to one name and so to one resource. The third picture has the same size but
    // another colour, which shows that the name does not depend on the size alone.
    QCOMPARE(pics[0].name(), pics[1].name());
    QVERIFY(pics[0].name() != pics[2].name());
}

void TestRtfReader::shapePictureWinsOverFallback()
{
    const QByteArray png = pngBytes(10, 10, Qt::blue);
    QTextDocument doc;
    // The same picture is written twice, as a PNG for newer readers and as a metafile for older
    // ones. \shppict is starred but known, so it is read, and its partner has to be skipped, or
    // the picture would appear twice.
    RtfReader::read(rtf("a{\\*\\shppict{\\pict\\pngblip " + png.toHex() +
                        "}}{\\nonshppict{\\pict\\wmetafile8 0100}}b"),
                    doc);
    QCOMPARE(doc.toPlainText(), QString("a\uFFFCb"));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QCOMPARE(pics.first().intProperty(RichText::OriginalPictureKind), int(PictureKind::Png));
}

// Pictures with text wrapping are drawing shapes: LibreOffice writes only the
// shape, Word adds a result for older readers.
void TestRtfReader::drawingShapeShowsItsPicture_data()
{
    // The column begins with the brace that closes \shpinst; the test itself adds the one that
    // closes \shp. That lets a row put a result between the two.
    QTest::addColumn<QByteArray>("shapeEnd"); // after the shape's properties
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");

    QTest::newRow("shape only") << QByteArray("}") << QString("a\uFFFCb") << int(PictureKind::Png);
    // The result has paragraph marks and a picture of its own. Since the shape has already given
    // its picture, both are ignored and the text stays on one line.
    QTest::newRow("result for older readers")
        << QByteArray("}{\\shprslt\\par{\\pict\\wmetafile8 0100}\\par}") << QString("a\uFFFCb")
        << int(PictureKind::Png);
}

void TestRtfReader::drawingShapeShowsItsPicture()
{
    QFETCH(QByteArray, shapeEnd);
    QFETCH(QString, text);
    QFETCH(int, kind);
    const QByteArray png = pngBytes(10, 10, Qt::blue);
    QTextDocument doc;
    // The picture sits in the value of the property pib, deep inside a starred group. The text in
    // \shptxt does not show either: the expected text has no "box" in it.
    RtfReader::read(rtf("a{\\shp{\\*\\shpinst\\shpleft0\\shpright600{\\sp{\\sn shapeType}{\\sv 75}}"
                        "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " +
                        png.toHex() + "}}}{\\shptxt box}" + shapeEnd + "}b"),
                    doc);
    QCOMPARE(doc.toPlainText(), text);
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QCOMPARE(pics.first().intProperty(RichText::OriginalPictureKind), kind);

    // A shape without a picture (a text box) still shows its result.
    RtfReader::read(rtf("a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 202}}}"
                        "{\\shprslt box}}b"),
                    doc);
    // Here the shape gave no picture, so the result is the only thing that can be shown. The
    // document is used again, and nothing of the first reading is left.
    QCOMPARE(doc.toPlainText(), QString("aboxb"));
}

void TestRtfReader::dibPicture()
{
    // A 2x1 24-bit DIB: header, then one row of blue and red, padded to 4 bytes.
    QByteArray dib(40, '\0');
    // The header is filled field by field in little-endian order: its own size at 0, the width at
    // 4 and the height at 8, then planes at 12 and bits per pixel at 14, which are 16 bits wide.
    auto put32 = [&](int at, quint32 v) { qToLittleEndian(v, dib.data() + at); };
    put32(0, 40);
    put32(4, 2);
    put32(8, 1);
    qToLittleEndian<quint16>(1, dib.data() + 12);
    qToLittleEndian<quint16>(24, dib.data() + 14);
    // Pixels are stored blue first. Two of them take 6 bytes, and 2 bytes of padding bring the row
    // to 8, a multiple of 4.
    dib += QByteArray::fromHex("ff00000000ff0000");
    QTextDocument doc;
    RtfReader::read(rtf("{\\pict\\dibitmap0\\picw2\\pich1 " + dib.toHex() + "}"), doc);
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QVERIFY(!pics.first().boolProperty(RichText::PicturePlaceholder));
    const QImage image =
        doc.resource(QTextDocument::ImageResource, QUrl(pics.first().name())).value<QImage>();
    QCOMPARE(image.size(), QSize(2, 1));
    // Two different colours side by side show that neither the channels nor the order of the
    // pixels is swapped.
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::blue));
    QCOMPARE(image.pixelColor(1, 0), QColor(Qt::red));
    QCOMPARE(pics.first().intProperty(RichText::OriginalPictureKind), int(PictureKind::Dib));
}

void TestRtfReader::undrawablePictureKeepsItsBytes()
{
    QTextDocument doc;
    RtfReader::read(rtf("{\\pict\\macpict\\picwgoal300\\pichgoal150 0102030405}"), doc);
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QVERIFY(pics.first().boolProperty(RichText::PicturePlaceholder));
    QCOMPARE(QSizeF(pics.first().width(), pics.first().height()), QSizeF(20, 10));
    QCOMPARE(pics.first().property(RichText::OriginalPictureData).toByteArray(),
             QByteArray::fromHex("0102030405"));
    // Even a placeholder needs an image behind its name, or the view would have nothing to paint.
    QVERIFY(!doc.resource(QTextDocument::ImageResource, QUrl(pics.first().name()))
                 .value<QImage>()
                 .isNull());
}

void TestRtfReader::metafileFixtureShows()
{
    QTextDocument doc;
    RtfReader::read(fixture("c00kiemon5ter__rtf2latex2e__RtfInterpreterTest_6.rtf"), doc);
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QCOMPARE(pics.first().intProperty(RichText::OriginalPictureKind), int(PictureKind::Wmf));
    // The metafile must really have been drawn: a placeholder image would pass the null check
    // below too.
    QVERIFY(!pics.first().boolProperty(RichText::PicturePlaceholder));
    const QImage image =
        doc.resource(QTextDocument::ImageResource, QUrl(pics.first().name())).value<QImage>();
    QVERIFY(!image.isNull());
}

void TestRtfReader::objectKeepsItsGroupVerbatim()
{
    const QByteArray png = pngBytes(30, 15, Qt::black);
    // The object's own size would be 60 by 30 (900 / 15 and 450 / 15), while the picture in its
    // result asks for 40 by 20. With the two different, the test shows that the picture's size is
    // used.
    const QByteArray object = "{\\object\\objemb\\objw900\\objh450{\\*\\objclass Equation.3}"
                              "{\\*\\objdata 01050000020000000b000000}"
                              "{\\result{\\*\\shppict{\\pict\\pngblip\\picwgoal600\\pichgoal300 " +
                              png.toHex() + "}}{\\nonshppict{\\pict\\wmetafile8 00}}}}";
    QTextDocument doc;
    RtfReader::read(rtf("\\f0 \\'d4\\'ee\\'f0\\'ec\\'f3\\'eb\\'e0 " + object +
                        " \\'e8 \\b \\'f2\\'e5\\'ea\\'f1\\'f2"),
                    doc);
    QCOMPARE(doc.toPlainText(), QString("Формула \uFFFC и текст"));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    const QTextImageFormat f = pics.first();
    // The group is compared byte by byte, braces included. It has to be cut from the source as it
    // stands; put together again from tokens it could differ in spaces or line ends.
    QCOMPARE(f.property(RichText::ObjectRtf).toByteArray(), object);
    QCOMPARE(f.stringProperty(RichText::ObjectClass), QString("Equation.3"));
    QCOMPARE(QSizeF(f.width(), f.height()), QSizeF(40, 20));
    QCOMPARE(f.property(RichText::OriginalPictureData).toByteArray(), png);
    QVERIFY(!f.boolProperty(RichText::PicturePlaceholder));
    // The \b after the object must still work: reading the group may not disturb the state of the
    // text around it.
    QVERIFY(formatAt(doc, doc.toPlainText().indexOf(u'т')).font().bold());
}

void TestRtfReader::objectWithoutResultGetsPlaceholder()
{
    QTextDocument doc;
    // With no result there is nothing to draw and no picture size, so the object's words give it:
    // 1500 / 15 = 100 by 300 / 15 = 20.
    RtfReader::read(
        rtf("a{\\object\\objemb\\objw1500\\objh300{\\*\\objclass Paint}{\\*\\objdata 00}}b"), doc);
    QCOMPARE(doc.toPlainText(), QString("a\uFFFCb"));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    QVERIFY(pics.first().boolProperty(RichText::PicturePlaceholder));
    QCOMPARE(QSizeF(pics.first().width(), pics.first().height()), QSizeF(100, 20));
    QCOMPARE(pics.first().stringProperty(RichText::ObjectClass), QString("Paint"));

    // A writer that opens an object group and writes the body into it made no object.
    QCOMPARE(read(rtf("{\\object\\objemb\\objw180 \\par text")), QString("\ntext"));
}

void TestRtfReader::formulaIsOneKeptObject_data()
{
    const QByteArray png = pngBytes(30, 15, Qt::black);
    const QByteArray pict = "{\\pict\\pngblip\\picwgoal600\\pichgoal300 " + png.toHex() + "}";
    QTest::addColumn<QByteArray>("formula");
    QTest::addColumn<bool>("hasPicture");
    // LibreOffice: the picture twice, as a PNG for newer readers and as a
    // metafile for older ones, inside the formula's group.
    QTest::newRow("LibreOffice") << "{\\mmath {\\*\\moMath {\\mr x}{\\mr =}{\\mr 1}}"
                                    "{\\mmathPict {\\*\\shppict" +
                                        pict + "}{\\nonshppict{\\pict\\wmetafile8 0100}}}}"
                                 << true;
    QTest::newRow("Word, picture only") << "{\\mmath{\\*\\moMathPara{\\*\\moMath{\\mr\\i x}}}"
                                           "{\\*\\mmathPict " +
                                               pict + "}}"
                                        << true;
    // Text in the group outside its math is no body text either.
    QTest::newRow("no picture") << QByteArray("{\\mmath x{\\*\\moMath{\\mr x}}}") << false;
}

void TestRtfReader::formulaIsOneKeptObject()
{
    QFETCH(QByteArray, formula);
    QFETCH(bool, hasPicture);
    QTextDocument doc;
    // The formula stands inside an italic group. What is kept starts at the formula's own brace,
    // so neither that group nor its \i is part of it.
    RtfReader::read(
        rtf("\\f0 \\'d4\\'ee\\'f0\\'ec\\'f3\\'eb\\'e0 {\\i " + formula + "} \\'e8\\par"), doc);
    QCOMPARE(doc.toPlainText(), QString("Формула \uFFFC и\n"));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), 1);
    const QTextImageFormat f = pics.first();
    QVERIFY(RichText::isOfficeMath(f));
    QCOMPARE(RichText::officeMathGroup(f), formula);
    // Formulas and embedded objects are both kept as groups behind a picture. The missing class is
    // one of the things that differ between them.
    QVERIFY(!f.hasProperty(RichText::ObjectClass));
    QCOMPARE(f.boolProperty(RichText::PicturePlaceholder), !hasPicture);
    if (hasPicture) {
        QCOMPARE(QSizeF(f.width(), f.height()), QSizeF(40, 20));
        QCOMPARE(f.property(RichText::OriginalPictureData).toByteArray(),
                 pngBytes(30, 15, Qt::black));
    }
    // An embedded object is no formula.
    QTextDocument object;
    // The counter-check: an object's picture must not be taken for a formula, and asking for its
    // formula group gives an empty array.
    RtfReader::read(rtf("{\\object\\objemb{\\*\\objclass Paint}{\\*\\objdata 00}}"), object);
    QVERIFY(!RichText::isOfficeMath(pictures(object).value(0)));
    QVERIFY(RichText::officeMathGroup(pictures(object).value(0)).isEmpty());
}

void TestRtfReader::footnoteIsKeptOnItsMark()
{
    // The note is placed inside the superscript group of its mark, while the endnote below follows
    // its mark directly and is starred. Both placements have to attach the note to the mark before
    // it.
    const QByteArray note =
        "{\\footnote\\pard\\plain{\\super\\chftn} \\'f1\\'ed\\'ee\\'f1\\'ea\\'e0}";
    const QByteArray endnote = "{\\*\\footnote\\ftnalt \\chftn end}";
    QTextDocument doc;
    // Footnotes and endnotes are counted apart: the endnote is 1 although a footnote came first,
    // and the second footnote is 2. \aftnnar asks for arabic numbers in endnotes.
    RtfReader::read(rtf("\\aftnnar a{\\super\\chftn" + note + "}b\\chftn" + endnote +
                        " c{\\super\\chftn" + note + "}\\par"),
                    doc);
    QCOMPARE(doc.toPlainText(), QString("a1b1 c2\n"));
    const QTextCharFormat first = formatAt(doc, 1);
    QCOMPARE(first.property(RichText::FootnoteRtf).toByteArray(), note);
    QCOMPARE(first.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QVERIFY(!first.boolProperty(RichText::FootnoteIsEndnote));
    // Positions in "a1b1 c2": the marks are at 1, 3 and 6.
    const QTextCharFormat second = formatAt(doc, 3);
    QCOMPARE(second.property(RichText::FootnoteRtf).toByteArray(), endnote);
    QVERIFY(second.boolProperty(RichText::FootnoteIsEndnote));
    QCOMPARE(second.intProperty(RichText::FootnoteNumbering), 0);
    // Two notes with the same text stay two marks.
    const QTextCharFormat third = formatAt(doc, 6);
    QCOMPARE(third.property(RichText::FootnoteRtf).toByteArray(), note);
    // Both notes have the same bytes, so their formats would be alike without the id. It keeps
    // them apart even where the two texts cannot.
    QVERIFY(third.intProperty(RichText::FootnoteId) != first.intProperty(RichText::FootnoteId));
    // Text around the marks carries no note.
    for (int position : {0, 2, 4, 5})
        QVERIFY(!formatAt(doc, position).hasProperty(RichText::FootnoteRtf));
}

void TestRtfReader::headersAndFootersAreKept()
{
    // The first three groups belong to the first section and the last two to the second. Each is
    // compared byte by byte later, so the spaces and escapes in them matter.
    const QByteArrayList groups = {
        "{\\*\\mmathPr\\mmathFont34\\mdispDef1}",
        "{\\header \\pard\\plain \\'e2\\'e5\\'f0\\'f5\\par}",
        "{\\footerf \\pard\\plain first page\\par}",
        "{\\footer \\pard\\plain {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}\\par}",
        "{\\headerr \\pard right\\par}",
    };
    QTextDocument doc;
    // The body has one paragraph in each section, and \sect stands between them. Nothing from the
    // groups may appear in the text.
    RtfReader::read(rtf(groups[0] + "\\sectd" + groups[1] + groups[2] +
                        "\\pard text\\par\\sect\\sectd" + groups[3] + groups[4] +
                        "\\pard more\\par"),
                    doc);
    QCOMPARE(doc.toPlainText(), QString("text\nmore\n"));
    // The first section's groups are the document's; the second section's
    // go with the paragraph that ends the first.
    QCOMPARE(RichText::keptPreamble(doc), groups.mid(0, 3));
    QCOMPARE(doc.begin().blockFormat().property(RichText::SectionBreak).value<QByteArrayList>(),
             QByteArrayList({"\\sectd", groups[3], groups[4]}));
    // A new reading replaces them; one without any keeps none.
    RtfReader::read(rtf("plain"), doc);
    // The same document is read into again, so groups left over from the first reading would be
    // found here and written into a file they do not belong to.
    QVERIFY(RichText::keptPreamble(doc).isEmpty());
    QVERIFY(RichText::firstSectionWords(doc).isEmpty());
}

void TestRtfReader::tables_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("lines");
    QTest::addColumn<QString>("shape");

    // The second cell's two paragraphs are joined with a space and the empty third cell leaves a
    // tab at the end, so the number of cells can still be seen from the line.
    QTest::newRow("a row is one line, paragraphs of a cell run on")
        << rtf("\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl " + cp("А\\cell Б\\par В") +
               "\\cell\\cell\\row\\pard " + cp("после"))
        << QString("А\tБ В\t\nпосле") << QString("1x3");
    // Each row repeats its definition, which does not start a new table: two rows in succession
    // make one table of 2x2.
    QTest::newRow("text before and after")
        << rtf("before\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl c\\cell d\\cell\\row\\pard after")
        << QString("before\na\tb\nc\td\nafter") << QString("2x2");
    QTest::newRow("a table starts the document")
        << rtf("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard b") << QString("a\nb")
        << QString("1x1");
    // One \par outside the table ends it, so two tables come out with the empty line between them,
    // not one table of two rows.
    QTest::newRow("an empty line between two tables stays")
        << rtf("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row\\pard\\par"
               "\\trowd\\cellx1000\\pard\\intbl b\\cell\\row\\pard c")
        << QString("a\n\nb\nc") << QString("1x1,1x1");
    // The columns are made from the edges of both rows, 1000 and 2000. The first row defines one
    // cell only, and its line has no tab for the column it does not use.
    QTest::newRow("rows follow each other in one table")
        << rtf("\\trowd\\cellx1000\\pard\\intbl a\\cell\\row"
               "\\trowd\\cellx1000\\cellx2000\\pard\\intbl b\\cell c\\cell\\row\\pard d")
        << QString("a\nb\tc\nd") << QString("2x2");
    // QTextDocument always has a block after a table. That block is not in the file, and it must
    // not be counted as an empty last line.
    QTest::newRow("a table ends the document")
        << rtf("x\\par\\trowd\\cellx1000\\pard\\intbl a\\cell\\row") << QString("x\na")
        << QString("1x1");
    // \intbl comes after the text here. Whether a paragraph is in the table is therefore known
    // only when it ends, not when its first letter arrives.
    QTest::newRow("text before intbl is in the cell")
        << rtf("\\trowd\\cellx1000\\cellx2000\\pard a\\intbl\\cell b\\intbl\\cell\\row\\pard c")
        << QString("a\tb\nc") << QString("1x2");
}

void TestRtfReader::tables()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, lines);
    QFETCH(QString, shape);
    QTextDocument doc;
    RtfReader::read(data, doc);
    QCOMPARE(holderLines(doc), lines);
    QCOMPARE(shapes(doc), shape);
    // Written and read again, the tables and lines are the same.
    QTextDocument again;
    // The lines and shapes are compared, not the bytes: the writer may word a table differently as
    // long as it reads back the same.
    RtfReader::read(RtfWriter::write(doc), again);
    QCOMPARE(holderLines(again), lines);
    QCOMPARE(shapes(again), shape);
}

// A cell that ends at another row's second edge, as LibreOffice and Word
// write a merged cell, spans the columns it covers; text past a row's
// definition keeps a cell of its own after them.
void TestRtfReader::wideCellsSpanTheGrid()
{
    // The edges 1000, 2000 and 3000 make three columns, and "r", a third cell in a row that
    // defines two, needs a fourth. "a" ends at 2000 and spans columns 0 and 1; "q" goes from 1000
    // to 3000 and spans 1 and 2.
    const QByteArray data =
        rtf("\\trowd\\cellx2000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row"
            "\\trowd\\cellx1000\\cellx2000\\cellx3000\\pard\\intbl c\\cell d\\cell e\\cell\\row"
            "\\trowd\\cellx1000\\cellx3000\\pard\\intbl p\\cell q\\cell r\\cell\\row\\pard after");
    QTextDocument first, again;
    RtfReader::read(data, first);
    // Written and read again: the same.
    RtfReader::read(RtfWriter::write(first), again);
    // The loop variable hides the helper read() here.
    for (const QTextDocument* read : {&first, &again}) {
        const QTextDocument& doc = *read;
        QCOMPARE(holderLines(doc), QString("a\tb\nc\td\te\np\tq\tr\nafter"));
        const QList<QTextTable*> tables = tablesOf(doc);
        QCOMPARE(tables.size(), 1);
        const QTextTable* table = tables[0];
        QCOMPARE(table->columns(), 4);
        QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
        // cellAt() answers with the cell covering a place, so column() being 2 shows that "b"
        // starts there and is not swallowed by the cell before it.
        QCOMPARE(table->cellAt(0, 2).column(), 2);
        QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
        QCOMPARE(table->cellAt(2, 3).column(), 3);
        // Selects from the first to the last position of a cell, so the text comes without the
        // marks that divide cells.
        auto cellText = [&](int r, int c) {
            const QTextTableCell cell = table->cellAt(r, c);
            QTextCursor cursor = cell.firstCursorPosition();
            cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return cursor.selectedText();
        };
        QCOMPARE(cellText(0, 2), QString("b"));
        QCOMPARE(cellText(2, 3), QString("r"));
    }
}

// A row as Word writes it: merged cells across and down, borders, shading,
// centred, with its cell widths.
void TestRtfReader::tableCellsKeepMergesBordersAndWidths()
{
    // Style and width follow the side they belong to. \brdrcf2 comes last and so colours the right
    // side only, which is checked below as blue.
    const QByteArray borders = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                               "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10\\brdrcf2";
    // Cells merged into another still have their \cell in the file, with nothing before it:
    // "A\cell\cell C" is A, its empty partner and C. Skipping such a mark would move C one column
    // to the left.
    const QByteArray data =
        rtf("\\trowd\\trgaph108\\trleft-108\\trqc" + borders + "\\clmgf\\clcbpat1\\cellx2000" +
            borders + "\\clmrg\\cellx4000" + borders + "\\clvmgf\\cellx6000" +
            "\\pard\\intbl A\\cell\\cell C\\cell\\row"
            "\\trowd\\trgaph108\\trleft-108\\trqc" +
            borders + "\\cellx2000" + borders + "\\cellx4000" + borders +
            "\\clvmrg\\cellx6000\\pard\\intbl D\\cell E\\cell\\cell\\row\\pard after");
    QTextDocument doc;
    RtfReader::read(data, doc);
    QTextDocument again;
    RtfReader::read(RtfWriter::write(doc), again);
    for (QTextDocument* d : {&doc, &again}) {
        // A covered cell adds no text and no tab, so the row with A and C has a single tab, and so
        // has the one below, where C reaches down.
        QCOMPARE(holderLines(*d), QString("A\tC\nD\tE\nafter"));
        const QList<QTextTable*> tables = tablesOf(*d);
        QCOMPARE(tables.size(), 1);
        const QTextTable* table = tables.front();
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 3);
        QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
        QCOMPARE(table->cellAt(0, 2).rowSpan(), 2);
        QVERIFY(table->format().alignment() & Qt::AlignHCenter);
        const QList<QTextLength> widths = table->format().columnWidthConstraints();
        QCOMPARE(widths.size(), 3);
        // The second column lies between the edges 2000 and 4000. Its width is stored as 2000 /
        // 15, which is no whole number, hence the rounding on the way back to twips.
        QCOMPARE(qRound(widths[1].rawValue() * 15), 2000);
        const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
        QCOMPARE(first.background().color(), QColor(255, 0, 0));
        QVERIFY(first.topBorder() > 0);
        QCOMPARE(first.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
        QCOMPARE(first.rightBorderBrush().color(), QColor(0, 0, 255));
        // Every character of a row's line is one position of the row.
        const int start = Holder::lineStart(*d, 1);
        QCOMPARE(Holder::lineLength(*d, 1), int(Holder::lineText(*d, 1).size()));
        QCOMPARE(d->characterAt(start), QChar('D'));
        QCOMPARE(d->characterAt(start + 2), QChar('E'));
    }
}

// Nested rows as Word writes them: the cells at their depth, the row's
// definition after them in {\*\nesttableprops}, then \nestrow.
const QByteArray kNestedRow = "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2000\\nestrow}"
                              "{\\nonesttables\\par}";

void TestRtfReader::nestedTables_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<QString>("lines");

    // The leading "_" is the block needed before a table that starts the document. The two nested
    // rows are one table, and in the line they run on: cells parted by a tab, rows and paragraphs
    // by a space.
    QTest::newRow("text before and after the nested table in the cell")
        << rtf("\\trowd\\cellx4000\\cellx6000\\pard\\intbl x\\par\\pard\\intbl\\itap2 n1\\nestcell "
               "n2\\nestcell" +
               kNestedRow + "\\pard\\intbl\\itap2 n3\\nestcell n4\\nestcell" + kNestedRow +
               "\\pard\\intbl\\itap1 y\\cell z\\cell\\row\\pard after")
        << QString("_~[x~[n1|n2/n3|n4]~y|z]~after") << QString("x n1\tn2 n3\tn4 y\tz\nafter");
    // The nested table comes first in its cell, so the cell gets a gap block too. The empty
    // paragraph that ends the cell stays, and both show as the spaces around "n1\tn2".
    QTest::newRow("a cell that starts and ends with a nested table")
        << rtf("\\trowd\\cellx4000\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell" + kNestedRow +
               "\\pard\\intbl\\cell\\row")
        << QString("_~[_~[n1|n2]~]~") << QString(" n1\tn2 ");
    // The definition gives two cells, but the middle row fills only one. The other is there and
    // empty, as "e|" shows, and its tab stands in the line.
    QTest::newRow("three levels")
        << rtf("\\trowd\\cellx6000\\pard\\intbl a\\par\\pard\\intbl\\itap2 b\\par"
               "\\pard\\intbl\\itap3 c\\nestcell d\\nestcell" +
               kNestedRow + "\\pard\\intbl\\itap2 e\\nestcell" + kNestedRow +
               "\\pard\\intbl f\\cell\\row")
        << QString("_~[a~[b~[c|d]~e|]~f]~") << QString("a b c\td e\t f");
    // The empty paragraph at the outer depth parts two tables that would otherwise be one. It is
    // the empty part between the two '~' in the outline.
    QTest::newRow("two nested tables in one cell, paragraphs in a nested cell")
        << rtf("\\trowd\\cellx4000\\pard\\intbl\\itap2 p\\par q\\nestcell" + kNestedRow +
               "\\pard\\intbl\\par\\pard\\intbl\\itap2 r\\nestcell" + kNestedRow +
               "\\pard\\intbl\\cell\\row")
        << QString("_~[_~[p~q|]~~[r|]~]~") << QString(" p q\t  r\t ");
}

// A nested table is a table in the outer cell with the cells, widths and
// merges its row definitions give; the outer row stays one line. Written and
// read again, it is the same.
void TestRtfReader::nestedTables()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, outline);
    QFETCH(QString, lines);
    QTextDocument doc;
    RtfReader::read(data, doc);
    // The local string hides the helper, so the global one is named with "::".
    QCOMPARE(::outline(doc), outline);
    QCOMPARE(holderLines(doc), lines);
    // Every character of a row's line is one position of the row.
    QCOMPARE(Holder::lineLength(doc, 0), int(Holder::lineText(doc, 0).size()));
    const QString first = Holder::lineText(doc, 0);
    // The first "n" lies inside the nested table, so this checks that offsets in the line match
    // positions in the document at that depth too. Rows without that letter skip the check.
    const int n = int(first.indexOf(u'n'));
    if (n >= 0)
        QCOMPARE(doc.characterAt(Holder::lineStart(doc, 0) + n), QChar('n'));
    QTextDocument again;
    RtfReader::read(RtfWriter::write(doc), again);
    QCOMPARE(::outline(again), outline);
    QCOMPARE(holderLines(again), lines);
}

// Nested tables as Word and LibreOffice write them: the nested table's
// widths, borders, shading and merged cells come from the definition after
// its rows' cells.
void TestRtfReader::nestedTableFixtures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("outline");
    QTest::addColumn<int>("lines");
    // The four lines are the heading, the outer table's two rows and the last question. The nested
    // table adds none, and the empty paragraph at the end shows in the outline without being
    // counted.
    QTest::newRow("Word") << "word-nested-table.rtf"
                          << QString::fromUtf8(
                                 "Вопросы по плотности:~[1. Найдите плотность вещества по "
                                 "таблице.|_~[Вещество и её плотность/Вода|1000/Ртуть|13600]~"
                                 "Ответ дайте в кг/м3./2. Что легче: вода или ртуть?|Вода.]~"
                                 "3. Вопрос после таблицы.~")
                          << 4;
    // The outer table has four rows, which with the text before and after makes six lines. The
    // nested table is again part of its row's line.
    QTest::newRow("LibreOffice") << "libreoffice-tables.rtf"
                                 << QString::fromUtf8(
                                        "Таблица значений:~[Величина и единица|Значение/Плотность|"
                                        "вода, кг/м³|1000/ртуть, кг/м³|13600/Вложенная|_~[x|y/1|2]~"
                                        "конец|]~После таблицы.~")
                                 << 6;
}

void TestRtfReader::nestedTableFixtures()
{
    QFETCH(QString, name);
    QFETCH(QString, outline);
    QFETCH(int, lines);
    QTextDocument doc;
    RtfReader::read(fixture(name), doc);
    QCOMPARE(::outline(doc), outline);
    QCOMPARE(Holder::lineCount(doc), lines);
    // value(0) gives null when no table was read, so the test fails at the check below instead of
    // reading past the list.
    const QTextTable* outer = tablesOf(doc).value(0);
    QVERIFY(outer);
    QTextTable* nested = nullptr;
    // Nested tables are found as child frames of the outer one. The pointer stays null if there is
    // none, which is checked before use.
    for (QTextFrame* frame : outer->childFrames())
        nested = qobject_cast<QTextTable*>(frame);
    QVERIFY(nested);
    QCOMPARE(nested->columns(), 2);
    const QList<QTextLength> widths = nested->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 2);
    // Widths must come from the nested definition as fixed lengths, although it stands after the
    // cells and is known only once they have been read.
    QCOMPARE(widths[0].type(), QTextLength::FixedLength);
    const QTextTableCellFormat cell = nested->cellAt(0, 0).format().toTableCellFormat();
    QVERIFY(cell.topBorder() > 0);
    QCOMPARE(cell.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
    if (name.startsWith("word")) {
        // Values that only the Word file has: its second nested column is 2700 twips wide, and its
        // heading cell is shaded and spans both columns.
        QCOMPARE(qRound(widths[1].rawValue() * 15), 2700);
        QCOMPARE(nested->cellAt(0, 0).columnSpan(), 2);
        QCOMPARE(cell.background().color(), QColor(217, 217, 217));
    }
    // Written and read again, the same; written once more, the same bytes.
    const QByteArray written = RtfWriter::write(doc);
    QTextDocument again;
    RtfReader::read(written, again);
    QCOMPARE(::outline(again), outline);
    // The first output cannot be compared with the fixture, as another program wrote that. Written
    // twice by our writer it must be the same, so saving again and again does not change a file.
    QCOMPARE(RtfWriter::write(again), written);
}

void TestRtfReader::malformedTablesLoseNoText_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lines");

    // Nothing ends the row, but the paragraph after \pard is outside the table. The row is closed
    // there and "w3" gets a line of its own.
    QTest::newRow("no row end")
        << rtf("\\trowd\\cellx1000\\cellx2000\\pard\\intbl w1\\cell w2\\cell\\pard w3") << 2;
    // The second and third cells have no definition. They stay cells of the same row, so there is
    // one line.
    QTest::newRow("more cells than defined")
        << rtf("\\trowd\\cellx1000\\pard\\intbl w1\\cell w2\\cell w3\\cell\\row") << 1;
    // The cells come without any \trowd, so their number has to be taken from the marks
    // themselves.
    QTest::newRow("no row definition") << rtf("\\pard\\intbl w1\\cell w2\\cell\\row\\pard w3") << 2;
    QTest::newRow("nesting level without a table")
        << rtf("\\pard\\itap3 w1\\cell w2\\nestrow\\row w3") << 2;
    // Outside a table \row ends the line and \cell does not, which makes two lines.
    QTest::newRow("row end outside a table") << rtf("w1\\row w2\\cell w3") << 2;
    // The outer \cell comes while the nested row is still open. The nested cells have to be
    // finished first, so that their text stays in the outer row.
    QTest::newRow("nested row without its end")
        << rtf("\\trowd\\cellx1000\\pard\\intbl\\itap2 w1\\nestcell w2\\nestcell\\pard\\intbl "
               "w3\\cell\\row")
        << 1;
    // The nested row ends properly, the outer one does not. The \pard closes it, and the row and
    // two paragraphs make three lines.
    QTest::newRow("outer row without its end after a nested row")
        << rtf("\\trowd\\cellx1000\\pard\\intbl\\itap2 w1\\nestcell{\\*\\nesttableprops\\trowd"
               "\\cellx500\\nestrow}\\pard w2\\par w3")
        << 3;
    QTest::newRow("nested cell outside a table") << rtf("w1\\nestcell w2\\nestrow\\par w3") << 2;
    // The depth goes from 4 to 2 to 3 and back to 1 with marks that do not match it. Tables have
    // to be opened and closed in between without losing a cell's text.
    QTest::newRow("depth that jumps and falls")
        << rtf("\\trowd\\cellx1000\\pard\\intbl\\itap4 w1\\nestcell\\itap2 w2\\nestrow\\itap3 "
               "\\nestcell\\pard\\intbl w3\\cell\\row")
        << 1;
    // The marks belong to the wrong depth both times: a nested cell mark in the outer cell and an
    // outer one while the paragraph is nested.
    QTest::newRow("nested cell marks at the outer depth, a cell mark deep")
        << rtf("\\trowd\\cellx1000\\cellx2000\\pard\\intbl w1\\nestcell\\pard\\intbl\\itap2 "
               "w2\\cell\\row\\pard w3")
        << 2;
    QTest::newRow("deeper than any table is read")
        << rtf("\\trowd\\cellx1000\\pard\\intbl\\itap200 w1\\nestcell w2\\nestcell"
               "{\\*\\nesttableprops\\trowd\\cellx900\\nestrow}\\pard\\intbl w3\\cell\\row")
        << 1;
    // Built from kHead without rtf(), so the closing brace is missing as well. The text of the
    // unfinished cell is still put into the row.
    QTest::newRow("cut off inside a cell")
        << QByteArray(kHead + "\\trowd\\cellx100\\intbl w1\\cell w2 w3") << 1;
    // The merge marks have no cell to join, and the second edge, 900, lies before the first, 1000.
    // A width computed from them would be negative.
    QTest::newRow("merge marks that match nothing")
        << rtf("\\trowd\\clmrg\\clvmrg\\cellx1000\\clmgf\\cellx900\\pard\\intbl w1\\cell w2\\cell"
               "\\row\\trowd\\clvmgf\\clmrg\\cellx1000\\pard\\intbl w3\\cell\\row")
        << 2;
}

void TestRtfReader::malformedTablesLoseNoText()
{
    QFETCH(QByteArray, data);
    QFETCH(int, lines);
    QTextDocument doc;
    RtfReader::read(data, doc);
    // The count catches what the search for words cannot: text that is kept but has slipped into
    // another line.
    QCOMPARE(Holder::lineCount(doc), lines);
    const QString all = holderLines(doc);
    for (const char* word : {"w1", "w2", "w3"})
        QVERIFY2(all.contains(QLatin1String(word)), qPrintable(all));
    QTextDocument again;
    RtfReader::read(RtfWriter::write(doc), again);
    // What the reader made of a broken table must be a proper one, so that writing it and reading
    // it again changes nothing.
    QCOMPARE(holderLines(again), all);
}

void TestRtfReader::replacesContentAndClearsHistory()
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old"));
    doc.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:old"),
                    QImage(1, 1, QImage::Format_RGB32));
    // setPlainText() clears the undo history, so an edit is made after it. The next check makes
    // sure there is something to undo before the reading is expected to clear it.
    QTextCursor(&doc).insertText(QStringLiteral("x"));
    QVERIFY(doc.isUndoAvailable());
    RtfReader::read(rtf("new"), doc);
    QCOMPARE(doc.toPlainText(), QString("new"));
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());
    // Undo has to be left switched on, or edits made after loading could not be taken back.
    QVERIFY(doc.isUndoRedoEnabled());
    // Old pictures must go with the old text, or they would pile up in a document that is loaded
    // again and again.
    QVERIFY(doc.resource(QTextDocument::ImageResource, QUrl("varnoq-pic:old")).isNull());
}

void TestRtfReader::badInput_data()
{
    QTest::addColumn<QByteArray>("data");
    // Only part of the text is asked for: these inputs have no single right result, but what
    // stands before or after the damage must be there and the reading must come to an end.
    QTest::addColumn<QString>("kept"); // text that must survive

    QTest::newRow("truncated in a group")
        << QByteArray("{\\rtf1 Hello {\\b world") << "Hello world";
    QTest::newRow("truncated in a control word") << QByteArray("{\\rtf1 Hello\\pa") << "Hello";
    QTest::newRow("truncated in hex") << QByteArray("{\\rtf1 Hello\\'e") << "Hello";
    QTest::newRow("truncated picture")
        << QByteArray("{\\rtf1 A{\\pict\\pngblip 89504e470d0a1a0a0000") << "A";
    QTest::newRow("too many closing braces") << QByteArray("{\\rtf1 a}}}}b") << "a";
    // 200000 open groups stand before the header. A reader that called itself for each brace would
    // run out of stack, and the header has to be found this deep too.
    QTest::newRow("deep nesting") << QByteArray(200000, '{') + "\\rtf1 deep" +
                                         QByteArray(200000, '}')
                                  << "deep";
    // The length is the largest 32-bit number. Added to the current position it could overflow, so
    // it has to be compared with the bytes that are left.
    QTest::newRow("bin longer than file")
        << QByteArray("{\\rtf1 a{\\pict\\bin2147483647 xyz}}") << "a";
    // A negative length must not move the position back. The picture becomes one character, and
    // "b" after it is read as usual.
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a{\\pict\\bin-5 00}b}") << "a\uFFFCb";
    // The numbers do not fit into 32 bits. They have to be bounded while they are read, as
    // gathering digits past that range overflows.
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999\\uc1\\u99999999999 "
                                                "a\\li-99999999999\\sl999999999 b}")
                                  << "b";
    // Width times height, and size times scale, would overflow 32 bits here. The picture still
    // takes its one character, and the text goes on after it.
    QTest::newRow("huge picture sizes")
        << QByteArray("{\\rtf1 a{\\pict\\wbitmap0\\picw2000000000\\pich2000000000"
                      "\\picwgoal2147483647\\pichgoal-5\\picscalex2147483647 00ff}b}")
        << "a\uFFFCb";
    // The data ends right after the header that claims the size, so memory should not be reserved
    // on its word. The picture stays as one character.
    QTest::newRow("png claiming a giant size")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip 89504e470d0a1a0a0000000d49484452"
                      "0000ea600000ea600806000000}b}")
        << "a\uFFFCb";
    QTest::newRow("object never closed")
        << QByteArray("{\\rtf1 a{\\object{\\*\\objdata 00}{\\result") << "a";
    // Negative and huge font numbers and an unknown charset must not be used as an index. The text
    // after them falls back to some font and stays.
    QTest::newRow("font table garbage") << QByteArray("{\\rtf1{\\fonttbl{\\f;;;\\f-1\\fcharset999;}"
                                                      "\\f99999999}\\f-1 x}")
                                        << "x";
    // The label's text claims more characters than it has and refers to a level the list does not
    // define, and the paragraphs name a level and a list that are out of range.
    QTest::newRow("list table garbage")
        << QByteArray(
               "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'ff\\'08;}}\\listid1}}"
               "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1\\ilvl99 x\\par "
               "\\ls-4 y}")
        << "y";
    // The length is given because a C string would end at the first NUL. Twelve bytes reach up to
    // the second NUL, so the input also stops right after a backslash, with its group open.
    QTest::newRow("nul bytes") << QByteArray("{\\rtf1 a\0b\\\0c}", 12) << "ab";
    QTest::newRow("not rtf at all") << QByteArray("\xff\xfe plain") << "";
}

void TestRtfReader::badInput()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, kept);
    QTextDocument doc;
    RtfReader::read(data, doc);
    // The message is cut to 200 characters, since damaged input may leave a very long text.
    QVERIFY2(doc.toPlainText().contains(kept), qPrintable(doc.toPlainText().left(200)));
}

void TestRtfReader::fixtures_data()
{
    QTest::addColumn<QString>("name");
    // Pictures are counted apart, because collapsed() takes their characters out before the texts
    // are compared.
    QTest::addColumn<int>("pictureCount");
    QTest::newRow("fdo68076") << "LibreOffice__core__fdo68076.rtf" << 0;
    QTest::newRow("font after buffered text") << "apache__tika__testFontAfterBufferedText.rtf" << 0;
    QTest::newRow("LibreOffice cyrillic") << "KDE__qrtfreader__test_libreoffice_cyrillic.rtf" << 0;
    QTest::newRow("nested table") << "erdomke__RtfPipe__Issue34.rtf" << 0;
    QTest::newRow("png as bin") << "tbluemel__rtf.js__simplepngbin.rtf" << 1;
    QTest::newRow("wmf") << "c00kiemon5ter__rtf2latex2e__RtfInterpreterTest_6.rtf" << 1;
    QTest::newRow("formula, header, footer, footnote") << "kept-content-question.rtf" << 1;
}

void TestRtfReader::fixtures()
{
    QFETCH(QString, name);
    QFETCH(int, pictureCount);
    QTextDocument doc;
    RtfReader::read(fixture(name), doc);
    // The expected text lies next to each fixture under its full name plus ".lo.txt", so a new
    // fixture needs that second file as well.
    const QString reference = QString::fromUtf8(fixture(name + ".lo.txt"));
    // White space is levelled on both sides, so this checks the words and their order but not
    // paragraphs or tabs, which the slots above cover.
    QCOMPARE(collapsed(doc.toPlainText()), collapsed(reference));
    const auto pics = pictures(doc);
    QCOMPARE(pics.size(), pictureCount);
    // A placeholder would be counted as a picture too, so each one is also checked to have been
    // drawn.
    for (const auto& p : pics)
        QVERIFY(!p.boolProperty(RichText::PicturePlaceholder));
}

// The documents, fonts and images here need a GUI application object, which this main provides.
// The moc output is included after it because the Q_OBJECT class is declared in a source file, not
// in a header.
QTEST_MAIN(TestRtfReader)
#include "TestRtfReader.moc"
