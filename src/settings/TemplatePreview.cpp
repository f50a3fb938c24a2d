#include "settings/TemplatePreview.h"

#include "base/Errors.h"
#include "richtext/DocumentFile.h"
#include "settings/SettingsTexts.h"
#include "settings/TemplateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTextDocument>

TemplatePreview::TemplatePreview(QTextDocument& doc, QString folder, Prompts& prompts)
    : m_doc(doc), m_folder(std::move(folder)), m_prompts(prompts)
{
}

void TemplatePreview::load(const QString& path)
{
    // The file is read whole before the preview is touched, so a file that
    // cannot be opened or read leaves the preview as it was.
    const FileLock::Mode mode = m_lock.claim(path, m_prompts);
    m_disk.remember(path);
    DocumentFile::load(m_doc, path);
    m_readOnly = mode == FileLock::Mode::ReadOnly;
    m_doc.setModified(false);
}

void TemplatePreview::choose(const QString& name)
{
    const QString path = TemplateFiles::templatePath(m_folder, name);
    load(path);
    m_path = path;
}

void TemplatePreview::save(TemplateLists& lists)
{
    const QString here = located();
    if (!QFileInfo(here).isFile() || m_readOnly) {
        saveAs(lists);
        m_doc.setModified(false);
        return;
    }
    const QString written = m_disk.save(
        here, m_prompts, [&] { return askNewPath(lists); },
        [this](const QString& path) { DocumentFile::save(m_doc, path); });
    // "Нет" to overwriting and no new name either: the edits stay unsaved.
    if (written.isEmpty())
        return;
    if (written != here)
        writeNew(written, lists);
    m_doc.setModified(false);
}

QString TemplatePreview::askNewPath(TemplateLists& lists)
{
    QString name = SettingsTexts::newTemplateName;
    for (;;) {
        const auto typed = m_prompts.inputText(SettingsTexts::newTemplateTitle,
                                               SettingsTexts::newTemplatePrompt, name);
        if (!typed)
            return QString();
        name = *typed;
        // An empty name would write a nameless hidden file; ask again.
        if (!name.isEmpty() && !QFileInfo::exists(TemplateFiles::templatePath(m_folder, name)))
            break;
    }
    lists.showName(name);
    return TemplateFiles::templatePath(m_folder, name);
}

void TemplatePreview::writeNew(const QString& path, TemplateLists& lists)
{
    // The new file is the template shown now, and it is ours to lock.
    m_path = path;
    m_lock.take(path);
    m_readOnly = false;
    lists.refill();
}

void TemplatePreview::saveAs(TemplateLists& lists)
{
    const QString path = askNewPath(lists);
    if (path.isEmpty()) {
        // The edits stay in the preview but no longer count as unsaved.
        m_doc.setModified(false);
        return;
    }
    DocumentFile::save(m_doc, path);
    m_disk.remember(path);
    writeNew(path, lists);
    m_doc.setModified(false);
}

void TemplatePreview::checkSave(TemplateLists& lists)
{
    if (!m_doc.isModified())
        return;
    const auto answer = m_prompts.question(
        SettingsTexts::saveTemplateQuestion.arg(QDir::toNativeSeparators(m_path)));
    switch (answer) {
    case Prompts::Answer::Yes:
        save(lists);
        break;
    case Prompts::Answer::No:
        m_doc.setModified(false);
        break;
    case Prompts::Answer::Cancel:
        m_doc.setModified(false);
        throw AbortError();
    }
}
