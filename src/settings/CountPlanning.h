#pragma once

#include "settings/BoundedIntValue.h"

#include <functional>

// "Оптимально" and "Максимально": propose the number of tickets and bound the
// questions per ticket from the line counts of the project's question files.
namespace CountPlanning {

// Upper bound of tickets when a question may come twice, and the ticket count
// proposed then; 30 is also the question bound of one-file mode in that case.
inline constexpr int freeTicketsBound = 70;
inline constexpr int freeTickets = 30;

struct Inputs
{
    int fileCount = 0;        // items of the question-file list
    int selected = -1;        // its selected item, -1 when none
    bool noDuplicates = true; // "Запретить дубли вопросов"
    bool oneFile = false;     // "Вопросы одним файлом"
};

// Line count of the question file at list index i; throws FileError when the
// file cannot be opened.
using LineCount = std::function<int(int index)>;

// Reads Q from `questions` as typed and sets bounds and values of both boxes.
// Returns false when it stopped before changing anything (Q of 0 or less, or
// one-file mode with no file selected). A FileError from lineCount passes
// through; bounds set before the failing file stay set.
bool gangValue(const Inputs& in, BoundedIntValue& tickets, BoundedIntValue& questions,
               const LineCount& lineCount);

// "Максимально": F questions (brought into the current bound), then gangValue.
bool maximum(const Inputs& in, BoundedIntValue& tickets, BoundedIntValue& questions,
             const LineCount& lineCount);

} // namespace CountPlanning
