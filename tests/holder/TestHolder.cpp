/*
 * Checks the Holder functions, which treat a QTextDocument as a list of lines and address it by
 * character positions, with a picture and a paragraph break taking one position each. Documents
 * are built with a cursor or by RtfReader, passed to Holder, and then compared by paragraph texts,
 * alignments and character formats. The position arithmetic comes first, since the copying tests
 * take their ranges from line starts and lengths. Copying is tried from plain text with a picture
 * up to footnotes and nested tables, and one copy is also written to RTF and read again. The last
 * tests change whole documents, paragraph settings and single lines.
 */
#include "richtext/Holder.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"
#include "support/DocumentProbes.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Returns a format that sets nothing but the given flags, so the text it is used for takes its
// font and colour from the document.
QTextCharFormat styled(Holder::Styles styles)
{
    QTextCharFormat format;
    Holder::applyStyles(format, styles);
    return format;
}

// A line "x" + picture + "y" in bold; the picture is a document resource and
// carries an object's verbatim data, as the reader leaves an embedded formula.
void insertPictureLine(QTextCursor& cursor)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    // The image is registered under the same URL that serves as the picture's name below; this is
    // how the document finds the pixels for the one character in the text.
    cursor.document()->addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:abc"), image);
    cursor.insertText("x", styled(Holder::Bold));
    QTextImageFormat picture;
    picture.setName("varnoq-pic:abc");
    picture.setProperty(RichText::ObjectRtf, QByteArray("{\\object eq}"));
    cursor.insertImage(picture);
    cursor.insertText("y", styled(Holder::Bold));
}

} // namespace

class TestHolder : public QObject
{
    Q_OBJECT

private slots:
    // A final break closes a line and does not count as opening another, yet the place after it
    // still has a start. For "ab\ncde\n" the count is 2 while the starts are 0, 3 and 7, the last
    // one being the end of the text.
    void lineModel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("starts");

        QTest::newRow("empty") << "" << 0 << QList<int>{0};
        QTest::newRow("no final break") << "ab\ncde" << 2 << QList<int>{0, 3};
        QTest::newRow("final break") << "ab\ncde\n" << 2 << QList<int>{0, 3, 7};
        QTest::newRow("two final breaks") << "ab\ncde\n\n" << 3 << QList<int>{0, 3, 7, 8};
        QTest::newRow("empty line between") << "ab\n\ncde" << 3 << QList<int>{0, 3, 4};
        QTest::newRow("only a break") << "\n" << 1 << QList<int>{0, 1};
    }
    void lineModel()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QList<int>, starts);
        QTextDocument doc;
        doc.setPlainText(text);
        QCOMPARE(Holder::lineCount(doc), count);
        const QStringList lines = text.split('\n');
        // The loop runs over the starts and not over the count, so the empty place after a final
        // break is checked as well. line() must give the same start and text as the two separate
        // calls.
        for (int i = 0; i < starts.size(); ++i) {
            QCOMPARE(Holder::lineStart(doc, i), starts[i]);
            QCOMPARE(Holder::lineText(doc, i), lines.value(i));
            QCOMPARE(Holder::line(doc, i).start, starts[i]);
            QCOMPARE(Holder::line(doc, i).text, lines.value(i));
        }
        // A line number past the end is allowed: it reads as empty text and starts at the end of
        // the document, so callers need no range check of their own.
        QCOMPARE(Holder::lineText(doc, count + 5), QString());
        QCOMPARE(Holder::lineStart(doc, count + 5), Holder::textEnd(doc));
    }

    void pictureCountsOnePosition()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        cursor.insertText("1. ");
        insertPictureLine(cursor);
        cursor.insertText("\nnext");
        // The first line is three characters of number, then x, the picture and y, which makes
        // six. The break sits at position 6 and the next line starts at 7.
        QCOMPARE(Holder::lineCount(doc), 2);
        QCOMPARE(Holder::lineText(doc, 0), QString("1. x\uFFFCy"));
        QCOMPARE(Holder::lineLength(doc, 0), 6);
        QCOMPARE(Holder::lineStart(doc, 1), 7);
        // The ends are given in reverse and still mean the range from 3 to 7. Unlike lineText(),
        // the result includes the break.
        QCOMPARE(Holder::rangeText(doc, 7, 3), QString("x\uFFFCy\n"));
    }

    void longLineIsReadCut()
    {
        QTextDocument doc;
        doc.setPlainText(QString(5000, 'a') + "\nb");
        // Just the text read is limited; length and start stay exact. Positions in a long line
        // must therefore be worked out from lineLength(), not from the size of the text.
        QCOMPARE(Holder::lineText(doc, 0).size(), Holder::maxLineLength);
        QCOMPARE(Holder::lineLength(doc, 0), 5000);
        QCOMPARE(Holder::lineStart(doc, 1), 5001);
    }

    // The copy must carry the picture's image (a fragment of a document does
    // not), the object's kept data and the character formats, and must leave
    // the target paragraph whole.
    void copyRangeCarriesPicturesAndFormats()
    {
        QTextDocument source;
        QTextCursor s(&source);
        s.insertText("1. ");
        insertPictureLine(s);
        s.insertText(" tail", styled(Holder::Italic));

        QTextDocument target;
        QTextCursor t(&target);
        t.insertText("[]");
        t.setPosition(1);
        // The range is again given backwards: characters 3 to 6 of the source are x, the picture,
        // y and the blank that begins the italic tail. Four characters go in at position 1, so the
        // cursor ends at 5, before the closing bracket.
        Holder::copyRange(source, 7, 3, t);
        QCOMPARE(t.position(), 5);
        QCOMPARE(paragraphs(target), QStringList{"[x\uFFFCy ]"});

        QVERIFY(target.resource(QTextDocument::ImageResource, QUrl("varnoq-pic:abc")).isValid());
        QTextCursor at(&target);
        at.setPosition(3); // after the picture
        const QTextImageFormat picture = at.charFormat().toImageFormat();
        QVERIFY(picture.isValid());
        QCOMPARE(picture.name(), QString("varnoq-pic:abc"));
        QCOMPARE(picture.property(RichText::ObjectRtf).toByteArray(), QByteArray("{\\object eq}"));
        // The characters on both sides of the picture are checked separately, since the bold text
        // and the italic blank must keep their own flags after the copy.
        at.setPosition(2);
        QCOMPARE(Holder::stylesOf(at.charFormat()), Holder::Bold);
        at.setPosition(5);
        QCOMPARE(Holder::stylesOf(at.charFormat()), Holder::Italic);
        at.setPosition(6); // the target's own ']'

        QCOMPARE(Holder::stylesOf(at.charFormat()), 0);
    }

    // A question copied from a file into the tickets brings its footnote and
    // its formula, and saving the tickets writes both.
    void copiedQuestionCarriesNoteAndFormula()
    {
        const QByteArray note = "{\\*\\footnote \\chftn\\pard\\plain Note text}";
        const QByteArray formula = "{\\mmath {\\*\\moMath {\\mr x}}}";
        QTextDocument question;
        RtfReader::read("{\\rtf1\\ansi{\\header \\pard head\\par}\\pard first\\par\\pard "
                        "Q{\\super\\chftn}" +
                            note + " is " + formula + "\\par}",
                        question);
        // The reader turns the footnote reference into the visible mark 1 and the formula into one
        // object character. The break after the question leaves an empty last paragraph.
        QCOMPARE(paragraphs(question), (QStringList{"first", "Q1 is \uFFFC", ""}));

        QTextDocument tickets;
        QTextCursor t(&tickets);
        t.insertText("Ticket 1: ");
        const int line = 1;
        // The range stops before the question's break, so the text joins the ticket's line and no
        // paragraph is added.
        Holder::copyRange(question, Holder::lineStart(question, line),
                          Holder::lineStart(question, line) + Holder::lineLength(question, line),
                          t);
        QCOMPARE(paragraphs(tickets), QStringList{"Ticket 1: Q1 is \uFFFC"});
        QTextCursor at(&tickets);
        at.setPosition(12); // after the mark
        // The note travels as a property of its mark, in exactly the bytes that were read. The
        // ticket's prefix takes ten characters, so Q is character 10 and the mark is character 11.
        QCOMPARE(at.charFormat().property(RichText::FootnoteRtf).toByteArray(), note);
        QCOMPARE(at.charFormat().verticalAlignment(), QTextCharFormat::AlignSuperScript);

        // The reference must come directly before its note in the written text. On failure the
        // whole RTF is printed, as a bare false would not show what was written instead.
        const QByteArray written = RtfWriter::write(tickets);
        QVERIFY2(written.contains("\\chftn" + note), written.constData());
        QVERIFY(written.contains(formula));
        // The question file's header stays with the question file.
        QVERIFY(!written.contains("\\header"));
        QTextDocument again;
        RtfReader::read(written, again);
        QCOMPARE(paragraphs(again), QStringList{"Ticket 1: Q1 is \uFFFC"});
    }

    // A copied break ends the target paragraph with the source paragraph's
    // settings; the last copied line joins the paragraph at the cursor, which
    // keeps its own.
    void copyRangeParagraphs()
    {
        QTextDocument source;
        QTextCursor s(&source);
        s.insertText("head");
        // A new block starts with the settings of the one before it, so the three paragraphs are
        // aligned one by one to tell them apart after the copy.
        Holder::setAlignment(s, Qt::AlignRight);
        s.insertBlock();
        s.insertText("mid");
        Holder::setAlignment(s, Qt::AlignHCenter);
        s.insertBlock();
        s.insertText("last");
        Holder::setAlignment(s, Qt::AlignLeft);

        QTextDocument target;
        QTextCursor t(&target);
        t.insertText("before");
        t.insertBlock();
        Holder::setAlignment(t, Qt::AlignJustify);
        Holder::copyRange(source, 0, Holder::textEnd(source), t);
        QCOMPARE(paragraphs(target), (QStringList{"before", "head", "mid", "last"}));
        // Head and mid were copied with their breaks and bring right and centred alignment along.
        // Last came without a break, so it takes the justified alignment of the paragraph that
        // held the cursor.
        QCOMPARE(alignment(target, 1), Qt::AlignRight);
        QCOMPARE(alignment(target, 2), Qt::AlignHCenter);
        QCOMPARE(alignment(target, 3), Qt::AlignJustify);

        // Starting at a break: the cursor's paragraph ends there.
        QTextDocument second;
        QTextCursor c(&second);
        Holder::setAlignment(c, Qt::AlignJustify);
        Holder::copyRange(source, Holder::lineStart(source, 1) - 1, Holder::textEnd(source), c);
        QCOMPARE(paragraphs(second), (QStringList{"", "mid", "last"}));
        QCOMPARE(alignment(second, 0), Qt::AlignRight);
        QCOMPARE(alignment(second, 2), Qt::AlignJustify);
    }

    // A table row is one line: counted, read and copied as one, its cells
    // separated by tabs, a cell's paragraphs by blanks.
    void tableRowIsOneLine()
    {
        QTextDocument doc;
        RtfReader::read("{\\rtf1 q1\\par\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\par b\\cell"
                        " c\\cell\\row\\trowd\\cellx1000\\cellx2000\\pard\\intbl d\\cell e\\cell"
                        "\\row\\pard q4\\par}",
                        doc);
        // Four lines are q1, the two rows and q4; the empty paragraph after the final break is not
        // counted.
        QCOMPARE(Holder::lineCount(doc), 4);
        QCOMPARE(Holder::lineText(doc, 1), QString("a b\tc"));
        QCOMPARE(Holder::lineText(doc, 2), QString("d\te"));
        QCOMPARE(Holder::lineText(doc, 3), QString("q4"));
        QCOMPARE(Holder::findLastLine("d\t", doc), 2);
        // The separators shown in a row's text must match document positions one for one, or an
        // offset found in the text would point to the wrong place. The first row is five long: a,
        // blank, b, tab, c.
        for (int line = 0; line < 4; ++line)
            QCOMPARE(Holder::lineLength(doc, line), int(Holder::lineText(doc, line).size()));

        QTextDocument target;
        QTextCursor t(&target);
        t.insertText("1. ");
        const int row = Holder::lineStart(doc, 1);
        // The end is the row's start plus its length, which leaves out the break after the row, so
        // the text continues the numbered paragraph. The row arrives as plain text with a tab, not
        // as a table.
        Holder::copyRange(doc, row, row + Holder::lineLength(doc, 1), t);
        QCOMPARE(paragraphs(target), QStringList{"1. a b\tc"});
        // Two lines copied: the rows stay two paragraphs.
        QTextDocument two;
        QTextCursor w(&two);
        Holder::copyRange(doc, row, Holder::lineStart(doc, 2) + Holder::lineLength(doc, 2), w);
        QCOMPARE(paragraphs(two), (QStringList{"a b\tc", "d\te"}));
    }

    // A question that is a row holding a nested table: the row is one line,
    // and copied into a ticket the nested table stays a table, the row's
    // text around it.
    void nestedTableIsCopiedAsATable()
    {
        QTextDocument doc;
        RtfReader::read(
            "{\\rtf1 q1\\par\\trowd\\cellx3000\\cellx6000\\pard\\intbl 1. x\\cell y\\par"
            "\\pard\\intbl\\itap2 n1\\nestcell n2\\nestcell{\\*\\nesttableprops\\trowd"
            "\\cellx1000\\cellx2000\\nestrow}{\\nonesttables\\par}\\pard\\intbl z\\cell"
            "\\row\\pard q3\\par}",
            doc);
        QCOMPARE(Holder::lineCount(doc), 3);
        // The nested cells are read into the same line: a tab divides n1 from n2, and blanks set
        // the nested table off from the y before it and the z after it.
        QCOMPARE(Holder::lineText(doc, 1), QString("1. x\ty n1\tn2 z"));
        QTextDocument target;
        QTextCursor t(&target);
        t.insertText("1. ");
        const int row = Holder::lineStart(doc, 1);
        // Three positions are skipped because the target already has its own number in front.
        Holder::copyRange(doc, row + 3, row + Holder::lineLength(doc, 1), t);
        t.insertText(" end");
        // The nested table must be the one frame in the target: the outer row is flattened to text
        // with a tab, and a second frame would mean that it had been rebuilt as well.
        const QList<QTextFrame*> frames = target.rootFrame()->childFrames();
        QCOMPARE(frames.size(), 1);
        const auto* table = qobject_cast<QTextTable*>(frames.front());
        QVERIFY(table);
        QCOMPARE(table->rows(), 1);
        QCOMPARE(table->columns(), 2);
        QCOMPARE(target.findBlock(table->cellAt(0, 1).firstPosition()).text(), QString("n2"));
        QCOMPARE(target.firstBlock().text(), QString("1. x\ty "));
        // The text inserted after the copy lands behind z, which shows that the cursor was left
        // after the table and not in one of its cells.
        QCOMPARE(target.lastBlock().text(), QString("z end"));
    }

    void selectAllFormatting()
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("plain ");
        c.insertText("under", styled(Holder::Underline | Holder::Italic));
        c.insertText("\nbold", styled(Holder::Bold | Holder::StrikeOut));
        Holder::setFontSize(doc, 14);
        Holder::setFontName(doc, "Liberation Serif");
        Holder::setTextColor(doc, Holder::colorFromBgr(0x0000FF));
        // The three positions fall into the three differently formatted runs: the p of plain, the
        // n of under and the b of bold, each being the character before the cursor.
        for (int pos : {1, 8, 13}) {
            c.setPosition(pos);
            QCOMPARE(c.charFormat().fontPointSize(), 14.0);
            QCOMPARE(c.charFormat().fontFamilies().toStringList(), QStringList{"Liberation Serif"});
            QCOMPARE(c.charFormat().foreground().color(), QColor(255, 0, 0));
        }
        // The flags reported for the document are those of its first character. That one is plain,
        // so the result is 0 although later text is italic, underlined or struck out; adding bold
        // and writing the set back clears those flags.
        QCOMPARE(Holder::styles(doc), 0);
        // Written as one set: the first character's flags go to every character.
        Holder::setStyles(doc, Holder::styles(doc) | Holder::Bold);
        for (int pos : {1, 8, 13}) {
            c.setPosition(pos);
            QCOMPARE(Holder::stylesOf(c.charFormat()), Holder::Bold);
        }
        // The lowest byte is red: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
        QCOMPARE(Holder::colorFromBgr(0x00336699), QColor(0x99, 0x66, 0x33));
    }

    void paragraphValues()
    {
        QTextDocument doc;
        doc.setPlainText("one\ntwo");
        QTextCursor all(&doc);
        all.select(QTextCursor::Document);
        // The offset of the following lines is measured from the first line. With 5 and 15 the
        // left margin becomes 20 and the text indent -15, so the first line begins at 5 and the
        // others at 20.
        Holder::setParagraphValues(all, {5, 15, 7, 1, 2, 3});
        const QTextBlockFormat f = doc.lastBlock().blockFormat();
        // Lengths are kept in document units, 4/3 of a point.
        QCOMPARE(f.leftMargin() + f.textIndent(), 5 * 4 / 3.0);
        QCOMPARE(f.leftMargin(), 20 * 4 / 3.0);
        QCOMPARE(f.rightMargin(), 7 * 4 / 3.0);
        QCOMPARE(f.topMargin(), 4 / 3.0);
        QCOMPARE(f.bottomMargin(), 8 / 3.0);
        // The line spacing of 3 has no effect here because the first paragraph has no exact rule;
        // it reads back as 0 below.
        QCOMPARE(f.lineHeightType(), int(QTextBlockFormat::SingleHeight));
        const Holder::ParagraphValues back = Holder::paragraphValues(QTextCursor(doc.lastBlock()));
        QCOMPARE(back.firstIndent, 5);
        QCOMPARE(back.nextLinesOffset, 15);
        QCOMPARE(back.rightIndent, 7);
        QCOMPARE(back.lineSpacing, 0);

        // Under an exact spacing rule of the first paragraph the value is set.
        QTextBlockFormat exact;
        exact.setLineHeight(30, QTextBlockFormat::FixedHeight);
        // The exact rule is put on the first paragraph alone, yet the last one is checked below:
        // the rule found at the start of the selection decides for the whole of it. The 12 points
        // become 16 units.
        QTextCursor(doc.begin()).mergeBlockFormat(exact);
        Holder::setParagraphValues(all, {0, -4, 0, 0, 0, 12});
        QCOMPARE(doc.lastBlock().blockFormat().lineHeight(), 16.0);
        // A negative offset places the first line to the right of the others: -4 gives a text
        // indent of plus 4 points.
        QCOMPARE(doc.lastBlock().blockFormat().textIndent(), 4 * 4 / 3.0);
    }

    void appendInsertDelete()
    {
        QTextDocument doc;
        QTextCharFormat bold = styled(Holder::Bold);
        QTextCursor c = Holder::appendLine(doc, "A", bold); // into the empty last paragraph
        QCOMPARE(paragraphs(doc), (QStringList{"A", ""}));
        // The returned cursor stands in the new empty paragraph, after A and its break, so the
        // alignment set next applies there and not to A.
        QCOMPARE(c.position(), 2);
        Holder::setAlignment(c, Qt::AlignHCenter);
        Holder::appendLine(doc, "B", QTextCharFormat());
        QCOMPARE(paragraphs(doc), (QStringList{"A", "B", ""}));
        QCOMPARE(alignment(doc, 1), Qt::AlignHCenter); // the new paragraph follows the last
        QCOMPARE(alignment(doc, 2), Qt::AlignHCenter);

        QTextCursor end(&doc);
        end.movePosition(QTextCursor::End);
        end.insertText("C"); // a last paragraph with text: appending makes a new one
        // Appending an empty text after C adds one paragraph, not two.
        Holder::appendLine(doc, "", QTextCharFormat());
        QCOMPARE(paragraphs(doc), (QStringList{"A", "B", "C", ""}));

        // The new line takes its alignment from B, the line it pushes down, and not from A above
        // it.
        Holder::insertLine(doc, 1, "ins", bold);
        QCOMPARE(paragraphs(doc), (QStringList{"A", "ins", "B", "C", ""}));
        QCOMPARE(alignment(doc, 1), Qt::AlignHCenter);
        // A line number past the end is accepted, and the text goes in before the empty last
        // paragraph, which stays last.
        Holder::insertLine(doc, 9, "far", bold);
        QCOMPARE(paragraphs(doc), (QStringList{"A", "ins", "B", "C", "far", ""}));

        QTextCursor first(&doc);
        Holder::setAlignment(first, Qt::AlignRight);
        // The result is the position where the removed line began. The right alignment set just
        // before must go with that line and not pass to the one that moves up.
        QCOMPARE(Holder::deleteLine(doc, 0), 0);
        QCOMPARE(paragraphs(doc), (QStringList{"ins", "B", "C", "far", ""}));
        QCOMPARE(alignment(doc, 0), Qt::AlignHCenter); // the next line keeps its own
        // C starts at 6, after "ins" and B with a break each, and that is the position returned.
        QCOMPARE(Holder::deleteLine(doc, 2), 6);
        QCOMPARE(paragraphs(doc), (QStringList{"ins", "B", "far", ""}));
    }
};

// Provides main() with the application object that text layout and fonts need. The moc file is
// included below it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestHolder)
#include "TestHolder.moc"
