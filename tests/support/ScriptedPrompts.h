#pragma once

#include "base/Prompts.h"

#include <deque>
#include <stdexcept>
#include <string>

// Answers prompts from queues filled by a test and records what was shown.
// An unexpected prompt (nothing queued) fails loudly rather than guessing.
class ScriptedPrompts : public Prompts
{
public:
    void message(const QString& text) override;
    Answer question(const QString& text, bool withCancel = true,
                    Answer defaultAnswer = Answer::Yes) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& value) override;
    QString openFileName(const QString& title, const QString& folder, const QStringList& filters,
                         int filterIndex = 0) override;
    QString saveFileName(const QString& title, const QString& folder, const QStringList& filters,
                         int filterIndex = 0) override;
    QString folderName(const QString& title, const QString& folder) override;

    std::deque<Answer> answers;
    std::deque<std::optional<QString>> inputs;
    std::deque<QString> fileNames;
    std::deque<QString> folders;

    QStringList messages;        // message() texts, in order
    QStringList questions;       // question() texts, in order
    std::deque<Answer> defaults; // the answer Enter would have given, per question
    QStringList inputValues;     // the text each input box opened with
    QStringList saveProposals;   // the file each save dialog proposed
};

namespace ScriptedPromptsDetail {
template <typename T> T takeNext(std::deque<T>& queue, const char* what)
{
    if (queue.empty())
        throw std::logic_error(std::string("no scripted answer for ") + what);
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace ScriptedPromptsDetail

inline void ScriptedPrompts::message(const QString& text)
{
    messages << text;
}

inline Prompts::Answer ScriptedPrompts::question(const QString& text, bool, Answer defaultAnswer)
{
    questions << text;
    defaults.push_back(defaultAnswer);
    return ScriptedPromptsDetail::takeNext(answers, "question");
}

inline std::optional<QString> ScriptedPrompts::inputText(const QString&, const QString&,
                                                         const QString& value)
{
    inputValues << value;
    return ScriptedPromptsDetail::takeNext(inputs, "input box");
}

inline QString ScriptedPrompts::openFileName(const QString&, const QString&, const QStringList&,
                                             int)
{
    return ScriptedPromptsDetail::takeNext(fileNames, "open-file dialog");
}

inline QString ScriptedPrompts::saveFileName(const QString&, const QString& folder,
                                             const QStringList&, int)
{
    saveProposals << folder;
    return ScriptedPromptsDetail::takeNext(fileNames, "save-file dialog");
}

inline QString ScriptedPrompts::folderName(const QString&, const QString&)
{
    return ScriptedPromptsDetail::takeNext(folders, "folder dialog");
}
