#pragma once

#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>

// What the workbench's two source files share.
namespace WorkbenchHelpers {

// The hourglass while a command reads files; restored however the command ends.
class WaitCursor
{
public:
    // A command-line or test run may have no GUI application to show it in.
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~WaitCursor()
    {
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

// The extension from the last dot of the file name, dot included.
inline QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

// The path with the file name's extension replaced (or appended).
inline QString withExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash + 1 ? path.left(dot) : path;
    return stem + extension;
}

// A dialog's starting point: a full path as it is, a bare name in the folder.
inline QString inFolder(const QString& folder, const QString& name)
{
    if (QFileInfo(name).isAbsolute())
        return name;
    return QDir(folder).filePath(name);
}

} // namespace WorkbenchHelpers
