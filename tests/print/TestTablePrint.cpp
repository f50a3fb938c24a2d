// A question file's table printed to PDF: the page image has the cell
// borders where the cells' edges are, and none across a merged cell.
#include "support/CliRun.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Four rows of two columns as Word writes them: a heading spanning both
// columns (\clmgf/\clmrg), a cell spanning two rows (\clvmgf/\clvmrg).
QByteArray tableRtf(bool borders)
{
    const QByteArray b = borders ? "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                                   "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10 "
                                 : "";
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 Times "
                     "New Roman;}}\\fs24\r\n";
    rtf += "\\trowd\\trgaph108\\trleft0" + b + "\\clmgf\\cellx3600" + b +
           "\\clmrg\\cellx7200\\pard\\intbl\\qc Heading\\cell\\cell\\row\r\n";
    rtf += "\\trowd\\trgaph108\\trleft0" + b + "\\clvmgf\\cellx3600" + b +
           "\\cellx7200\\pard\\intbl Density\\cell water\\cell\\row\r\n";
    rtf += "\\trowd\\trgaph108\\trleft0" + b + "\\clvmrg\\cellx3600" + b +
           "\\cellx7200\\pard\\intbl\\cell mercury\\cell\\row\r\n";
    rtf += "\\trowd\\trgaph108\\trleft0" + b + "\\cellx3600" + b +
           "\\cellx7200\\pard\\intbl a\\cell b\\cell\\row\r\n";
    rtf += "\\pard After\\par}";
    return rtf;
}

// Straight dark runs of the page image: per run of neighbouring image rows
// (or columns) that have one, the longest run's length.
QList<int> lines(const QImage& image, bool horizontal)
{
    const int outer = horizontal ? image.height() : image.width();
    const int inner = horizontal ? image.width() : image.height();
    QList<int> found;
    int previous = -2;
    for (int i = 0; i < outer; ++i) {
        int longest = 0, run = 0;
        for (int j = 0; j < inner; ++j) {
            const QRgb pixel = horizontal ? image.pixel(j, i) : image.pixel(i, j);
            run = qGray(pixel) < 128 ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        if (longest < 40)
            continue;
        // A line two pixels thick is one line.
        if (i == previous + 1 && !found.isEmpty())
            found.last() = qMax(found.last(), longest);
        else
            found << longest;
        previous = i;
    }
    return found;
}

// Lines as fractions of the longest one, in tenths: 10 crosses the whole
// table, 5 half of it.
QList<int> tenths(const QList<int>& lengths)
{
    int longest = 1;
    for (int l : lengths)
        longest = qMax(longest, l);
    QList<int> out;
    for (int l : lengths)
        out << qRound(l * 10.0 / longest);
    return out;
}

} // namespace

class TestTablePrint : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QImage printed(const QByteArray& rtf, const QString& name)
    {
        const QString file = m_dir.filePath(name + ".rtf");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(rtf) != rtf.size())
            return {};
        out.close();
        const QString pdf = m_dir.filePath(name + ".pdf");
        const CliRun run = varnoqc({"print", file, "--pdf", pdf, "--portrait", "--columns", "1"});
        if (run.status != 0) {
            qWarning("%s", qPrintable(run.err));
            return {};
        }
        QProcess raster;
        raster.start("pdftoppm", {"-r", "100", "-f", "1", "-l", "1", "-png", "-singlefile", pdf,
                                  m_dir.filePath(name)});
        if (!raster.waitForFinished(60000) || raster.exitCode() != 0)
            return {};
        return QImage(m_dir.filePath(name + ".png"));
    }

private slots:
    void bordersAtCellEdges()
    {
        const QImage page = printed(tableRtf(true), "borders");
        QVERIFY(!page.isNull());
        // Across: the top, under the heading, a half line under "water"
        // (the merged cell goes on below it), under "mercury", the bottom.
        QCOMPARE(tenths(lines(page, true)), QList<int>({10, 10, 5, 10, 10}));
        // Down: the left edge, the middle below the heading only, the right edge.
        QCOMPARE(tenths(lines(page, false)), QList<int>({10, 8, 10}));

        // The same table without borders draws no line at all.
        const QImage plain = printed(tableRtf(false), "plain");
        QVERIFY(!plain.isNull());
        QVERIFY(lines(plain, true).isEmpty());
        QVERIFY(lines(plain, false).isEmpty());
    }

    // A table nested in a cell is drawn in it with its own borders: three
    // lines across the right cell between the outer table's top and bottom.
    void nestedTableDrawsItsBorders()
    {
        const QByteArray b = "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
                             "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10 ";
        QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\froman\\fcharset204 "
                         "Times New Roman;}}\\fs24\r\n";
        rtf += "\\trowd\\trgaph108\\trleft0" + b + "\\cellx3600" + b +
               "\\cellx7200\\pard\\intbl Question\\cell\r\n";
        for (const char* row : {"\\pard\\intbl\\itap2 a\\nestcell b\\nestcell",
                                "\\pard\\intbl\\itap2 c\\nestcell d\\nestcell"})
            rtf += QByteArray(row) + "{\\*\\nesttableprops\\trowd\\trgaph108" + b + "\\cellx1800" +
                   b + "\\cellx3000\\nestrow}{\\nonesttables\\par}\r\n";
        rtf += "\\pard\\intbl after\\cell\\row\\pard After\\par}";
        const QImage page = printed(rtf, "nested");
        QVERIFY(!page.isNull());
        QCOMPARE(tenths(lines(page, true)), QList<int>({10, 4, 4, 4, 10}));
    }
};

QTEST_MAIN(TestTablePrint)
#include "TestTablePrint.moc"
