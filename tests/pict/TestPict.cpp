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

} // namespace

class TestPict : public QObject
{
    Q_OBJECT
private slots:
    void formulaPicturesDrawTheirText_data();
    void formulaPicturesDrawTheirText();
    void shapesAndLinesDraw();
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

void TestPict::opcodesAfterABitmapAreRead_data()
{
    QTest::addColumn<QByteArray>("bitmap");
    // Bitmaps are skipped, not drawn: the rectangle painted after one shows
    // that its length was worked out right.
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
