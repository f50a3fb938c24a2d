// Reading (and writing) a large generated question file: 7 000 formatted
// Cyrillic questions with some pictures and formula objects, beside a bare
// pass of the tokenizer over the same bytes and, when LibreOffice is
// installed, its headless conversion of the same file. Prints the figures
// and their ratios; the goals are reading at least 30 times faster than
// LibreOffice and within 4 times the bare tokenizer pass.
//
//   bench_rtf_read [--questions N] [--runs N] [--keep FILE] [--no-libreoffice]
//
// Times are the thread's CPU time (median of --runs rounds, each of which
// tokenizes, reads into a new document and builds one from decoded runs; the
// ratios are the median of the rounds' own ratios). LibreOffice, another
// process, is compared by the wall clock against one read timed the same way.

#include "base/Cp1251.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfTokenizer.h"
#include "richtext/rtf/RtfWriter.h"

#include <QBuffer>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

const char* const kWords[] = {
    "Определите",
    "скорость",
    "тела",
    "через",
    "секунды",
    "после",
    "начала",
    "движения",
    "если",
    "ускорение",
    "равно",
    "Найдите",
    "значение",
    "выражения",
    "при",
    "каком",
    "условии",
    "функция",
    "возрастает",
    "на",
    "отрезке",
    "Вычислите",
    "площадь",
    "треугольника",
    "со",
    "сторонами",
    "Объясните",
    "почему",
    "вода",
    "кипит",
    "при",
    "температуре",
    "градусов",
    "Назовите",
    "основные",
    "причины",
    "войны",
    "и",
    "её",
    "последствия",
    "для",
    "государства",
    "Сформулируйте",
    "закон",
    "сохранения",
    "энергии",
    "Какова",
    "масса",
    "молекулы",
    "кислорода",
    "в",
    "граммах",
    "Решите",
    "уравнение",
    "относительно",
    "переменной",
    "докажите",
    "что",
    "корень",
    "единственный",
};

void word(QByteArray& out, const char* utf8)
{
    // Word writes every Cyrillic letter as \'hh in the font's code page.
    const QByteArray bytes = Cp1251::encode(QString::fromUtf8(utf8));
    for (const char c : bytes) {
        if (uchar(c) < 0x80) {
            out += c;
        } else {
            out += "\\'";
            out += QByteArray::number(uchar(c), 16).rightJustified(2, '0');
        }
    }
}

QByteArray png(int seed)
{
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(QColor::fromHsv(seed * 37 % 360, 120, 240));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.drawEllipse(10 + seed % 30, 10, 60, 50);
    p.drawLine(0, seed % 80, 119, 79 - seed % 80);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A small Windows metafile without the placeable header, as RTF carries it:
// a window, a frame and a fraction bar, like a formula's picture.
QByteArray wmf(int seed)
{
    QByteArray records;
    auto record = [&](quint16 function, std::initializer_list<qint16> params) {
        uchar head[6];
        qToLittleEndian<quint32>(quint32(3 + params.size()), head);
        qToLittleEndian<quint16>(function, head + 4);
        records.append(reinterpret_cast<const char*>(head), 6);
        for (qint16 v : params) {
            uchar b[2];
            qToLittleEndian<qint16>(v, b);
            records.append(reinterpret_cast<const char*>(b), 2);
        }
    };
    record(0x020B, {0, 0});                         // SetWindowOrg
    record(0x020C, {400, 1000});                    // SetWindowExt
    record(0x041B, {390, 990, 10, 10});             // Rectangle
    record(0x0214, {200, qint16(100 + seed % 50)}); // MoveTo
    record(0x0213, {200, 900});                     // LineTo
    record(0x0000, {});                             // EOF
    QByteArray header(18, '\0');
    auto* h = reinterpret_cast<uchar*>(header.data());
    qToLittleEndian<quint16>(1, h);
    qToLittleEndian<quint16>(9, h + 2);
    qToLittleEndian<quint16>(0x0300, h + 4);
    qToLittleEndian<quint32>(quint32((18 + records.size()) / 2), h + 6);
    qToLittleEndian<quint32>(7, h + 12);
    return header + records;
}

QByteArray hexLines(const QByteArray& data)
{
    QByteArray hex = data.toHex();
    QByteArray out;
    for (qsizetype i = 0; i < hex.size(); i += 128)
        out += hex.mid(i, 128) + "\r\n";
    return out;
}

QByteArray generate(int questions)
{
    QRandomGenerator rng(20260415);
    QByteArray out;
    out.reserve(questions * 600);
    out +=
        "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fprq2\\fcharset204 "
        "Times New Roman;}{\\f1\\fswiss\\fprq2\\fcharset204 Arial;}{\\f2\\froman\\fprq2\\fcharset2 "
        "Symbol;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
        "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\r\n";
    const int wordCount = int(sizeof kWords / sizeof *kWords);
    for (int q = 1; q <= questions; ++q) {
        out += "\\pard\\qj\\fi-360\\li360\\sa60\\sl276\\slmult1\\lang1049\\f0\\fs24 {\\b ";
        out += QByteArray::number(q);
        out += ".}\\tab ";
        const int n = 10 + int(rng.bounded(20));
        for (int w = 0; w < n; ++w) {
            const char* text = kWords[rng.bounded(wordCount)];
            // About one word in twelve is set off: italic or underlined terms,
            // an index, a formula letter, a red keyword, a symbol.
            const int style = int(rng.bounded(72));
            if (style == 0) {
                out += "{\\i ";
                word(out, text);
                out += "}";
            } else if (style == 1) {
                out += "{\\ul ";
                word(out, text);
                out += "}";
            } else if (style == 2) {
                out += "x{\\super 2}";
            } else if (style == 3) {
                out += "H{\\sub 2}O";
            } else if (style == 4) {
                out += "{\\cf1\\b ";
                word(out, text);
                out += "}";
            } else if (style == 5) {
                out += "{\\f2 \\'61}";
            } else {
                word(out, text);
            }
            out += w + 1 < n ? " " : "?";
        }
        if (q % 100 == 0) {
            out += " {\\pict\\pngblip\\picw120\\pich80\\picwgoal1800\\pichgoal1200\r\n";
            out += hexLines(png(q));
            out += "}";
        } else if (q % 100 == 50) {
            const QByteArray meta = wmf(q);
            out += " {\\object\\objemb\\objw1000\\objh400{\\*\\objclass Equation.3}"
                   "{\\*\\objdata 01050000020000000b0000004571756174696f6e2e33000000000000000000}"
                   "{\\result{\\pict\\wmetafile8\\picw1764\\pich706\\picwgoal1000\\pichgoal400\r\n";
            out += hexLines(meta);
            out += "}}}";
        }
        out += " {\\i \\'e0) ";
        word(out, kWords[rng.bounded(wordCount)]);
        out += "; \\'e1) ";
        word(out, kWords[rng.bounded(wordCount)]);
        out += "}\\par\r\n";
    }
    out += "}\r\n";
    return out;
}

// The machine is shared, so the figures are the thread's CPU time, not the
// wall clock, and the median of several runs.
double cpuMs()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double timedMs(const std::function<void()>& work)
{
    const double start = cpuMs();
    work();
    return cpuMs() - start;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timedMs(work));
    return median(times);
}

// One conversion by LibreOffice, after a first run that sets up its profile.
double libreOfficeMs(const QString& soffice, const QString& file, const QString& dir)
{
    const QStringList args = {"-env:UserInstallation=file://" + dir + "/profile",
                              "--headless",
                              "--convert-to",
                              "txt:Text (encoded):UTF8",
                              "--outdir",
                              dir + "/out",
                              file};
    auto run = [&]() {
        QProcess p;
        p.start(soffice, args);
        if (!p.waitForFinished(600000) || p.exitCode() != 0)
            return -1.0;
        return 0.0;
    };
    if (run() < 0)
        return -1;
    QElapsedTimer timer;
    timer.start();
    if (run() < 0)
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"questions", "questions in the file", "N", "7000"});
    parser.addOption({"runs", "timed runs (the median counts)", "N", "7"});
    parser.addOption({"keep", "also write the generated file here", "FILE"});
    parser.addOption({"no-libreoffice", "skip LibreOffice even when installed"});
    parser.process(app);

    const QByteArray rtf = generate(parser.value("questions").toInt());
    const int runs = qMax(1, parser.value("runs").toInt());
    std::printf("generated question file: %.2f MB, %d questions\n", rtf.size() / 1048576.0,
                parser.value("questions").toInt());
    if (parser.isSet("keep")) {
        QFile f(parser.value("keep"));
        if (f.open(QIODevice::WriteOnly))
            f.write(rtf);
    }

    qint64 tokens = 0;
    const auto tokenize = [&] {
        RtfTokenizer t(rtf.constData(), rtf.size());
        qint64 n = 0;
        while (t.next().type != RtfTokenizer::Type::End)
            ++n;
        tokens = n;
    };

    QTextDocument doc;
    RtfReader::read(rtf, doc);
    // LibreOffice runs as another process, so it is compared by the clock.
    QElapsedTimer wall;
    wall.start();
    RtfReader::read(rtf, doc);
    const double readWallMs = wall.nsecsElapsed() / 1e6;

    // What building the document costs by itself: the same runs and
    // paragraphs, already decoded, put into a fresh document the way the
    // reader does it.
    struct Run
    {
        QString text;
        QTextCharFormat format;
        bool blockStart;
        QTextBlockFormat blockFormat;
    };
    std::vector<Run> runsOfDoc;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        bool first = true;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            runsOfDoc.push_back(
                {it.fragment().text(), it.fragment().charFormat(), first, b.blockFormat()});
            first = false;
        }
    }
    const auto build = [&] {
        QTextDocument fresh;
        fresh.setUndoRedoEnabled(false);
        QTextCursor cursor(&fresh);
        cursor.beginEditBlock();
        bool firstBlock = true;
        for (const Run& r : runsOfDoc) {
            if (r.blockStart && !firstBlock)
                cursor.insertBlock(r.blockFormat);
            firstBlock = false;
            cursor.insertText(r.text, r.format);
        }
        cursor.endEditBlock();
    };

    // The three are timed in turn within each round, so that a busy moment
    // of a shared machine weighs on one round's ratios, not on one figure.
    std::vector<double> tokenizeTimes, readTimes, buildTimes, readRatios, buildRatios;
    for (int i = 0; i < runs; ++i) {
        const double t = timedMs(tokenize);
        // Into a new document, as a file is opened, like the building below.
        const double r = timedMs([&] {
            QTextDocument fresh;
            RtfReader::read(rtf, fresh);
        });
        const double b = timedMs(build);
        tokenizeTimes.push_back(t);
        readTimes.push_back(r);
        buildTimes.push_back(b);
        readRatios.push_back(r / t);
        buildRatios.push_back(b / t);
    }
    const double tokenizeMs = median(tokenizeTimes);
    const double readMs = median(readTimes);
    const double buildMs = median(buildTimes);
    std::printf("tokens: %lld, paragraphs read: %d\n", tokens, doc.blockCount());

    QByteArray written;
    const double writeMs = medianMs(runs, [&] { written = RtfWriter::write(doc); });

    std::printf("bare tokenizer pass: %8.1f ms\n", tokenizeMs);
    std::printf("read into document:  %8.1f ms  (%.2f x the tokenizer pass, median of the"
                " rounds' ratios; goal <= 4)\n",
                readMs, median(readRatios));
    std::printf("  of which Qt's document building alone: %.1f ms (%.2f x the tokenizer pass;"
                " %zu runs)\n",
                buildMs, median(buildRatios), runsOfDoc.size());
    std::printf("write document:      %8.1f ms  (%.2f MB)\n", writeMs, written.size() / 1048576.0);

    const QString soffice = QStandardPaths::findExecutable("soffice");
    if (parser.isSet("no-libreoffice") || soffice.isEmpty()) {
        std::printf("LibreOffice: not measured (soffice %s)\n",
                    soffice.isEmpty() ? "not on PATH" : "skipped");
        return 0;
    }
    QTemporaryDir dir;
    const QString file = dir.filePath("questions.rtf");
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(rtf) != rtf.size())
            return 1;
    }
    const double loMs = libreOfficeMs(soffice, file, dir.path());
    if (loMs < 0) {
        std::printf("LibreOffice: conversion failed\n");
        return 1;
    }
    std::printf("LibreOffice --convert-to txt: %8.1f ms wall clock (reading, %.1f ms wall clock, is"
                " %.1f x faster; goal >= 30)\n",
                loMs, readWallMs, loMs / readWallMs);
    return 0;
}
