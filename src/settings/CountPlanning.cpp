/*
 * Works out ticket and question counts by changing the two boxes passed in. gangValue reads the
 * question count first, then sets a box's bound before its value, because setValue clamps to the
 * bound in force. With duplicates forbidden the line counts limit the tickets; otherwise fixed
 * figures apply and no file is read.
 */
#include "settings/CountPlanning.h"

#include <algorithm>

namespace CountPlanning {

bool gangValue(const Inputs& in, BoundedIntValue& tickets, BoundedIntValue& questions,
               const LineCount& lineCount)
{
    const int f = in.fileCount;
    int q = questions.value();

    if (in.noDuplicates) {
        // A negative count typed and not yet brought in would give a
        // meaningless bound; it stops like 0 does.
        if (in.oneFile && in.selected < 0)
            return false;
        if (q <= 0)
            return false;
        if (!in.oneFile) {
            questions.setUpper(f);
            if (f < q) {
                questions.setValue(f);
                // Read back because the box's lower bound may have kept it above f.
                q = questions.value();
            }
            // The first file always counts, even when Q was brought down to 0.
            int t = lineCount(0);
            for (int i = 1; i < q; ++i)
                t = std::min(t, lineCount(i));
            // The shortest file used sets the limit: files of 12 and 9 lines give 9 tickets.
            tickets.setUpper(t);
            tickets.setValue(t);
        } else {
            const int n = lineCount(in.selected);
            questions.setUpper(n);
            if (n < q) {
                questions.setValue(n);
                q = questions.value();
            }
            // 50 lines at 3 questions give 16 tickets; q can be 0 here when the file has no lines.
            const int t = q > 0 ? n / q : 0;
            tickets.setUpper(t);
            tickets.setValue(t);
        }
        return true;
    }

    if (!in.oneFile) {
        questions.setUpper(f);
        if (f < q)
            questions.setValue(f);
    } else {
        // Only the bound moves; a larger typed count stays shown for now.
        questions.setUpper(freeTickets);
    }
    tickets.setUpper(freeTicketsBound);
    tickets.setValue(freeTickets);
    return true;
}

bool maximum(const Inputs& in, BoundedIntValue& tickets, BoundedIntValue& questions,
             const LineCount& lineCount)
{
    questions.setValue(in.fileCount);
    return gangValue(in, tickets, questions, lineCount);
}

} // namespace CountPlanning
