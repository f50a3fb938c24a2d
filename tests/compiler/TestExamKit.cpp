/*
 * Checks what can be done with a set of exam tickets after the run that made it: reading its
 * record, exporting the answer key, laying out a copy with answers and redrawing one ticket.
 * Set::run() compiles the tickets and leaves a DrawRecord as text in the document's comment.
 * ExamKit::fromDocument() later rebuilds the draws from that comment and the request. Document,
 * comment and question files therefore have to agree, and some tests break that on purpose.
 * reload() puts a save and a load between steps to show that the file carries enough.
 */
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "compiler/AnswerKey.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "compiler/CompilerTexts.h"
#include "compiler/DrawRecord.h"
#include "compiler/ExamKit.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "richtext_writer/DocumentDescription.h"
#include "support/DocumentProbes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>
#include <set>

namespace {

// Keeps the messages only; the other callbacks use the bodies in CompileObserver. Set::run() drops
// the object with its messages, so a test learns of a stopped run from completed.
class Silent : public CompileObserver
{
public:
    void message(const QString& text) override { messages << text; }
    QStringList messages;
};

// A base folder with a template and three files of questions with answer
// choices: "<i>. Файл <tag> вопрос <i> а) да б) нет".
class Set
{
public:
    // File f serves position f + 1, so the tag in a question is its position less 1 and the last
    // number is its line index; the tests check draws by this. With NoDuplicates on, tickets must
    // not exceed perFile, or the run stops short.
    explicit Set(int tickets = 4, int questions = 3, int perFile = 6)
    {
        QDir(m_dir.path()).mkpath("Vops");
        QDir(m_dir.path()).mkpath("Shablons");
        base = m_dir.path() + '/';
        rec = defaultProjectRec(base);
        write("Shablons/DEMO.hbl", "Шапка\nБилет N\nТема\n\nПодпись");
        for (int f = 0; f < questions; ++f) {
            QStringList lines;
            for (int i = 0; i < perFile; ++i)
                lines << QString("%1. Файл %2 вопрос %3 а) да б) нет").arg(i + 1).arg(f).arg(i);
            rec.Files[size_t(f)] = write(QString("Vops/%1.vop").arg(f), lines.join('\n') + '\n');
        }
        rec.FileCount = questions;
        rec.TicketCount = tickets;
        rec.QuestionCount = questions;
        rec.NoDuplicates = true;
        rec.TicketsPerPage = 2;
        options = defaultOptionsRec(defaultPreviewRec());
        // The tickets then end right before "а)", which leaves a blank at the end of each
        // question. The expected texts below count on that blank.
        options.HideAnswer = true;
    }

    QString write(const QString& name, const QString& text)
    {
        QFile file(base + name);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return base + name;
    }
    CompileRequest request() const
    {
        // The draws at the end are empty, so a run picks the questions itself;
        // redrawChangesOneTicket() fills them in to force given lines. The fixture does not create
        // p.zpj: its path goes into the record and tells this project from another. Each call
        // reads rec and options anew, so a test can change them between runs.
        return {rec, options, rec.FileCount, 0, base, QString(), base + "p.zpj", {}};
    }
    CompileResult run(QTextDocument& doc, quint32 seed)
    {
        CompileRandom random(seed);
        Silent silent;
        return runExecute(request(), doc, random, silent);
    }
    // The document as saved and opened again.
    void reload(QTextDocument& doc)
    {
        // Saving and loading go through one path and one document, so a test sees afterwards what
        // the file holds, not what was left in memory.
        DocumentFile::save(doc, base + "t.vop");
        DocumentFile::load(doc, base + "t.vop");
    }

    QString base;
    ProjectRec rec;
    OptionsRec options;

private:
    QTemporaryDir m_dir;
};

// Text and formatting of every paragraph, one entry per paragraph.
QStringList described(const QTextDocument& doc)
{
    // The index of an entry is the block number that a Placement carries, so single paragraphs can
    // be looked up by it.
    return describeDocument(doc).split("\nP ");
}

QString errorOf(const std::function<void()>& f)
{
    // An empty result means that nothing was thrown, so comparing it with a message also fails
    // when the call goes through. An exception of another type is not caught here and fails the
    // test.
    try {
        f();
    } catch (const VarnoqError& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Lets a QVariant hold a DrawRecord, as the test data column and QFETCH need. The macro has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(DrawRecord)

class TestExamKit : public QObject
{
    Q_OBJECT

private slots:
    void recordRoundTrip_data()
    {
        QTest::addColumn<DrawRecord>("record");
        DrawRecord plain;
        // The largest 32-bit unsigned value, which would be lost if the seed were read back as a
        // signed int.
        plain.seed = 4294967295u;
        plain.answersCut = true;
        plain.made = "15.12.2026 21:40";
        // The path holds "; ", the same mark that parts the fields of the record, so reading must
        // not cut the project there.
        plain.project = "/home/уч/Проекты/физика; 9 класс.zpj";
        QTest::newRow("several files") << plain;
        DrawRecord oneFile = plain;
        oneFile.seed = 0;
        oneFile.algorithm = 2;
        oneFile.answersCut = false;
        oneFile.selectedRow = 3;
        // Each pair is a ticket and the seed of its redraw. Ticket 2 stands twice, so the order
        // has to come back too: a later redraw builds on the earlier one.
        oneFile.redraws = {{2, 77}, {2, 5}, {70, 123456}};
        oneFile.project.clear();
        QTest::newRow("one file, redrawn") << oneFile;
    }
    void recordRoundTrip()
    {
        QFETCH(DrawRecord, record);
        const std::optional<DrawRecord> back = DrawRecord::fromText(record.toText());
        // QVERIFY leaves the test when there is no record, so the lines below do not reach into an
        // empty optional.
        QVERIFY(back);
        QCOMPARE(back->seed, record.seed);
        QCOMPARE(back->algorithm, record.algorithm);
        QCOMPARE(back->answersCut, record.answersCut);
        QCOMPARE(back->selectedRow, record.selectedRow);
        QCOMPARE(back->made, record.made);
        QCOMPARE(back->redraws, record.redraws);
        QCOMPARE(back->project, record.project);
        // A comment in somebody's own words gives no record at all, rather than one filled with
        // defaults.
        QVERIFY(!DrawRecord::fromText("Составил И. И. Петров"));
    }

    // The run leaves its seed in the tickets document, and the file keeps it.
    void seedKeptInDocument()
    {
        Set set;
        QTextDocument doc;
        QVERIFY(set.run(doc, 5).completed);
        set.reload(doc);
        const QString comment = DocumentInfo::comment(doc);
        // Start and end are compared apart because the time of the run stands between them and
        // differs each time.
        QVERIFY2(comment.startsWith("Билеты составлены программой Varnoq. Начальное число: 5; "
                                    "алгоритм: " +
                                    QString::number(set.options.algorithmNumber()) +
                                    "; ответы: отсечены; составлены: "),
                 qPrintable(comment));
        QVERIFY(comment.endsWith("; проект: " + set.base + "p.zpj"));
        QCOMPARE(DrawRecord::fromText(comment)->seed, 5u);

        // The same seed gives the same tickets; a stopped run leaves no record.
        QTextDocument again;
        set.run(again, 5);
        QCOMPARE(paragraphs(again), paragraphs(doc));
        // Seven tickets from files of six questions stop the run. The document still carried the
        // record of its first run, which must not outlive the tickets it describes.
        set.rec.TicketCount = 7;
        QVERIFY(!set.run(again, 5).completed);
        QCOMPARE(DocumentInfo::comment(again), QString());
    }

    // A question with powers, an index, a formula and a picture: the key
    // writes them so that a reader of the plain text tells them apart. The
    // formula's bytes are letters of the document's code page.
    void keyReadsFormulasPicturesAndScripts()
    {
        Set set(1, 1, 1);
        set.options.HideAnswer = false;
        // Replaces the fixture's only question file with RTF. The string is plain ASCII, with the
        // Cyrillic letters written as escapes, so the UTF-8 conversion in write() leaves its bytes
        // as they are.
        set.rec.Files[0] = set.write(
            "Vops/0.vop",
            "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\pard "
            "1. \\'c2\\'fb\\'f7\\'e8\\'f1\\'eb\\'e8\\'f2\\'e5 2{\\super 50}, 2{\\super "
            "3}+3{\\super 2} "
            "\\'e8 H{\\sub 2}O: {\\mmath{\\*\\moMath{\\mf{\\mnum{\\mr a}}{\\mden{\\mr \\'e1}}}}} "
            "{\\pict\\pngblip\\picw1\\pich1\\picwgoal15\\pichgoal15 "
            "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415478"
            "9c63f8ffff3f0005fe02fe0def46b80000000049454e44ae426082}\\par}");
        QTextDocument doc;
        const CompileResult result = set.run(doc, 1);
        QVERIFY(result.completed);
        // mid(3) drops the three bytes of the UTF-8 byte order mark. Row 0 is the header, so row 1
        // is the single question, and section(';', 4) takes its text, the fifth field.
        const QStringList rows =
            QString::fromUtf8(AnswerKey::encode(result.placements).mid(3)).split("\r\n");
        // A script of one character stands bare and a longer one gets braces: 2^3 but 2^{50},
        // since 2^50 could be read as 2^5 followed by 0.
        QCOMPARE(rows[1].section(';', 4),
                 QString("Вычислите 2^{50}, 2^3+3^2 и H_2O: $\\frac{a}{б}$ [рисунок]"));
    }

    void keyRowsArePlacements()
    {
        Set set;
        QTextDocument doc;
        const CompileResult result = set.run(doc, 9);
        const QByteArray csv = AnswerKey::encode(result.placements);
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        QStringList rows = QString::fromUtf8(csv.mid(3)).split("\r\n");
        QCOMPARE(rows.takeFirst(), QString("Билет;Вопрос;Файл;Строка;Текст"));
        // The last row ends in a line break too, so the split leaves an empty piece behind it.
        // What remains is 4 tickets x 3 questions = 12 rows.
        QCOMPARE(rows.takeLast(), QString());
        QCOMPARE(rows.size(), 12);
        for (int i = 0; i < rows.size(); ++i) {
            const Placement& p = result.placements[i];
            QCOMPARE(rows[i], QString("%1;%2;%3;%4;%5")
                                  .arg(p.ticket)
                                  .arg(p.position)
                                  .arg(QDir::toNativeSeparators(p.file))
                                  .arg(p.line + 1)
                                  .arg("\"" + p.text + "\"")); // ends in a blank: quoted
            QCOMPARE(p.text, QString("Файл %1 вопрос %2 ").arg(p.position - 1).arg(p.line));
            QCOMPARE(doc.findBlockByNumber(p.block).text(),
                     QString("  %1. ").arg(p.position) + p.text);
        }
        QCOMPARE(rows[0].left(4), QString("1;1;"));
        QCOMPARE(rows[11].left(4), QString("4;3;"));
    }

    // A spreadsheet in a Russian locale splits on semicolons: a field is
    // quoted when it holds one (a comma is plain text there).
    void keyFieldQuoting_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("comma") << "Сумма 1,5 и 2,5"
                               << "Сумма 1,5 и 2,5";
        QTest::newRow("semicolon") << "а; б"
                                   << "\"а; б\"";
        // A quote inside a field is doubled and the whole field put in quotes, so the two quotes
        // around the word become three at its end, where the closing one joins them.
        QTest::newRow("quote") << "Глава \"Ток\""
                               << "\"Глава \"\"Ток\"\"\"";
        QTest::newRow("line break") << "а\nб"
                                    << "\"а\nб\"";
        QTest::newRow("blank at the end") << "а "
                                          << "\"а \"";
    }
    void keyFieldQuoting()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        // The path has a semicolon of its own, so its field is quoted in every row, whatever the
        // text.
        const QString file = QDir::toNativeSeparators("/x/Файл; 1.vop");
        const QString csv = QString::fromUtf8(AnswerKey::encode({{2, 3, file, 4, text, 7}}));
        QCOMPARE(csv, QString("\uFEFFБилет;Вопрос;Файл;Строка;Текст\r\n2;3;\"%1\";5;%2\r\n")
                          .arg(file, field));
    }

    // The examiner's copy: the same tickets, the answers kept, for a set made
    // just now and for one opened from its file.
    void answersMatchTickets()
    {
        Set set;
        QTextDocument doc;
        const CompileResult result = set.run(doc, 3);
        const DrawRecord record = *DrawRecord::fromText(DocumentInfo::comment(doc));
        QTextDocument fresh;
        // This kit works from the result and record in memory, the next one from the reloaded
        // document. Equal paragraphs show that the comment is enough to bring the draws back.
        ExamKit(set.request(), result, record).layAnswers(fresh);
        set.reload(doc);
        QTextDocument opened;
        ExamKit::fromDocument(doc, set.request()).layAnswers(opened);
        QCOMPARE(paragraphs(opened), paragraphs(fresh));

        const QStringList students = paragraphs(doc);
        const QStringList answers = paragraphs(fresh);
        QCOMPARE(answers.size(), students.size());
        int questions = 0;
        for (int i = 0; i < students.size(); ++i) {
            // Only question paragraphs hold this word between blanks, so titles, blanks and
            // markers fall to the else branch and must be the same in both copies.
            if (students[i].contains(" вопрос ")) {
                ++questions;
                QVERIFY(answers[i].startsWith(students[i]));
                QCOMPARE(answers[i], students[i] + "а) да б) нет");
            } else {
                QCOMPARE(answers[i], students[i]);
            }
        }
        QCOMPARE(questions, 12);
        QVERIFY(DocumentInfo::comment(fresh).contains("ответы: не отсечены"));

        // A question file changed since: no answers under the old draws.
        set.write("Vops/1.vop",
                  "1. Другой\n2. Другой\n3. Другой\n4. Другой\n5. Другой\n6. Другой\n");
        // The rewritten file still has six questions, so every drawn line exists and only its text
        // can tell that the draws no longer fit. Laying out the copy anyway would put answers
        // beside questions the students never got.
        QTextDocument stale;
        QCOMPARE(errorOf([&] { ExamKit(set.request(), result, record).layAnswers(stale); }),
                 CompilerTexts::drawsOutOfDate);
    }

    void redrawChangesOneTicket_data()
    {
        QTest::addColumn<bool>("noDuplicates");
        QTest::addColumn<bool>("useTemplate");
        QTest::newRow("no repeats") << true << false;
        QTest::newRow("no repeats, template") << true << true;
        QTest::newRow("repeats allowed") << false << false;
    }
    void redrawChangesOneTicket()
    {
        QFETCH(bool, noDuplicates);
        QFETCH(bool, useTemplate);
        // Six questions per file against four tickets leave two spare at each place, one for each
        // of the two redraws below when repeats are ruled out.
        Set set;
        set.rec.NoDuplicates = noDuplicates;
        set.rec.UseTemplate = useTemplate;
        QTextDocument doc;
        set.run(doc, 21);
        set.reload(doc);
        // Taken after the reload, so both descriptions are of the same loaded document and a
        // difference can only come from the redraw.
        const QStringList before = described(doc);
        ExamKit kit = ExamKit::fromDocument(doc, set.request());
        // A copy, because redraw() changes the placements that the kit holds.
        const QList<Placement> old = kit.placements();
        kit.redraw(doc, 2, 1234);

        // Only the question paragraphs of ticket 2 differ, in text and formats.
        const QStringList after = described(doc);
        QCOMPARE(after.size(), before.size());
        std::set<int> changed;
        for (const Placement& p : old) {
            if (p.ticket == 2)
                changed.insert(p.block);
        }
        QCOMPARE(int(changed.size()), 3);
        for (int i = 0; i < after.size(); ++i) {
            if (!changed.count(i))
                QCOMPARE(after[i], before[i]);
        }
        for (qsizetype i = 0; i < old.size(); ++i) {
            const Placement& p = kit.placements()[i];
            if (p.ticket != 2) {
                QCOMPARE(p.line, old[i].line);
                continue;
            }
            QVERIFY(p.line != old[i].line);
            // The old list includes ticket 2 itself, so the new question is neither in another
            // ticket nor the one just given up.
            for (const Placement& q : old) {
                if (noDuplicates && q.position == p.position)
                    QVERIFY(q.line != p.line); // no question of the set at that place
            }
            QCOMPARE(doc.findBlockByNumber(p.block).text(),
                     QString("  %1. ").arg(p.position) + p.text);
        }
        // The new paragraphs are what a run with the new draws writes.
        CompileRequest request = set.request();
        // The lines go in by ticket and then by position, as one flat list of 12. Ticket t,
        // position p is entry 3 * (t - 1) + (p - 1): ticket 2, position 1 is entry 3.
        for (const Placement& p : kit.placements())
            request.draws << p.line;
        QTextDocument fresh;
        CompileRandom unused(0);
        Silent silent;
        QVERIFY(runExecute(request, fresh, unused, silent).completed);
        const QStringList freshDescribed = described(fresh);
        for (int block : changed)
            QCOMPARE(after[block], freshDescribed[block]);
        QCOMPARE(DrawRecord::fromText(DocumentInfo::comment(doc))->redraws,
                 (QList<Redraw>{{2, 1234}}));

        // Saved and opened again, the record rebuilds the redrawn set, and a
        // second redraw of the same ticket builds on it.
        set.reload(doc);
        // The rebuilt kit has to repeat the first draw and then the recorded redraw, in that
        // order. Comparing the keys covers every field of the placements but the block.
        ExamKit again = ExamKit::fromDocument(doc, set.request());
        QCOMPARE(AnswerKey::encode(again.placements()), AnswerKey::encode(kit.placements()));
        again.redraw(doc, 2, 99);
        set.reload(doc);
        QCOMPARE(AnswerKey::encode(ExamKit::fromDocument(doc, set.request()).placements()),
                 AnswerKey::encode(again.placements()));
    }

    void redrawRefused()
    {
        // Four tickets from files of five questions: one redraw fits, the
        // second finds every question of some place in use.
        Set set(4, 3, 5);
        QTextDocument doc;
        set.run(doc, 8);
        ExamKit kit = ExamKit::fromDocument(doc, set.request());
        // Takes the fifth question at each place. The tickets then hold four of the five, and the
        // one left over is what ticket 1 gave up; the refusal below means that it is not offered
        // again.
        kit.redraw(doc, 1, 1);
        const QStringList before = described(doc);
        const QString comment = DocumentInfo::comment(doc);
        const QString error = errorOf([&] { kit.redraw(doc, 3, 2); });
        QVERIFY2(error.startsWith("Билет 3 не заменён: для вопроса 1 не осталось вопросов, "
                                  "которых нет в других билетах"),
                 qPrintable(error));
        // A refusal must leave both the paragraphs and the comment alone, or the record would no
        // longer describe the tickets.
        QCOMPARE(described(doc), before);
        QCOMPARE(DocumentInfo::comment(doc), comment);

        // Tickets count from 1, so 5 and 0 are the nearest wrong numbers on either side.
        QCOMPARE(errorOf([&] { kit.redraw(doc, 5, 2); }),
                 QString("Номер билета должен быть целым числом от 1 до 4."));
        QCOMPARE(errorOf([&] { kit.redraw(doc, 0, 2); }),
                 QString("Номер билета должен быть целым числом от 1 до 4."));
        QCOMPARE(described(doc), before);
    }

    // The kit works only on what the record gives: an edited set, another
    // project or a document without a record is refused.
    void documentMustMatchRecord()
    {
        Set set;
        QTextDocument doc;
        set.run(doc, 4);
        QTextDocument edited;
        // The comment is copied over as it is, so the record can be read and names seed 4, but the
        // extra word no longer fits what that seed gives.
        edited.setPlainText(doc.toPlainText() + "лишнее");
        DocumentInfo::setComment(edited, DocumentInfo::comment(doc));
        const QString mismatch = CompilerTexts::recordMismatch.arg(4);
        QCOMPARE(errorOf([&] { ExamKit::fromDocument(edited, set.request()); }), mismatch);
        // Another project's set names the project it was made from.
        Set other(4, 3, 7);
        // The second fixture has a temporary folder of its own, so its project path differs from
        // the one in the record. The message has to name the recorded path, which tells the user
        // which project to open.
        QCOMPARE(errorOf([&] { ExamKit::fromDocument(doc, other.request()); }),
                 CompilerTexts::recordOtherProject.arg(set.base + "p.zpj"));
        QTextDocument none;
        none.setPlainText("Билет");
        QCOMPARE(errorOf([&] { ExamKit::fromDocument(none, set.request()); }),
                 CompilerTexts::noRecord);
    }
};

// Runs under QCoreApplication, without a GUI application object, so a test added here cannot rely
// on one.
QTEST_GUILESS_MAIN(TestExamKit)
#include "TestExamKit.moc"
