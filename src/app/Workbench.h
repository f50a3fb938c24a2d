#pragma once

#include "app/OpenProject.h"
#include "app/OpenQuestionFile.h"
#include "base/ChangedOnDisk.h"
#include "base/CommandBoundary.h"
#include "base/Errors.h"
#include "base/LockFile.h"
#include "base/OptionsRec.h"
#include "base/Prompts.h"
#include "project/FileList.h"
#include "project/ProjectRec.h"
#include "project/StoredPath.h"

#include <QObject>
#include <functional>

class QTextDocument;

// The main window's state and commands without the window: the title, both
// status bars, command availability, the question-file list, the project
// commands, the question-file open/save commands and the dispatch of a file
// handed over by a second start. The editor's file is OpenQuestionFile's and
// the project OpenProject's; the commands here decide what to ask and show. Every question and
// dialog goes through Prompts, so a test can run each command with scripted answers. Commands throw
// AbortError (a Cancel answer) and VarnoqError; run() is the boundary that shows the latter.
class Workbench : public QObject
{
    Q_OBJECT

public:
    // Availability of the commands the window enables and disables.
    struct Commands
    {
        bool delVop = false;
        bool createNewProject = false;
        bool reNameF = false;
        bool moveUp = false;
        bool moveDown = false;
        bool saveProject = false;
        bool tools = false;
        bool run = false;
    };

    Workbench(const QString& baseDir, Prompts& prompts, QTextDocument& editor, WorkbenchIo io,
              QObject* parent = nullptr);

    const QString& baseDir() const { return m_baseDir; }
    QString optionsFile() const;
    // Where a path stored in the project record is found here (the project's
    // folder, then the base folder's sub-folder for the kind).
    QString locate(const QString& stored, StoredPath::Kind kind) const;
    Prompts& prompts() { return m_prompts; }
    QTextDocument& editor() { return m_editor; }
    const WorkbenchIo& io() const { return m_io; }

    OptionsRec& options() { return m_options; }
    ProjectRec& project() { return m_project.record(); }
    const ProjectRec& project() const { return m_project.record(); }
    FileList& fileList() { return m_list; }
    // The current project's path ("Untitled" before it has a file).
    const QString& projectPath() const { return m_project.path(); }
    OpenQuestionFile& questionFile() { return m_file; }

    const QString& currentFile() const { return m_file.path(); }
    QString title() const { return m_title; }
    bool projectModified() const { return m_projectModified; }
    const Commands& commands() const { return m_commands; }
    // Why "Компилятор" is disabled, for its hint; empty while it is enabled.
    QString runMissing() const;
    // Panel texts: project bar 0..1, file bar 0..2.
    QString projectStatus(int panel) const { return m_projectStatus[panel]; }
    QString fileStatus(int panel) const { return m_fileStatus[panel]; }
    void setFileStatus(int panel, const QString& text);
    QString labTime() const { return m_labTime; }
    void setLabTime(const QString& text);
    QString algorithmCaption() const { return m_algorithmCaption; }
    // Where a compiled tickets document is named: Tickets folder, caption, ".vop".
    QString ticketsDocumentName() const;

    // Start-up: the window's creation steps, then its first showing (reads the
    // options and reloads the last project when asked to). The list width is
    // the list's width in pixels, of which a third becomes the tab stop.
    void formCreate();
    void setListWidth(int pixels) { m_listWidth = pixels; }
    void formShow();

    // The "Опции" menu; each gets the command's check mark after the toggle.
    void setStartLoad(bool checked);
    void setShortPath(bool checked);
    void setHideAnswer(bool checked);
    void setAlgorithm(bool checked);

    void setFileName(const QString& path);
    void updateStatusBar();
    int questionTotal() const;
    void buttonListEnabled();

    // The question-file list.
    bool addFile(const QString& path, bool fromProject);
    void addVop();
    void delVop();
    void moveUp();
    void moveDown();
    void reNameF();
    void listBoxClick();
    void loadCreateDlg(const QString& path);

    // Project commands.
    void checkProjectSave();
    void createNewProject();
    void saveProject();
    void saveAsProject();
    void openProject();
    bool loadProject(const QString& path);
    void setProjectName(const QString& path);
    void setProjectModified(bool modified) { m_projectModified = modified; }
    // The settings dialog applied its values to the project record.
    void settingsApplied();
    // Something outside the list (the compiler) switches the two project commands.
    void setToolsAndRun(bool tools, bool run);

    // Question-file commands.
    void checkFileSave();
    void fileOpen();
    void loadFileRed(const QString& path);
    void openFileRed();
    void fileSave();
    void fileSaveAs();
    void fileClear();

    // The shared folder: what each file held when it was read (a save over a
    // file someone else changed meanwhile asks first), and the locks that
    // tell LibreOffice, Word and other Varnoqs that a file is open here.
    ChangedOnDisk& disk() { return m_disk; }
    // The editor's file was opened read-only (someone else holds it): Save
    // asks for another name, and no command edits the text.
    bool fileReadOnly() const { return m_file.readOnly(); }
    bool projectReadOnly() const { return m_project.readOnly(); }
    const FileLock& fileLock() const { return m_file.lock(); }
    const FileLock& projectLock() const { return m_project.lock(); }
    // Before a compile: where its tickets are to be saved. The usual name in
    // Tickets, unless the file there holds another project's tickets and the
    // user chooses another name; "Отмена" throws AbortError. The file's
    // content is remembered, so that Save notices a write after this.
    QString ticketsTarget();
    // Both locks go, as at a clean exit.
    void releaseLocks();

    // A path handed over by a second start: a question file is opened and
    // listed, a project loaded, anything else ignored. Asks nothing first.
    void loadFileExecute(const QString& path);

    // The closing sequence; true when the window may close.
    bool closeQuery();

    // The command boundary: a Cancel ends the command silently, any other
    // error of ours is shown. True when the command ran to its end. While a
    // compile runs (it lets the window handle events while it waits for its
    // banner) every command is refused: it would change the project, the
    // list or the very document the run is writing.
    template <typename F> bool run(F&& command)
    {
        if (m_compiling)
            return false;
        return runGuarded(m_prompts, std::forward<F>(command));
    }

    // The boundary of a compile run: like run(), and compiling() is true
    // until it ends, however it ends.
    template <typename F> bool runCompile(F&& command)
    {
        if (m_compiling)
            return false;
        CompilingScope scope(*this);
        return runGuarded(m_prompts, std::forward<F>(command));
    }
    bool compiling() const { return m_compiling; }

signals:
    void titleChanged(const QString& title);
    void statusChanged();
    void commandsChanged();
    // The parameters panel is to be rebuilt from the record.
    void parametersChanged();
    // Check marks or the algorithm caption changed.
    void optionsChanged();
    void labTimeChanged(const QString& text);
    // A settings dialog is to be shown for the project.
    void projectSettingsRequested();
    // A compile run began or ended.
    void compilingChanged(bool compiling);
    // The editor's file became read-only (someone else holds it) or editable.
    void fileReadOnlyChanged(bool readOnly);

private:
    class CompilingScope
    {
    public:
        explicit CompilingScope(Workbench& wb) : m_wb(wb) { m_wb.setCompiling(true); }
        ~CompilingScope() { m_wb.setCompiling(false); }
        CompilingScope(const CompilingScope&) = delete;
        CompilingScope& operator=(const CompilingScope&) = delete;

    private:
        Workbench& m_wb;
    };

    void setCompiling(bool compiling)
    {
        m_compiling = compiling;
        emit compilingChanged(compiling);
    }
    // The file the editor shows for a row of the list.
    QString rowFile(int row) const;
    // Selects the list's row of the file in the editor, none when unlisted.
    void selectCurrentFile();
    // The save dialog, opened on proposed (the editor's file when empty).
    QString askSaveAsTarget(const QString& proposed = QString());
    // Every write of the editor's document ends here; false when nothing
    // was written (the user closed the dialog for another name).
    bool writeDocument(const QString& path);
    // Before the editor's file is written in place: a file read in one
    // format whose name says another is not rewritten in the other unasked.
    // The path to write, empty to write nothing; "Отмена" throws AbortError.
    QString formatCheckedTarget();
    QString askProjectTarget(const QString& proposed = QString());
    // Opens path in the editor; an old Word file, where a converter is
    // installed, is offered to be converted into a new .docx beside it,
    // which is opened instead. The path opened.
    QString openInEditor(const QString& path);
    void showTitle(const QString& path);
    void emitCommands() { emit commandsChanged(); }

    QString m_baseDir;
    Prompts& m_prompts;
    QTextDocument& m_editor;
    WorkbenchIo m_io;

    OptionsRec m_options;
    ChangedOnDisk m_disk;
    OpenProject m_project;
    OpenQuestionFile m_file;
    FileList m_list;
    QString m_title;
    bool m_projectModified = false;
    bool m_optionsErrorShown = false;
    bool m_compiling = false;
    Commands m_commands;
    QString m_projectStatus[2];
    QString m_fileStatus[3];
    QString m_labTime;
    QString m_algorithmCaption;
    int m_listWidth = 0;

    // What each dialog keeps between uses: folder and file-type entry.
    QString m_fileOpenFolder;
    int m_fileOpenEntry;
    QString m_openDlgFolder;
    int m_openDlgEntry;
    QString m_saveFolder;
    int m_saveEntry;
};
