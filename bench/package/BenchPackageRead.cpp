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
    return 0;
}
