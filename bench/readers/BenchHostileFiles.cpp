// Hostile files a few hundred KB long, generated here, timed at a size and
// at four times it:
//   - an RTF table of many rows (as Word writes it, and with a row
//     definition of many cells reused by short rows);
//   - a WMF of zigzag polygons across the picture;
//   - one Office Math run of a few hundred thousand letters, written as
//     linear text (`varnoqc formulas`);
//   - nested tables laid out for print, nested deeper than the reader keeps
//     against the same words in one table.
// Each line gives both times (processor time, median of --runs rounds) and
// their ratio: near 4 is linear, near 1 a limit that holds the cost.
//
//   bench_hostile_files [--rows N] [--runs N]

#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "richtext/metafile/Metafile.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfTables.h"
#include "support/PairTiming.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTextDocument>
#include <QtEndian>
#include <cstdio>
#include <functional>

namespace {

const QByteArray kHead =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times New Roman;}}";

QByteArray table(int rows)
{
    QByteArray out = kHead;
    for (int r = 0; r < rows; ++r) {
        out += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl ";
        for (int c = 0; c < 3; ++c)
            out += 'r' + QByteArray::number(r) + 'c' + QByteArray::number(c) + "\\cell ";
        out += "\\row\n";
    }
    return out + "\\pard\\par}";
}

QByteArray reusedDefinition(int rows)
{
    QByteArray out = kHead + "\\trowd";
    for (int i = 1; i <= 256; ++i)
        out += "\\cellx" + QByteArray::number(30 * i);
    for (int r = 0; r < rows; ++r)
        out += "\\pard\\intbl x\\cell\\row\n";
    return out + "}";
}

QByteArray wmf(int polygons, int points)
{
    QByteArray records;
    const auto put16 = [&](qint16 v) {
        uchar b[2];
        qToLittleEndian<qint16>(v, b);
        records.append(reinterpret_cast<const char*>(b), 2);
    };
    const auto head = [&](quint32 words, quint16 function) {
        uchar b[6];
        qToLittleEndian<quint32>(words, b);
        qToLittleEndian<quint16>(function, b + 4);
        records.append(reinterpret_cast<const char*>(b), 6);
    };
    head(5, 0x020B); // SetWindowOrg
    put16(0);
    put16(0);
    head(5, 0x020C); // SetWindowExt
    put16(1000);
    put16(1000);
    for (int p = 0; p < polygons; ++p) {
        head(quint32(4 + 2 * points), 0x0324); // Polygon
        put16(qint16(points));
        for (int i = 0; i < points; ++i) {
            put16(qint16((i * 37 + p) % 1000));
            put16(qint16(i % 2 ? 999 : 0));
        }
    }
    head(3, 0);
    QByteArray header(18, '\0');
    auto* h = reinterpret_cast<uchar*>(header.data());
    qToLittleEndian<quint16>(1, h);
    qToLittleEndian<quint16>(9, h + 2);
    qToLittleEndian<quint16>(0x0300, h + 4);
    qToLittleEndian<quint32>(quint32((18 + records.size()) / 2), h + 6);
    qToLittleEndian<quint32>(quint32(4 + 2 * points), h + 12);
    return header + records;
}

QByteArray mathRun(int letters)
{
    return "{\\mmath{\\*\\moMath{\\mr \\u945?" + QByteArray(letters, 'b') + "\\u946?}}}";
}

// depth levels of tables, one cell each, with `cells` words at the bottom.
QByteArray nested(int depth, int cells)
{
    QByteArray out = kHead + "\\trowd\\cellx9000\\pard\\intbl top\\par";
    for (int d = 2; d <= depth; ++d)
        out += "\\pard\\intbl\\itap" + QByteArray::number(d) + " level\\par";
    for (int c = 0; c < cells; ++c)
        out += "\\pard\\intbl\\itap" + QByteArray::number(depth) + " word" + QByteArray::number(c) +
               "\\par";
    for (int d = depth; d >= 2; --d)
        out += "\\pard\\intbl\\itap" + QByteArray::number(d) +
               " end\\nestcell{\\*\\nesttableprops\\trowd\\cellx" +
               QByteArray::number(9000 - 200 * d) + "\\nestrow}{\\nonesttables\\par}";
    return out + "\\pard\\intbl\\itap1 end\\cell\\row\\pard\\par}";
}

void readRtf(const QByteArray& data)
{
    QTextDocument doc;
    doc.setUndoRedoEnabled(false);
    RtfReader::read(data, doc);
}

void layOut(const QByteArray& data)
{
    QTextDocument doc;
    RtfReader::read(data, doc);
    doc.setPageSize(QSizeF(794, 1123));
    (void)doc.pageCount();
}

void report(const char* what, const char* small, const char* large, int runs,
            const std::function<void()>& first, const std::function<void()>& second)
{
    const PairTiming::Pair p = PairTiming::measurePair(runs, second, first);
    std::printf("%-58s %-14s %9.1f ms  %-16s %9.1f ms  ratio %5.2f\n", what, small, p.secondCpu,
                large, p.firstCpu, p.cpuRatio);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"rows", "rows of the smaller table", "N", "10000"});
    parser.addOption({"runs", "timed rounds (the median counts)", "N", "3"});
    parser.process(app);
    const int rows = qMax(100, parser.value("rows").toInt());
    const int runs = qMax(1, parser.value("runs").toInt());
    std::printf("processor time, median of %d rounds; ratio = larger / smaller (4: linear)\n",
                runs);

    const QByteArray t1 = table(rows), t4 = table(4 * rows);
    report(
        "RTF table, Word's rows", QByteArray::number(rows) + " rows",
        QByteArray::number(4 * rows) + " rows", runs, [&] { readRtf(t1); }, [&] { readRtf(t4); });

    // Past kMaxCells the definition's cells are no longer made.
    const int reused = int(RtfTables::kMaxCells / 256);
    const QByteArray r1 = reusedDefinition(reused / 4), r4 = reusedDefinition(reused * 4);
    report(
        "RTF table, 256-cell definition reused by 1-cell rows",
        QByteArray::number(reused / 4) + " rows", QByteArray::number(reused * 4) + " rows", runs,
        [&] { readRtf(r1); }, [&] { readRtf(r4); });

    // One zigzag of 7 000 points costs seconds to fill; the budget stops
    // the picture, so 600 of them cost what a few do.
    const QByteArray w1 = wmf(150, 7000), w4 = wmf(600, 7000);
    report(
        "WMF, zigzag polygons of 7 000 points, 666 px picture", "150 polygons", "600 polygons",
        runs, [&] { Metafile::render(w1, Metafile::Kind::Wmf, QSize(666, 666)); },
        [&] { Metafile::render(w4, Metafile::Kind::Wmf, QSize(666, 666)); });

    const QByteArray m1 = mathRun(225000), m4 = mathRun(900000);
    report(
        "Office Math run written as linear text", "225 000 letters", "900 000 letters", runs,
        [&] { LinearNotation::write(OmathReader::read(m1)); },
        [&] { LinearNotation::write(OmathReader::read(m4)); });

    // Qt lays a nested cell out twice for every table around it.
    const int depth = RtfTables::kMaxDepth;
    const QByteArray n1 = nested(1, 200), n4 = nested(depth + 10, 200);
    report(
        "Nested tables laid out for print (200 words)", "depth 1",
        QByteArray("depth ") + QByteArray::number(depth + 10), runs, [&] { layOut(n1); },
        [&] { layOut(n4); });
    std::printf("(kMaxDepth %d: the deeper levels are read into the deepest cell; "
                "the ratio is the cost of %d levels of layout)\n",
                depth, depth);
    return 0;
}
