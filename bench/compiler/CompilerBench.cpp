// compiler_bench [ROUNDS]
//
// (a) 70 tickets x 100 questions in the one-file mode from a generated file
//     of 7000 formatted questions, the tickets saved; against one read and one
//     write of that question file. Goal: at most 2.
// (b) 70 tickets x 15 questions from 15 files of 1000 questions, algorithm 1
//     against algorithm 2. Goal: at most 1.5.
// Each figure is the median of ROUNDS rounds (default 7), all in this process.
#include "richtext/Holder.h"
#include "support/PairTiming.h"
#include "support/QuestionFile.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace PairTiming;
using namespace QuestionFile;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    for (const char* sub : {"Vops", "Tickets", "Shablons"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    const QString base = dir.path() + QLatin1Char('/');
    OptionsRec options = defaultOptionsRec(defaultPreviewRec());

    // (a) one file of 7000 questions.
    const QString big = base + QStringLiteral("Vops/big.vop");
    write(big, 7000, 1);
    ProjectRec rec = bigProject(base, big);
    int lines = 0;
    const Pair a = measurePair(
        rounds,
        [&] {
            QTextDocument target;
            const CompileResult result = compile(rec, options, base, target, 7);
            if (!result.completed)
                std::fprintf(stderr, "compile (a) did not complete\n");
            DocumentFile::save(target, result.documentName);
            lines = Holder::lineCount(target);
        },
        [&] {
            QTextDocument doc;
            DocumentFile::load(doc, big);
            DocumentFile::save(doc, base + QStringLiteral("Vops/copy.vop"));
        });
    std::printf("(a) file of 7000 questions, %lld bytes; medians of %d rounds\n",
                static_cast<long long>(QFileInfo(big).size()), rounds);
    std::printf("    compile 70 x 100 + save (%d lines): %8.1f ms\n", lines, a.first);
    std::printf("    read + write of the file:          %8.1f ms\n", a.second);
    std::printf("    ratio %.2f (goal <= 2)\n", a.ratio);

    // (b) fifteen files of 1000 questions.
    rec.OneFile = false;
    rec.QuestionCount = 15;
    rec.FileCount = 15;
    for (int j = 0; j < 15; ++j) {
        rec.Files[size_t(j)] = base + QStringLiteral("Vops/f%1.vop").arg(j + 1);
        write(rec.Files[size_t(j)], 1000, j + 2);
    }
    const auto algorithm = [&](int number) {
        return [&, number] {
            options.Algorithm = quint8(number);
            QTextDocument target;
            if (!compile(rec, options, base, target, 7).completed)
                std::fprintf(stderr, "compile (b) did not complete\n");
        };
    };
    const Pair b = measurePair(rounds, algorithm(1), algorithm(2));
    std::printf("(b) 15 files of 1000 questions, 70 x 15\n");
    std::printf("    algorithm 1: %8.1f ms\n    algorithm 2: %8.1f ms\n", b.first, b.second);
    std::printf("    ratio %.2f (goal <= 1.5)\n", b.ratio);
    return 0;
}
