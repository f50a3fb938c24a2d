// What the RTF writer puts out must read back as the same document: every
// row is RTF as Word or LibreOffice writes it, read, written by us and read
// again; the two documents are compared as text and formatting, not bytes.

#include "DocumentDescription.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Encodes a white image with a red block through a QBuffer, so the tests need no picture files.
// The block covers x 1 to 3 and y 1 to 2, which lies inside the default 6x4 size.
QByteArray imageBytes(const char* format, QSize size = QSize(6, 4))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The painter is a temporary: it is destroyed at the end of this statement, so painting has
    // ended before the image is saved.
    QPainter(&image).fillRect(1, 1, 3, 2, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Wraps a body in the header that the rows rely on. Code page 1251 gives the \'xx bytes their
// letters, and f2 and f4 are both called Symbol but only f2 has charset 2. The colour table starts
// with an empty entry, so \cf1 is red, \cf2 blue and \highlight3 yellow. Renumbering a font or
// colour here changes what the rows mean.
QByteArray rtfDoc(const QByteArray& body)
{
    return "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}"
           "{\\f1\\fswiss\\fcharset204 Arial;}{\\f2\\ftech\\fcharset2 Symbol;}"
           "{\\f3\\fnil\\fcharset2 Wingdings;}{\\f4\\fnil Symbol;}}"
           "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}"
           "\r\n" +
           body + "}";
}

// A 2x1 24-bit bottom-up DIB: BITMAPINFOHEADER, then one padded row.
const QByteArray kDib =
    QByteArray::fromHex("28000000020000000100000001001800000000000800000000000000"
                        "000000000000000000000000"
                        "0000ffffffff0000");
// An EMF header record and the end record; only the bytes matter here.
const QByteArray kEmf = QByteArray::fromHex(
    "010000006c00000000000000000000000a0000000a00000000000000000000001027000010270000"
    "20454d4600000100800000000200000000000000000000000000000000040000000300004001000000"
    "f00000000000000000000000000000000000000000000000"
    "0e0000001400000000000000100000001400000000000000");

// A 1x1 placeable-less metafile body is enough: the bytes only have to come back.
const QByteArray kWmf = QByteArray::fromHex("010009000003220000000000"
                                            "0500000001020000ff000300000000000000");

// Builds a picture group from a picture type word, given without its backslash, and the data as
// hex. The stated size is the same for all data: 6x4, with a goal of 90x60 twips, whatever the
// real pixel size is.
QByteArray pictureRtf(const char* word, const QByteArray& data)
{
    return QByteArray("{\\pict\\") + word + "\\picw6\\pich4\\picwgoal90\\pichgoal60 " +
           data.toHex() + "}";
}

} // namespace

// Qt Test runs each private slot as a test, except that roundTrip_data() supplies the rows for
// roundTrip(). The other slots check exact bytes, positions or formats that comparing two
// descriptions would not pin down.
class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a body for rtfDoc() and a piece of the text that describeDocument() gives for
    // it. The expected pieces follow that function's output format, so a change there has to be
    // carried over to these rows.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("body");
        // Something the first reading must show, so that a row whose feature
        // the reader dropped cannot pass by comparing two empty documents.
        QTest::addColumn<QString>("expected");

        // Where two spaces follow a control word, the first one ends the word and the second is
        // text of the document.
        QTest::newRow("bold") << QByteArray("a \\b bold\\b0  b") << " b] bold";
        QTest::newRow("italic") << QByteArray("\\i italic") << " i] italic";
        QTest::newRow("underline") << QByteArray("\\ul one\\ulnone  \\uldash two") << "u1] one";
        QTest::newRow("underline styles")
            << QByteArray("\\uldash a\\uld b\\uldashd c\\uldashdd d\\ulwave e") << "u6] e";
        QTest::newRow("strike") << QByteArray("\\strike gone\\strike0  kept") << " s] gone";
        QTest::newRow("superscript") << QByteArray("x\\super 2\\nosupersub  y") << "super] 2";
        QTest::newRow("subscript") << QByteArray("H\\sub 2\\nosupersub O") << "sub] 2";
        // \fs counts half points, so \fs17 must show as 8.5; a size rounded to whole points would
        // fail here.
        QTest::newRow("size") << QByteArray("\\fs28 fourteen \\fs17 half") << " 8.5] half";
        QTest::newRow("face") << QByteArray("\\f1 Arial \\f0 Times") << "[Arial 12] Arial";
        QTest::newRow("colour") << QByteArray("\\cf1 red\\cf0  auto \\cf2 blue")
                                << "fg#0000ff] blue";
        QTest::newRow("highlight")
            << QByteArray("\\highlight3 marked\\highlight0  plain") << "bg#ffff00] marked";
        QTest::newRow("background") << QByteArray("\\chcbpat2 shaded") << "bg#0000ff] shaded";
        QTest::newRow("all at once")
            << QByteArray("\\f1\\fs20\\b\\i\\ul\\strike\\super\\cf1\\highlight3 x")
            << "Arial 10 b i u1 s super fg#ff0000 bg#ffff00] x";
        // The expected piece names only the justified paragraph; the other three alignments are
        // covered when roundTrip() compares the whole descriptions.
        QTest::newRow("alignment")
            << QByteArray("\\pard\\qc c\\par\\pard\\qr r\\par\\pard\\qj j\\par\\pard\\ql l")
            << "P align" + QString::number(Qt::AlignJustify);
        // With \slmult1 the spacing is a multiple of 240, a single line: 360 / 240 gives the 150
        // percent in lh1/150.
        QTest::newRow("paragraph values")
            << QByteArray("\\pard\\li720\\ri360\\fi-360\\sb120\\sa240\\sl360\\slmult1 text\\par")
            << "li720 ri360 fi-360 sb120 sa240 lh1/150";
        // The sign of \sl carries the meaning when \slmult is 0: a negative value is an exact
        // height, a positive one a minimum. Both paragraphs use 300, so a lost sign would make
        // them alike.
        QTest::newRow("line spacing exact and at least")
            << QByteArray("\\pard\\sl-300\\slmult0 exact\\par\\pard\\sl300\\slmult0 least")
            << "lh2/300";
        // \pard resets the indent, so the middle paragraph must come back with li0 between two
        // indented ones. A writer that carried the indent over from the paragraph before would
        // fail.
        QTest::newRow("paragraph values change back")
            << QByteArray("\\pard\\li720 in\\par\\pard out\\par\\pard\\li720 in") << "P align1 li0";
        QTest::newRow("tab and line break") << QByteArray("a\\tab b\\line c") << "a<tab>b<line>c";
        QTest::newRow("empty paragraphs")
            << QByteArray("\\fs40 one\\par\\par\\fs16\\par three\\par") << "P ";
        QTest::newRow("cyrillic")
            << QByteArray("\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2, \\'a8\\'b8 \\'ab\\'97\\'bb \\'b9")
            << "Привет, Ёё «—» №";
        QTest::newRow("outside cp1251")
            << QByteArray("\\u945?\\u8804?\\u-3913?\\u-10179?\\u-8694? \\u233?") << "α≤\uF0B7😊 é";
        QTest::newRow("escapes") << QByteArray("\\{a\\}\\\\b\\~c\\-d\\_e")
                                 << "{a}\\b\u00A0c\u00ADd\u2011e";
        // Text that starts with a digit, a minus or a letter would be taken as part of the control
        // word before it. The writer therefore has to put a delimiter between them: without one,
        // \b0 followed by -2 would no longer read as the text "-2".
        QTest::newRow("word after control word")
            << QByteArray("\\b 1\\b0 -2 \\i\\'e0\\i0 tab") << "-2";
        // Symbol's bytes draw signs; other symbol fonts' are kept as private-use
        // characters; a "Symbol" without the symbol charset holds letters.
        QTest::newRow("symbol fonts")
            << QByteArray("\\f2 a\\'b3\\f3 \\'4a\\f4 a\\f0  x") << "[Symbol 12] α≥";
        QTest::newRow("png") << pictureRtf("pngblip", imageBytes("PNG")) << "kind1";
        QTest::newRow("jpeg") << pictureRtf("jpegblip", imageBytes("JPEG")) << "kind2";
        QTest::newRow("wmf") << pictureRtf("wmetafile8", kWmf) << "kind3";
        QTest::newRow("emf") << pictureRtf("emfblip", kEmf) << "kind4";
        QTest::newRow("dib") << pictureRtf("dibitmap0", kDib) << "kind5";
        // The PNG is 40x20 pixels but the group asks for 90x60 twips, so the expected size shows
        // that the goal size wins over the pixels.
        QTest::newRow("picture between words, sized")
            << "a " + pictureRtf("pngblip", imageBytes("PNG", QSize(40, 20))) + " b"
            << "pic 90x60";
        QTest::newRow("equation object")
            << "x = {\\object\\objemb{\\*\\objclass Equation.3}\\objw300\\objh200{\\*\\objdata "
               "01050000020000000b0000004571756174696f6e2e3300}{\\result " +
                   pictureRtf("wmetafile8", kWmf) + "}} + 1"
            << "object Equation.3";
        QTest::newRow("formula") << "x {\\mmath {\\*\\moMath {\\mr x}}{\\mmathPict {\\*\\shppict" +
                                        pictureRtf("pngblip", imageBytes("PNG")) + "}}} y"
                                 << "object 1";
        // Covers a note nested in the group of its mark, one directly after a bare mark, and one
        // after a superscript group. \ftnalt makes the middle one an endnote, which is what
        // note(end) checks.
        QTest::newRow("footnotes and an endnote")
            << QByteArray("a{\\super\\chftn{\\footnote\\pard\\plain{\\super\\chftn} one}}"
                          " b\\chftn{\\*\\footnote\\ftnalt\\chftn end} c{\\super\\chftn}"
                          "{\\footnote\\pard\\plain{\\super\\chftn} one}\\par")
            << "note(end) nfc2";
        // Footnotes and endnotes have separate numbering styles, \ftnnalc and \aftnnauc. The
        // expected piece checks the footnote's, and the comparison after the round trip covers the
        // endnote's.
        QTest::newRow("numbered with letters")
            << QByteArray("\\ftnnalc\\aftnnauc a\\chftn{\\footnote x}\\chftn{\\footnote\\ftnalt y}")
            << "note nfc4";
        // The 24 is the length in bytes of the \mmathPr group, the longest one here; the header
        // and footer groups are 21 or 22 bytes. The footer after \sect belongs to a second
        // section.
        QTest::newRow("headers and footers")
            << QByteArray("{\\*\\mmathPr\\mmathFont34}\\sectd{\\header \\pard h\\par}"
                          "{\\footerf \\pard f\\par}\\pard text\\par\\sect\\sectd"
                          "{\\footer \\pard g\\par}\\pard more")
            << "kept 24 ";
    }

    // The expected piece is looked for only in the first reading. After that the first description
    // is the standard for the second one, so a loss in the writer shows even where the row's
    // expected piece does not mention it.
    void roundTrip()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTextDocument first;
        RtfReader::read(rtfDoc(body), first);
        const QString before = describeDocument(first);
        QVERIFY2(before.contains(expected), qPrintable(before));

        const QByteArray written = RtfWriter::write(first);
        QTextDocument second;
        RtfReader::read(written, second);
        QCOMPARE(describeDocument(second), before);
        // Writing what we read back gives the same bytes: nothing drifts on
        // every load/save cycle.
        QCOMPARE(RtfWriter::write(second), written);
    }

    // The whole group is searched for as one run of bytes, so a reordered control word, a new line
    // break or re-encoded hex inside it would fail.
    void objectGroupIsWrittenVerbatim()
    {
        const QByteArray object =
            "{\\object\\objemb\\objw300\\objh200{\\*\\objclass Equation.3}{\\*\\objdata 0105ab}"
            "{\\result {\\pict\\wmetafile8\\picw100\\pich100 " +
            kWmf.toHex() + "}}}";
        QTextDocument doc;
        RtfReader::read(rtfDoc("a" + object + "b"), doc);
        const QByteArray written = RtfWriter::write(doc);
        QVERIFY2(written.contains(object), written.constData());
    }

    void keptContentIsWrittenWhereItWas()
    {
        const QByteArray header = "{\\header \\pard\\plain \\'e2\\'e5\\'f0\\'f5\\par}";
        const QByteArray footer = "{\\footerr \\pard\\plain \\'ed\\'e8\\'e7\\par}";
        const QByteArray note = "{\\*\\footnote \\chftn\\pard\\plain note}";
        const QByteArray formula = "{\\mmath {\\*\\moMath {\\mr x}}}";
        QTextDocument doc;
        RtfReader::read(rtfDoc(header + "\\sectd " + footer + "\\pard a{\\super\\chftn}" + note +
                               " b " + formula + "\\par"),
                        doc);
        const QByteArray written = RtfWriter::write(doc);
        // Headers and footers after the tables, before the first paragraph.
        const qsizetype footerEnd = written.indexOf(footer) + footer.size();
        // indexOf() gives -1 for a missing text, so this line also fails when the header was
        // dropped, and the next one when the footer was.
        QVERIFY(written.indexOf("{\\colortbl") < written.indexOf(header));
        QVERIFY(written.indexOf(header) < written.indexOf(footer));
        // The search starts behind the footer because the header and the footer contain \pard
        // themselves.
        QVERIFY2(written.indexOf("\\pard", footerEnd) < written.indexOf("a\\super"),
                 written.constData());
        // The note right after its automatic mark, the formula as it was.
        QVERIFY2(written.contains("a\\super\\chftn" + note), written.constData());
        QVERIFY2(written.contains(formula), written.constData());
        // The mark's number is not written as text beside the automatic one.
        QTextDocument again;
        RtfReader::read(written, again);
        // The mark reads as the digit 1 and the formula as a single object character; the final
        // \par leaves an empty last paragraph, hence the line break.
        QCOMPARE(again.toPlainText(), QString("a1 b \uFFFC\n"));
        // Text typed right after the mark takes the mark's format: it is
        // saved as text after the note, the mark itself stays the number.
        QTextCursor typing(&doc);
        // Position 2 is right behind "a1", and inserted text takes the format of the character
        // before the cursor.
        typing.setPosition(2);
        typing.insertText(", x");
        // Makes sure the typed text really carries the note's property; otherwise the check after
        // saving would prove nothing.
        QCOMPARE(typing.charFormat().property(RichText::FootnoteRtf).toByteArray(), note);
        RtfReader::read(RtfWriter::write(doc), again);
        QCOMPARE(again.toPlainText(), QString("a1, x b \uFFFC\n"));
        QTextCursor typed(&again);
        // A cursor reports the format of the character before it: position 2 gives the mark "1",
        // position 3 the typed comma. The comma must lose the note but stay superscript.
        typed.setPosition(2);
        QCOMPARE(typed.charFormat().property(RichText::FootnoteRtf).toByteArray(), note);
        typed.setPosition(3);
        QVERIFY(!typed.charFormat().hasProperty(RichText::FootnoteRtf));
        QCOMPARE(typed.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
        // A damaged note (cut short) writes its mark as text.
        QTextDocument cut;
        // The body opens two groups and rtfDoc() adds one closing brace. That brace ends the inner
        // group, so the note and the document stay open.
        RtfReader::read(rtfDoc("a\\chftn{\\footnote {note"), cut);
        QCOMPARE(cut.toPlainText(), QString("a1"));
        const QByteArray cutWritten = RtfWriter::write(cut);
        QVERIFY(!cutWritten.contains("footnote"));
        QTextDocument cutAgain;
        RtfReader::read(cutWritten, cutAgain);
        QCOMPARE(cutAgain.toPlainText(), QString("a1"));
    }

    // A question file LibreOffice wrote with a formula, a header, a footer
    // and a footnote: loaded, saved and loaded again, all four are the same
    // bytes and the text reads the same.
    void questionFileKeepsWhatItDoesNotShow()
    {
        QFile file(VARNOQ_TEST_DATA "/rtf/kept-content-question.rtf");
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray original = file.readAll();
        QTextDocument first;
        RtfReader::read(original, first);
        QTextDocument second;
        RtfReader::read(RtfWriter::write(first), second);

        QCOMPARE(second.toPlainText(), first.toPlainText());
        // Pins the text itself; the comparison above would also hold if both readings had lost the
        // same words.
        QCOMPARE(first.toPlainText(), QString("1. Решите уравнение \uFFFC и проверьте ответ1.\n"
                                              "2. Назовите столицу Франции.\n"));
        for (const QTextDocument* doc : {&first, &second}) {
            const QByteArrayList kept = RichText::keptPreamble(*doc);
            QCOMPARE(kept.size(), 2);
            QVERIFY(kept[0].startsWith("{\\header"));
            QVERIFY(kept[1].startsWith("{\\footer"));
            // QTextCursor takes a non-const document; the cursors in this loop only read formats.
            QTextCursor formula(const_cast<QTextDocument*>(doc));
            // One past the object character, since the cursor reports the format of the character
            // before it.
            formula.setPosition(doc->toPlainText().indexOf(QChar::ObjectReplacementCharacter) + 1);
            const QByteArray math = RichText::officeMathGroup(formula.charFormat());
            QVERIFY(math.startsWith("{\\mmath {\\*\\moMath {\\msSup"));
            QVERIFY(!formula.charFormat().boolProperty(RichText::PicturePlaceholder));
            QTextCursor mark(const_cast<QTextDocument*>(doc));
            // "ответ1" is six characters long, so adding 6 puts the cursor just behind the
            // footnote's digit.
            mark.setPosition(doc->toPlainText().indexOf("ответ1") + 6);
            QVERIFY(mark.charFormat()
                        .property(RichText::FootnoteRtf)
                        .toByteArray()
                        .startsWith("{\\*\\footnote \\chftn"));
            QCOMPARE(mark.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);
            // Every kept group is the file's own bytes.
            for (const QByteArray& group :
                 kept + QByteArrayList{
                            math, mark.charFormat().property(RichText::FootnoteRtf).toByteArray()})
                QVERIFY(original.contains(group));
        }
        QCOMPARE(describeDocument(second), describeDocument(first));
    }

    void header()
    {
        QTextDocument doc;
        // The inserted text has no font of its own, so the document's default font is what has to
        // appear as f0.
        doc.setDefaultFont(QFont("Times New Roman", 12));
        QTextCursor(&doc).insertText("Текст");
        const QByteArray written = RtfWriter::write(doc);
        QVERIFY(written.startsWith("{\\rtf1\\ansi\\ansicpg1251\\deff0"));
        QVERIFY(written.contains("{\\f0\\fnil\\fcharset204 Times New Roman;}"));
        // The five letters of "Текст" as code page 1251 bytes, matching the \ansicpg1251 in the
        // header.
        QVERIFY(written.contains("\\'d2\\'e5\\'ea\\'f1\\'f2"));
        QVERIFY(written.trimmed().endsWith('}'));
    }

    // Documents the editor makes hold things no RTF file gave them: a picture
    // known only as an image, text typed in any script.
    void editorDocument()
    {
        QTextDocument doc;
        QImage image(8, 5, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        // The picture is known to the document only under this name, and the image format below
        // refers to it by the same name. No original bytes are attached, so the writer has to
        // encode the image itself.
        doc.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:drawn"), image);
        QTextCursor cursor(&doc);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        // Mixes characters outside code page 1251 with a backslash and braces, which are RTF
        // syntax and must be escaped to return as text.
        cursor.insertText("Ω ≈ 😊 \\ {x}", bold);
        QTextImageFormat picture;
        picture.setName("varnoq-pic:drawn");
        // The height is left unset on purpose: for the 8x5 image a width of 16 must give 5 * 16 /
        // 8 = 10.
        picture.setWidth(16);
        cursor.insertImage(picture);
        cursor.insertBlock();
        cursor.insertText("Вторая строка");

        QTextDocument read;
        RtfReader::read(RtfWriter::write(doc), read);
        QCOMPARE(read.toPlainText(), doc.toPlainText());
        QCOMPARE(read.begin().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));

        QTextImageFormat back;
        // The picture was inserted before the second block began, so searching the fragments of
        // the first block is enough.
        for (auto it = read.begin().begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                back = it.fragment().charFormat().toImageFormat();
        }
        QVERIFY(back.isValid());
        QCOMPARE(back.width(), 16.0);
        QCOMPARE(back.height(), 10.0); // the image's proportions
        QCOMPARE(back.intProperty(RichText::OriginalPictureKind), int(RichText::PictureKind::Png));
        const QImage decoded =
            QImage::fromData(back.property(RichText::OriginalPictureData).toByteArray());
        // The display size changes only the format: the stored PNG keeps its 8x5 pixels, and being
        // lossless it also keeps the exact blue.
        QCOMPARE(decoded.size(), image.size());
        QCOMPARE(decoded.pixelColor(2, 2), QColor(Qt::blue));
    }

    void damagedObjectFallsBackToItsPicture()
    {
        QTextDocument doc;
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::green);
        doc.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:obj"), image);
        QTextImageFormat format;
        format.setName("varnoq-pic:obj");
        // Both groups are left open. Written out as it stands, this property would swallow the
        // closing braces of the document, so the writer must use the image resource instead.
        format.setProperty(RichText::ObjectRtf, QByteArray("{\\object{\\*\\objdata 01"));
        QTextCursor(&doc).insertImage(format);

        const QByteArray written = RtfWriter::write(doc);
        QVERIFY(!written.contains("\\object"));
        QTextDocument read;
        RtfReader::read(written, read);
        // Exactly one object character: the picture came through, with no leftover text from the
        // damaged object.
        QCOMPARE(read.toPlainText(), QString(QChar::ObjectReplacementCharacter));
    }
};

// The application object must exist before the tests run, because fonts and text documents depend
// on it. The result of qExec() becomes the exit code, so it is zero only when no test failed.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestRtfWriter test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestRtfWriter.moc"
