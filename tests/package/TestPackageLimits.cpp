#include "HandMadePackages.h"

#include "richtext/DocumentFile.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QtTest>

// What a hostile .docx or .odt can make us keep or write: each limit holds
// for files made to break it, and ordinary files are read as before.
class TestPackageLimits : public QObject
{
    Q_OBJECT

private slots:
    void deepTables_data();
    void deepTables();
    void longNames_data();
    void longNames();
    void partNamesDifferingInCase();
    void writtenPartsArePlainFiles();
};

namespace {

// How many tables deep the deepest cell is.
int tableDepth(const QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = qMax(deepest, (qobject_cast<QTextTable*>(child) ? 1 : 0) + tableDepth(child));
    return deepest;
}

// Each level a table of one cell holding "L<level>" and the next table;
// the last cell holds "дно".
QByteArray nestedTables(int levels, bool odt)
{
    QByteArray open, close;
    for (int i = 1; i <= levels; ++i) {
        const QByteArray label = "L" + QByteArray::number(i);
        if (odt) {
            open +=
                "<table:table><table:table-row><table:table-cell><text:p>" + label + "</text:p>";
            close.prepend("</table:table-cell></table:table-row></table:table>");
        } else {
            open += "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>" + label + "</w:t></w:r></w:p>";
            close.prepend("<w:p/></w:tc></w:tr></w:tbl>");
        }
    }
    const QByteArray bottom = odt ? QByteArray("<text:p>дно</text:p>")
                                  : QByteArray("<w:p><w:r><w:t>дно</w:t></w:r></w:p>");
    const QByteArray body = open + bottom + close;
    return HandMade::zip(odt ? HandMade::odt(HandMade::odtContent(body))
                             : HandMade::docx(HandMade::wordBody(body)));
}

} // namespace

void TestPackageLimits::deepTables_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("depth");
    const int max = DocumentBuilder::maxTableDepth;
    for (const char* name : {"a.docx", "a.odt"}) {
        QTest::newRow(qPrintable(QString("%1, 3 levels").arg(name))) << name << 3 << 3;
        QTest::newRow(qPrintable(QString("%1, 40 levels").arg(name))) << name << 40 << max;
    }
}

// Tables nested past the limit are read as their cells' paragraphs in the
// deepest table kept: nothing of their text is lost.
void TestPackageLimits::deepTables()
{
    QFETCH(QString, name);
    QFETCH(int, levels);
    QFETCH(int, depth);
    QTextDocument doc;
    DocumentFile::read(doc, nestedTables(levels, name.endsWith(".odt")), name);
    QCOMPARE(tableDepth(doc.rootFrame()), depth);
    const QStringList paragraphs = doc.toPlainText().split(u'\n');
    for (int i = 1; i <= levels; ++i)
        QVERIFY2(paragraphs.contains(QString("L%1").arg(i)), qPrintable(QString::number(i)));
    QVERIFY(paragraphs.contains("дно"));
}

void TestPackageLimits::longNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    // One megabyte of font name: the same in a hundred megabytes packs into
    // a hundred kilobytes.
    const QByteArray face = QByteArray("Огромный шрифт ").repeated(40000);
    QTest::newRow("docx run font")
        << "a.docx"
        << HandMade::zip(
               HandMade::docx(HandMade::wordBody("<w:p><w:r><w:rPr><w:rFonts w:ascii=\"" + face +
                                                 "\"/></w:rPr><w:t>слово</w:t></w:r></w:p>"
                                                 "<w:p><w:r><w:rPr><w:rFonts w:hAnsi=\"" +
                                                 face + "\"/></w:rPr><w:t>ещё</w:t></w:r></w:p>")));
    QTest::newRow("odt font face")
        << "a.odt"
        << HandMade::zip(HandMade::odt(HandMade::odtContent(
               "<text:p><text:span text:style-name=\"T1\">слово</text:span></text:p>"
               "<text:p><text:span text:style-name=\"T2\">ещё</text:span></text:p>",
               "<style:font-face style:name=\"F\" svg:font-family=\"'" + face + "'\"/>",
               "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
               "style:font-name=\"F\"/></style:style><style:style style:name=\"T2\" "
               "style:family=\"text\"><style:text-properties fo:font-family=\"" +
                   face + "\"/></style:style>")));
}

// A font name is cut at read, so no format of the document carries the
// whole of it, and saving in any format writes a small file.
void TestPackageLimits::longNames()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QVERIFY(bytes.size() < 64 * 1024);
    QTextDocument doc;
    DocumentFile::read(doc, bytes, name);
    for (const QString& word : {QString("слово"), QString("ещё")}) {
        QTextCursor at = doc.find(word);
        QVERIFY(!at.isNull());
        const QStringList families = at.charFormat().fontFamilies().toStringList();
        QCOMPARE(families.size(), 1);
        QVERIFY(families.first().size() <= XmlAttribute::maxShortValue);
        QVERIFY(families.first().startsWith("Огромный шрифт Огромный"));
    }
    for (const char* to : {"out.docx", "out.odt", "out.rtf"}) {
        const QByteArray saved = DocumentFile::encode(doc, to);
        QVERIFY2(saved.size() < 64 * 1024, to);
        QTextDocument again;
        DocumentFile::read(again, saved, to);
        QCOMPARE(again.toPlainText(), doc.toPlainText());
    }
}

// Part names are one name whatever their case: two such parts are refused
// rather than one of them read.
void TestPackageLimits::partNamesDifferingInCase()
{
    HandMade::Parts parts = HandMade::docx(HandMade::wordBody("<w:p/>"));
    parts.append(
        {"Word/Document.xml", HandMade::wordBody("<w:p><w:r><w:t>другой</w:t></w:r></w:p>")});
    QTextDocument doc;
    try {
        DocumentFile::read(doc, HandMade::zip(parts), "/tmp/a.docx");
        QFAIL("read");
    } catch (const PackageError& e) {
        QVERIFY2(e.message().contains("две части с одним именем: «word/document.xml» и "
                                      "«Word/Document.xml»"),
                 qPrintable(e.message()));
    }
}

// The archive's central directory: each part's host system (the high byte
// of "version made by") and the file mode in its external attributes.
QList<QPair<int, quint32>> madeByAndMode(const QByteArray& zip)
{
    const auto u16 = [&](qsizetype at) {
        return int(uchar(zip[at])) | int(uchar(zip[at + 1])) << 8;
    };
    const auto u32 = [&](qsizetype at) { return quint32(u16(at)) | quint32(u16(at + 2)) << 16; };
    const qsizetype end = zip.lastIndexOf("PK\x05\x06");
    QList<QPair<int, quint32>> out;
    if (end < 0)
        return out;
    qsizetype at = qsizetype(u32(end + 16));
    for (int i = u16(end + 10); i > 0; --i) {
        if (zip.mid(at, 4) != "PK\x01\x02")
            return {};
        out.append({u16(at + 4) >> 8, u32(at + 38) >> 16});
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return out;
}

// Unpacked with any unzip, the parts we write are files their owner can
// read and write and others read: new parts and parts copied from an archive
// made on a system without modes alike.
void TestPackageLimits::writtenPartsArePlainFiles()
{
    QTextDocument doc;
    DocumentFile::read(doc, "{\\rtf1\\ansi Вопрос\\par}", "q.rtf");
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/package/questions.odt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument edited;
    DocumentFile::read(edited, file.readAll(), "questions.odt");
    QTextCursor(&edited).insertText("Правка. ");
    const QList<QByteArray> packages = {DocumentFile::encode(doc, "a.docx"),
                                        DocumentFile::encode(doc, "a.odt"),
                                        DocumentFile::encode(edited, "questions.odt")};
    for (const QByteArray& package : packages) {
        const auto parts = madeByAndMode(package);
        QVERIFY(parts.size() >= 2);
        for (const auto& [madeBy, mode] : parts) {
            QCOMPARE(madeBy, 3);
            QCOMPARE(mode, quint32(0100644));
        }
    }
}

QTEST_MAIN(TestPackageLimits)
#include "TestPackageLimits.moc"
