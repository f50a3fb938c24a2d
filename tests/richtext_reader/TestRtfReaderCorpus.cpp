/*
 * Reads the files listed in the corpus manifest with RtfReader and compares their text with
 * LibreOffice's, kept beside each as ".lo.txt". The manifest gives one test row per file, with a
 * flag that says whether the content is compared. A row without that flag is still read, so it
 * checks only that reading comes to an end. For the others the pictures are checked first, then
 * both texts go through the same normalisation and must be equal. A name in the table of known
 * differences is expected to fail there, and a match would be reported as an unexpected pass.
 */
#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfReader.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

namespace {

// Files whose text differs from LibreOffice's reading, and why.
const QHash<QString, const char*> kKnownDifferences = {
    {"AbiWord__abiword-testsuite/RTF-Spec-1.5.rtf",
     "page-number fields: LibreOffice computes them, we show the stored result"},
    {"erdomke__RtfPipe/fields_simple_format_switch.rtf",
     "LibreOffice recomputes COMMENTS and FILENAME fields without their case switches"},
    {"c00kiemon5ter__rtf2latex2e/twoEqn.rtf",
     "MathType equation number (MACROBUTTON with nested SEQ fields): we show \"(0.1)\" as Word "
     "does, LibreOffice the instruction text"},
    {"erdomke__RtfPipe/formfields.rtf", "LibreOffice leaves out a drop-down form field's result"},
    {"erdomke__RtfPipe/footnotes.rtf", "LibreOffice numbers one endnote 0"},
    {"apache__tika/testRTFHyperlinkAndStyles.rtf",
     "\\fcharset1 with \\ansicpg1252: LibreOffice gives U+FFFD for \\'94, we the quote"},
    {"apache__tika/testRTFInvalidUnicode.rtf",
     "an unpaired surrogate is '?' in both, but LibreOffice drops the blank after it"},
    {"joniles__rtfparserkit/testJapaneseUtf8Encoding.rtf",
     "\\ansicpg65001: LibreOffice reads the UTF-8 bytes as Windows-1252"},
    {"AbiWord__abiword-testsuite/guadec-5.rtf",
     "LibreOffice's text leaves out text boxes; we keep their text in the anchor's paragraph"},
    {"apache__tika/testRTFVarious.rtf",
     "LibreOffice's text leaves out text boxes; we keep their text in the anchor's paragraph"},
    {"jgm__pandoc/table_simple.rtf", "LibreOffice drops cells beyond the row's \\cellx count"},
    {"jgm__pandoc/table_nested_malformed_itap.rtf",
     "LibreOffice drops the cells of a malformed nested table"},
    {"jgm__pandoc/list_legacy.rtf",
     "\\ls names no list: LibreOffice shows no numbers, we rebuild the old-style \\pn ones"},
    {"c00kiemon5ter__rtf2latex2e/test.rtf",
     "SYMBOL fields: we show what the Symbol font draws, LibreOffice the byte"},
    {"erdomke__RtfPipe/old3_from_web.rtf",
     "old-style numbers saved as 1, 2, 3 with \\pnstart 1, 2, 3: LibreOffice counts from 2"},
};

// Applied to both sides of the comparison, so a difference it removes can never fail a test.
QString normalised(QString text)
{
    // A picture stands in the text as U+FFFC. It goes before the blanks are collapsed, so a
    // picture between two blanks leaves one blank, not two.
    text.remove(QChar::ObjectReplacementCharacter);
    // LibreOffice keeps Symbol-font characters as private-use codes; we show them.
    for (QChar& c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF)
            c = QChar(RtfCodepages::symbolToUnicode(c.unicode()));
    }
    // Line ends and tabs count as blanks too: "a\n\tb" becomes "a b", so paragraph breaks are
    // compared only as gaps between words.
    return text.simplified();
}

// A file that cannot be opened gives the same empty array as an empty file; callers have to notice
// that themselves.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRtfReaderCorpus : public QObject
{
    Q_OBJECT

private slots:
    void corpusFile_data();
    void corpusFile();
};

void TestRtfReaderCorpus::corpusFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("compare");
    const QString manifest = QStringLiteral(VARNOQ_RTF_CORPUS "/MANIFEST.tsv");
    const QStringList lines = QString::fromUtf8(readFile(manifest)).split(u'\n');
    // An unreadable manifest splits into one empty line, so this stops the run instead of letting
    // it pass without rows.
    QVERIFY(lines.size() > 1);
    // The first line holds the column headings.
    for (const QString& line : lines.mid(1)) {
        const QStringList cells = line.split(u'\t');
        // Also skips the empty string that split() leaves after a final line end.
        if (cells.size() < 6)
            continue;
        const bool compare = cells[5] == "yes" && !cells[4].split(u',').contains("malformed");
        // The row carries the file's relative path, which is also the key into kKnownDifferences.
        QTest::newRow(qPrintable(cells[0])) << cells[0] << compare;
    }
}

void TestRtfReaderCorpus::corpusFile()
{
    QFETCH(QString, name);
    QFETCH(bool, compare);
    const QString path = QStringLiteral(VARNOQ_RTF_CORPUS "/") + name;
    QTextDocument doc;
    // Malformed files included: reading never throws, crashes or hangs.
    RtfReader::read(readFile(path), doc);

    // Every picture in a Windows format shows; QuickDraw pictures of Mac
    // files (kind Unknown) cannot.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat() || !compare)
                continue;
            const auto kind = RichText::PictureKind(f.intProperty(RichText::OriginalPictureKind));
            // Only a picture of kind Unknown whose original bytes were kept may be a placeholder;
            // one of kind Unknown without its bytes must show like the rest.
            if (kind != RichText::PictureKind::Unknown ||
                !f.hasProperty(RichText::OriginalPictureData))
                QVERIFY2(!f.boolProperty(RichText::PicturePlaceholder), "a picture does not show");
        }
    }

    if (!compare)
        return;
    // LibreOffice's text has the list labels in front of the items.
    const QString ours = normalised(ListLabel::labelledText(doc));
    const QString theirs = normalised(QString::fromUtf8(readFile(path + ".lo.txt")));
    // value() gives null for a name not in the table. The expectation covers the next check only,
    // so it has to stand directly before the comparison.
    if (const char* why = kKnownDifferences.value(name))
        QEXPECT_FAIL("", why, Continue);
    QCOMPARE(ours, theirs);
}

QTEST_MAIN(TestRtfReaderCorpus)
#include "TestRtfReaderCorpus.moc"
