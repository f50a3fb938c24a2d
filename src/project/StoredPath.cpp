#include "project/StoredPath.h"

#include "base/OutsideText.h"
#include "project/ProjectTexts.h"

#include <QDir>
#include <QFileInfo>

namespace StoredPath {

namespace {

QString folderOf(Kind kind)
{
    switch (kind) {
    case Kind::QuestionFile:
        return ProjectTexts::questionsFolder;
    case Kind::Template:
        return ProjectTexts::templatesFolder;
    case Kind::Project:
        return ProjectTexts::projectsFolder;
    }
    return QString();
}

// The entry of dir called name, letter case ignored; an exact match wins, and
// among several others the first in name order, so the choice never depends
// on the order the file system lists them in.
QString findEntry(const QString& dir, const QString& name, QDir::Filters filter)
{
    if (dir.isEmpty() || name.isEmpty())
        return QString();
    const QDir folder(dir);
    const QFileInfo exact(folder.filePath(name));
    if (filter == QDir::Files ? exact.isFile() : exact.isDir())
        return exact.filePath();
    const QStringList entries =
        folder.entryList(filter | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(entry);
    return QString();
}

QString lookUp(const QString& stored, Kind kind, const QString& projectDir, const QString& baseDir)
{
    const QString name = fileName(stored);
    QString hit = findEntry(projectDir, name, QDir::Files);
    if (hit.isEmpty()) {
        const QString sub = findEntry(baseDir, folderOf(kind), QDir::Dirs);
        hit = findEntry(sub, name, QDir::Files);
    }
    return hit;
}

// The canonical form of an existing folder, else its clean absolute path.
QString folderKey(const QString& dir)
{
    const QFileInfo info(dir);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

QString copiedBaseFile(const QString& stored, Kind kind, const QString& projectDir,
                       const QString& baseDir)
{
    if (baseDir.isEmpty() || isWindowsPath(stored))
        return QString();
    const QFileInfo info(stored);
    if (!info.isAbsolute() ||
        info.dir().dirName().compare(folderOf(kind), Qt::CaseInsensitive) != 0)
        return QString();
    const QString base = folderKey(baseDir);
    if (folderKey(info.dir().absolutePath() + QStringLiteral("/..")) == base)
        return QString();
    // The record lies in this base folder: a project in it, or, for the
    // last project, the options file, which is always there.
    const bool recordHere =
        kind == Kind::Project
            ? projectDir.isEmpty()
            : !projectDir.isEmpty() &&
                  (folderKey(projectDir) + QLatin1Char('/')).startsWith(base + QLatin1Char('/'));
    if (!recordHere)
        return QString();
    return findEntry(findEntry(baseDir, folderOf(kind), QDir::Dirs), info.fileName(), QDir::Files);
}

} // namespace

QString fileName(const QString& stored)
{
    const qsizetype cut =
        std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\')));
    return stored.mid(cut + 1);
}

bool isWindowsPath(const QString& stored)
{
    if (stored.contains(QLatin1Char('\\')))
        return true;
    if (stored.size() < 2 || stored.at(1) != QLatin1Char(':'))
        return false;
    const char16_t drive = stored.at(0).toUpper().unicode();
    return drive >= u'A' && drive <= u'Z';
}

QString locate(const QString& stored, Kind kind, const QString& projectDir, const QString& baseDir)
{
    // A NUL would cut the name short: such a path names nothing here, and
    // whatever opens it then says so (Qt would only warn).
    if (!OutsideText::isUsablePath(stored))
        return stored;
    const QString copied = copiedBaseFile(stored, kind, projectDir, baseDir);
    if (!copied.isEmpty())
        return copied;
    if (QFileInfo::exists(stored))
        return stored;
    const QString hit = lookUp(stored, kind, projectDir, baseDir);
    return hit.isEmpty() ? stored : hit;
}

bool found(const QString& stored, Kind kind, const QString& projectDir, const QString& baseDir)
{
    if (!OutsideText::isUsablePath(stored))
        return false;
    return QFileInfo::exists(stored) ||
           !copiedBaseFile(stored, kind, projectDir, baseDir).isEmpty() ||
           !lookUp(stored, kind, projectDir, baseDir).isEmpty();
}

QString newFileTarget(const QString& stored, Kind kind, const QString& baseDir)
{
    if (!isWindowsPath(stored))
        return stored;
    return QDir(baseDir).filePath(folderOf(kind) + QLatin1Char('/') + fileName(stored));
}

bool isInsideFolders(const QString& path, const QString& projectDir, const QString& baseDir)
{
    if (!OutsideText::isUsablePath(path))
        return false;
    const QString real = QFileInfo(path).canonicalFilePath();
    if (real.isEmpty())
        return false;
    for (const QString& folder : {baseDir, projectDir}) {
        if (folder.isEmpty())
            continue;
        const QString root = QFileInfo(folder).canonicalFilePath();
        if (!root.isEmpty() &&
            real.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString projectDirOf(const QString& projectPath)
{
    if (projectPath.isEmpty() || projectPath == ProjectTexts::untitledProject)
        return QString();
    return QFileInfo(projectPath).absolutePath();
}

} // namespace StoredPath
