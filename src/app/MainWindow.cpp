#include "app/MainWindow.h"
#include "app/DocConverter.h"
#include "base/BaseTexts.h"

#include "app/BannerWidget.h"
#include "app/ExamKitTexts.h"
#include "app/HelpViewer.h"
#include "app/MainWindowTexts.h"
#include "app/ProgressWindow.h"
#include "app/PromptsQt.h"
#include "app/WorkbenchTexts.h"
#include "base/AppFolders.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "compiler/QuestionReader.h"
#include "editor/EditorToolBar.h"
#include "editor/QuestionEdit.h"
#include "formula/FormulaObject.h"
#include "formula/FormulaTexts.h"
#include "print/PreviewWindow.h"
#include "project/FileListView.h"
#include "project/ParametersPanel.h"
#include "project/ProjectTexts.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "settings/SettingsHost.h"
#include "settings/ToolDialog.h"

#include <QAction>
#include <QApplication>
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
        const DocumentFile::Format format = DocumentFile::loadFresh(doc, path);
        FormulaObject::adoptFormulas(&doc);
        return format;
    };
    io.save = DocumentFile::save;
    if (!DocConverter::program().isEmpty())
        io.convertToDocx = [](const QString& from, const QString& to) {
            DocConverter::convert(from, to, QApplication::activeWindow());
        };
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
    m_editor->setAccessibleName(T::editorName);
    m_workbench =
        new Workbench(baseDir, *prompts, *m_editor->document(), io ? *io : defaultIo(), this);
    m_examKit = std::make_unique<ExamKitCommands>(*m_workbench);

    buildActions();
    buildEditorToolBar(*prompts);
    buildLayout();
    buildMenus();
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
    if (m_workbench->currentFile() != WorkbenchTexts::untitledFile)
        request.DocumentPath = m_workbench->currentFile();
    if (!Preview::execute(request, m_workbench->prompts(), this))
        return;
    storeSheetSettings(request.settings, options.Preview);
    options.Preview.Scale = request.Scale;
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
    // A null item is a separator.
    dropDown(T::projectMenu,
             {m_openProject, m_saveProject, m_saveAsProject, m_createNewProject, m_tools, m_run,
              m_runSeed, m_replaceTicket, m_saveKey, m_saveAnswers, nullptr, m_fileExit},
             "ProjectMenu");
    dropDown(T::optionsMenu, {m_startLoad, m_shortPath, m_hideAnswer, m_algoritm}, "OptionsMenu");
    dropDown(T::editMenu, editActions(), "EditMenu");
    dropDown(T::helpMenu, {m_helpAbout, m_helpContents, m_homePage}, "HelpMenu");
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
    // The file toolbar and the formatting toolbar stand in a toolbar area of
    // their own: what a narrow window has no room for is behind the bar's
    // "»" button, one click away, instead of cut off.
    auto* editorArea = new QMainWindow(m_filePanel);
    editorArea->setObjectName(QStringLiteral("EditorArea"));
    editorArea->setWindowFlags(Qt::Widget);
    editorArea->setContextMenuPolicy(Qt::PreventContextMenu);
    QToolBar* fileBar = smallToolBar(editorArea);
    fileBar->setObjectName(QStringLiteral("FileBar"));
    fileBar->addActions({m_openFileRed, m_fileSave, m_fileSaveAs, m_fileClear, m_printDlg});
    m_editorBar->setParent(editorArea);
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
        button->setDefaultAction(m_insertFomyla);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Its caption is the command's established name; a screen reader
        // says what it does.
        button->setAccessibleName(FormulaTexts::insertFomylaHint);
        m_editorBar->insertWidget(before, button);
    }
    for (QToolBar* bar : {fileBar, static_cast<QToolBar*>(m_editorBar)}) {
        bar->setMovable(false);
        bar->setFloatable(false);
        editorArea->addToolBar(Qt::TopToolBarArea, bar);
    }
    editorArea->setCentralWidget(m_editor);
    left->addWidget(editorArea, 1);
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
    m_seedPanel->setAccessibleName(ExamKitTexts::seedTitle);
    m_seedPanel->setFrame(false);
    m_seedPanel->setFocusPolicy(Qt::ClickFocus);
    QPalette seedPalette = m_seedPanel->palette();
    seedPalette.setColor(QPalette::Base, seedPalette.color(QPalette::Window));
    m_seedPanel->setPalette(seedPalette);
    m_seedPanel->hide();
    m_fileBar->addPermanentWidget(m_seedPanel);
    m_readOnlyPanel = new QLabel(T::readOnlyPanel, m_fileBar);
    m_readOnlyPanel->setObjectName(QStringLiteral("ReadOnlyPanel"));
    QFont readOnlyFont = m_readOnlyPanel->font();
    readOnlyFont.setBold(true);
    m_readOnlyPanel->setFont(readOnlyFont);
    m_readOnlyPanel->hide();
    m_fileBar->addPermanentWidget(m_readOnlyPanel);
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
        {m_openProject, m_saveProject, m_saveAsProject, m_createNewProject, m_tools, m_run});
    right->addWidget(projectBar);

    auto* inner = new QSplitter(Qt::Vertical, m_projectPanel);
    inner->setChildrenCollapsible(false);
    m_parameters = new ParametersPanel(inner);
    m_parameters->setObjectName(QStringLiteral("ProjectList"));
    // Named as their headings, for a screen reader.
    m_parameters->setAccessibleName(T::projectParameters);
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
    listBar->addActions({m_addVop, m_delVop, m_moveUp, m_moveDown, m_reNameF, m_run});
    filesLayout->addWidget(listBar);
    m_listView = new FileListView(m_workbench->fileList(), files);
    m_listView->setObjectName(QStringLiteral("ListBox"));
    m_listView->setAccessibleName(T::questionFiles);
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
    // Its toolbars sit in an ordinary layout: the panel never gets narrower
    // than they are.
    m_projectPanel->setMinimumWidth(
        qMax(projectBar->sizeHint().width(), listBar->sizeHint().width()));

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
    connect(wb, &Workbench::fileReadOnlyChanged, this, &MainWindow::showFileReadOnly);
    // The document's own signals drive the commands that depend on it:
    // "Сохранить файл" and the preview are there only while the editor holds
    // some text, "Вернуть" while there is something to undo.
    QTextDocument* doc = m_editor->document();
    const auto textCommands = [this, doc] {
        const bool hasText = Holder::lineCount(*doc) > 0;
        m_fileSave->setEnabled(hasText);
        m_printDlg->setEnabled(hasText);
    };
    textCommands();
    connect(doc, &QTextDocument::contentsChanged, this, textCommands);
    m_editUndo->setEnabled(doc->isUndoAvailable());
    connect(doc, &QTextDocument::undoAvailable, m_editUndo, [this, wb](bool available) {
        m_editUndo->setEnabled(available && !wb->fileReadOnly());
    });
    m_editRedo->setEnabled(doc->isRedoAvailable() && !wb->fileReadOnly());
    connect(doc, &QTextDocument::redoAvailable, m_editRedo, [this, wb](bool available) {
        m_editRedo->setEnabled(available && !wb->fileReadOnly());
    });
    connect(m_editorBar, &EditorToolBar::caretPositionChanged, this,
            [wb](const QString& text) { wb->setFileStatus(0, text); });
    m_editorBar->selectionChange();
    nameToolBarButtons();
}

void MainWindow::buildEditorToolBar(Prompts& prompts)
{
    m_editorBar = new EditorToolBar(static_cast<QuestionEdit*>(m_editor), prompts, this);
    m_editorBar->setEditActions(editActions());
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

void MainWindow::showFileReadOnly(bool readOnly)
{
    m_editor->setReadOnly(readOnly);
    m_editorBar->setTextReadOnly(readOnly);
    for (QAction* a : {m_insertFomyla, m_replaceTicket, m_editCut, m_editDelete, m_editPaste})
        a->setEnabled(!readOnly);
    m_editUndo->setEnabled(!readOnly && m_editor->document()->isUndoAvailable());
    m_editRedo->setEnabled(!readOnly && m_editor->document()->isRedoAvailable());
    m_readOnlyPanel->setVisible(readOnly);
    formResize();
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
    m_delVop->setEnabled(c.delVop);
    m_createNewProject->setEnabled(c.createNewProject);
    m_reNameF->setEnabled(c.reNameF);
    m_moveUp->setEnabled(c.moveUp);
    m_moveDown->setEnabled(c.moveDown);
    m_saveProject->setEnabled(c.saveProject);
    m_tools->setEnabled(c.tools);
    // A disabled compile says in its hint what it waits for.
    const QString missing = m_workbench->runMissing();
    const auto runState = [&missing](QAction* a, const QString& hint) {
        a->setEnabled(missing.isEmpty());
        a->setStatusTip(missing.isEmpty() ? hint : missing);
        a->setToolTip(a->statusTip());
    };
    runState(m_run, T::runHint);
    runState(m_runSeed, ExamKitTexts::runWithSeedHint);
}

void MainWindow::refreshOptions()
{
    const OptionsRec& o = m_workbench->options();
    m_startLoad->setChecked(o.StartLoad);
    m_shortPath->setChecked(o.ShortPath);
    m_hideAnswer->setChecked(o.HideAnswer);
    m_algoritm->setChecked(o.Algorithm == 2);
    m_algoritm->setText(m_workbench->algorithmCaption());
}

void MainWindow::setMemo()
{
    m_parameters->setMemo(m_workbench->project(), m_workbench->projectPath());
    // The project panel widens to show the parameters whole (the caption
    // above all), never past half the window.
    if (isVisible()) {
        const int need = qMin(m_parameters->neededWidth() + 2, width() / 2);
        const int total = m_splitter->width() - m_splitter->handleWidth();
        if (m_projectPanel->width() < need)
            m_splitter->setSizes({total - need, need});
    }
}

void MainWindow::formResize()
{
    // Equal shares of their bars; the bar's own spacing comes out of them,
    // so that the panels never ask for more room than their side has.
    const int projectWidth = m_projectPanel->width() / 2;
    for (QLabel* label : m_projectPanels)
        label->setMaximumWidth(projectWidth);
    const int seedWidth = (m_seedPanel->isVisible() ? m_seedPanel->width() : 0) +
                          (m_readOnlyPanel->isVisible() ? m_readOnlyPanel->sizeHint().width() : 0);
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
    setMemo();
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
    if (m_workbench->compiling() || !m_run->isEnabled())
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
    // A cancelled command leaves the panel as it was.
    if (text.isEmpty())
        return;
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
    CompileRequest request;
    if (!runCommand([this, &wb, &target, &request] {
            wb.checkFileSave();
            target = wb.ticketsTarget();
            request = m_examKit->request();
            m_examKit->agreeTemplate(request);
        }))
        return;
    CompileRandom random(seed);
    showSeedStatus(ExamKitTexts::seedStatus.arg(seed));
    m_examKit->setLastSeed(seed);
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
