/*
 * Checks how questions are read from a file of numbered lines and copied into a ticket document.
 * The tests follow the order of the work: charStr counts the signs in front of a question,
 * questionRange and questionText turn that count into a stretch of the holder document, and
 * loadResToRed copies the stretch with its formatting to a cursor in another document. The
 * project's question format gets in by two routes, merged into the whole holder by resLoad or
 * returned by loadQuestions and merged on each copy, and both must give the same ticket. The
 * holder has to be loaded before a line is asked for, and the target cursor moves on with each
 * copy.
 */
#include "compiler/QuestionReader.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Starts from an empty format, so text inserted with styled(0) stands on its own. insertText
// without a format would take over the bold or underline of the text before it.
QTextCharFormat styled(Holder::Styles styles)
{
    QTextCharFormat format;
    Holder::applyStyles(format, styles);
    return format;
}

// charFormat() describes the character before the cursor, so position 6 reports on the character
// at index 5. Only at the start of a block that is not empty does it describe the character after
// the cursor. The positions in the tests below are chosen with this in mind.
Holder::Styles stylesAt(QTextDocument& doc, int position)
{
    QTextCursor c(&doc);
    c.setPosition(position);
    return Holder::stylesOf(c.charFormat());
}

// WriteOnly empties a file that is already there. The file is closed when the local object goes
// out of scope, so the bytes are on disk before the caller has it read. A failed open is recorded
// against the running test and the write is skipped.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// Qt Test calls a slot named like a test with _data added first and then runs the test once for
// each row. A name given to QFETCH must match a column of that table, and its type must match too.
class TestQuestionReader : public QObject
{
    Q_OBJECT

private slots:
    // The number is how many characters stand before the first one that may begin a question. "
    // 1. Слово" gives 5: two blanks, the digit, the full stop and one more blank. Where nothing in
    // the text can begin a question the count is the whole length, as in "123" with 3.
    void charStr_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("prefix");
        QTest::newRow("blanks, number, full stop") << "  1. Слово" << 5;
        QTest::newRow("number and bracket") << "12) Слово" << 4;
        QTest::newRow("letter first") << "Слово" << 0;
        QTest::newRow("straight quote") << "\"Слово\"" << 0;
        // No digit can begin a question, whatever it means: four digits and a blank make 5, and
        // the year is lost from the question.
        QTest::newRow("year taken for numbering") << "2005 год" << 5;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("digits only") << "123" << 3;
        // Ё and ё lie outside the unbroken run from А to я, both in Unicode and in Windows-1251,
        // and they are counted as signs. Only that one letter goes, since the next one already
        // leads.
        QTest::newRow("capital Yo") << "Ёмкость" << 1;
        QTest::newRow("small yo") << "ёж" << 1;
        QTest::newRow("typographic quotes") << "«Слово»" << 1;
        QTest::newRow("dash and tab") << "—\tСлово" << 2;
        QTest::newRow("signs between Z and a lead") << "[x]" << 0;
        // This row and the next mark the edges of the Latin range: the grave accent comes directly
        // before a in ASCII and leads, the brace comes directly after z and does not.
        QTest::newRow("grave accent leads") << "`x" << 0;
        QTest::newRow("brace does not") << "{x" << 1;
        QTest::newRow("Greek is not in cp1251") << "αβ x" << 3;
        QTest::newRow("picture only") << "\uFFFC" << 1;
        QTest::newRow("Latin") << "- Q" << 2;
    }
    void charStr()
    {
        QFETCH(QString, text);
        QFETCH(int, prefix);
        QCOMPARE(QuestionReader::charStr(text), prefix);
    }

    // Line 1 of the holder (line 0 is there so that starts are not zero).
    void questionRange_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("pasted");

        // With cut set the text ends one character before the first closing bracket behind the
        // numbering, so the answer's letter goes along with its bracket. mid(3) drops "3. ", the
        // same three characters that charStr counts here.
        const QString choices = "3. Чему равно 2+3=? а) пять б)восемь";
        QTest::newRow("choices cut off") << choices << true << "Чему равно 2+3=? ";
        QTest::newRow("choices kept") << choices << false << choices.mid(3);
        // Any closing bracket counts, not only one after an answer letter: the one in f(x) takes
        // the x with it and leaves "Найти f(".
        QTest::newRow("bracket in the question") << "Найти f(x), если x > 0" << true << "Найти f(";
        QTest::newRow("no bracket, cut") << "4. Вопрос без выбора" << true << "Вопрос без выбора";
        // The number's own bracket is no answer mark.
        QTest::newRow("numbered with bracket, cut")
            << "1) Вопрос один а) да б) нет" << true << "Вопрос один ";
        QTest::newRow("numbered with bracket, no choices")
            << "1) Вопрос один" << true << "Вопрос один";
        QTest::newRow("numbered with bracket, kept")
            << "1) Вопрос один а) да" << false << "Вопрос один а) да";
        QTest::newRow("empty line") << "" << true << "";
        QTest::newRow("digits and full stop") << "12." << true << "";
        QTest::newRow("dashes") << "-----" << false << "";
        // Nothing here can lead, so the numbering takes all five characters and no bracket is left
        // to search for. The range must come out empty and not turned round.
        QTest::newRow("brackets without a lead") << "1) 2)" << true << "";
        QTest::newRow("Yo is cut off") << "Ёмкость конденсатора" << false << "мкость конденсатора";
        QTest::newRow("typographic quote is cut off")
            << "«Цитата» и всё" << false << "Цитата» и всё";
        QTest::newRow("straight quote stays") << "\"Цитата\" и всё" << false << "\"Цитата\" и всё";
        QTest::newRow("year") << "2005 год был" << false << "год был";
    }
    void questionRange()
    {
        QFETCH(QString, line);
        QFETCH(bool, cut);
        QFETCH(QString, pasted);
        QTextDocument holder;
        // "0. first" has 8 characters and the block break is one more, so the tested line begins
        // at position 9. A start given relative to the line instead of the document would show up
        // here.
        holder.setPlainText("0. first\n" + line + "\nlast");
        const QuestionReader::Range range = QuestionReader::questionRange(holder, 1, cut);
        QVERIFY(range.from <= range.to);
        QCOMPARE(QuestionReader::questionText(holder, 1, cut), pasted);
        // For an empty question only the order of the two ends is checked; where exactly the empty
        // range lies is left open.
        if (!pasted.isEmpty())
            QCOMPARE(range.from, 9 + QuestionReader::charStr(line));
    }

    // A sign of a symbol font is judged by its code in that font, as Word
    // writes it: Symbol's alpha (97) and a Wingdings sign (0x4A) lead, the
    // Symbol bullet (0xB7) is numbering like any other sign.
    void symbolFontSigns_data()
    {
        // The first and the last row both put an alpha after "1. " but expect different results:
        // in the Symbol font it begins the question, in Times New Roman it is cut off with the
        // number. So the character alone does not decide, its font has to be looked at as well.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("pasted");
        QTest::newRow("Symbol alpha")
            << QByteArray("1. {\\f1 a} \\'e8\\'e4\\'e5\\'f2") << QStringLiteral("α идет");
        QTest::newRow("Symbol capital Omega")
            << QByteArray("2) {\\f1 W} = 1") << QStringLiteral("Ω = 1");
        QTest::newRow("Wingdings sign") << QByteArray("3. {\\f2 J} \\'e4\\'e0")
                                        << (QString(QChar(0xF04A)) + QStringLiteral(" да"));
        QTest::newRow("Symbol bullet")
            << QByteArray("{\\f1 \\'b7} \\'e4\\'e0") << QStringLiteral("да");
        QTest::newRow("Greek in a text font")
            << QByteArray("1. \\u945? \\'e4\\'e0") << QStringLiteral("да");
    }
    void symbolFontSigns()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, pasted);
        // Fonts 1 and 2 are declared with the symbol character set and font 0 with the Cyrillic
        // one. The escapes in the rows are Windows-1251 bytes: e8 e4 e5 f2 reads "идет".
        const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl"
                               "{\\f0\\froman\\fcharset204 Times New Roman;}"
                               "{\\f1\\froman\\fcharset2 Symbol;}"
                               "{\\f2\\fnil\\fcharset2 Wingdings;}}"
                               "\\f0\\fs24 " +
                               body + "\\par}";
        QTextDocument holder;
        DocumentFile::read(holder, rtf, QStringLiteral("signs.rtf"));
        QCOMPARE(QuestionReader::questionText(holder, 0, true), pasted);
    }

    // The number, full stop and blank take 0 to 2, so the question starts at 3. The first closing
    // bracket stands at 21 and its letter at 20, which is where the cut range ends; the end is
    // exclusive. Without the cut it runs to the line's full length of 36.
    void cutPositions()
    {
        QTextDocument holder;
        holder.setPlainText("3. Чему равно 2+3=? а) пять б)восемь");
        QCOMPARE(QuestionReader::questionRange(holder, 0, true).from, 3);
        QCOMPARE(QuestionReader::questionRange(holder, 0, true).to, 20);
        QCOMPARE(QuestionReader::questionRange(holder, 0, false).to, 36);
    }

    // In a file with tables a line's number is not its block's: each line's
    // numbering is found in its own text, a row's in its first cell, one
    // holding a nested table as well.
    void numberingOfLinesWithTables()
    {
        QTextDocument holder;
        // VARNOQ_TEST_DATA has to be defined as a string literal by the build, because it is
        // joined to the path by literal concatenation.
        DocumentFile::load(holder, QStringLiteral(VARNOQ_TEST_DATA "/rtf/word-nested-table.rtf"));
        QCOMPARE(Holder::lineCount(holder), 4);
        // The outer row is one line: the text before the nested table, the cells of that table and
        // the text after it come back as a single question.
        QCOMPARE(QuestionReader::questionText(holder, 1, false),
                 QString::fromUtf8("Найдите плотность вещества по таблице.\t Вещество и её "
                                   "плотность Вода\t1000 Ртуть\t13600 Ответ дайте в кг/м3."));
        QCOMPARE(QuestionReader::questionText(holder, 2, false),
                 QString::fromUtf8("Что легче: вода или ртуть?\tВода."));
        QCOMPARE(QuestionReader::questionText(holder, 3, false),
                 QString::fromUtf8("Вопрос после таблицы."));
    }

    void pictureOnlyLineAndLinesBeyond()
    {
        QTextDocument holder;
        QTextCursor c(&holder);
        c.insertText("1. Вопрос\n");
        QTextImageFormat picture;
        picture.setName("varnoq-pic:x");
        c.insertImage(picture);
        // A picture is one U+FFFC character in the text, and that cannot begin a question. The
        // whole line therefore counts as numbering and nothing is left. A line number past the end
        // gives an empty text too, and copying either one leaves the target untouched.
        QCOMPARE(QuestionReader::questionText(holder, 1, true), QString());
        QCOMPARE(QuestionReader::questionText(holder, 7, false), QString());
        QTextDocument target;
        QTextCursor at(&target);
        QuestionReader::loadResToRed(holder, 1, false, at);
        QuestionReader::loadResToRed(holder, 7, false, at);
        QVERIFY(target.isEmpty());
    }

    void loadResToRedKeepsFormatting()
    {
        QTextDocument holder;
        QTextCursor h(&holder);
        h.insertText("1. ");
        h.insertText("Жирный", styled(Holder::Bold));
        h.insertText(" вопрос а) ответ", styled(0));

        QTextDocument target;
        QTextCursor at(&target);
        at.insertText("  1. \n");
        // Position 5 is behind "  1. " and still before the block break, so the question goes into
        // the first block and the empty second block stays as it was.
        at.setPosition(5);
        QuestionReader::loadResToRed(holder, 0, true, at);
        // "Жирный вопрос " has 6 + 1 + 6 + 1 = 14 characters. The caller's own cursor must end up
        // behind them, at 19, since the next insertion carries on from there.
        QCOMPARE(at.position(), 5 + 14);
        QCOMPARE(target.firstBlock().text(), QString("  1. Жирный вопрос "));
        QCOMPARE(target.blockCount(), 2);
        // The copy starts at 5, so position 6 looks at its first letter, Ж, and position 13 at the
        // first letter of the second word, where the bold has ended.
        QCOMPARE(stylesAt(target, 6), Holder::Bold);
        QCOMPARE(stylesAt(target, 13), 0);
    }

    // The style switch reads the first character's flags and writes them to
    // all; an unknown or empty name leaves every character's own style.
    void formatQuestions_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("underlinedFirst");
        QTest::addColumn<QList<int>>("styles"); // at positions 1, 8 and 14

        const QList<int> own = {0, Holder::Underline, Holder::Bold | Holder::Italic};
        // Here "under" loses its underline, because the first character has none and its flags
        // plus bold go to the whole text. In the next row the first character is underlined, so
        // bold (1) and underline (4) give 5 everywhere, also in the last run, which was bold and
        // italic before.
        QTest::newRow("Bold") << "Bold" << false << QList<int>{1, 1, 1};
        QTest::newRow("Bold, underlined first") << "Bold" << true << QList<int>{5, 5, 5};
        QTest::newRow("Italic") << "Italic" << false << QList<int>{2, 2, 2};
        QTest::newRow("BoldItalic") << "BoldItalic" << false << QList<int>{3, 3, 3};
        QTest::newRow("None") << "None" << false << QList<int>{0, 0, 0};
        QTest::newRow("empty") << "" << false << own;
        QTest::newRow("case matters") << "bold" << false << own;
    }
    void formatQuestions()
    {
        QFETCH(QString, style);
        QFETCH(bool, underlinedFirst);
        QFETCH(QList<int>, styles);
        QTextDocument holder;
        QTextCursor c(&holder);
        // The runs take up 0 to 5, 6 to 10 and, after the break at 11, 12 to 15. Positions 1, 8
        // and 14 thus each look inside a different run.
        c.insertText("plain ", styled(underlinedFirst ? Holder::Underline : 0));
        c.insertText("under", styled(Holder::Underline));
        c.insertText("\nboth", styled(Holder::Bold | Holder::Italic));
        if (underlinedFirst)
            styles[0] = styles[1];
        ProjectRec rec;
        rec.FontSize = 13;
        rec.FontName = "Liberation Sans";
        rec.FontStyle = style;
        rec.FontColor = 0x0000FF;
        QuestionReader::formatQuestions(rec, holder);
        int i = 0;
        for (int pos : {1, 8, 14}) {
            QCOMPARE(stylesAt(holder, pos), styles[i++]);
            QTextCursor at(&holder);
            at.setPosition(pos);
            QCOMPARE(at.charFormat().fontPointSize(), 13.0);
            QCOMPARE(at.charFormat().fontFamilies().toStringList(), QStringList{"Liberation Sans"});
            // The project holds a colour, but as long as UseColor is off no foreground may be set
            // at all, not even a black one.
            QVERIFY(!at.charFormat().hasProperty(QTextFormat::ForegroundBrush));
        }
        rec.UseColor = true;
        QuestionReader::formatQuestions(rec, holder);
        QTextCursor at(&holder);
        at.setPosition(14);
        // The colour number keeps red in its lowest byte, so 0x0000FF comes out as pure red. Read
        // as a usual RGB value it would be blue.
        QCOMPARE(at.charFormat().foreground().color(), QColor(255, 0, 0));
    }

    void resLoadFiles()
    {
        QTemporaryDir dir;
        ProjectRec rec;
        QTextDocument holder;
        holder.setPlainText("kept");
        // A missing file and a directory both make the load fail, and a failed load must leave the
        // holder's earlier text alone.
        QVERIFY(!QuestionReader::resLoad(holder, dir.filePath("none.vop"), rec, 0, QString()));
        QVERIFY(!QuestionReader::resLoad(holder, dir.path(), rec, 0, QString()));
        QCOMPARE(holder.toPlainText(), QString("kept"));
        QCOMPARE(QuestionReader::getStringCount(dir.filePath("none.vop")), 0);

        // A final break adds no question; a second one adds an empty one.
        writeFile(dir.filePath("one.txt"), "1. a\r\n2. b\r\n");
        writeFile(dir.filePath("two.vop"), "1. a\n2. b\n\n");
        writeFile(dir.filePath("gap.vop"), "1. a\n\n2. b");
        // "one.txt" ends in a single break and holds 2 questions, with CR LF counted as one break.
        // In "two.vop" the second break at the end closes an empty third line, and in "gap.vop"
        // the empty line in the middle counts like any other, so both give 3.
        QCOMPARE(QuestionReader::getStringCount(dir.filePath("one.txt")), 2);
        QCOMPARE(QuestionReader::getStringCount(dir.filePath("two.vop")), 3);
        QCOMPARE(QuestionReader::getStringCount(dir.filePath("gap.vop")), 3);
        // Plain text in Windows-1251.
        writeFile(dir.filePath("cp.vop"), "1. \xc2\xee\xef\xf0\xee\xf1");
        QVERIFY(QuestionReader::resLoad(holder, dir.filePath("cp.vop"), rec, 0, QString()));
        QCOMPARE(QuestionReader::questionText(holder, 0, true), QString("Вопрос"));
    }

    // A question that begins with a Symbol-font letter keeps it when the
    // project gives its font, merged first or on the copy: the letter stays
    // in its face (in the project's it would be a Latin one) and is no
    // numbering to cut.
    void symbolLetterKeptInProjectFont()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("alpha.rtf");
        writeFile(path, "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 "
                        "Times New Roman;}{\\f1\\froman\\fcharset2 Symbol;}}\\f0\\fs24 "
                        "{\\f1\\fcharset2 a} \\'e8\\'e4\\'e5\\'f2 \\'ef\\'ee "
                        "\\'ea\\'f0\\'f3\\'e3\\'f3?\\par}");
        ProjectRec rec;
        rec.FontName = "Times New Roman";
        rec.FontSize = 12;
        QTextDocument first;
        QVERIFY(QuestionReader::resLoad(first, path, rec, 0, QString()));
        QTextDocument asRead;
        // This route leaves the document as read and hands the format back, to be given to
        // loadResToRed with each question. An empty optional would mean there is nothing to merge,
        // so it is checked before it is dereferenced below.
        const auto format = QuestionReader::loadQuestions(asRead, path, rec, 0, QString());
        QVERIFY(format.has_value());
        QTextDocument ticket;
        QTextCursor at(&ticket);
        QCOMPARE(QuestionReader::loadResToRed(first, 0, true, at).text, QString("α идет по кругу?"));
        at.insertBlock();
        QCOMPARE(QuestionReader::loadResToRed(asRead, 0, true, at, *format).text,
                 QString("α идет по кругу?"));
        // Block 0 holds the question that was formatted before copying, block 1 the one formatted
        // on the copy.
        for (const int line : {0, 1}) {
            QTextCursor alpha(ticket.findBlockByNumber(line));
            alpha.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
            QCOMPARE(alpha.selectedText(), QString("α"));
            QCOMPARE(alpha.charFormat().fontFamilies().toStringList().value(0), QString("Symbol"));
            // The cursor stands behind the alpha. This step passes the blank, and the next one
            // selects the и after it, which has to be in the project's font. The font is thus
            // checked on both sides of the change.
            alpha.movePosition(QTextCursor::Right);
            alpha.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor);
            QCOMPARE(alpha.charFormat().fontFamilies().toStringList().value(0),
                     QString("Times New Roman"));
        }
        // The letter's font must also reach the written file. Lost there, the letter would be
        // right in the document and wrong in the saved ticket.
        QVERIFY(DocumentFile::encode(ticket, "t.rtf").contains("Symbol"));
    }

    // A compile leaves the file as read and merges the question format into
    // each question as it copies it: the ticket must be what formatting the
    // whole file first gives, for every style switch, with a Symbol-font
    // letter in front (which keeps its own face), a table
    // row, a subscript and a picture.
    void formatOnCopyEqualsFormatFirst_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("color");
        for (const char* style : {"Bold", "Italic", "BoldItalic", "None", ""})
            for (bool color : {false, true})
                QTest::newRow(qPrintable(QString("%1 %2").arg(style, color ? "colour" : "")))
                    << QString(style) << color;
    }
    void formatOnCopyEqualsFormatFirst()
    {
        QFETCH(QString, style);
        QFETCH(bool, color);
        QTemporaryDir dir;
        const QString path = dir.filePath("q.rtf");
        writeFile(path,
                  "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
                  "{\\f1\\ftech\\fcharset2 Symbol;}}\n"
                  "\\pard\\ul{\\f1 a}) {\\b bold} plain a) answer\\par\n"
                  "\\pard 2. {\\f1 b} x{\\sub i} and {\\super 2}\\par\n"
                  "\\trowd\\cellx2000\\cellx4000\\pard\\intbl 3. left\\cell right b) c\\cell\\row\n"
                  "\\pard 4) \\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 \\par\n}");
        ProjectRec rec;
        rec.FontSize = 13;
        rec.FontName = "Liberation Serif";
        rec.FontStyle = style;
        rec.FontColor = 0x0000FF;
        rec.UseColor = color;
        // Word's table nested in a cell goes along as a table.
        for (const QString& file :
             {path, QStringLiteral(VARNOQ_TEST_DATA "/rtf/word-nested-table.rtf")})
            compareFormatOnCopy(file, rec, style);
    }
    // Takes parameters, so Qt Test does not run it as a test of its own although it stands among
    // the slots.
    static void compareFormatOnCopy(const QString& path, const ProjectRec& rec,
                                    const QString& style)
    {
        QTextDocument first;
        QVERIFY(QuestionReader::resLoad(first, path, rec, quint32(rec.FontColor), style));
        QTextDocument asRead;
        const std::optional<QTextCharFormat> format =
            QuestionReader::loadQuestions(asRead, path, rec, quint32(rec.FontColor), style);
        QVERIFY(format.has_value());
        const int lines = Holder::lineCount(first);
        QCOMPARE(Holder::lineCount(asRead), lines);
        // Each setting of cut gets two fresh target documents, while the two loaded ones are used
        // again. Copying must therefore leave its source unchanged.
        for (bool cut : {true, false}) {
            QTextDocument expected;
            QTextDocument actual;
            QTextCursor e(&expected);
            QTextCursor a(&actual);
            for (int line = 0; line < lines; ++line) {
                const QuestionReader::Question q1 =
                    QuestionReader::loadResToRed(first, line, cut, e);
                const QuestionReader::Question q2 =
                    QuestionReader::loadResToRed(asRead, line, cut, a, *format);
                QCOMPARE(q2.text, q1.text);
                // The ranges are positions in two different holders. They agree only if merging
                // the format changes neither the length of the text nor what is taken for
                // numbering.
                QCOMPARE(q2.range.from, q1.range.from);
                QCOMPARE(q2.range.to, q1.range.to);
                e.insertBlock();
                a.insertBlock();
            }
            // Comparing the encoded bytes covers what the writer puts out for the whole ticket,
            // formatting and tables included, which the text comparison above cannot see.
            QCOMPARE(DocumentFile::encode(actual, "x.rtf"),
                     DocumentFile::encode(expected, "x.rtf"));
        }
    }

    // A real question file: formatting, a picture and a subscript reach the
    // ticket; the picture's image goes along.
    void resLoadRtfAndPaste()
    {
        const QString path = QStringLiteral(VARNOQ_TEST_DATA "/compiler/questions.rtf");
        ProjectRec rec;
        rec.FontSize = 12;
        QTextDocument holder;
        QVERIFY(QuestionReader::resLoad(holder, path, rec, 0, QString()));
        QCOMPARE(Holder::lineCount(holder), 3);
        QCOMPARE(QuestionReader::questionText(holder, 0, true),
                 QString("Что такое жирный и подчёркнутый? "));
        QCOMPARE(QuestionReader::questionText(holder, 1, true), QString("Рисунок \uFFFC рядом"));

        QTextDocument target;
        QTextCursor at(&target);
        for (int line = 0; line < 3; ++line) {
            QuestionReader::loadResToRed(holder, line, true, at);
            at.insertBlock();
        }
        // In the first question жирный takes up 10 to 15 and подчёркнутый 19 to 30, so 12 and 22
        // fall inside these words.
        QCOMPARE(stylesAt(target, 12), Holder::Bold);
        QCOMPARE(stylesAt(target, 22), Holder::Underline);
        const QTextBlock pictureLine = target.findBlockByNumber(1);
        QTextCursor c(&target);
        // "Рисунок " is 8 characters long, which puts the picture at index 8 of its block, and the
        // cursor has to stand behind it to get its format.
        c.setPosition(pictureLine.position() + 9);
        const QTextImageFormat picture = c.charFormat().toImageFormat();
        QVERIFY(picture.isValid());
        // An image format holds just a name; the pixels are a resource of the document. Unless the
        // copy adds that resource to the target, the name there leads to nothing.
        QVERIFY(target.resource(QTextDocument::ImageResource, QUrl(picture.name())).isValid());
        c.setPosition(target.findBlockByNumber(2).position() + 8);
        // Merging the project's font size must not flatten a subscript: the character keeps its
        // alignment and still gets the 12 points.
        QCOMPARE(c.charFormat().verticalAlignment(), QTextCharFormat::AlignSubScript);
        QCOMPARE(c.charFormat().fontPointSize(), 12.0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated meta-object code has to be
// included here, after the class. Without it the slots could not be found and the program would
// not link.
QTEST_MAIN(TestQuestionReader)
#include "TestQuestionReader.moc"
