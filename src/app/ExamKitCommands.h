#pragma once

#include "compiler/CompileRun.h"

#include <QList>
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
    // Before a compile: a template outside the base folder and the project's
    // folder is used only when the user agrees ("Да"); "Нет" throws
    // AbortError. The answer holds for that file until the window closes, so
    // the key and a replaced ticket, laid out again, use it too.
    void agreeTemplate(CompileRequest& request);

    // "Составить по начальному числу…": the seed typed in, the box opening
    // with the current seed; nullopt when the user cancels. A text that is no
    // whole number keeps the box open with its message.
    std::optional<quint32> askSeed();
    // The seed the tickets in the editor were made with, else that of the
    // window's last run.
    std::optional<quint32> currentSeed() const;
    void setLastSeed(quint32 seed) { m_lastSeed = seed; }
    // "Сохранить ключ…" and "Сохранить билеты с ответами…": the file dialog
    // proposes a name built from the tickets file, beside it. The result is
    // the status text naming the file written, empty when the user cancelled.
    QString saveKey();
    QString saveAnswers();
    // "Заменить билет…": asks the ticket's number and draws it again with a
    // fresh seed (or the one given); the editor's document changes and is to
    // be saved like any other edit. A number out of range keeps the box open
    // with its message. A key or answers copy of the set saved before (by
    // these commands, or under the names they propose) no longer matches:
    // the user is asked whether to write them again. The result is the
    // status text, empty when the user cancelled.
    QString replaceTicket(std::optional<quint32> seed = std::nullopt);
    // Where a file of the kit is proposed: the tickets file's folder and its
    // name without the extension, followed by ending.
    QString proposedPath(const QString& ending) const;

    // A whole number from 0 to 4294967295, blanks around it allowed.
    static std::optional<quint32> parseSeed(const QString& text);

private:
    struct SavedFile
    {
        QString path;
        bool key;    // else the answers copy
        QString set; // the record of the set it was made from
    };

    ExamKit kit() const;
    void remember(const QString& path, bool key);
    void writeKey(const ExamKit& made, const QString& path) const;
    void writeAnswers(const ExamKit& made, const QString& path) const;

    Workbench& m_wb;
    std::optional<quint32> m_lastSeed;
    QString m_agreedTemplate;
    QList<SavedFile> m_saved;
};
