/*
 * Finds or creates the base folder a user works in and reports the outcome in a Result. prepare()
 * first looks at the recorded install folder: one that exists ends the work, one that is gone goes
 * to recreateLost(). With nothing recorded, the demo is copied to the personal folder, unless that
 * already exists, and the folder is recorded. Both ways of creating a folder go through
 * copyDemo(), which copies the tree first and then rewrites the paths in the copied records.
 */
#include "app/FirstStart.h"

#include "app/AppTexts.h"
#include "base/AppFolders.h"
#include "base/Errors.h"
#include "base/OptionsRec.h"
#include "base/Prompts.h"
#include "project/ProjectRec.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace {

// Copies the demo; the copies belong to the user and may be written.
bool copyTree(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Stops at the first failure and leaves what has been copied so far in place.
    while (it.hasNext()) {
        const QString source = it.next();
        // With from "/d" and to "/h", the source "/d/a/b.vop" goes to "/h/a/b.vop".
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(source);
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (info.isFile()) {
            // QFile::copy does not overwrite: a target that already exists counts as a failure.
            if (!QFile::copy(source, target))
                return false;
            // QFile::copy carries the source's permissions over, and the demo may be read-only.
            // Without write permission pointRecordsAt could not rewrite the copied records.
            QFile::setPermissions(target, QFile::permissions(target) | QFile::ReadOwner |
                                              QFile::WriteOwner);
        }
    }
    return true;
}

// The demo's records name the files where the demo was made; they are made
// to name the user's copies, found by file name in the matching sub-folder.
QString copyOf(const QString& stored, const QString& base, const QString& folder)
{
    const QString copy = base + folder + QLatin1Char('/') + StoredPath::fileName(stored);
    // A file with no copy under base keeps its stored path.
    return QFileInfo::exists(copy) ? copy : stored;
}

// base must end with '/', because the folder names are appended to it directly. A VarnoqError
// thrown on the way is caught in copyDemo and fails the whole copy.
void pointRecordsAt(const QString& base)
{
    const QDir projects(base + ProjectTexts::projectsFolder);
    for (const QFileInfo& file : projects.entryInfoList({QStringLiteral("*.zpj")}, QDir::Files)) {
        ProjectRec rec = readProject(file.absoluteFilePath());
        // The count comes from the file, so the index is also held below maxFiles.
        for (int i = 0; i < rec.FileCount && i < ProjectRec::maxFiles; ++i)
            rec.Files[size_t(i)] =
                copyOf(rec.Files[size_t(i)], base, ProjectTexts::questionsFolder);
        if (!rec.TemplateFile.isEmpty())
            rec.TemplateFile = copyOf(rec.TemplateFile, base, ProjectTexts::templatesFolder);
        writeProject(file.absoluteFilePath(), rec);
    }
    const QString options = AppFolders::optionsFile(base);
    // The options file is optional; none is created here.
    if (QFileInfo::exists(options)) {
        OptionsRec rec = readOptions(options);
        rec.LastProject = copyOf(rec.LastProject, base, ProjectTexts::projectsFolder);
        writeOptions(options, rec);
    }
}

} // namespace

QString FirstStart::demoDir(const QString& executableDir)
{
    // cleanPath resolves the ".." in the text alone: "/usr/bin" leads to "/usr/share/varnoq/demo".
    const QString dir = QDir::cleanPath(executableDir + QStringLiteral("/../share/varnoq/demo"));
    return QFileInfo(dir).isDir() ? dir : QString();
}

namespace {

QString withoutSeparator(QString dir)
{
    // "/home/u/Varnoq/" becomes "/home/u/Varnoq", while a lone "/" stays. recreateLost needs this
    // form: it compares the path with the personal folder and takes its parent, and with a
    // trailing slash absolutePath() would return the folder itself.
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

// The demo copied to base and its records pointed at the copies; false
// when a file could not be written.
bool copyDemo(const QString& demo, const QString& base)
{
    try {
        if (!copyTree(demo, base))
            return false;
        pointRecordsAt(base + QLatin1Char('/'));
    } catch (const VarnoqError&) {
        return false;
    }
    return true;
}

FirstStart::Result recreateLost(const QString& demo, const QString& lost, const QString& personal,
                                Prompts* prompts)
{
    FirstStart::Result result;
    const QString shown = QDir::toNativeSeparators(lost);
    // Without prompts nobody can agree, so just the personal folder is made again; any other one
    // is reported and left alone.
    if (demo.isEmpty() || (!prompts && lost != personal)) {
        result.message = AppTexts::baseLostNoDemo.arg(shown);
        return result;
    }
    // Any answer but Yes returns an empty Result, with no message.
    if (prompts &&
        prompts->question(AppTexts::baseLostQuestion.arg(shown), false) != Prompts::Answer::Yes)
        return result;
    // Only the folder itself is made: a missing parent is a share that is not
    // there, and its path must not fill up with a local copy.
    if (!QFileInfo(QFileInfo(lost).absolutePath()).isDir() || !copyDemo(demo, lost)) {
        result.message = AppTexts::baseLostNotRecreated.arg(shown);
        return result;
    }
    // The install folder is not recorded again, since the setting already names this path.
    result.baseDir = lost + QLatin1Char('/');
    result.created = true;
    result.message = AppTexts::baseLostRecreated.arg(shown);
    return result;
}

} // namespace

FirstStart::Result FirstStart::prepare(const QString& executableDir, const QString& homeDir,
                                       Prompts* prompts)
{
    Result result;
    const QString demo = demoDir(executableDir);
    const QString base = QDir(homeDir).filePath(AppTexts::personalBaseName);
    const QString recorded = withoutSeparator(AppFolders::getInstallDir());
    if (!recorded.isEmpty()) {
        // The empty Result tells the caller that nothing was done.
        if (QFileInfo(recorded).isDir())
            return result;
        return recreateLost(demo, recorded, base, prompts);
    }
    if (demo.isEmpty())
        return result;
    const QString shown = QDir::toNativeSeparators(base);
    if (!QFileInfo::exists(base)) {
        // A failed copy returns before setInstallDir, so the demo folder is used for this run
        // without being recorded.
        if (!copyDemo(demo, base)) {
            // The demo itself still opens, read-only; the user is told why.
            result.baseDir = demo + QLatin1Char('/');
            result.message = AppTexts::personalBaseFailed.arg(shown);
            return result;
        }
        result.created = true;
    }
    result.baseDir = base + QLatin1Char('/');
    // If recording fails, baseDir stays set and this run still works there. The next start finds
    // no record and comes through here again, this time with the folder in place.
    if (!AppFolders::setInstallDir(base)) {
        result.message = AppTexts::personalBaseNotRecorded.arg(shown);
        return result;
    }
    result.message =
        (result.created ? AppTexts::personalBaseCreated : AppTexts::personalBaseUsed).arg(shown);
    return result;
}

FirstStart::Result FirstStart::prepare(Prompts* prompts)
{
    // applicationDirPath() needs the application object to exist already.
    return prepare(QCoreApplication::applicationDirPath(), QDir::homePath(), prompts);
}
