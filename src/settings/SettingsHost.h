#pragma once

#include <QString>

class Prompts;
class QMenu;
struct ProjectRec;

// What the project settings dialog (ToolDialog) needs from the main window.
// The main window implements it and hands it to the dialog once, when it
// creates the dialog at start-up; tests fake it.
//
// Wiring expected on the main window's side:
// - "Параметры Проекта" (Tools): `dialog->exec()`, then rebuild the parameters
//   panel whatever the result. Opening fills the dialog from project().
// - While `dialog->isVisible()`, the commands "Жирный", "Курсив",
//   "Подчеркнутый" call `dialog->toggleCharStyle(...)` and the font command
//   works on `dialog->currTextFormat()` / `dialog->mergeCurrText(...)`
//   instead of on the main editor (the dialog's font button calls
//   runFontCommand() for that).
// - The main window's hint routing: while the dialog is visible, a non-empty
//   hint goes to `dialog->showHint(text)` instead of the status bar.
class SettingsHost
{
public:
    virtual ~SettingsHost() = default;

    // The one live project record: read on opening, written by "Применить".
    virtual ProjectRec& project() = 0;
    // The question-file list: its number of items (the files are
    // project().Files[0 .. count-1]) and its selected item, -1 for none.
    virtual int fileListCount() const = 0;
    virtual int fileListSelected() const = 0;
    // The base folder, ending in '/'; read once, when the dialog is created.
    virtual QString baseDir() const = 0;
    // LastProject of the options, for the dialog's title.
    virtual QString lastProject() const = 0;
    // Message boxes, questions and input boxes of the dialog.
    virtual Prompts& prompts() = 0;

    // "Применить" wrote the record: mark the project modified and enable
    // "Компилятор".
    virtual void projectApplied() = 0;
    // The help command ("Справка").
    virtual void showHelp() = 0;
    // The main window's font command; while the dialog is visible it must act
    // on the dialog's template preview (see above).
    virtual void runFontCommand() = 0;
    // The main editor's context menu, shown over the template preview too;
    // nullptr for none.
    virtual QMenu* editorContextMenu() { return nullptr; }

    // Number of questions (lines) of a question file, counted anew from the
    // file; throws FileError when it cannot be opened. The default reads the
    // file the way the compiler does.
    virtual int questionLineCount(const QString& path);
};
