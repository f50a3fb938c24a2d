/*
 * Answers prompts from queues and records the texts of messages and questions, so callers run
 * without a dialog. An answer is taken once, from the front, and an empty queue raises
 * std::logic_error.
 */
#include "app/Prompts.h"

#include <stdexcept>

namespace {
template <typename T> T takeNext(std::deque<T>& queue, const char* what)
{
    if (queue.empty())
        throw std::logic_error(std::string("no scripted answer for ") + what);
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

void ScriptedPrompts::message(const QString& text)
{
    messages << text;
}

Prompts::Answer ScriptedPrompts::question(const QString& text, bool)
{
    questions << text;
    return takeNext(answers, "question");
}

std::optional<QString> ScriptedPrompts::inputText(const QString&, const QString&, const QString&)
{
    return takeNext(inputs, "input box");
}

QString ScriptedPrompts::openFileName(const QString&, const QString&, const QStringList&, int)
{
    // Open and save dialogs draw from the same queue, so names must be queued in the order the
    // dialogs come up.
    return takeNext(fileNames, "open-file dialog");
}

QString ScriptedPrompts::saveFileName(const QString&, const QString&, const QStringList&, int)
{
    return takeNext(fileNames, "save-file dialog");
}
