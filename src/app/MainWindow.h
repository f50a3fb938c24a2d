#pragma once

#include "app/ExamKitCommands.h"
#include "app/Workbench.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>

class BannerWidget;
class EditorToolBar;
class FileListView;
class FormulaEditing;
class MainMenus;
class ParametersPanel;
class QLabel;
class QLineEdit;
class QSplitter;
class QStatusBar;
class QTextEdit;
class QToolButton;
class ToolDialog;

// The program's one main window: the question-file editor on the left, the
// project panel on the right, the four drop-down menus, the algorithm/time
// label and the banner on top. The state and the commands live in the
// Workbench; the window shows them and turns user actions into commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    // prompts: null for the real dialogs. io: null for the program's own
    // file formats.
    explicit MainWindow(const QString& baseDir, Prompts* prompts = nullptr,
                        const WorkbenchIo* io = nullptr, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Reads and writes question files and counts their questions the way the
    // rest of the program does.
    static WorkbenchIo defaultIo();

    Workbench& workbench() { return *m_workbench; }
    QTextEdit* editor() const { return m_editor; }
    // The editor's formatting toolbar with its commands (also in command()).
    EditorToolBar* editorToolBar() const { return m_editorBar; }
    // The command of that object name (FileOpen, OpenProject, Run, Bold, ...):
    // tests and the accessibility bus find commands by these names.
    QAction* command(const QString& name) const;
    FileListView* fileListView() const { return m_listView; }
    ParametersPanel* parametersPanel() const { return m_parameters; }
    QLabel* labTime() const { return m_labTime; }
    BannerWidget* banner() const { return m_banner; }
    QStatusBar* fileStatusBar() const { return m_fileBar; }
    QString fileStatusText(int panel) const;
    QString projectStatusText(int panel) const;
    QWidget* filePanel() const { return m_filePanel; }
    // The status bar's read-only mark (hidden while the file is editable).
    QLabel* readOnlyPanel() const { return m_readOnlyPanel; }
    // The menu bar with every command; keys that move between the parts.
    MainMenus* menus() const { return m_menus; }

    // A later start handed this path over (empty: only come to the front).
    void handOff(const QString& path);

    // While the project settings dialog is open its hint box takes the hints:
    // the sink returns true when it showed the text.
    void setHintSink(std::function<bool(const QString&)> sink) { m_hintSink = std::move(sink); }
    // Runs the project settings dialog; the window refreshes the panel after it.
    void setProjectSettingsDialog(std::function<void()> dialog)
    {
        m_settingsDialog = std::move(dialog);
    }

    ToolDialog* toolDialog() const { return m_toolDialog; }
    // Repeatable compile runs (tests, screenshots); a fresh seed otherwise.
    void setCompileSeed(std::optional<quint32> seed) { m_compileSeed = seed; }
    // The progress bar's last value in the last run.
    int lastProgress() const { return m_lastProgress; }
    // The seed of the last run, or of the last ticket drawn again.
    QString seedStatusText() const;

public slots:
    void toolsExecute();
    void setCompiling(bool compiling);
    void runExecute();
    // "Предпросмотр": the editor's text in the preview; the settings kept on closing.
    void printDlgExecute();
    // "Составить по начальному числу…".
    void runWithSeed();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SettingsLink;
    class CompileView;

    QAction* makeAction(const char* name, const QString& caption, const QString& hint,
                        const QString& icon, const QString& themeIcon);
    void buildActions();
    // Copy, cut, delete, paste, select all, undo: the "Правка" menu's order.
    QList<QAction*> editActions() const;
    void buildLayout();
    void bindWorkbench();
    void formResize();
    void showHint(const QString& hint);
    void refreshStatus();
    void refreshCommands();
    void refreshOptions();
    // The editor's file became read-only or editable: the editor, every
    // command that edits text and the status bar follow.
    void showFileReadOnly(bool readOnly);
    void setMemo();
    void editCommand(const char* method);
    void buildEditorToolBar(Prompts& prompts);
    // The menu bar and the keys of the commands (MainWindowCommands.cpp).
    void buildMenus();
    void nameToolBarButtons();
    template <typename F> bool runCommand(F&& f) { return m_workbench->run(std::forward<F>(f)); }
    void compileWith(quint32 seed);
    void showSeedStatus(const QString& text);

    std::unique_ptr<Prompts> m_ownPrompts;
    QTextEdit* m_editor = nullptr;
    EditorToolBar* m_editorBar = nullptr;
    FormulaEditing* m_formulas = nullptr;
    Workbench* m_workbench = nullptr;
    std::unique_ptr<ExamKitCommands> m_examKit;

    // The window's commands, each with its established object name.
    QAction* m_openProject = nullptr;
    QAction* m_saveProject = nullptr;
    QAction* m_saveAsProject = nullptr;
    QAction* m_createNewProject = nullptr;
    QAction* m_insertFomyla = nullptr;
    QAction* m_tools = nullptr;
    QAction* m_run = nullptr;
    QAction* m_runSeed = nullptr;
    QAction* m_replaceTicket = nullptr;
    QAction* m_saveKey = nullptr;
    QAction* m_saveAnswers = nullptr;
    QAction* m_fileExit = nullptr;
    QAction* m_startLoad = nullptr;
    QAction* m_shortPath = nullptr;
    QAction* m_hideAnswer = nullptr;
    QAction* m_algoritm = nullptr;
    QAction* m_editCopy = nullptr;
    QAction* m_editCut = nullptr;
    QAction* m_editDelete = nullptr;
    QAction* m_editPaste = nullptr;
    QAction* m_editSelectAll = nullptr;
    QAction* m_editUndo = nullptr;
    QAction* m_editRedo = nullptr;
    QAction* m_helpAbout = nullptr;
    QAction* m_helpContents = nullptr;
    QAction* m_homePage = nullptr;
    QAction* m_addVop = nullptr;
    QAction* m_delVop = nullptr;
    QAction* m_moveUp = nullptr;
    QAction* m_moveDown = nullptr;
    QAction* m_reNameF = nullptr;
    QAction* m_fileOpen = nullptr;
    QAction* m_openFileRed = nullptr;
    QAction* m_fileSave = nullptr;
    QAction* m_fileSaveAs = nullptr;
    QAction* m_fileClear = nullptr;
    QAction* m_printDlg = nullptr;
    MainMenus* m_menus = nullptr;

    QLabel* m_labTime = nullptr;
    BannerWidget* m_banner = nullptr;
    QSplitter* m_splitter = nullptr;
    QWidget* m_filePanel = nullptr;
    QWidget* m_projectPanel = nullptr;
    QStatusBar* m_fileBar = nullptr;
    QLabel* m_filePanels[3] = {};
    QLineEdit* m_seedPanel = nullptr;
    // «только чтение» while the editor's file is open only for reading.
    QLabel* m_readOnlyPanel = nullptr;
    QStatusBar* m_projectBar = nullptr;
    QLabel* m_projectPanels[2] = {};
    ParametersPanel* m_parameters = nullptr;
    FileListView* m_listView = nullptr;
    bool m_shown = false;
    std::function<bool(const QString&)> m_hintSink;
    std::function<void()> m_settingsDialog;
    std::unique_ptr<SettingsLink> m_settingsLink;
    ToolDialog* m_toolDialog = nullptr;
    std::optional<quint32> m_compileSeed;
    int m_lastProgress = -1;
    bool m_closeAfterRun = false;
    QStringList m_handOffsAfterRun;
};
