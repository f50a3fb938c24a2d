#pragma once

#include "base/ChangedOnDisk.h"
#include "base/LockFile.h"
#include "richtext/DocumentFile.h"

#include <QObject>
#include <functional>
#include <memory>

class Prompts;
class QTextDocument;

// How the window reaches files: the editor's document load/save by the
// file's bytes and name, and the question count of a file. Tests may hand
// in stand-ins; the program uses the rich-text layer.
struct WorkbenchIo
{
    // Reads path into doc, a document of its own nothing was written into
    // yet, and says the format it was read in. Throws VarnoqError (a file
    // that cannot be read, a format we do not read, a damaged document).
    std::function<DocumentFile::Format(QTextDocument& doc, const QString& path)> load;
    // Throws FileError.
    std::function<void(const QTextDocument& doc, const QString& path)> save;
    // 0 when there is no such file.
    std::function<int(const QString& path)> questionCount;
    // Converts an old Word file (.doc) into a new .docx at `to`, which does
    // not exist yet; throws VarnoqError when it cannot (AbortError when the
    // user stopped it). Empty where no converter is installed.
    std::function<void(const QString& from, const QString& to)> convertToDocx;
};

// The question file the editor shows: its path, the format it was read in,
// our lock on it and what it held when it was read. Each change of these is
// whole or none: a file that cannot be read, or whose lock question is
// answered "Отмена", leaves the editor, the name, the lock and the stamp as
// they were (the order of Qt's textedit example: read first, then adopt).
class OpenQuestionFile : public QObject
{
    Q_OBJECT

public:
    OpenQuestionFile(Prompts& prompts, QTextDocument& editor, const WorkbenchIo& io,
                     ChangedOnDisk& disk, QObject* parent = nullptr);
    ~OpenQuestionFile() override;

    // "UntitledFile" while the editor holds no file.
    const QString& path() const { return m_path; }
    bool untitled() const;
    // The format the file was read in; for a file written here, the one its
    // name says.
    DocumentFile::Format format() const { return m_format; }
    // Someone else holds the file and it was opened only for reading.
    bool readOnly() const { return m_readOnly; }
    const FileLock& lock() const { return *m_lock; }

    // Reads path into a document of its own; only when that worked and the
    // lock question (when someone else holds the file) was not cancelled
    // does the editor take the content, and this the path, the format, the
    // lock and the stamp; the lock of the file before is released then.
    // Throws VarnoqError or AbortError with nothing changed.
    void open(const QString& path);
    // Names the editor's content path without reading it (a compiled
    // tickets document, a row whose file is missing); the lock of the file
    // before goes when path is another file.
    void setPath(const QString& path);
    // Writes the editor to path through the one check of the shared folder
    // (a file changed on disk since it was read asks first; otherName gives
    // the path for "Нет"). Empty when nothing was written; otherwise the
    // path written, which is then the editor's file, locked, in the format
    // of its name, its edits saved.
    QString write(const QString& path, const std::function<QString()>& otherName);
    // The editor's content is written as the new file path (which does not
    // exist yet) and becomes the editor's file.
    void create(const QString& path);
    // The file was renamed on disk to newPath: name, stamp and lock follow.
    // False when the rename failed (the old lock is then kept).
    bool rename(const QString& newPath);
    // Empties the editor: no file, no lock.
    void close();
    void releaseLock();

signals:
    void pathChanged(const QString& path);
    void readOnlyChanged(bool readOnly);

private:
    bool isClaimed(const QString& path) const;
    void setReadOnly(bool readOnly);
    // path is now the editor's file, locked by lock (null: unlocked).
    void adopt(const QString& path, std::unique_ptr<FileLock> lock, bool readOnly);

    Prompts& m_prompts;
    QTextDocument& m_editor;
    const WorkbenchIo& m_io;
    ChangedOnDisk& m_disk;
    QString m_path;
    QString m_claimed; // the editor's file whose lock was claimed (absolute)
    DocumentFile::Format m_format = DocumentFile::Format::Rtf;
    std::unique_ptr<FileLock> m_lock;
    bool m_readOnly = false;
};
