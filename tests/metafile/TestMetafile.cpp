/*
 * Tests Metafile::render, Metafile::naturalSize and the SymbolFonts mapping against two kinds of
 * input: stored sample pictures and small WMF files assembled record by record with WmfBuilder.
 * Where a test knows the geometry it checks single pixels; elsewhere it counts inked pixels or
 * reads the RenderLog, which tells the texts drawn, the records played, the shapes drawn and
 * whether playing stopped early. The later tests feed cut, overwritten, foreign and oversized
 * data, and expect a null image, a partial picture or an early stop. Qt Test runs each test once
 * for every row of its _data slot, if it has one.
 */
#include "richtext/metafile/Metafile.h"
#include "richtext/metafile/SymbolFonts.h"

#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <initializer_list>

using Metafile::Kind;

namespace {

// Reads a sample file whole. A missing one aborts the run, because QVERIFY in a helper would only
// leave the helper, and an empty array would give the cutting loop in damagedDataNeverCrashes
// nothing to cut.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(VARNOQ_TEST_DATA "/metafile/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// Pixels with ink: opaque enough and not white.
int inkIn(const QImage& image, const QRect& area)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int ink = 0;
    // Clipping keeps pixel() inside the image. An area that misses the image, or a null image,
    // gives an empty rectangle and so a count of 0.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // One dark channel is enough, so pure red (255, 0, 0) counts as ink, while pale
            // smoothing such as (210, 210, 210) and nearly transparent pixels do not.
            if (qAlpha(p) > 64 && (qRed(p) < 200 || qGreen(p) < 200 || qBlue(p) < 200))
                ++ink;
        }
    return ink;
}

int ink(const QImage& image)
{
    return inkIn(image, image.rect());
}

// Writes WMF records the way GDI stores them, for pictures whose every
// pixel the test knows.
class WmfBuilder
{
public:
    // Appends one record: a 32-bit size, the function number, the parameter words, then the tail.
    // The words must come in file order, which for most GDI calls is the reverse of the call's
    // arguments; the helpers below do that turning.
    WmfBuilder& record(quint16 function, std::initializer_list<qint16> words,
                       const QByteArray& tail = QByteArray())
    {
        // The size is counted in 16-bit words and includes itself (2) and the function number (1).
        // Text "abg" has one parameter word and a tail of 3 + 1 + 4 = 8 bytes, so the size is 3 +
        // 1 + 4 = 8 words. An odd tail is rounded up here and padded below, which keeps every
        // record on a word boundary.
        const quint32 size = 3 + quint32(words.size()) + quint32((tail.size() + 1) / 2);
        put32(size);
        put16(function);
        for (qint16 w : words)
            put16(quint16(w));
        m_records.append(tail);
        if (tail.size() % 2)
            m_records.append('\0');
        return *this;
    }
    // Sets the origin first and the extent second, each with y before x. A negative h makes the y
    // axis point up.
    WmfBuilder& window(qint16 x, qint16 y, qint16 w, qint16 h)
    {
        record(0x020B, {y, x});
        return record(0x020C, {h, w});
    }
    WmfBuilder& brush(QColor c)
    {
        // Objects are numbered from 0 in the order they are created, and nothing here deletes one,
        // so a pen made before a brush is 0 and the brush is 1. Callers pass these numbers to
        // select().
        ++m_objects;
        // Solid style, then the colour as two words: red in the low byte and green in the high
        // byte of the first, blue in the second. Qt::green gives 0xFF00, negative as qint16, but
        // put16 restores the same bits.
        return record(0x02FC, {0, qint16(c.red() | c.green() << 8), qint16(c.blue()), 0});
    }
    WmfBuilder& nullPen()
    {
        ++m_objects;
        // Pen style 5 draws no outline, so a rectangle colours only its own area and the pixel
        // checks meet no border.
        return record(0x02FA, {5, 0, 0, 0, 0});
    }
    // A negative height asks for a character height rather than a cell height, so -60 is expected
    // back as a pixel size of 60 when one window unit is one pixel. The face may take at most 32
    // bytes, as it is filled up with zeros to that fixed length.
    WmfBuilder& font(qint16 height, const QByteArray& face, quint8 charset)
    {
        ++m_objects;
        QByteArray tail(8, '\0'); // italic, underline, strike-out, charset, ...
        tail[3] = char(charset);
        tail.append(face);
        tail.append(QByteArray(32 - face.size(), '\0'));
        return record(0x02FB, {height, 0, 0, 0, 400}, tail);
    }
    WmfBuilder& select(qint16 index) { return record(0x012D, {index}); }
    WmfBuilder& rectangle(qint16 l, qint16 t, qint16 r, qint16 b)
    {
        return record(0x041B, {b, r, t, l});
    }
    WmfBuilder& textOut(qint16 x, qint16 y, const QByteArray& text)
    {
        // The string is padded before the position is added, since y and x must start on a word
        // boundary. A single "L" becomes 2 bytes of text and 4 of position, while the count word
        // still says 1.
        QByteArray tail = text;
        if (tail.size() % 2)
            tail.append('\0');
        tail.append(char(y & 0xFF))
            .append(char(y >> 8))
            .append(char(x & 0xFF))
            .append(char(x >> 8));
        return record(0x0521, {qint16(text.size())}, tail);
    }
    // Puts the headers and the end record around the collected records. It changes nothing in the
    // builder, so one drawing can be written both with and without the placeable header.
    QByteArray bytes(bool placeable = false, QRect box = QRect(), int perInch = 1440) const
    {
        QByteArray out;
        if (placeable) {
            append32(out, 0x9AC6CDD7u);
            append16(out, 0);
            // Right and bottom are computed from the width and height because QRect::right() is
            // one less than the edge: a box of 100 from 0 must be written as 0 to 100, not 0 to
            // 99.
            for (int v :
                 {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()})
                append16(out, quint16(v));
            append16(out, quint16(perInch));
            append32(out, 0);
            // The checksum is written as zero rather than computed, so the placeable row relies on
            // a reader that does not insist on it.
            append16(out, 0);
        }
        append16(out, 1);
        append16(out, 9);
        append16(out, 0x0300);
        // The file size is in words too: 18 bytes of this header, the records and 6 bytes of end
        // record, without the placeable header. The division is exact because each record has an
        // even length.
        append32(out, quint32((18 + m_records.size() + 6) / 2));
        append16(out, quint16(m_objects));
        append32(out, 0);
        append16(out, 0);
        out.append(m_records);
        append32(out, 3); // EOF
        append16(out, 0);
        return out;
    }

private:
    static void append16(QByteArray& b, quint16 v)
    {
        b.append(char(v & 0xFF)).append(char(v >> 8));
    }
    static void append32(QByteArray& b, quint32 v)
    {
        append16(b, quint16(v & 0xFFFF));
        append16(b, quint16(v >> 16));
    }
    void put16(quint16 v) { append16(m_records, v); }
    void put32(quint32 v) { append32(m_records, v); }

    // Records only, without headers or end record; those are made anew by bytes().
    QByteArray m_records;
    int m_objects = 0;
};

} // namespace

class TestMetafile : public QObject
{
    Q_OBJECT

private slots:
    void symbolFontsMapToUnicode_data();
    void symbolFontsMapToUnicode();
    void corpusPicturesShow_data();
    void corpusPicturesShow();
    void formulaInkAndCharacters();
    void wmfEmfCopyIsPreferred();
    void shapesLandWhereTheWindowSays_data();
    void shapesLandWhereTheWindowSays();
    void windowlessWmfUsesGivenOrDrawnBounds();
    void textIsDecodedByFont_data();
    void textIsDecodedByFont();
    void damagedDataNeverCrashes_data();
    void damagedDataNeverCrashes();
    void notMetafilesGiveNull_data();
    void notMetafilesGiveNull();
    void hostileRecordsHitLimits();
    void edgesCountTowardsTheBudget();
};

void TestMetafile::symbolFontsMapToUnicode_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("unicode");
    QTest::newRow("Symbol alpha") << "Symbol" << 0x61 << 0x03B1;
    // Lower case and a trailing space: the face name has to be recognised all the same.
    QTest::newRow("Symbol pi") << "symbol " << 0x70 << 0x03C0;
    QTest::newRow("Symbol Delta") << "Symbol" << 0x44 << 0x0394;
    QTest::newRow("Symbol phi is the loopy one") << "Symbol" << 0x6A << 0x03D5;
    QTest::newRow("Symbol minus") << "Symbol" << 0x2D << 0x2212;
    QTest::newRow("Symbol >=") << "Symbol" << 0xB3 << 0x2265;
    QTest::newRow("Symbol integral") << "Symbol" << 0xF2 << 0x222B;
    QTest::newRow("Symbol paren piece") << "Symbol" << 0xE6 << 0x239B;
    // Symbol characters may also come as 0xF000 plus the code, so 0xF0E5 must give the same sum
    // sign as 0xE5.
    QTest::newRow("Symbol private-use form") << "Symbol" << 0xF0E5 << 0x2211;
    QTest::newRow("Symbol digit stays") << "Symbol" << 0x35 << 0x35;
    QTest::newRow("MT Extra math ellipsis") << "MT Extra" << 0x4C << 0x22EF;
    QTest::newRow("MT Extra h-bar") << "MT Extra" << 0x68 << 0x210F;
    // A code that stands for a gap becomes an ordinary space, not the letter n that 0x6E would be
    // in a text font.
    QTest::newRow("MT Extra gap is blank") << "MT Extra" << 0x6E << 0x20;
    QTest::newRow("Times untouched") << "Times New Roman" << 0x61 << 0x61;
}

void TestMetafile::symbolFontsMapToUnicode()
{
    QFETCH(QString, face);
    QFETCH(int, code);
    QFETCH(int, unicode);
    const auto encoding = SymbolFonts::encodingOf(face);
    QCOMPARE(int(SymbolFonts::toUnicode(encoding, char16_t(code))), unicode);
}

void TestMetafile::corpusPicturesShow_data()
{
    QTest::addColumn<QString>("file");
    // Kind travels through the test table as an int, which needs no metatype of its own, and is
    // cast back where it is used.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QSize>("natural");
    QTest::newRow("formula, no placeable header")
        << "formula-sqrt.wmf" << int(Kind::Wmf) << QSize(800, 640);
    QTest::newRow("formula, Symbol pi") << "formula-pi.wmf" << int(Kind::Wmf) << QSize(10, 9);
    QTest::newRow("emf with icon") << "package-icon.emf" << int(Kind::Emf) << QSize(136, 89);
    QTest::newRow("wmf with emf copy") << "with-emf-copy.wmf" << int(Kind::Wmf) << QSize(524, 5);
    QTest::newRow("stretched bitmap") << "bitmap.wmf" << int(Kind::Wmf) << QSize(41, 28);
}

void TestMetafile::corpusPicturesShow()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    QFETCH(QSize, natural);
    const QByteArray data = fixture(file);
    QCOMPARE(Metafile::naturalSize(data, Kind(kind)), natural);

    Metafile::RenderLog log;
    const QImage img = Metafile::render(data, Kind(kind), QSize(120, 60), QRectF(), &log);
    QVERIFY(!img.isNull());
    // The requested size is met exactly, although 120x60 has other proportions than the natural
    // sizes in the table: the picture is stretched, not fitted.
    QCOMPARE(img.size(), QSize(120, 60));
    QVERIFY2(ink(img) > 20, qPrintable(QString::number(ink(img))));
    QCOMPARE(log.unsupported, 0);
    QVERIFY(!log.stoppedEarly);
    // The kind is a hint: the data says what it is.
    const Kind other = Kind(kind) == Kind::Wmf ? Kind::Emf : Kind::Wmf;
    QCOMPARE(Metafile::render(data, other, QSize(120, 60)), img);
}

void TestMetafile::formulaInkAndCharacters()
{
    // The radical's tick and stem sit in the left quarter, its bar runs along
    // the top over ρ and v, which fill the lower middle and right.
    Metafile::RenderLog log;
    // A quarter of the natural 800x640, so the proportions hold and the areas below can be read as
    // places in the formula.
    const QImage img = Metafile::render(fixture(QStringLiteral("formula-sqrt.wmf")), Kind::Wmf,
                                        QSize(200, 160), QRectF(), &log);
    QVERIFY(!img.isNull());
    QStringList texts;
    for (const auto& t : log.texts)
        texts << t.text;
    QVERIFY2(texts.contains(QStringLiteral("ρ")), qPrintable(texts.join(u'|')));
    QVERIFY(texts.contains(QStringLiteral("v")));
    QVERIFY(inkIn(img, QRect(0, 80, 50, 80)) > 100);   // radical
    QVERIFY(inkIn(img, QRect(80, 15, 100, 10)) > 100); // bar
    QVERIFY(inkIn(img, QRect(70, 60, 60, 80)) > 300);  // ρ
    QVERIFY(inkIn(img, QRect(130, 60, 45, 60)) > 200); // v
    QCOMPARE(inkIn(img, QRect(0, 0, 60, 30)), 0);      // empty corner

    const QImage pi = Metafile::render(fixture(QStringLiteral("formula-pi.wmf")), Kind::Wmf,
                                       QSize(40, 36), QRectF(), &log);
    // The log still held at least ρ and v from the first picture, so a single text here also shows
    // that render starts a passed log afresh.
    QCOMPARE(log.texts.size(), 1);
    QCOMPARE(log.texts.first().text, QStringLiteral("π"));
    QVERIFY(ink(pi) > 50);
}

void TestMetafile::wmfEmfCopyIsPreferred()
{
    // The WMF draws a single space; its EMF copy draws the actual picture.
    Metafile::RenderLog log;
    // Drawn at its natural size of 524x5. The ink can come only from the EMF copy, since a space
    // leaves none.
    const QImage img = Metafile::render(fixture(QStringLiteral("with-emf-copy.wmf")), Kind::Wmf,
                                        QSize(524, 5), QRectF(), &log);
    QVERIFY(ink(img) > 100);
    // Cut the EMF copy short: the WMF itself is played instead.
    QByteArray data = fixture(QStringLiteral("with-emf-copy.wmf"));
    const int at = data.indexOf("WMFC");
    QVERIFY(at > 0);
    data[at + 30] = char(0xFF); // RemainingBytes/size no longer add up
    data[at + 31] = char(0x7F);
    // Only a picture that is not null is asked for: the WMF's own single space has no ink to
    // count.
    QVERIFY(!Metafile::render(data, Kind::Wmf, QSize(524, 5)).isNull());
}

void TestMetafile::shapesLandWhereTheWindowSays_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QPoint>("red");
    QTest::addColumn<QPoint>("empty");
    // A red square on the left half of a 100x100 window, drawn into 200x200.
    WmfBuilder left;
    // The scale is 2, so the rectangle covers pixel columns 0 to 100: (50, 100) is window x 25,
    // inside it, and (150, 100) is window x 75, outside.
    left.window(0, 0, 100, 100)
        .nullPen()
        .brush(Qt::red)
        .select(0)
        .select(1)
        .rectangle(0, 0, 50, 100);
    QTest::newRow("window") << left.bytes() << QPoint(50, 100) << QPoint(150, 100);
    QTest::newRow("placeable") << left.bytes(true, QRect(0, 0, 100, 100)) << QPoint(50, 100)
                               << QPoint(150, 100);
    WmfBuilder shifted;
    // With the origin at -100, the rectangle from -50 to 0 lands at (-50 + 100) * 2 = 100 up to
    // 200, the right half.
    shifted.window(-100, 0, 100, 100)
        .nullPen()
        .brush(Qt::red)
        .select(0)
        .select(1)
        .rectangle(-50, 0, 0, 100);
    QTest::newRow("window origin") << shifted.bytes() << QPoint(150, 100) << QPoint(50, 100);
    WmfBuilder flipped;
    // Window y 100 is the top and y 0 the bottom, so the rectangle from 0 to 50 fills pixel rows
    // 100 to 200, the lower half. Ignoring the sign of the extent would move it out of place.
    flipped.window(0, 100, 100, -100)
        .nullPen()
        .brush(Qt::red)
        .select(0)
        .select(1)
        .rectangle(0, 0, 100, 50);
    QTest::newRow("y axis up") << flipped.bytes() << QPoint(100, 150) << QPoint(100, 50);
}

void TestMetafile::shapesLandWhereTheWindowSays()
{
    QFETCH(QByteArray, data);
    QFETCH(QPoint, red);
    QFETCH(QPoint, empty);
    const QImage img = Metafile::render(data, Kind::Wmf, QSize(200, 200));
    QVERIFY(!img.isNull());
    QCOMPARE(QColor(img.pixel(red)), QColor(Qt::red));
    // Alpha 0 rather than white: what the picture does not paint stays transparent.
    QCOMPARE(qAlpha(img.pixel(empty)), 0);
}

void TestMetafile::windowlessWmfUsesGivenOrDrawnBounds()
{
    WmfBuilder b;
    // No window record at all, so the renderer has to find the extent elsewhere. The drawn
    // rectangle is 100x200, which is both the natural size expected below and twice the 50x100
    // output.
    b.nullPen().brush(Qt::blue).select(0).select(1).rectangle(1000, 1000, 1100, 1200);
    const QByteArray data = b.bytes();
    // Without bounds, the drawing itself is the picture: all of it blue.
    QImage img = Metafile::render(data, Kind::Wmf, QSize(50, 100));
    QCOMPARE(QColor(img.pixel(25, 50)), QColor(Qt::blue));
    QCOMPARE(Metafile::naturalSize(data, Kind::Wmf), QSize(100, 200));
    // With the caller's bounds the rectangle fills the lower right quarter.
    img = Metafile::render(data, Kind::Wmf, QSize(100, 100), QRectF(900, 1000, 200, 200));
    // Bounds of 200 units on 100 pixels halve everything: x 1000 to 1100 becomes columns 50 to
    // 100, and y 1000 to 1200 becomes rows 0 to 100. So (75, 75) is inside and (25, 25) is to the
    // left.
    QCOMPARE(QColor(img.pixel(75, 75)), QColor(Qt::blue));
    QCOMPARE(qAlpha(img.pixel(25, 25)), 0);
}

void TestMetafile::textIsDecodedByFont_data()
{
    QTest::addColumn<QByteArray>("face");
    QTest::addColumn<int>("charset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("Symbol Greek") << QByteArray("Symbol") << 2 << QByteArray("abg")
                                  << QStringLiteral("αβγ");
    QTest::newRow("Symbol operators")
        << QByteArray("Symbol") << 2 << QByteArray("\xb9\xa3\xd6") << QStringLiteral("≠≤√");
    QTest::newRow("MT Extra") << QByteArray("MT Extra") << 2 << QByteArray("L")
                              << QStringLiteral("⋯");
    QTest::newRow("Cyrillic font")
        << QByteArray("Times New Roman") << 204 << QByteArray("\xc4\xe0") << QStringLiteral("Да");
    // Charset 1 names no code page. Byte 0xFF is я in Windows-1251 but ÿ in Windows-1252, so this
    // row tells the two apart.
    QTest::newRow("default charset is Russian")
        << QByteArray("Arial") << 1 << QByteArray("\xff") << QStringLiteral("я");
    QTest::newRow("Western") << QByteArray("Arial") << 0 << QByteArray("\xe9")
                             << QStringLiteral("é");
    QTest::newRow("Greek") << QByteArray("Arial") << 161 << QByteArray("\xe1")
                           << QStringLiteral("α");
}

void TestMetafile::textIsDecodedByFont()
{
    QFETCH(QByteArray, face);
    QFETCH(int, charset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    WmfBuilder b;
    // Window and output are both 400x100, so positions and sizes in the log can be compared with
    // the record's numbers directly.
    b.window(0, 0, 400, 100).font(-60, face, quint8(charset)).select(0).textOut(10, 10, bytes);
    Metafile::RenderLog log;
    const QImage img = Metafile::render(b.bytes(), Kind::Wmf, QSize(400, 100), QRectF(), &log);
    QCOMPARE(log.texts.size(), 1);
    QCOMPARE(log.texts.first().text, text);
    QCOMPARE(log.texts.first().pixelSize, 60.0);
    // Top-aligned at y = 10: the baseline is one ascent lower, and ink is there.
    QVERIFY(log.texts.first().origin.y() > 40 && log.texts.first().origin.y() < 70);
    QVERIFY(inkIn(img, QRect(10, 10, 200, 70)) > 100);
}

void TestMetafile::damagedDataNeverCrashes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("kind");
    for (const char* f :
         {"formula-sqrt.wmf", "package-icon.emf", "with-emf-copy.wmf", "bitmap.wmf"})
        QTest::newRow(f) << QString::fromLatin1(f)
                         << int(QByteArray(f).endsWith(".emf") ? Kind::Emf : Kind::Wmf);
}

void TestMetafile::damagedDataNeverCrashes()
{
    QFETCH(QString, file);
    QFETCH(int, kind);
    const QByteArray data = fixture(file);
    // Cut anywhere: a null image or a partial picture, never a crash.
    for (int len = 0; len < data.size(); len += 1 + len / 16) {
        // Lengths 0 to 16 are each tried, then the step grows to about a sixteenth of the length.
        // Headers are cut at every byte while large files still need few renderings.
        const QByteArray cut = data.left(len);
        Metafile::RenderLog log;
        const QImage img = Metafile::render(cut, Kind(kind), QSize(64, 32), QRectF(), &log);
        // A picture from cut data must have something behind it: at least one record played, or
        // the log saying that playing stopped early.
        if (!img.isNull())
            QVERIFY(log.stoppedEarly || log.records > 0);
        // The result is ignored; the call has only to return on damaged data.
        Metafile::naturalSize(cut, Kind(kind));
    }
    // Cut inside the header: nothing to show.
    QVERIFY(Metafile::render(data.left(10), Kind(kind), QSize(64, 32)).isNull());
    // Bytes overwritten at random (fixed seed, so a failure repeats).
    QRandomGenerator random(12345);
    for (int round = 0; round < 300; ++round) {
        QByteArray bad = data;
        // One to eight bytes change per round, few enough that many rounds get past the header
        // check and reach the record code.
        const int flips = 1 + int(random.bounded(8));
        for (int i = 0; i < flips; ++i)
            bad[int(random.bounded(quint32(bad.size())))] = char(random.bounded(256));
        const QImage img = Metafile::render(bad, Kind(kind), QSize(64, 32));
        QVERIFY(img.isNull() || img.size() == QSize(64, 32));
    }
}

void TestMetafile::notMetafilesGiveNull_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n0000000000000000000000", 30);
    QTest::newRow("text") << QByteArray("{\\rtf1 not a picture}");
    QByteArray garbage(4096, '\0');
    QRandomGenerator random(7);
    for (char& c : garbage)
        c = char(random.bounded(256));
    QTest::newRow("garbage") << garbage;
    // A WMF header with nothing after it.
    QTest::newRow("header only") << WmfBuilder().bytes().left(18);
}

void TestMetafile::notMetafilesGiveNull()
{
    QFETCH(QByteArray, data);
    QVERIFY(Metafile::render(data, Kind::Wmf, QSize(10, 10)).isNull());
    // The same data is tried under both kinds, because the kind is only a hint and neither reader
    // may take it.
    QVERIFY(Metafile::render(data, Kind::Emf, QSize(10, 10)).isNull());
}

void TestMetafile::hostileRecordsHitLimits()
{
    // Output size: capped, proportions kept.
    WmfBuilder small;
    small.window(0, 0, 10, 10).rectangle(0, 0, 5, 5);
    QImage img = Metafile::render(small.bytes(), Kind::Wmf, QSize(100000, 50000));
    QCOMPARE(img.size(), QSize(Metafile::maxImageSide, Metafile::maxImageSide / 2));

    // Painting budget: a million full-size fills stop early instead of
    // painting for minutes.
    WmfBuilder fills;
    fills.window(0, 0, 10, 10).brush(Qt::green).select(0);
    // Each rectangle covers the whole 2000x2000 output, 4 million pixels, so all 200000 of them
    // would paint 800 billion.
    for (int i = 0; i < 200000; ++i)
        fills.rectangle(0, 0, 10, 10);
    Metafile::RenderLog log;
    img = Metafile::render(fills.bytes(), Kind::Wmf, QSize(2000, 2000), QRectF(), &log);
    QVERIFY(!img.isNull());
    QVERIFY(log.stoppedEarly);
    QVERIFY(log.drawn < 200000);

    // Object indices far out of the table, a save stack deeper than allowed,
    // counts larger than the record: skipped, no crash.
    WmfBuilder odd;
    odd.window(0, 0, 10, 10);
    for (int i = 0; i < 5000; ++i)
        odd.record(0x001E, {}); // SaveDC
    // As an unsigned index -1 is 65535. The other two records delete object 32767 and restore a
    // state 32768 levels back.
    odd.select(-1).record(0x01F0, {32767}).record(0x0127, {-32768});
    odd.record(0x0324, {30000, 1, 1});    // polygon claims 30000 points
    odd.record(0x0538, {30000, 5});       // polypolygon, same
    odd.record(0x0A32, {0, 0, 30000, 6}); // ext text out, same
    // The first two words are the copy operation, low word first, then come the source and target
    // rectangles. The tail is as long as a bitmap info header, with every field, its own size
    // included, set to all ones.
    odd.record(0x0F43, {0x20, 0xCC, 0, 10, 10, 0, 0, 10, 10, 0, 0},
               QByteArray(40, '\xff')); // bad DIB
    QVERIFY(!Metafile::render(odd.bytes(), Kind::Wmf, QSize(20, 20)).isNull());

    // A record whose size points past the end stops playing; what came
    // before it is kept.
    QByteArray past = small.bytes();
    // Each window record has 3 + 2 words, 10 bytes, so the rectangle's size field starts at byte
    // 38. Setting its low word to 0xFFFF claims 65535 words, far more than the file holds.
    const int rectangleAt = 18 + 10 + 10; // header, SetWindowOrg, SetWindowExt
    past[rectangleAt] = char(0xFF);
    past[rectangleAt + 1] = char(0xFF);
    QVERIFY(!Metafile::render(past, Kind::Wmf, QSize(20, 20), QRectF(), &log).isNull());
    QVERIFY(log.stoppedEarly);
    // The two window records were played and counted; the broken rectangle was not.
    QCOMPARE(log.records, 2);
}

// A polygon zigzagging across the picture costs the rasterizer every pixel
// its edges run through, millions for a few thousand points in an area that
// costs nothing to fill: such polygons stop the picture, while one of the
// same points in a corner is drawn.
void TestMetafile::edgesCountTowardsTheBudget()
{
    // Builds a picture of one polygon whose points alternate between y 0 and the given height.
    // Since 37 and 1000 share no factor, x visits all 1000 columns before repeating, so the edges
    // spread over the full width. The point count is stored in a qint16 and must stay below 32768.
    const auto polygon = [](int points, qint16 height) {
        QByteArray tail;
        for (int i = 0; i < points; ++i) {
            const qint16 xy[2] = {qint16(i * 37 % 1000), qint16(i % 2 ? height : 0)};
            tail.append(reinterpret_cast<const char*>(xy), 4);
        }
        WmfBuilder wmf;
        wmf.window(0, 0, 1000, 1000).brush(Qt::green).select(0);
        wmf.record(0x0324, {qint16(points)}, tail);
        return wmf;
    };
    Metafile::RenderLog log;
    // Height 10 of 1000 is 6 pixels of the 600, so 200 edges cross few pixel rows and the polygon
    // is drawn.
    QImage img =
        Metafile::render(polygon(200, 10).bytes(), Kind::Wmf, QSize(600, 600), QRectF(), &log);
    QVERIFY(!log.stoppedEarly);
    QCOMPARE(log.drawn, 1);

    log = Metafile::RenderLog();
    // Now each edge spans about 600 pixel rows, and 7000 of them cross some 4.2 million.
    WmfBuilder zigzags = polygon(7000, 999);
    for (int i = 0; i < 3; ++i)
        zigzags.record(0x0324, {2, 0, 0, 999, 999});
    img = Metafile::render(zigzags.bytes(), Kind::Wmf, QSize(600, 600), QRectF(), &log);
    QVERIFY(!img.isNull());
    QVERIFY(log.stoppedEarly);
    // The three short polygons after the zigzag are cheap, so a count of 0 shows that the picture
    // stops there instead of skipping the costly one and going on.
    QCOMPARE(log.drawn, 0);
}

// Supplies main() with the application object that drawing text needs. The .moc include after it
// is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestMetafile)
#include "TestMetafile.moc"
