// `varnoqc count` of a 7 000-question bank as .docx against the same bank as
// RTF, measured as the user meets it: the whole command, each run a process
// of its own. The .docx at most 1.5 × the RTF's time and 2 × its peak memory.
// The bank is made here as BenchPackageRead.cpp makes it: RTF text, read and
// written as .docx by the program's own writer.
//
//   bench_count_command [ROUNDS]   (varnoqc is taken from beside this program)

#include "richtext/DocumentFile.h"
#include "support/PairTiming.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Run
{
    double wallMs = 0;
    double cpuMs = 0;
    double peakMb = 0;
};

// Runs argv[0] with its arguments to its end, its output thrown away, and
// tells what it cost. A process's peak memory starts from what its parent
// held when it forked, so this runs in a fresh small process of its own
// (this program started again with --measure), not in the one that made
// the banks.
int measure(char** argv)
{
    rusage usage{};
    const double wall = PairTiming::timeMs([&] {
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            execv(argv[0], argv);
            _exit(127);
        }
        int status = 0;
        wait4(pid, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::fprintf(stderr, "%s failed\n", argv[0]);
    });
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    std::printf("%f %f %f\n", wall, ms(usage.ru_utime) + ms(usage.ru_stime),
                double(usage.ru_maxrss) / 1024);
    return 0;
}

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
                  QStringList{QStringLiteral("--measure"), program} + arguments);
    process.waitForFinished(-1);
    const QList<QByteArray> figures = process.readAllStandardOutput().simplified().split(' ');
    if (figures.size() != 3)
        return {};
    return {figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble()};
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "--measure") == 0)
        return measure(argv + 2);
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < 7000; ++i)
        rtf += "\\pard Question " + QByteArray::number(i + 1) +
               ": {\\b bold} and {\\i italic} text about H{\\sub 2}O and m{\\super 2}, compute "
               "it.\\par\n";
    rtf += '}';
    QTextDocument source;
    DocumentFile::read(source, rtf, QStringLiteral("bank.rtf"));
    const QByteArray docx = DocumentFile::encode(source, QStringLiteral("bank.docx"));
    QTemporaryDir dir;
    const QString rtfPath = dir.filePath(QStringLiteral("bank.rtf"));
    const QString docxPath = dir.filePath(QStringLiteral("bank.docx"));
    if (!write(rtfPath, rtf) || !write(docxPath, docx)) {
        std::fprintf(stderr, "cannot write the banks\n");
        return 1;
    }
    const QString varnoqc = QCoreApplication::applicationDirPath() + QStringLiteral("/varnoqc");
    const QStringList countDocx = {QStringLiteral("count"), docxPath};
    const QStringList countRtf = {QStringLiteral("count"), rtfPath};

    std::vector<double> docxWall, rtfWall, wallRatios, cpuRatios, docxPeak, rtfPeak;
    run(varnoqc, countDocx);
    run(varnoqc, countRtf);
    for (int i = 0; i < rounds; ++i) {
        const Run d = run(varnoqc, countDocx);
        const Run r = run(varnoqc, countRtf);
        docxWall.push_back(d.wallMs);
        rtfWall.push_back(r.wallMs);
        wallRatios.push_back(d.wallMs / r.wallMs);
        cpuRatios.push_back(d.cpuMs / r.cpuMs);
        docxPeak.push_back(d.peakMb);
        rtfPeak.push_back(r.peakMb);
    }
    using PairTiming::median;
    const double timeRatio = median(wallRatios);
    const double memoryRatio = median(docxPeak) / median(rtfPeak);
    std::printf("varnoqc count: .docx %.0f ms, RTF %.0f ms, ratio %.2f (processor %.2f), limit "
                "1.50\n",
                median(docxWall), median(rtfWall), timeRatio, median(cpuRatios));
    std::printf("peak memory: .docx %.1f MB, RTF %.1f MB, ratio %.2f, limit 2.00\n",
                median(docxPeak), median(rtfPeak), memoryRatio);
    return timeRatio <= 1.5 && memoryRatio <= 2.0 ? 0 : 1;
}
