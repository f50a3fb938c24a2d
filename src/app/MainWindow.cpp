#include "app/MainWindow.h"
#include "base/BaseTexts.h"

#include "app/AboutBox.h"
#include "app/BannerWidget.h"
#include "app/ExamKitTexts.h"
#include "app/HelpViewer.h"
#include "app/MainWindowTexts.h"
#include "app/ProgressWindow.h"
#include "app/PromptsQt.h"
#include "base/AppFolders.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "formula/FormulaEditing.h"
#include "formula/FormulaTexts.h"
#include "compiler/CompileRun.h"
#include "compiler/QuestionReader.h"
#include "editor/EditorToolBar.h"
#include "editor/QuestionEdit.h"
#include "formula/FormulaObject.h"
#include "print/PreviewWindow.h"
#include "project/FileListView.h"
#include "project/ParametersPanel.h"
#include "project/ProjectTexts.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "settings/SettingsHost.h"
#include "settings/ToolDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace T = MainWindowTexts;

namespace {

const QColor panelColor(240, 251, 255);

QLabel* panelLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // A long text must not widen the panel, and so the window.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    label->setContentsMargins(4, 2, 4, 2);
    return label;
}

// The hint belongs to the handle the user drags: set on the whole splitter it
// would stand in the status bar wherever the pointer is over the panes.
void hintOnHandle(QSplitter* splitter)
{
    QSplitterHandle* handle = splitter->handle(1);
    handle->setToolTip(MainWindowTexts::splitterHint);
    handle->setStatusTip(MainWindowTexts::splitterHint);
}

QToolBar* smallToolBar(QWidget* parent)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(20, 20));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return bar;
}

} // namespace

WorkbenchIo MainWindow::defaultIo()
{
    WorkbenchIo io;
    // Office Math kept by the reader becomes a formula the editor draws and
    // the formula dialog edits.
    io.load = [](QTextDocument& doc, const QString& path) {
        DocumentFile::load(doc, path);
        FormulaObject::adoptFormulas(&doc);
    };
    io.save = DocumentFile::save;
    io.questionCount = [](const QString& path) {
        // A file that cannot be read counts no questions, as a missing one.
        try {
            return QuestionReader::getStringCount(path);
        } catch (const VarnoqError&) {
            return 0;
        }
    };
    return io;
}

// What the settings dialog reaches of the window.
class MainWindow::SettingsLink : public SettingsHost
{
public:
    explicit SettingsLink(MainWindow& window) : m_window(window) {}

    ProjectRec& project() override { return wb().project(); }
    int fileListCount() const override { return wb().fileList().count(); }
    int fileListSelected() const override { return wb().fileList().selected(); }
    QString baseDir() const override { return wb().baseDir(); }
    QString lastProject() const override { return wb().projectPath(); }
    Prompts& prompts() override { return wb().prompts(); }
    void projectApplied() override { wb().settingsApplied(); }
    // Above the modal dialog, which would otherwise block the help window.
    void showHelp() override
    {
        QWidget* owner = m_window.m_toolDialog && m_window.m_toolDialog->isVisible()
                             ? static_cast<QWidget*>(m_window.m_toolDialog)
                             : &m_window;
        HelpViewer::showHelp(wb().baseDir(), owner);
    }
    void runFontCommand() override { m_window.m_editorBar->fontExecute(); }
    QMenu* editorContextMenu() override { return m_window.m_editorBar->contextMenu(); }

private:
    Workbench& wb() const { return *m_window.m_workbench; }
    MainWindow& m_window;
};

// How a compile run shows itself in the window.
class MainWindow::CompileView : public CompileObserver
{
public:
    explicit CompileView(MainWindow& window) : m_window(window) {}
    ~CompileView() override { setBusy(false); }

    void message(const QString& text) override { wb().prompts().message(text); }
    void runStarting() override
    {
        wb().setLabTime(wb().algorithmCaption());
        QCoreApplication::processEvents();
        m_window.m_banner->play();
        m_window.m_banner->waitUntilStopped();
    }
    void setFileName(const QString& path) override { wb().setFileName(path); }
    void setBusy(bool busy) override
    {
        if (busy && !m_progress) {
            m_progress = std::make_unique<ProgressWindow>(&m_window);
            m_progress->show();
            m_progress->repaint();
            QGuiApplication::setOverrideCursor(busyCursor());
        } else if (!busy && m_progress) {
            m_progress.reset();
            QGuiApplication::restoreOverrideCursor();
        }
    }
    void setProgress(int percent) override
    {
        if (m_progress)
            m_progress->setValue(percent);
        m_window.m_lastProgress = percent;
    }
    void setStatus(const QString& tickets, const QString& questions) override
    {
        wb().setFileStatus(1, tickets);
        wb().setFileStatus(2, questions);
    }
    void focusEditor() override { m_window.m_editor->setFocus(); }
    void setTimeLabel(const QString& text) override { wb().setLabTime(text); }
    void runFinished() override { m_window.m_banner->play(); }

private:
    static QCursor busyCursor()
    {
        return QCursor(QIcon(QStringLiteral(":/cursors/busy.svg")).pixmap(32, 32), 16, 16);
    }
    Workbench& wb() const { return *m_window.m_workbench; }
    MainWindow& m_window;
    std::unique_ptr<ProgressWindow> m_progress;
};

MainWindow::MainWindow(const QString& baseDir, Prompts* prompts, const WorkbenchIo* io,
                       QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(BaseTexts::appVersionTitle);
    setWindowIcon(QIcon(QStringLiteral(":/varnoq.svg")));
    if (!prompts) {
        m_ownPrompts = std::make_unique<PromptsQt>(this);
        prompts = m_ownPrompts.get();
    }
    auto* editor = new QuestionEdit(this);
    m_editor = editor;
    m_editor->setObjectName(QStringLiteral("RxRed"));
    m_workbench =
        new Workbench(baseDir, *prompts, *m_editor->document(), io ? *io : defaultIo(), this);
    m_examKit = std::make_unique<ExamKitCommands>(*m_workbench);

    buildActions();
    buildEditorToolBar(*prompts);
    buildLayout();
    bindWorkbench();

    resize(1000, 700);
    formResize();
    m_workbench->setListWidth(m_listView->width());
    m_workbench->formCreate();

    m_settingsLink = std::make_unique<SettingsLink>(*this);
    m_toolDialog = new ToolDialog(*m_settingsLink, this);
    m_toolDialog->setObjectName(QStringLiteral("fmTool"));
    m_editorBar->setSettingsDialog(m_toolDialog);
}

MainWindow::~MainWindow()
{
    // The dialog holds on to the link until it is gone.
    delete m_toolDialog;
}

QAction* MainWindow::makeAction(const char* name, const QString& caption, const QString& hint,
                                const QString& icon, const QString& themeIcon)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    action->setStatusTip(hint.isEmpty() ? QString(caption).remove(QLatin1Char('&')) : hint);
    action->setToolTip(action->statusTip());
    if (!icon.isEmpty()) {
        const QIcon own(QStringLiteral(":/icons/%1.svg").arg(icon));
        action->setIcon(themeIcon.isEmpty() ? own : QIcon::fromTheme(themeIcon, own));
    }
    m_actions.insert(QLatin1String(name), action);
    addAction(action); // shortcuts work whatever the menus show
    return action;
}

QAction* MainWindow::command(const QString& name) const
{
    return m_actions.value(name);
}

void MainWindow::buildActions()
{
    Workbench* wb = m_workbench;
    auto on = [this](QAction* a, auto f) {
        connect(a, &QAction::triggered, this, [this, f] { runCommand(f); });
    };

    QAction* a = makeAction("OpenProject", T::openProject, {}, QStringLiteral("project-open"),
                            QStringLiteral("document-open"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+P")));
    on(a, [wb] { wb->openProject(); });
    a = makeAction("SaveProject", T::saveProject, {}, QStringLiteral("project-save"),
                   QStringLiteral("document-save"));
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    on(a, [wb] { wb->saveProject(); });
    on(makeAction("SaveAsProject", T::saveAsProject, T::saveAsProjectHint,
                  QStringLiteral("project-save-as"), QStringLiteral("document-save-as")),
       [wb] { wb->saveAsProject(); });
    on(makeAction("CreateNewProject", T::createNewProject, {}, QStringLiteral("project-new"),
                  QStringLiteral("document-new")),
       [wb] { wb->createNewProject(); });
    // Formulas: the dialog, and a double-click or Enter on a formula to change it.
    m_formulas = new FormulaEditing(m_editor);
    on(makeAction("InsertFomyla", FormulaTexts::insertFomylaCaption, FormulaTexts::insertFomylaHint,
                  QStringLiteral("formula"), {}),
       [this] { m_formulas->insertOrEdit(); });
    a = makeAction("Tools", T::tools, T::toolsHint, QStringLiteral("project-settings"),
                   QStringLiteral("document-properties"));
    a->setShortcut(QKeySequence(Qt::Key_F2));
    connect(a, &QAction::triggered, this, &MainWindow::toolsExecute);
    a = makeAction("Run", T::run, T::runHint, QStringLiteral("compile"), QString());
    connect(a, &QAction::triggered, this, &MainWindow::runExecute);
    connect(makeAction("RunSeed", ExamKitTexts::runWithSeed, ExamKitTexts::runWithSeedHint,
                       QString(), QString()),
            &QAction::triggered, this, &MainWindow::runWithSeed);
    on(makeAction("ReplaceTicket", ExamKitTexts::replaceTicket, ExamKitTexts::replaceTicketHint,
                  QString(), QString()),
       [this] {
           const QString status = m_examKit->replaceTicket();
           if (!status.isEmpty())
               showSeedStatus(status);
       });
    on(makeAction("SaveKey", ExamKitTexts::saveKey, ExamKitTexts::saveKeyHint, QString(),
                  QString()),
       [this] { m_examKit->saveKey(); });
    on(makeAction("SaveAnswers", ExamKitTexts::saveAnswers, ExamKitTexts::saveAnswersHint,
                  QString(), QString()),
       [this] { m_examKit->saveAnswers(); });
    a = makeAction("FileExit", T::exit, {}, QString(), QString());
    connect(a, &QAction::triggered, this, &QWidget::close);

    // Options: check items; the workbench keeps the record.
    const struct
    {
        const char* name;
        QString caption;
        void (Workbench::*set)(bool);
    } options[] = {
        {"StartLoad", BaseTexts::startLoadCaption, &Workbench::setStartLoad},
        {"ShortPath", BaseTexts::shortPathCaption, &Workbench::setShortPath},
        {"HideAnswer", BaseTexts::hideAnswerCaption, &Workbench::setHideAnswer},
        {"Algoritm", BaseTexts::algorithmCaptionPrefix + QString::number(2),
         &Workbench::setAlgorithm},
    };
    for (const auto& o : options) {
        a = makeAction(o.name, o.caption, {}, QString(), QString());
        a->setCheckable(true);
        const auto set = o.set;
        connect(a, &QAction::triggered, this, [wb, set](bool checked) { (wb->*set)(checked); });
    }

    const struct
    {
        const char* name;
        QString caption;
        const char* keys;
        const char* method;
        const char* theme;
    } edits[] = {
        {"EditCopy", T::editCopy, "Ctrl+C", "copy", "edit-copy"},
        {"EditCut", T::editCut, "Ctrl+X", "cut", "edit-cut"},
        {"EditDelete", T::editDelete, "Del", "delete", "edit-delete"},
        {"EditPaste", T::editPaste, "Ctrl+V", "paste", "edit-paste"},
        {"EditSelectAll", T::editSelectAll, "Ctrl+A", "selectAll", "edit-select-all"},
        {"EditUndo", T::editUndo, "Ctrl+Z", "undo", "edit-undo"},
    };
    for (const auto& e : edits) {
        a = makeAction(e.name, e.caption, {}, QString(), QString());
        a->setIcon(QIcon::fromTheme(QLatin1String(e.theme)));
        a->setShortcut(QKeySequence(QLatin1String(e.keys)));
        // The focused editor handles its own keys; these reach the rest.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const char* method = e.method;
        connect(a, &QAction::triggered, this, [this, method] { editCommand(method); });
    }

    connect(makeAction("HelpAbout", T::helpAbout, {}, QString(), QString()), &QAction::triggered,
            this, [this] {
                AboutBox box(this);
                box.exec();
            });
    connect(makeAction("HelpContentsCHM", T::helpContents, T::helpContentsHint,
                       QStringLiteral("help"), QStringLiteral("help-contents")),
            &QAction::triggered, this,
            [this] { HelpViewer::showHelp(m_workbench->baseDir(), this); });
    connect(makeAction("HomePage", T::homePage, {}, QString(), QString()), &QAction::triggered,
            this, [] { HelpViewer::openHomePage(); });

    on(makeAction("AddVop", T::addVop, {}, QStringLiteral("list-add"), QString()),
       [wb] { wb->addVop(); });
    on(makeAction("DelVop", T::delVop, {}, QStringLiteral("list-remove"), QString()),
       [wb] { wb->delVop(); });
    on(makeAction("MoveUp", T::moveUp, {}, QStringLiteral("go-up"), QString()),
       [wb] { wb->moveUp(); });
    on(makeAction("MoveDown", T::moveDown, {}, QStringLiteral("go-down"), QString()),
       [wb] { wb->moveDown(); });
    on(makeAction("ReNameF", T::reNameF, {}, QStringLiteral("rename"), QString()),
       [wb] { wb->reNameF(); });

    a = makeAction("FileOpen", T::fileOpen, T::fileOpenHint, QString(), QString());
    a->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    on(a, [wb] { wb->fileOpen(); });
    on(makeAction("OpenFileRed", T::openFileRed, {}, QStringLiteral("file-open"), QString()),
       [wb] { wb->openFileRed(); });
    on(makeAction("FileSave", T::fileSave, {}, QStringLiteral("project-save"), QString()),
       [wb] { wb->fileSave(); });
    on(makeAction("FileSaveAs", T::fileSaveAs, T::fileSaveAsHint, QStringLiteral("project-save-as"),
                  QString()),
       [wb] { wb->fileSaveAs(); });
    on(makeAction("FileClear", T::fileClear, T::fileClearHint, QStringLiteral("file-close"),
                  QString()),
       [wb] { wb->fileClear(); });
    a = makeAction("PrintDlg", T::printDlg, T::printDlg, QString(), QString());
    a->setIcon(QIcon::fromTheme(QStringLiteral("document-print-preview"),
                                style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    on(a, [this] { printDlgExecute(); });
}

void MainWindow::printDlgExecute()
{
    OptionsRec& options = m_workbench->options();
    PreviewRequest request;
    request.document = m_editor->document();
    // The editor's base font, in which the sheet numbers are drawn.
    request.TextFont = QFont(QStringLiteral("Times New Roman"));
    request.TextFont.setPixelSize(11);
    const QTextCursor cursor = m_editor->textCursor();
    request.FromChar = cursor.selectionStart();
    request.ToChar = cursor.selectionEnd();
    request.PageMark = AppFolders::pageMarkLine();
    request.settings = sheetSettingsFrom(options.Preview);
    request.Scale = options.Preview.Scale;
    request.Title = QFileInfo(m_workbench->currentFile()).fileName();
    if (!Preview::execute(request, m_workbench->prompts(), this))
        return;
    storeSheetSettings(request.settings, options.Preview);
    options.Preview.Scale = request.Scale;
}

void MainWindow::editCommand(const char* method)
{
    QWidget* target = focusWidget();
    if (!target)
        return;
    if (qstrcmp(method, "delete") == 0) {
        if (auto* edit = qobject_cast<QTextEdit*>(target))
            edit->textCursor().removeSelectedText();
        else if (auto* line = qobject_cast<QLineEdit*>(target))
            line->del();
        return;
    }
    QMetaObject::invokeMethod(target, method);
}

void MainWindow::buildLayout()
{
    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Top strip: four drop-down buttons, the label in the middle, the banner.
    auto* strip = new QWidget(central);
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(4, 2, 4, 2);
    const auto dropDown = [&](const QString& caption, const QList<QAction*>& items,
                              const char* name) {
        auto* button = new QToolButton(strip);
        button->setObjectName(QLatin1String(name));
        button->setText(caption);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setAutoRaise(true);
        auto* menu = new QMenu(button);
        for (QAction* item : items) {
            if (item)
                menu->addAction(item);
            else
                menu->addSeparator();
        }
        button->setMenu(menu);
        stripLayout->addWidget(button);
    };
    const auto acts = [this](std::initializer_list<const char*> names) {
        QList<QAction*> list;
        for (const char* n : names)
            list << (n ? command(QLatin1String(n)) : nullptr);
        return list;
    };
    dropDown(T::projectMenu,
             acts({"OpenProject", "SaveProject", "SaveAsProject", "CreateNewProject", "Tools",
                   "Run", "RunSeed", "ReplaceTicket", "SaveKey", "SaveAnswers", nullptr,
                   "FileExit"}),
             "ProjectMenu");
    dropDown(T::optionsMenu, acts({"StartLoad", "ShortPath", "HideAnswer", "Algoritm"}),
             "OptionsMenu");
    dropDown(T::editMenu,
             acts({"EditCopy", "EditCut", "EditDelete", "EditPaste", "EditSelectAll", "EditUndo"}),
             "EditMenu");
    dropDown(T::helpMenu, acts({"HelpAbout", "HelpContentsCHM", "HomePage"}), "HelpMenu");
    m_labTime = new QLabel(strip);
    m_labTime->setObjectName(QStringLiteral("LabTime"));
    m_labTime->setAlignment(Qt::AlignCenter);
    QFont lf = m_labTime->font();
    lf.setBold(true);
    m_labTime->setFont(lf);
    stripLayout->addWidget(m_labTime, 1);
    m_banner = new BannerWidget(strip);
    m_banner->setObjectName(QStringLiteral("RxGIF"));
    stripLayout->addWidget(m_banner);
    outer->addWidget(strip);

    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_splitter->setChildrenCollapsible(false);

    // Left: the file toolbar, the editor and the file status bar.
    m_filePanel = new QWidget(m_splitter);
    m_filePanel->setObjectName(QStringLiteral("FilePanel"));
    auto* left = new QVBoxLayout(m_filePanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    QToolBar* fileBar = smallToolBar(m_filePanel);
    fileBar->setObjectName(QStringLiteral("FileBar"));
    fileBar->addActions(acts({"OpenFileRed", "FileSave", "FileSaveAs", "FileClear", "PrintDlg"}));
    left->addWidget(fileBar);
    m_editorBar->setParent(m_filePanel);
    // The formula insert stands after the picture insert (ToolButton10).
    {
        const QList<QAction*> items = m_editorBar->actions();
        QAction* before = nullptr;
        for (int i = 0; i + 1 < items.size(); ++i) {
            QWidget* widget = m_editorBar->widgetForAction(items[i]);
            if (widget && widget->objectName() == QLatin1String("ToolButton10"))
                before = items[i + 1];
        }
        auto* button = new QToolButton(m_editorBar);
        button->setObjectName(QStringLiteral("ToolButton19"));
        button->setDefaultAction(command(QStringLiteral("InsertFomyla")));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        m_editorBar->insertWidget(before, button);
    }
    left->addWidget(m_editorBar);
    left->addWidget(m_editor, 1);
    m_fileBar = new QStatusBar(m_filePanel);
    m_fileBar->setObjectName(QStringLiteral("StatusBar"));
    m_fileBar->setSizeGripEnabled(false);
    for (QLabel*& label : m_filePanels) {
        label = panelLabel(m_fileBar);
        m_fileBar->addWidget(label, 1);
    }
    // The seed of the last run, what makes the same set again: selectable, so
    // that it can be copied; there only once a run has a seed to show.
    m_seedPanel = new QLineEdit(m_fileBar);
    m_seedPanel->setObjectName(QStringLiteral("SeedPanel"));
    m_seedPanel->setReadOnly(true);
    m_seedPanel->setFrame(false);
    m_seedPanel->setFocusPolicy(Qt::ClickFocus);
    QPalette seedPalette = m_seedPanel->palette();
    seedPalette.setColor(QPalette::Base, seedPalette.color(QPalette::Window));
    m_seedPanel->setPalette(seedPalette);
    m_seedPanel->hide();
    m_fileBar->addPermanentWidget(m_seedPanel);
    left->addWidget(m_fileBar);

    // Right: parameters, then the question files, then the project status bar.
    m_projectPanel = new QWidget(m_splitter);
    m_projectPanel->setObjectName(QStringLiteral("ProjectPanel"));
    m_projectPanel->setAutoFillBackground(true);
    QPalette pal = m_projectPanel->palette();
    pal.setColor(QPalette::Window, panelColor);
    m_projectPanel->setPalette(pal);
    auto* right = new QVBoxLayout(m_projectPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(heading(T::projectParameters, m_projectPanel));
    QToolBar* projectBar = smallToolBar(m_projectPanel);
    projectBar->setObjectName(QStringLiteral("ProjectBar"));
    projectBar->addActions(
        acts({"OpenProject", "SaveProject", "SaveAsProject", "CreateNewProject", "Tools", "Run"}));
    right->addWidget(projectBar);

    auto* inner = new QSplitter(Qt::Vertical, m_projectPanel);
    inner->setChildrenCollapsible(false);
    m_parameters = new ParametersPanel(inner);
    m_parameters->setObjectName(QStringLiteral("ProjectList"));
    connect(m_parameters, &ParametersPanel::doubleClicked, this, [this] {
        if (m_workbench->project().FileCount != 0)
            toolsExecute();
        else
            m_workbench->prompts().message(ProjectTexts::noFilesInProject);
    });
    auto* files = new QWidget(inner);
    auto* filesLayout = new QVBoxLayout(files);
    filesLayout->setContentsMargins(0, 0, 0, 0);
    filesLayout->setSpacing(0);
    filesLayout->addWidget(heading(T::questionFiles, files));
    QToolBar* listBar = smallToolBar(files);
    listBar->setObjectName(QStringLiteral("ListBar"));
    listBar->addActions(acts({"AddVop", "DelVop", "MoveUp", "MoveDown", "ReNameF", "Run"}));
    filesLayout->addWidget(listBar);
    m_listView = new FileListView(m_workbench->fileList(), files);
    m_listView->setObjectName(QStringLiteral("ListBox"));
    connect(m_listView, &FileListView::rowClicked, this,
            [this] { runCommand([this] { m_workbench->listBoxClick(); }); });
    filesLayout->addWidget(m_listView, 1);
    inner->addWidget(m_parameters);
    inner->addWidget(files);
    inner->setSizes({250, 300});
    hintOnHandle(inner);
    right->addWidget(inner, 1);
    m_projectBar = new QStatusBar(m_projectPanel);
    m_projectBar->setObjectName(QStringLiteral("StatusBar1"));
    m_projectBar->setSizeGripEnabled(false);
    for (QLabel*& label : m_projectPanels) {
        label = panelLabel(m_projectBar);
        m_projectBar->addWidget(label, 1);
    }
    right->addWidget(m_projectBar);

    m_splitter->addWidget(m_filePanel);
    m_splitter->addWidget(m_projectPanel);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_projectPanel->resize(288, m_projectPanel->height());
    m_splitter->setSizes({712, 288});
    hintOnHandle(m_splitter);
    // The panels get their sizes from the layouts after the window's own
    // resize (and from the splitter), so it is their resizes that count.
    m_filePanel->installEventFilter(this);
    m_projectPanel->installEventFilter(this);
    outer->addWidget(m_splitter, 1);
    setCentralWidget(central);
}

void MainWindow::bindWorkbench()
{
    Workbench* wb = m_workbench;
    connect(wb, &Workbench::titleChanged, this, &QWidget::setWindowTitle);
    connect(wb, &Workbench::statusChanged, this, &MainWindow::refreshStatus);
    connect(wb, &Workbench::commandsChanged, this, &MainWindow::refreshCommands);
    connect(wb, &Workbench::compilingChanged, this, &MainWindow::setCompiling);
    connect(wb, &Workbench::optionsChanged, this, &MainWindow::refreshOptions);
    connect(wb, &Workbench::parametersChanged, this, &MainWindow::setMemo);
    connect(wb, &Workbench::labTimeChanged, m_labTime, &QLabel::setText);
    connect(wb, &Workbench::fileReadOnlyChanged, m_editor, &QTextEdit::setReadOnly);
    // "Сохранить файл" and the preview are there only while the editor holds
    // some text.
    const auto textCommands = [this](bool hasText) {
        for (const char* name : {"FileSave", "PrintDlg"})
            if (QAction* a = command(QLatin1String(name)))
                a->setEnabled(hasText);
    };
    textCommands(false);
    connect(m_editorBar, &EditorToolBar::hasTextChanged, this, textCommands);
    connect(m_editorBar, &EditorToolBar::caretPositionChanged, this,
            [wb](const QString& text) { wb->setFileStatus(0, text); });
    m_editorBar->selectionChange();
    nameToolBarButtons();
}

void MainWindow::buildEditorToolBar(Prompts& prompts)
{
    m_editorBar = new EditorToolBar(static_cast<QuestionEdit*>(m_editor), prompts, this);
    for (QAction* a : m_editorBar->commands())
        m_actions.insert(a->objectName(), a);
    m_editorBar->setEditActions({command(QStringLiteral("EditCopy")),
                                 command(QStringLiteral("EditCut")),
                                 command(QStringLiteral("EditDelete")),
                                 command(QStringLiteral("EditPaste")),
                                 command(QStringLiteral("EditSelectAll")),
                                 command(QStringLiteral("EditUndo"))});
    Workbench* wb = m_workbench;
    m_editorBar->setHidePageMark([wb] { return wb->project().HidePageMark; });
    m_editorBar->setCompiling([wb] { return wb->compiling(); });
}

void MainWindow::nameToolBarButtons()
{
    // Screen readers and tests over the accessibility bus find a button by
    // its caption, or by its hint where it has none.
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        // The button that shows what does not fit.
        if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(T::toolBarMore);
        for (QAction* a : bar->actions()) {
            QWidget* button = bar->widgetForAction(a);
            if (!qobject_cast<QToolButton*>(button) || !button->accessibleName().isEmpty())
                continue;
            const QString caption = a->text().remove(QLatin1Char('&'));
            button->setAccessibleName(caption.isEmpty() ? a->statusTip() : caption);
        }
    }
}

void MainWindow::refreshStatus()
{
    for (int i = 0; i < 3; ++i)
        m_filePanels[i]->setText(m_workbench->fileStatus(i));
    for (int i = 0; i < 2; ++i)
        m_projectPanels[i]->setText(m_workbench->projectStatus(i));
}

QString MainWindow::fileStatusText(int panel) const
{
    return m_filePanels[panel]->text();
}

QString MainWindow::projectStatusText(int panel) const
{
    return m_projectPanels[panel]->text();
}

void MainWindow::refreshCommands()
{
    const Workbench::Commands& c = m_workbench->commands();
    command(QStringLiteral("DelVop"))->setEnabled(c.delVop);
    command(QStringLiteral("CreateNewProject"))->setEnabled(c.createNewProject);
    command(QStringLiteral("ReNameF"))->setEnabled(c.reNameF);
    command(QStringLiteral("MoveUp"))->setEnabled(c.moveUp);
    command(QStringLiteral("MoveDown"))->setEnabled(c.moveDown);
    command(QStringLiteral("SaveProject"))->setEnabled(c.saveProject);
    command(QStringLiteral("Tools"))->setEnabled(c.tools);
    command(QStringLiteral("Run"))->setEnabled(c.run);
    command(QStringLiteral("RunSeed"))->setEnabled(c.run);
}

void MainWindow::refreshOptions()
{
    const OptionsRec& o = m_workbench->options();
    command(QStringLiteral("StartLoad"))->setChecked(o.StartLoad);
    command(QStringLiteral("ShortPath"))->setChecked(o.ShortPath);
    command(QStringLiteral("HideAnswer"))->setChecked(o.HideAnswer);
    QAction* algorithm = command(QStringLiteral("Algoritm"));
    algorithm->setChecked(o.Algorithm == 2);
    algorithm->setText(m_workbench->algorithmCaption());
}

void MainWindow::setMemo()
{
    m_parameters->setMemo(m_workbench->project(), m_workbench->projectPath());
}

void MainWindow::formResize()
{
    // Equal shares of their bars; the bar's own spacing comes out of them,
    // so that the panels never ask for more room than their side has.
    const int projectWidth = m_projectPanel->width() / 2;
    for (QLabel* label : m_projectPanels)
        label->setMaximumWidth(projectWidth);
    const int seedWidth = m_seedPanel->isVisible() ? m_seedPanel->width() : 0;
    const int fileWidth = (m_filePanel->width() - seedWidth) / 3;
    for (QLabel* label : m_filePanels)
        label->setMaximumWidth(fileWidth);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    formResize();
}

void MainWindow::showHint(const QString& hint)
{
    if (hint.isEmpty()) {
        m_fileBar->clearMessage();
        return;
    }
    if (m_hintSink && m_hintSink(hint))
        return;
    if (m_toolDialog && m_toolDialog->isVisible()) {
        m_toolDialog->showHint(hint);
        return;
    }
    m_fileBar->showMessage(hint);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_filePanel || watched == m_projectPanel))
        formResize();
    return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        showHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The list has its real width only now that the window is laid out.
    const int listWidth = m_listView->viewport()->width();
    m_workbench->setListWidth(listWidth);
    m_workbench->fileList().setTabWidth(listWidth / 3);
    runCommand([this] { m_workbench->formShow(); });
    refreshOptions();
    m_listView->setFocus();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // A compile run is writing the editor's document: the window closes
    // when it ends, with the usual questions.
    if (m_workbench->compiling()) {
        m_closeAfterRun = true;
        event->ignore();
        return;
    }
    if (m_workbench->closeQuery())
        event->accept();
    else
        event->ignore();
}

void MainWindow::handOff(const QString& path)
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    if (!path.isEmpty() && m_workbench->compiling())
        m_handOffsAfterRun << path;
    else if (!path.isEmpty())
        runCommand([this, path] { m_workbench->loadFileExecute(path); });
}

void MainWindow::toolsExecute()
{
    if (m_workbench->compiling())
        return;
    if (m_settingsDialog)
        m_settingsDialog();
    else if (m_toolDialog)
        m_toolDialog->exec();
    emit m_workbench->projectSettingsRequested();
    setMemo();
}

void MainWindow::runExecute()
{
    compileWith(m_compileSeed ? *m_compileSeed : CompileRandom::freshSeed());
}

void MainWindow::runWithSeed()
{
    if (m_workbench->compiling() || !command(QStringLiteral("Run"))->isEnabled())
        return;
    std::optional<quint32> seed;
    runCommand([this, &seed] { seed = m_examKit->askSeed(); });
    if (seed)
        compileWith(*seed);
}

QString MainWindow::seedStatusText() const
{
    return m_seedPanel->text();
}

void MainWindow::showSeedStatus(const QString& text)
{
    m_seedPanel->setText(text);
    m_seedPanel->setFixedWidth(m_seedPanel->fontMetrics().horizontalAdvance(text) + 12);
    m_seedPanel->show();
    formResize();
}

void MainWindow::compileWith(quint32 seed)
{
    Workbench& wb = *m_workbench;
    if (wb.compiling())
        return;
    // The tickets replace the editor's document: its unsaved edits are asked
    // about first, as every other command that replaces it does.
    // Another project's tickets under the same caption are not replaced unasked.
    QString target;
    if (!runCommand([&wb, &target] {
            wb.checkFileSave();
            target = wb.ticketsTarget();
        }))
        return;
    CompileRandom random(seed);
    const CompileRequest request = m_examKit->request();
    showSeedStatus(ExamKitTexts::seedStatus.arg(seed));
    {
        CompileView view(*this);
        wb.runCompile([&] {
            const CompileResult result = ::runExecute(request, *m_editor->document(), random, view);
            FormulaObject::adoptFormulas(m_editor->document());
            if (result.completed && target != result.documentName)
                wb.setFileName(target);
        });
    }
    // What arrived while the run was writing is done now, in its order.
    const QStringList handOffs = std::exchange(m_handOffsAfterRun, {});
    for (const QString& path : handOffs)
        handOff(path);
    if (std::exchange(m_closeAfterRun, false))
        close();
}

void MainWindow::setCompiling(bool compiling)
{
    // Menus, toolbars, the editor and the list are out of reach while a run
    // writes the document; the commands' own states are kept underneath.
    centralWidget()->setEnabled(!compiling);
    menuBar()->setEnabled(!compiling);
    for (QToolBar* bar : findChildren<QToolBar*>())
        bar->setEnabled(!compiling);
}
