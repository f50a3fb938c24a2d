#include "app/Workbench.h"

#include "app/WorkbenchHelpers.h"
#include "app/WorkbenchTexts.h"
#include "base/AppFolders.h"
#include "base/BaseTexts.h"
#include "base/Cp1251.h"
#include "base/DataFile.h"
#include "base/OutsideText.h"
#include "compiler/CompileRun.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

// The window's state, the question-file list and the project commands; the
// question-file commands are in WorkbenchFiles.cpp.

using namespace WorkbenchHelpers;

Workbench::Workbench(const QString& baseDir, Prompts& prompts, QTextDocument& editor,
                     WorkbenchIo io, QObject* parent)
    : QObject(parent), m_baseDir(baseDir), m_prompts(prompts), m_editor(editor),
      m_io(std::move(io)), m_project(prompts, m_disk, m_options.LastProject, baseDir),
      m_file(prompts, editor, m_io, m_disk), m_list(m_project.record(), m_io.questionCount, this),
      m_algorithmCaption(BaseTexts::algorithmCaptionPrefix + QString::number(2))
{
    connect(&m_file, &OpenQuestionFile::pathChanged, this, &Workbench::showTitle);
    connect(&m_file, &OpenQuestionFile::readOnlyChanged, this, [this](bool readOnly) {
        showTitle(currentFile());
        emit fileReadOnlyChanged(readOnly);
    });
    m_fileOpenFolder = m_openDlgFolder = m_saveFolder = m_baseDir + ProjectTexts::questionsFolder;
    m_list.setLocator(
        [this](const QString& stored) { return locate(stored, StoredPath::Kind::QuestionFile); });
    m_fileOpenEntry = m_openDlgEntry = WorkbenchTexts::questionFilesEntry;
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    m_title = BaseTexts::appVersionTitle;
}

QString Workbench::locate(const QString& stored, StoredPath::Kind kind) const
{
    return StoredPath::locate(stored, kind, StoredPath::projectDirOf(projectPath()), m_baseDir);
}

QString Workbench::optionsFile() const
{
    return AppFolders::optionsFile(m_baseDir);
}

void Workbench::setFileStatus(int panel, const QString& text)
{
    m_fileStatus[panel] = text;
    emit statusChanged();
}

void Workbench::setLabTime(const QString& text)
{
    m_labTime = text;
    emit labTimeChanged(text);
}

QString Workbench::ticketsDocumentName() const
{
    return ::ticketsDocumentName(m_baseDir, project().TicketCaption);
}

// ---- start-up -------------------------------------------------------------

void Workbench::formCreate()
{
    updateStatusBar();
    m_fileOpenFolder = m_saveFolder = m_baseDir + ProjectTexts::questionsFolder;
    setFileName(WorkbenchTexts::untitledFile);
    m_projectModified = false;
    buttonListEnabled();
    m_list.setTabWidth(m_listWidth / 3);
}

void Workbench::formShow()
{
    m_options = readOptions(optionsFile());
    emit optionsChanged();
    setLabTime(m_algorithmCaption);
    // A last project written on another machine is looked for in Projects.
    const QString last =
        StoredPath::locate(m_options.LastProject, StoredPath::Kind::Project, QString(), m_baseDir);
    bool loaded = false;
    if (m_options.StartLoad && QFileInfo::exists(last)) {
        try {
            loadProject(last);
            loaded = true;
        } catch (const AbortError&) {
            // Held by someone else and not to be opened: the start goes on
            // with a new project.
        }
    }
    if (!loaded)
        m_project.reset();
    emit parametersChanged();
    buttonListEnabled();
    m_editor.setModified(false);
    m_projectModified = false;
}

// ---- options --------------------------------------------------------------

void Workbench::setStartLoad(bool checked)
{
    OptionCommands::startLoad(m_options, checked);
}

void Workbench::setShortPath(bool checked)
{
    OptionCommands::shortPath(m_options, checked);
}

void Workbench::setHideAnswer(bool checked)
{
    OptionCommands::hideAnswer(m_options, checked);
}

void Workbench::setAlgorithm(bool checked)
{
    m_algorithmCaption = OptionCommands::algorithm(m_options, checked);
    emit optionsChanged();
    setLabTime(m_algorithmCaption);
}

// ---- window state ---------------------------------------------------------

void Workbench::setFileName(const QString& path)
{
    m_file.setPath(path);
}

void Workbench::showTitle(const QString& path)
{
    QString shown = m_options.ShortPath ? QFileInfo(path).fileName() : path;
    if (m_file.readOnly())
        shown = WorkbenchTexts::readOnlyTitle.arg(shown);
    m_title = WorkbenchTexts::titleFormat.arg(shown, BaseTexts::appVersionTitle);
    emit titleChanged(m_title);
}

void Workbench::updateStatusBar()
{
    m_projectStatus[0] = WorkbenchTexts::totalFiles + QString::number(m_list.count());
    m_projectStatus[1] = WorkbenchTexts::totalQuestions + QString::number(questionTotal());
    for (QString& panel : m_fileStatus)
        panel.clear();
    emit statusChanged();
}

int Workbench::questionTotal() const
{
    int total = 0;
    for (int i = 0; i < m_list.count(); ++i)
        total += m_list.questionCount(project().Files[size_t(i)]);
    return total;
}

void Workbench::buttonListEnabled()
{
    const bool selected = m_list.selected() >= 0;
    const bool canMove = selected && m_list.count() > 1;
    m_commands.delVop = selected;
    m_commands.createNewProject = selected;
    m_commands.reNameF = selected;
    m_commands.saveProject = selected;
    m_commands.moveUp = canMove;
    m_commands.moveDown = canMove;
    emitCommands();
}

QString Workbench::runMissing() const
{
    if (m_commands.run)
        return {};
    // The compiler is enabled by a load, by a file added to a saved project
    // or by applying the settings; with files listed only the last is left.
    return m_list.count() == 0 ? WorkbenchTexts::runNeedsFiles : WorkbenchTexts::runNeedsCounts;
}

void Workbench::setToolsAndRun(bool tools, bool run)
{
    m_commands.tools = tools;
    m_commands.run = run;
    emitCommands();
}

// ---- the question-file list ---------------------------------------------

bool Workbench::addFile(const QString& path, bool fromProject)
{
    if (!m_list.addFile(path, fromProject))
        return false;
    m_projectModified = true;
    return true;
}

void Workbench::addVop()
{
    m_fileOpenEntry = WorkbenchTexts::questionFilesEntry;
    fileOpen();
    m_fileOpenEntry = WorkbenchTexts::questionFilesEntry;
}

void Workbench::delVop()
{
    const int i = m_list.selected();
    if (m_list.count() == 0 || i < 0)
        return;
    m_list.removeRow(i);
    if (m_list.count() > 0) {
        m_list.setSelected(i > 0 ? i - 1 : 0);
        updateStatusBar();
        setToolsAndRun(true, true);
    } else {
        formCreate();
        setToolsAndRun(false, false);
    }
    m_projectModified = true;
    fileClear();
    buttonListEnabled();
}

void Workbench::moveUp()
{
    const int i = m_list.selected();
    if (i - 1 < 0)
        return;
    m_list.swapRows(i - 1, i);
}

void Workbench::moveDown()
{
    const int i = m_list.selected();
    if (i < 0 || i + 1 >= m_list.count())
        return;
    m_list.swapRows(i, i + 1);
}

void Workbench::reNameF()
{
    const int i = m_list.selected();
    if (i < 0)
        return;
    const QString row = m_list.row(i);

    QString proposed;
    for (const QChar ch : row.chopped(1)) {
        const int code = Cp1251::fromUnicode(ch.unicode());
        if (ch == QLatin1Char(' ') || (code >= 65 && code <= 122) || code >= 192)
            proposed += ch;
    }
    const std::optional<QString> entered = m_prompts.inputText(
        ProjectTexts::renameCaption + row, ProjectTexts::renamePrompt, proposed);
    if (!entered)
        return;

    // The row's own file is renamed: after a click it is also the editor's
    // file, and when it is not, renaming the editor's file would leave the
    // row naming a file that no longer exists.
    const QString oldPath = m_list.locate(project().Files[size_t(i)]);
    const QString newPath =
        QFileInfo(oldPath).path() + QLatin1Char('/') + *entered + ProjectTexts::renamedExtension;
    if (entered->isEmpty() || entered->contains(QLatin1Char('/')) || QFileInfo::exists(newPath))
        return;
    // The editor's own file takes its name, stamp and lock along.
    const bool renamed =
        currentFile() == oldPath ? m_file.rename(newPath) : QFile::rename(oldPath, newPath);
    if (!renamed)
        return;
    m_list.replaceRow(i, newPath, *entered);
    m_list.setSelected(-1);
    m_projectModified = true;
}

// ---- project commands -----------------------------------------------------

void Workbench::checkProjectSave()
{
    if (!m_projectModified)
        return;
    switch (m_prompts.question(ProjectTexts::saveProjectQuestion.arg(projectPath()))) {
    case Prompts::Answer::Cancel:
        throw AbortError();
    case Prompts::Answer::Yes:
        saveProject();
        // The user asked for the project to be kept and then closed the save
        // dialog: going on would drop the changes, so the command stops.
        if (m_projectModified)
            throw AbortError();
        break;
    case Prompts::Answer::No:
        break;
    }
}

void Workbench::createNewProject()
{
    checkProjectSave();
    m_project.reset();
    emit parametersChanged();
    buttonListEnabled();
    if (m_list.count() == 0)
        return;
    m_list.clear();
    // The totals were the old project's.
    updateStatusBar();
    setToolsAndRun(false, false);
    buttonListEnabled();
    m_projectModified = false;
}

void Workbench::saveProject()
{
    // A project someone else holds is saved under another name.
    if (m_project.untitled() || m_project.readOnly()) {
        saveAsProject();
        return;
    }
    const QString written = m_project.save(
        projectPath(), [this] { return askProjectTarget(ChangedOnDisk::freeName(projectPath())); });
    if (!written.isEmpty())
        m_projectModified = false;
}

void Workbench::saveAsProject()
{
    const QString path = askProjectTarget();
    // Only a project that was written is no longer modified: a closed
    // dialog keeps the changes counted, so closing still asks about them.
    if (!path.isEmpty() &&
        !m_project
             .save(path, [this, path] { return askProjectTarget(ChangedOnDisk::freeName(path)); })
             .isEmpty())
        m_projectModified = false;
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    m_saveFolder = m_baseDir + ProjectTexts::questionsFolder;
    emit parametersChanged();
}

QString Workbench::askProjectTarget(const QString& proposed)
{
    const QString projects = m_baseDir + ProjectTexts::projectsFolder;
    const QString chosen =
        m_prompts.saveFileName(WorkbenchTexts::saveProjectAsTitle,
                               inFolder(projects, proposed.isEmpty() ? projectPath() : proposed),
                               WorkbenchTexts::saveFilters, WorkbenchTexts::projectFilesEntry - 1);
    return chosen.isEmpty() ? chosen : withExtension(chosen, ProjectTexts::projectExtension);
}

void Workbench::openProject()
{
    checkProjectSave();
    const QString chosen = m_prompts.openFileName(
        WorkbenchTexts::openProjectTitle, m_baseDir + ProjectTexts::projectsFolder,
        WorkbenchTexts::openFilters, WorkbenchTexts::projectFilesEntry - 1);
    m_openDlgEntry = WorkbenchTexts::questionFilesEntry;
    m_openDlgFolder = m_baseDir + ProjectTexts::questionsFolder;
    if (chosen.isEmpty() ||
        extensionOf(chosen).compare(ProjectTexts::projectExtension, Qt::CaseInsensitive) != 0)
        return;
    if (loadProject(chosen))
        emit parametersChanged();
}

bool Workbench::loadProject(const QString& path)
{
    if (!DataFile::isValidDataFile(path)) {
        m_prompts.message(ProjectTexts::earlierVersion);
        return false;
    }
    WaitCursor wait;
    m_project.load(path);
    m_list.clear();
    if (project().FileCount == 0) {
        m_prompts.message(ProjectTexts::noFilesInProject);
        return false;
    }
    const QStringList twice = m_list.loadFromProject();
    for (const QString& stored : twice)
        m_prompts.message(ProjectTexts::alreadyListed.arg(OutsideText::oneLine(stored, 300)));
    const QString first = m_list.locate(project().Files[0]);
    if (OutsideText::isUsablePath(first) && QFileInfo::exists(first)) {
        try {
            m_file.open(first);
        } catch (const AbortError&) {
            // Someone holds the first file and the user would not open it:
            // the project opens with an empty editor.
            m_file.close();
        } catch (const VarnoqError& e) {
            // The project opens all the same; the editor keeps what it had.
            m_prompts.message(e.message());
        }
    } else {
        setFileName(first);
    }
    m_list.setSelected(0);
    m_editor.setModified(false);
    // The list no longer matches the file: saving it is worth a question.
    m_projectModified = !twice.isEmpty();
    updateStatusBar();
    setToolsAndRun(true, true);
    return true;
}

void Workbench::setProjectName(const QString& path)
{
    m_project.setPath(path);
}

void Workbench::settingsApplied()
{
    m_projectModified = true;
    m_commands.run = true;
    emitCommands();
}

void Workbench::releaseLocks()
{
    m_file.releaseLock();
    m_project.releaseLock();
}

// ---- hand-off and closing -------------------------------------------------

bool Workbench::closeQuery()
{
    try {
        writeOptions(optionsFile(), m_options);
    } catch (const VarnoqError& e) {
        // A read-only base folder must not keep the window from closing.
        if (!m_optionsErrorShown)
            m_prompts.message(WorkbenchTexts::optionsNotSaved.arg(e.message()));
        m_optionsErrorShown = true;
    }
    return run([this] {
        checkFileSave();
        checkProjectSave();
    });
}
