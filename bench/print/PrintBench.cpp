// print_bench [ROUNDS] [--no-office] [--keep]
//
// The tickets document of 70 tickets x 100 questions, compiled from a
// generated file of 7000 formatted questions and saved, then:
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
// this process.
#include "base/AppFolders.h"
#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "print/PageDevice.h"
#include "print/SheetLayout.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "support/PairTiming.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

class Quiet : public CompileObserver
{
public:
    void message(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

QTextCharFormat plain()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(12);
    return f;
}

// Questions as teachers write them: a bold or italic word, a subscript,
// answer choices.
void writeQuestionFile(const QString& path, int count)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold = plain();
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain();
    italic.setFontItalic(true);
    QTextCharFormat sub = plain();
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("Вычислите "), plain());
        c.insertText(QStringLiteral("производную"), i % 2 ? bold : italic);
        c.insertText(QStringLiteral(" функции y = x"), plain());
        c.insertText(QString::number(i % 9 + 2), sub);
        c.insertText(QStringLiteral(" в точке %1 для группы «Ф-%2»: а) %3 б) %4 в) ноль")
                         .arg(i % 17)
                         .arg(i % 5)
                         .arg(i * 3)
                         .arg(i * 7),
                     plain());
    }
    DocumentFile::save(doc, path);
}

} // namespace

using namespace PairTiming;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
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
    ProjectRec rec = defaultProjectRec(base);
    {
        QTextDocument templ;
        templ.setPlainText(QStringLiteral("Университет\nКафедра\nБИЛЕТ N\nпо дисциплине\n\n"
                                          "Зав. кафедрой ______\nЭкзаменатор ______"));
        DocumentFile::save(templ, rec.TemplateFile);
    }
    const OptionsRec options = defaultOptionsRec(defaultPreviewRec());
    const QString questions = base + QStringLiteral("Vops/big.vop");
    writeQuestionFile(questions, 7000);
    rec.OneFile = true;
    rec.UseTemplate = true;
    rec.TicketCount = 70;
    rec.QuestionCount = 100;
    rec.TicketsPerPage = 1;
    rec.Files[0] = questions;
    rec.FileCount = 1;

    QTextDocument compiled;
    {
        Quiet observer;
        CompileRandom random(7);
        const CompileRequest request{rec, options, rec.FileCount, 0, base};
        if (!runExecute(request, compiled, random, observer).completed) {
            std::fprintf(stderr, "compile did not complete\n");
            return 1;
        }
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
    // (a) The document the command-line tool has just read: the layout keeps
    // it, no copy. Each round lays out a freshly read document (not timed).
    int sheets = 0;
    std::vector<double> pag, rw, ratios;
    for (int i = 0; i <= rounds; ++i) {
        auto fresh = std::make_unique<QTextDocument>();
        DocumentFile::load(*fresh, tickets);
        const double p = timeMs([&] {
            SheetLayout layout(device);
            layout.settings = settings;
            layout.PageMark = AppFolders::pageMarkLine();
            layout.setDocument(std::move(fresh));
            sheets = layout.paginate();
        });
        const double w = timeMs(readWrite);
        if (i == 0)
            continue; // not counted
        pag.push_back(p);
        rw.push_back(w);
        ratios.push_back(p / w);
    }
    std::printf("(a) tickets document 70 x 100, %lld bytes, %d paragraphs; medians of %d rounds\n",
                static_cast<long long>(QFileInfo(tickets).size()), doc.blockCount(), rounds);
    std::printf("    paginate into %d sheets:  %8.1f ms\n", sheets, median(pag));
    std::printf("    read + write of the file: %8.1f ms\n", median(rw));
    std::printf("    ratio %.2f (goal <= 3)\n", median(ratios));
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
    std::printf("    the preview's way, with a copy of the text: %8.1f ms, ratio %.2f\n",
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
    std::printf("    last sheet:  %8.2f ms\n    first sheet: %8.2f ms\n", b.first, b.second);
    std::printf("    ratio %.2f (goal <= 1.5)\n", b.ratio);

    // (c) The compile as the command-line tool runs it, against a read and a
    // write of what it writes.
    const Pair c = measurePair(
        rounds,
        [&] {
            QTextDocument target;
            Quiet observer;
            CompileRandom random(7);
            const CompileRequest request{rec, options, rec.FileCount, 0, base};
            runExecute(request, target, random, observer);
            DocumentFile::save(target, base + QStringLiteral("Tickets/again.vop"));
        },
        readWrite);
    std::printf("(c) compile 70 x 100 from one file of 7000 and save: %8.1f ms\n", c.first);
    std::printf("    read + write of the tickets document:          %8.1f ms\n", c.second);
    std::printf("    ratio %.2f (goal <= 2)\n", c.ratio);

    if (!office) {
        std::printf("(d) skipped: no soffice\n");
        return 0;
    }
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
    const Pair d = measurePair(std::min(rounds, 3), ours, theirs);
    std::printf("(d) PDF of the tickets document, %d sheets\n", sheets);
    std::printf("    varnoqc print --pdf:              %9.1f ms\n", d.first);
    std::printf("    soffice --convert-to pdf:         %9.1f ms\n", d.second);
    std::printf("    ratio 1/%.1f (goal: 1/20 or less)\n", 1.0 / d.ratio);
    return 0;
}
