// print_bench [ROUNDS] [--no-office] [--keep]
//
// The tickets document of 70 tickets x 100 questions, compiled from the
// generated file of 7000 formatted questions the compiler benchmark uses
// (the project's default of two tickets a logical page) and saved, then:
// (a) laying it out into sheets (a fresh layout of a document just read, and
//     the pagination, landscape, two logical pages a sheet) against one read
//     and one write of the same file. Goal: at most 3. Also shown: the same
//     with the copy of the text the preview makes of the editor's document.
// (b) recording the last sheet against recording the first, from the page
//     list of one pagination. Goal: at most 1.5.
// (c) the compile of 70 x 100 from the one file against one read and one
//     write of the tickets document it writes. Goal: at most 2.
// (d) `varnoqc print FILE --pdf OUT` with the default layout against
//     LibreOffice's `soffice --headless --convert-to pdf` of the same RTF,
//     both as programs, one after the other in each round (the office's
//     first start, which makes its profile, is not counted). Goal: at most
//     1/20. Skipped with --no-office or when soffice is not installed.
// Each figure is the median of ROUNDS rounds (default 7; (d) runs 3), all in
// this process. Every figure is given as wall time and as processor time
// (user + system, child processes included); the goals are of the wall time,
// the processor time shows what a loaded machine did to it.
#include "base/AppFolders.h"
#include "print/PageDevice.h"
#include "print/SheetLayout.h"
#include "support/PairTiming.h"
#include "support/QuestionFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

void printPair(const char* firstName, const char* secondName, const PairTiming::Pair& p)
{
    std::printf("    %-34s wall %9.1f ms, cpu %9.1f ms\n", firstName, p.first, p.firstCpu);
    std::printf("    %-34s wall %9.1f ms, cpu %9.1f ms\n", secondName, p.second, p.secondCpu);
}

} // namespace

using namespace PairTiming;
using namespace QuestionFile;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Each figure shows as soon as it is measured, also into a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    QTemporaryDir dir;
    // --keep leaves the files behind for a profile of one program on them.
    if (app.arguments().contains(QStringLiteral("--keep"))) {
        dir.setAutoRemove(false);
        std::printf("files in %s\n", qPrintable(dir.path()));
    }
    for (const char* sub : {"Vops", "Tickets", "Shablons"})
        QDir(dir.path()).mkpath(QString::fromLatin1(sub));
    const QString base = dir.path() + QLatin1Char('/');
    const OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    const QString questions = base + QStringLiteral("Vops/big.vop");
    write(questions, 7000, 1);
    const ProjectRec rec = bigProject(base, questions);

    QTextDocument compiled;
    if (!compile(rec, options, base, compiled, 7).completed) {
        std::fprintf(stderr, "compile did not complete\n");
        return 1;
    }
    const QString tickets = base + QStringLiteral("Tickets/tickets.vop");
    DocumentFile::save(compiled, tickets);
    const bool office = !app.arguments().contains(QStringLiteral("--no-office")) &&
                        !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();

    QTextDocument doc;
    DocumentFile::load(doc, tickets);
    FixedPageDevice device;
    const SheetSettings settings = sheetSettingsFrom(options.Preview);
    const auto readWrite = [&] {
        QTextDocument copy;
        DocumentFile::load(copy, tickets);
        DocumentFile::save(copy, base + QStringLiteral("Tickets/copy.vop"));
    };
    const long long bytes = QFileInfo(tickets).size();
    // (a) The document the command-line tool has just read: the layout keeps
    // it, no copy. Each round lays out a freshly read document (not timed).
    int sheets = 0;
    std::vector<double> pag, pagCpu, rw, rwCpu, ratios, cpuRatios;
    for (int i = 0; i <= rounds; ++i) {
        auto fresh = std::make_unique<QTextDocument>();
        DocumentFile::load(*fresh, tickets);
        const Cost p = costOf([&] {
            SheetLayout layout(device);
            layout.settings = settings;
            layout.PageMark = AppFolders::pageMarkLine();
            layout.setDocument(std::move(fresh));
            sheets = layout.paginate();
        });
        const Cost w = costOf(readWrite);
        if (i == 0)
            continue; // not counted
        pag.push_back(p.wall);
        pagCpu.push_back(p.cpu);
        rw.push_back(w.wall);
        rwCpu.push_back(w.cpu);
        ratios.push_back(p.wall / w.wall);
        cpuRatios.push_back(w.cpu > 0 ? p.cpu / w.cpu : 0.0);
    }
    Pair a{};
    a.first = median(pag);
    a.second = median(rw);
    a.ratio = median(ratios);
    a.firstCpu = median(pagCpu);
    a.secondCpu = median(rwCpu);
    a.cpuRatio = median(cpuRatios);
    std::printf("tickets document 70 x 100: %lld bytes (%.2f MB), %d paragraphs, %d sheets "
                "(landscape, two logical pages a sheet); medians of %d rounds\n",
                bytes, bytes / 1048576.0, doc.blockCount(), sheets, rounds);
    std::printf("(a) pagination against one read and write of the document\n");
    printPair("paginate:", "read + write of the file:", a);
    std::printf("    ratio %.2f wall, %.2f cpu (goal <= 3)\n", a.ratio, a.cpuRatio);
    // The preview lays out a copy of the editor's text.
    const Pair withCopy = measurePair(
        rounds,
        [&] {
            SheetLayout layout(device);
            layout.settings = settings;
            layout.PageMark = AppFolders::pageMarkLine();
            layout.setDocument(doc);
            layout.paginate();
        },
        readWrite);
    std::printf("    the preview's way, with a copy of the text: wall %.1f ms, ratio %.2f\n",
                withCopy.first, withCopy.ratio);

    SheetLayout layout(device);
    layout.settings = settings;
    layout.PageMark = AppFolders::pageMarkLine();
    layout.setDocument(doc);
    layout.paginate();
    const auto draw = [&](int sheet) {
        return [&layout, sheet] {
            layout.Sheet = sheet;
            layout.drawSheet();
            // Played back once, as a paint does.
            QImage panel(400, 283, QImage::Format_RGB32);
            QPainter painter(&panel);
            layout.playSheet(painter, QRectF(0, 0, 400, 283));
        };
    };
    const Pair b = measurePair(rounds * 3, draw(layout.PageCount), draw(1));
    std::printf("(b) drawing one sheet of %d\n", layout.PageCount);
    printPair("last sheet:", "first sheet:", b);
    std::printf("    ratio %.2f wall (goal <= 1.5)\n", b.ratio);

    // (c) The compile as the command-line tool runs it, against a read and a
    // write of what it writes.
    const Pair c = measurePair(
        rounds,
        [&] {
            QTextDocument target;
            compile(rec, options, base, target, 7);
            DocumentFile::save(target, base + QStringLiteral("Tickets/again.vop"));
        },
        readWrite);
    std::printf("(c) compile 70 x 100 from one file of 7000 questions and save, against one\n"
                "    read and write of the tickets document\n");
    printPair("compile + save:", "read + write of the tickets:", c);
    std::printf("    ratio %.2f wall, %.2f cpu (goal <= 2)\n", c.ratio, c.cpuRatio);

    Pair d{};
    if (office) {
        // (d) Both programs on the same RTF file, each in a process of its own.
        const QString rtf = base + QStringLiteral("Tickets/tickets.rtf");
        QFile::copy(tickets, rtf);
        const QString profile = QUrl::fromLocalFile(base + QStringLiteral("office")).toString();
        const auto runProgram = [](const QString& program, const QStringList& args) {
            QProcess process;
            process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(program, args);
            if (!process.waitForFinished(600000) || process.exitCode() != 0)
                std::fprintf(stderr, "%s failed\n", qPrintable(program));
        };
        const auto ours = [&] {
            runProgram(QStringLiteral(VARNOQC_PATH),
                       {QStringLiteral("print"), rtf, QStringLiteral("--pdf"),
                        base + QStringLiteral("ours.pdf"), QStringLiteral("--base"), base});
        };
        const auto theirs = [&] {
            runProgram(QStringLiteral("soffice"),
                       {QStringLiteral("-env:UserInstallation=") + profile,
                        QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                        QStringLiteral("pdf"), QStringLiteral("--outdir"),
                        base + QStringLiteral("office-out"), rtf});
        };
        d = measurePair(std::min(rounds, 3), ours, theirs);
        std::printf("(d) PDF of the tickets document, %d sheets, each program in its own process\n",
                    sheets);
        printPair("varnoqc print --pdf:", "soffice --convert-to pdf:", d);
        std::printf("    ratio 1/%.1f wall, 1/%.1f cpu (goal: 1/20 or less)\n", 1.0 / d.ratio,
                    1.0 / d.cpuRatio);
    } else {
        std::printf("(d) skipped: no soffice\n");
    }

    std::printf("\nratios of wall time (of processor time in brackets):\n");
    if (office)
        std::printf("  PDF / LibreOffice's conversion:      1/%.1f (1/%.1f)  goal 1/20 or less\n",
                    1.0 / d.ratio, 1.0 / d.cpuRatio);
    std::printf("  pagination / read + write:           %.2f (%.2f)  goal 3 or less\n", a.ratio,
                a.cpuRatio);
    std::printf("  compile 70 x 100 / read + write:     %.2f (%.2f)  goal 2 or less\n", c.ratio,
                c.cpuRatio);
    return 0;
}
