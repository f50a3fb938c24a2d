#pragma once

#include <QString>

class Prompts;

// Pointing the program at another base folder (a department's shared one):
// chosen in a folder dialog, checked, recorded as the install folder in the
// user's settings store. The base folder is fixed while the program runs, so
// the new one takes effect at the next start, and the user is told so.
namespace BaseFolderChoice {

// The sub-folders a base folder has that the given one lacks.
QStringList missingFolders(const QString& folder);

// Asks for the folder (starting at current); one that lacks sub-folders is
// offered to have them made ("Нет" leaves everything as it was). Returns the
// folder recorded, empty when nothing changed. Throws FileError when the
// sub-folders cannot be made.
QString choose(Prompts& prompts, const QString& current);

} // namespace BaseFolderChoice
