/*
 * Runs the command-line program through varnoqc() against a temporary base folder and checks its
 * exit status, its messages and the PDFs it writes, read back through PdfProbe. initTestCase()
 * builds a project and compiles it into one tickets document, which many of the later tests print
 * or count, so it has to succeed before them. Data-driven tests feed bad options and files that
 * are not documents. Tests that need other saved options make a second base folder, so the shared
 * one keeps its defaults.
 */
#include "PdfProbe.h"
#include "base/OptionsRec.h"
#include "formula/OmathReader.h"
#include "support/CliRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY leaves this helper only: a file that cannot be opened is recorded as a failure, but the
// calling test goes on to its next line. The file is closed when the function returns, so the
// program can read the text at once.
void writeText(const QString& path, const QString& text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// The line break at the end keeps counts exact: the title of ticket 1 does not match inside "N
// 10".
QString ticketTitle(int n)
{
    return QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N %1\n").arg(n);
}

} // namespace

class TestCliPrint : public QObject
{
    Q_OBJECT

private:
    // The folder and what the tests wrote there are removed when the test object is destroyed.
    QTemporaryDir m_dir;
    QString m_base;
    QString m_tickets;

    // Appends the shared base folder to the arguments. Tests with a base folder of their own call
    // varnoqc() directly instead.
    CliRun run(QStringList args)
    {
        args << "--base" << m_base;
        return varnoqc(args);
    }

private slots:
    // Seven tickets of a project without template, three to a logical page.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_base = m_dir.path();
        for (const char* sub : {"Vops", "Tickets", "Shablons"})
            QVERIFY(QDir(m_base).mkpath(sub));
        QString questions;
        // Seven tickets of two questions take 14, so twenty are enough without repeating one.
        for (int i = 1; i <= 20; ++i)
            questions += QStringLiteral("Вопрос %1 о главном\n").arg(i);
        writeText(m_base + "/Vops/q.txt", questions);
        writeText(m_base + "/Shablons/DEMO.hbl", "Шаблон\n");
        const QString project = m_base + "/p.zpj";
        // Three tickets to a logical page split seven into 3 + 3 + 1, that is three logical pages.
        // The sheet counts in the tests below follow from this: two sheets with two columns, three
        // sheets with one.
        const CliRun made = varnoqc({"project", "new", project, "--base", m_base, "--set",
                                     "UseTemplate=false", "--set", "OneFile=true", "--set",
                                     "TicketCount=7", "--set", "QuestionCount=2", "--set",
                                     "TicketsPerPage=3", "--add", m_base + "/Vops/q.txt"});
        QCOMPARE(made.status, 0);
        m_tickets = m_base + "/tickets.vop";
        // The fixed seed makes the random choice of questions repeatable from run to run.
        const CliRun compiled =
            run({"compile", project, "--seed", "5", "--out", m_tickets, "--pdf",
                 m_base + "/compiled.pdf"});
        QCOMPARE(compiled.status, 0);
        // With the default preview record: landscape, two logical pages a sheet.
        QCOMPARE(PdfProbe::pageCount(m_base + "/compiled.pdf"), 2);
    }

    void ticketsLandOnTheirSheet()
    {
        const QString pdf = m_base + "/two.pdf";
        const CliRun printed = run({"print", m_tickets, "--pdf", pdf, "--columns", "2",
                                    "--landscape", "--numbers"});
        // The error text is compared before the status, so a failed print shows its message in the
        // test log.
        QCOMPARE(printed.err, QString());
        QCOMPARE(printed.status, 0);
        QCOMPARE(PdfProbe::pageCount(pdf), 2);
        const QSizeF size = PdfProbe::pageSize(pdf, 1);
        QVERIFY(size.width() > size.height());
        const QString sheet1 = PdfProbe::pageText(pdf, 1);
        const QString sheet2 = PdfProbe::pageText(pdf, 2);
        for (int n = 1; n <= 7; ++n) {
            const int on1 = int(sheet1.count(ticketTitle(n)));
            const int on2 = int(sheet2.count(ticketTitle(n)));
            // The sum over both sheets catches a ticket that is lost as well as one that is drawn
            // twice.
            QCOMPARE(on1 + on2, 1);
            // Sheet 1 holds two logical pages of three tickets, 1 to 6; ticket 7 is alone on sheet
            // 2.
            QCOMPARE(on1, n <= 6 ? 1 : 0);
        }
        // The sheet number stands alone on its line at the foot of sheet 2.
        QVERIFY(sheet2.contains(QRegularExpression("(^|\\n)2\\n")));

        // The count given by "pages" has to agree with the PDF printed with the same columns and
        // orientation.
        const CliRun pages = run({"pages", m_tickets, "--columns", "2", "--landscape"});
        QCOMPARE(pages.status, 0);
        QCOMPARE(pages.out, QString("2\n"));
    }

    void portraitOneColumn()
    {
        // One column puts each of the three logical pages on its own sheet. The range 1 to 1 cuts
        // the PDF to one page, while "pages" below, given no range, still counts three.
        const QString pdf = m_base + "/portrait.pdf";
        QCOMPARE(run({"print", m_tickets, "--pdf", pdf, "--portrait", "--columns", "1",
                      "--from", "1", "--to", "1"})
                     .status,
                 0);
        QCOMPARE(PdfProbe::pageCount(pdf), 1);
        const QSizeF size = PdfProbe::pageSize(pdf, 1);
        QVERIFY(size.width() < size.height());
        QCOMPARE(run({"pages", m_tickets, "--portrait", "--columns", "1"}).out, QString("3\n"));
    }

    // The options file's preview record gives the defaults.
    void defaultsFromOptionsFile()
    {
        QTemporaryDir other;
        OptionsRec options = defaultOptionsRec(defaultPreviewRec());
        // With the default two columns the answer would be 2, so the 3 expected below shows that
        // the record was read.
        options.Preview.Columns = 1;
        options.Preview.Orient = false;
        writeOptions(other.path() + "/Varnoq.dat", options);
        const CliRun pages = varnoqc({"pages", m_tickets, "--base", other.path()});
        QCOMPARE(pages.out, QString("3\n"));
    }

    // Margins at the ends of the range, from a damaged options file or the
    // command line: held within a metre, so the layout's arithmetic cannot
    // overflow (a sanitizer build stops on one) and a margin past the paper
    // leaves no room rather than printing as a small one.
    void extremeMarginsLeaveNoRoom()
    {
        QTemporaryDir other;
        OptionsRec options = defaultOptionsRec(defaultPreviewRec());
        options.Preview.LeftMargin = 2147483647;
        // The smallest int is written as a difference because 2147483648 does not fit an int, so
        // its negation would not be an int expression.
        options.Preview.TopMargin = -2147483647 - 1;
        writeOptions(other.path() + "/Varnoq.dat", options);
        const CliRun pages = varnoqc({"pages", m_tickets, "--base", other.path()});
        // Extreme values from the options file are not an error when counting: the command
        // succeeds and reports no sheets. The same value typed as an option is refused with status
        // 2 and the permitted range.
        QCOMPARE(pages.status, 0);
        QCOMPARE(pages.out, QString("0\n"));
        const CliRun typed = varnoqc({"pages", m_tickets, "--margins", "2147483647,0,0,0"});
        QCOMPARE(typed.status, 2);
        QVERIFY(typed.err.contains("от 0 до 1000"));
    }

    void refusals_data()
    {
        // Status 2 goes with arguments that are wrong in themselves, status 1 with a well-formed
        // request that cannot be carried out. The message is a fragment that the error output must
        // contain, and "@" stands for the base folder, filled in by refusals().
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("columns 7") << QStringList{"--pdf", "@/x.pdf", "--columns", "7"} << 2
                                   << "от 1 до 5";
        QTest::newRow("columns 0") << QStringList{"--pdf", "@/x.pdf", "--columns", "0"} << 2
                                   << "от 1 до 5";
        QTest::newRow("three margins") << QStringList{"--pdf", "@/x.pdf", "--margins", "1,2,3"}
                                       << 2 << "--margins";
        QTest::newRow("both orientations")
            << QStringList{"--pdf", "@/x.pdf", "--landscape", "--portrait"} << 2 << "--landscape";
        QTest::newRow("no target") << QStringList{} << 2 << "--pdf";
        // The expected status is 2, not the 1 of an unknown printer: the clash of targets is what
        // gets reported, whether or not a printer "P" exists.
        QTest::newRow("two targets") << QStringList{"--pdf", "@/x.pdf", "--printer", "P"} << 2
                                     << "--pdf";
        QTest::newRow("unknown printer") << QStringList{"--printer", "НетТакого"} << 1
                                         << "Принтер «НетТакого» не найден";
        QTest::newRow("range past the end")
            << QStringList{"--pdf", "@/x.pdf", "--from", "5", "--to", "9"} << 1
            << "Печатать нечего: в документе листов: 2, а выбраны листы с 5 по 9";
        // Without "--to" the message names the range as 5 to 5, so the first sheet asked for also
        // serves as the last one here.
        QTest::newRow("from past the end") << QStringList{"--pdf", "@/x.pdf", "--from", "5"}
                                           << 1 << "листов: 2, а выбраны листы с 5 по 5";
        // The two margins of 150 mm lie on opposite sides and add up to 300 mm, more than even the
        // 297 mm long side of an A4 sheet.
        QTest::newRow("margins leave no room")
            << QStringList{"--pdf", "@/x.pdf", "--margins", "10,150,10,150"} << 1
            << "поля слишком велики для листа";
        QTest::newRow("folder missing") << QStringList{"--pdf", "@/no/such/x.pdf"} << 1
                                        << "не сохранён: папки нет";
        // The kernel's folder takes no new file and says "no such file".
        QTest::newRow("folder that takes no file") << QStringList{"--pdf", "/proc/x.pdf"} << 1
                                                   << "нет прав на запись";
        QTest::newRow("option twice")
            << QStringList{"--pdf", "@/x.pdf", "--columns", "2", "--columns", "3"} << 2
            << "Ключ «--columns» указан дважды";
        QTest::newRow("flag twice") << QStringList{"--pdf", "@/x.pdf", "--landscape", "--landscape"}
                                    << 2 << "Ключ «--landscape» указан дважды";
        QTest::newRow("numbers on and off")
            << QStringList{"--pdf", "@/x.pdf", "--numbers", "--no-numbers"} << 2 << "--no-numbers";
    }

    void refusals()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        args.replaceInStrings("@", m_base);
        const CliRun result = run(QStringList{"print", m_tickets} + args);
        QCOMPARE(result.status, status);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Rows share the name x.pdf, so a refused print that still left a file would show up here.
        QVERIFY(!QFile::exists(m_base + "/x.pdf"));
    }

    // What is not a document is refused with a reason, and nothing is written.
    void notADocument_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A formula instead of a random generator gives the same bytes on every run: 13, 151, 38
        // and so on. Values stay within 0 to 250, and zero bytes occur among them.
        QByteArray noise(4096, '\0');
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 251);
        QTest::newRow("random bytes named .rtf") << "noise.rtf" << noise << "не является им";
        QTest::newRow("text named .rtf") << "plain.rtf" << QByteArray("Вопрос 1\n")
                                         << "не является им";
        // The literal is split after \x7f because "E" is a hexadecimal digit and would be read as
        // part of the escape. The explicit length 10 keeps the three zero bytes, where a plain C
        // string would end at the first.
        QTest::newRow("a program named .vop")
            << "prog.vop" << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + noise
            << "двоичные данные";
    }
    void notADocument()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        QFile file(m_base + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing flushes the bytes to disk before the program opens the file.
        file.close();
        for (const char* command : {"print", "pages"}) {
            QStringList args{command, file.fileName()};
            if (QLatin1String(command) == QLatin1String("print"))
                args << "--pdf" << m_base + "/n.pdf";
            const CliRun result = run(args);
            QCOMPARE(result.status, 1);
            QVERIFY2(result.err.contains(message), qPrintable(result.err));
            QVERIFY(!QFile::exists(m_base + "/n.pdf"));
        }
    }

    // --no-numbers wins over the options file; --numbers over its default.
    void numbersOffOverridesOptions()
    {
        QTemporaryDir other;
        OptionsRec options = defaultOptionsRec(defaultPreviewRec());
        options.Preview.Numering = true;
        writeOptions(other.path() + "/Varnoq.dat", options);
        // Matches a 2 that fills a whole line. The 2 in a title such as "N 2" has text before it
        // on its line and does not count.
        const QRegularExpression number("(^|\\n)2\\n");
        // Both passes write the same PDF path, so the second print must replace the first file.
        // With the record's numbering on, sheet 2 shows its number in the first pass and loses it
        // in the second.
        for (const bool off : {false, true}) {
            const QString pdf = other.path() + "/n.pdf";
            QStringList args{"print", m_tickets, "--pdf", pdf, "--base", other.path()};
            if (off)
                args << "--no-numbers";
            QCOMPARE(varnoqc(args).status, 0);
            QCOMPARE(PdfProbe::pageText(pdf, 2).contains(number), !off);
        }
    }

    // A project without a template compiles with its template file gone.
    void compileWithoutTemplateFile()
    {
        const QString templ = m_base + "/Shablons/DEMO.hbl";
        QVERIFY(QFile::rename(templ, templ + ".away"));
        const CliRun compiled =
            run({"compile", m_base + "/p.zpj", "--seed", "5", "--out", m_base + "/again.vop"});
        // The template is put back before the compile result is checked, because a failed check
        // returns at once and would leave the shared folder changed for later tests.
        QVERIFY(QFile::rename(templ + ".away", templ));
        QVERIFY2(compiled.status == 0, qPrintable(compiled.err));
    }

    // A question file with twenty formulas as Word writes them: the PDF holds
    // their letters, numbers and signs as text, drawn by the formula layout
    // (brackets and rules are drawn as shapes), and none of the pictures that
    // stand in for them in other readers.
    void wordFormulasPrintAsText()
    {
        const QDir fixtures(QStringLiteral(VARNOQ_TEST_DATA "/formula/word"));
        QByteArrayList groups;
        for (const QString& name : fixtures.entryList({QStringLiteral("*.rtf")})) {
            QFile file(fixtures.filePath(name));
            QVERIFY(file.open(QIODevice::ReadOnly));
            for (const QByteArray& group : OmathReader::findGroups(file.readAll()))
                groups << group;
        }
        // The padding below takes its copies from indexes 0 to 9, so at least ten groups must
        // exist. With 12 groups, for example, it appends numbers 2 to 9 and stops at 20.
        QVERIFY(groups.size() >= 10);
        while (groups.size() < 20)
            groups << groups[groups.size() % 10];
        // \mmathFont34 refers to entry \f34 of the font table, so the two numbers must stay equal.
        // The code page 1251 tells the reader how to take the \'xx bytes in the paragraphs below.
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}"
                         "{\\f34 Cambria Math;}}{\\mmathPr\\mmathFont34\\mdispDef1}\n";
        for (int i = 0; i < groups.size(); ++i)
            rtf += "\\pard " + QByteArray::number(i + 1) + ". \\'c2\\'ee\\'ef\\'f0\\'ee\\'f1 " +
                   groups[i] + "\\par\n";
        rtf += "}";
        const QString path = m_dir.filePath(QStringLiteral("formulas.rtf"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(rtf);
        out.close();
        const QString pdf = m_dir.filePath(QStringLiteral("formulas.pdf"));
        const CliRun printed = run({"print", path, "--pdf", pdf});
        QVERIFY2(printed.status == 0, qPrintable(printed.err));
        QString text;
        // If pdfinfo fails, the count is -1, the loop does not run and the empty text fails the
        // first search below.
        for (int page = 1; page <= PdfProbe::pageCount(pdf); ++page)
            text += PdfProbe::pageText(pdf, page);
        // Compared as compatibility forms: ∰ reads back as three ∮.
        text = text.normalized(QString::NormalizationForm_KC);
        // Each piece is normalised in the same way as the text; otherwise ∰ would be sought in a
        // text where it has already been split up.
        for (const char* piece : {"238", "333", "22", "max", "sin", "lim", "def", "\u2211",
                                  "\u2230", "\u03C0", "\u043C/\u0441"})
            QVERIFY2(text.contains(
                         QString::fromUtf8(piece).normalized(QString::NormalizationForm_KC)),
                     piece);
        // Normalisation also turns mathematical italic letters, such as U+1D44E, into plain ones,
        // so plain letters can be searched for.
        for (const char* letter : {"a", "b", "x", "y", "U", "q", "n", "k"})
            QVERIFY2(text.contains(QLatin1String(letter)), letter);
        // The list starts with a line of column names and a line of dashes, so two lines mean no
        // picture. A failed run gives no lines and does not pass as "no pictures".
        const QString images = PdfProbe::run(QStringLiteral("pdfimages"), {"-list", pdf});
        QCOMPARE(images.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2); // the header
    }

    void emptyDocumentHasNoSheets()
    {
        writeText(m_base + "/empty.txt", "");
        // Counting an empty document is a valid request with the answer 0; printing it is an error
        // with status 1 and leaves no file.
        QCOMPARE(run({"pages", m_base + "/empty.txt"}).out, QString("0\n"));
        const CliRun printed = run({"print", m_base + "/empty.txt", "--pdf", m_base + "/e.pdf"});
        QCOMPARE(printed.status, 1);
        QVERIFY(!QFile::exists(m_base + "/e.pdf"));
    }

    // What a reader of our PDFs relies on, for the demo's tickets and for a
    // question file with formulas: a valid file, every text face embedded
    // with a Unicode map (TrueType faces as subsets), and the words of the
    // text extractable.
    void pdfFontsAndWords_data()
    {
        QTest::addColumn<QString>("source"); // empty: the demo project's tickets
        QTest::newRow("demo tickets") << QString();
        QTest::newRow("formulas") << QStringLiteral(VARNOQ_TEST_DATA "/formula/quadratic.rtf");
    }
    void pdfFontsAndWords()
    {
        QFETCH(QString, source);
        if (source.isEmpty()) {
            // The demo folder serves as the base for compiling, while the tickets and the PDF go
            // to the temporary folder.
            const QString demo = QStringLiteral(VARNOQ_BIN_DIR);
            source = m_dir.filePath("demo-tickets.vop");
            const CliRun compiled = varnoqc({"compile", demo + "/Projects/Демо.zpj", "--seed", "7",
                                             "--out", source, "--base", demo});
            QVERIFY2(compiled.status == 0, qPrintable(compiled.err));
        }
        const QString pdf = m_dir.filePath(QFileInfo(source).completeBaseName() + ".pdf");
        const CliRun printed = run({"print", source, "--pdf", pdf});
        QVERIFY2(printed.status == 0, qPrintable(printed.err));

        QProcess check;
        // qpdf is started directly because its exit code is the result under test. A file it
        // merely warns about ends with code 3 and fails too.
        check.start(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardOutput().constData());

        // name, type (one or two words), encoding, emb, sub, uni, object, generation
        const QStringList fonts = PdfProbe::run(QStringLiteral("pdffonts"), {pdf})
                                      .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                      .mid(2);
        // Also catches a failed pdffonts run, whose empty output would let the loop below pass
        // without checking a font.
        QVERIFY(!fonts.isEmpty());
        for (const QString& line : fonts) {
            const QStringList f = line.simplified().split(QLatin1Char(' '));
            QVERIFY2(f.size() >= 7, qPrintable(line));
            // Counted from the end, since a type of two words shifts the fields after it. In
            // "ABCDEF+Name CID TrueType Identity-H yes yes yes 12 0" there are nine fields, and
            // emb, sub and uni are at 4, 5 and 6; with plain "TrueType" they are at 3, 4 and 5.
            const QString emb = f[f.size() - 5], sub = f[f.size() - 4], uni = f[f.size() - 3];
            QVERIFY2(emb == "yes" && uni == "yes", qPrintable(line));
            // A subset font carries a tag and a plus sign before its name, which is checked along
            // with the "sub" column.
            if (line.contains("TrueType"))
                QVERIFY2(sub == "yes" && f[0].contains('+'), qPrintable(line));
        }

        // The program's own text output is the reference that the words read from the PDF are held
        // against.
        const CliRun text = varnoqc({"text", source});
        QCOMPARE(text.status, 0);
        const QString extracted = PdfProbe::run(QStringLiteral("pdftotext"), {pdf, "-"});
        QSet<QString> inPdf;
        // Takes runs of letters, so digits, punctuation and spacing do not matter. The set ignores
        // order and repeats, and extra words in the PDF are accepted.
        const QRegularExpression word(QStringLiteral("\\p{L}+"));
        for (auto it = word.globalMatch(extracted); it.hasNext();)
            inPdf.insert(it.next().captured());
        int words = 0;
        for (auto it = word.globalMatch(text.out); it.hasNext(); ++words) {
            const QString w = it.next().captured();
            QVERIFY2(inPdf.contains(w), qPrintable(w));
        }
        // Without this, an empty text output would pass, as the loop would have nothing to
        // compare.
        QVERIFY(words > 0);
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it for the
// slots to be found and linked.
QTEST_MAIN(TestCliPrint)
#include "TestCliPrint.moc"
