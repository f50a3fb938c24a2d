/*
 * Composes the tickets document of one run and reports its course to an observer. run() checks the
 * counts and the template's place before it touches the target, then loads the template, builds
 * the layout and passes control to oneFile() or severalFiles(). Both loop over tickets and
 * positions and describe the lines open to a position as a block, a first line and a count.
 * insertVop() picks a line in that block, has the layout write it and records the placement. Small
 * guard objects close the edit block and the busy state when a run stops early or throws.
 */
#include "compiler/CompileRun.h"

#include "base/AppFolders.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "base/OutsideText.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompilerTexts.h"
#include "compiler/DrawRecord.h"
#include "compiler/KeyText.h"
#include "compiler/QuestionReader.h"
#include "compiler/TickList.h"
#include "compiler/TicketLayout.h"
#include "project/ProjectRec.h"
#include "project/StoredPath.h"
#include "richtext/DocumentFile.h"
#include "richtext/DocumentInfo.h"
#include "richtext/Holder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTextCursor>
#include <QTextDocument>
#include <QTime>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Counts far beyond what the settings allow come only from a damaged file;
// refusing them keeps the ticket list from asking for gigabytes.
constexpr int maxCount = 10000;

std::unique_ptr<QTextDocument> newHolder()
{
    auto holder = std::make_unique<QTextDocument>();
    holder->setUndoRedoEnabled(false);
    return holder;
}

// The editor's document takes the whole run as one edit: it is laid out once
// at the end, and with undo off the run's steps do not pile up in memory.
class TargetEdit
{
public:
    explicit TargetEdit(QTextDocument& doc) : m_doc(doc), m_undo(doc.isUndoRedoEnabled())
    {
        m_doc.setUndoRedoEnabled(false);
        m_cursor = QTextCursor(&m_doc);
        m_cursor.beginEditBlock();
    }
    // Runs on early returns and exceptions too: the block is closed first, then the document gets
    // back the undo setting it came with.
    ~TargetEdit()
    {
        m_cursor.endEditBlock();
        m_doc.setUndoRedoEnabled(m_undo);
    }
    TargetEdit(const TargetEdit&) = delete;
    TargetEdit& operator=(const TargetEdit&) = delete;

private:
    QTextDocument& m_doc;
    bool m_undo;
    QTextCursor m_cursor;
};

// Pairs setBusy(true) with one setBusy(false). The destructor hides too, so a return or an
// exception after show() still ends the busy state, and m_on turns a second hide() into nothing.
class Busy
{
public:
    explicit Busy(CompileObserver& observer) : m_observer(observer) {}
    ~Busy() { hide(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
    void show()
    {
        m_observer.setBusy(true);
        m_on = true;
    }
    void hide()
    {
        if (m_on) {
            m_on = false;
            m_observer.setBusy(false);
        }
    }

private:
    CompileObserver& m_observer;
    bool m_on = false;
};

// A question file as the run reads it: the text as the file has it, and the
// project's question format, merged into each question as it is copied.
struct Source
{
    const QTextDocument& holder;
    QTextCharFormat format;
};

// Algorithm 1 loads file j afresh for every draw. A file read earlier in the
// run whose size and modification time are unchanged would load into the very
// same holder, so that holder is kept and used again.
class FreshLoads
{
public:
    explicit FreshLoads(const ProjectRec& project) : m_project(project) {}

    // The Source returned refers to a holder kept here and stays good until the next call with the
    // same path, which replaces the holder if the file has changed. A missing file or a folder
    // gives an empty document instead of an error.
    Source resLoad(const QString& path)
    {
        const QFileInfo info(path);
        if (path.isEmpty() || !info.exists() || info.isDir())
            return {m_empty, {}}; // the work holder, emptied after the previous draw
        // A new entry has no holder, so the first request loads. Size and time are stored before
        // loading, and a file that gives no format keeps a cleared holder: it counts as empty and
        // is not tried again until its size or time changes.
        Entry& entry = m_loaded[path];
        if (!entry.holder || entry.size != info.size() || entry.modified != info.lastModified()) {
            entry.holder = newHolder();
            entry.size = info.size();
            entry.modified = info.lastModified();
            const std::optional<QTextCharFormat> format = QuestionReader::loadQuestions(
                *entry.holder, path, m_project, quint32(m_project.FontColor), m_project.FontStyle);
            entry.format = format.value_or(QTextCharFormat());
            if (!format)
                entry.holder->clear();
        }
        return {*entry.holder, entry.format};
    }

private:
    struct Entry
    {
        qint64 size = -1;
        QDateTime modified;
        std::unique_ptr<QTextDocument> holder;
        QTextCharFormat format;
    };
    const ProjectRec& m_project;
    QTextDocument m_empty;
    std::map<QString, Entry> m_loaded;
};

class CompileRun
{
public:
    CompileRun(const CompileRequest& request, QTextDocument& target, CompileRandom& random,
               CompileObserver& observer)
        : m_request(request), m_project(request.project), m_target(target), m_random(random),
          m_observer(observer)
    {
    }

    CompileResult run();

private:
    bool insertVop(int t, int g, int n, int j, const Source& source, const QString& file);
    bool oneFile();
    bool severalFiles();
    // Where a path of the record is found here.
    QString locate(const QString& stored, StoredPath::Kind kind) const
    {
        return StoredPath::locate(stored, kind, m_request.projectDir, m_request.baseDir);
    }

    const CompileRequest& m_request;
    const ProjectRec& m_project;
    QTextDocument& m_target;
    CompileRandom& m_random;
    CompileObserver& m_observer;
    TickList m_tickList;
    std::unique_ptr<TicketLayout> m_layout;
    CompileResult m_result;
};

CompileResult CompileRun::run()
{
    const ProjectRec& rec = m_project;
    // Both counts must lie in 1..maxCount before the ticket list is sized or lines are divided by
    // them. A refusal here returns with the target untouched and completed false.
    if (rec.TicketCount < 1 || rec.TicketCount > maxCount) {
        m_observer.message(CompilerTexts::badTicketCount.arg(rec.TicketCount));
        return m_result;
    }
    if (rec.QuestionCount < 1 || rec.QuestionCount > maxCount) {
        m_observer.message(CompilerTexts::badQuestionCount.arg(rec.QuestionCount));
        return m_result;
    }

    if (const std::optional<QString> outside = templateOutside(m_request);
        outside && !m_request.templateAnywhere)
        throw VarnoqError(CompilerTexts::templateOutsideRefused.arg(
            OutsideText::oneLine(QDir::toNativeSeparators(*outside), 300)));

    QTextDocument& target = m_target;
    target.clear();
    DocumentInfo::clear(target);
    // An optional, so that the block can be closed before the status calls below. It is declared
    // ahead of busy, so on an exception the busy state ends first and the edit block after it.
    std::optional<TargetEdit> edit(std::in_place, target);
    m_observer.runStarting();
    m_result.documentName = ticketsDocumentName(m_request.baseDir, rec.TicketCaption);
    m_observer.setFileName(m_result.documentName);
    QElapsedTimer clock;
    clock.start();

    Busy busy(m_observer);
    const std::unique_ptr<QTextDocument> templ = newHolder();
    m_tickList.create(rec.TicketCount, rec.QuestionCount);
    // A project without a template does not need its file: a missing or
    // unreadable template must not stop it.
    if (rec.UseTemplate)
        DocumentFile::load(*templ, locate(rec.TemplateFile, StoredPath::Kind::Template));
    const CopyRec copy = readTemplate(*templ, AppFolders::pageMarkText());
    m_layout =
        std::make_unique<TicketLayout>(target, rec, *templ, copy, AppFolders::pageMarkLine());
    m_result.last = 0;
    busy.show();

    // Tested after show(), so the message appears while the busy state is on, and the Busy
    // destructor ends it on return. The status, focus, time label and runFinished calls are not
    // made on this path.
    if (m_request.listRows <= 0) {
        m_observer.message(CompilerTexts::noFilesInProject);
        edit.reset();
        // Nothing was written: an empty document is nothing to save.
        target.setModified(false);
        return m_result;
    }

    m_result.completed = rec.OneFile ? oneFile() : severalFiles();
    // What a stopped run had placed is dropped, so the caller gets either the full lists or none;
    // last keeps the ticket it had reached.
    if (!m_result.completed) {
        m_result.placements.clear();
        m_result.sources.clear();
    } else {
        DrawRecord record;
        record.seed = m_random.seed();
        record.algorithm = m_request.options.algorithmNumber();
        record.answersCut = m_request.options.HideAnswer;
        record.selectedRow = rec.OneFile ? m_request.selectedRow : -1;
        record.made = DrawRecord::now();
        record.project = m_request.projectPath;
        DocumentInfo::setComment(target, record.toText());
    }

    busy.hide();
    m_tickList.free();
    m_layout.reset();
    loadFormat(target, rec);
    edit.reset(); // the editor shows the document from here on
    // A run stopped before it wrote a ticket leaves nothing to save.
    if (!m_result.completed && Holder::lineCount(target) == 0)
        target.setModified(false);
    // The first figure is last, not TicketCount: a run stopped in ticket 3 shows 3, a completed
    // one the full count.
    m_observer.setStatus(CompilerTexts::ticketCountStatus + QString::number(m_result.last),
                         CompilerTexts::questionCountStatus + QString::number(rec.QuestionCount));
    m_observer.focusEditor();
    m_result.elapsedMs = clock.elapsed();
    m_observer.setTimeLabel(CompilerTexts::workTime + elapsedText(m_result.elapsedMs));
    m_observer.runFinished();
    return m_result;
}

bool CompileRun::oneFile()
{
    const ProjectRec& rec = m_project;
    const int rows = std::min(m_request.listRows, ProjectRec::maxFiles);
    if (m_request.selectedRow < 0 || m_request.selectedRow >= rows) {
        m_observer.message(CompilerTexts::noFileSelected);
        return false;
    }
    const QString file =
        locate(rec.Files[size_t(m_request.selectedRow)], StoredPath::Kind::QuestionFile);
    const std::unique_ptr<QTextDocument> work = newHolder();
    const std::optional<QTextCharFormat> format =
        QuestionReader::loadQuestions(*work, file, rec, quint32(rec.FontColor), rec.FontStyle);
    if (!format)
        return false;
    const Source source{*work, *format};
    const int s = Holder::lineCount(*work) / rec.QuestionCount;
    for (int c = 1; c <= rec.TicketCount; ++c) {
        m_layout->biletTitle(c);
        m_observer.setProgress(c * 100 / rec.TicketCount);
        for (int j = 1; j <= rec.QuestionCount; ++j) {
            m_result.last = c;
            if (!insertVop(c, s * (j - 1), s, j, source, file))
                return false;
        }
        m_layout->biletSign(c);
    }
    return true;
}

// Position j draws from the whole of the file in row j; rows after QuestionCount are not used.
// Algorithm 2 loads the files once before the first title, so a file that cannot be read throws
// before a ticket is written. Otherwise each draw asks FreshLoads, where a missing file counts as
// empty.
bool CompileRun::severalFiles()
{
    const ProjectRec& rec = m_project;
    const int rows = std::min(m_request.listRows, ProjectRec::maxFiles);
    if (rows < rec.QuestionCount) {
        m_observer.message(CompilerTexts::moreQuestionsThanFiles);
        return false;
    }
    const bool alg2 = m_request.options.algorithmNumber() == 2;
    QStringList files;
    for (int j = 1; j <= rec.QuestionCount; ++j)
        files << locate(rec.Files[size_t(j - 1)], StoredPath::Kind::QuestionFile);
    // loaded refers to the documents in holders. These sit on the heap, so growth of the vector
    // does not move them, and holders, declared first, is destroyed last.
    std::vector<std::unique_ptr<QTextDocument>> holders;
    std::vector<Source> loaded;
    if (alg2) {
        for (const QString& file : files) {
            holders.push_back(newHolder());
            DocumentFile::load(*holders.back(), file);
            loaded.push_back({*holders.back(),
                              QuestionReader::questionFormat(
                                  *holders.back(), rec, quint32(rec.FontColor), rec.FontStyle)});
        }
    }
    FreshLoads fresh(rec);
    for (int c = 1; c <= rec.TicketCount; ++c) {
        m_layout->biletTitle(c);
        m_observer.setProgress(c * 100 / rec.TicketCount);
        for (int j = 1; j <= rec.QuestionCount; ++j) {
            m_result.last = c;
            const QString& file = files.at(j - 1);
            const Source source = alg2 ? loaded[size_t(j - 1)] : fresh.resLoad(file);
            if (!insertVop(c, 0, Holder::lineCount(source.holder), j, source, file))
                return false;
        }
        m_layout->biletSign(c);
    }
    return true;
}

// Places question j of ticket t, taken from the n lines of the source that begin at line g.
// Returns false after telling the observer why, and the callers then end the run.
bool CompileRun::insertVop(int t, int g, int n, int j, const Source& source, const QString& file)
{
    const QTextDocument& holder = source.holder;
    const ProjectRec& rec = m_project;
    // With NoDuplicates a position needs at least as many lines as there are tickets: a block of
    // 25 lines with 30 tickets stops at the first question. Tested at every call, since algorithm
    // 1 may find a file changed between tickets; a run laid out from given draws is held to it
    // too.
    if (rec.NoDuplicates && n < rec.TicketCount) {
        m_layout->clearText();
        m_observer.message(CompilerTexts::moreTicketsThanQuestions);
        return false;
    }
    qint32 v;
    if (!m_request.draws.isEmpty()) {
        // Draws are stored ticket by ticket: with 5 questions, ticket 3 position 2 is entry 2 * 5
        // + 1 = 11. A list that is too short yields -1, which the range test below refuses, as g
        // is not negative.
        v = m_request.draws.value(qsizetype(t - 1) * rec.QuestionCount + (j - 1), -1);
        // An empty source gives its first line, as a draw from it does.
        if (n > 0 ? (v < g || v >= g + n) : v != g) {
            m_layout->clearText();
            m_observer.message(CompilerTexts::drawsOutOfDate);
            return false;
        }
    } else if (rec.NoDuplicates) {
        v = m_tickList.draw(j, g, n, true, m_random);
    } else {
        v = m_random.random(n) + g;
    }
    m_tickList.set(t, j, v);
    // Ticket 1 passes through the positions once, in order, so entry j - 1 describes position j.
    if (t == 1)
        m_result.sources.push_back({file, g, n});
    const bool cut = m_request.options.HideAnswer;
    QuestionReader::Question question = m_layout->writeQuestion(j, holder, v, cut, source.format);
    const QString key = KeyText::of(holder, question.range.from, question.range.to);
    m_result.placements.push_back(
        {t, j, file, v, std::move(question.text), m_layout->questionBlock(), key});
    return true;
}

} // namespace

CompileResult runExecute(const CompileRequest& request, QTextDocument& target,
                         CompileRandom& random, CompileObserver& observer)
{
    return CompileRun(request, target, random, observer).run();
}

// Reads just the request and the disk, so it can be asked before a run. An unusable path is sorted
// out first, and the disk is not asked about it.
std::optional<QString> templateOutside(const CompileRequest& request)
{
    const ProjectRec& rec = request.project;
    if (!rec.UseTemplate)
        return std::nullopt;
    const QString path = StoredPath::locate(rec.TemplateFile, StoredPath::Kind::Template,
                                            request.projectDir, request.baseDir);
    // A template that is not there fails to open, with its own message.
    if (!OutsideText::isUsablePath(path) || !QFileInfo::exists(path) ||
        StoredPath::isInsideFolders(path, request.projectDir, request.baseDir))
        return std::nullopt;
    return QFileInfo(path).absoluteFilePath();
}

QString ticketsDocumentName(const QString& baseDir, const QString& caption)
{
    // The caption is text, not a path: whatever it holds, the name stays
    // one file inside the Tickets folder.
    return baseDir + CompilerTexts::ticketsFolder +
           OutsideText::fileName(caption, CompilerTexts::ticketsExtension);
}

// Counts from midnight and drops what is below a second: 3725900 ms gives 1:02:05.
QString elapsedText(qint64 ms)
{
    return QTime(0, 0).addMSecs(ms).toString(QStringLiteral("H:mm:ss"));
}
