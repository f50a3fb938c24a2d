// compiler_bench [ROUNDS]
//
// (a) 70 tickets x 100 questions in the one-file mode from a generated file
//     of 7000 formatted questions, the tickets saved; against one read and one
//     write of that question file. Goal: at most 2.
// (b) 70 tickets x 15 questions from 15 files of 1000 questions, algorithm 1
//     against algorithm 2. Goal: at most 1.5.
// Each figure is the median of ROUNDS rounds (default 7), all in this process.
#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/RichTextFormat.h"
#include "support/PairTiming.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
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

// Questions the way teachers write them: numbered, a bold or italic word,
// a subscript, answer choices, now and then a picture.
void writeQuestionFile(const QString& path, int count, int seed)
{
    QTextDocument doc;
    QImage image(24, 16, QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.fill(QColor(seed % 255, 90, 160));
    image.save(&buffer, "PNG");
    const QString name =
        QLatin1String(RichText::pictureScheme) +
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);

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
        c.insertText(QStringLiteral("%1. Вычислите ").arg(i + 1), plain());
        c.insertText(QStringLiteral("производную"), i % 2 ? bold : italic);
        c.insertText(QStringLiteral(" функции y = x"), plain());
        c.insertText(QStringLiteral("%1").arg(i % 9 + 2), sub);
        c.insertText(QStringLiteral(" в точке %1, вариант №%2 для группы «Ф-%3» "
                                    "а) %4 б) %5 в) ноль")
                         .arg(i % 17)
                         .arg(seed)
                         .arg(i % 5)
                         .arg(i * 3)
                         .arg(i * 7),
                     plain());
        if (i % 50 == 0) {
            QTextImageFormat picture;
            picture.setName(name);
            picture.setProperty(RichText::OriginalPictureData, png);
            picture.setProperty(RichText::OriginalPictureKind, int(RichText::PictureKind::Png));
            c.insertImage(picture);
        }
    }
    DocumentFile::save(doc, path);
}

CompileResult compile(const ProjectRec& rec, const OptionsRec& options, const QString& base,
                      QTextDocument& target, quint32 seed)
{
    Quiet observer;
    CompileRandom random(seed);
    const CompileRequest request{rec, options, rec.FileCount, 0, base};
    return runExecute(request, target, random, observer);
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
    OptionsRec options = defaultOptionsRec(defaultPreviewRec());

    // (a) one file of 7000 questions.
    const QString big = base + QStringLiteral("Vops/big.vop");
    writeQuestionFile(big, 7000, 1);
    rec.OneFile = true;
    rec.UseTemplate = true;
    rec.TicketCount = 70;
    rec.QuestionCount = 100;
    rec.Files[0] = big;
    rec.FileCount = 1;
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
        writeQuestionFile(rec.Files[size_t(j)], 1000, j + 2);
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
