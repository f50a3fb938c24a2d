// The other process of the shared-folder tests: a second program working in
// the same folder.
//   shared_peer lock PATH        takes our lock on PATH, prints "locked" and
//                                holds it until its input closes
//   shared_peer write PATH TEXT  writes TEXT over PATH as another editor would
#include "base/LockFile.h"
#include "base/SaveFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("lock")) {
        FileLock lock;
        if (!lock.take(args[2]))
            return 1;
        std::printf("locked\n");
        std::fflush(stdout);
        // Held until the test closes our input (or kills us).
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, stdin)) {
        }
        return 0;
    }
    if (args.size() == 4 && args[1] == QLatin1String("write")) {
        saveBytes(args[2], args[3].toUtf8());
        return 0;
    }
    std::fprintf(stderr, "usage: shared_peer lock PATH | write PATH TEXT\n");
    return 2;
}
