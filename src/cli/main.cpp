#include "app/FirstStart.h"
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[])
{
    // Fonts and pictures need a GUI application; without a display the
    // offscreen platform serves, so the tool runs on a server too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a private runtime folder and warns on stderr without one; a
    // command-line tool's stderr is for its own messages.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray dir = QDir::tempPath().toLocal8Bit() + "/varnoqc-runtime-"
                               + QByteArray::number(uint(getuid()));
        if (QDir().mkpath(QString::fromLocal8Bit(dir))
            && QFile::setPermissions(QString::fromLocal8Bit(dir),
                                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            qputenv("XDG_RUNTIME_DIR", dir);
    }
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    out.setEncoding(QStringConverter::Utf8);
    err.setEncoding(QStringConverter::Utf8);
    // An installed tool started by a user with no base folder makes one, or
    // makes it again when it is gone; only a command that works in it does,
    // so a script naming its own folder leaves no ~/Varnoq behind.
    const QStringList args = app.arguments().mid(1);
    if (usesSettingsBase(args)) {
        const FirstStart::Result first = FirstStart::prepare();
        if (!first.message.isEmpty())
            err << first.message << '\n';
    }
    const int status = runVarnoqc(args, CliStreams{out, err});
    out.flush();
    err.flush();
    return status;
}
