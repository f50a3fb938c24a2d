// Plain text in and out, the extension rule that picks plain text or RTF,
// saving that never destroys the old file, and `varnoqc convert`.

#include "base/Errors.h"
#include "cli/CliCommand.h"
#include "richtext/DocumentFile.h"
#include "richtext/FileSignature.h"
#include "richtext/PlainText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/package/ZipPackage.h"
#include "support/FileSizeLimit.h"
#include "support/ForeignFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

namespace {

// One entry per paragraph. A QTextDocument has at least one block, so an empty document gives one
// empty string, not an empty list.
QStringList blocks(const QTextDocument& doc)
{
    QStringList texts;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        texts << block.text();
    return texts;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check returns from this helper only; the calling test is marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Two paragraphs in Windows-1251 escapes: \'c2\'ee\'ef\'f0\'ee\'f1 is a bold "Вопрос", and the
// rest is "Второй". There is no line end in the bytes themselves, so read as plain text the whole
// string is one line.
const QByteArray kRtf =
    "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}"
    "\\f0 \\b\\'c2\\'ee\\'ef\\'f0\\'ee\\'f1\\b0\\par \\'c2\\'f2\\'ee\\'f0\\'ee\\'e9}";

QByteArray fixture(const QString& name)
{
    return readFile(QStringLiteral(VARNOQ_TEST_DATA "/") + name);
}

// Every entry has the same tiny content, so only the entry names can tell one such package from
// another.
QByteArray zipOf(const QStringList& names)
{
    ZipWriter zip;
    for (const QString& name : names)
        zip.add(name, "<x/>");
    return zip.finish();
}

using Format = DocumentFile::Format;

} // namespace

// Qt Test runs each private slot, once per row where a slot of the same name with _data exists.
// Tests that touch the disk make their own QTemporaryDir per row, so no row sees files left by
// another.
class TestDocumentFile : public QObject
{
    Q_OBJECT

private slots:
    // The utf8 column is the expected verdict and text the expected decoding. Input that is not
    // valid UTF-8 from start to end is expected to be read as Windows-1251.
    void encodingDetection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("utf8");

        // Pure ASCII reads the same in both encodings and is reported as not UTF-8.
        QTest::newRow("ascii") << QByteArray("Question 1?") << "Question 1?" << false;
        QTest::newRow("cp1251") << QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2 \xb9\xa8") << "Привет №Ё"
                                << false;
        QTest::newRow("utf8") << QByteArray("Привет №Ё") << "Привет №Ё" << true;
        QTest::newRow("utf8 4-byte") << QByteArray("a \xF0\x9F\x98\x8A") << "a 😊" << true;
        // The mark alone settles it: without its three bytes this would be the ASCII case with the
        // verdict false. The mark is not part of the text.
        QTest::newRow("bom, ascii only") << QByteArray("\xEF\xBB\xBF"
                                                       "abc")
                                         << "abc" << true;
        QTest::newRow("bom, cyrillic") << QByteArray("\xEF\xBB\xBF\xD0\xAF") << "Я" << true;
        // One bad byte turns the whole input to Windows-1251, including the part that was valid:
        // D0 AF alone would be "Я", but here D0 is "Р", AF is U+0407 and DF is "Я".
        QTest::newRow("utf8 then a stray cp1251 byte")
            << QByteArray("\xD0\xAF \xdf") << QString::fromUtf16(u"Р\u0407 Я") << false;
        QTest::newRow("truncated sequence at the end") << QByteArray("ab\xD0") << "abР" << false;
        // This row and the next two have the bit pattern of UTF-8 but are forbidden by it: a slash
        // in two bytes, a surrogate, and a code point past the last one. A check of lead and
        // continuation bytes alone would accept them.
        QTest::newRow("overlong slash")
            << QByteArray("\xC0\xAF") << QString::fromUtf16(u"А\u0407") << false;
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80") << QString::fromUtf16(u"н\u00A0Ђ") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << "фђЂЂ" << false;
    }

    // The verdict and the decoding are checked apart, since ASCII input would decode correctly
    // even with a wrong verdict.
    void encodingDetection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, utf8);
        QCOMPARE(PlainText::isUtf8(bytes), utf8);
        QCOMPARE(PlainText::decode(bytes), text);
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("paragraphs");
        QTest::newRow("crlf") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("lf") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("cr") << QByteArray("a\rb") << QStringList{"a", "b"};
        QTest::newRow("mixed") << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        // The ends are CR, CRLF and LF, so three ends make four empty paragraphs. Taking the CRLF
        // as two ends would give five.
        QTest::newRow("empty lines") << QByteArray("\r\r\n\n") << QStringList{"", "", "", ""};
        // The final line end opens an empty last paragraph; without it a later save would lose
        // that line end.
        QTest::newRow("final line end") << QByteArray("a\r\n") << QStringList{"a", ""};
        QTest::newRow("tab kept") << QByteArray("1.\tq") << QStringList{"1.\tq"};
    }

    void lineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, paragraphs);
        QTextDocument doc;
        PlainText::read(bytes, doc);
        QCOMPARE(blocks(doc), paragraphs);
    }

    void plainTextWrite()
    {
        QTextDocument doc;
        PlainText::read(QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2\r\n\r\n\t\xab\xa0\xbb\r\n"), doc);
        // A new cursor stands at position 0, so the "x" and its line separator come before the
        // first word. The separator is expected as CRLF, just like a paragraph end.
        QTextCursor(&doc).insertText(QString("x") + QChar::LineSeparator);
        PlainText::Loss loss;
        // The byte A0 is a no-break space and must come back as one. QTextDocument::toPlainText()
        // would turn it into an ordinary blank, so writing cannot simply rely on that text.
        QCOMPARE(PlainText::write(doc, &loss),
                 QByteArray("x\r\n\xcf\xf0\xe8\xe2\xe5\xf2\r\n\r\n\t\xab\xa0\xbb\r\n"));
        QVERIFY(loss.isEmpty());
    }

    // Plain text names no font: converted, it is in the editor's base font
    // (as the window shows it), never in the desktop's.
    void plainTextInBaseFont()
    {
        QTextDocument doc;
        // A default font that differs from the base font in both family and size, so that either
        // one leaking into the RTF is noticed.
        doc.setDefaultFont(QFont("Sans Serif", 9));
        PlainText::read(QByteArray("1. \xc2\xee\xef\xf0\xee\xf1\r\n"), doc);
        const QByteArray rtf = DocumentFile::encode(doc, "questions.vop");
        QVERIFY2(rtf.contains("{\\f0\\fnil\\fcharset204 Times New Roman;}"), rtf.constData());
        // \fs counts half points, so 16 is 8 points; the document's default of 9 points would give
        // \fs18.
        QVERIFY2(rtf.contains("\\fs16"), rtf.constData());
        QVERIFY(!rtf.contains("Sans Serif"));
    }

    void plainTextLoss()
    {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        // None of α, β and 😊 exists in Windows-1251. The second α tests that a repeated character
        // is replaced again but reported once.
        cursor.insertText("α + β = 😊, α");
        cursor.insertImage(QImage(2, 2, QImage::Format_RGB32));
        PlainText::Loss loss;
        // The emoji is two UTF-16 units but gives a single question mark. The picture leaves
        // nothing in the text and is counted as an object instead.
        QCOMPARE(PlainText::write(doc, &loss), QByteArray("? + ? = ?, ?"));
        // In order of first appearance, without repeats.
        QCOMPARE(loss.characters, "αβ😊");
        QCOMPARE(loss.objects, 1);
    }

    // Footnotes and headers are not shown, but a plain-text copy would lose
    // them all the same; formula settings alone lose nothing.
    void plainTextLossCountsNotesAndHeaders()
    {
        QTextDocument doc;
        DocumentFile::read(
            doc,
            "{\\rtf1\\ansi{\\*\\mmathPr\\mdispDef1}{\\header \\pard h\\par}"
            "\\pard a{\\super\\chftn}{\\footnote one} b\\chftn{\\footnote two}\\par}",
            "q.vop");
        PlainText::Loss loss;
        // The note marks are written as the numbers 1 and 2, though the notes' own text is lost.
        QCOMPARE(PlainText::write(doc, &loss), QByteArray("a1 b2\r\n"));
        // One header and two footnotes; the \mmathPr group is not counted.
        QCOMPARE(loss.objects, 3);
        QTextDocument settingsOnly;
        DocumentFile::read(settingsOnly, "{\\rtf1\\ansi{\\*\\mmathPr\\mdispDef1}\\pard a\\par}",
                           "q.vop");
        // The loss still holds the three objects of the first write, so this also checks that
        // write() starts it afresh.
        PlainText::write(settingsOnly, &loss);
        QVERIFY(loss.isEmpty());
    }

    // The firstLine column shows which reader was used: the RTF source itself for a plain-text
    // reading, "Вопрос" for an RTF one.
    void extensionRuleOnLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("firstLine");

        // For .txt the name wins over RTF content, so the markup stays visible as text. The next
        // row checks that the case of the extension does not matter.
        QTest::newRow(".txt holding rtf") << "a.txt" << kRtf << QString::fromLatin1(kRtf);
        QTest::newRow(".TXT holding rtf") << "a.TXT" << kRtf << QString::fromLatin1(kRtf);
        QTest::newRow(".txt utf8") << "a.txt" << QByteArray("Вопрос\nДва") << "Вопрос";
        QTest::newRow(".rtf") << "a.rtf" << kRtf << "Вопрос";
        QTest::newRow(".Rtf") << "a.Rtf" << kRtf << "Вопрос";
        QTest::newRow(".vop rtf") << "a.vop" << kRtf << "Вопрос";
        QTest::newRow(".VOP plain cp1251")
            << "a.VOP" << QByteArray("\xc2\xee\xef\xf0\xee\xf1\r\nx") << "Вопрос";
        QTest::newRow(".hbl plain utf8") << "a.hbl" << QByteArray("Вопрос\r\nx") << "Вопрос";
        QTest::newRow("no extension, rtf") << "noext" << kRtf << "Вопрос";
        // Without the RTF signature the content is read as plain text, even under a name ending in
        // .rtf.
        QTest::newRow(".rtf holding plain text") << "b.rtf" << QByteArray("Вопрос") << "Вопрос";
        // A byte order mark, a line end and a blank stand before the signature; they must neither
        // hide it nor become text.
        QTest::newRow("rtf after a bom and blanks") << "a.vop"
                                                    << "\xEF\xBB\xBF\r\n " + kRtf << "Вопрос";
    }

    void extensionRuleOnLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, firstLine);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        QTextDocument doc;
        // Gives the document a picture, text, an undo step and the modified state, so the checks
        // after loading have something to find if load() leaves any of it behind.
        const QUrl oldPicture("varnoq-pic:old");
        doc.addResource(QTextDocument::ImageResource, oldPicture,
                        QImage(2, 2, QImage::Format_RGB32));
        QTextCursor(&doc).insertText("old content");
        DocumentFile::load(doc, path);
        QCOMPARE(doc.begin().text(), firstLine);
        QVERIFY(!doc.isModified());
        QVERIFY(!doc.isUndoAvailable());
        // A resource left behind would stay with the document although nothing in its new content
        // uses it.
        QVERIFY(!doc.resource(QTextDocument::ImageResource, oldPicture).isValid());
    }

    // The bytes decide what a file is; the name only where they do not.
    // Formats we do not read are named, with what to do, and nothing is read.
    void formatsToldByTheirBytes_data()
    {
        // The said column has two uses: for a refused file it is a part of the error message, for
        // a file that is read the first paragraph, or empty where that is not checked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("format"); // -1: refused
        QTest::addColumn<QString>("said");

        const QByteArray docx = fixture("package/questions.docx");
        const QByteArray odt = fixture("package/questions.odt");
        QTest::newRow("rtf named .docx") << "a.docx" << kRtf << int(Format::Rtf) << "Вопрос";
        QTest::newRow("rtf named .odt") << "a.odt" << kRtf << int(Format::Rtf) << "Вопрос";
        // A package is recognised by its content, so a .docx is read as such even under .txt,
        // where RTF would be taken as plain text.
        QTest::newRow("docx named .vop") << "a.vop" << docx << int(Format::Docx) << "";
        QTest::newRow("docx named .txt") << "a.txt" << docx << int(Format::Docx) << "";
        QTest::newRow("odt named .docx") << "a.docx" << odt << int(Format::Odt) << "";
        QTest::newRow("plain .vop")
            << "a.vop" << QByteArray("Вопрос\nx") << int(Format::PlainText) << "Вопрос";
        // Bytes FF FE are the little-endian mark, 12 04 is "В" and 0A 00 a line end. The length is
        // given because the last byte is zero and would otherwise be lost. These zeros must not
        // make the file count as binary.
        QTest::newRow("utf-16 text with its mark")
            << "a.txt" << QByteArray("\xFF\xFE\x12\x04\n\0", 6) << int(Format::PlainText) << "";
        QTest::newRow(".doc") << "a.doc" << ForeignFiles::wordDoc() << -1 << "Word 97–2003 (.doc)";
        QTest::newRow(".doc named .vop")
            << "a.vop" << ForeignFiles::wordDoc() << -1 << "сохраните как .docx";
        QTest::newRow(".doc named .txt")
            << "a.txt" << ForeignFiles::wordDoc() << -1 << "Word 97–2003";
        QTest::newRow("encrypted .docx")
            << "a.docx" << ForeignFiles::encryptedDocx() << -1 << "защищён паролем";
        QTest::newRow("pdf") << "a.vop" << ForeignFiles::pdf() << -1 << "PDF";
        QTest::newRow("png") << "a.vop" << ForeignFiles::png() << -1 << "рисунок";
        // A ZIP package with neither a text document's nor an ODT's entries is named only as an
        // archive, despite its .docx name.
        QTest::newRow("spreadsheet")
            << "a.docx" << zipOf({"[Content_Types].xml", "xl/workbook.xml"}) << -1 << "архив ZIP";
        QTest::newRow("program") << "a.vop" << ForeignFiles::elf() << -1 << "программа";
        // The literal is split so that the compiler does not take "cd" as further digits of \x02.
        // With the zero byte it has 7 bytes, hence the explicit length.
        QTest::newRow("binary") << "a.vop"
                                << QByteArray("ab\0\x01\x02"
                                              "cd",
                                              7)
                                << -1 << "не текст";
    }

    void formatsToldByTheirBytes()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, format);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        writeFile(path, bytes);
        QTextDocument doc;
        // Known content before loading: a refused file must leave it alone, and an accepted one
        // must replace it.
        doc.setPlainText("прежний текст");
        if (format < 0) {
            // Only a FormatError is caught here; an error of an unrelated type ends the test as an
            // unexpected exception.
            try {
                DocumentFile::load(doc, path);
                QFAIL("read a file of a format we do not read");
            } catch (const FormatError& e) {
                QVERIFY2(e.message().contains(said), qPrintable(e.message()));
                // The message has to name the file as the user would write its path on this
                // platform.
                QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)),
                         qPrintable(e.message()));
            }
            QCOMPARE(doc.toPlainText(), "прежний текст");
            return;
        }
        QCOMPARE(int(DocumentFile::load(doc, path)), format);
        // Catches a load() that returns the right format but leaves the old text, which rows with
        // an empty said would not show otherwise.
        QVERIFY(doc.toPlainText() != "прежний текст");
        if (!said.isEmpty())
            QCOMPARE(doc.begin().text(), said);
    }

    // A package found damaged half-way through is read into a document of
    // its own: the one in use keeps its text, pictures and kept groups.
    void damagedPackageLeavesTheDocumentAsItWas_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray docx = fixture("package/questions.docx");
        const QByteArray odt = fixture("package/questions.odt");
        // A ZIP archive keeps its directory at the end, so cutting off the second half removes it
        // while the signature at the start remains.
        QTest::newRow("truncated docx") << "b.docx" << docx.left(docx.size() / 2);
        // The archive itself is whole; what it lacks is word/document.xml, so the damage shows
        // only once the parts are looked up.
        QTest::newRow("docx without its body")
            << "b.docx" << zipOf({"[Content_Types].xml", "word/styles.xml"});
        // With no bytes to go by, the name counts: an empty .docx is an error, not an empty
        // document.
        QTest::newRow("empty docx") << "b.docx" << QByteArray();
        QTest::newRow("truncated odt") << "b.odt" << odt.left(odt.size() * 2 / 3);
    }

    void damagedPackageLeavesTheDocumentAsItWas()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString a = dir.filePath("a.rtf");
        // The starting file has to hold content that is kept but not shown, since a comparison of
        // visible text would not notice its loss.
        writeFile(a, fixture("rtf/kept-content-question.rtf"));
        QTextDocument doc;
        DocumentFile::load(doc, a);
        // The encoded RTF serves as the fingerprint of the document. Both encodings use the same
        // name, so the format is the same and any difference comes from the failed load.
        const QByteArray before = DocumentFile::encode(doc, a);
        const QString b = dir.filePath(name);
        writeFile(b, bytes);
        QVERIFY_THROWS_EXCEPTION(VarnoqError, DocumentFile::load(doc, b));
        QCOMPARE(DocumentFile::encode(doc, a), before);
    }

    // Moving a document read elsewhere into one in use changes nothing that
    // a save writes: paragraphs, formats, tables, lists, pictures, kept groups.
    void replacedContentSavesAsRead()
    {
        QStringList files;
        for (const char* folder : {"/rtf", "/package"}) {
            QDirIterator it(QStringLiteral(VARNOQ_TEST_DATA) + folder, {"*.rtf", "*.docx", "*.odt"},
                            QDir::Files);
            while (it.hasNext())
                files << it.next();
        }
        // If the folders were missing or empty, the loop below would run zero times and pass; this
        // makes that a failure.
        QVERIFY(files.size() > 10);
        for (const QString& path : files) {
            // The file is read twice, so that the reference is a document replaceContent() has
            // never handled.
            QTextDocument direct;
            DocumentFile::loadFresh(direct, path);
            QTextDocument loaded;
            DocumentFile::loadFresh(loaded, path);
            QTextDocument inUse;
            // Two paragraphs and a picture that must all be gone afterwards; anything left over
            // would also show in the encoded bytes.
            inUse.setPlainText("что было\nраньше");
            inUse.addResource(QTextDocument::ImageResource, QUrl("varnoq-pic:old"),
                              QImage(2, 2, QImage::Format_RGB32));
            DocumentFile::replaceContent(inUse, loaded);
            QVERIFY(!inUse.isModified() && !inUse.isUndoAvailable());
            QVERIFY(
                !inUse.resource(QTextDocument::ImageResource, QUrl("varnoq-pic:old")).isValid());
            // encode() takes the format from the name alone and no file is written. Comparing all
            // three formats catches a property that one of them does not store.
            for (const char* as : {"x.vop", "x.docx", "x.odt"})
                QVERIFY2(DocumentFile::encode(inUse, as) == DocumentFile::encode(direct, as),
                         qPrintable(path + " as " + as));
        }
    }

    void extensionRuleOnSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("rtf");
        QTest::newRow(".txt") << "a.txt" << false;
        QTest::newRow(".TxT") << "a.TxT" << false;
        QTest::newRow(".vop") << "a.vop" << true;
        QTest::newRow(".rtf") << "a.rtf" << true;
        QTest::newRow(".hbl") << "a.hbl" << true;
        QTest::newRow(".lng") << "a.lng" << true;
        QTest::newRow("no extension") << "UntitledFile" << true;
        // The extension belongs to the file name, not the path: "x.txt/a" has none and is saved as
        // RTF.
        QTest::newRow("txt only in the folder") << "x.txt/a" << true;
    }

    void extensionRuleOnSave()
    {
        QFETCH(QString, name);
        QFETCH(bool, rtf);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Needed for the row whose name has a folder in it; for the others the folder already
        // exists.
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QTextDocument doc;
        doc.setPlainText("Вопрос\nВторой");
        DocumentFile::save(doc, path);
        const QByteArray bytes = readFile(path);
        QCOMPARE(bytes.startsWith("{\\rtf1"), rtf);
        // Windows-1251 with CRLF between the paragraphs and nothing after the last one, so a load
        // gives two paragraphs, not three.
        if (!rtf)
            QCOMPARE(bytes, QByteArray("\xc2\xee\xef\xf0\xee\xf1\r\n\xc2\xf2\xee\xf0\xee\xe9"));
        QTextDocument back;
        // Reading back under the same name applies the load rule to what the save rule wrote; the
        // two have to agree for the text to survive.
        DocumentFile::load(back, path);
        QCOMPARE(blocks(back), blocks(doc));
    }

    void loadErrorsNameThePathAndReason_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << "Нет такого.vop";
        QTest::newRow("folder") << "Папка.txt";
    }

    void loadErrorsNameThePathAndReason()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        // Made for every row but used by the second, where the path exists and yet cannot be read
        // as a file.
        QVERIFY(QDir(dir.path()).mkdir("Папка.txt"));
        const QString path = dir.filePath(name);
        QTextDocument doc;
        doc.setPlainText("kept");
        try {
            DocumentFile::load(doc, path);
            QFAIL("no FileError");
        } catch (const FileError& e) {
            QVERIFY2(e.message().contains(QDir::toNativeSeparators(path)), qPrintable(e.message()));
            // Checks that a separator is there, not the reason itself, whose wording depends on
            // the system.
            QVERIFY2(e.message().contains(": "), qPrintable(e.message())); // the reason follows
        }
        QCOMPARE(doc.toPlainText(), "kept");
    }

    // A disk that refuses part of the new content (here a file-size limit,
    // which root cannot bypass either): the old file comes through untouched.
    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.vop");
        // Written before the limit is set, and well below it.
        writeFile(path, "old bytes");
        QTextDocument doc;
        // 3000 letters take at least one byte each, so the new content is sure to pass the limit
        // of 1000 bytes.
        doc.setPlainText(QString(3000, QChar(0x0416)));
        try {
            // The limit lives only inside this try block, so the checks after it run without one.
            FileSizeLimit limit(1000);
            DocumentFile::save(doc, path);
            QFAIL("no FileError");
        } catch (const FileError& e) {
            QVERIFY(e.message().contains(QDir::toNativeSeparators(path)));
        }
        QCOMPARE(readFile(path), QByteArray("old bytes"));
        // Hidden files are counted too: a temporary file left by the failed save would make it
        // two.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void unencodableTxtSaveIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Тест.txt");
        writeFile(path, "old bytes");
        QTextDocument doc;
        // "±" exists in Windows-1251 and must not be reported; "²" and "∞" do not, and the
        // repeated "∞" is listed once.
        doc.setPlainText("E = mc² ± ∞ ∞");
        try {
            DocumentFile::save(doc, path);
            QFAIL("saved with losses");
        } catch (const PlainTextLossError& e) {
            QCOMPARE(e.loss().characters, "²∞");
            QVERIFY2(e.message().contains("«²∞»"), qPrintable(e.message()));
            QVERIFY(e.message().contains("Тест.txt"));
        }
        QCOMPARE(readFile(path), QByteArray("old bytes"));

        // The same document as RTF keeps everything.
        const QString vop = dir.filePath("Тест.vop");
        // The refusal belongs to the .txt format and leaves the document intact, so the same
        // object can be saved under another name.
        DocumentFile::save(doc, vop);
        QTextDocument back;
        DocumentFile::load(back, vop);
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }

    void pictureInTxtSaveIsRefused()
    {
        QTemporaryDir dir;
        QTextDocument doc;
        QTextCursor(&doc).insertImage(QImage(2, 2, QImage::Format_RGB32));
        const QString path = dir.filePath("pic.txt");
        QVERIFY_THROWS_EXCEPTION(PlainTextLossError, DocumentFile::save(doc, path));
        // With no earlier file at the target, a refused save must not leave an empty or partial
        // one.
        QVERIFY(!QFile::exists(path));
    }

    void convertCommand_data()
    {
        QTest::addColumn<QString>("out");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("rtf") << "out.rtf" << QByteArray("{\\rtf1");
        QTest::newRow("vop") << "out.vop" << QByteArray("{\\rtf1");
        QTest::newRow("hbl") << "out.hbl" << QByteArray("{\\rtf1");
        // The expected start includes the CRLF, which shows that the bold of the first word
        // vanished without leaving marks.
        QTest::newRow("txt") << "out.txt" << QByteArray("\xc2\xee\xef\xf0\xee\xf1\r\n");
    }

    void convertCommand()
    {
        QFETCH(QString, out);
        QFETCH(QByteArray, start);
        QTemporaryDir dir;
        writeFile(dir.filePath("in.vop"), kRtf);
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        const int status =
            runVarnoqc({"convert", dir.filePath("in.vop"), dir.filePath(out)}, CliStreams{o, e});
        // QTextStream buffers its output; without the flush errText could be empty although an
        // error was printed.
        e.flush();
        QCOMPARE(errText, QString());
        QCOMPARE(status, 0);
        const QByteArray bytes = readFile(dir.filePath(out));
        QVERIFY2(bytes.startsWith(start), bytes.constData());
        QTextDocument back;
        DocumentFile::load(back, dir.filePath(out));
        // Both RTF and plain text have to give the same two paragraphs when loaded again.
        QCOMPARE(blocks(back), QStringList({"Вопрос", "Второй"}));
    }

    void convertCommandErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // Status 2 stands for a wrong call, 1 for a correct call that fails in its work.
        QTest::newRow("one argument") << QStringList{"convert", "in.vop"} << 2 << "convert";
        QTest::newRow("missing input")
            << QStringList{"convert", "nothing.vop", "out.txt"} << 1 << "nothing.vop";
        QTest::newRow("unencodable into txt")
            << QStringList{"convert", "alpha.rtf", "out.txt"} << 1 << "«α»";
    }

    void convertCommandErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, message);
        QTemporaryDir dir;
        writeFile(dir.filePath("in.vop"), kRtf);
        writeFile(dir.filePath("alpha.rtf"), "{\\rtf1 \\u945?}");
        // Starts at 1 because the first argument is the command. Expected messages hold only the
        // file name, which is still the end of the full path.
        for (int i = 1; i < args.size(); ++i)
            args[i] = dir.filePath(args[i]);
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        QCOMPARE(runVarnoqc(args, CliStreams{o, e}), status);
        e.flush();
        QVERIFY2(errText.contains(message), qPrintable(errText));
        // Holds for the wrong call as well as for a failed conversion: no output file is left in
        // any of the rows.
        QVERIFY(!QFile::exists(dir.filePath("out.txt")));
    }

    // From the command line an old Word file is named the same way, exit 1,
    // no count of binary "questions" and nothing written.
    void cliNamesAFileItDoesNotRead_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("count") << QStringList{"count", "Старый.doc"};
        QTest::newRow("text") << QStringList{"text", "Старый.doc"};
        QTest::newRow("questions") << QStringList{"questions", "Старый.doc"};
        QTest::newRow("convert") << QStringList{"convert", "Старый.doc", "out.vop"};
    }
    void cliNamesAFileItDoesNotRead()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        writeFile(dir.filePath("Старый.doc"), ForeignFiles::wordDoc());
        // Turns the bare names into paths in the temporary folder, both for input and output, but
        // leaves the command at index 0 alone.
        for (int i = 1; i < args.size(); ++i)
            args[i] = dir.filePath(args[i]);
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        QCOMPARE(runVarnoqc(args, CliStreams{o, e}), 1);
        // Standard output is flushed as well, because the check that it is empty would prove
        // nothing while text sat in the buffer.
        o.flush();
        e.flush();
        QVERIFY2(errText.contains("документ Word 97–2003 (.doc)"), qPrintable(errText));
        QVERIFY2(outText.isEmpty(), qPrintable(outText));
        QVERIFY(!QFile::exists(dir.filePath("out.vop")));
    }

    void convertToPdfLaysOutSheets()
    {
        // A ".pdf" target is the document's sheets as printing lays them out.
        QTemporaryDir dir;
        writeFile(dir.filePath("in.vop"), kRtf);
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        QCOMPARE(runVarnoqc({"convert", dir.filePath("in.vop"), dir.filePath("out.pdf")},
                            CliStreams{o, e}),
                 0);
        // Checks the PDF signature only, not how the sheets look.
        QVERIFY(readFile(dir.filePath("out.pdf")).startsWith("%PDF"));
    }
};

// Fonts, images and text documents need a QGuiApplication, so it is created before the test object
// and outlives it. No widgets are used.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    TestDocumentFile test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDocumentFile.moc"
