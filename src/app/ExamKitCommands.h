#pragma once

#include "compiler/CompileRun.h"

#include <QString>
#include <optional>

class ExamKit;
class Workbench;

// The examiner's kit in the window: the seed to compile with, the key and the
// answers copy of the tickets document in the editor, and one of its tickets
// drawn again. The document's own record says how it was made, so the
// commands work as well on a tickets file opened later as on a set just
// compiled, as long as the project and its files are the ones it was made
// from. Every question goes through the workbench's prompts; the commands
// throw VarnoqError for the command boundary to show.
class ExamKitCommands
{
public:
    explicit ExamKitCommands(Workbench& workbench) : m_wb(workbench) {}

    // What a compile run of the window works from.
    CompileRequest request() const;

    // "Составить по начальному числу…": the seed typed in; nullopt when the
    // user cancels or, after a message, when the text is no whole number.
    std::optional<quint32> askSeed();
    // "Сохранить ключ…" and "Сохранить билеты с ответами…": false when the
    // user cancels the file dialog.
    bool saveKey();
    bool saveAnswers();
    // "Заменить билет…": asks the ticket's number and draws it again with a
    // fresh seed (or the one given); the editor's document changes and is to
    // be saved like any other edit. The result is the status text, empty when
    // the user cancelled.
    QString replaceTicket(std::optional<quint32> seed = std::nullopt);

    // A whole number from 0 to 4294967295, blanks around it allowed.
    static std::optional<quint32> parseSeed(const QString& text);

private:
    ExamKit kit() const;

    Workbench& m_wb;
};
