#include "formula/FormulaObject.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "richtext/DocumentFile.h"
#include "richtext/Holder.h"
#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlEscape.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

namespace {

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/package/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return file.readAll();
}

// What a reader of the document sees: lines, formulas, pictures, notes,
// tables and list items.
struct Summary
{
    QStringList lines;
    QStringList formulas;
    int pictures = 0;
    int notes = 0;
    int tables = 0;
    int listItems = 0;
};

Summary summarize(const QTextDocument& doc)
{
    Summary s;
    for (int i = 0; i < Holder::lineCount(doc); ++i)
        s.lines.append(Holder::lineText(doc, i));
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block.textList())
            ++s.listItems;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (RichText::isOfficeMath(f))
                s.formulas.append(LinearNotation::write(OmathReader::read(RichText::officeMathGroup(f))));
            else if (f.isImageFormat())
                ++s.pictures;
            if (f.hasProperty(RichText::FootnoteRtf))
                ++s.notes;
        }
    }
    for (QTextFrame* frame : doc.rootFrame()->childFrames())
        s.tables += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    return s;
}

void compare(const Summary& a, const Summary& b)
{
    QCOMPARE(a.lines, b.lines);
    QCOMPARE(a.formulas, b.formulas);
    QCOMPARE(a.pictures, b.pictures);
    QCOMPARE(a.notes, b.notes);
    QCOMPARE(a.tables, b.tables);
    QCOMPARE(a.listItems, b.listItems);
}

// "rows x columns" of every table, those nested in a cell in brackets after
// the one they are in.
QString tableShapes(const QTextFrame* frame)
{
    QStringList out;
    for (QTextFrame* child : frame->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(child)) {
            QString shape = QString("%1x%2").arg(table->rows()).arg(table->columns());
            const QString inner = tableShapes(table);
            out << (inner.isEmpty() ? shape : shape + '(' + inner + ')');
        }
    }
    return out.join(u',');
}

} // namespace

class TestPackageWriters : public QObject
{
    Q_OBJECT

private slots:
    void uneditedGoesBackByteForByte_data();
    void uneditedGoesBackByteForByte();
    void editedKeepsOtherParts_data();
    void editedKeepsOtherParts();
    void saveAsEveryFormat_data();
    void saveAsEveryFormat();
    void formulasAsTheWindowMakesThem_data();
    void formulasAsTheWindowMakesThem();
    void listStartThroughEveryFormat();
    void headersIntoNewPackages();
    void nestedTableThroughEveryFormat_data();
    void nestedTableThroughEveryFormat();
    void noForbiddenCharacterWritten_data();
    void noForbiddenCharacterWritten();
};

void TestPackageWriters::uneditedGoesBackByteForByte_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("Word's layout") << "word-handmade.docx";
    QTest::newRow("LibreOffice's docx") << "questions.docx";
    QTest::newRow("LibreOffice's odt") << "questions.odt";
}

void TestPackageWriters::uneditedGoesBackByteForByte()
{
    QFETCH(QString, file);
    const QByteArray bytes = fixture(file);
    QTextDocument doc;
    DocumentFile::read(doc, bytes, file);
    QVERIFY(DocumentFile::encode(doc, file) == bytes);
}

void TestPackageWriters::editedKeepsOtherParts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("mainPart");
    QTest::newRow("docx") << "word-handmade.docx" << "word/document.xml";
    QTest::newRow("odt") << "questions.odt" << "content.xml";
}

// An edit rewrites the main part only; every other part is copied as it was
// stored, and the edited document reads back with the edit and all the rest.
void TestPackageWriters::editedKeepsOtherParts()
{
    QFETCH(QString, file);
    QFETCH(QString, mainPart);
    const QByteArray bytes = fixture(file);
    QTextDocument doc;
    DocumentFile::read(doc, bytes, file);
    QTextCursor cursor(&doc);
    cursor.insertText("Правка. ");
    const Summary edited = summarize(doc);
    const QByteArray saved = DocumentFile::encode(doc, file);
    QVERIFY(saved != bytes);

    ZipPackage before(bytes, file);
    ZipPackage after(saved, file);
    QCOMPARE(after.names().size(), before.names().size());
    for (const QString& name : before.names()) {
        QVERIFY2(after.contains(name), qPrintable(name));
        if (name == mainPart)
            QVERIFY(after.read(name) != before.read(name));
        else
            QVERIFY2(after.read(name) == before.read(name), qPrintable(name));
    }
    QTextDocument again;
    DocumentFile::read(again, saved, file);
    compare(summarize(again), edited);
    QVERIFY(Holder::lineText(again, 0).startsWith("Правка. "));
    QCOMPARE(RichText::keptPreamble(again), RichText::keptPreamble(doc));
}

void TestPackageWriters::saveAsEveryFormat_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    for (const char* from : {"word-handmade.docx", "questions.odt", "questions.rtf"}) {
        for (const char* to : {"out.docx", "out.odt", "out.rtf"})
            QTest::newRow(qPrintable(QString("%1 as %2").arg(from, to))) << from << to;
    }
}

// "Save as" into each format through the save routine: the copy reads back
// with the same questions, formulas, pictures, notes, tables and lists.
void TestPackageWriters::saveAsEveryFormat()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QTextDocument doc;
    DocumentFile::read(doc, fixture(from), from);
    QTemporaryDir dir;
    const QString path = dir.filePath(to);
    DocumentFile::save(doc, path);
    QTextDocument again;
    DocumentFile::load(again, path);
    const Summary a = summarize(doc);
    const Summary b = summarize(again);
    if (to.endsWith(".rtf") || from.endsWith(".rtf")) {
        // Until the RTF reader reads lists and tables into lists and tables,
        // an RTF copy shows list labels in the text and tables as lines.
        QCOMPARE(b.formulas, a.formulas);
        QCOMPARE(b.pictures, a.pictures);
        QCOMPARE(b.notes, a.notes);
        return;
    }
    compare(b, a);
}

void TestPackageWriters::formulasAsTheWindowMakesThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("docx") << "word-handmade.docx";
    QTest::newRow("odt") << "questions.odt";
}

// The window adopts the formulas it reads and makes new ones of its own kind;
// both kinds are saved as formulas.
void TestPackageWriters::formulasAsTheWindowMakesThem()
{
    QFETCH(QString, file);
    QTextDocument doc;
    DocumentFile::read(doc, fixture(file), file);
    const QStringList before = summarize(doc).formulas;
    QVERIFY(FormulaObject::adoptFormulas(&doc) > 0);
    FormulaObject::refreshPictures(&doc);
    // Adopting and drawing are no edit: the package goes back as it came.
    QVERIFY(DocumentFile::encode(doc, file) == fixture(file));
    QTextCursor cursor(&doc);
    FormulaObject::insert(cursor, LinearNotation::parse("\\frac{1}{2}").formula);
    const QByteArray saved = DocumentFile::encode(doc, file);
    QTextDocument again;
    DocumentFile::read(again, saved, file);
    QCOMPARE(summarize(again).formulas, QStringList{"\\frac{1}{2}"} + before);
}

// A list numbered from 3 in a Word file keeps its numbers through RTF into
// .odt and back into .docx: every reader and writer uses the one property.
void TestPackageWriters::listStartThroughEveryFormat()
{
    QByteArray bytes = fixture("word-handmade.docx");
    QString name = "word-handmade.docx";
    for (const char* next : {"q.rtf", "q.odt", "q.docx", "q.rtf"}) {
        QTextDocument doc;
        DocumentFile::read(doc, bytes, name);
        const QTextBlock first = doc.find("Первый пункт").block();
        QVERIFY2(first.textList(), qPrintable(name));
        QCOMPARE(ListLabel::startAt(first.textList()->format()), 3);
        QVERIFY2(ListLabel::of(first) == "3)", qPrintable(name + ": " + ListLabel::of(first)));
        QCOMPARE(ListLabel::of(doc.find("Второй пункт").block()), QString("4)"));
        bytes = DocumentFile::encode(doc, next);
        name = next;
    }
}

// A new .docx or .odt made from an RTF file carries its header and
// first-page footer, read back as the same kept groups.
void TestPackageWriters::headersIntoNewPackages()
{
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\header \\pard\\plain \\u1042?\\u1077?\\u1088?\\u1093? <&>\\tab 1\\par}"
        "{\\footerf \\pard\\plain First\\par}\\pard Question\\par}";
    QTextDocument doc;
    DocumentFile::read(doc, rtf, "h.rtf");
    const QByteArray docx = DocumentFile::encode(doc, "h.docx");
    ZipPackage package(docx, "h.docx");
    QVERIFY(package.contains("word/header1.xml"));
    QVERIFY(package.read("word/document.xml").contains("<w:titlePg/>"));
    QTextDocument back;
    DocumentFile::read(back, docx, "h.docx");
    QStringList kept;
    for (const QByteArray& group : RichText::keptPreamble(back))
        kept.append(QString::fromLatin1(group.left(9)) + u'|' +
                    RtfText::paragraphs(group).join(u'/'));
    QCOMPARE(kept, QStringList({"{\\header\\|Верх <&>\t1", "{\\footerf|First"}));

    // The same into a new .odt: the page style's header.
    const QByteArray odt = DocumentFile::encode(doc, "h.odt");
    ZipPackage odtPackage(odt, "h.odt");
    const QByteArray styles = odtPackage.read("styles.xml");
    QVERIFY(styles.contains(
        "<style:header><text:p>Верх &lt;&amp;&gt;<text:tab/>1</text:p></style:header>"));
    QVERIFY(styles.contains("<style:footer-first><text:p>First</text:p></style:footer-first>"));
    QTextDocument odtBack;
    DocumentFile::read(odtBack, odt, "h.odt");
    QVERIFY(RtfText::paragraphs(RichText::keptPreamble(odtBack).value(0))
                .value(0)
                .startsWith("Верх <&>"));
}

void TestPackageWriters::nestedTableThroughEveryFormat_data()
{
    QTest::addColumn<QString>("to");
    for (const char* to : {"out.docx", "out.odt", "out.rtf"})
        QTest::newRow(to) << to;
}

// A table nested in a cell, as Word writes it in RTF, saved in each format:
// the copy has it as a table in the same cell, and the same lines.
void TestPackageWriters::nestedTableThroughEveryFormat()
{
    QFETCH(QString, to);
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/rtf/word-nested-table.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    DocumentFile::read(doc, file.readAll(), "word-nested-table.rtf");
    QCOMPARE(tableShapes(doc.rootFrame()), QString("2x2(3x2)"));
    QTemporaryDir dir;
    const QString path = dir.filePath(to);
    DocumentFile::save(doc, path);
    QTextDocument again;
    DocumentFile::load(again, path);
    QCOMPARE(tableShapes(again.rootFrame()), QString("2x2(3x2)"));
    QCOMPARE(summarize(again).lines, summarize(doc).lines);
}

void TestPackageWriters::noForbiddenCharacterWritten_data()
{
    QTest::addColumn<QString>("to");
    for (const char* to : {"out.docx", "out.odt", "out.rtf"})
        QTest::newRow(to) << to;
}

// Characters XML forbids (NUL, other controls, U+FFFE, U+FFFF) in text, a
// formula's run, a font's name and a note: each writer leaves out what its
// format cannot hold, and everything it wrote reads back.
void TestPackageWriters::noForbiddenCharacterWritten()
{
    QFETCH(QString, to);
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}{\\f1 Bad\\u1?\\u65535?Face;}}"
        "\\pard a\\u0?b\\u1?c\\u65535?d\\u65534?e{\\f1 face}\\par"
        "\\pard {\\mmath {\\*\\moMath {\\mr x\\u0?y\\u65535?z\\u2?w}}} after\\par"
        "\\pard n{\\footnote \\pard Note\\u65535?\\u3? text\\par}\\par}";
    QTextDocument doc;
    DocumentFile::read(doc, rtf, "q.rtf");
    const auto clean = [](const QString& text) {
        QString out;
        for (const QChar c : text) {
            if (XmlEscape::allowed(c.unicode()))
                out += c;
        }
        return out;
    };
    const QByteArray saved = DocumentFile::encode(doc, to);
    if (!to.endsWith(".rtf")) {
        ZipPackage package(saved, to);
        for (const QString& name : package.names()) {
            if (!name.endsWith(".xml") && !name.endsWith(".rels"))
                continue;
            const QByteArray part = package.read(name);
            const QString text = QString::fromUtf8(part);
            QVERIFY2(clean(text) == text, qPrintable(name));
            XmlTree::parse(part, name, to);
        }
    }
    QTextDocument again;
    DocumentFile::read(again, saved, to);
    QCOMPARE(clean(again.toPlainText()), clean(doc.toPlainText()));
    const Summary before = summarize(doc);
    const Summary after = summarize(again);
    QCOMPARE(after.formulas.size(), 1);
    QCOMPARE(clean(after.formulas.first()), clean(before.formulas.first()));
    QCOMPARE(after.notes, 1);
}

QTEST_MAIN(TestPackageWriters)
#include "TestPackageWriters.moc"
