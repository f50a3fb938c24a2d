// The question editor's rules without a window: the formatting target, the
// toolbar state, numbering, the page marker, the caret panel, the symbol
// table and the picture insert.
#include "base/AppFolders.h"
#include "base/Errors.h"
#include "editor/EditorState.h"
#include "editor/Inserts.h"
#include "editor/Numbering.h"
#include "richtext/CurrText.h"
#include "richtext/DocumentFile.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfWriter.h"
#include "support/DocumentProbes.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// A caret in the document: at `pos`, or selecting [pos, end) when end >= 0.
QTextCursor caretAt(QTextDocument& doc, int pos, int end = -1)
{
    // setPosition moves both anchor and position, so the cursor starts with nothing selected. The
    // second call keeps the anchor at `pos`, which makes `end` the moving side of the selection.
    QTextCursor c(&doc);
    c.setPosition(pos);
    if (end >= 0)
        c.setPosition(end, QTextCursor::KeepAnchor);
    return c;
}

// Format of the character at index `pos`. A QTextCursor without a selection reports the format of
// the character before it, hence the caret goes to pos + 1: for index 5 it stands at 6.
QTextCharFormat charAt(QTextDocument& doc, int pos)
{
    return caretAt(doc, pos + 1).charFormat();
}

// Sets the weight and nothing else, so merging it leaves face, size and colour as they were.
// Switching off writes Normal explicitly, because a merge cannot take a property away by omitting
// it.
QTextCharFormat boldChange(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    return f;
}

// Counts image fragments over all blocks. Qt joins neighbouring characters of identical format
// into one fragment, so two equal pictures side by side would count once; the documents tested
// here hold a single picture.
int imageCount(const QTextDocument& doc)
{
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return n;
}

} // namespace

// Qt Test runs the private slots in order, between initTestCase and cleanupTestCase, and calls a
// slot once per row of its `_data` partner. Two things outlive a single case: the clipboard text
// set at the start, and m_tmp, whose files later rows may overwrite and which is removed with the
// object.
class TestEditorCore : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;

private slots:
    // Runs before the other slots, so the inserts below happen with this text on the clipboard;
    // cleanupTestCase reads it back.
    void initTestCase()
    {
        // Every insert must leave the user's clipboard alone; the last case
        // checks that this text is still there.
        QGuiApplication::clipboard()->setText(QStringLiteral("скопировано пользователем"));
    }

    // `end` of -1 means a bare caret. `from` and `to` are the expected range, equal when no text
    // is to be formatted. The selection 1..6 cuts through two words and must come back as it is,
    // not widened to word borders.
    void target_data()
    {
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // "один два  три": два is 5..8.
        QTest::newRow("selection") << 1 << 6 << 1 << 6;
        // Position 6 has a letter of the word on both sides, which widens the range to the whole
        // word, 5..8.
        QTest::newRow("inside a word") << 6 << -1 << 5 << 8;
        // At 5 the word lies on the right side alone and a blank on the left; touching a word is
        // not being inside it, so the range stays empty.
        QTest::newRow("word start") << 5 << -1 << 5 << 5;
        QTest::newRow("word end") << 8 << -1 << 8 << 8;
        // The two blanks are characters 8 and 9, so position 9 has a blank on both sides and no
        // word to take.
        QTest::newRow("between blanks") << 9 << -1 << 9 << 9;
        // Position 12 is one letter short of the end of the text: "три" covers 10..13, and a
        // single letter to the right is enough to count as inside.
        QTest::newRow("one-letter gap") << 12 << -1 << 10 << 13;
    }
    // Compares start and end rather than anchor and position, so the direction in which the
    // returned cursor selects does not matter.
    void target()
    {
        QFETCH(int, pos);
        QFETCH(int, end);
        QFETCH(int, from);
        QFETCH(int, to);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("один два  три"));
        const QTextCursor t = CurrText::target(caretAt(doc, pos, end));
        QCOMPARE(t.selectionStart(), from);
        QCOMPARE(t.selectionEnd(), to);
    }

    // Bold with no selection covers the word at the caret and checks the
    // button; again clears it. At a word's end only the insertion point changes.
    void wordScopeBold()
    {
        // Letters of the middle word are 5, 6 and 7, with blanks at 4 and 8. The checks on both
        // blanks prove that the range does not spill over the word.
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("один два три"));
        QTextCursor caret = caretAt(doc, 6);
        // Works as a toggle: the state is read first and its opposite merged, so the same
        // statement sets bold here and clears it below.
        CurrText::merge(caret, boldChange(!EditorStates::of(caret).bold));
        for (int i = 5; i < 8; ++i)
            QVERIFY(charAt(doc, i).fontWeight() == QFont::Bold);
        QVERIFY(charAt(doc, 4).fontWeight() != QFont::Bold);
        QVERIFY(charAt(doc, 8).fontWeight() != QFont::Bold);
        QVERIFY(EditorStates::of(caret).bold);
        // Widening to the word must happen on a copy; the user's caret stays at 6 and selects
        // nothing new.
        QCOMPARE(caret.position(), 6);

        CurrText::merge(caret, boldChange(!EditorStates::of(caret).bold));
        QVERIFY(charAt(doc, 6).fontWeight() != QFont::Bold);
        QVERIFY(!EditorStates::of(caret).bold);

        // Position 12 is the end of the last word, where the target is empty. The merge then
        // changes the cursor's own format: letter 11 stays light while the state already reports
        // bold.
        QTextCursor atEnd = caretAt(doc, 12);
        CurrText::merge(atEnd, boldChange(true));
        QVERIFY(charAt(doc, 11).fontWeight() != QFont::Bold);
        QVERIFY(EditorStates::of(atEnd).bold);
        // insertText without a format uses the one held by the cursor, so the new letter at 12
        // shows whether the merge reached the insertion point.
        atEnd.insertText(QStringLiteral("ы"));
        QVERIFY(charAt(doc, 12).fontWeight() == QFont::Bold);
        QVERIFY(doc.isUndoRedoEnabled());
    }

    // Both effects are values of one property, the vertical alignment, so the second merge
    // overwrites the first and the two flags cannot be set together. The selection 1..2 is the
    // digit alone.
    void superscriptReplacesSubscript()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("x2"));
        QTextCursor caret = caretAt(doc, 1, 2);
        QTextCharFormat sub;
        sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        CurrText::merge(caret, sub);
        QVERIFY(EditorStates::of(caret).subscript);
        QTextCharFormat super;
        super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        CurrText::merge(caret, super);
        const EditorState s = EditorStates::of(caret);
        QVERIFY(s.superscript);
        QVERIFY(!s.subscript);
        // Only the effect: no size of its own.
        QVERIFY(!charAt(doc, 1).hasProperty(QTextFormat::FontPointSize));
    }

    // Enum values travel as int, so the columns need no metatype of their own. Justified matches
    // none of the three shown alignments and is expected as Unchanged.
    void alignmentShown_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("shown");
        QTest::newRow("left") << int(Qt::AlignLeft) << int(EditorState::Alignment::Left);
        QTest::newRow("centre") << int(Qt::AlignHCenter) << int(EditorState::Alignment::Centre);
        QTest::newRow("right") << int(Qt::AlignRight) << int(EditorState::Alignment::Right);
        QTest::newRow("justified") << int(Qt::AlignJustify)
                                   << int(EditorState::Alignment::Unchanged);
    }
    void alignmentShown()
    {
        QFETCH(int, alignment);
        QFETCH(int, shown);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("строка"));
        QTextCursor caret = caretAt(doc, 2);
        QTextBlockFormat f;
        f.setAlignment(Qt::Alignment(alignment));
        // With no selection the block format goes to the paragraph holding the caret, so position
        // 2 stands for the whole line.
        caret.mergeBlockFormat(f);
        QCOMPARE(int(EditorStates::of(caret).alignment), shown);
    }

    void stateValues()
    {
        QTextDocument doc;
        // A new document still has one empty block; having a block must not count as having text.
        QCOMPARE(EditorStates::of(caretAt(doc, 0)).hasText, false);
        doc.setPlainText(QStringLiteral("крупно мелко"));
        QTextCharFormat big;
        big.setFontPointSize(100);
        big.setFontFamilies({QStringLiteral("Arial")});
        // The large word takes 0..6 and the small one 7..12. The blank at 6 gets neither format,
        // and the carets used below, 3 and 9, lie well inside their words.
        caretAt(doc, 0, 6).mergeCharFormat(big);
        QTextCharFormat small;
        small.setFontPointSize(10.75);
        caretAt(doc, 7, 12).mergeCharFormat(small);

        const EditorState s = EditorStates::of(caretAt(doc, 3));
        QVERIFY(s.hasText);
        // The state carries a whole number for display: 100 pt is shown as 96, and 10.75 further
        // down as 10, not rounded up to 11.
        QCOMPARE(s.fontSize, 96);
        QCOMPARE(s.fontName, QStringLiteral("Arial"));
        // Reading the state must not write the displayed size back: the text keeps its 100 pt.
        QCOMPARE(charAt(doc, 3).fontPointSize(), 100.0);
        QCOMPARE(EditorStates::of(caretAt(doc, 9)).fontSize, 10);
    }

    // The window-text colour picked means automatic colour: no colour in the
    // file, and the box shows no colour of the text's own.
    void automaticColour()
    {
        // The whole word is selected throughout, so both merges and both state reads concern the
        // same four letters.
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("цвет"));
        QTextCursor all = caretAt(doc, 0, 4);
        QTextCharFormat red;
        red.setForeground(QColor(255, 0, 0));
        red.setBackground(QColor(255, 255, 0));
        CurrText::merge(all, red);
        EditorState s = EditorStates::of(all);
        QCOMPARE(s.textColor, QColor(255, 0, 0));
        QCOMPARE(s.backColor, QColor(255, 255, 0));
        QTextCharFormat automatic;
        // These two calls only prepare the format; the document changes at the merge. An empty
        // format would not do, as a Qt merge leaves properties it does not mention, here the red
        // and the yellow, in place.
        CurrText::setAutomaticColor(automatic);
        CurrText::clearHighlight(automatic);
        CurrText::merge(all, automatic);
        s = EditorStates::of(all);
        QVERIFY(!s.textColor.isValid());
        QVERIFY(!s.backColor.isValid());
        const QByteArray rtf = RtfWriter::write(doc);
        // In RTF, \cf1 and \highlight1 select the first entry of the colour table for text and
        // highlight. If either appeared, the colours would still be in the saved text.
        QVERIFY2(!rtf.contains("\\cf1") && !rtf.contains("\\highlight1"), rtf.constData());
    }

    // The blanks depend on the value, not on the printed width: two below 10, one from 10 to 99,
    // none from 100. So -1 gets two blanks and comes out one character longer than 9.
    // questionPrefix, used for tickets, differs: it puts two blanks before 10 and 100 as well.
    void autoNumberText_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("-1") << -1 << "  -1. ";
        QTest::newRow("0") << 0 << "  0. ";
        QTest::newRow("1") << 1 << "  1. ";
        QTest::newRow("9") << 9 << "  9. ";
        QTest::newRow("10") << 10 << " 10. ";
        QTest::newRow("99") << 99 << " 99. ";
        QTest::newRow("100") << 100 << "100. ";
        QTest::newRow("1000") << 1000 << "1000. ";
    }
    void autoNumberText()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(Numbering::autoNumberText(number), text);
    }

    // The number is the paragraph's index minus `startLine` plus 1. `replaced` is the count of old
    // prefix characters removed in front of the first letter, and `caretAfter` the position just
    // behind the new prefix, which is five characters long in these rows.
    void numberParagraph_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<int>("startLine");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("replaced");
        QTest::addColumn<int>("caretAfter");
        const QString three = QStringLiteral("Первый\nВторой\nТретий");
        QTest::newRow("on at the top") << three << 0 << 0
                                       << QStringList{"  1. Первый", "Второй", "Третий"} << 0 << 5;
        QTest::newRow("empty document") << QString() << 0 << 0 << QStringList{"  1. "} << 0 << 5;
        // Four characters and a break make each line five long, so the fifth starts at 20. With
        // startLine 4 its number is 4 - 4 + 1 = 1; "5) " gives 3 removed characters, and the caret
        // lands at 20 + 5 = 25.
        const QString numbered = QStringLiteral("1. А\n2. Б\n3. В\n4. Г\n5) Д\n6. Е");
        QTest::newRow("old number replaced")
            << numbered << 20 << 4
            << QStringList{"1. А", "2. Б", "3. В", "4. Г", "  1. Д", "6. Е"} << 3 << 25;
        // The second paragraph starts at 7. Having no letter, it is prefix throughout: both
        // characters of "7." go, the number is 1 - 0 + 1 = 2, and the caret ends at 7 + 5 = 12.
        QTest::newRow("prefix without a letter")
            << QStringLiteral("Вопрос\n7.") << 8 << 0 << QStringList{"Вопрос", "  2. "} << 2 << 12;
        QTest::newRow("Ё goes with the prefix")
            << QStringLiteral("Ёлка зелёная") << 0 << 0 << QStringList{"  1. лка зелёная"} << 1
            << 5;
        // The dash and the blank are dropped, 2 characters; the quotation mark already counts as
        // the start of the text and is kept.
        QTest::newRow("quote is a letter")
            << QStringLiteral("– \"Цитата\"") << 0 << 0 << QStringList{"  1. \"Цитата\""} << 2
            << 5;
    }
    // The return value is the number of characters removed, not the number written. The caret is
    // passed as the user's own cursor and is moved by the call.
    void numberParagraph()
    {
        QFETCH(QString, text);
        QFETCH(int, pos);
        QFETCH(int, startLine);
        QFETCH(QStringList, expected);
        QFETCH(int, replaced);
        QFETCH(int, caretAfter);
        QTextDocument doc;
        doc.setPlainText(text);
        QTextCursor caret = caretAt(doc, pos);
        QCOMPARE(Numbering::numberParagraph(caret, startLine), replaced);
        QCOMPARE(paragraphs(doc), expected);
        QCOMPARE(caret.position(), caretAfter);
        // One undo step puts the old text back.
        doc.undo();
        QCOMPARE(doc.toPlainText(), text);
    }

    // Enter at the end numbers the new line on; Enter in the middle of a line
    // numbers its second half in front of its first letter.
    void enterNumbers()
    {
        QTextDocument doc;
        QTextCursor caret(&doc);
        // Taken once, before any line is added. The start stays fixed while the caret moves down,
        // which is what makes the numbers grow.
        const int startLine = Numbering::paragraphIndex(caret);
        Numbering::numberParagraph(caret, startLine);
        // Paragraph 0 is numbered before the loop and each of the 99 passes adds one more, so the
        // last is paragraph 99 with number 100 and no text yet. The three checks sit where the
        // padding changes: 2, 10 and 100.
        for (int i = 1; i < 100; ++i) {
            caret.insertText(QStringLiteral("Вопрос"));
            caret.insertBlock();
            Numbering::numberParagraph(caret, startLine);
        }
        QCOMPARE(doc.findBlockByNumber(1).text(), QStringLiteral("  2. Вопрос"));
        QCOMPARE(doc.findBlockByNumber(9).text(), QStringLiteral(" 10. Вопрос"));
        QCOMPARE(doc.findBlockByNumber(99).text(), QStringLiteral("100. "));

        QTextDocument split;
        split.setPlainText(QStringLiteral("  1. Начало, 2) конец"));
        // The first half, "  1. Начало", fills 0 to 10, so the break goes in front of the comma at
        // 11. The new paragraph begins with ", 2) ", all of which is prefix and is replaced by its
        // own number, 1 - 0 + 1 = 2.
        QTextCursor mid = caretAt(split, 11);
        mid.insertBlock();
        Numbering::numberParagraph(mid, 0);
        QCOMPARE(paragraphs(split), (QStringList{"  1. Начало", "  2. конец"}));
    }

    // The number takes the formatting of the line it goes into.
    void numberFormatting()
    {
        // The text is inserted with an explicit format while the document default stays different,
        // so a number written without looking at the line would show.
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat f;
        f.setFontFamilies({QStringLiteral("Times New Roman")});
        f.setFontPointSize(14);
        c.insertText(QStringLiteral("Вопрос"), f);
        QTextCursor caret = caretAt(doc, 3);
        Numbering::numberParagraph(caret, 0);
        // The new prefix fills 0 to 4; its first and last characters are checked, one for the size
        // and one for the face.
        QCOMPARE(charAt(doc, 0).fontPointSize(), 14.0);
        QCOMPARE(charAt(doc, 4).fontFamilies().toStringList().value(0),
                 QStringLiteral("Times New Roman"));
    }

    void pageMarker_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden") << true;
        QTest::newRow("shown") << false;
    }
    // The caret stands between the blank and the second word. The marker gets a paragraph to
    // itself with an empty one on either side, and the caret waits in the centred empty paragraph
    // below it.
    void pageMarker()
    {
        QFETCH(bool, hidden);
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat f;
        f.setFontPointSize(12);
        f.setForeground(QColor(0, 0, 128));
        c.insertText(QStringLiteral("Перед После"), f);
        QTextCursor caret = caretAt(doc, 6);
        const QString line = AppFolders::pageMarkLine();
        Numbering::insertPageMarker(caret, line, hidden);
        QCOMPARE(paragraphs(doc), (QStringList{"Перед ", "", line, "", "После"}));
        QCOMPARE(caret.blockNumber(), 3);
        QCOMPARE(alignment(doc, 3), Qt::AlignHCenter);
        // Reads the fourth character of the marker line, which therefore has to be at least four
        // characters long. The marker is set at 6 pt in both rows; hiding changes its colour to
        // white, showing keeps the colour of the text.
        const QTextCharFormat marker = charAt(doc, doc.findBlockByNumber(2).position() + 3);
        QCOMPARE(marker.fontPointSize(), 6.0);
        QCOMPARE(marker.foreground().color(),
                 hidden ? QColor(255, 255, 255) : QColor(0, 0, 128));
        // The user's words keep their look, and so does what is typed next.
        QCOMPARE(charAt(doc, 2).fontPointSize(), 12.0);
        // The caret's paragraph is still empty, so the look of this word comes from the format
        // left in the cursor; the small or white marker format must not leak into it.
        caret.insertText(QStringLiteral("далее"));
        const QTextCharFormat typed = caretAt(doc, caret.position()).charFormat();
        QCOMPARE(typed.fontPointSize(), 12.0);
        QCOMPARE(typed.foreground().color(), QColor(0, 0, 128));
        // One step takes back the typed word, the second the entire marker with its paragraphs, so
        // the insertion has to be a single edit block.
        doc.undo();
        doc.undo();
        QCOMPARE(doc.toPlainText(), QStringLiteral("Перед После"));
    }

    // The first number is the paragraph, the second the column inside the displayed line, both
    // counted from 1. Paragraph 12, second displayed line, column 7 gives 13 and 8; wrapping never
    // raises the first number but restarts the second.
    void caretPosition_data()
    {
        QTest::addColumn<int>("paragraph");
        QTest::addColumn<int>("displayedLine");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("wrapped, second line") << 12 << 1 << 7 << "Строка:  13    Позиция:   8";
        QTest::newRow("first line") << 0 << 0 << 0 << "Строка:   1    Позиция:   1";
        QTest::newRow("third line") << 12 << 2 << 0 << "Строка:  13    Позиция:   1";
    }
    void caretPosition()
    {
        QFETCH(int, paragraph);
        QFETCH(int, displayedLine);
        QFETCH(int, column);
        QFETCH(QString, text);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        QStringList lines;
        for (int i = 0; i < 12; ++i)
            lines << QStringLiteral("строка %1").arg(i);
        // Splitting on an empty separator yields the single letters plus an empty piece at both
        // ends, which trimmed() removes after the join. The blanks between the letters give the
        // line places to wrap. Twelve short lines precede it, so its index is 12.
        lines << QString(60, QLatin1Char('w')).split(QString()).join(QLatin1Char(' ')).trimmed();
        doc.setPlainText(lines.join(QLatin1Char('\n')));
        doc.setTextWidth(200);
        const QTextBlock block = doc.findBlockByNumber(paragraph);
        // Qt lays a document out lazily. Asking for the rectangle forces the layout of this block;
        // without it lineCount() could still be 0 and lineAt() invalid.
        doc.documentLayout()->blockBoundingRect(block);
        // The rows use displayed lines up to index 2, so the long paragraph must really wrap into
        // three lines with the font at hand.
        QVERIFY(paragraph != 12 || block.layout()->lineCount() >= 3);
        // textStart() counts from the start of the block, so the block's own position is added to
        // get a document position.
        const int start = block.layout()->lineAt(displayedLine).textStart();
        QCOMPARE(EditorStates::caretPositionText(caretAt(doc, block.position() + start + column)),
                 text);
    }

    // The table starts at code 97, so a code's index is code - 97, and 159 entries reach code 255.
    // For 0xB1 the index is 177 - 97 = 80.
    void symbolTableCharacters()
    {
        const QString symbols = SymbolTable::characters(QStringLiteral("Symbol"), 2);
        QCOMPARE(symbols.size(), 159);
        QCOMPARE(symbols.at(0), QChar(0x03B1)); // alpha at code 97
        QCOMPARE(symbols.at(0xB1 - 97), QChar(0x00B1));
        // The same code 0xC0 in the same font gives Cyrillic А or Latin À depending on the last
        // argument, so the font name alone does not decide the character.
        QCOMPARE(SymbolTable::characters(QStringLiteral("Times New Roman"), 1).at(0xC0 - 97),
                 QChar(0x0410));
        QCOMPARE(SymbolTable::characters(QStringLiteral("Times New Roman"), 0).at(0xC0 - 97),
                 QChar(0x00C0));
        // The sum is 0x6A. For this font the code is not turned into a letter but placed in
        // Unicode's private use area, at 0xF000 + 0x6A.
        QCOMPARE(SymbolTable::character(0x4A + 97 - 97 + 0x20, QStringLiteral("Wingdings"), 2),
                 QChar(0xF06A));
    }

    // Alpha of the start settings replaces the selection, in Symbol 12 pt; a
    // saved file holds Symbol's own code, and reads back as alpha.
    void symbolInsert()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("угол x равен"));
        // Selects the x, which the sign has to replace. The blank at 4 is checked afterwards to
        // show that the Symbol face stays on the sign alone.
        QTextCursor caret = caretAt(doc, 5, 6);
        SymbolTable::insert(caret, 97, QStringLiteral("Symbol"), 2, 12);
        QCOMPARE(doc.toPlainText(), QString(QStringLiteral("угол ") + QChar(0x03B1) + " равен"));
        const QTextCharFormat f = charAt(doc, 5);
        QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Symbol"));
        QCOMPARE(f.fontPointSize(), 12.0);
        QVERIFY(charAt(doc, 4).fontFamilies().toStringList().value(0) != QStringLiteral("Symbol"));

        const QString path = m_tmp.filePath(QStringLiteral("symbol.rtf"));
        // The file is read first as raw bytes, to see what other programs will find, and then
        // through load, to see that the fallback letter does not come back beside or instead of
        // the sign.
        DocumentFile::save(doc, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        // \fcharset2 marks the font as a symbol font in RTF; readers rely on it to interpret its
        // codes.
        QVERIFY2(rtf.contains("\\fcharset2 Symbol;"), rtf.constData());
        // The letter, and Symbol's own code for a reader without \u.
        QVERIFY2(rtf.contains("\\u945 a"), rtf.constData());
        QTextDocument back;
        DocumentFile::load(back, path);
        QCOMPARE(back.toPlainText(), doc.toPlainText());

        // Removing the selected x and inserting the sign must form one undo step; otherwise this
        // single undo would leave the text without either.
        doc.undo();
        QCOMPARE(doc.toPlainText(), QStringLiteral("угол x равен"));
    }

    // What is typed after a sign goes on in the attributes the text had
    // before it (face, size, bold, colour), in plain and styled text and over
    // a selection, and a saved file reads back as the words typed.
    void typingAfterSymbol_data()
    {
        // An invalid QColor stands for a row without a colour of its own. With `selection` the
        // sign replaces the x; otherwise it goes in behind it.
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<bool>("selection");
        QTest::newRow("plain text") << false << QColor() << false;
        QTest::newRow("bold text") << true << QColor() << false;
        QTest::newRow("coloured text") << false << QColor(Qt::red) << false;
        QTest::newRow("over a bold selection") << true << QColor() << true;
    }
    void typingAfterSymbol()
    {
        QFETCH(bool, bold);
        QFETCH(QColor, color);
        QFETCH(bool, selection);
        QTextCharFormat text;
        text.setFontFamilies({QStringLiteral("Times New Roman")});
        text.setFontPointSize(14);
        if (bold)
            text.setFontWeight(QFont::Bold);
        if (color.isValid())
            text.setForeground(color);
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("угол x"), text);
        QTextCursor caret = selection ? caretAt(doc, 5, 6) : caretAt(doc, 6);
        SymbolTable::insert(caret, 97, QStringLiteral("Symbol"), 2, 12);
        // No format is given, so the words take whatever the cursor holds after the insert. If the
        // insert left its Symbol 12 pt format there, the loop below would find it.
        caret.insertText(QStringLiteral(" end"));
        const QString expected = (selection ? QStringLiteral("угол ") : QStringLiteral("угол x")) +
                                 QChar(0x03B1) + QStringLiteral(" end");
        QCOMPARE(doc.toPlainText(), expected);
        // Covers the last four characters, the blank included, since it is the first one typed
        // after the sign and the likeliest to inherit its face.
        for (int i = int(expected.size()) - 4; i < expected.size(); ++i) {
            const QTextCharFormat f = charAt(doc, i);
            QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Times New Roman"));
            QCOMPARE(f.fontPointSize(), 14.0);
            QCOMPARE(f.fontWeight() == QFont::Bold, bold);
            // Both sides are booleans: rows with a colour must stay red, and rows without one must
            // not turn red.
            QCOMPARE(f.foreground().color() == QColor(Qt::red), color.isValid());
        }

        QTextDocument back;
        DocumentFile::read(back, DocumentFile::encode(doc, QStringLiteral("a.rtf")),
                           QStringLiteral("a.rtf"));
        QCOMPARE(back.toPlainText(), expected);
        // A sign's font that was not closed in the file would run on into the following words, so
        // the last letter is checked after reading back.
        QCOMPARE(charAt(back, int(expected.size()) - 1).fontFamilies().toStringList().value(0),
                 QStringLiteral("Times New Roman"));
    }

    // LibreOffice reads a saved sign and the words typed after it as they
    // were typed: the letter α, not Symbol's private code, and " end", not
    // Greek.
    void libreOfficeReadsTheWords()
    {
        // Searches the PATH. A machine without the program skips the case instead of failing it.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTextDocument doc;
        QTextCursor caret(&doc);
        caret.insertText(QStringLiteral("угол "));
        SymbolTable::insert(caret, 97, QStringLiteral("Symbol"), 2, 12);
        caret.insertText(QStringLiteral(" end"));
        const QString path = m_tmp.filePath(QStringLiteral("lo.rtf"));
        DocumentFile::save(doc, path);
        QProcess lo;
        // --cat writes in the locale's encoding: under the C locale a root
        // shell has, every Russian letter would come out as '?'.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        lo.setProcessEnvironment(env);
        // A profile of its own inside the temporary folder keeps the run apart from the user's
        // settings and from an instance already running, which could otherwise take over the call.
        lo.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + m_tmp.filePath("lo"),
                           QStringLiteral("--headless"), QStringLiteral("--cat"), path});
        // Three minutes at most; a start that fails or a run that hangs gives false here. The
        // generous limit allows for the first start, which has to build the new profile.
        QVERIFY(lo.waitForFinished(180000));
        QString text = QString::fromUtf8(lo.readAllStandardOutput()).trimmed();
        // trimmed() does not treat a byte order mark as white space, so it is removed separately.
        text.remove(QChar(0xFEFF));
        QCOMPARE(text, QString(QStringLiteral("угол ") + QChar(0x03B1) + " end"));
    }

    // The caret put after a sign of the symbol table (clicked there, moved
    // there) types in the text's attributes again, with what was chosen at
    // the caret kept; among signs, after text, or after Symbol text the user
    // typed, nothing changes.
    void typingFormatAfterASign_data()
    {
        // The rows fix the order in which the face is looked for: the text before the signs, then
        // the text after them, then the paragraph's own format. In "угол ** x" the signs are
        // characters 5 and 6, so position 7 is behind both.
        QTest::addColumn<QString>("line"); // '*' a sign of the table, '~' Symbol text
        QTest::addColumn<int>("pos");
        QTest::addColumn<bool>("boldChosen");
        QTest::addColumn<QString>("face"); // empty: no change
        QTest::newRow("after a sign, text before")
            << "угол ** x" << 7 << false << "Times New Roman";
        QTest::newRow("bold chosen there") << "угол ** x" << 7 << true << "Times New Roman";
        QTest::newRow("between two signs") << "угол ** x" << 6 << false << "";
        QTest::newRow("after text") << "угол ** x" << 2 << false << "";
        // Nothing but the sign stands before the caret, so the text after it, set in Arial,
        // provides the face.
        QTest::newRow("sign first, text after") << "* угол" << 1 << false << "Arial";
        // With no text on either side the block's character format is what remains, and that is
        // Courier New.
        QTest::newRow("a sign alone") << "*" << 1 << false << "Courier New";
        QTest::newRow("line start") << "* угол" << 0 << false << "";
        // These letters look like signs, in the Symbol face, but were not put in by the table. The
        // face alone must therefore not trigger a change.
        QTest::newRow("Symbol text typed") << "угол ~~" << 7 << false << "";
    }
    void typingFormatAfterASign()
    {
        QFETCH(QString, line);
        QFETCH(int, pos);
        QFETCH(bool, boldChosen);
        QFETCH(QString, face);
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextCharFormat paragraph;
        paragraph.setFontFamilies({QStringLiteral("Courier New")});
        // Gives the paragraph a face that no text uses, so a result of Courier New can come from
        // here only.
        c.setBlockCharFormat(paragraph);
        QTextCharFormat before, after, symbolText;
        before.setFontFamilies({QStringLiteral("Times New Roman")});
        after.setFontFamilies({QStringLiteral("Arial")});
        symbolText.setFontFamilies({QStringLiteral("Symbol")});
        // Text ahead of the first sign and text behind it get different faces, which makes it
        // visible from which side typingFormat took its answer.
        bool seenSign = false;
        for (const QChar ch : line) {
            if (ch == QLatin1Char('*')) {
                SymbolTable::insert(c, 97, QStringLiteral("Symbol"), 2, 12);
                seenSign = true;
            } else {
                c.insertText(ch == QLatin1Char('~') ? QString(QChar(0x03B1)) : QString(ch),
                             ch == QLatin1Char('~') ? symbolText
                             : seenSign             ? after
                                                    : before);
            }
        }
        QTextCursor caret = caretAt(doc, pos);
        // Without a selection this changes the cursor's format and not the document, just as
        // pressing the button before typing would. typingFormat therefore has to look at the
        // cursor it is given, not just at the text.
        if (boldChosen)
            caret.mergeCharFormat(boldChange(true));
        // An empty optional means that the caret's format is to stay as it is; rows with an empty
        // face end after this check.
        const std::optional<QTextCharFormat> typing = SymbolTable::typingFormat(caret);
        QCOMPARE(typing.has_value(), !face.isEmpty());
        if (!typing)
            return;
        QCOMPARE(typing->fontFamilies().toStringList().value(0), face);
        QCOMPARE(typing->fontWeight() == QFont::Bold, boldChosen);
        // The format must drop this property as well as the face, or the letters typed with it
        // would be marked as signs of the table themselves.
        QVERIFY(!typing->hasProperty(SymbolTable::insertedSign));
    }

    // α from the symbol table in front of a line is a letter to numbering
    // (Symbol's code 97), and the number takes the face of the text, not
    // Symbol's.
    void numberingKeepsASign()
    {
        QTextCharFormat text;
        text.setFontFamilies({QStringLiteral("Times New Roman")});
        text.setFontPointSize(14);
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral(" угол"), text);
        // The text starts with a blank, so the sign inserted at 0 gives "α угол". The sign ends
        // the prefix at once, which is why 0 characters are removed.
        QTextCursor caret = caretAt(doc, 0);
        SymbolTable::insert(caret, 97, QStringLiteral("Symbol"), 2, 12);
        QCOMPARE(Numbering::numberParagraph(caret, 0), 0);
        QCOMPARE(doc.toPlainText(), QString(QStringLiteral("  1. ") + QChar(0x03B1) + " угол"));
        QCOMPARE(charAt(doc, 2).fontFamilies().toStringList().value(0),
                 QStringLiteral("Times New Roman"));
        QCOMPARE(charAt(doc, 2).fontPointSize(), 14.0);
        // The prefix moved the sign to index 5, where it still has its own face; index 2 above is
        // the digit.
        QCOMPARE(charAt(doc, 5).fontFamilies().toStringList().value(0), QStringLiteral("Symbol"));

        // Numbered again, the number is replaced and the sign stays.
        caret = caretAt(doc, 8);
        // A negative start raises the number: 0 - (-4) + 1 = 5. The five removed characters are
        // the old "  1. ", and the search stops at the sign again.
        QCOMPARE(Numbering::numberParagraph(caret, -4), 5);
        QCOMPARE(doc.toPlainText(), QString(QStringLiteral("  5. ") + QChar(0x03B1) + " угол"));
    }

    // A row holds either a bare format name, for which the test makes a picture, or the path of a
    // ready metafile. GIF and ICO are expected to be kept as PNG, while the other formats keep a
    // kind of their own.
    void pictureInsert_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("kind");
        for (const char* format : {"png", "jpg", "bmp", "gif", "ico"}) {
            const int kind = qstrcmp(format, "png") == 0   ? int(RichText::PictureKind::Png)
                             : qstrcmp(format, "jpg") == 0 ? int(RichText::PictureKind::Jpeg)
                             : qstrcmp(format, "bmp") == 0 ? int(RichText::PictureKind::Dib)
                                                           : int(RichText::PictureKind::Png);
            QTest::newRow(format) << QString::fromLatin1(format) << kind;
        }
        QTest::newRow("wmf") << QStringLiteral(VARNOQ_TEST_DATA "/metafile/formula-pi.wmf")
                             << int(RichText::PictureKind::Wmf);
        QTest::newRow("emf") << QStringLiteral(VARNOQ_TEST_DATA "/metafile/package-icon.emf")
                             << int(RichText::PictureKind::Emf);
    }
    void pictureInsert()
    {
        QFETCH(QString, file);
        QFETCH(int, kind);
        QString path = file;
        // A slash tells a path from a bare format name.
        if (!file.contains(QLatin1Char('/'))) {
            path = m_tmp.filePath(QStringLiteral("picture.") + file);
            QImage image(24, 16, QImage::Format_RGB32);
            image.fill(QColor(200, 30, 30));
            if (file == QLatin1String("gif")) {
                // Qt reads GIF but does not write it: the smallest GIF there is.
                static const char gif[] = "GIF89a\x01\0\x01\0\x80\0\0\xff\0\0\0\0\0!\xf9\x04"
                                          "\x01\0\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02D\x01\0;";
                QFile out(path);
                QVERIFY(out.open(QIODevice::WriteOnly));
                // The data contains zero bytes, so its length comes from the array; the 1 taken
                // off is the terminator of the literal. `out` closes at the end of this block, so
                // the bytes are on disk before the insert reads them.
                out.write(gif, sizeof gif - 1);
            } else {
                // The format follows from the file extension; a format that Qt cannot write here
                // fails the check.
                QVERIFY(image.save(path));
            }
        }
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("до после"));
        // Selects the blank between the words, so the picture must replace it: the text afterwards
        // has a single object character where the blank was.
        QTextCursor caret = caretAt(doc, 2, 3);
        PictureInsert::insertFromFile(caret, path);
        QCOMPARE(imageCount(doc), 1);
        QCOMPARE(doc.toPlainText(), QString(QStringLiteral("до") + QChar::ObjectReplacementCharacter +
                                            QStringLiteral("после")));
        const QTextCharFormat f = charAt(doc, 2);
        // The format records which kind of picture data is behind the image, and the placeholder
        // flag must be off, meaning that the picture itself was taken in.
        QCOMPARE(f.intProperty(RichText::OriginalPictureKind), kind);
        QVERIFY(!f.property(RichText::PicturePlaceholder).toBool());
        // The generated image is 24 by 16, and the size must arrive unscaled. For the remaining
        // formats the size is left unchecked.
        if (file == QLatin1String("png") || file == QLatin1String("bmp"))
            QCOMPARE(QSizeF(f.toImageFormat().width(), f.toImageFormat().height()),
                     QSizeF(24, 16));

        // Saved and read back, the picture is still there.
        const QString rtf = m_tmp.filePath(QStringLiteral("with-picture.vop"));
        DocumentFile::save(doc, rtf);
        QTextDocument back;
        DocumentFile::load(back, rtf);
        QCOMPARE(imageCount(back), 1);
        // One undo removes the picture and restores the selected blank. Saving in between must not
        // disturb the undo history.
        doc.undo();
        QCOMPARE(doc.toPlainText(), QStringLiteral("до после"));
    }

    // The rows with zero bytes pass their length explicitly, since a C string would end at the
    // first zero. The PNG has 8 bytes of signature, 4 of length and 4 of chunk name, 16 in all,
    // and stops before its header data; the metafile stops after 6 bytes.
    void pictureUnreadable_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("text") << QByteArray("это не рисунок");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
        QTest::newRow("wmf header only") << QByteArray("\x01\0\x09\0\0\x03", 6);
    }
    void pictureUnreadable()
    {
        QFETCH(QByteArray, bytes);
        const QString path = m_tmp.filePath(QStringLiteral("bad.png"));
        QFile f(path);
        // The same name serves all rows, so what an earlier row wrote has to be cut off first.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Closing flushes the bytes; the insert opens the file by its path and would otherwise
        // find it empty or incomplete.
        f.close();
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("текст"));
        QTextCursor caret = caretAt(doc, 2);
        // A try block is used because the message is examined too. If nothing is thrown, QFAIL
        // ends the case.
        try {
            PictureInsert::insertFromFile(caret, path);
            QFAIL("no error");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("рисунок")), qPrintable(e.message()));
        }
        QCOMPARE(doc.toPlainText(), QStringLiteral("текст"));
        // setPlainText clears the undo history, so a step available here could only come from the
        // failed insert. The picture must be decoded before the document is touched.
        QVERIFY(!doc.isUndoAvailable());

        QTextCursor again = caretAt(doc, 2);
        // A file that does not exist must give the same error type as one that cannot be decoded,
        // so callers can handle both in one place.
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 PictureInsert::insertFromFile(again, m_tmp.filePath("none.bmp")));
    }

    // Runs after the last case, so one comparison covers the symbol, page marker and picture
    // inserts of the whole run.
    void cleanupTestCase()
    {
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("скопировано пользователем"));
    }
};

// Starts the tests with a GUI application object, which the clipboard, the fonts and the text
// layout used above require.
QTEST_MAIN(TestEditorCore)
#include "TestEditorCore.moc"
