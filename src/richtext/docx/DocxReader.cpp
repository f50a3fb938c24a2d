/*
 * Opens the package, finds its main part and feeds what that part links to into one shared
 * DocumentBuilder. read owns the builder and the error path; readDocument does the work in a fixed
 * order: package checks, main part, links, styles and numbering, notes, body, then headers and
 * footers. Parts are reached through relationships, which readRelationships loads and
 * resolveTarget turns into part names. DocxBody does the conversion of the body and calls back
 * here for picture bytes by relationship id.
 */
#include "richtext/docx/DocxReader.h"

#include "richtext/docx/DocxBody.h"
#include "richtext/docx/DocxStyles.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageError.h"
#include "richtext/package/PackageTexts.h"
#include "richtext/package/XmlTree.h"
#include "richtext/package/ZipPackage.h"

#include <QTextDocument>
#include <QUrl>

namespace DocxReader {

namespace {

// Relationship types are compared by their ending, because the transitional and strict forms of
// Office Open XML put different prefixes before the same last step.
const QLatin1String kOfficeDocument("/officeDocument");

// One entry of a .rels part; its id is the key in Relationships. An internal target that climbs
// out of the package leaves target empty too, so test external rather than emptiness to tell the
// two apart.
struct Relationship
{
    QString type;
    QString target; // resolved part name; empty for external targets
    bool external = false;
};

using Relationships = QHash<QString, Relationship>;

// "word/document.xml" gives "word/_rels/document.xml.rels". For an empty part slash is -1, both
// halves are empty and the result is "_rels/.rels", the links of the package itself.
QString relsPartOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    return part.left(slash + 1) + QLatin1String("_rels/") + part.mid(slash + 1) +
           QLatin1String(".rels");
}

// A part without a .rels part simply has no links, so the result is empty and nothing is thrown.
// If an Id occurs twice, the later entry replaces the earlier one.
Relationships readRelationships(ZipPackage& package, const QString& part)
{
    Relationships rels;
    const QString relsPart = relsPartOf(part);
    if (!package.contains(relsPart))
        return rels;
    const XmlTree tree = XmlTree::read(package, relsPart);
    for (const XmlNode& r : tree.root.children) {
        if (!r.is(QLatin1String("rel:Relationship")))
            continue;
        Relationship rel;
        rel.type = r.attr(QLatin1String("Type"));
        rel.external = r.attr(QLatin1String("TargetMode")) == QLatin1String("External");
        if (!rel.external)
            rel.target = resolveTarget(part, r.attr(QLatin1String("Target")));
        rels.insert(r.attr(QLatin1String("Id")), rel);
    }
    return rels;
}

// The content type the package gives a part: its Override, else the Default
// of its extension.
QString contentType(const XmlTree& types, const QString& part)
{
    // PartName in [Content_Types].xml starts with a slash, while part names here do not, so one is
    // added before comparing.
    const QString absolute = u'/' + part;
    QString byExtension;
    const QString extension = part.section(u'.', -1);
    for (const XmlNode& entry : types.root.children) {
        if (entry.is(QLatin1String("ct:Override")) &&
            entry.attr(QLatin1String("PartName")).compare(absolute, Qt::CaseInsensitive) == 0)
            return entry.attr(QLatin1String("ContentType"));
        // A matching Default is only remembered, since an Override further down must still win
        // over it.
        if (entry.is(QLatin1String("ct:Default")) &&
            entry.attr(QLatin1String("Extension")).compare(extension, Qt::CaseInsensitive) == 0)
            byExtension = entry.attr(QLatin1String("ContentType"));
    }
    return byExtension;
}

bool isWordDocumentType(const QString& type)
{
    // Documents, templates and their macro-enabled kinds all hold a
    // WordprocessingML body.
    return type.startsWith(QLatin1String("application/vnd.openxmlformats-officedocument.wordprocessingml.")) ||
           type == QLatin1String("application/vnd.ms-word.document.macroEnabled.main+xml") ||
           type == QLatin1String("application/vnd.ms-word.template.macroEnabledTemplate.main+xml");
}

// The notes of footnotes.xml or endnotes.xml as RTF groups by id; Word's
// separator notes are no notes.
QHash<QString, QByteArray> readNotes(ZipPackage& package, const QString& part, bool endnotes)
{
    QHash<QString, QByteArray> notes;
    if (part.isEmpty() || !package.contains(part))
        return notes;
    const XmlTree tree = XmlTree::read(package, part);
    const QLatin1String name = endnotes ? QLatin1String("w:endnote") : QLatin1String("w:footnote");
    for (const XmlNode& note : tree.root.children) {
        if (!note.is(name))
            continue;
        // A note without w:type is an ordinary one, hence the default.
        const QString type = note.attr(QLatin1String("w:type"), QStringLiteral("normal"));
        if (type != QLatin1String("normal"))
            continue;
        QStringList paragraphs = DocxBody::paragraphTexts(note);
        QByteArray group = endnotes ? "{\\footnote\\ftnalt\\pard\\plain {\\super\\chftn}"
                                    : "{\\footnote\\pard\\plain {\\super\\chftn}";
        // \par separates paragraphs and does not end them, so none follows the last: two
        // paragraphs a and b give the reference mark, a, \par, b and the closing brace.
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                group += "\\par ";
            group += RtfText::escape(paragraphs.at(i));
        }
        group += '}';
        notes.insert(note.attr(QLatin1String("w:id")), group);
    }
    return notes;
}

// Fills the builder from the package or throws PackageError. The checks of the content types, main
// part and links come before anything is given to the builder, so a file failing those leaves no
// content behind.
void readDocument(ZipPackage& package, DocumentBuilder& builder)
{
    const QString path = package.path();
    if (!package.contains(QStringLiteral("[Content_Types].xml")))
        throw PackageError(path, PackageTexts::missingPart.arg(QStringLiteral("[Content_Types].xml")));
    const XmlTree types = XmlTree::read(package, QStringLiteral("[Content_Types].xml"));
    if (!package.contains(QStringLiteral("_rels/.rels")))
        throw PackageError(path, PackageTexts::missingPart.arg(QStringLiteral("_rels/.rels")));

    QString main;
    // The empty part name stands for the package, so targets resolve from its root.
    const Relationships packageRels = readRelationships(package, QString());
    for (const Relationship& rel : packageRels) {
        if (rel.type.endsWith(kOfficeDocument) && !rel.external) {
            main = rel.target;
            break;
        }
    }
    if (main.isEmpty())
        throw PackageError(path, PackageTexts::noMainDocument);
    if (!package.contains(main))
        throw PackageError(path, PackageTexts::missingPart.arg(main));
    const QString type = contentType(types, main);
    if (!isWordDocumentType(type))
        throw PackageError(path, PackageTexts::wrongContentType.arg(type));

    const XmlTree document = XmlTree::read(package, main);
    const Relationships rels = readRelationships(package, main);
    // Every internal link the body uses must lead somewhere: a file whose
    // links point nowhere is damaged, and Word refuses it too.
    for (auto it = rels.constBegin(); it != rels.constEnd(); ++it) {
        if (it->external)
            continue;
        // Later steps rely on this check: styles, numbering, pictures, headers and footers are
        // read by target without asking again whether the part exists.
        if (it->target.isEmpty() || !package.contains(it->target))
            throw PackageError(path, PackageTexts::brokenRelationship.arg(main, it.key(), it->target));
    }
    const auto partOf = [&](const QString& suffix) {
        for (const Relationship& rel : rels) {
            if (!rel.external && rel.type.endsWith(suffix))
                return rel.target;
        }
        return QString();
    };

    // The styles keep pointers to nodes of stylesTree, so that tree must stay alive and unchanged
    // for as long as the body uses them. List levels are copied out of numberingTree during load.
    DocxStyles styles;
    XmlTree stylesTree;
    XmlTree numberingTree;
    const QString stylesPart = partOf(QStringLiteral("/styles"));
    const QString numberingPart = partOf(QStringLiteral("/numbering"));
    if (!stylesPart.isEmpty())
        stylesTree = XmlTree::read(package, stylesPart);
    if (!numberingPart.isEmpty())
        numberingTree = XmlTree::read(package, numberingPart);
    styles.load(stylesPart.isEmpty() ? nullptr : &stylesTree.root,
                numberingPart.isEmpty() ? nullptr : &numberingTree.root);

    // Pictures are cached by part name and not by relationship id, so two ids that lead to the
    // same part read its bytes once.
    QHash<QString, std::pair<QString, QByteArray>> pictures;
    DocxBody body(builder, styles, [&](const QString& relId) -> std::pair<QString, QByteArray> {
        const auto rel = rels.constFind(relId);
        if (rel == rels.constEnd())
            throw PackageError(path, PackageTexts::missingRelationship.arg(main, relId));
        // An external picture yields an empty name and no bytes; nothing is fetched. An unknown
        // id, by contrast, is an error.
        if (rel->external)
            return {};
        auto known = pictures.constFind(rel->target);
        if (known == pictures.constEnd())
            known = pictures.insert(rel->target, {rel->target, package.read(rel->target)});
        return *known;
    });
    // Notes are handed over before blocks runs, as the body refers to them by id. Without such a
    // part partOf returns an empty name and readNotes an empty hash.
    body.setNotes(readNotes(package, partOf(QStringLiteral("/footnotes")), false),
                  readNotes(package, partOf(QStringLiteral("/endnotes")), true));

    const XmlNode* bodyNode = document.root.child(QLatin1String("w:body"));
    if (!bodyNode)
        throw PackageError(path, PackageTexts::xmlBroken.arg(main).arg(1).arg(QStringLiteral("w:body")));
    body.blocks(*bodyNode, document);

    // Headers and footers are not shown; they are kept, as the RTF reader
    // keeps them, so that saving as RTF writes them too.
    if (const XmlNode* sectPr = bodyNode->child(QLatin1String("w:sectPr"))) {
        for (const XmlNode& ref : sectPr->children) {
            const bool header = ref.is(QLatin1String("w:headerReference"));
            if (!header && !ref.is(QLatin1String("w:footerReference")))
                continue;
            // A header or footer reference that leads nowhere inside the package is passed over,
            // unlike a picture id without a relationship, which throws.
            const auto rel = rels.constFind(ref.attr(QLatin1String("r:id")));
            if (rel == rels.constEnd() || rel->external)
                continue;
            // RTF names the kinds by suffix: "first" gives headerf, and "even" gives headerl
            // because even pages are left-hand pages. Other kinds keep plain header or footer.
            const QString kind = ref.attr(QLatin1String("w:type"), QStringLiteral("default"));
            QByteArray destination = header ? "header" : "footer";
            if (kind == QLatin1String("first"))
                destination += 'f';
            else if (kind == QLatin1String("even"))
                destination += 'l';
            const XmlTree part = XmlTree::read(package, rel->target);
            builder.keep(RtfText::group(destination, DocxBody::paragraphTexts(part.root)));
        }
    }
}

} // namespace

// Percent escapes are decoded before the split, so an encoded ".." counts as a step up too. From
// "word/document.xml", "../media/a.png" starts with the step "word", drops it and gives
// "media/a.png"; a leading slash ignores the source part and starts at the root.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString relative = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList steps;
    if (!relative.startsWith(u'/')) {
        steps = sourcePart.split(u'/');
        steps.removeLast(); // the part's own name
    }
    for (const QString& step : relative.split(u'/', Qt::SkipEmptyParts)) {
        if (step == QLatin1String("."))
            continue;
        if (step == QLatin1String("..")) {
            // Nothing is left to step out of, so the target lies outside the package; readDocument
            // then rejects the link as broken.
            if (steps.isEmpty())
                return QString();
            steps.removeLast();
            continue;
        }
        steps.append(step);
    }
    return steps.join(u'/');
}

// On any exception the builder's editing is closed before the same exception goes on to the
// caller; finish runs only after a complete read.
void read(const QByteArray& bytes, QTextDocument& doc, const QString& path)
{
    DocumentBuilder builder(doc);
    try {
        ZipPackage package(bytes, path);
        readDocument(package, builder);
    } catch (...) {
        builder.endEditing();
        throw;
    }
    builder.finish();
}

} // namespace DocxReader
