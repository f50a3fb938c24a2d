/*
 * Finds the base folder and builds paths and page text from shared constants. The folder is stored
 * without its trailing slash and gets it back on reading, so "/opt/v/" is kept as "/opt/v" and
 * read as "/opt/v/". Callers can then append names directly.
 */
#include "base/AppFolders.h"
#include "base/BaseTexts.h"

#include <QCoreApplication>
#include <QSettings>

namespace AppFolders {

QString getInstallDir(const QSettings& store)
{
    const QString value = store.value(QStringLiteral("InstallPath")).toString();
    if (value.isEmpty())
        return QString();
    return value + QLatin1Char('/');
}

QString getInstallDir()
{
    const QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvella"),
                          QStringLiteral("Varnoq"));
    return getInstallDir(store);
}

bool setInstallDir(const QString& dir)
{
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Korvella"),
                    QStringLiteral("Varnoq"));
    QString value = dir;
    // Stops at one character: "/" must not become empty, which reads back as no folder.
    while (value.size() > 1 && value.endsWith(QLatin1Char('/')))
        value.chop(1);
    store.setValue(QStringLiteral("InstallPath"), value);
    // setValue only caches; sync writes now, so status() can report a failed write.
    store.sync();
    return store.status() == QSettings::NoError;
}

QString baseDirFrom(const QString& installDir, const QString& executableDir)
{
    // Returned unchanged, so it must already end with '/'.
    if (!installDir.isEmpty())
        return installDir;
    QString dir = executableDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString baseDir()
{
    return baseDirFrom(getInstallDir(), QCoreApplication::applicationDirPath());
}

QString optionsFile(const QString& baseDir)
{
    return baseDir + BaseTexts::optionsFileName;
}

const QString& pageMarkText()
{
    return BaseTexts::pageMarkText;
}

QString pageMarkLine()
{
    const QString underscores(25, QLatin1Char('_'));
    return underscores + pageMarkText() + underscores;
}

} // namespace AppFolders
