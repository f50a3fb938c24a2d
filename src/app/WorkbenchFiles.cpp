#include "app/Workbench.h"

#include "app/WorkbenchHelpers.h"
#include "app/WorkbenchTexts.h"
#include "base/OutsideText.h"
#include "compiler/CompilerTexts.h"
#include "compiler/TicketsOwner.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"
#include "richtext/FileSignature.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

// The question-file commands: open, open for editing, save, save as, close,
// a click on the list, the hand-off of a second start. Every read of a file
// into the editor goes through OpenQuestionFile::open, which changes nothing
// unless the whole file was read.

using namespace WorkbenchHelpers;

void Workbench::checkFileSave()
{
    if (!m_editor.isModified())
        return;
    switch (m_prompts.question(WorkbenchTexts::saveFileQuestion.arg(currentFile()))) {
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
    if (project().FileCount > ProjectRec::maxFiles - 1) {
        m_prompts.message(ProjectTexts::fifteenFilesLimit);
        return;
    }
    loadFileRed(chosen);
}

QString Workbench::openInEditor(const QString& path)
{
    try {
        WaitCursor wait;
        m_file.open(path);
        return path;
    } catch (const FormatError& e) {
        if (e.kind() != FileSignature::Kind::WordBinary || !m_io.convertToDocx)
            throw;
        // Beside it, under a name nothing has yet: the old file stays.
        const QString beside = withExtension(path, QStringLiteral(".docx"));
        const QString target = QFileInfo::exists(beside) || QFileInfo(beside).isSymLink()
                                   ? ChangedOnDisk::freeName(beside)
                                   : beside;
        if (m_prompts.question(
                WorkbenchTexts::offerConversion.arg(e.message(), QDir::toNativeSeparators(target)),
                false) != Prompts::Answer::Yes)
            throw AbortError();
        m_io.convertToDocx(path, target);
        WaitCursor wait;
        m_file.open(target);
        return target;
    }
}

void Workbench::loadFileRed(const QString& given)
{
    const QString path = openInEditor(given);
    if (addFile(path, false)) {
        m_commands.tools = true;
        if (!m_project.untitled())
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
    openInEditor(chosen);
    // A freshly read file has nothing to save yet.
    m_editor.setModified(false);
}

bool Workbench::writeDocument(const QString& path)
{
    const QString written =
        m_file.write(path, [this, path] { return askSaveAsTarget(ChangedOnDisk::freeName(path)); });
    if (written.isEmpty())
        return false;
    buttonListEnabled();
    return true;
}

QString Workbench::askSaveAsTarget(const QString& proposed)
{
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    const QString chosen = m_prompts.saveFileName(
        WorkbenchTexts::saveFileAsTitle,
        inFolder(m_saveFolder, proposed.isEmpty() ? currentFile() : proposed),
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

QString Workbench::formatCheckedTarget()
{
    using DocumentFile::Format;
    const Format read = m_file.format();
    const Format named = DocumentFile::formatForName(currentFile());
    // Plain text under a question file's name becomes RTF, as it always has.
    if (read == named || read == Format::PlainText)
        return currentFile();
    switch (m_prompts.question(WorkbenchTexts::formatDiffers.arg(
        QDir::toNativeSeparators(currentFile()), DocumentFile::formatName(read),
        DocumentFile::formatName(named)))) {
    case Prompts::Answer::Yes:
        return currentFile();
    case Prompts::Answer::No: {
        // The name of its own format beside it, or a new one: accepting the
        // dialog as it opens overwrites nothing.
        const QString own = withExtension(currentFile(), DocumentFile::extensionFor(read));
        return askSaveAsTarget(QFileInfo::exists(own) ? ChangedOnDisk::freeName(own) : own);
    }
    case Prompts::Answer::Cancel:
        break;
    }
    throw AbortError();
}

void Workbench::fileSave()
{
    m_saveEntry = WorkbenchTexts::textFilesEntry;
    // A file someone else holds, opened read-only, is saved under another name.
    if (QFileInfo(currentFile()).isFile() && !fileReadOnly()) {
        const QString target = formatCheckedTarget();
        if (!target.isEmpty())
            writeDocument(target);
    } else {
        fileSaveAs();
    }
    updateStatusBar();
}

void Workbench::fileSaveAs()
{
    const QString target = askSaveAsTarget();
    if (!target.isEmpty())
        writeDocument(target);
}

void Workbench::fileClear()
{
    checkFileSave();
    m_file.close();
    updateStatusBar();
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
        if (path != currentFile()) {
            try {
                checkFileSave();
                // A missing file is named before it is offered to be made.
                if (!QFileInfo::exists(path))
                    setFileName(path);
                loadCreateDlg(path);
            } catch (...) {
                // The editor keeps its file: so does the list, or "Удалить"
                // and "Переименовать" would act on a file not shown.
                selectCurrentFile();
                throw;
            }
        }
    }
    buttonListEnabled();
}

QString Workbench::rowFile(int row) const
{
    const QString path = m_list.locate(m_project.record().Files[size_t(row)]);
    // A Windows path found nowhere here would be made in the working folder.
    if (!QFileInfo::exists(path))
        return StoredPath::newFileTarget(path, StoredPath::Kind::QuestionFile, m_baseDir);
    return path;
}

void Workbench::selectCurrentFile()
{
    int row = -1;
    for (int i = 0; i < m_list.count() && row < 0; ++i) {
        if (rowFile(i) == currentFile())
            row = i;
    }
    m_list.setSelected(row);
    buttonListEnabled();
}

void Workbench::loadCreateDlg(const QString& path)
{
    if (QFileInfo::exists(path)) {
        m_file.open(path);
        m_editor.setModified(false);
        return;
    }
    if (m_prompts.question(ProjectTexts::fileMissingCreate.arg(path), false) !=
        Prompts::Answer::Yes)
        return;
    m_file.create(path);
    m_prompts.message(ProjectTexts::done);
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

void Workbench::loadFileExecute(const QString& path)
{
    const QString ext = extensionOf(path);
    const auto is = [&ext](const char* e) {
        return ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0;
    };
    if (is(".zpj")) {
        // The panel would otherwise go on showing the previous project.
        if (loadProject(path))
            emit parametersChanged();
        return;
    }
    // An old Word file is taken too, to be told what it is.
    if (!(is(".vop") || is(".rtf") || is(".docx") || is(".odt") || is(".doc")))
        return;
    if (project().FileCount > ProjectRec::maxFiles - 1) {
        m_prompts.message(ProjectTexts::fifteenFilesLimit);
        return;
    }
    loadFileRed(path);
}
