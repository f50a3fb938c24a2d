/*
 * Feeds small Word, OpenDocument and RTF files to DocumentFile::read and checks the QTextDocument
 * that results. The input is either a stored fixture or a ZIP package put together in memory from
 * named parts, so that a test can spoil exactly one detail. Good input is checked through the
 * holder's lines, through the format at a found word, and through one walk over the fragments that
 * gathers formulas, pictures and notes. Bad input must end in a PackageError whose message holds a
 * given piece of text. The tests share constants and helpers but no document, so they do not
 * depend on each other's order.
 */
#include "HandMadePackages.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/RichTextFormat.h"
#include "richtext/odt/MathmlToRtf.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QFile>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

using HandMade::Parts;
Q_DECLARE_METATYPE(Parts)

namespace {

// The data folder is a string literal from the build, joined to the subfolder at compile time. A
// missing fixture ends the whole run through qFatal, so it cannot pass for a reader that returned
// an empty document.
QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/package/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

// The file's name goes in beside its bytes, so the reader has the extension at hand and can quote
// the name in an error.
void load(QTextDocument& doc, const QString& name)
{
    DocumentFile::read(doc, fixture(name), name);
}

using HandMade::zip;

// Characters of the document with their formats, pictures and formulas
// included (the holder's lines give no formats).
struct Found
{
    // Each list is in document order. Formulas and pictures exclude each other, while a fragment
    // with a note may stand in notes and in one of the other two as well.
    QList<QTextCharFormat> formulas;
    QList<QTextImageFormat> pictures;
    QList<QTextCharFormat> notes;
};

// Going from block to block also enters table cells, so nothing has to descend into frames.
// Neighbouring characters of one format form one fragment, so the lists count fragments and not
// characters.
Found scan(const QTextDocument& doc)
{
    Found found;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Formula comes before picture: a format that is both counts as a formula and leaves
            // the picture count alone.
            if (RichText::isOfficeMath(f))
                found.formulas.append(f);
            else if (f.isImageFormat())
                found.pictures.append(f.toImageFormat());
            // Deliberately not part of the chain above, since a note is a property that any
            // character format can carry.
            if (f.hasProperty(RichText::FootnoteRtf))
                found.notes.append(f);
        }
    }
    return found;
}

// Turns the formula kept in the format into one line of text, such as \frac{a}{b}+x^{2}, so tests
// compare its meaning and not the RTF bytes that hold it.
QString linear(const QTextCharFormat& formula)
{
    return LinearNotation::write(OmathReader::read(RichText::officeMathGroup(formula)));
}

// Gives the format of the first character of the first match; the rest of the text merely locates
// it. The text must occur in the document: a failed search has selection start -1, which becomes
// position 0 and yields the format at the document's start.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text)
{
    const QTextCursor found = doc.find(text);
    // A cursor can be made only on a non-const document. This one is moved and read, never used to
    // edit, so the caller's document stays as it was.
    QTextCursor at(const_cast<QTextDocument*>(&doc));
    // A cursor reports the format of the character before it, hence one step past the start of the
    // match.
    at.setPosition(found.selectionStart() + 1);
    return at.charFormat();
}

// The %1 takes the content type of the main part, which lets a test declare word/document.xml to
// be something other than a Word document.
const QString contentTypes = QStringLiteral(
    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"%1\"/></Types>");
const QByteArray wordMain =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml";
// The target is relative to the package root and has to agree with the part name used in
// minimalDocx, otherwise the main part is not found.
const QByteArray packageRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"word/document.xml\"/></Relationships>";
QByteArray wordBody(const QByteArray& body)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/"
           "wordprocessingml/2006/main\"><w:body>" +
           body + "</w:body></w:document>";
}
// The smallest set of parts that reads as a Word document. Their order matters to callers that
// drop a part by index: mid(0, 2) leaves out the document and mid(1) leaves out the content types.
Parts minimalDocx(const QByteArray& document, const QByteArray& type = wordMain)
{
    return {{"[Content_Types].xml", contentTypes.arg(QString::fromLatin1(type)).toUtf8()},
            {"_rels/.rels", packageRels},
            {"word/document.xml", document}};
}
// Tests put other content in by replacing the paragraph with the question. The replacement looks
// for its exact text and does nothing when it is not found, so a change here must be repeated in
// those tests.
const QByteArray odtContent =
    "<?xml version=\"1.0\"?><office:document-content "
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
    "<text:p>Вопрос</text:p></office:text></office:body></office:document-content>";

} // namespace

// Qt Test runs the private slots and calls the slot with the same name plus _data first to get the
// rows. A new test must therefore be declared here, and its data slot must keep to that naming.
class TestPackageReaders : public QObject
{
    Q_OBJECT

private slots:
    void sameQuestionsAsRtf_data();
    void sameQuestionsAsRtf();
    void wordDocumentAsWordWritesIt();
    void openDocumentFormats();
    void mathmlBecomesOfficeMath_data();
    void mathmlBecomesOfficeMath();
    void hostilePackages_data();
    void hostilePackages();
    void headerSizeIsNotTrusted();
    void repeatedPropertiesKeepTheirContext();
    void blankRunsOfConverters();
    void openOfficeFormulaObjects();
    void cellBordersAndShading();
    void textBoxesAndInsertions();
};

// LibreOffice saved one hand-written document as RTF, .docx and .odt: each
// gives the same questions, formula and picture.
void TestPackageReaders::sameQuestionsAsRtf_data()
{
    // The column's name and type must be those given to QFETCH in the test itself; they are
    // matched at run time, not by the compiler.
    QTest::addColumn<QString>("file");
    QTest::newRow("rtf") << "questions.rtf";
    QTest::newRow("docx") << "questions.docx";
    QTest::newRow("odt") << "questions.odt";
}

void TestPackageReaders::sameQuestionsAsRtf()
{
    QFETCH(QString, file);
    QTextDocument doc;
    load(doc, file);
    QCOMPARE(Holder::lineText(doc, 0), QString("Вопрос первый: жирный и курсив."));
    QCOMPARE(Holder::lineText(doc, 1), QString("Вода H2O, площадь м2."));
    QVERIFY(formatAt(doc, "жирный").fontWeight() == QFont::Bold);
    QVERIFY(formatAt(doc, "курсив").fontItalic());
    // The format read is that of the 2 in H2O; the O after it keeps the search away from the 2 of
    // the square metres.
    QCOMPARE(formatAt(doc, "2O").verticalAlignment(), QTextCharFormat::AlignSubScript);
    // The mask removes vertical flags, which may be set along with the horizontal one and would
    // spoil an exact comparison.
    QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
             Qt::AlignHCenter);
    const Found found = scan(doc);
    QCOMPARE(found.formulas.size(), 1);
    QCOMPARE(linear(found.formulas[0]), QString("\\frac{a}{b}+x^{2}"));
    QCOMPARE(found.pictures.size(), 1);
    // The picture is 2 cm wide: 2 * 96 / 2.54 is about 75.6 pixels at 96 per inch. The tolerance
    // of 1.5 leaves room for each format rounding the size in its own units.
    QVERIFY2(qAbs(found.pictures[0].width() - 2 * 96 / 2.54) < 1.5,
             qPrintable(QString::number(found.pictures[0].width())));
    QCOMPARE(found.notes.size(), 1);
    QVERIFY(found.notes[0].property(RichText::FootnoteRtf).toByteArray().contains("\\footnote"));
    // Two paragraphs, two list items, a table of two rows, three paragraphs.
    QCOMPARE(Holder::lineCount(doc), 9);
}

void TestPackageReaders::wordDocumentAsWordWritesIt()
{
    QTextDocument doc;
    load(doc, "word-handmade.docx");
    QCOMPARE(Holder::lineText(doc, 0), QString("Какова сила тока, если U = 2 В?"));
    QVERIFY(formatAt(doc, "U =").fontItalic());
    QVERIFY(formatAt(doc, " В?").fontWeight() == QFont::Bold);
    QCOMPARE(formatAt(doc, "Какова").fontPointSize(), 12.0);
    QCOMPARE(formatAt(doc, "Какова").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    // A character style through w:rStyle, inside a hyperlink.
    QVERIFY(formatAt(doc, "сайт").fontWeight() == QFont::Bold);
    // A null cursor means the word was not found anywhere in the text, so it was not merely hidden
    // by a format.
    QVERIFY(doc.find("удалено").isNull());

    const Found found = scan(doc);
    QCOMPARE(found.formulas.size(), 2);
    QCOMPARE(linear(found.formulas[0]), QString("\\frac{U}{R}+x^{2}+\\sqrt{y}"));
    QCOMPARE(linear(found.formulas[1]), QString("\\sum_{i=1}^{n}{a_{i}}"));

    const QTextBlock first = doc.find("Первый пункт").block();
    const QTextBlock sub = doc.find("Подпункт").block();
    const QTextBlock second = doc.find("Второй пункт").block();
    QVERIFY(first.textList() && sub.textList() && second.textList());
    // These are pointers, so the two items must belong to the very same list object although a
    // sub-item stands between them. With two lists the numbering would begin again at the second
    // item.
    QCOMPARE(first.textList(), second.textList());
    QVERIFY(sub.textList() != first.textList());
    const QTextListFormat top = first.textList()->format();
    QCOMPARE(top.style(), QTextListFormat::ListDecimal);
    QCOMPARE(top.numberSuffix(), QString(")"));
    // The number to start from is a property of the program's own. With the decimal style and the
    // suffix checked above, the first label reads "3)".
    QCOMPARE(top.property(RichText::ListStartAt).toInt(), 3);
    QCOMPARE(sub.textList()->format().style(), QTextListFormat::ListLowerAlpha);
    QCOMPARE(sub.textList()->format().indent(), 2);
    // Word measures in twips, 1440 to the inch, which makes 15 to a pixel at 96 per inch: 720 / 15
    // = 48 pixels.
    QCOMPARE(first.blockFormat().leftMargin(), 720 / 15.0);

    QTextCursor at = doc.find("Величина");
    QTextTable* table = at.currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->columns(), 3);
    // The grid is 3 by 2 with one cell merged across columns 0 and 1 and another merged down
    // column 2. The check on cell (1, 1) below shows that the merges did not shift the cells of
    // the second row.
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(table->cellAt(0, 2).rowSpan(), 2);
    QCOMPARE(table->cellAt(1, 1).firstCursorPosition().block().text(), QString("2"));
    QVERIFY(table->format().border() > 0);
    // With no widths read, value(0) gives a default length of 0, so the test fails here instead of
    // reading past the end.
    QCOMPARE(table->format().columnWidthConstraints().value(0).rawValue(), 200.0);

    QCOMPARE(found.pictures.size(), 1);
    QCOMPARE(found.pictures[0].width(), 100.0);
    QCOMPARE(found.pictures[0].height(), 50.0);
    // The picture remembers which part it came from, as a path from the package root and not
    // relative to the document's folder.
    QCOMPARE(found.pictures[0].property(PackageFormat::PicturePart).toString(),
             QString("word/media/image1.png"));
    QCOMPARE(found.pictures[0].intProperty(RichText::OriginalPictureKind),
             int(RichText::PictureKind::Png));
    QVERIFY(!found.pictures[0].boolProperty(RichText::PicturePlaceholder));

    // The note's text travels with its mark; the separator notes do not.
    QCOMPARE(found.notes.size(), 1);
    QCOMPARE(found.notes[0].property(RichText::FootnoteMark).toString(), QString("1"));
    QVERIFY(found.notes[0].property(RichText::FootnoteRtf).toByteArray().contains(
        "\\u1048?\\u1089?\\u1090?")); // "Ист"
    // The page header has no place in the text, so it is kept beside it as an RTF group, even
    // though it came from a .docx.
    const QByteArrayList kept = RichText::keptPreamble(doc);
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].startsWith("{\\header"));
    // Reading fills the document through edits, yet must leave it unmodified, or a file just
    // opened would look changed.
    QVERIFY(!doc.isModified());
}

void TestPackageReaders::openDocumentFormats()
{
    QTextDocument doc;
    load(doc, "questions.odt");
    const QTextBlock item = doc.find("Пункт два").block();
    QVERIFY(item.textList());
    // Both items must be in one list; a list for each would give a count of 1.
    QCOMPARE(item.textList()->count(), 2);
    QCOMPARE(item.textList()->format().numberSuffix(), QString("."));
    QTextTable* table = doc.find("Шапка").currentTable();
    QVERIFY(table);
    QCOMPARE(table->rows(), 2);
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QVERIFY(table->format().border() > 0);
    QCOMPARE(Holder::lineText(doc, 0), QString("Вопрос первый: жирный и курсив."));
}

// The rows hold just the inside of a formula; the test wraps it in the root element with the
// MathML namespace.
void TestPackageReaders::mathmlBecomesOfficeMath_data()
{
    QTest::addColumn<QByteArray>("mathml");
    QTest::addColumn<QString>("linear");
    QTest::newRow("subsup") << QByteArray("<mrow><msubsup><mi>x</mi><mn>1</mn><mn>2</mn></msubsup></mrow>")
                            << "x_{1}^{2}";
    QTest::newRow("root") << QByteArray("<mroot><mi>x</mi><mn>3</mn></mroot>") << "\\sqrt[3]{x}";
    // A limit pair on a summation sign makes an n-ary operator, which takes the element after it
    // as its operand: the last i ends up in braces. The integral row does the same with msubsup,
    // which on a plain x, as in the first row, stays a pair of scripts.
    QTest::newRow("sum") << QByteArray("<munderover><mo>∑</mo><mrow><mi>i</mi><mo>=</mo><mn>1</mn></mrow>"
                                       "<mi>n</mi></munderover><mi>i</mi>")
                         << "\\sum_{i=1}^{n}{i}";
    // An upright identifier becomes \mathrm, an ordinary one stays bare, and the blanks round the
    // text element are dropped.
    QTest::newRow("variants") << QByteArray("<mi mathvariant=\"normal\">sin</mi><mi>x</mi><mtext> где </mtext>")
                              << "\\mathrm{sin}x\\text{где}";
    QTest::newRow("integral") << QByteArray("<msubsup><mo>∫</mo><mn>0</mn><mn>1</mn></msubsup><mi>x</mi>")
                              << "\\int_{0}^{1}{x}";
    QTest::newRow("fences") << QByteArray("<mrow><mo fence=\"true\">(</mo><mi>a</mi><mo>+</mo><mi>b</mi>"
                                          "<mo fence=\"true\">)</mo></mrow>")
                            << "\\left(a+b \\right)";
    QTest::newRow("accent") << QByteArray("<mover accent=\"true\"><mi>v</mi><mo>→</mo></mover>")
                            << "\\vec{v}";
    QTest::newRow("frac in sup") << QByteArray("<msup><mi>e</mi><mfrac><mn>1</mn><mi>x</mi></mfrac></msup>")
                                 << "e^{\\frac{1}{x}}";
}

void TestPackageReaders::mathmlBecomesOfficeMath()
{
    QFETCH(QByteArray, mathml);
    // This name hides the helper function linear within the test, which is why the last line calls
    // LinearNotation and OmathReader directly.
    QFETCH(QString, linear);
    const XmlTree tree = XmlTree::parse(
        "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">" + mathml + "</math>", "m", "m.odt");
    // The converter's RTF is judged by reading it back, so the test covers the converter and the
    // formula reader together and does not depend on how the RTF is spelt.
    const QByteArray group = MathmlToRtf::convert(tree.root);
    QCOMPARE(LinearNotation::write(OmathReader::read(group)), linear);
}

void TestPackageReaders::hostilePackages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // The reason is a piece of the expected message, not the whole of it; the file's name is
    // checked apart from it.
    QTest::addColumn<QString>("reason");

    QTest::newRow("not a zip") << "a.docx" << QByteArray("hello, no archive") << "архивы ZIP";
    // A ZIP archive keeps its directory at the end, so the first 200 bytes have entries but no
    // list of them.
    QTest::newRow("cut short") << "a.docx" << zip(minimalDocx(wordBody("<w:p/>"))).left(200)
                               << "архивы ZIP";
    Parts climbing = minimalDocx(wordBody("<w:p/>"));
    climbing.append(qMakePair(QString("../../etc/evil.xml"), QByteArray("x")));
    // No other part refers to this entry; its name alone is enough to refuse the package.
    QTest::newRow("entry outside") << "a.docx" << zip(climbing) << "«../../etc/evil.xml»";
    QTest::newRow("no main part") << "a.docx" << zip(minimalDocx(wordBody("")).mid(0, 2))
                                  << "нет части «word/document.xml»";
    QTest::newRow("no content types")
        << "a.docx" << zip(minimalDocx(wordBody("")).mid(1)) << "нет части «[Content_Types].xml»";
    // The parts and their names are right here; only the declared type of the main part differs.
    QTest::newRow("spreadsheet")
        << "a.docx"
        << zip(minimalDocx(wordBody(""),
                           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"))
        << "тип содержимого «application/vnd.openxmlformats-officedocument.spreadsheetml";
    Parts broken = minimalDocx(wordBody("<w:p/>"));
    broken.append(qMakePair(QString("word/_rels/document.xml.rels"), QByteArray(
                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId5\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                   "relationships/image\" Target=\"media/image1.png\"/></Relationships>")));
    // The target is resolved against the folder of the part that owns the relationship, so
    // media/image1.png becomes word/media/image1.png. The body never uses rId5: a dangling
    // relationship is an error even then.
    QTest::newRow("broken relationship") << "a.docx" << zip(broken)
                                         << "ссылка rId5 в части «word/document.xml» указывает на "
                                            "отсутствующую часть «word/media/image1.png»";
    // A target that is markup and line breaks: the message quotes it
    // as one plain line.
    Parts html = minimalDocx(wordBody("<w:p/>"));
    // The escaped characters turn into real angle brackets and line breaks once the XML is parsed.
    // In the expected message the two line breaks have become one blank, and the double slash in
    // the target has become a single one, as in a tidied path.
    html.append(qMakePair(
        QString("word/_rels/document.xml.rels"),
        QByteArray(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId5\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/image\" Target=\"&lt;h1&gt;Файл повреждён&lt;/h1&gt;&#10;&#10;&lt;a "
            "href='http://x.invalid'&gt;скачать&lt;/a&gt;.png\"/></Relationships>")));
    QTest::newRow("markup relationship") << "a.docx" << zip(html)
                                         << "отсутствующую часть «word/<h1>Файл повреждён</h1> <a "
                                            "href='http:/x.invalid'>скачать</a>.png»";
    // The reverse of the broken relationship: the body names rId9, and the package has no
    // relationships part for the document at all.
    QTest::newRow("unlisted relationship")
        << "a.docx"
        << zip(minimalDocx(wordBody("<w:p><w:r><w:drawing><a:blip xmlns:a=\"http://schemas.openxmlformats.org/"
                                    "drawingml/2006/main\" xmlns:r=\"http://schemas.openxmlformats.org/"
                                    "officeDocument/2006/relationships\" r:embed=\"rId9\"/></w:drawing>"
                                    "</w:r></w:p>")))
        << "ссылка rId9, которой нет";
    QTest::newRow("broken xml") << "a.docx" << zip(minimalDocx(wordBody("<w:p>"))) << "повреждена (строка 1";
    QByteArray deep;
    for (int i = 0; i < 300; ++i)
        deep += "<w:p>";
    // The 300 open paragraphs are never closed either, but the depth limit of 256 is passed before
    // the parser gets to the first wrong closing tag, so depth is what the message names.
    QTest::newRow("deep xml") << "a.docx" << zip(minimalDocx(wordBody(deep))) << "глубже 256";
    // The second entity stands for ten times the first, 10 * 10 = 100 characters. That is small,
    // so the refusal comes from the declaration itself and not from the size of the expanded text.
    QTest::newRow("entities")
        << "a.docx"
        << zip(minimalDocx("<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
                           "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><w:document xmlns:w=\"http://"
                           "schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
                           "<w:t>&b;</w:t></w:r></w:p></w:body></w:document>"))
        << "DTD";
    // The content part is that of a valid text document; the mimetype entry alone decides that the
    // file is refused.
    QTest::newRow("odt of a spreadsheet")
        << "a.odt"
        << zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", odtContent}})
        << "«application/vnd.oasis.opendocument.spreadsheet»";
    QTest::newRow("odt without content")
        << "a.odt" << zip({{"mimetype", "application/vnd.oasis.opendocument.text"}})
        << "нет части «content.xml»";
    // OpenDocument has no relationship list: the picture's link names the part directly, from the
    // package root.
    QTest::newRow("odt picture missing")
        << "a.odt"
        << zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                {"content.xml", QByteArray(odtContent)
                                    .replace("<text:p>Вопрос</text:p>",
                                             "<text:p><draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:"
                                             "xmlns:drawing:1.0\"><draw:image xmlns:xlink=\"http://www.w3.org/"
                                             "1999/xlink\" xlink:href=\"Pictures/1.png\"/></draw:frame></text:p>")}})
        << "нет части «Pictures/1.png»";
}

// Each bad file ends in a message naming the file and what is wrong, with
// nothing of it in the document, which keeps what it held.
void TestPackageReaders::hostilePackages()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTextDocument doc;
    // Old text is put in first, so the last check can tell a document left alone from one that was
    // emptied before the error.
    doc.setPlainText("прежний текст");
    try {
        DocumentFile::read(doc, bytes, "/tmp/банк/" + name);
        // QFAIL records the failure and returns from the test, so it is not caught by the handler
        // below.
        QFAIL("no error");
    } catch (const PackageError& e) {
        QVERIFY2(e.message().contains("«/tmp/банк/" + name + "»"), qPrintable(e.message()));
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        // The message must stay a single line without NUL characters, even when it quotes names
        // taken from the file.
        QVERIFY(!e.message().contains('\n') && !e.message().contains(QChar(0)));
    }
    QCOMPARE(doc.toPlainText(), QStringLiteral("прежний текст"));
}

// A part that inflates past the limit is stopped while inflating, whatever
// its header claims; an honest archive of the same part reads.
void TestPackageReaders::headerSizeIsNotTrusted()
{
    // One byte over the limit, the smallest size that must be refused. Blanks compress so well
    // that the archive stays under 1 MB, and its own size gives no warning.
    QByteArray huge(ZipPackage::maxEntryBytes + 1, ' ');
    Parts parts = minimalDocx(wordBody("<w:p><w:r><w:t>Вопрос</w:t></w:r></w:p>"));
    parts.append(qMakePair(QString("word/big.xml"), huge));
    // The byte array is implicitly shared, so the entry in parts keeps its bytes; this gives up
    // one handle to them.
    huge.clear();
    const QByteArray bomb = zip(parts);
    QVERIFY(bomb.size() < 1024 * 1024);
    // Opening the package succeeds in spite of the oversized part; the error comes when that part
    // is read.
    ZipPackage package(bomb, "bomb.docx");
    try {
        package.read("word/big.xml");
        QFAIL("no error");
    } catch (const PackageError& e) {
        QVERIFY2(e.message().contains("«word/big.xml» при распаковке занимает больше 128 МБ"),
                 qPrintable(e.message()));
    }
    // The document itself does not need the part and reads.
    QTextDocument doc;
    DocumentFile::read(doc, bomb, "bomb.docx");
    QCOMPARE(Holder::lineCount(doc), 1);
}

// Runs and paragraphs of the same properties share their formats; the same
// run properties under another paragraph style, or other values, do not.
void TestPackageReaders::repeatedPropertiesKeepTheirContext()
{
    // The words come in groups that differ in one thing: "one" and "two" have equal run properties
    // but different paragraph styles, "three" and "four" differ in size, and "five", "six" and
    // "seven" in alignment. If formats were looked up by run properties alone, "two" would come
    // out bold like "one".
    Parts parts = minimalDocx(wordBody(
        "<w:p><w:pPr><w:pStyle "
        "w:val=\"Strong\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>one</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:i/></w:rPr><w:t>two</w:t></w:r></w:p>"
        "<w:p><w:r><w:rPr><w:sz w:val=\"28\"/></w:rPr><w:t>three</w:t></w:r>"
        "<w:r><w:rPr><w:sz w:val=\"32\"/></w:rPr><w:t>four</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:t>five</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc w:val=\"right\"/></w:pPr><w:r><w:t>six</w:t></w:r></w:p>"
        "<w:p><w:pPr><w:jc "
        "w:val=\"center\"/></w:pPr><w:r><w:rPr><w:i/></w:rPr><w:t>seven</w:t></w:r></w:p>"));
    // Without this relationship the styles part would not be connected to the document, and "one"
    // would lose its bold.
    parts.append(qMakePair(
        QString("word/_rels/document.xml.rels"),
        QByteArray(
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/styles\" Target=\"styles.xml\"/></Relationships>")));
    parts.append(qMakePair(
        QString("word/styles.xml"),
        QByteArray("<w:styles xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/"
                   "main\"><w:style w:type=\"paragraph\" w:styleId=\"Strong\"><w:rPr><w:b/>"
                   "</w:rPr></w:style></w:styles>")));
    QTextDocument doc;
    DocumentFile::read(doc, zip(parts), "a.docx");
    QCOMPARE(formatAt(doc, "one").fontWeight(), int(QFont::Bold));
    QVERIFY(formatAt(doc, "one").fontItalic());
    QCOMPARE(formatAt(doc, "two").fontWeight(), int(QFont::Normal));
    QVERIFY(formatAt(doc, "two").fontItalic());
    // Word gives sizes in half points: 28 is 14 pt and 32 is 16 pt.
    QCOMPARE(formatAt(doc, "three").fontPointSize(), 14.0);
    QCOMPARE(formatAt(doc, "four").fontPointSize(), 16.0);
    QCOMPARE(doc.find("five").blockFormat().alignment(), Qt::AlignHCenter);
    QCOMPARE(doc.find("six").blockFormat().alignment(), Qt::AlignRight);
    QCOMPARE(doc.find("seven").blockFormat().alignment(), Qt::AlignHCenter);
    QVERIFY(formatAt(doc, "seven").fontItalic());

    // Spelt alike but meaning otherwise: a prefix bound again below the root.
    QTextDocument rebound;
    // The whole document is written out here because wordBody does not bind the second prefix, q,
    // to Word's namespace. In the last run w is bound to another namespace, so its w:i looks like
    // the italic of the run before but is a foreign element.
    DocumentFile::read(
        rebound,
        zip(minimalDocx(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:q=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
            "<w:p><q:r><q:rPr><w:i/></q:rPr><w:t>eight</w:t></q:r></w:p>"
            "<w:p><q:r xmlns:w=\"urn:other\"><q:rPr><w:i/></q:rPr><q:t>nine</q:t></q:r></w:p>"
            "</w:body></w:document>")),
        "b.docx");
    QVERIFY(formatAt(rebound, "eight").fontItalic());
    QVERIFY(!formatAt(rebound, "nine").fontItalic());
}

// A converter writes the blank between two words as a run of its own,
// without xml:space="preserve"; the blank stays, indentation does not.
void TestPackageReaders::blankRunsOfConverters()
{
    const QByteArray body = wordBody(
        "<w:p><w:r><w:t>ТЕРМИНОВ</w:t></w:r><w:r><w:t> </w:t></w:r><w:r><w:t>И</w:t></w:r>"
        "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r><w:r><w:t>СОКРАЩЕНИЙ</w:t></w:r>"
        "<w:r><w:t>\n    </w:t></w:r><w:r><w:t> конец </w:t></w:r></w:p>");
    QTextDocument doc;
    DocumentFile::read(doc, zip(minimalDocx(body)), "blanks.docx");
    // The lone blank stays with or without the attribute. The run of a line break and four blanks
    // counts as indentation and disappears, and so does the blank before the last word, which
    // therefore joins the word in front of it.
    QCOMPARE(Holder::lineText(doc, 0), QString("ТЕРМИНОВ И СОКРАЩЕНИЙконец"));
}

// OpenOffice and LibreOffice 3 began a formula object with a document type
// declaration naming their DTD: read, the DTD never fetched; one with
// entity declarations stays refused.
void TestPackageReaders::openOfficeFormulaObjects()
{
    // The link "./Object 1" names a folder in the package; the formula itself is in the
    // content.xml inside it, which the lambda below supplies.
    const QByteArray content =
        QByteArray(odtContent)
            .replace("<text:p>Вопрос</text:p>",
                     "<text:p>Вопрос <draw:frame xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:"
                     "drawing:1.0\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" draw:name=\"Object1\" "
                     "text:anchor-type=\"as-char\"><draw:object xlink:href=\"./Object 1\" "
                     "xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>"
                     "</draw:frame></text:p>");
    const QByteArray doctype = "<!DOCTYPE math:math PUBLIC \"-//OpenOffice.org//DTD Modified W3C "
                               "MathML 1.01//EN\" \"math.dtd\">";
    // The annotation repeats the formula in another notation. The expected result is x+1 once, so
    // the annotation must not be read as part of the formula.
    const QByteArray math =
        "<math:math xmlns:math=\"http://www.w3.org/1998/Math/MathML\"><math:semantics><math:mrow>"
        "<math:mi>x</math:mi><math:mo math:stretchy=\"false\">+</math:mo><math:mn>1</math:mn>"
        "</math:mrow><math:annotation math:encoding=\"StarMath 5.0\">x+1</math:annotation>"
        "</math:semantics></math:math>";
    const auto odt = [&](const QByteArray& object) {
        return zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                    {"content.xml", content},
                    {"Object 1/content.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + object}});
    };
    QTextDocument doc;
    DocumentFile::read(doc, odt(doctype + "\n" + math), "oo3.odt");
    const Found found = scan(doc);
    QCOMPARE(found.formulas.size(), 1);
    QCOMPARE(linear(found.formulas.first()), QString("x+1"));

    // Three declarations that stay refused: one with an entity, one whose bracketed part is there
    // but blank, and one placed after the root element. The error ends the reading of the whole
    // document and not just of the formula.
    for (const QByteArray& refused :
         {QByteArray("<!DOCTYPE math:math [<!ENTITY a \"x\">]>") + math,
          QByteArray("<!DOCTYPE math:math SYSTEM \"math.dtd\" [ ]>") + math,
          math + doctype}) {
        QTextDocument other;
        try {
            DocumentFile::read(other, odt(refused), "oo3.odt");
            QFAIL(refused.constData());
        } catch (const PackageError& error) {
            QVERIFY2(error.message().contains("DTD"), qPrintable(error.message()));
        }
    }
}

// LibreOffice writes a table's borders cell by cell (w:tcBorders) and a
// cell's shading in w:tcPr: both are read into the cells, and written back
// by the .docx, .odt and RTF writers.
void TestPackageReaders::cellBordersAndShading()
{
    // Border widths are in eighths of a point: 4 is 0.5 pt and 12 is 1.5 pt, so the bottom border
    // must come out wider than the top one. The sides are called start and end, which in this
    // left-to-right table are left and right.
    const QByteArray borders =
        "<w:tcBorders><w:top w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:start w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>"
        "<w:bottom w:val=\"single\" w:sz=\"12\" w:space=\"0\" w:color=\"FF0000\"/>"
        "<w:end w:val=\"nil\"/></w:tcBorders>";
    const auto cell = [&](const QByteArray& text, const QByteArray& more = {}) {
        return "<w:tc><w:tcPr><w:tcW w:w=\"4819\" w:type=\"dxa\"/>" + borders + more +
               "</w:tcPr><w:p><w:r><w:t>" + text + "</w:t></w:r></w:p></w:tc>";
    };
    const QByteArray body = wordBody(
        "<w:tbl><w:tblPr><w:tblW w:w=\"9638\" w:type=\"dxa\"/></w:tblPr><w:tblGrid><w:gridCol "
        "w:w=\"4819\"/><w:gridCol w:w=\"4819\"/></w:tblGrid><w:tr>" +
        cell("a", "<w:shd w:fill=\"FFFF00\" w:val=\"clear\"/>") + cell("b") + "</w:tr><w:tr>" +
        cell("c") + cell("d") + "</w:tr></w:tbl><w:p/>");
    // The macros return from the lambda, not from the test, so a failure in one copy is recorded
    // and the next copy is still checked; the second argument tells which one failed.
    const auto check = [](const QTextDocument& doc, const char* where) {
        QTextTable* table = QTextCursor(doc.find("a")).currentTable();
        QVERIFY2(table, where);
        int sets = 0;
        for (int r = 0; r < 2; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QTextTableCellFormat f = table->cellAt(r, c).format().toTableCellFormat();
                QVERIFY2(f.topBorder() > 0 && f.leftBorder() > 0, where);
                QCOMPARE(f.topBorderStyle(), QTextFrameFormat::BorderStyle_Solid);
                QVERIFY2(f.bottomBorder() > f.topBorder(), where);
                QCOMPARE(f.bottomBorderBrush().color(), QColor(Qt::red));
                // The right side has no border even where the cell to the right has a left one:
                // each cell keeps its own sides, and a shared edge is not merged.
                QCOMPARE(f.rightBorderStyle(), QTextFrameFormat::BorderStyle_None);
                // Cells without shading must lack the property altogether; a white background
                // written in its place would fail here.
                QCOMPARE(f.hasProperty(QTextFormat::BackgroundBrush), r == 0 && c == 0);
                ++sets;
            }
        }
        QCOMPARE(table->cellAt(0, 0).format().background().color(), QColor(Qt::yellow));
        QCOMPARE(sets, 4);
    };
    QTextDocument doc;
    DocumentFile::read(doc, zip(minimalDocx(body)), "lo.docx");
    check(doc, "read");
    // Each copy is made from the first document and not from the copy before it, so a loss in one
    // format cannot show up as a fault of the next.
    for (const char* copy : {"copy.docx", "copy.odt", "copy.rtf"}) {
        QTextDocument again;
        DocumentFile::read(again, DocumentFile::encode(doc, copy), copy);
        check(again, copy);
    }
}

// Text in a text box (Word's wps:txbx with its VML fallback, chosen once)
// and a tracked insertion read as Word's final view shows them; a deletion
// is gone.
void TestPackageReaders::textBoxesAndInsertions()
{
    // The box holds the same two paragraphs twice, once for programs that know the newer shapes
    // and once as a fallback. Reading both branches would double the text.
    const QByteArray body = wordBody(
        "<w:p><w:r><w:t>dog</w:t></w:r><w:ins w:id=\"1\" w:author=\"a\"><w:r><w:t>frog</w:t></w:r>"
        "</w:ins><w:del w:id=\"2\" w:author=\"a\"><w:r><w:delText>cat</w:delText></w:r></w:del></w:p>"
        "<w:p><w:r><w:t>Рисунок:</w:t></w:r><w:r><mc:AlternateContent xmlns:mc=\"http://schemas."
        "openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\"><a:graphic "
        "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData uri=\"http://"
        "schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp xmlns:wps=\"http://schemas."
        "microsoft.com/office/word/2010/wordprocessingShape\"><wps:txbx><w:txbxContent><w:p><w:r><w:t>"
        "в рамке</w:t></w:r></w:p><w:p><w:r><w:t>вторая</w:t></w:r></w:p></w:txbxContent></wps:txbx>"
        "</wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice><mc:Fallback><w:pict>"
        "<v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\"><v:textbox><w:txbxContent><w:p><w:r><w:t>"
        "в рамке</w:t></w:r></w:p><w:p><w:r><w:t>вторая</w:t></w:r></w:p></w:txbxContent></v:textbox>"
        "</v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r><w:t>конец</w:t></w:r></w:p>");
    QTextDocument doc;
    DocumentFile::read(doc, zip(minimalDocx(body)), "boxes.docx");
    // The inserted word follows directly with no blank added, and the deleted "cat" leaves nothing
    // behind.
    QCOMPARE(Holder::lineText(doc, 0), QString("dogfrog"));
    // The paragraphs of the box become part of the line that holds it, set off by blanks, and the
    // text after the box goes on in that same line.
    QCOMPARE(Holder::lineText(doc, 1), QString("Рисунок: в рамке вторая конец"));
}

// Runs with a core application and no GUI one, so tests added here must not need a screen, a
// pixmap or anything else that requires a GUI application.
QTEST_GUILESS_MAIN(TestPackageReaders)
#include "TestPackageReaders.moc"
