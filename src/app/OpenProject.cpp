#include "app/OpenProject.h"

#include "project/ProjectTexts.h"

#include <QFileInfo>

OpenProject::OpenProject(Prompts& prompts, ChangedOnDisk& disk, QString& path,
                         const QString& baseDir)
    : m_prompts(prompts), m_disk(disk), m_path(path), m_baseDir(baseDir),
      m_record(defaultProjectRec(baseDir))
{
}

bool OpenProject::untitled() const
{
    return m_path == ProjectTexts::untitledProject;
}

void OpenProject::load(const QString& path)
{
    const FileStamp stamp = FileStamp::of(path);
    ProjectRec record = readProject(path);
    // The lock question comes once the file is known to be a project; our
    // own lock on the same file is kept as it is.
    const FileLock::Mode mode = m_lock.claim(path, m_prompts);
    m_readOnly = mode == FileLock::Mode::ReadOnly;
    m_disk.remember(path, stamp);
    m_record = record;
    setPath(path);
}

void OpenProject::reset()
{
    setPath(ProjectTexts::untitledProject);
    m_lock.release();
    m_readOnly = false;
    m_record = defaultProjectRec(m_baseDir);
}

QString OpenProject::save(const QString& path, const std::function<QString()>& otherName)
{
    // Named after the write: a project that could not be saved keeps its
    // old name, and the options do not point at a file that is not there.
    const QString written = m_disk.save(path, m_prompts, otherName, [this](const QString& target) {
        writeProject(target, m_record);
    });
    if (written.isEmpty() || written == m_path)
        return written;
    setPath(written);
    m_lock.release();
    m_readOnly = !m_lock.take(written) && LockFile::holder(written).has_value();
    return written;
}

void OpenProject::setPath(const QString& path)
{
    m_path = path.left(ProjectRec::fileNameCapacity);
}
