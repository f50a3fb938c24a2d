/*
 * Keeps a grid of question indexes in one flat vector, plus a sorted list of the indexes held at
 * each position. set changes both together, so dublNum can use a binary search and draw can choose
 * an unused index without retrying. create comes before the other calls, and tickets and positions
 * must stay within its counts.
 */
#include "compiler/TickList.h"

#include "compiler/CompileRandom.h"

#include <QString>
#include <algorithm>

void TickList::create(int ticketCount, int questionCount)
{
    m_tickets = std::max(ticketCount, 0);
    m_questions = std::max(questionCount, 0);
    m_cells.assign(size_t(m_tickets) * size_t(m_questions), -1);
    m_used.assign(size_t(m_questions), {});
}

void TickList::free()
{
    m_tickets = 0;
    m_questions = 0;
    m_cells.clear();
    m_cells.shrink_to_fit();
    m_used.clear();
    m_used.shrink_to_fit();
}

qint32 TickList::at(int ticket, int position) const
{
    // Row by row from 1-based numbers: with 5 questions, ticket 2, position 4 is cell 1 * 5 + 3 =
    // 8.
    return m_cells[size_t(ticket - 1) * size_t(m_questions) + size_t(position - 1)];
}

void TickList::set(int ticket, int position, qint32 question)
{
    qint32& cell = m_cells[size_t(ticket - 1) * size_t(m_questions) + size_t(position - 1)];
    std::vector<qint32>& used = m_used[size_t(position - 1)];
    // One copy of the old index goes, so another ticket holding the same question still counts.
    if (cell != -1)
        used.erase(std::lower_bound(used.begin(), used.end(), cell));
    cell = question;
    if (question != -1)
        used.insert(std::upper_bound(used.begin(), used.end(), question), question);
}

bool TickList::dublNum(int position, qint32 question) const
{
    const std::vector<qint32>& used = m_used[size_t(position - 1)];
    return !std::binary_search(used.begin(), used.end(), question);
}

qint32 TickList::draw(int position, int first, int count, bool noDuplicates,
                      CompileRandom& random) const
{
    if (!noDuplicates || count <= 0)
        return random.random(count) + first;
    const std::vector<qint32>& held = m_used[size_t(position - 1)];
    const auto begin = std::lower_bound(held.begin(), held.end(), first);
    // The 64-bit sum cannot overflow when first + count passes the int range.
    const auto end = std::lower_bound(begin, held.end(), qint64(first) + count);
    // A question held by several tickets (drawn without the rule) counts once.
    int used = 0;
    for (auto it = begin; it != end; ++it) {
        if (it == begin || *it != *(it - 1))
            ++used;
    }
    const int unused = count - used;
    if (unused <= 0) // only when the caller skipped the count check
        return random.random(count) + first;
    // The r-th unused index: step over every used one at or below it.
    qint32 v = first + random.random(unused);
    // With first 10, count 5, used 10 and 12, and a random value of 1, v goes 11, 12, 13.
    for (auto it = begin; it != end; ++it) {
        if (*it <= v && (it == begin || *it != *(it - 1)))
            ++v;
        else if (*it > v)
            break;
    }
    return v;
}

QString questionPrefix(int position)
{
    return QStringLiteral("  ") + QString::number(position) + QStringLiteral(". ");
}
