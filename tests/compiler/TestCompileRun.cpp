/*
 * Checks runExecute(), which lays out exam tickets in a QTextDocument, by its paragraphs, its
 * placements and the order of its observer calls. Every test but the last builds a Base: a
 * temporary folder with a template, project and options records that the test then changes, and a
 * Recorder. Question files go in through addFile() before run(), which packs the records into a
 * CompileRequest. The Recorder lives as long as its Base, so calls pile up when a test runs twice.
 * The last test checks elapsedText() alone.
 */
#include "base/AppFolders.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "compiler/CompilerTexts.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentInfo.h"
#include "richtext/Holder.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfWriter.h"
#include "support/DocumentProbes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// Records what the run shows, in order.
class Recorder : public CompileObserver
{
public:
    void message(const QString& text) override { calls << "message " + text; }
    void runStarting() override { calls << "starting"; }
    void setFileName(const QString& path) override { fileName = path; }
    void setBusy(bool busy) override { calls << (busy ? "busy" : "idle"); }
    void setProgress(int percent) override { progress << percent; }
    void setStatus(const QString& tickets, const QString& questions) override
    {
        calls << "status " + tickets + "|" + questions;
    }
    void focusEditor() override { calls << "focus"; }
    void setTimeLabel(const QString& text) override { timeLabel = text; }
    void runFinished() override { calls << "finished"; }

    // Takes the events whose order matters, so a test can compare the whole list at once. File
    // name, progress and time label go to fields of their own, which keeps that list the same
    // whatever the elapsed time or the number of tickets.
    QStringList calls;
    QList<int> progress;
    QString fileName;
    QString timeLabel;
};

// A base folder with a template and question files in a temporary folder.
class Base
{
public:
    Base()
    {
        // QFile makes no folders, so these have to be there before write() puts the template into
        // Shablons.
        for (const char* sub : {"Vops", "Tickets", "Shablons"})
            QDir(m_dir.path()).mkpath(sub);
        // The slash at the end matters: paths are made by plain joining, as in base +
        // "Vops/нет.vop".
        base = m_dir.path() + '/';
        rec = defaultProjectRec(base);
        // The default project names this file as its TemplateFile; the tests for a missing
        // template delete it through that field.
        write("Shablons/DEMO.hbl", "Шапка\nБилет N\nТема\n\nПодпись");
        options = defaultOptionsRec(defaultPreviewRec());
    }

    QString write(const QString& name, const QString& text)
    {
        // The local QFile closes on return, so the text is on disk, as UTF-8, before a run opens
        // it.
        const QString path = base + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
        return path;
    }
    // A file of n questions "Файл <tag> вопрос <i>", numbered.
    QString questions(const QString& tag, int n)
    {
        // The leading number counts from 1 and the one in the text from 0, so the first line for
        // tag А is "1. Файл А вопрос 0". The number in the text is the line index that a Placement
        // reports.
        QStringList lines;
        for (int i = 0; i < n; ++i)
            lines << QString("%1. Файл %2 вопрос %3").arg(i + 1).arg(tag).arg(i);
        return write("Vops/" + tag + ".vop", lines.join('\n') + '\n');
    }
    // Fills the slot at FileCount and then moves the count on, so slots and count stay in step:
    // the first call lands in Files[0].
    void addFile(const QString& path) { rec.Files[size_t(rec.FileCount++)] = path; }

    // A new CompileRandom on each call makes a repeat with the same seed draw the same way,
    // however many runs came before. A negative listRows stands for the number of files in the
    // project, and the tests here leave it so. selectedRow counts from 0; -1 means that no row is
    // selected.
    CompileResult run(QTextDocument& target, quint32 seed = 1, int selectedRow = 0,
                      int listRows = -1)
    {
        CompileRandom random(seed);
        const CompileRequest request{rec, options, listRows < 0 ? rec.FileCount : listRows,
                                     selectedRow, base};
        return runExecute(request, target, random, observer);
    }

    QString base;
    ProjectRec rec;
    OptionsRec options;
    Recorder observer;

private:
    // Made before the constructor body runs, which needs its path, and removed from disk together
    // with the Base.
    QTemporaryDir m_dir;
};

// QTextCursor::charFormat() describes the character before the cursor, so offset 1 reads the first
// character of the paragraph. Offset 8 in "  1. Файл А" reads the "й": the number takes five
// characters and the question starts at the sixth. The paragraph needs at least that many
// characters, or the cursor runs on into the next one.
QTextCharFormat charAt(const QTextDocument& doc, int block, int offset = 1)
{
    QTextCursor c(doc.findBlockByNumber(block));
    c.setPosition(c.position() + offset);
    return c.charFormat();
}

} // namespace

class TestCompileRun : public QObject
{
    Q_OBJECT

private slots:
    // The fourteen paragraphs of two tickets of two questions from two files,
    // no template, a marker after the second ticket, hidden.
    void twoTicketsFromTwoFiles()
    {
        // Paragraphs by number: 0 blank, 1 title, 2 blank, 3 and 4 questions, 5 and 6 blank; then
        // 7 title, 8 blank, 9 and 10 questions, 11 the marker, 12 and 13 blank. The checks below
        // use these numbers, so a change in the ticket layout shifts them.
        Base b;
        b.addFile(b.questions("А", 3));
        b.addFile(b.questions("Б", 3));
        b.rec.TicketCount = 2;
        b.rec.QuestionCount = 2;
        // CaptAlign 2 comes out as titles on the right and SignAlign 1 as centred paragraphs after
        // the questions. The two differ from each other and from the questions on the left, so a
        // mix-up shows.
        b.rec.CaptAlign = 2;
        b.rec.SignAlign = 1;
        b.rec.FontSize = 12;
        QTextDocument doc;
        const CompileResult result = b.run(doc);
        QVERIFY(result.completed);

        const QStringList p = paragraphs(doc);
        QCOMPARE(p.size(), 14);
        const QString title = "ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N ";
        QCOMPARE(p[0], QString());
        QCOMPARE(p[1], title + "1");
        QCOMPARE(p[2], QString());
        QVERIFY(p[3].startsWith("  1. Файл А вопрос "));
        QVERIFY(p[4].startsWith("  2. Файл Б вопрос "));
        // The extra parentheses keep the preprocessor from taking the comma inside the braces for
        // a new macro argument.
        QCOMPARE(p.mid(5, 2), (QStringList{"", ""}));
        QCOMPARE(p[7], title + "2");
        QCOMPARE(p[8], QString());
        QVERIFY(p[9].startsWith("  1. Файл А вопрос "));
        QVERIFY(p[10].startsWith("  2. Файл Б вопрос "));
        QCOMPARE(p[11], AppFolders::pageMarkLine());
        QCOMPARE(p.mid(12), (QStringList{"", ""}));

        for (int t : {1, 7}) {
            QVERIFY(charAt(doc, t).fontWeight() > QFont::Medium);
            QCOMPARE(charAt(doc, t).fontPointSize(), 12.0);
            QCOMPARE(alignment(doc, t), Qt::AlignRight);
        }
        for (int q : {3, 4, 9, 10}) {
            QCOMPARE(alignment(doc, q), Qt::AlignLeft);
            QCOMPARE(charAt(doc, q).fontWeight(), int(QFont::Normal));
            QCOMPARE(charAt(doc, q, 8).fontPointSize(), 12.0); // the question itself
        }
        QCOMPARE(alignment(doc, 5), Qt::AlignHCenter);
        QCOMPARE(alignment(doc, 11), Qt::AlignHCenter);
        // A hidden marker still takes up its paragraph: the text is there, in small white letters.
        // pageMarkers() covers the visible case.
        QCOMPARE(charAt(doc, 11).fontPointSize(), 6.0);
        QCOMPARE(charAt(doc, 11).foreground().color(), QColor(Qt::white));
        // The paragraph values went to every paragraph.
        for (int i = 0; i < 14; ++i)
            QCOMPARE(Holder::paragraphValues(QTextCursor(doc.findBlockByNumber(i))).firstIndent, 5);

        QCOMPARE(b.observer.fileName, b.base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop");
        QCOMPARE(result.documentName, b.observer.fileName);
        // The busy state ends before the status text is set and the editor gets the focus, and
        // finished closes the run. There is no message, as nothing went wrong.
        QCOMPARE(b.observer.calls, (QStringList{"starting", "busy", "idle",
                                                "status Количество билетов 2|Количество вопросов 2",
                                                "focus", "finished"}));
        QCOMPARE(b.observer.progress, (QList<int>{50, 100}));
        // The last digit of the seconds is left open, so a run of less than ten seconds passes.
        QVERIFY(b.observer.timeLabel.startsWith("Время работы: 0:00:0"));
        QCOMPARE(result.placements.size(), 4);
        // Placements go ticket by ticket and by position within a ticket, both counted from 1. Of
        // the 2 x 2 here, index 2 is ticket 2, position 1, and index 3 is ticket 2, position 2.
        QCOMPARE(result.placements[3].ticket, 2);
        QCOMPARE(result.placements[3].position, 2);
        QCOMPARE(result.placements[3].file, b.rec.Files[1]);
        QVERIFY(p[10].endsWith(result.placements[3].text));
    }

    void formulasTravelIntoTheTickets()
    {
        // A question with an Office Math formula keeps it in its ticket: the
        // same group, one position, written back by the tickets' save.
        Base b;
        const QString vop = b.base + "Vops/Формулы.vop";
        QFile file(vop);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 "
                   "1. Solve {\\mmath{\\*\\moMath{\\mr{\\mt x}}}} now\\par "
                   "2. Find {\\mmath{\\*\\moMath{\\mr{\\mt y}}}}\\par}");
        // The QFile lives until the end of the test, so without this call the bytes could still
        // sit in its buffer when the run opens the file.
        file.close();
        b.addFile(vop);
        b.rec.TicketCount = 2;
        b.rec.QuestionCount = 1;
        QTextDocument doc;
        QVERIFY(b.run(doc).completed);

        // Two tickets of one question share a file of two, so each formula is drawn once, in an
        // order that depends on the seed; hence the sort before x and y are looked for. Exactly
        // two hits also mean that each formula stays one text fragment.
        QStringList groups;
        for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (RichText::isOfficeMath(it.fragment().charFormat()))
                    groups << QString::fromLatin1(
                        RichText::officeMathGroup(it.fragment().charFormat()));
        groups.sort();
        QCOMPARE(groups.size(), 2);
        QVERIFY2(groups[0].contains("\\mt x") && groups[1].contains("\\mt y"),
                 qPrintable(groups.join(" | ")));
        const QByteArray rtf = RtfWriter::write(doc);
        QVERIFY(rtf.contains("\\mt x") && rtf.contains("\\mt y"));
    }

    void pageMarkers_data()
    {
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QList<int>>("after"); // tickets followed by a marker
        // A marker follows each full page and the last ticket: 7 tickets by 3 give 3, 6 and then 7
        // for the short page. When the last page is full, as in "1 of 2", both rules meet at one
        // ticket and a single marker is put there. With 0 tickets per page there are no markers.
        QTest::newRow("3 of 7") << 3 << 7 << QList<int>{3, 6, 7};
        QTest::newRow("2 of 5") << 2 << 5 << QList<int>{2, 4, 5};
        QTest::newRow("off") << 0 << 4 << QList<int>{};
        QTest::newRow("1 of 2") << 1 << 2 << QList<int>{1, 2};
    }
    void pageMarkers()
    {
        QFETCH(int, perPage);
        QFETCH(int, tickets);
        QFETCH(QList<int>, after);
        Base b;
        b.addFile(b.questions("А", 1));
        // One question has to serve up to seven tickets, which the rule against repeats would
        // refuse.
        b.rec.NoDuplicates = false;
        b.rec.TicketsPerPage = perPage;
        b.rec.TicketCount = tickets;
        b.rec.HidePageMark = false;
        QTextDocument doc;
        QVERIFY(b.run(doc).completed);
        QList<int> found;
        // Counts the titles passed so far, so a marker is noted under the number of the ticket it
        // follows.
        int ticket = 0;
        const QStringList p = paragraphs(doc);
        for (int i = 0; i < p.size(); ++i) {
            if (p[i].startsWith("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ N "))
                ++ticket;
            if (p[i] == AppFolders::pageMarkLine()) {
                found << ticket;
                QVERIFY(charAt(doc, i).foreground().color() != QColor(Qt::white));
            }
        }
        QCOMPARE(found, after);
    }

    void failures_data()
    {
        QTest::addColumn<int>("files"); // question files of 6 lines in the list
        QTest::addColumn<bool>("oneFile");
        QTest::addColumn<int>("selectedRow");
        QTest::addColumn<int>("questionCount");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QString>("message"); // empty: none
        QTest::addColumn<int>("last");        // -1: the run ends before the status bar

        // Without files the run stops after idle, with no status, focus or finished. The other
        // rows go on to the status text, and last is the number of tickets it shows.
        QTest::newRow("empty list")
            << 0 << false << 0 << 1 << 2 << CompilerTexts::noFilesInProject << -1;
        QTest::newRow("one file, no row selected")
            << 1 << true << -1 << 1 << 2 << CompilerTexts::noFileSelected << 0;
        QTest::newRow("several files, too few files")
            << 2 << false << 0 << 3 << 2 << CompilerTexts::moreQuestionsThanFiles << 0;
        // Seven tickets without repeats need seven questions from a file, and each file has six.
        QTest::newRow("several files, too few questions")
            << 2 << false << 0 << 2 << 7 << CompilerTexts::moreTicketsThanQuestions << 1;
        // Six lines in two blocks of three: short at once.
        QTest::newRow("one file, too few questions in a block")
            << 1 << true << 0 << 2 << 4 << CompilerTexts::moreTicketsThanQuestions << 1;
    }
    void failures()
    {
        QFETCH(int, files);
        QFETCH(bool, oneFile);
        QFETCH(int, selectedRow);
        QFETCH(int, questionCount);
        QFETCH(int, tickets);
        QFETCH(QString, message);
        QFETCH(int, last);
        Base b;
        for (int i = 0; i < files; ++i)
            b.addFile(b.questions(QString::number(i), 6));
        b.rec.OneFile = oneFile;
        b.rec.QuestionCount = questionCount;
        b.rec.TicketCount = tickets;
        QTextDocument doc;
        // The old text has to vanish although the run fails. damagedCountsRefused() shows the
        // other case, where it stays.
        doc.setPlainText("the previous document");
        const CompileResult result = b.run(doc, 1, selectedRow);
        QVERIFY(!result.completed);
        QVERIFY(result.placements.isEmpty());
        QCOMPARE(doc.toPlainText(), QString());
        // Nothing to save: the next command does not ask about it.
        QVERIFY(!doc.isModified());
        QCOMPARE(b.observer.fileName, b.base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop");
        // The message comes while the run is still busy, and idle follows it in every row.
        QStringList expected{"starting", "busy", "message " + message, "idle"};
        if (last >= 0)
            expected << QString("status Количество билетов %1|Количество вопросов %2")
                            .arg(last)
                            .arg(questionCount)
                     << "focus"
                     << "finished";
        QCOMPARE(b.observer.calls, expected);
    }

    void oneFileMissingSaysNothing()
    {
        // Here a missing file shows in the result alone, with neither an exception nor a message.
        // With several files under algorithm 2 it throws FileError, as fileErrorsStopTheRun()
        // checks.
        Base b;
        b.addFile(b.base + "Vops/нет.vop");
        b.rec.OneFile = true;
        QTextDocument doc;
        QVERIFY(!b.run(doc).completed);
        QVERIFY(doc.isEmpty());
        QCOMPARE(b.observer.calls, (QStringList{"starting", "busy", "idle",
                                                "status Количество билетов 0|Количество вопросов 1",
                                                "focus", "finished"}));
    }

    // Algorithm 1 reads a missing file as an empty one: the position keeps
    // its number only, or, with the rule on, the shortage stops the run.
    void algorithmOneMissingFile()
    {
        Base b;
        b.addFile(b.questions("А", 3));
        b.addFile(b.base + "Vops/нет.vop");
        b.rec.QuestionCount = 2;
        b.rec.TicketCount = 1;
        b.rec.NoDuplicates = false;
        b.options.Algorithm = 1;
        QTextDocument doc;
        QVERIFY(b.run(doc).completed);
        // Paragraph 4 is the second question of ticket 1: a blank, the title, a blank and the
        // first question come before it.
        QCOMPARE(paragraphs(doc)[4], QString("  2. "));
        b.rec.NoDuplicates = true;
        QVERIFY(!b.run(doc).completed);
        // The observer holds the calls of both runs by now, so the check looks for the message
        // instead of comparing the list.
        QVERIFY(b.observer.calls.contains("message " + CompilerTexts::moreTicketsThanQuestions));
    }

    // A file error stops the run with everything released: the busy state is
    // off and the document can be written again.
    void fileErrorsStopTheRun_data()
    {
        QTest::addColumn<bool>("templateMissing");
        QTest::addColumn<bool>("useTemplate");
        QTest::newRow("algorithm 2, question file missing") << false << false;
        QTest::newRow("template missing, template on") << true << true;
    }
    // A project without a template compiles when its template file is gone.
    void unusedTemplateIsNotRead()
    {
        Base b;
        b.addFile(b.questions("А", 3));
        b.addFile(b.questions("Б", 3));
        b.rec.QuestionCount = 2;
        b.rec.UseTemplate = false;
        QVERIFY(QFile::remove(b.rec.TemplateFile));
        QTextDocument doc;
        const bool completed = b.run(doc).completed;
        QVERIFY2(completed, qPrintable(b.observer.calls.join('|')));
        QVERIFY(doc.toPlainText().contains("Файл Б"));
    }
    void fileErrorsStopTheRun()
    {
        QFETCH(bool, templateMissing);
        QFETCH(bool, useTemplate);
        Base b;
        b.addFile(b.questions("А", 3));
        // Each row breaks one thing only. Without templateMissing the second question file is
        // absent and the template is not used; with it both question files exist and just the
        // template is gone. So the exception has one possible source.
        b.addFile(templateMissing ? b.questions("Б", 3) : b.base + "Vops/нет.vop");
        b.rec.QuestionCount = 2;
        b.rec.UseTemplate = useTemplate;
        if (templateMissing)
            QFile::remove(b.rec.TemplateFile);
        QTextDocument doc;
        doc.setPlainText("old");
        QVERIFY_THROWS_EXCEPTION(FileError, b.run(doc));
        QCOMPARE(b.observer.calls.count("busy"), b.observer.calls.count("idle"));
        QVERIFY(!b.observer.calls.contains("status Количество билетов 0|Количество вопросов 2"));
        QVERIFY(doc.isEmpty());
        // Typing has to work after the failure and undo has to be on, or edits made in this
        // document could not be taken back.
        QTextCursor(&doc).insertText("usable");
        QVERIFY(doc.isUndoRedoEnabled());
        QCOMPARE(doc.toPlainText(), QString("usable"));
    }

    // Only a damaged project holds such counts: refused before anything is touched.
    void damagedCountsRefused_data()
    {
        QTest::addColumn<int>("tickets");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("message");
        QTest::newRow("no questions") << 2 << 0 << CompilerTexts::badQuestionCount.arg(0);
        QTest::newRow("negative questions") << 2 << -3 << CompilerTexts::badQuestionCount.arg(-3);
        QTest::newRow("no tickets") << 0 << 1 << CompilerTexts::badTicketCount.arg(0);
        // 2000000000 still fits an int, whose upper limit is 2147483647, so the number reaches the
        // run unchanged and is refused for its size.
        QTest::newRow("absurd tickets")
            << 2000000000 << 1 << CompilerTexts::badTicketCount.arg(2000000000);
    }
    void damagedCountsRefused()
    {
        QFETCH(int, tickets);
        QFETCH(int, questions);
        QFETCH(QString, message);
        Base b;
        b.addFile(b.questions("А", 3));
        b.rec.OneFile = true;
        b.rec.TicketCount = tickets;
        b.rec.QuestionCount = questions;
        QTextDocument doc;
        doc.setPlainText("kept");
        QVERIFY(!b.run(doc).completed);
        // The exact list matters: there is no starting and no busy before the message, so no idle,
        // status or finished has to follow.
        QCOMPARE(b.observer.calls, QStringList{"message " + message});
        QCOMPARE(doc.toPlainText(), QString("kept"));
    }

    // 23 lines, four positions: blocks of five, lines 20..22 never used.
    void oneFileBlocks()
    {
        Base b;
        const QString file = b.questions("А", 23);
        b.addFile(b.questions("Б", 2));
        b.addFile(file);
        b.rec.OneFile = true;
        b.rec.NoDuplicates = false;
        b.rec.QuestionCount = 4;
        b.rec.TicketCount = 60;
        QTextDocument doc;
        const CompileResult result = b.run(doc, 5, 1);
        QVERIFY(result.completed);
        QCOMPARE(result.placements.size(), 240);
        QSet<int> lines;
        for (const Placement& p : result.placements) {
            QCOMPARE(p.file, file);
            QVERIFY(p.line >= 5 * (p.position - 1) && p.line < 5 * p.position);
            lines.insert(p.line);
        }
        // 60 tickets give 60 draws for each block of five, enough for all 20 usable lines to turn
        // up. The fixed seed makes that outcome the same each time the test runs.
        QCOMPARE(lines.size(), 20);

        // Fewer lines than positions: every question is the first line.
        b.rec.QuestionCount = 30;
        b.rec.TicketCount = 2;
        const CompileResult few = b.run(doc, 5, 1);
        QVERIFY(few.completed);
        for (const Placement& p : few.placements)
            QCOMPARE(p.line, 0);
    }

    // Only the first QuestionCount files of the list serve, file j position j.
    void severalFilesUseTheFirstFiles()
    {
        Base b;
        for (const char* tag : {"А", "Б", "В"})
            b.addFile(b.questions(tag, 4));
        b.rec.QuestionCount = 2;
        b.rec.TicketCount = 4;
        QTextDocument doc;
        const CompileResult result = b.run(doc);
        QVERIFY(result.completed);
        // Positions count from 1 and Files from 0, so position 2 belongs to Files[1].
        for (const Placement& p : result.placements)
            QCOMPARE(p.file, b.rec.Files[size_t(p.position - 1)]);
        QVERIFY(!doc.toPlainText().contains("Файл В"));
        // With as many questions as tickets every column is a permutation.
        for (int j = 1; j <= 2; ++j) {
            // Four tickets take one line each from a file of four. A set drops equal values, so a
            // single repeat would leave three entries.
            QSet<int> column;
            for (const Placement& p : result.placements)
                if (p.position == j)
                    column.insert(p.line);
            QCOMPARE(column.size(), 4);
        }
    }

    // The same seed gives the same document; both algorithms give the same
    // document too, as they differ only in how often files are read.
    void sameSeedSameDocument()
    {
        Base b;
        for (const char* tag : {"А", "Б", "В"})
            b.addFile(b.questions(tag, 40));
        b.rec.QuestionCount = 3;
        b.rec.TicketCount = 30;
        b.rec.UseTemplate = true;
        QTextDocument first;
        QTextDocument second;
        b.run(first, 77);
        b.options.Algorithm = 1;
        b.run(second, 77);
        // Only the record of the run, which names the algorithm, differs.
        QVERIFY(DocumentInfo::comment(first).contains("алгоритм: 2;"));
        QVERIFY(DocumentInfo::comment(second).contains("алгоритм: 1;"));
        // The comments go after the two checks that read them and before the documents are
        // compared as RTF.
        DocumentInfo::setComment(first, QString());
        DocumentInfo::setComment(second, QString());
        QCOMPARE(RtfWriter::write(second), RtfWriter::write(first));
        b.run(second, 78);
        QVERIFY(RtfWriter::write(second) != RtfWriter::write(first));
    }

    void captionNamesTheDocument()
    {
        Base b;
        b.addFile(b.questions("А", 3));
        // The blank at the end is kept. It stands before the extension in the file name and
        // doubles up in the title, which is the caption, then " N " and the number.
        b.rec.TicketCaption = "ВАРИАНТ ";
        b.rec.TicketCount = 3;
        b.options.HideAnswer = false;
        QTextDocument doc;
        QVERIFY(b.run(doc).completed);
        QCOMPARE(b.observer.fileName, b.base + "Tickets/ВАРИАНТ .vop");
        QCOMPARE(paragraphs(doc)[1], QString("ВАРИАНТ  N 1"));
        // The percentages are cut, not rounded: 100 * 2 / 3 gives 66.
        QCOMPARE(b.observer.progress, (QList<int>{33, 66, 100}));
    }

    void elapsedTextFormat()
    {
        QCOMPARE(elapsedText(0), QString("0:00:00"));
        // The argument is in milliseconds: 3723400 is 3723.4 seconds, that is 3600 + 2 * 60 + 3,
        // and the 0.4 is dropped. Hours have no leading zero.
        QCOMPARE(elapsedText(3723400), QString("1:02:03"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// or the link fails.
QTEST_MAIN(TestCompileRun)
#include "TestCompileRun.moc"
