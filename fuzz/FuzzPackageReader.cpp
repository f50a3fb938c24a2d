// The .docx reader (or, built with VARNOQ_FUZZ_ODT, the .odt reader) on
// arbitrary input. A mutated archive rarely gets past the checksums, so an
// input whose first byte is even is wrapped into a well-formed package as its
// main XML part; an odd first byte hands the rest over as the whole archive.

#include "richtext/DocumentFile.h"
#include "richtext/FileSignature.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/ZipPackage.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray wrapDocx(const QByteArray& document)
{
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
            "PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    zip.add(QStringLiteral("word/_rels/document.xml.rels"),
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
            "relationships/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" "
            "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering\" "
            "Target=\"styles.xml\"/><Relationship Id=\"rId4\" Type=\"http://schemas.openxmlformats.org/"
            "officeDocument/2006/relationships/image\" Target=\"styles.xml\"/></Relationships>");
    // The same part serves as styles, numbering and picture, so that the
    // fuzzer's XML reaches those readers too.
    zip.add(QStringLiteral("word/document.xml"), document);
    zip.add(QStringLiteral("word/styles.xml"), document);
    return zip.finish();
}

QByteArray wrapOdt(const QByteArray& content)
{
    ZipWriter zip;
    zip.add(QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", true);
    zip.add(QStringLiteral("content.xml"), content);
    zip.add(QStringLiteral("styles.xml"), content);
    zip.add(QStringLiteral("Object 1/content.xml"), content);
    return zip.finish();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
#ifdef VARNOQ_FUZZ_ODT
    const bool odt = true;
#else
    const bool odt = false;
#endif
    const bool whole = data[0] & 1;
    const QByteArray input =
        QByteArray(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const QByteArray bytes = whole ? input : (odt ? wrapOdt(input) : wrapDocx(input));
    QTextDocument doc;
    try {
        DocumentFile::read(doc, bytes, odt ? QStringLiteral("f.odt") : QStringLiteral("f.docx"));
    } catch (const PackageError&) {
    } catch (const FormatError&) {
        // Whole inputs that are no archive may be named as what they are.
    }
    return 0;
}
