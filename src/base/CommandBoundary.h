#pragma once

#include "base/Errors.h"
#include "base/Prompts.h"

#include <utility>

// The one boundary of a user command, for every window, dialog and toolbar:
// a Cancel answer (AbortError) ends the command without a word, any other
// error of ours is shown in a message box titled with the program's title.
// True when the command ran to its end.
template <typename F> bool runGuarded(Prompts& prompts, F&& command)
{
    try {
        std::forward<F>(command)();
        return true;
    } catch (const AbortError&) {
    } catch (const VarnoqError& e) {
        prompts.message(e.message());
    }
    return false;
}
