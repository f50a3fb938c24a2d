/*
 * Creates the main window's actions, lays them out in the menu bar and carries out edit commands
 * on whichever widget has the focus. buildActions stores each action in a member and buildMenus
 * reads those members, so buildActions has to run first. Handlers bound with the local helper in
 * buildActions pass through runCommand, while others are connected directly. Both the menus and
 * the lookup by name combine the window's own actions with those of the editor toolbar. The edit
 * actions carry a method name as text, which editCommand resolves against the focused widget when
 * the action is triggered.
 */
#include "app/MainWindow.h"

#include "app/AboutBox.h"
#include "app/ExamKitTexts.h"
#include "app/HelpViewer.h"
#include "app/MainMenus.h"
#include "app/MainWindowTexts.h"
#include "app/Workbench.h"
#include "base/BaseTexts.h"
#include "editor/EditorTexts.h"
#include "editor/EditorToolBar.h"
#include "formula/FormulaEditing.h"
#include "formula/FormulaTexts.h"
#include "project/FileListView.h"
#include "project/ParametersPanel.h"
#include "settings/SettingsWidgets.h"

#include <QAction>
#include <QComboBox>
#include <QIcon>
#include <QKeySequence>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyle>
#include <QTextEdit>

// The window's commands: their captions, hints, keys and icons, and what
// each one runs.

namespace T = MainWindowTexts;

// The name becomes the object name, which is what command() searches for, so it has to stay unique
// among the window's direct children. The window is the parent and so deletes the action. An empty
// icon leaves the action without a picture even when themeIcon is given, because the theme is
// consulted only inside that branch.
QAction* MainWindow::makeAction(const char* name, const QString& caption, const QString& hint,
                                const QString& icon, const QString& themeIcon)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    // Without a hint the caption serves, minus its mnemonic marks: "&Открыть файл" would show as
    // "Открыть файл". The caption is copied first because QString::remove changes the string it is
    // called on.
    action->setStatusTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    action->setToolTip(action->statusTip());
    if (!icon.isEmpty()) {
        const QIcon own(QStringLiteral(":/icons/%1.svg").arg(icon));
        // The desktop theme's icon wins when a theme name is given, and the bundled picture is the
        // fallback for themes that lack it.
        action->setIcon(themeIcon.isEmpty() ? own : QIcon::fromTheme(themeIcon, own));
    }
    addAction(action); // shortcuts work whatever the menus show
    return action;
}

// Redo is not in this list, so a caller that wants it has to take m_editRedo itself. The pointers
// are usable only after buildActions.
QList<QAction*> MainWindow::editActions() const
{
    return {m_editCopy, m_editCut, m_editDelete, m_editPaste, m_editSelectAll, m_editUndo};
}

// The window's own action wins over a toolbar command of the same name. The search stops at direct
// children, so an action of that name owned by a nested widget is not picked up here; the toolbar
// is asked instead.
QAction* MainWindow::command(const QString& name) const
{
    if (auto* own = findChild<QAction*>(name, Qt::FindDirectChildrenOnly))
        return own;
    return m_editorBar->command(name);
}

// m_workbench and m_editor must be set before this runs. Handlers that capture wb keep the pointer
// as it is now, so putting another workbench into m_workbench later would not reach them. Handlers
// that capture this, such as those using m_examKit, read the member when they are triggered.
void MainWindow::buildActions()
{
    Workbench* wb = m_workbench;
    // Binds an action to a callable run through runCommand. The callable is copied into the
    // connection, so it may outlive this function, and the checked flag of triggered is dropped.
    // The window is the connection's context, so the handler is disconnected when the window is
    // destroyed.
    auto on = [this](QAction* a, auto f) {
        connect(a, &QAction::triggered, this, [this, f] { runCommand(f); });
    };

    m_openProject = makeAction("OpenProject", T::openProject, {}, QStringLiteral("project-open"),
                               QStringLiteral("document-open"));
    m_openProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    on(m_openProject, [wb] { wb->openProject(); });
    m_saveProject = makeAction("SaveProject", T::saveProject, {}, QStringLiteral("project-save"),
                               QStringLiteral("document-save"));
    m_saveProject->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    on(m_saveProject, [wb] { wb->saveProject(); });
    m_saveAsProject =
        makeAction("SaveAsProject", T::saveAsProject, T::saveAsProjectHint,
                   QStringLiteral("project-save-as"), QStringLiteral("document-save-as"));
    on(m_saveAsProject, [wb] { wb->saveAsProject(); });
    m_createNewProject = makeAction("CreateNewProject", T::createNewProject, {},
                                    QStringLiteral("project-new"), QStringLiteral("document-new"));
    on(m_createNewProject, [wb] { wb->createNewProject(); });
    // Formulas: the dialog, and a double-click or Enter on a formula to change it.
    m_formulas = new FormulaEditing(m_editor);
    m_insertFomyla = makeAction("InsertFomyla", FormulaTexts::insertFomylaCaption,
                                FormulaTexts::insertFomylaHint, QStringLiteral("formula"), {});
    on(m_insertFomyla, [this] { m_formulas->insertOrEdit(); });
    m_tools = makeAction("Tools", T::tools, T::toolsHint, QStringLiteral("project-settings"),
                         QStringLiteral("document-properties"));
    m_tools->setShortcut(QKeySequence(Qt::Key_F2));
    // Connected straight to the window's method, as are Run and RunSeed, so runCommand is not
    // wrapped around these at this level.
    connect(m_tools, &QAction::triggered, this, &MainWindow::toolsExecute);
    m_run = makeAction("Run", T::run, T::runHint, QStringLiteral("compile"), QString());
    connect(m_run, &QAction::triggered, this, &MainWindow::runExecute);
    m_runSeed = makeAction("RunSeed", ExamKitTexts::runWithSeed, ExamKitTexts::runWithSeedHint,
                           QString(), QString());
    connect(m_runSeed, &QAction::triggered, this, &MainWindow::runWithSeed);
    m_replaceTicket = makeAction("ReplaceTicket", ExamKitTexts::replaceTicket,
                                 ExamKitTexts::replaceTicketHint, QString(), QString());
    on(m_replaceTicket, [this] { showSeedStatus(m_examKit->replaceTicket()); });
    m_saveKey = makeAction("SaveKey", ExamKitTexts::saveKey, ExamKitTexts::saveKeyHint, QString(),
                           QString());
    on(m_saveKey, [this] { showSeedStatus(m_examKit->saveKey()); });
    m_saveAnswers = makeAction("SaveAnswers", ExamKitTexts::saveAnswers,
                               ExamKitTexts::saveAnswersHint, QString(), QString());
    on(m_saveAnswers, [this] { showSeedStatus(m_examKit->saveAnswers()); });
    m_fileExit = makeAction("FileExit", T::exit, {}, QString(), QString());
    // Goes through QWidget::close, so the window's close event still decides whether it may close.
    connect(m_fileExit, &QAction::triggered, this, &QWidget::close);

    // Options: check items; the workbench keeps the record.
    const struct
    {
        // A pointer to member lets the loop below store each new action in its own field of the
        // window.
        QAction* MainWindow::*action;
        const char* name;
        // A QString, not a literal, because the caption of Algoritm is put together at run time:
        // the prefix followed by "2".
        QString caption;
        void (Workbench::*set)(bool);
    } options[] = {
        {&MainWindow::m_startLoad, "StartLoad", BaseTexts::startLoadCaption,
         &Workbench::setStartLoad},
        {&MainWindow::m_shortPath, "ShortPath", BaseTexts::shortPathCaption,
         &Workbench::setShortPath},
        {&MainWindow::m_hideAnswer, "HideAnswer", BaseTexts::hideAnswerCaption,
         &Workbench::setHideAnswer},
        {&MainWindow::m_algoritm, "Algoritm",
         BaseTexts::algorithmCaptionPrefix + QString::number(2), &Workbench::setAlgorithm},
    };
    for (const auto& o : options) {
        QAction* a = makeAction(o.name, o.caption, {}, QString(), QString());
        a->setCheckable(true);
        // Copied out of the row because the table is gone by the time the handler runs.
        const auto set = o.set;
        // The signal is triggered, not toggled: it fires when the user activates the item, but not
        // when code calls setChecked. Check marks can therefore be brought in line with the record
        // without calling the setter again. The checked argument is the state after the click.
        connect(a, &QAction::triggered, this, [wb, set](bool checked) { (wb->*set)(checked); });
        this->*o.action = a;
    }

    const struct
    {
        QAction* MainWindow::*action;
        const char* name;
        QString caption;
        const char* keys;
        // The slot name editCommand looks up on the focused widget. "delete" is the exception: it
        // names no slot and is handled there separately.
        const char* method;
        const char* theme;
    } edits[] = {
        {&MainWindow::m_editCopy, "EditCopy", T::editCopy, "Ctrl+C", "copy", "edit-copy"},
        {&MainWindow::m_editCut, "EditCut", T::editCut, "Ctrl+X", "cut", "edit-cut"},
        {&MainWindow::m_editDelete, "EditDelete", T::editDelete, "Del", "delete", "edit-delete"},
        {&MainWindow::m_editPaste, "EditPaste", T::editPaste, "Ctrl+V", "paste", "edit-paste"},
        {&MainWindow::m_editSelectAll, "EditSelectAll", T::editSelectAll, "Ctrl+A", "selectAll",
         "edit-select-all"},
        {&MainWindow::m_editUndo, "EditUndo", T::editUndo, "Ctrl+Z", "undo", "edit-undo"},
        {&MainWindow::m_editRedo, "EditRedo", T::editRedo, "Ctrl+Y", "redo", "edit-redo"},
    };
    for (const auto& e : edits) {
        QAction* a = makeAction(e.name, e.caption, {}, QString(), QString());
        // No fallback is given, so the item has no picture where the theme lacks this icon.
        a->setIcon(QIcon::fromTheme(QLatin1String(e.theme)));
        // For redo this single key is replaced after the loop by a list of two.
        a->setShortcut(QKeySequence(QLatin1String(e.keys)));
        // The focused editor handles its own keys; these reach the rest.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // Only the pointer is captured. That is enough because it points to a string literal,
        // which outlives the table.
        const char* method = e.method;
        connect(a, &QAction::triggered, this, [this, method] { editCommand(method); });
        this->*e.action = a;
    }
    // Both keys teachers know from other programs.
    m_editRedo->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))});

    m_helpAbout = makeAction("HelpAbout", T::helpAbout, {}, QString(), QString());
    connect(m_helpAbout, &QAction::triggered, this, [this] {
        AboutBox box(this);
        box.exec();
    });
    m_helpContents = makeAction("HelpContentsCHM", T::helpContents, T::helpContentsHint,
                                QStringLiteral("help"), QStringLiteral("help-contents"));
    connect(m_helpContents, &QAction::triggered, this,
            [this] { HelpViewer::showHelp(m_workbench->baseDir(), this); });
    m_homePage = makeAction("HomePage", T::homePage, {}, QString(), QString());
    connect(m_homePage, &QAction::triggered, this, [] { HelpViewer::openHomePage(); });

    m_addVop = makeAction("AddVop", T::addVop, {}, QStringLiteral("list-add"), QString());
    on(m_addVop, [wb] { wb->addVop(); });
    m_delVop = makeAction("DelVop", T::delVop, {}, QStringLiteral("list-remove"), QString());
    on(m_delVop, [wb] { wb->delVop(); });
    m_moveUp = makeAction("MoveUp", T::moveUp, {}, QStringLiteral("go-up"), QString());
    on(m_moveUp, [wb] { wb->moveUp(); });
    m_moveDown = makeAction("MoveDown", T::moveDown, {}, QStringLiteral("go-down"), QString());
    on(m_moveDown, [wb] { wb->moveDown(); });
    m_reNameF = makeAction("ReNameF", T::reNameF, {}, QStringLiteral("rename"), QString());
    on(m_reNameF, [wb] { wb->reNameF(); });

    m_fileOpen = makeAction("FileOpen", T::fileOpen, T::fileOpenHint, QString(), QString());
    m_fileOpen->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    on(m_fileOpen, [wb] { wb->fileOpen(); });
    m_openFileRed =
        makeAction("OpenFileRed", T::openFileRed, {}, QStringLiteral("file-open"), QString());
    on(m_openFileRed, [wb] { wb->openFileRed(); });
    m_fileSave = makeAction("FileSave", T::fileSave, {}, QStringLiteral("project-save"), QString());
    // The keys every editor a teacher knows saves with.
    m_fileSave->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    on(m_fileSave, [wb] { wb->fileSave(); });
    m_fileSaveAs = makeAction("FileSaveAs", T::fileSaveAs, T::fileSaveAsHint,
                              QStringLiteral("project-save-as"), QString());
    m_fileSaveAs->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    on(m_fileSaveAs, [wb] { wb->fileSaveAs(); });
    m_fileClear = makeAction("FileClear", T::fileClear, T::fileClearHint,
                             QStringLiteral("file-close"), QString());
    on(m_fileClear, [wb] { wb->fileClear(); });
    m_printDlg = makeAction("PrintDlg", T::printDlg, T::printDlg, QString(), QString());
    // Set here and not through makeAction, whose fallback can only be a bundled picture; this one
    // falls back to an icon of the current widget style.
    m_printDlg->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                         style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    on(m_printDlg, [this] { printDlgExecute(); });
}

// Call once, after buildActions and once the editor toolbar, file list and parameters panel exist.
// Toolbar commands are sorted into menus by their "category" property, so a command added to the
// toolbar appears in a menu without a change here.
void MainWindow::buildMenus()
{
    // Keys a desktop user expects, where the established ones leave them
    // free (Ctrl+P and Ctrl+L stay the project's).
    m_fileClear->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    m_fileExit->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    m_printDlg->setShortcut(QKeySequence(QStringLiteral("Ctrl+F2")));
    m_run->setShortcut(QKeySequence(Qt::Key_F9));
    m_helpContents->setShortcut(QKeySequence(Qt::Key_F1));
    m_insertFomyla->setShortcut(QKeySequence(QStringLiteral("Alt+=")));

    m_menus = new MainMenus(this);
    MainMenus& m = *m_menus;
    const QList<QAction*> editorCommands = m_editorBar->commands();
    // Keeps the toolbar's order and gives an empty list for a category no command has. It refers
    // to the local list, so it must not be kept beyond this function.
    const auto category = [&editorCommands](const QString& name) {
        QList<QAction*> found;
        for (QAction* a : editorCommands)
            if (a->property("category").toString() == name)
                found << a;
        return found;
    };
    QAction* font = m_editorBar->command(QStringLiteral("Font"));
    QList<QAction*> fontItems = category(EditorTexts::fontCategory);
    // Font gets an item with its own caption further down; left in its category it would be listed
    // twice.
    fontItems.removeOne(font);

    m.addMenu(T::fileMenuBar,
              {m_fileOpen, m_openFileRed, m_fileSave, m_fileSaveAs, m_fileClear, nullptr,
               m_printDlg, nullptr, m_fileExit},
              "FileMenuBar");
    QList<QAction*> edits{m_editUndo,  m_editRedo,   nullptr, m_editCut,      m_editCopy,
                          m_editPaste, m_editDelete, nullptr, m_editSelectAll};
    // Commands of the editor's toolbar no other menu takes stand here.
    const QStringList placed{EditorTexts::fontCategory, EditorTexts::formatCategory,
                             EditorTexts::insertCategory, EditorTexts::serviceCategory};
    QList<QAction*> others;
    for (QAction* a : editorCommands)
        if (!placed.contains(a->property("category").toString()))
            others << a;
    // The divider is added only when something follows it, so the menu does not end in an empty
    // group.
    if (!others.isEmpty())
        edits << nullptr << others;
    m.addMenu(T::editMenuBar, edits, "EditMenuBar");
    const QList<QAction*> boxes{
        m.item(font, T::fontItem, "FontItem"),
        m.focusItem(m_editorBar->fontNameBox(), T::fontNameItem, "FontNameItem"),
        m.focusItem(m_editorBar->fontSizeBox(), EditorTexts::fontSizeHint, "FontSizeItem"),
        m.focusItem(m_editorBar->fontColorBox(), EditorTexts::fontColorHint, "FontColorItem"),
        m.focusItem(m_editorBar->backColorBox(), EditorTexts::backColorHint, "BackColorItem")};
    m.addMenu(T::formatMenuBar,
              fontItems + QList<QAction*>{nullptr} + boxes + QList<QAction*>{nullptr} +
                  category(EditorTexts::formatCategory),
              "FormatMenuBar");
    QList<QAction*> inserts = category(EditorTexts::insertCategory);
    // Index 2 requires at least two commands in the insert category. The two insertions depend on
    // their order: a, b, c becomes a, b, formula, c and then a, b, formula, divider, c.
    inserts.insert(2, m.item(m_insertFomyla, T::formulaItem, "InsertFomylaItem"));
    inserts.insert(3, nullptr);
    m.addMenu(T::insertMenuBar,
              inserts + QList<QAction*>{nullptr} + category(EditorTexts::serviceCategory),
              "InsertMenuBar");
    m.addMenu(T::projectMenuBar,
              {m_openProject, m_saveProject, m_saveAsProject, m_createNewProject, m_tools, nullptr,
               m_run, m_runSeed, m_replaceTicket, m_saveKey, m_saveAnswers, nullptr, m_addVop,
               m_delVop, m_moveUp, m_moveDown, m_reNameF},
              "ProjectMenuBar");
    m.addMenu(T::optionsMenuBar, {m_startLoad, m_shortPath, m_hideAnswer, m_algoritm},
              "OptionsMenuBar");
    m.addMenu(T::helpMenuBar, {m_helpContents, m_homePage, nullptr, m_helpAbout}, "HelpMenuBar");
    m.setFocusCycle(QList<QWidget*>{m_editor, m_listView, m_parameters});
}

// Runs the named edit method on the window's focus widget, and does nothing when there is none.
// The read-only test concerns m_editor alone, so pasting into a line edit still works while the
// editor's file is read-only.
void MainWindow::editCommand(const char* method)
{
    QWidget* target = focusWidget();
    if (!target)
        return;
    // The editor's file open only for reading: copying and selecting only.
    if (target == m_editor && m_workbench->fileReadOnly() && qstrcmp(method, "copy") != 0 &&
        qstrcmp(method, "selectAll") != 0)
        return;
    // The two widget kinds need different calls, and other widgets ignore the command. Without a
    // selection the text edit stays unchanged, while QLineEdit::del removes the character to the
    // right of the cursor. The cursor is a copy, but removing through it changes the document
    // itself.
    if (qstrcmp(method, "delete") == 0) {
        if (auto* edit = qobject_cast<QTextEdit*>(target))
            edit->textCursor().removeSelectedText();
        else if (auto* line = qobject_cast<QLineEdit*>(target))
            line->del();
        return;
    }
    // Lookup by name serves text edits and line edits alike, since both have these slots without
    // sharing a base class that declares them. On a widget without such a slot the call fails and
    // nothing is changed.
    QMetaObject::invokeMethod(target, method);
}
