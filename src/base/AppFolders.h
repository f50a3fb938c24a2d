#pragma once

#include <QString>

class QSettings;

// Where the program keeps its files: one base folder with the sub-folders
// "Vops", "Projects", "Tickets", "Shablons", "Help" and the options file.
namespace AppFolders {

// The install folder from the settings store (key "InstallPath", organisation
// "Korvella", application "Varnoq", user scope then system scope) with a
// separator appended, or empty when there is none.
QString getInstallDir();
QString getInstallDir(const QSettings& store);

// Writes the install folder into the user's settings store; false when the
// store could not be written.
bool setInstallDir(const QString& dir);

// The install folder, else the executable's folder; always ends with '/'.
QString baseDir();
QString baseDirFrom(const QString& installDir, const QString& executableDir);

QString optionsFile(const QString& baseDir);

const QString& pageMarkText();
// 25 underscores, the page marker text, 25 underscores.
QString pageMarkLine();

} // namespace AppFolders
