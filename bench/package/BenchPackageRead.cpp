// Reading a 7 000-question bank as .docx against the same content as RTF
// (the .docx at most 2 × the RTF), and against LibreOffice's headless
// conversion of the .docx to text (ours at most 1/50 of it). The bank is made
// here: RTF text, read, and written as .docx by the program's own writer.
//
//   bench_package_read [ROUNDS]          (soffice is timed once when it is installed)
//   bench_package_read ROUNDS docx-only  (only the .docx reads, for a profiler)

#include "richtext/DocumentFile.h"
#include "support/PairTiming.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>

namespace {

// The processor time the work takes (all threads of the process).
double processorMs(const std::function<void()>& work)
{
    timespec a{}, b{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &a);
    work();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &b);
    return double(b.tv_sec - a.tv_sec) * 1e3 + double(b.tv_nsec - a.tv_nsec) / 1e6;
}

// The processor time of the child processes the work runs and waits for.
double processorMsOfChildren(const std::function<void()>& work)
{
    rusage a{}, b{};
    getrusage(RUSAGE_CHILDREN, &a);
    work();
    getrusage(RUSAGE_CHILDREN, &b);
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(b.ru_utime) + ms(b.ru_stime) - ms(a.ru_utime) - ms(a.ru_stime);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 5;
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 ";
    for (int i = 0; i < 7000; ++i)
        rtf += "\\pard Question " + QByteArray::number(i + 1) +
               ": {\\b bold} and {\\i italic} text about H{\\sub 2}O and m{\\super 2}, compute it.\\par\n";
    rtf += '}';
    QTextDocument source;
    DocumentFile::read(source, rtf, QStringLiteral("bank.rtf"));
    const QByteArray docx = DocumentFile::encode(source, QStringLiteral("bank.docx"));
    if (argc > 2 && QByteArray(argv[2]) == "docx-only") {
        for (int i = 0; i < rounds; ++i) {
            QTextDocument doc;
            DocumentFile::read(doc, docx, QStringLiteral("bank.docx"));
        }
        return 0;
    }

    const PairTiming::Pair pair = PairTiming::measurePair(
        rounds,
        [&] {
            QTextDocument doc;
            DocumentFile::read(doc, docx, QStringLiteral("bank.docx"));
        },
        [&] {
            QTextDocument doc;
            DocumentFile::read(doc, rtf, QStringLiteral("bank.rtf"));
        });
    std::printf("docx read %.1f ms, rtf read %.1f ms, ratio %.2f (limit 2.00)\n", pair.first, pair.second,
                pair.ratio);
    // On a shared machine the wall clock also counts waiting for a core; the
    // processor time of the same reads shows what the readers themselves cost.
    std::vector<double> docxCpu, rtfCpu, cpuRatios;
    for (int i = 0; i < rounds; ++i) {
        docxCpu.push_back(processorMs([&] {
            QTextDocument doc;
            DocumentFile::read(doc, docx, QStringLiteral("bank.docx"));
        }));
        rtfCpu.push_back(processorMs([&] {
            QTextDocument doc;
            DocumentFile::read(doc, rtf, QStringLiteral("bank.rtf"));
        }));
        cpuRatios.push_back(docxCpu.back() / rtfCpu.back());
    }
    std::printf("processor time: docx %.1f ms, rtf %.1f ms, ratio %.2f\n",
                PairTiming::median(docxCpu), PairTiming::median(rtfCpu),
                PairTiming::median(cpuRatios));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("soffice not installed: no comparison with LibreOffice\n");
        return 0;
    }
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("bank.docx")));
    file.open(QIODevice::WriteOnly);
    file.write(docx);
    file.close();
    const auto convert = [&] {
        QProcess::execute(soffice, {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("p")),
                                    QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt"),
                                    QStringLiteral("--outdir"), dir.path(), file.fileName()});
    };
    convert(); // the first run makes LibreOffice's profile
    const double lo = PairTiming::timeMs(convert);
    std::printf("soffice --convert-to txt %.1f ms, ours %.1f ms, ratio %.3f (limit 0.020)\n", lo, pair.first,
                pair.first / lo);
    const double loCpu = processorMsOfChildren(convert);
    std::printf("soffice processor time %.1f ms, ours %.1f ms, ratio %.3f\n", loCpu,
                PairTiming::median(docxCpu), PairTiming::median(docxCpu) / loCpu);
    return 0;
}
