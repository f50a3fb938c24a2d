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
    DocumentFile::load(m_doc, path);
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
    if (QFileInfo(here).isFile())
        DocumentFile::save(m_doc, here);
    else
        saveAs(lists);
    m_doc.setModified(false);
}

void TemplatePreview::saveAs(TemplateLists& lists)
{
    QString name = SettingsTexts::newTemplateName;
    for (;;) {
        const auto typed = m_prompts.inputText(SettingsTexts::newTemplateTitle,
                                               SettingsTexts::newTemplatePrompt, name);
        if (!typed) {
            // The edits stay in the preview but no longer count as unsaved.
            m_doc.setModified(false);
            return;
        }
        name = *typed;
        // An empty name would write a nameless hidden file; ask again.
        if (!name.isEmpty() && !QFileInfo::exists(TemplateFiles::templatePath(m_folder, name)))
            break;
    }
    lists.showName(name);
    const QString path = TemplateFiles::templatePath(m_folder, name);
    DocumentFile::save(m_doc, path);
    m_path = path;
    lists.refill();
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
