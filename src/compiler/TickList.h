#pragma once

#include <QtGlobal>
#include <vector>

class CompileRandom;

// The questions drawn in one compile run: for ticket t and position j (both
// from 1) the question index taken, -1 while not drawn.
class TickList
{
public:
    // CreateTickList: tickets x questions cells, all -1.
    void create(int ticketCount, int questionCount);
    // FreeTickList.
    void free();

    int ticketCount() const { return m_tickets; }
    int questionCount() const { return m_questions; }
    qint32 at(int ticket, int position) const;
    void set(int ticket, int position, qint32 question);

    // DublNum: true when no ticket holds the question at this position yet.
    bool dublNum(int position, qint32 question) const;

    // A question index from first .. first + count - 1. With noDuplicates the
    // draw is uniform over those that no ticket holds at this position yet, so
    // no duplicate can occur while count is at least the number of tickets;
    // otherwise uniform over all of them.
    qint32 draw(int position, int first, int count, bool noDuplicates, CompileRandom& random) const;

private:
    int m_tickets = 0;
    int m_questions = 0;
    std::vector<qint32> m_cells;
    // Per position, the question indexes held so far, sorted: a draw among
    // the unused then needs neither a search of the whole column nor a sort.
    std::vector<std::vector<qint32>> m_used;
};

// The text in front of every question of a ticket: two spaces, the position,
// a full stop and a space.
QString questionPrefix(int position);
