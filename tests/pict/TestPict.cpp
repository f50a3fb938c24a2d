#include "richtext/pict/Pict.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtTest>

namespace {

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(VARNOQ_TEST_DATA "/pict/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Pixels with ink: opaque enough and not white.
int ink(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int count = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) > 64 && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200))
                ++count;
        }
    return count;
}

// The frame and version of a version 2 picture, then the given opcodes.
QByteArray v2Picture(const QByteArray& opcodes)
{
    const QByteArray data = QByteArray::fromHex("0000"
                                                "0000000000200040"
                                                "001102ff"
                                                "0c00"
                                                "ffffffff00000000000000000040000000200000"
                                                "00000000");
    return data + opcodes;
}

QByteArray be16(int v)
{
    QByteArray b(2, '\0');
    b[0] = char(v >> 8);
    b[1] = char(v);
    return b;
}

QByteArray be32(quint32 v)
{
    return be16(int(v >> 16)) + be16(int(v & 0xffff));
}

QByteArray rect(int top, int left, int bottom, int right)
{
    return be16(top) + be16(left) + be16(bottom) + be16(right);
}

// A pixel map's fields after its row bytes and bounds.
QByteArray pixMapFields(int packType, int pixelSize, int cmpCount, int cmpSize)
{
    return be16(0) + be16(packType) + be32(0) + be32(0x480000) + be32(0x480000) +
           be16(pixelSize > 8 ? 16 : 0) + be16(pixelSize) + be16(cmpCount) + be16(cmpSize) +
           be32(0) + be32(0) + be32(0);
}

// A colour table from (value, 0xRRGGBB) pairs.
QByteArray colourTable(const QList<QPair<int, QRgb>>& entries, bool device = false)
{
    QByteArray t = be32(0) + be16(device ? 0x8000 : 0) + be16(int(entries.size()) - 1);
    for (const auto& [value, rgb] : entries)
        t += be16(value) + be16(qRed(rgb) * 257) + be16(qGreen(rgb) * 257) + be16(qBlue(rgb) * 257);
    return t;
}

// PackBits over items of one or two bytes: runs of two or more repeated,
// the rest literal.
QByteArray packBits(const QByteArray& row, int item)
{
    const int n = int(row.size()) / item;
    const auto at = [&](int i) { return row.mid(i * item, item); };
    QByteArray out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && at(i + run) == at(i))
            ++run;
        if (run >= 2) {
            out += char(257 - run);
            out += at(i);
            i += run;
            continue;
        }
        const int start = i;
        while (i < n && i - start < 128 && !(i + 1 < n && at(i) == at(i + 1)))
            ++i;
        out += char(i - start - 1);
        out += row.mid(start * item, (i - start) * item);
    }
    return out;
}

// Packed rows, each after its byte count: two bytes when rows are wider
// than 250 bytes.
QByteArray packedRows(const QList<QByteArray>& rows, int rowBytes, int item = 1)
{
    QByteArray out;
    for (const QByteArray& row : rows) {
        const QByteArray packed = packBits(row, item);
        out += rowBytes > 250 ? be16(int(packed.size())) : QByteArray(1, char(packed.size()));
        out += packed;
    }
    return out;
}

QByteArray bytesOf(int count, int value)
{
    return QByteArray(count, char(value));
}

} // namespace

class TestPict : public QObject
{
    Q_OBJECT
private slots:
    void formulaPicturesDrawTheirText_data();
    void formulaPicturesDrawTheirText();
    void shapesAndLinesDraw();
    void shapesFarBeyondTheImage();
    void largeTextSqueezedFlat();
    void bitmapsDraw_data();
    void bitmapsDraw();
    void opcodesAfterABitmapAreRead_data();
    void opcodesAfterABitmapAreRead();
    void damagedDataGivesNull();
    void outputSizeIsCapped();
};

void TestPict::formulaPicturesDrawTheirText_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QString>("text");
    QTest::newRow("version 1") << QStringLiteral("equation-v1.pict") << QSize(63, 16)
                               << QStringLiteral("\u2207 B = 0");
    QTest::newRow("version 2, high resolution")
        << QStringLiteral("twoEqn-v2.pict") << QSize(40, 27) << QStringLiteral("{ } E \u2212");
}

void TestPict::formulaPicturesDrawTheirText()
{
    QFETCH(QString, file);
    QFETCH(QSize, natural);
    QFETCH(QString, text);
    const QByteArray data = fixture(file);
    QCOMPARE(Pict::naturalSize(data), natural);
    QString drawn;
    const QImage image = Pict::render(data, natural * 2, &drawn);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), natural * 2);
    QVERIFY(ink(image) > 20);
    for (const QString& part : text.split(QLatin1Char(' ')))
        QVERIFY2(drawn.contains(part), qPrintable(drawn));
}

void TestPict::shapesAndLinesDraw()
{
    // Pen 2x2, a line, a painted rectangle, a framed oval, end.
    const QByteArray ops = QByteArray::fromHex("000700020002"
                                               "0020000200020002003e"
                                               "0031001000040018000c"
                                               "0050000000300020003f"
                                               "00ff");
    const QImage image = Pict::render(v2Picture(ops), QSize(64, 32));
    QVERIFY(!image.isNull());
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qAlpha(img.pixel(30, 2)), 255); // the line
    QCOMPARE(qAlpha(img.pixel(6, 20)), 255); // inside the painted rectangle
    QCOMPARE(qAlpha(img.pixel(56, 24)), 0);  // inside the oval's frame
    QVERIFY(qAlpha(img.pixel(55, 31)) > 0);  // its bottom edge
}

void TestPict::shapesFarBeyondTheImage()
{
    // Shapes reaching tens of thousands of pixels past the image are cut to
    // it before they are filled; what shows must not change. A triangle whose
    // long side crosses the image, and a ring (filled even-odd) whose hole
    // is the image's top-left corner.
    const QByteArray triangle = QByteArray::fromHex("0074") + be16(22) +
                                rect(-30000, -30000, 30000, 30000) + be16(-30000) + be16(-30000) +
                                be16(30000) + be16(30000) + be16(30000) + be16(-30000) +
                                QByteArray::fromHex("00ff");
    QImage image = Pict::render(v2Picture(triangle), QSize(64, 32));
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(5, 20)), 255);
    QCOMPARE(qAlpha(image.pixel(40, 10)), 0);

    const QByteArray ring = QByteArray::fromHex("0007") + be16(29990) + be16(29990) +
                            QByteArray::fromHex("0030") + rect(-30000, -30000, 30000, 30000) +
                            QByteArray::fromHex("00ff");
    image = Pict::render(v2Picture(ring), QSize(64, 32));
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(5, 5)), 0);
    QCOMPARE(qAlpha(image.pixel(20, 20)), 255);
    QCOMPARE(qAlpha(image.pixel(60, 30)), 255);
}

void TestPict::largeTextSqueezedFlat()
{
    // A frame 10000 units high drawn 10 pixels high: 1000-unit glyphs come
    // out a thousand pixels wide and one high, which the glyph cache cannot
    // render (it crashed).
    const QByteArray ops = QByteArray::fromHex("000d03e8") + QByteArray::fromHex("0028") +
                           be16(5000) + be16(0) + QByteArray("\x05WWWWW", 6) +
                           QByteArray::fromHex("00ff");
    QByteArray picture = v2Picture(ops);
    picture.replace(2, 8, rect(0, 0, 10000, 64));
    QString drawn;
    const QImage image = Pict::render(picture, QSize(64, 10), &drawn);
    QVERIFY(!image.isNull());
    QCOMPARE(drawn, QStringLiteral("WWWWW"));
}

void TestPict::bitmapsDraw_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QList<QPoint>>("points");
    QTest::addColumn<QList<QColor>>("colours");
    // Frame 64 x 32, drawn 1:1.
    const QRgb red = qRgb(255, 0, 0);
    const QRgb blue = qRgb(0, 0, 255);
    const QColor none = Qt::transparent;

    // The table lists value 1 first: pixels look colours up by value.
    const QByteArray twoColours = colourTable({{1, blue}, {0, red}});
    QTest::newRow("8-bit indexed, packed, scaled up")
        << QByteArray("\x00\x98", 2) + be16(0x8000 | 16) + rect(0, 0, 4, 16) +
               pixMapFields(0, 8, 1, 8) + twoColours + rect(0, 0, 4, 16) + rect(0, 0, 8, 32) +
               be16(0) + packedRows(QList<QByteArray>(4, bytesOf(8, 0) + bytesOf(8, 1)), 16)
        << QList<QPoint>{{4, 4}, {20, 4}, {30, 7}, {40, 4}} << QList<QColor>{red, blue, blue, none};

    QTest::newRow("8-bit indexed, rows over 250 bytes, scaled down")
        << QByteArray("\x00\x98", 2) + be16(0x8000 | 252) + rect(0, 0, 2, 252) +
               pixMapFields(0, 8, 1, 8) + twoColours + rect(0, 0, 2, 252) + rect(0, 0, 8, 63) +
               be16(0) + packedRows(QList<QByteArray>(2, bytesOf(126, 0) + bytesOf(126, 1)), 252)
        << QList<QPoint>{{10, 4}, {50, 4}} << QList<QColor>{red, blue};

    // A device table: colours by position, value fields unset. Two pixels
    // a byte, high nibble first; the region's box cuts the right half off.
    QTest::newRow("4-bit indexed, unpacked, clipped to its region")
        << QByteArray("\x00\x99", 2) + be16(0x8000 | 2) + rect(0, 0, 2, 4) +
               pixMapFields(0, 4, 1, 4) +
               colourTable({{0, qRgb(0, 255, 0)}, {0, qRgb(255, 0, 255)}}, true) +
               rect(0, 0, 2, 4) + rect(16, 0, 24, 16) + be16(0) + be16(10) + rect(16, 0, 24, 8) +
               QByteArray::fromHex("0110"
                                   "0110")
        << QList<QPoint>{{2, 20}, {6, 20}, {10, 20}, {14, 20}}
        << QList<QColor>{QColor(0, 255, 0), QColor(255, 0, 255), none, none};

    // Three bytes of rows: the opcode after them starts on a pad byte.
    QTest::newRow("1-bit bitmap, odd length")
        << QByteArray("\x00\x90", 2) + be16(1) + rect(0, 0, 3, 8) + rect(0, 0, 3, 8) +
               rect(20, 0, 32, 32) + be16(0) + QByteArray::fromHex("f0f0f0")
        << QList<QPoint>{{8, 24}, {24, 24}, {8, 10}} << QList<QColor>{Qt::black, Qt::white, none};

    // Planes: the reds of a row, then the greens, then the blues.
    QTest::newRow("32-bit direct, component planes")
        << QByteArray("\x00\x9a", 2) + be32(0xff) + be16(0x8000 | 32) + rect(0, 0, 2, 8) +
               pixMapFields(4, 32, 3, 8) + rect(0, 0, 2, 8) + rect(16, 32, 20, 48) + be16(0) +
               packedRows(QList<QByteArray>(2, bytesOf(4, 0xff) + bytesOf(4, 0) + bytesOf(8, 0x80) +
                                                   bytesOf(4, 0) + bytesOf(4, 0xff)),
                          32)
        << QList<QPoint>{{36, 18}, {44, 18}}
        << QList<QColor>{QColor(255, 128, 0), QColor(0, 128, 255)};

    // Unpacked 32-bit pixels lead with a pad byte.
    QTest::newRow("32-bit direct, unpacked")
        << QByteArray("\x00\x9a", 2) + be32(0xff) + be16(0x8000 | 8) + rect(0, 0, 1, 2) +
               pixMapFields(1, 32, 3, 8) + rect(0, 0, 1, 2) + rect(0, 0, 4, 8) + be16(0) +
               QByteArray::fromHex("7fff0000"
                                   "7f0000ff")
        << QList<QPoint>{{2, 2}, {6, 2}} << QList<QColor>{QColor(red), QColor(blue)};

    // Only the right (green) half of the source is copied.
    const QByteArray redGreen = QByteArray::fromHex("7c007c0003e003e0");
    QTest::newRow("16-bit direct, packed pixels, part of the source")
        << QByteArray("\x00\x9a", 2) + be32(0xff) + be16(0x8000 | 8) + rect(0, 0, 2, 4) +
               pixMapFields(3, 16, 3, 5) + rect(0, 2, 2, 4) + rect(0, 40, 8, 56) + be16(0) +
               packedRows({redGreen, redGreen}, 8, 2)
        << QList<QPoint>{{42, 2}, {54, 6}} << QList<QColor>{QColor(0, 255, 0), QColor(0, 255, 0)};

    // 8192 x 4096 is over the pixel cap: read past, not drawn.
    QTest::newRow("too many pixels")
        << QByteArray("\x00\x98", 2) + be16(1024) + rect(0, 0, 4096, 8192) +
               rect(0, 0, 4096, 8192) + rect(0, 0, 32, 64) + be16(0) + QByteArray(4096 * 2, '\0')
        << QList<QPoint>{{8, 8}} << QList<QColor>{none};
}

void TestPict::bitmapsDraw()
{
    QFETCH(QByteArray, bitmap);
    QFETCH(QList<QPoint>, points);
    QFETCH(QList<QColor>, colours);
    // A painted corner after the bitmap shows that its end was found, pad
    // byte included.
    QByteArray ops = bitmap;
    if (ops.size() % 2)
        ops += '\0';
    ops += QByteArray::fromHex("0031") + rect(28, 60, 32, 64) + QByteArray::fromHex("00ff");
    const QByteArray picture = v2Picture(ops);
    const QImage image =
        Pict::render(picture, QSize(64, 32)).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!image.isNull());
    QCOMPARE(image.pixelColor(62, 30), QColor(Qt::black));
    for (int i = 0; i < points.size(); ++i)
        QVERIFY2(image.pixelColor(points[i]) == colours[i],
                 qPrintable(QStringLiteral("(%1, %2): %3")
                                .arg(points[i].x())
                                .arg(points[i].y())
                                .arg(image.pixelColor(points[i]).name(QColor::HexArgb))));

    // Cut short anywhere: nothing, and no read past the end.
    for (int n = 40; n < picture.size() - 2; n += 5)
        QVERIFY2(Pict::render(picture.left(n), QSize(64, 32)).isNull(),
                 qPrintable(QString::number(n)));
}

void TestPict::opcodesAfterABitmapAreRead_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    // The rectangle painted after the bitmap shows that its length was
    // worked out right.
    QTest::newRow("narrow rows, unpacked") << QByteArray::fromHex("0098"
                                                                  "0002"
                                                                  "0000000000020010"
                                                                  "0000000000020010"
                                                                  "0000000000020010"
                                                                  "0000"
                                                                  "ffffffff");
    QTest::newRow("pixel map, packed rows, colour table")
        << QByteArray::fromHex("0098"
                               "8008"
                               "0000000000020008"
                               "000000000000000000480000004800000000000800010008"
                               "000000000000000000000000"
                               "0000000000000001"
                               "0000ffffffffffff"
                               "0001000000000000"
                               "0000000000020008"
                               "0000000000020008"
                               "0000"
                               "02aabb"
                               "02ccdd");
}

void TestPict::opcodesAfterABitmapAreRead()
{
    QFETCH(QByteArray, bitmap);
    const QByteArray paint = QByteArray::fromHex("0031001000040018000c00ff");
    const QImage image = Pict::render(v2Picture(bitmap + paint), QSize(64, 32));
    QVERIFY(!image.isNull());
    QCOMPARE(qAlpha(image.pixel(6, 20)), 255);
}

void TestPict::damagedDataGivesNull()
{
    const QByteArray v1 = fixture(QStringLiteral("equation-v1.pict"));
    const QByteArray v2 = fixture(QStringLiteral("twoEqn-v2.pict"));
    // Cut anywhere before the end opcode.
    for (const QByteArray& data : {v1, v2})
        for (int n = 0; n < data.size() - 2; n += 7)
            QVERIFY2(Pict::render(data.left(n), QSize(80, 40)).isNull(),
                     qPrintable(QString::number(n)));

    // Garbage alone, and garbage after a valid header: no crash, and nothing
    // at all without a header.
    QRandomGenerator random(20261215);
    for (int round = 0; round < 300; ++round) {
        QByteArray noise(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char& c : noise)
            c = char(random.bounded(256));
        QByteArray bad = noise;
        if (bad.size() > 10)
            bad[10] = 0x7f; // never a version opcode
        QVERIFY(Pict::render(bad, QSize(40, 40)).isNull());
        Pict::render(v2Picture(noise), QSize(40, 40));
        Pict::render(v1.left(40) + noise, QSize(40, 40));
    }
    // A region or polygon whose size word is shorter than its own header.
    QVERIFY(Pict::render(v2Picture(QByteArray::fromHex("00010004")), QSize(8, 8)).isNull());
    QVERIFY(Pict::render(v2Picture(QByteArray::fromHex("00700002")), QSize(8, 8)).isNull());
}

void TestPict::outputSizeIsCapped()
{
    const QByteArray ops = QByteArray::fromHex("0031000000000020004000ff");
    const QImage image = Pict::render(v2Picture(ops), QSize(100000, 50000));
    QCOMPARE(image.size(), QSize(4096, 2048));
    // A frame with no area is no picture.
    QVERIFY(Pict::render(QByteArray::fromHex("0000000000000000004000111102ff0c00") +
                             QByteArray(24, 0) + QByteArray::fromHex("00ff"),
                         QSize(8, 8))
                .isNull());
}

QTEST_MAIN(TestPict)
#include "TestPict.moc"
