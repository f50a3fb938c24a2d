/*
 * Turns a QTextDocument into .docx bytes along one of two paths. If the document has no .docx
 * source, newPackage builds a package from scratch; otherwise write() compares the fresh body with
 * the one at load and returns the source bytes when they match, or rebuilds the package around the
 * new body. DocxBodyWriter::write supplies the body XML on both paths, together with the pictures,
 * lists and notes that body refers to. The rest is bookkeeping that keeps parts, relationships and
 * content types in step, since a part the body points at needs all three.
 */
#include "richtext/docx/DocxWriter.h"

#include "richtext/RichTextFormat.h"
#include "richtext/docx/DocxBodyWriter.h"
#include "richtext/docx/DocxReader.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlEscape.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QTextDocument>
#include <algorithm>
#include <cctype>

namespace DocxWriter {

using DocxBodyWriter::Picture;
using DocxBodyWriter::numberingXml;
using DocxBodyWriter::notesXml;

namespace {

// These four namespaces are bound to the prefixes w, r, m and wp, both in newPackage's root
// attributes and in write()'s loop over the old root. A prefix that the body XML starts to use has
// to be added in both places, or the main part stops being well-formed.
const QLatin1String kNsW("http://schemas.openxmlformats.org/wordprocessingml/2006/main");
const QLatin1String kNsR("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QLatin1String kNsM("http://schemas.openxmlformats.org/officeDocument/2006/math");
const QLatin1String kNsWp("http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing");
const QLatin1String kRelImage("http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
// Besides being written out, this type and the footnotes one are compared for equality in write()
// to find the parts the package already has.
const QLatin1String kRelNumbering(
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/numbering");
const QLatin1String kRelFootnotes(
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes");

// Adds XML in front of a part's closing tag.
QByteArray insertBeforeEnd(const QByteArray& part, const QByteArray& closing, const QString& xml)
{
    // The last occurrence is the root's own end tag, so the XML becomes the root's last children.
    // A part without that closing tag comes back unchanged.
    const qsizetype at = part.lastIndexOf(closing);
    if (at < 0)
        return part;
    QByteArray out = part;
    out.insert(at, xml.toUtf8());
    return out;
}

// The relationships of word/document.xml by target part, for pictures.
QHash<QString, QString> imageRels(ZipPackage& package, const QString& main)
{
    // Maps a part name to its relationship id. All internal relationships are taken, whatever
    // their type; if two lead to the same part, the later id replaces the earlier one.
    QHash<QString, QString> rels;
    const qsizetype slash = main.lastIndexOf(u'/');
    // A part's relationships sit in a _rels folder beside it: "word/document.xml" gives
    // "word/_rels/document.xml.rels". With no slash in the name, slash is -1 and the result is
    // "_rels/document.xml.rels".
    const QString relsPart = main.left(slash + 1) + QLatin1String("_rels/") + main.mid(slash + 1) + QLatin1String(".rels");
    if (!package.contains(relsPart))
        return rels;
    const XmlTree tree = XmlTree::read(package, relsPart);
    for (const XmlNode& r : tree.root.children) {
        // An external target is an address outside the package, so it can't be resolved to a part
        // name.
        if (r.attr(QLatin1String("TargetMode")) == QLatin1String("External"))
            continue;
        rels.insert(DocxReader::resolveTarget(main, r.attr(QLatin1String("Target"))), r.attr(QLatin1String("Id")));
    }
    return rels;
}

// Follows the package's root relationships to the main part, which need not be called
// word/document.xml; that name is only the fallback when no relationship matches. The first match
// wins.
QString mainPart(ZipPackage& package)
{
    const XmlTree rels = XmlTree::read(package, QStringLiteral("_rels/.rels"));
    for (const XmlNode& r : rels.root.children) {
        // Only the end of the type is compared, so the namespace in front of it may vary. The
        // target is resolved against an empty base because these relationships belong to the
        // package root.
        if (r.attr(QLatin1String("Type")).endsWith(QLatin1String("/officeDocument")))
            return DocxReader::resolveTarget(QString(), r.attr(QLatin1String("Target")));
    }
    return QStringLiteral("word/document.xml");
}

// Knows the same four extensions that newPackage declares as defaults. Whatever is not png, jpeg
// or emf is declared as WMF, so a new picture format needs a case here and a default there.
const char* contentTypeOf(const QString& extension)
{
    if (extension == QLatin1String("png"))
        return "image/png";
    if (extension == QLatin1String("jpeg"))
        return "image/jpeg";
    if (extension == QLatin1String("emf"))
        return "image/x-emf";
    return "image/x-wmf";
}

// One image relationship per picture. Targets are relative to the main part's folder: with main
// "word/document.xml" the folder is "word/", 5 characters, and "word/media/a.png" becomes
// "media/a.png". The cut is by length alone, so picture parts must lie under that folder.
QString relsEntries(const std::vector<Picture>& pictures, const QString& main)
{
    QString out;
    const QString folder = main.left(main.lastIndexOf(u'/') + 1);
    for (const Picture& p : pictures)
        out += QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/>")
                   .arg(p.relId, kRelImage, p.part.mid(folder.size()));
    return out;
}

// A header or footer kept from the file the document was read from (its
// RTF group), as a part of a new package.
struct HeaderPart
{
    bool footer = false;
    QString type; // w:type: default, first, even
    QString xml;
};

// Picks the header and footer groups out of the kept RTF preamble and rebuilds each as a complete
// XML part. Only paragraph text and tabs are carried over, one run per paragraph. The order of the
// result matters, because newPackage numbers the parts by their index.
std::vector<HeaderPart> headerParts(const QTextDocument& doc)
{
    std::vector<HeaderPart> parts;
    for (const QByteArray& group : RichText::keptPreamble(doc)) {
        // Reads the control word after the opening "{\", which takes the first two characters. The
        // cast to uchar is needed because isalpha is undefined for negative char values.
        qsizetype end = 2;
        while (end < group.size() && std::isalpha(uchar(group.at(end))))
            ++end;
        const QByteArray word = group.mid(2, end - 2);
        HeaderPart part;
        part.footer = word.startsWith("footer");
        if (!group.startsWith("{\\") || (!part.footer && !word.startsWith("header")))
            continue;
        // "header" and "footer" both have six letters, so what follows is the kind: "headerf"
        // leaves "f" for the first page, "footerl" leaves "l" for even pages, and "header" or
        // "headerr" falls to the default.
        const QByteArray kind = word.mid(6);
        part.type = kind == "f"   ? QStringLiteral("first")
                    : kind == "l" ? QStringLiteral("even")
                                  : QStringLiteral("default");
        // Each kind once: the first section's, as the new document has one.
        if (std::any_of(parts.begin(), parts.end(), [&](const HeaderPart& p) {
                return p.footer == part.footer && p.type == part.type;
            }))
            continue;
        QString body;
        for (const QString& paragraph : RtfText::paragraphs(group)) {
            body += QLatin1String("<w:p><w:r>");
            // Tabs become elements of their own between the text pieces: "a\tb" gives text, tab,
            // text. Empty pieces write no w:t, so a leading tab yields just the tab and then the
            // text.
            const QStringList pieces = paragraph.split(u'\t');
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (i > 0)
                    body += QLatin1String("<w:tab/>");
                // Without xml:space="preserve" Word drops spaces at the ends of a piece.
                if (!pieces.at(i).isEmpty())
                    body += QLatin1String("<w:t xml:space=\"preserve\">") +
                            XmlEscape::escape(pieces.at(i)) + QLatin1String("</w:t>");
            }
            body += QLatin1String("</w:r></w:p>");
        }
        const QLatin1String root = part.footer ? QLatin1String("w:ftr") : QLatin1String("w:hdr");
        part.xml =
            QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<") +
            root + QLatin1String(" xmlns:w=\"") + kNsW + QLatin1String("\">") + body +
            QLatin1String("</") + root + u'>';
        parts.push_back(std::move(part));
    }
    return parts;
}

// Builds a package from nothing. The content types and relationships are gathered as strings first
// and the parts are added afterwards under the same conditions; the two halves must agree, or the
// package declares parts it lacks or holds parts nobody refers to.
QByteArray newPackage(const QTextDocument& doc)
{
    // There is no earlier package, so no picture has a relationship yet and the map of known
    // images is empty.
    const DocxBodyWriter::Result w = DocxBodyWriter::write(doc, {}, false);
    const QString main = QStringLiteral("word/document.xml");
    QString types = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Default Extension=\"png\" ContentType=\"image/png\"/><Default Extension=\"jpeg\" ContentType=\"image/jpeg\"/>"
        "<Default Extension=\"emf\" ContentType=\"image/x-emf\"/><Default Extension=\"wmf\" ContentType=\"image/x-wmf\"/>"
        "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>");
    QString rels = relsEntries(w.pictures, main);
    ZipWriter zip;
    if (!w.lists.empty()) {
        types += QLatin1String("<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>");
        rels += QStringLiteral("<Relationship Id=\"rIdVarnoqNumbering\" Type=\"%1\" Target=\"numbering.xml\"/>").arg(kRelNumbering);
    }
    if (!w.notes.empty()) {
        types += QLatin1String("<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                               "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>");
        rels += QStringLiteral("<Relationship Id=\"rIdVarnoqNotes\" Type=\"%1\" Target=\"footnotes.xml\"/>").arg(kRelFootnotes);
    }
    // Headers and footers the document was read with (from RTF or .odt).
    const std::vector<HeaderPart> headers = headerParts(doc);
    QString references;
    bool firstPage = false;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const HeaderPart& h = headers[i];
        const QString kind = h.footer ? QStringLiteral("footer") : QStringLiteral("header");
        // Headers and footers share one counter, the index plus one: a header followed by a footer
        // gives header1.xml and footer2.xml. The loop that adds the parts at the end rebuilds
        // these names from the same index, so the list must not be reordered in between.
        const QString part = QStringLiteral("%1%2.xml").arg(kind).arg(i + 1);
        types += QStringLiteral("<Override PartName=\"/word/%1\" ContentType=\"application/"
                                "vnd.openxmlformats-officedocument.wordprocessingml.%2+xml\"/>")
                     .arg(part, kind);
        // Dropping the four characters of ".xml" makes the id follow the part name: "header1.xml"
        // gives "rIdVarnoqheader1".
        const QString id = QStringLiteral("rIdVarnoq") + part.chopped(4);
        rels += QStringLiteral("<Relationship Id=\"%1\" Type=\"http://schemas.openxmlformats.org/"
                               "officeDocument/2006/relationships/%2\" Target=\"%3\"/>")
                    .arg(id, kind, part);
        // References come first in the section's settings, headers before footers.
        const QString reference =
            QStringLiteral("<w:%1Reference w:type=\"%2\" r:id=\"%3\"/>").arg(kind, h.type, id);
        // Headers are put in front and footers at the back, so any mixture comes out sorted.
        // Header A, footer B, header C gives C, A, B; the order among headers doesn't matter, as
        // each names its own type.
        references = h.footer ? references + reference : reference + references;
        // One first-page header or footer is enough to need w:titlePg below; without that element
        // Word doesn't use the first-page ones.
        firstPage = firstPage || h.type == QLatin1String("first");
    }
    types += QLatin1String("</Types>");
    const QString rootAttrs = QStringLiteral(" xmlns:w=\"%1\" xmlns:r=\"%2\" xmlns:m=\"%3\" xmlns:wp=\"%4\"")
                                  .arg(kNsW, kNsR, kNsM, kNsWp);
    zip.add(QStringLiteral("[Content_Types].xml"), types.toUtf8());
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
            "officeDocument\" Target=\"word/document.xml\"/></Relationships>");
    // w:sectPr has to be the last child of the body, and its own children have a fixed order:
    // references, page size, margins, then titlePg. The sizes are in twentieths of a point, so
    // 11906 by 16838 is an A4 page.
    zip.add(main,
            (QLatin1String(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document") +
             rootAttrs + QLatin1String("><w:body>") + w.body + QLatin1String("<w:sectPr>") +
             references +
             QLatin1String("<w:pgSz w:w=\"11906\" w:h=\"16838\"/><w:pgMar w:top=\"1134\" "
                           "w:right=\"850\" w:bottom=\"1134\" w:left=\"1701\" w:header=\"708\" "
                           "w:footer=\"708\" w:gutter=\"0\"/>") +
             (firstPage ? QLatin1String("<w:titlePg/>") : QLatin1String()) +
             QLatin1String("</w:sectPr></w:body></w:document>"))
                .toUtf8());
    zip.add(QStringLiteral("word/_rels/document.xml.rels"),
            (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
             rels + QLatin1String("</Relationships>"))
                .toUtf8());
    if (!w.lists.empty())
        zip.add(QStringLiteral("word/numbering.xml"),
                (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering xmlns:w=\"") +
                 kNsW + QLatin1String("\">") + numberingXml(w.lists) + QLatin1String("</w:numbering>"))
                    .toUtf8());
    // The two separator notes take the ids -1 and 0, so the notes from notesXml must not use
    // these.
    if (!w.notes.empty())
        zip.add(QStringLiteral("word/footnotes.xml"),
                (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"") +
                 kNsW + QLatin1String("\"><w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
                                      "<w:footnote w:type=\"continuationSeparator\" w:id=\"0\"><w:p><w:r><w:continuationSeparator/>"
                                      "</w:r></w:p></w:footnote>") +
                 notesXml(w.notes) + QLatin1String("</w:footnotes>"))
                    .toUtf8());
    for (std::size_t i = 0; i < headers.size(); ++i)
        zip.add(QStringLiteral("word/%1%2.xml")
                    .arg(headers[i].footer ? QLatin1String("footer") : QLatin1String("header"))
                    .arg(i + 1),
                headers[i].xml.toUtf8());
    for (const Picture& p : w.pictures)
        zip.add(p.part, p.bytes);
    return zip.finish();
}

} // namespace

QByteArray body(const QTextDocument& doc)
{
    const PackageFormat::Source source = PackageFormat::source(doc);
    // Stays empty for a document that did not come from a .docx, which matches what newPackage
    // passes.
    QHash<QString, QString> images;
    if (source.kind == PackageFormat::Source::Kind::Docx) {
        ZipPackage package(source.bytes, QString());
        images = imageRels(package, mainPart(package));
    }
    return DocxBodyWriter::write(doc, images, source.kind == PackageFormat::Source::Kind::Docx).body.toUtf8();
}

QByteArray write(const QTextDocument& doc)
{
    const PackageFormat::Source source = PackageFormat::source(doc);
    if (source.kind != PackageFormat::Source::Kind::Docx)
        return newPackage(doc);
    ZipPackage package(source.bytes, QString());
    const QString main = mainPart(package);
    const DocxBodyWriter::Result w = DocxBodyWriter::write(doc, imageRels(package, main), true);
    const QByteArray body = w.body.toUtf8();
    // Both sides of the comparison are writer output, not the file's own XML, so whatever the
    // writer phrases differently from the file doesn't count as an edit. On a match the source
    // bytes are returned without rebuilding the archive.
    if (body == PackageFormat::bodyAtLoad(doc, source, DocxReader::read, DocxWriter::body))
        return source.bytes;

    // The main part again: its root element and section settings as they
    // were, the body new.
    const XmlTree document = XmlTree::read(package, main);
    const XmlNode* bodyNode = document.root.child(QLatin1String("w:body"));
    // Everything from the root's start tag up to the body is taken from the source, so the file's
    // own namespace declarations and any element ahead of the body survive.
    QString root = QString::fromUtf8(
        document.source.mid(document.root.begin, bodyNode->begin - document.root.begin));
    // Measured once, before the loop. Declarations are inserted at the first '>', which is at this
    // position or beyond it, so the first rootEnd characters remain the original start tag and
    // each test looks only at what the file itself declared.
    const qsizetype rootEnd = root.indexOf(u'>');
    for (const auto& [prefix, uri] : {std::pair{QLatin1String("w"), kNsW}, std::pair{QLatin1String("r"), kNsR},
                                      std::pair{QLatin1String("m"), kNsM}, std::pair{QLatin1String("wp"), kNsWp}}) {
        if (!root.left(rootEnd).contains(QLatin1String("xmlns:") + prefix + QLatin1String("=\"") + uri))
            root.insert(root.indexOf(u'>'), QLatin1String(" xmlns:") + prefix + QLatin1String("=\"") + uri + u'"');
    }
    // Only the section settings directly under the body are copied. They keep their header and
    // footer ids, which stay valid because existing relationships are added to and never removed.
    // Stays empty when the body has none.
    QString sectPr;
    if (const XmlNode* s = bodyNode->child(QLatin1String("w:sectPr")))
        sectPr = QString::fromUtf8(document.source.mid(s->begin, s->end - s->begin));
    const QByteArray newMain = (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n") + root +
                                QLatin1String("<w:body>") + w.body + sectPr + QLatin1String("</w:body></w:document>"))
                                   .toUtf8();

    const QString relsPart = main.left(main.lastIndexOf(u'/') + 1) + QLatin1String("_rels/") +
                             main.mid(main.lastIndexOf(u'/') + 1) + QLatin1String(".rels");
    // From here on newRels and newTypes collect only what has to be added. If one stays empty, its
    // part is copied raw in the loop below.
    QString newRels = relsEntries(w.pictures, main);
    // New lists and notes go into the file's numbering and notes, or into new
    // parts where it has none.
    QString numberingPart;
    QString notesPart;
    {
        // Without a relationships part the tree is empty, the loop finds nothing, and lists and
        // notes both get new parts.
        const XmlTree rels = package.contains(relsPart) ? XmlTree::read(package, relsPart) : XmlTree();
        for (const XmlNode& r : rels.root.children) {
            if (r.attr(QLatin1String("Type")) == kRelNumbering)
                numberingPart = DocxReader::resolveTarget(main, r.attr(QLatin1String("Target")));
            else if (r.attr(QLatin1String("Type")) == kRelFootnotes)
                notesPart = DocxReader::resolveTarget(main, r.attr(QLatin1String("Target")));
        }
    }
    QString newTypes;
    // Must be worked out before numberingPart and notesPart are filled in below. Afterwards the
    // names are set in either case, and only these flags tell a part to be created from one to be
    // extended.
    const bool addNumbering = !w.lists.empty() && numberingPart.isEmpty();
    const bool addNotes = !w.notes.empty() && notesPart.isEmpty();
    if (addNumbering) {
        numberingPart = QStringLiteral("word/numbering.xml");
        newRels += QStringLiteral("<Relationship Id=\"rIdVarnoqNumbering\" Type=\"%1\" Target=\"numbering.xml\"/>").arg(kRelNumbering);
        newTypes += QLatin1String("<Override PartName=\"/word/numbering.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.wordprocessingml.numbering+xml\"/>");
    }
    if (addNotes) {
        notesPart = QStringLiteral("word/footnotes.xml");
        newRels += QStringLiteral("<Relationship Id=\"rIdVarnoqNotes\" Type=\"%1\" Target=\"footnotes.xml\"/>").arg(kRelFootnotes);
        newTypes += QLatin1String("<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>");
    }
    QByteArray typesXml = package.read(QStringLiteral("[Content_Types].xml"));
    for (const Picture& p : w.pictures) {
        // The text after the last dot: "word/media/a.png" gives "png".
        const QString extension = p.part.section(u'.', -1);
        // A package may declare an extension only once. The first test covers what the file
        // already has, the second covers an earlier picture in this loop, so two new PNGs add one
        // entry.
        if (!typesXml.contains("Extension=\"" + extension.toLatin1() + '"') && !newTypes.contains(extension))
            newTypes += QStringLiteral("<Default Extension=\"%1\" ContentType=\"%2\"/>")
                            .arg(extension, QLatin1String(contentTypeOf(extension)));
    }

    ZipWriter zip;
    // Goes through the old package in its own order and replaces only the parts that gain
    // something; the others are passed on in their raw form. Parts that are new to the package are
    // added after the loop.
    for (const QString& name : package.names()) {
        if (name == main) {
            zip.add(name, newMain);
        } else if (name == relsPart && !newRels.isEmpty()) {
            zip.add(name, insertBeforeEnd(package.read(name), "</Relationships>", newRels));
        } else if (name == QLatin1String("[Content_Types].xml") && !newTypes.isEmpty()) {
            zip.add(name, insertBeforeEnd(typesXml, "</Types>", newTypes));
        } else if (name == numberingPart && !addNumbering && !w.lists.empty()) {
            // Word wants every abstractNum before the first num.
            QByteArray part = package.read(name);
            const QString xml = numberingXml(w.lists);
            // The space in "<w:num " keeps the search from stopping at w:numFmt or w:numbering. It
            // cuts the new XML into the abstract definitions before the first w:num and the w:num
            // elements from there on. The merged part then runs: old abstracts, new abstracts, old
            // nums, new nums.
            const qsizetype split = xml.indexOf(QLatin1String("<w:num "));
            const qsizetype firstNum = part.indexOf("<w:num ");
            // With no w:num in the file, both halves go before the closing tag, abstract
            // definitions first, which gives the same order.
            if (firstNum >= 0)
                part.insert(firstNum, xml.left(split).toUtf8());
            else
                part = insertBeforeEnd(part, "</w:numbering>", xml.left(split));
            zip.add(name, insertBeforeEnd(part, "</w:numbering>", xml.mid(split)));
        } else if (name == notesPart && !addNotes && !w.notes.empty()) {
            zip.add(name, insertBeforeEnd(package.read(name), "</w:footnotes>", notesXml(w.notes)));
        } else {
            zip.addRaw(package.readRaw(name));
        }
    }
    // The loop could only extend a relationships part that exists; a package without one gets it
    // here, and only if there is something to put in it.
    if (!package.contains(relsPart) && !newRels.isEmpty())
        zip.add(relsPart, (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<Relationships "
                                         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">") +
                           newRels + QLatin1String("</Relationships>")).toUtf8());
    if (addNumbering)
        zip.add(numberingPart, (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:numbering xmlns:w=\"") +
                                kNsW + QLatin1String("\">") + numberingXml(w.lists) + QLatin1String("</w:numbering>")).toUtf8());
    if (addNotes)
        zip.add(notesPart, (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:footnotes xmlns:w=\"") +
                            kNsW + QLatin1String("\">") + notesXml(w.notes) + QLatin1String("</w:footnotes>")).toUtf8());
    for (const Picture& p : w.pictures) {
        // A part of that name was already copied by the loop, and adding it again would put two
        // entries with one name into the archive.
        if (!package.contains(p.part))
            zip.add(p.part, p.bytes);
    }
    return zip.finish();
}

} // namespace DocxWriter
