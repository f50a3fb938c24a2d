#pragma once

#include "base/ChangedOnDisk.h"
#include "base/LockFile.h"
#include "base/Prompts.h"

#include <QString>
#include <functional>

class QTextDocument;

// The two template lists of the settings dialog, as the template commands
// need them: show a name in both, read the folder into both again.
class TemplateLists
{
public:
    virtual ~TemplateLists() = default;
    virtual void showName(const QString& name) = 0;
    virtual void refill() = 0;
};

// The template the dialog refers to and the preview document it is edited
// in: loading by name, saving, saving under a new name, and the question on
// apply. The document's modified flag says whether the preview holds edits
// not yet saved. File errors come out as FileError; "Отмена" as AbortError.
class TemplatePreview
{
public:
    TemplatePreview(QTextDocument& doc, QString folder, Prompts& prompts);

    const QString& folder() const { return m_folder; }
    // TemplatePath: the file the preview was last loaded from or saved to, or
    // the project's template on opening.
    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }
    // Where the file a path of the project record names is found here (a
    // project made on Windows names "C:\...\Shablons\X.hbl"); path() keeps
    // the stored text, loading and saving use the file found.
    void setLocator(std::function<QString(const QString&)> locate) { m_locate = std::move(locate); }
    QString located() const { return m_locate ? m_locate(m_path) : m_path; }

    // Replaces the preview by the file; nothing changes when it cannot be read.
    // The template is locked while it is shown; when someone else holds it the
    // user chooses to open it read-only (Save then asks for a new name), for
    // editing anyway, or not at all (AbortError).
    void load(const QString& path);
    // The dialog closed: the template is no longer open here.
    void releaseLock() { m_lock.release(); }
    bool readOnly() const { return m_readOnly; }
    const FileLock& lock() const { return m_lock; }
    // Loads the template of that name and makes it the dialog's template.
    void choose(const QString& name);

    // Writes the preview over the file at path(), or asks for a new name when
    // there is no such file. The edits no longer count as unsaved afterwards.
    // A file changed on disk since it was loaded is overwritten only when the
    // user says so ("Нет" asks for a new name, "Отмена" throws AbortError).
    void save(TemplateLists& lists);
    // Asks for a new name (again while it names an existing template), writes
    // the preview under it and makes it the dialog's template. A write that
    // fails leaves the path and the unsaved state as they were.
    void saveAs(TemplateLists& lists);
    // Before "Применить" writes the project: asks whether to save edited
    // preview. Throws AbortError on "Отмена" (nothing more is to be applied).
    // A failed save passes its FileError on with the edits still unsaved, so
    // the user can try again.
    void checkSave(TemplateLists& lists);

private:
    // Asks for the name of a new template until it names none that exists;
    // empty when the user cancels.
    QString askNewPath(TemplateLists& lists);
    void writeNew(const QString& path, TemplateLists& lists);

    QTextDocument& m_doc;
    QString m_folder;
    Prompts& m_prompts;
    QString m_path;
    std::function<QString(const QString&)> m_locate;
    ChangedOnDisk m_disk;
    FileLock m_lock;
    bool m_readOnly = false;
};
