/*
 * Walks the user through switching the base folder: ask for a folder, find out what it lacks,
 * create that after a yes, then record the folder through AppFolders. The steps run in this order
 * so that a refusal or a failed creation ends before anything is recorded. An empty return stands
 * for a cancelled dialog, a refusal or a failed recording alike.
 */
#include "settings/BaseFolderChoice.h"

#include "base/AppFolders.h"
#include "base/Errors.h"
#include "base/Prompts.h"
#include "project/ProjectTexts.h"
#include "settings/SettingsTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

QStringList BaseFolderChoice::missingFolders(const QString& folder)
{
    QStringList missing;
    for (const QString& sub : {ProjectTexts::questionsFolder, ProjectTexts::projectsFolder,
                               ProjectTexts::ticketsFolder, ProjectTexts::templatesFolder})
        if (!QFileInfo(QDir(folder).filePath(sub)).isDir())
            missing << sub;
    return missing;
}

QString BaseFolderChoice::choose(Prompts& prompts, const QString& current)
{
    const QString folder = prompts.folderName(SettingsTexts::baseFolderTitle, current);
    if (folder.isEmpty())
        return QString();
    const QString shown = QDir::toNativeSeparators(folder);
    const QStringList missing = missingFolders(folder);
    if (!missing.isEmpty()) {
        // Both values go into one arg call, so a %2 inside the folder's own name is not taken for
        // a placeholder.
        if (prompts.question(
                SettingsTexts::baseFolderMissing.arg(shown, missing.join(QStringLiteral(", "))),
                false) != Prompts::Answer::Yes)
            return QString();
        // Folders made before a failing one stay on disk.
        for (const QString& sub : missing)
            if (!QDir(folder).mkpath(sub))
                throw FileError::cannotWrite(QDir::toNativeSeparators(QDir(folder).filePath(sub)),
                                             QString());
    }
    if (!AppFolders::setInstallDir(folder)) {
        prompts.message(SettingsTexts::baseFolderNotRecorded.arg(shown));
        return QString();
    }
    prompts.message(SettingsTexts::baseFolderChanged.arg(shown));
    return folder;
}
