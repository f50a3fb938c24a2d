#pragma once

#include <QString>

// Paths stored in project and options records were written on whatever
// machine made the record; a base folder carried over from Windows holds
// "C:\...\Vops\Алгебра.vop". Such a path is found here by its file name.
// The records themselves keep the stored text: only what is opened changes.
namespace StoredPath {

// What a stored path names, which decides the base folder's sub-folder that
// is searched for it.
enum class Kind {
    QuestionFile, // "Vops"
    Template,     // "Shablons"
    Project,      // "Projects"
};

// The file name of a stored path: what follows its last '/' or '\'.
QString fileName(const QString& stored);

// True for a path written on Windows: a drive letter and colon, or a backslash.
bool isWindowsPath(const QString& stored);

// Where the file a stored path names is found here:
// 0. a path into another base folder's own sub-folder for the kind
//    (".../Другая/Vops/Алгебра.vop"), held by a record that lies in this base
//    folder (a project in it; for the last project, the options file), is
//    the file of that name in this base folder's sub-folder when there is
//    one: a base folder copied whole (to a stick, a share, another account)
//    works on its own files, not on the original's;
// 1. the stored path itself, when something exists there;
// 2. a file of the same name (letter case ignored, an exact match preferred)
//    in projectDir, the folder of the project file that holds the path
//    (empty when there is none, as for the options file's last project);
// 3. the same in the base folder's sub-folder for the kind (its name found
//    with letter case ignored too).
// When none of these holds a file, the stored path itself, so that whatever
// then fails to open it names the path as the record holds it.
QString locate(const QString& stored, Kind kind, const QString& projectDir, const QString& baseDir);

// True when locate() would find a file for the stored path.
bool found(const QString& stored, Kind kind, const QString& projectDir, const QString& baseDir);

// Where a new file for a stored path that cannot be found is made: the stored
// path itself, unless it is a Windows path, which cannot be written here;
// then the base folder's sub-folder for the kind.
QString newFileTarget(const QString& stored, Kind kind, const QString& baseDir);

// Whether the file at path, links resolved, lies in the base folder or the
// project's folder (or below them). A project from a shared folder may name
// any file as its template; one from elsewhere is used only when the user
// agrees. A path that names no file is not inside.
bool isInsideFolders(const QString& path, const QString& projectDir, const QString& baseDir);

// The folder of a project file, for locate(); empty for no path or "Untitled".
QString projectDirOf(const QString& projectPath);

} // namespace StoredPath
