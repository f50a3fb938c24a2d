#pragma once

#include <QString>

// What a compile run shows the user. The main window implements it with its
// message boxes, progress window, status bar and labels; the command-line tool
// prints. The run calls these in this order: runStarting, setFileName,
// setBusy(true), setProgress (once per ticket), message (at most once, when
// the run stops early), setBusy(false), setStatus, focusEditor,
// setTimeLabel, runFinished. The two figures, the time label and the last
// two calls come only when the run got past its checks of the project list;
// setBusy(false) always follows setBusy(true), also when the run ends with an
// exception (FileError) that the command boundary then shows.
class CompileObserver
{
public:
    virtual ~CompileObserver() = default;

    // A message box with one OK button and the program's title; returns when
    // the user has closed it. The texts are CompilerTexts' messages.
    virtual void message(const QString& text) = 0;

    // Before anything is drawn: show the caption of the "Алгоритм" command in
    // the time label and let pending events be handled, then play the banner
    // animation once and return when it has stopped.
    virtual void runStarting() {}
    // The editor's document now carries this name (window title, save target).
    virtual void setFileName(const QString& path) { Q_UNUSED(path); }
    // true: show the progress window at 0 and the busy cursor; false: take
    // both away.
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }
    // 0..100, set when a ticket's title is written.
    virtual void setProgress(int percent) { Q_UNUSED(percent); }
    // Status bar panels 1 and 2: "Количество билетов N", "Количество вопросов M".
    virtual void setStatus(const QString& tickets, const QString& questions)
    {
        Q_UNUSED(tickets);
        Q_UNUSED(questions);
    }
    // Give the editor the keyboard focus.
    virtual void focusEditor() {}
    // The time label: "Время работы: " and the elapsed time.
    virtual void setTimeLabel(const QString& text) { Q_UNUSED(text); }
    // Play the banner animation once more; not waited for.
    virtual void runFinished() {}
};
