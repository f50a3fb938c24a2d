#pragma once

#include "compiler/CompileRun.h"
#include "compiler/DrawRecord.h"

#include <QByteArray>
#include <QList>

class QTextDocument;

// What an examiner needs beside the students' tickets: which question went
// where (the key), the same tickets with the answer choices kept, and one
// ticket drawn again without touching the others. The kit holds the set's
// draws; the documents are laid out from them by the compile run itself, so
// the answers copy matches the tickets question for question.
class ExamKit
{
public:
    // The set a run has just made: its request (the project, list, options
    // and files it used), its completed result and the record it left in the
    // document.
    ExamKit(const CompileRequest& request, const CompileResult& result, const DrawRecord& record);

    // The set a tickets document records in its comment, made again from
    // the project and its files: request gives the project, the list and the
    // base folder; the algorithm, the answer cutting and the row drawn from
    // are the record's. Throws VarnoqError when the document has no record or
    // when what the record gives differs from the document's text (the
    // project, its files or the tickets changed since).
    static ExamKit fromDocument(const QTextDocument& tickets, const CompileRequest& request);

    const DrawRecord& record() const { return m_record; }
    const QList<Placement>& placements() const { return m_placements; }
    int ticketCount() const { return m_request.project.TicketCount; }

    // The same tickets, each question with its answer choices. Throws
    // VarnoqError when a question file no longer gives the questions drawn.
    void layAnswers(QTextDocument& out) const;

    // Draws ticket `ticket` (from 1) again with this seed, from questions
    // that no ticket of the set holds at the same place (with repeats
    // allowed, from every question but the one it replaces) and that no
    // earlier redraw of the set replaced (a question taken out because it was
    // wrong must not come back), and writes its
    // new questions into tickets, the document the kit was made from: only
    // that ticket's question paragraphs change, and the document's record
    // gains the redraw. Throws VarnoqError, with nothing changed, for a ticket
    // number out of range or when a place has no question left to give.
    void redraw(QTextDocument& tickets, int ticket, quint32 seed);

private:
    ExamKit() = default;
    QList<qint32> draws() const;

    CompileRequest m_request;
    QList<Placement> m_placements;
    QList<PositionSource> m_sources;
    QList<QList<qint32>> m_retired; // per place, the questions redraws replaced
    DrawRecord m_record;
};
