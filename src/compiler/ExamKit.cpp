/*
 * Keeps the draws of a ticket set and lays documents out from them. A set read from a document is
 * first drawn from its recorded seed with an empty draws list, then its redraws are replayed;
 * later layouts carry the explicit draws and pass seed 0. The draws, placements, retired questions
 * and record describe one state and must advance together, since each redraw depends on what the
 * earlier ones left.
 */
#include "compiler/ExamKit.h"

#include "base/Errors.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompilerTexts.h"
#include "richtext/DocumentInfo.h"
#include "richtext/Holder.h"

#include <QDir>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <vector>

namespace {

// A record without a project (a set made before there was a project file)
// names none to blame.
bool sameProject(const QString& recorded, const QString& current)
{
    if (recorded.isEmpty())
        return true;
    if (current.isEmpty())
        return false;
    const QFileInfo a(recorded);
    const QFileInfo b(current);
    // Canonical paths see through links, but are empty for a missing file, so two different
    // missing projects would compare equal. Those are compared by their cleaned absolute paths
    // instead.
    if (a.exists() && b.exists())
        return a.canonicalFilePath() == b.canonicalFilePath();
    return QDir::cleanPath(a.absoluteFilePath()) == QDir::cleanPath(b.absoluteFilePath());
}

// Runs laid out for the kit show nothing; a run that stops keeps its message.
class QuietObserver : public CompileObserver
{
public:
    void message(const QString& text) override
    {
        // The first message is the one kept; later ones do not replace it.
        if (m_message.isEmpty())
            m_message = text;
    }
    const QString& text() const { return m_message; }

private:
    QString m_message;
};

CompileResult layOut(const CompileRequest& request, quint32 seed, QTextDocument& out)
{
    QuietObserver observer;
    CompileRandom random(seed);
    CompileResult result = runExecute(request, out, random, observer);
    if (!result.completed)
        throw VarnoqError(observer.text().isEmpty() ? CompilerTexts::drawsOutOfDate
                                                    : observer.text());
    return result;
}

// Compares paragraph text only, so a difference in formatting alone passes. Equal block counts
// keep y valid for as long as x is.
bool sameText(const QTextDocument& a, const QTextDocument& b)
{
    if (a.blockCount() != b.blockCount())
        return false;
    for (QTextBlock x = a.begin(), y = b.begin(); x.isValid(); x = x.next(), y = y.next()) {
        if (x.text() != y.text())
            return false;
    }
    return true;
}

// Ticket `ticket` drawn again: per place, a question from the place's source
// that no ticket holds there (with repeats allowed, any but the ticket's own)
// and that no earlier redraw took away. Every place is checked before
// anything is drawn; the replaced questions join the retired ones.
void drawAgain(QList<qint32>& draws, QList<QList<qint32>>& retired,
               const QList<PositionSource>& sources, int ticketCount, bool noDuplicates, int ticket,
               quint32 seed)
{
    const int questions = int(sources.size());
    // Draws lie ticket by ticket, and both numbers count from 1: with 5 questions per ticket,
    // ticket 3, place 2 is at (3 - 1) * 5 + (2 - 1) = 11.
    const auto cell = [&](int t, int j) { return qsizetype(t - 1) * questions + (j - 1); };
    // The first redraw gets an empty list per place; later ones keep what is already retired.
    retired.resize(questions);
    std::vector<std::vector<qint32>> candidates(static_cast<size_t>(questions));
    for (int j = 1; j <= questions; ++j) {
        const PositionSource& source = sources[j - 1];
        std::vector<qint32> taken(retired[j - 1].begin(), retired[j - 1].end());
        for (int t = 1; t <= ticketCount; ++t) {
            if (noDuplicates || t == ticket)
                taken.push_back(draws[cell(t, j)]);
        }
        std::sort(taken.begin(), taken.end());
        std::vector<qint32>& free = candidates[size_t(j - 1)];
        for (int v = source.first; v < source.first + source.count; ++v) {
            if (!std::binary_search(taken.begin(), taken.end(), v))
                free.push_back(v);
        }
        if (free.empty())
            throw VarnoqError(CompilerTexts::redrawShortage.arg(ticket).arg(j).arg(
                QDir::toNativeSeparators(source.file)));
    }
    // One generator serves the places in order and picks by index from ascending lists. Changing
    // either order would make recorded seeds give other questions.
    CompileRandom random(seed);
    for (int j = 1; j <= questions; ++j) {
        const std::vector<qint32>& free = candidates[size_t(j - 1)];
        retired[j - 1] << draws[cell(ticket, j)];
        draws[cell(ticket, j)] = free[size_t(random.random(int(free.size())))];
    }
}

} // namespace

ExamKit::ExamKit(const CompileRequest& request, const CompileResult& result,
                 const DrawRecord& record)
    : m_request(request), m_placements(result.placements), m_sources(result.sources),
      m_record(record)
{
    // From here on the layouts follow the draws actually placed. drawAgain indexes this list by
    // ticket and place, so it relies on the order of the placements.
    m_request.draws = draws();
}

ExamKit ExamKit::fromDocument(const QTextDocument& tickets, const CompileRequest& request)
{
    const std::optional<DrawRecord> record = DrawRecord::fromText(DocumentInfo::comment(tickets));
    if (!record)
        throw VarnoqError(CompilerTexts::noRecord);
    ExamKit kit;
    kit.m_record = *record;
    kit.m_request = request;
    kit.m_request.options.Algorithm = quint8(record->algorithm);
    kit.m_request.options.HideAnswer = record->answersCut;
    // Without a recorded row, the one in the request stands.
    if (record->selectedRow >= 0)
        kit.m_request.selectedRow = record->selectedRow;
    // The first layout must come from the recorded seed, not from draws the request already
    // carries.
    kit.m_request.draws.clear();

    // Made from another project: say which one, the usual reason for a set
    // that does not come out the same.
    const QString mismatch = sameProject(record->project, request.projectPath)
                                 ? CompilerTexts::recordMismatch.arg(record->seed)
                                 : CompilerTexts::recordOtherProject.arg(record->project);
    QTextDocument made;
    made.setUndoRedoEnabled(false);
    CompileResult result;
    try {
        result = layOut(kit.m_request, record->seed, made);
        if (!record->redraws.isEmpty()) {
            QList<qint32> draws;
            for (const Placement& p : result.placements)
                draws << p.line;
            const ProjectRec& rec = kit.m_request.project;
            // Replayed in recorded order, because each redraw excludes the questions held and
            // retired at that moment.
            for (const Redraw& r : record->redraws) {
                if (r.ticket < 1 || r.ticket > rec.TicketCount)
                    throw VarnoqError(mismatch);
                drawAgain(draws, kit.m_retired, result.sources, rec.TicketCount, rec.NoDuplicates,
                          r.ticket, r.seed);
            }
            kit.m_request.draws = draws;
            result = layOut(kit.m_request, 0, made);
        }
    } catch (const FileError&) {
        throw;
    } catch (const VarnoqError&) {
        throw VarnoqError(mismatch);
    }
    // redraw later finds paragraphs in the tickets by block number, so a kit is returned only when
    // the layout agrees with the document.
    if (!sameText(made, tickets))
        throw VarnoqError(mismatch);
    kit.m_placements = result.placements;
    kit.m_sources = result.sources;
    kit.m_request.draws = kit.draws();
    return kit;
}

QList<qint32> ExamKit::draws() const
{
    QList<qint32> list;
    list.reserve(m_placements.size());
    for (const Placement& p : m_placements)
        list << p.line;
    return list;
}

void ExamKit::layAnswers(QTextDocument& out) const
{
    // A copy is altered, so the kit's own request keeps its answer cutting for later redraws.
    CompileRequest request = m_request;
    request.options.HideAnswer = false;
    const CompileResult result = layOut(request, 0, out);
    // The examiner's copy must show the students' questions: a question file
    // changed since would put other text under the same draws.
    bool same = result.placements.size() == m_placements.size();
    // The kit's text may lack the answer choices, so a prefix is enough: "2+2 = " matches "2+2 =
    // a) 3 b) 4".
    for (qsizetype i = 0; same && i < m_placements.size(); ++i)
        same = result.placements[i].text.startsWith(m_placements[i].text);
    if (!same) {
        // The layout is already in out by now; it is emptied so that the caller is not left with
        // answers to other questions.
        out.clear();
        DocumentInfo::setComment(out, QString());
        throw VarnoqError(CompilerTexts::drawsOutOfDate);
    }
    DrawRecord record = m_record;
    record.answersCut = false;
    DocumentInfo::setComment(out, record.toText());
}

void ExamKit::redraw(QTextDocument& tickets, int ticket, quint32 seed)
{
    const ProjectRec& rec = m_request.project;
    if (ticket < 1 || ticket > rec.TicketCount)
        throw VarnoqError(CompilerTexts::badTicketNumber.arg(rec.TicketCount));
    // The draw and the layout can both throw, so they work on copies and a separate document.
    // Until they succeed, the kit and the tickets stay as they were.
    CompileRequest request = m_request;
    QList<QList<qint32>> retired = m_retired;
    drawAgain(request.draws, retired, m_sources, rec.TicketCount, rec.NoDuplicates, ticket, seed);
    QTextDocument made;
    made.setUndoRedoEnabled(false);
    const CompileResult result = layOut(request, 0, made);

    // Every question is one paragraph and every other paragraph is the same
    // in both layouts: the ticket's question paragraphs are replaced in place.
    const bool undo = tickets.isUndoRedoEnabled();
    // Turning undo off also discards the history the document had.
    tickets.setUndoRedoEnabled(false); // the record cannot be undone with the text
    QTextCursor cursor(&tickets);
    cursor.beginEditBlock();
    for (const Placement& p : result.placements) {
        if (p.ticket != ticket)
            continue;
        const QTextBlock from = made.findBlockByNumber(p.block);
        const QTextBlock to = tickets.findBlockByNumber(p.block);
        cursor.setPosition(to.position());
        // A block's length includes its paragraph separator: for 10 characters it is 11, and 10
        // are selected. Removing the separator would join two paragraphs and shift the block
        // numbers still to be used.
        cursor.setPosition(to.position() + to.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        Holder::copyRange(made, from.position(), from.position() + from.length() - 1, cursor);
    }
    cursor.endEditBlock();
    tickets.setUndoRedoEnabled(undo);

    // The next redraw starts from this state, and the record gains its entry in the same order
    // that fromDocument replays.
    m_request = request;
    m_retired = retired;
    m_placements = result.placements;
    m_record.redraws << Redraw{ticket, seed};
    DocumentInfo::setComment(tickets, m_record.toText());
}
