#pragma once

#include "base/ChangedOnDisk.h"
#include "base/LockFile.h"
#include "project/ProjectRec.h"

#include <QString>
#include <functional>

class Prompts;

// The open project: its record, its path and our lock on its file. The path
// is the options record's LastProject ("Untitled" before the project has a
// file), so that the options always name the project that is open. Loading
// is whole or none: a file that cannot be read, or whose lock question is
// answered "Отмена", leaves record, path and lock as they were.
class OpenProject
{
public:
    OpenProject(Prompts& prompts, ChangedOnDisk& disk, QString& path, const QString& baseDir);

    ProjectRec& record() { return m_record; }
    const ProjectRec& record() const { return m_record; }
    const QString& path() const { return m_path; }
    bool untitled() const;
    // Someone else holds the project file: a save goes under another name.
    bool readOnly() const { return m_readOnly; }
    const FileLock& lock() const { return m_lock; }

    // Reads the project file, then claims its lock (may ask; "Отмена" throws
    // AbortError), and only then takes record, path, lock and stamp.
    // Throws VarnoqError for a file that cannot be read.
    void load(const QString& path);
    // A new, untitled project with the default record; no lock.
    void reset();
    // Writes the record to path through the one check of the shared folder;
    // otherName gives the path for "Нет". The path written (then the
    // project's, locked), empty when nothing was written.
    QString save(const QString& path, const std::function<QString()>& otherName);
    // Only the name (cut to what the options record holds).
    void setPath(const QString& path);
    void releaseLock() { m_lock.release(); }

private:
    Prompts& m_prompts;
    ChangedOnDisk& m_disk;
    QString& m_path;
    QString m_baseDir;
    ProjectRec m_record;
    FileLock m_lock;
    bool m_readOnly = false;
};
