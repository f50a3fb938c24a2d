#include "app/Workbench.h"
#include "base/BaseTexts.h"
#include "richtext/DocumentFile.h"

#include "app/WorkbenchTexts.h"
#include "base/AppFolders.h"
#include "base/Cp1251.h"
#include "base/DataFile.h"
#include "base/OutsideText.h"
#include "compiler/CompileRun.h"
#include "compiler/CompilerTexts.h"
#include "compiler/TicketsOwner.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"
#include "richtext/DocumentInfo.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextDocument>

namespace {

// The hourglass while a command reads files; restored however the command ends.
class WaitCursor
{
public:
    WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (qGuiApp)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The extension from the last dot of the file name, dot included.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The path with the file name's extension replaced (or appended).
QString withExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + extension;
}

// A dialog's starting point: a full path as it is, a bare name in the folder.
QString inFolder(const QString& folder, const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(folder).filePath(name);
}

const QString& untitled()
{
    return ProjectTexts::untitledProject;
}

} // namespace

Workbench::Workbench(const QString& baseDir, Prompts& prompts, QTextDocument& editor,
                     WorkbenchIo io, QObject* parent)
    : QObject(parent), m_baseDir(baseDir), m_prompts(prompts), m_editor(editor),
      m_io(std::move(io)), m_project(defaultProjectRec(baseDir)),
      m_list(m_project, m_io.questionCount, this), m_currentFile(WorkbenchTexts::untitledFile),
      m_algorithmCaption(BaseTexts::algorithmCaptionPrefix + QString::number(2))
{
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
    return ::ticketsDocumentName(m_baseDir, m_project.TicketCaption);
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
    if (!loaded) {
        setProjectName(untitled());
        m_project = defaultProjectRec(m_baseDir);
    }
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
    // Another file in the editor: the one before is no longer open here.
    if (!m_claimedFile.isEmpty() && QFileInfo(path).absoluteFilePath() != m_claimedFile) {
        m_fileLock.release();
        m_claimedFile.clear();
        setFileReadOnly(false);
    }
    m_currentFile = path;
    const QString shown = m_options.ShortPath ? QFileInfo(path).fileName() : path;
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
        total += m_list.questionCount(m_project.Files[size_t(i)]);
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
    const QString oldPath = m_list.locate(m_project.Files[size_t(i)]);
    const QString newPath =
        QFileInfo(oldPath).path() + QLatin1Char('/') + *entered + ProjectTexts::renamedExtension;
    if (entered->isEmpty() || entered->contains(QLatin1Char('/')) || QFileInfo::exists(newPath))
        return;
    // Our lock names the old file: it goes first, and the new name gets one.
    const bool current = m_currentFile == oldPath;
    if (current && m_fileLock.path() == QFileInfo(oldPath).absoluteFilePath())
        m_fileLock.release();
    if (!QFile::rename(oldPath, newPath)) {
        if (current && !m_fileReadOnly)
            m_fileLock.take(oldPath);
        return;
    }

    m_list.replaceRow(i, newPath, *entered);
    m_list.setSelected(-1);
    if (current) {
        m_disk.forget(oldPath);
        m_disk.remember(newPath);
        setFileName(newPath);
        m_claimedFile = QFileInfo(newPath).absoluteFilePath();
        if (!m_fileReadOnly)
            m_fileLock.take(newPath);
    }
    m_projectModified = true;
}

void Workbench::listBoxClick()
{
    buttonListEnabled();
    const int i = m_list.selected();
    if (i < 0)
        return;
    {
        WaitCursor wait;
        const QString path = rowFile(i);
        if (path != m_currentFile) {
            try {
                checkFileSave();
                claimEditorFile(path);
            } catch (...) {
                // The editor keeps its file: so does the list, or "Удалить"
                // and "Переименовать" would act on a file not shown.
                selectCurrentFile();
                throw;
            }
            setFileName(path);
            loadCreateDlg(path);
        }
    }
    buttonListEnabled();
}

QString Workbench::rowFile(int row) const
{
    const QString path = m_list.locate(m_project.Files[size_t(row)]);
    // A Windows path found nowhere here would be made in the working folder.
    if (!QFileInfo::exists(path))
        return StoredPath::newFileTarget(path, StoredPath::Kind::QuestionFile, m_baseDir);
    return path;
}

void Workbench::selectCurrentFile()
{
    int row = -1;
    for (int i = 0; i < m_list.count() && row < 0; ++i) {
        if (rowFile(i) == m_currentFile)
            row = i;
    }
    m_list.setSelected(row);
    buttonListEnabled();
}

void Workbench::loadCreateDlg(const QString& path)
{
    if (QFileInfo::exists(path)) {
        claimEditorFile(path);
        m_disk.remember(path);
        m_io.load(m_editor, path);
        m_editor.setModified(false);
        return;
    }
    if (m_prompts.question(ProjectTexts::fileMissingCreate.arg(path), false) !=
        Prompts::Answer::Yes)
        return;
    m_io.save(m_editor, path);
    m_disk.remember(path);
    claimEditorFile(path);
    m_editor.setModified(false);
    m_prompts.message(ProjectTexts::done);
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
    setProjectName(untitled());
    m_projectLock.release();
    m_projectReadOnly = false;
    m_project = defaultProjectRec(m_baseDir);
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
    if (projectPath() != untitled() && !m_projectReadOnly) {
        const QString written = m_disk.save(
            projectPath(), m_prompts, [this] { return askProjectTarget(); },
            [this](const QString& path) { writeProject(path, m_project); });
        if (written.isEmpty())
            return;
        if (written != projectPath())
            adoptProjectPath(written);
        m_projectModified = false;
        return;
    }
    saveAsProject();
}

void Workbench::saveAsProject()
{
    const QString path = askProjectTarget();
    if (!path.isEmpty()) {
        // Named after the write: a project that could not be saved keeps its
        // old name, and the options do not point at a file that is not there.
        const QString written = m_disk.save(
            path, m_prompts, [this] { return askProjectTarget(); },
            [this](const QString& target) { writeProject(target, m_project); });
        // Only a project that was written is no longer modified: a closed
        // dialog keeps the changes counted, so closing still asks about them.
        if (!written.isEmpty()) {
            adoptProjectPath(written);
            m_projectModified = false;
        }
    }
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    m_saveFolder = m_baseDir + ProjectTexts::questionsFolder;
    emit parametersChanged();
}

QString Workbench::askProjectTarget()
{
    const QString projects = m_baseDir + ProjectTexts::projectsFolder;
    const QString chosen = m_prompts.saveFileName(
        WorkbenchTexts::saveProjectAsTitle, inFolder(projects, projectPath()),
        WorkbenchTexts::saveFilters, WorkbenchTexts::projectFilesEntry - 1);
    return chosen.isEmpty() ? chosen : withExtension(chosen, ProjectTexts::projectExtension);
}

void Workbench::adoptProjectPath(const QString& path)
{
    setProjectName(path);
    m_projectLock.release();
    m_projectReadOnly = !m_projectLock.take(path) && LockFile::holder(path).has_value();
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
    const FileLock::Mode mode = m_projectLock.claim(path, m_prompts);
    m_projectReadOnly = mode == FileLock::Mode::ReadOnly;
    WaitCursor wait;
    m_disk.remember(path);
    m_project = readProject(path);
    m_list.clear();
    setProjectName(path);
    if (m_project.FileCount == 0) {
        m_prompts.message(ProjectTexts::noFilesInProject);
        return false;
    }
    const QStringList twice = m_list.loadFromProject();
    for (const QString& stored : twice)
        m_prompts.message(ProjectTexts::alreadyListed.arg(OutsideText::oneLine(stored, 300)));
    const QString first = m_list.locate(m_project.Files[0]);
    bool opened = true;
    if (OutsideText::isUsablePath(first) && QFileInfo::exists(first)) {
        try {
            claimEditorFile(first);
            m_disk.remember(first);
            m_io.load(m_editor, first);
        } catch (const AbortError&) {
            // Someone holds the first file and the user would not open it:
            // the project opens with an empty editor.
            opened = false;
        }
    }
    if (opened) {
        setFileName(first);
    } else {
        setFileName(WorkbenchTexts::untitledFile);
        m_editor.clear();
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
    m_options.LastProject = path.left(ProjectRec::fileNameCapacity);
}

void Workbench::settingsApplied()
{
    m_projectModified = true;
    m_commands.run = true;
    emitCommands();
}

// ---- question-file commands -----------------------------------------------

void Workbench::checkFileSave()
{
    if (!m_editor.isModified())
        return;
    switch (m_prompts.question(WorkbenchTexts::saveFileQuestion.arg(m_currentFile))) {
    case Prompts::Answer::Cancel:
        throw AbortError();
    case Prompts::Answer::Yes:
        fileSave();
        // Save chosen, then the dialog closed: the edits are still only in
        // the editor, and the command that asked would replace them.
        if (m_editor.isModified())
            throw AbortError();
        break;
    case Prompts::Answer::No:
        break;
    }
}

void Workbench::fileOpen()
{
    const QString chosen = m_prompts.openFileName(WorkbenchTexts::openFileTitle, m_fileOpenFolder,
                                                  WorkbenchTexts::openFilters, m_fileOpenEntry - 1);
    if (chosen.isEmpty())
        return;
    checkFileSave();
    m_fileOpenFolder = m_baseDir + ProjectTexts::questionsFolder;
    m_fileOpenEntry = WorkbenchTexts::questionFilesEntry;
    if (m_project.FileCount > ProjectRec::maxFiles - 1) {
        m_prompts.message(ProjectTexts::fifteenFilesLimit);
        return;
    }
    loadFileRed(chosen);
}

void Workbench::loadFileRed(const QString& path)
{
    claimEditorFile(path);
    WaitCursor wait;
    m_disk.remember(path);
    m_io.load(m_editor, path);
    setFileName(path);
    if (addFile(path, false)) {
        m_commands.tools = true;
        if (projectPath() != untitled())
            m_commands.run = true;
        emitCommands();
    }
    updateStatusBar();
    m_editor.setModified(false);
    buttonListEnabled();
}

void Workbench::openFileRed()
{
    m_openDlgFolder = m_baseDir + ProjectTexts::ticketsFolder;
    const QString chosen = m_prompts.openFileName(WorkbenchTexts::openForEditTitle, m_openDlgFolder,
                                                  WorkbenchTexts::openFilters, m_openDlgEntry - 1);
    if (chosen.isEmpty())
        return;
    checkFileSave();
    claimEditorFile(chosen);
    setFileName(chosen);
    m_disk.remember(chosen);
    m_io.load(m_editor, chosen);
    // A freshly read file has nothing to save yet.
    m_editor.setModified(false);
}

bool Workbench::writeDocument(const QString& path)
{
    const QString written = m_disk.save(
        path, m_prompts, [this] { return askSaveAsTarget(); },
        [this](const QString& target) { m_io.save(m_editor, target); });
    if (written.isEmpty())
        return false;
    if (QFileInfo(written).absoluteFilePath() != m_claimedFile) {
        setFileName(written);
        // Saved under a new name: that file is now the one open here.
        m_claimedFile = QFileInfo(written).absoluteFilePath();
        setFileReadOnly(!m_fileLock.take(written) && LockFile::holder(written).has_value());
        buttonListEnabled();
    }
    m_editor.setModified(false);
    return true;
}

void Workbench::saveDocumentTo(const QString& target)
{
    writeDocument(target);
}

QString Workbench::askSaveAsTarget()
{
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    const QString chosen = m_prompts.saveFileName(WorkbenchTexts::saveFileAsTitle,
                                                  inFolder(m_saveFolder, m_currentFile),
                                                  WorkbenchTexts::saveFilters, m_saveEntry - 1);
    if (chosen.isEmpty())
        return chosen;
    // A new file is always a question file; an existing one keeps its kind,
    // and so does a Word or OpenDocument name.
    return QFileInfo::exists(chosen) || DocumentFile::isDocxPath(chosen) ||
                   DocumentFile::isOdtPath(chosen)
               ? chosen
               : withExtension(chosen, WorkbenchTexts::questionExtension);
}

void Workbench::fileSave()
{
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    // A file someone else holds, opened read-only, is saved under another name.
    if (QFileInfo(m_currentFile).isFile() && !m_fileReadOnly)
        writeDocument(m_currentFile);
    else
        fileSaveAs();
    updateStatusBar();
}

void Workbench::fileSaveAs()
{
    const QString target = askSaveAsTarget();
    if (!target.isEmpty())
        saveDocumentTo(target);
}

void Workbench::fileClear()
{
    checkFileSave();
    setFileName(WorkbenchTexts::untitledFile);
    m_fileLock.release();
    m_claimedFile.clear();
    setFileReadOnly(false);
    m_editor.clear();
    // The record of how a tickets set was made goes with its text.
    DocumentInfo::clear(m_editor);
    m_editor.setModified(false);
    updateStatusBar();
}

// ---- the shared folder -----------------------------------------------------

void Workbench::claimEditorFile(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (absolute == m_claimedFile || !QFileInfo::exists(path))
        return;
    const FileLock::Mode mode = m_fileLock.claim(path, m_prompts);
    m_claimedFile = absolute;
    setFileReadOnly(mode == FileLock::Mode::ReadOnly);
}

void Workbench::setFileReadOnly(bool readOnly)
{
    if (m_fileReadOnly == readOnly)
        return;
    m_fileReadOnly = readOnly;
    emit fileReadOnlyChanged(readOnly);
}

QString Workbench::ticketsTarget()
{
    QString target = ticketsDocumentName();
    if (const std::optional<QString> other = TicketsOwner::otherProject(target, projectPath())) {
        switch (m_prompts.question(CompilerTexts::otherProjectTickets.arg(
            QDir::toNativeSeparators(target),
            OutsideText::oneLine(QDir::toNativeSeparators(*other), 300)))) {
        case Prompts::Answer::Yes:
            break;
        case Prompts::Answer::No:
            target = askSaveAsTarget();
            if (target.isEmpty())
                throw AbortError();
            break;
        case Prompts::Answer::Cancel:
            throw AbortError();
        }
    }
    m_disk.remember(target);
    return target;
}

void Workbench::releaseLocks()
{
    m_fileLock.release();
    m_projectLock.release();
    m_claimedFile.clear();
}

// ---- hand-off and closing -------------------------------------------------

void Workbench::loadFileExecute(const QString& path)
{
    const QString ext = extensionOf(path);
    const auto is = [&ext](const char* e) {
        return ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0;
    };
    if (is(".vop") || is(".rtf") || is(".docx") || is(".odt")) {
        if (m_project.FileCount > ProjectRec::maxFiles - 1) {
            m_prompts.message(ProjectTexts::fifteenFilesLimit);
            return;
        }
        loadFileRed(path);
    } else if (is(".zpj")) {
        // The panel would otherwise go on showing the previous project.
        if (loadProject(path))
            emit parametersChanged();
    }
}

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
