// A formula as one character of a document: inserted, drawn, undone, written.
#include "formula/FormulaObject.h"
#include "formula/LinearNotation.h"
#include "formula/OmathReader.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

Math::Formula parsed(const char* linear)
{
    return LinearNotation::parse(QString::fromUtf8(linear)).formula;
}

// A one-paragraph document of `points`-point text with the formula after "a = ".
void fill(QTextDocument& doc, qreal points, const Math::Formula& formula)
{
    FormulaObject::registerHandler(&doc);
    QTextCursor cursor(&doc);
    QTextCharFormat text;
    text.setFontFamilies({QStringLiteral("Times New Roman")});
    text.setFontPointSize(points);
    cursor.insertText(QStringLiteral("a = "), text);
    FormulaObject::insert(cursor, formula);
}

qreal lineHeight(QTextDocument& doc)
{
    return doc.documentLayout()->blockBoundingRect(doc.begin()).height();
}

} // namespace

class TestFormulaObject : public QObject
{
    Q_OBJECT

private slots:
    void insertedAsOnePositionCaretAfter();
    void undoIsOneStep();
    void drawnAtTheSizeOfTheText();
    void writtenAsOfficeMath();
    void keptGroupsBecomeFormulas();
    void lettersOfTheFontsCodepageKept();
};

// The caret ends after the new formula with nothing selected: the next key
// typed goes after it, in the text's format, and does not replace it.
void TestFormulaObject::insertedAsOnePositionCaretAfter()
{
    QTextDocument doc;
    const Math::Formula formula = parsed("\\frac{1}{2}");
    QTextCursor cursor(&doc);
    FormulaObject::registerHandler(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("x"), bold);
    FormulaObject::insert(cursor, formula);
    const QString object(QChar(QChar::ObjectReplacementCharacter));
    QCOMPARE(doc.toPlainText(), QStringLiteral("x") + object);
    QVERIFY(!cursor.hasSelection());
    QCOMPARE(cursor.position(), 2);
    QTextCursor at(&doc);
    at.setPosition(2);
    QVERIFY(FormulaObject::isFormula(at.charFormat()));
    QVERIFY(FormulaObject::formulaOf(at.charFormat()).lines == formula.lines);
    cursor.insertText(QStringLiteral("y"));
    QCOMPARE(doc.toPlainText(), QStringLiteral("x") + object + QStringLiteral("y"));
    at.setPosition(3);
    QVERIFY(!FormulaObject::isFormula(at.charFormat()));
    QVERIFY(!at.charFormat().hasProperty(RichText::ObjectRtf));
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));

    // Inserting over a selected formula replaces it.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    FormulaObject::insert(cursor, parsed("x^{2}"));
    QCOMPARE(doc.characterCount(), 4);
    at.setPosition(2);
    QCOMPARE(Math::describe(FormulaObject::formulaOf(at.charFormat())),
             QStringLiteral("sSup(x;2)"));
}

void TestFormulaObject::undoIsOneStep()
{
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("text"));
    cursor.select(QTextCursor::WordUnderCursor);
    FormulaObject::insert(cursor, parsed("\\sqrt{x}"));
    QCOMPARE(doc.toPlainText(), QString(QChar(QChar::ObjectReplacementCharacter)));
    doc.undo();
    QCOMPARE(doc.toPlainText(), QStringLiteral("text"));
}

void TestFormulaObject::drawnAtTheSizeOfTheText()
{
    const Math::Formula formula = parsed("\\frac{a+b}{c}");
    QTextDocument small;
    fill(small, 10, formula);
    QTextDocument large;
    fill(large, 30, formula);
    QVERIFY(lineHeight(large) > lineHeight(small) * 2.5);

    // Something is drawn where the formula stands, right of the text.
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    large.drawContents(&painter);
    painter.end();
    const qreal textWidth = QFontMetricsF(QFont(QStringLiteral("Times New Roman"), 30))
                                .horizontalAdvance(QStringLiteral("a = "));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = int(textWidth) + 4; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    }
    QVERIFY(dark > 50);
}

void TestFormulaObject::writtenAsOfficeMath()
{
    QTextDocument doc;
    fill(doc, 12, parsed("x_{1}"));
    const QByteArray rtf = RtfWriter::write(doc);
    QVERIFY(rtf.contains("{\\mmath {\\*\\moMath {\\msSub"));
    QVERIFY(rtf.contains("{\\mmathPict {\\*\\shppict{\\pict"));
}

// A group another program wrote, kept by the reader as an object shown by its
// picture, is drawn as a formula and keeps its bytes until a save asks for a
// fresh picture; then its structure and the words we do not read stay.
void TestFormulaObject::keptGroupsBecomeFormulas()
{
    QFile file(QStringLiteral(VARNOQ_TEST_DATA "/formula/quadratic.rtf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray group = OmathReader::findGroups(file.readAll()).front();
    group.insert(group.indexOf("{\\mf "), "{\\mzzz kept}");
    QTextDocument doc;
    QTextCursor cursor(&doc);
    cursor.insertText(QStringLiteral("1. "));
    QTextImageFormat kept;
    kept.setName(QStringLiteral("varnoq-pic:1"));
    kept.setProperty(RichText::ObjectRtf, group);
    cursor.insertText(QString(QChar(QChar::ObjectReplacementCharacter)), kept);
    QTextImageFormat picture; // a plain picture stays a picture
    picture.setName(QStringLiteral("varnoq-pic:2"));
    picture.setProperty(RichText::ObjectRtf, QByteArray("{\\mmathPict {\\pict}}"));
    cursor.insertText(QString(QChar(QChar::ObjectReplacementCharacter)), picture);

    QCOMPARE(FormulaObject::adoptFormulas(&doc), 1);
    QTextCursor at(&doc);
    at.setPosition(4);
    QVERIFY(FormulaObject::isFormula(at.charFormat()));
    QCOMPARE(at.charFormat().property(RichText::ObjectRtf).toByteArray(), group);
    at.setPosition(5);
    QVERIFY(!FormulaObject::isFormula(at.charFormat()));
    QVERIFY(RtfWriter::write(doc).contains(group));

    FormulaObject::refreshPictures(&doc);
    at.setPosition(4);
    const QByteArray fresh = at.charFormat().property(RichText::ObjectRtf).toByteArray();
    QVERIFY(fresh != group);
    QVERIFY(fresh.contains("{\\mzzz kept}"));
    QVERIFY(fresh.contains("{\\mmathPict {\\*\\shppict{\\pict\\picw"));
    QVERIFY(!fresh.contains("wmetafile")); // LibreOffice's old picture is gone
    QCOMPARE(Math::describe(OmathReader::read(fresh)), Math::describe(OmathReader::read(group)));
}

// Letters a Cyrillic font's bytes stand for (in a Western document) are the
// formula's letters when it is drawn and when a save writes it again.
void TestFormulaObject::lettersOfTheFontsCodepageKept()
{
    QTextDocument doc;
    RtfReader::read("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 "
                    "Cambria Math;}{\\f2\\fcharset161 Symbol Greek;}}\\pard x = {\\f1 {\\mmath"
                    "{\\*\\moMath{\\mr \\'e1}{\\mr\\f2 \\'e1}{\\mr\\f0 \\'e1}}}}\\par}",
                    doc);
    FormulaObject::adoptFormulas(&doc);
    QTextCursor at(&doc);
    at.setPosition(5);
    QVERIFY(FormulaObject::isFormula(at.charFormat()));
    const QString letters = QString::fromUtf8("\xD0\xB1 \xCE\xB1 \xC3\xA1"); // б α á
    QCOMPARE(Math::describe(FormulaObject::formulaOf(at.charFormat())), letters);
    FormulaObject::refreshPictures(&doc);
    at.setPosition(5);
    const QByteArray fresh = at.charFormat().property(RichText::ObjectRtf).toByteArray();
    QCOMPARE(Math::describe(OmathReader::read(fresh)), letters);
}

QTEST_MAIN(TestFormulaObject)
#include "TestFormulaObject.moc"
