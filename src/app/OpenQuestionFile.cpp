#include "app/OpenQuestionFile.h"

#include "app/WorkbenchTexts.h"
#include "base/Prompts.h"
#include "richtext/DocumentInfo.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace {

QString absolute(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

} // namespace

OpenQuestionFile::OpenQuestionFile(Prompts& prompts, QTextDocument& editor, const WorkbenchIo& io,
                                   ChangedOnDisk& disk, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_editor(editor), m_io(io), m_disk(disk),
      m_path(WorkbenchTexts::untitledFile), m_lock(std::make_unique<FileLock>())
{
}

OpenQuestionFile::~OpenQuestionFile() = default;

bool OpenQuestionFile::untitled() const
{
    return m_path == WorkbenchTexts::untitledFile;
}

bool OpenQuestionFile::isClaimed(const QString& path) const
{
    return !m_claimed.isEmpty() && absolute(path) == m_claimed;
}

void OpenQuestionFile::open(const QString& path)
{
    // Stamped before it is read: a change while it is read shows at the save.
    const FileStamp stamp = FileStamp::of(path);
    QTextDocument loaded;
    loaded.setDefaultFont(m_editor.defaultFont());
    const DocumentFile::Format format = m_io.load(loaded, path);

    std::unique_ptr<FileLock> lock;
    bool readOnly = m_readOnly;
    if (!isClaimed(path)) {
        lock = std::make_unique<FileLock>();
        readOnly = lock->claim(path, m_prompts) == FileLock::Mode::ReadOnly;
    }

    // Nothing below fails: the file is the editor's now.
    m_disk.remember(path, stamp);
    DocumentFile::replaceContent(m_editor, loaded);
    m_format = format;
    if (lock)
        adopt(path, std::move(lock), readOnly);
    else
        setPath(path);
}

void OpenQuestionFile::adopt(const QString& path, std::unique_ptr<FileLock> lock, bool readOnly)
{
    // The lock of the file before goes with the object that held it.
    m_lock = std::move(lock);
    m_claimed = absolute(path);
    m_path = path;
    emit pathChanged(m_path);
    setReadOnly(readOnly);
}

void OpenQuestionFile::setPath(const QString& path)
{
    if (m_claimed.isEmpty() || absolute(path) != m_claimed) {
        // Another file in the editor: the one before is no longer open here.
        if (!m_claimed.isEmpty()) {
            m_lock->release();
            m_claimed.clear();
            setReadOnly(false);
        }
        // Content named, not read: a save writes what the name says.
        m_format = DocumentFile::formatForName(path);
    }
    m_path = path;
    emit pathChanged(m_path);
}

QString OpenQuestionFile::write(const QString& path, const std::function<QString()>& otherName)
{
    const QString written = m_disk.save(
        path, m_prompts, otherName, [this](const QString& target) { m_io.save(m_editor, target); });
    if (written.isEmpty())
        return written;
    if (absolute(written) != m_claimed) {
        // Saved under a new name: that file is now the one open here.
        auto lock = std::make_unique<FileLock>();
        const bool readOnly = !lock->take(written) && LockFile::holder(written).has_value();
        adopt(written, std::move(lock), readOnly);
    }
    m_format = DocumentFile::formatForName(written);
    m_editor.setModified(false);
    return written;
}

void OpenQuestionFile::create(const QString& path)
{
    m_io.save(m_editor, path);
    m_disk.remember(path);
    auto lock = std::make_unique<FileLock>();
    const bool readOnly = lock->claim(path, m_prompts) == FileLock::Mode::ReadOnly;
    m_format = DocumentFile::formatForName(path);
    adopt(path, std::move(lock), readOnly);
    m_editor.setModified(false);
}

bool OpenQuestionFile::rename(const QString& newPath)
{
    const QString oldPath = m_path;
    // Our lock names the old file: it goes first, and the new name gets one.
    const bool locked = m_lock->held();
    m_lock->release();
    if (!QFile::rename(oldPath, newPath)) {
        if (locked)
            m_lock->take(oldPath);
        return false;
    }
    m_disk.forget(oldPath);
    m_disk.remember(newPath);
    m_claimed = absolute(newPath);
    if (!m_readOnly)
        m_lock->take(newPath);
    m_path = newPath;
    emit pathChanged(m_path);
    return true;
}

void OpenQuestionFile::close()
{
    setPath(WorkbenchTexts::untitledFile);
    releaseLock();
    setReadOnly(false);
    m_format = DocumentFile::Format::Rtf;
    m_editor.clear();
    // The record of how a tickets set was made goes with its text.
    DocumentInfo::clear(m_editor);
    m_editor.setModified(false);
}

void OpenQuestionFile::releaseLock()
{
    m_lock->release();
    m_claimed.clear();
}

void OpenQuestionFile::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged(readOnly);
}
