// metafile_compare PICTURES_DIR OTHER_PNG_DIR OUT_DIR
//
// PICTURES_DIR holds NNNN.wmf / NNNN.emf and index.tsv as written by
// scripts/extract_metafiles.py. OTHER_PNG_DIR holds another renderer's
// NNNN.png for the same pictures (may be empty). Writes our PNGs, a report
// (report.tsv) and contact sheets (sheet-NN.png: ours left, other right).
#include "richtext/metafile/Metafile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#include <cstdio>

namespace {

// Share of pixels with ink: opaque enough and not (near) white.
double inkShare(const QImage& image)
{
    // -1 keeps a missing picture apart from a blank one, which gives 0. Both figures reach the
    // report, and main counts a picture as shown only above 0.
    if (image.isNull())
        return -1;
    // One fixed 32-bit format lets each scan line be read as QRgb. Its colours are not
    // premultiplied by alpha, and a source without alpha becomes fully opaque.
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    qint64 ink = 0;
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = line[x];
            // One dark channel is enough: pure yellow (255, 255, 0) counts through its blue, light
            // grey (210, 210, 210) does not.
            if (qAlpha(p) > 64 && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200))
                ++ink;
        }
    }
    return double(ink) / (double(img.width()) * img.height());
}

// Fits the picture into a square of the given side and flattens transparency onto white: 520 x 130
// with side 260 gives 260 x 65. A null image comes back null, and drawing it leaves the sheet's
// grey showing.
QImage thumb(const QImage& image, int side)
{
    if (image.isNull())
        return image;
    QImage t = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage out(t.size(), QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, t);
    return out;
}

} // namespace

// Goes through the index once, rendering, measuring and reporting each picture, then lays the kept
// images out on sheets. Returns 2 for missing arguments, 1 without an index and otherwise 0,
// whatever the pictures gave.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: metafile_compare PICTURES_DIR OTHER_PNG_DIR OUT_DIR\n");
        return 2;
    }
    const QDir pics(QString::fromLocal8Bit(argv[1]));
    const QDir other(QString::fromLocal8Bit(argv[2]));
    QDir out(QString::fromLocal8Bit(argv[3]));
    // Creates OUT_DIR with its parents; opening the report below would not create a folder.
    out.mkpath(QStringLiteral("."));
    QFile index(pics.filePath(QStringLiteral("index.tsv")));
    if (!index.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "no index.tsv\n");
        return 1;
    }
    QFile reportFile(out.filePath(QStringLiteral("report.tsv")));
    reportFile.open(QIODevice::WriteOnly);
    QTextStream report(&reportFile);
    // The column order must match the row written in the loop.
    report << "name\tkind\tin_object\tw\th\tours_ink\tother_ink\ttexts\tunsupported\tstopped\tms\n";

    struct Row
    {
        QString name;
        QImage ours;
        QImage other;
    };
    QVector<Row> rows;
    int total = 0, oursShown = 0, otherShown = 0, objects = 0, oursObjects = 0, otherObjects = 0;
    qint64 totalNs = 0;
    const QStringList lines = QString::fromUtf8(index.readAll()).split(QLatin1Char('\n'));
    // Starts at 1 to pass over the heading line.
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        // Fields up to f[9] are read below. This also drops the empty string after the last
        // newline.
        if (f.size() < 10)
            continue;
        const QString name = f[0];
        QFile file(pics.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        const Metafile::Kind kind =
            f[1] == QLatin1String("emf") ? Metafile::Kind::Emf : Metafile::Kind::Wmf;
        // Stays an invalid QSize unless both fields are positive numbers. 1440 twips give 96
        // pixels; 10 would give 0 and is raised to 1.
        QSize size;
        bool okW = false, okH = false;
        const int gw = f[7].toInt(&okW), gh = f[8].toInt(&okH);
        if (okW && okH && gw > 0 && gh > 0)
            size = QSize(qMax(1, gw / 15), qMax(1, gh / 15)); // twips -> 96 dpi pixels
        Metafile::RenderLog log;
        QElapsedTimer timer;
        timer.start();
        const QImage ours = Metafile::render(data, kind, size, QRectF(), &log);
        // Summed in nanoseconds, since the whole milliseconds of the report show 0 for a quick
        // picture.
        totalNs += timer.nsecsElapsed();
        const qint64 ms = timer.elapsed();
        QString base = name;
        // Drops the dot and three-letter extension, so 0001.wmf pairs with 0001.png in both PNG
        // folders.
        base.chop(4);
        if (!ours.isNull())
            ours.save(out.filePath(base + QStringLiteral(".png")));
        // A file that can't be loaded gives a null image, hence -1 in the report and an empty
        // right half on the sheet.
        const QImage theirs(other.filePath(base + QStringLiteral(".png")));
        const double oi = inkShare(ours);
        const double ti = inkShare(theirs);
        const bool inObject = f[9] == QLatin1String("1");
        ++total;
        objects += inObject;
        if (oi > 0) {
            ++oursShown;
            oursObjects += inObject;
        }
        if (ti > 0) {
            ++otherShown;
            otherObjects += inObject;
        }
        report << name << '\t' << f[1] << '\t' << f[9] << '\t' << ours.width() << '\t'
               << ours.height() << '\t' << oi << '\t' << ti << '\t' << log.texts.size() << '\t'
               << log.unsupported << '\t' << log.stoppedEarly << '\t' << ms << '\n';
        // The images stay in memory until the sheets are drawn; QImage shares its pixels, so this
        // copies none.
        rows.append({name, ours, theirs});
    }

    // Contact sheets: 8 rows of (ours | other), 260 px each.
    const int side = 260, perSheet = 8;
    // 20 rows make three sheets, the last with four rows filled.
    for (int s = 0; s * perSheet < rows.size(); ++s) {
        QImage sheet(2 * side + 30, perSheet * (side + 20), QImage::Format_RGB32);
        sheet.fill(QColor(220, 220, 220));
        QPainter p(&sheet);
        for (int k = 0; k < perSheet && s * perSheet + k < rows.size(); ++k) {
            const Row& r = rows[s * perSheet + k];
            // Each row takes 280 px: the name in the top strip, the thumbnails from 18 px down.
            const int y = k * (side + 20);
            p.drawText(5, y + 14, r.name);
            p.drawImage(5, y + 18, thumb(r.ours, side));
            p.drawImage(side + 20, y + 18, thumb(r.other, side));
        }
        // The painter must let go of the image before it is saved.
        p.end();
        sheet.save(out.filePath(QStringLiteral("sheet-%1.png").arg(s, 2, 10, QLatin1Char('0'))));
    }
    std::printf(
        "pictures %d (in objects %d)\nours shown %d (objects %d)\nother shown %d (objects %d)\n"
        "our total render time %.1f ms\n",
        total, objects, oursShown, oursObjects, otherShown, otherObjects, totalNs / 1e6);
    return 0;
}
