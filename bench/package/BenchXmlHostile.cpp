// Hostile parts of a few hundred kilobytes packed against ordinary ones of
// the same size: each must cost about what its bytes cost (ratio at most 3),
// where they once took minutes.
//
//   - 300 000 attributes on one element, and a double at the end of them;
//   - 100 000 prefixes declared on the root and 200 000 elements below each
//     declaring one more and named with the first;
//   - a .docx with tables nested 40 deep, read and laid out, against the
//     same paragraphs in one table;
//   - a .docx whose font name is 100 MB, read and saved as .docx and .odt:
//     what that adds to the peak memory (at most 1 GB).
//
//   bench_xml_hostile [ROUNDS]

#include "richtext/DocumentFile.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"
#include "support/PairTiming.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <cstdio>
#include <sys/resource.h>

namespace {

constexpr double kLimit = 3.0;
// The 100 MB font name once took 3.3 GB to save.
constexpr long kMemoryLimitMb = 1024;

long peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Paragraphs of text up to `size` bytes, as a .docx body spells them.
QByteArray ordinaryPart(qsizetype size)
{
    QByteArray out = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/"
                     "2006/main\"><w:body>";
    for (int i = 0; out.size() < size; ++i)
        out += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t>Вопрос " + QByteArray::number(i) +
               "</w:t></w:r></w:p>";
    return out + "</w:body></w:document>";
}

QByteArray manyAttributes(int count, bool doubled)
{
    QByteArray out = "<a";
    for (int i = 0; i < count; ++i)
        out += " n" + QByteArray::number(i) + "=\"1\"";
    if (doubled)
        out += " n" + QByteArray::number(count - 1) + "=\"2\"";
    return out + "/>";
}

QByteArray manyDeclarations(int prefixes, int elements)
{
    QByteArray out = "<r";
    for (int i = 0; i < prefixes; ++i)
        out += " xmlns:p" + QByteArray::number(i) + "=\"u" + QByteArray::number(i) + "\"";
    out += '>';
    for (int i = 0; i < elements; ++i)
        out += "<p0:e xmlns:q=\"v\"/>";
    return out + "</r>";
}

QByteArray docx(const QByteArray& body)
{
    ZipWriter zip;
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override "
            "PartName=\"/word/document.xml\" ContentType=\"application/"
            "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    zip.add(
        QStringLiteral("_rels/.rels"),
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
        "relationships/officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    zip.add(QStringLiteral("word/document.xml"),
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
            "<w:body>" +
                body + "</w:body></w:document>");
    return zip.finish();
}

QByteArray nestedTables(int levels, bool nested)
{
    QByteArray open, close;
    for (int i = 0; i < levels; ++i) {
        const QByteArray p =
            "<w:p><w:r><w:t>Ячейка " + QByteArray::number(i) + "</w:t></w:r></w:p>";
        if (nested || i == 0) {
            open += "<w:tbl><w:tr><w:tc>" + p;
            close.prepend("<w:p/></w:tc></w:tr></w:tbl>");
        } else {
            open += p;
        }
    }
    return docx(open + close);
}

void parse(const QByteArray& xml)
{
    try {
        XmlTree::parse(xml, QStringLiteral("part.xml"), QStringLiteral("f.docx"));
    } catch (const PackageError&) {
    }
}

void readAndLayOut(const QByteArray& bytes)
{
    QTextDocument doc;
    DocumentFile::read(doc, bytes, QStringLiteral("f.docx"));
    doc.setPageSize(QSizeF(600, 800));
    doc.documentLayout()->documentSize();
}

void readAndSave(const QByteArray& bytes)
{
    QTextDocument doc;
    DocumentFile::read(doc, bytes, QStringLiteral("f.docx"));
    DocumentFile::encode(doc, QStringLiteral("f.docx"));
    DocumentFile::encode(doc, QStringLiteral("f.odt"));
}

bool report(const char* what, const PairTiming::Pair& pair)
{
    std::printf("%s: %.1f ms against %.1f ms, ratio %.2f (processor %.2f), limit %.1f\n", what,
                pair.first, pair.second, pair.ratio, pair.cpuRatio, kLimit);
    return pair.ratio <= kLimit || pair.cpuRatio <= kLimit;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    bool ok = true;
    // First, while the process has not grown yet: what reading and saving
    // add to its peak.
    {
        const QByteArray hugeFace = QByteArray("Шрифт").repeated(10 << 20);
        const QByteArray body = "<w:p><w:r><w:rPr><w:rFonts w:ascii=\"%\"/></w:rPr>"
                                "<w:t>Вопрос</w:t></w:r></w:p>";
        const QByteArray bigFont = docx(QByteArray(body).replace("%", hugeFace));
        const long before = peakMb();
        const double ms = PairTiming::timeMs([&] { readAndSave(bigFont); });
        const long grown = peakMb() - before;
        std::printf(".docx of %lld KB with a %lld MB font name, read and saved as .docx and "
                    ".odt: %.0f ms, peak memory grew by %ld MB (limit %ld)\n",
                    static_cast<long long>(bigFont.size() >> 10),
                    static_cast<long long>(hugeFace.size() >> 20), ms, grown, kMemoryLimitMb);
        ok &= grown <= kMemoryLimitMb;
    }

    const QByteArray attributes = manyAttributes(300000, false);
    const QByteArray doubled = manyAttributes(300000, true);
    const QByteArray sameSize = ordinaryPart(attributes.size());
    ok &= report("300 000 attributes",
                 PairTiming::measurePair(
                     rounds, [&] { parse(attributes); }, [&] { parse(sameSize); }));
    ok &= report("300 000 attributes, the last twice",
                 PairTiming::measurePair(
                     rounds, [&] { parse(doubled); }, [&] { parse(sameSize); }));

    const QByteArray declarations = manyDeclarations(100000, 200000);
    const QByteArray sameSize2 = ordinaryPart(declarations.size());
    ok &= report("100 000 prefixes, 200 000 declaring elements",
                 PairTiming::measurePair(
                     rounds, [&] { parse(declarations); }, [&] { parse(sameSize2); }));

    const QByteArray deep = nestedTables(40, true);
    const QByteArray flat = nestedTables(40, false);
    std::printf(".docx of tables 40 deep: %lld bytes\n", static_cast<long long>(deep.size()));
    ok &= report("tables 40 deep, read and laid out",
                 PairTiming::measurePair(
                     rounds, [&] { readAndLayOut(deep); }, [&] { readAndLayOut(flat); }));

    std::printf(ok ? "all within limits\n" : "OVER A LIMIT\n");
    return ok ? 0 : 1;
}
