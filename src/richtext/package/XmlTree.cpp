#include "richtext/package/XmlTree.h"

#include "richtext/package/PackageError.h"
#include "richtext/package/PackageTexts.h"
#include "richtext/package/ZipPackage.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

struct Namespace
{
    const char* uri;
    const char* prefix;
};

// The namespaces the readers look at. Transitional and strict Office Open XML
// spell theirs differently and mean the same.
const Namespace kNamespaces[] = {
    {"http://schemas.openxmlformats.org/wordprocessingml/2006/main", "w"},
    {"http://purl.oclc.org/ooxml/wordprocessingml/main", "w"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/math", "m"},
    {"http://purl.oclc.org/ooxml/officeDocument/math", "m"},
    {"http://schemas.openxmlformats.org/officeDocument/2006/relationships", "r"},
    {"http://purl.oclc.org/ooxml/officeDocument/relationships", "r"},
    {"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing", "wp"},
    {"http://purl.oclc.org/ooxml/drawingml/wordprocessingDrawing", "wp"},
    {"http://schemas.openxmlformats.org/drawingml/2006/main", "a"},
    {"http://purl.oclc.org/ooxml/drawingml/main", "a"},
    {"http://schemas.openxmlformats.org/drawingml/2006/picture", "pic"},
    {"http://purl.oclc.org/ooxml/drawingml/picture", "pic"},
    {"http://schemas.openxmlformats.org/markup-compatibility/2006", "mc"},
    {"urn:schemas-microsoft-com:vml", "v"},
    {"http://schemas.openxmlformats.org/package/2006/relationships", "rel"},
    {"http://schemas.openxmlformats.org/package/2006/content-types", "ct"},
    {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
    {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
    {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
    {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
    {"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0", "draw"},
    {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    {"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0", "svg"},
    {"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0", "manifest"},
    {"http://www.w3.org/1999/xlink", "xlink"},
    {"http://www.w3.org/1998/Math/MathML", "math"},
    {"http://www.w3.org/XML/1998/namespace", "xml"},
};

QString prefixed(QStringView uri, QStringView local)
{
    if (uri.isEmpty())
        return local.toString();
    for (const Namespace& ns : kNamespaces) {
        if (uri == QLatin1String(ns.uri)) {
            QString name = QLatin1String(ns.prefix);
            name += u':';
            name += local;
            return name;
        }
    }
    QString name = QStringLiteral("?:");
    name += local;
    return name;
}

QString decode(const QByteArray& bytes)
{
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                  : QStringConverter::Utf16BE);
        return decoder(bytes.mid(2));
    }
    return QString::fromUtf8(bytes);
}

} // namespace

QString XmlNode::attr(QLatin1String n, const QString& fallback) const
{
    for (const auto& a : attributes) {
        if (a.first == n)
            return a.second;
    }
    return fallback;
}

bool XmlNode::hasAttr(QLatin1String n) const
{
    for (const auto& a : attributes) {
        if (a.first == n)
            return true;
    }
    return false;
}

const XmlNode* XmlNode::child(QLatin1String n) const
{
    for (const XmlNode& c : children) {
        if (c.name == n)
            return &c;
    }
    return nullptr;
}

QString XmlNode::allText() const
{
    if (isText())
        return text;
    QString out;
    for (const XmlNode& c : children)
        out += c.allText();
    return out;
}

XmlTree XmlTree::parse(const QByteArray& bytes, const QString& partName, const QString& filePath)
{
    XmlTree tree;
    tree.source = decode(bytes);
    QXmlStreamReader reader(tree.source);
    std::vector<XmlNode*> stack;
    int nodes = 0;
    bool haveRoot = false;
    qsizetype tokenStart = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            // Entity declarations are how "billion laughs" files blow up.
            throw PackageError(filePath, PackageTexts::xmlHasDtd.arg(partName));
        case QXmlStreamReader::StartElement: {
            if (int(stack.size()) >= maxDepth)
                throw PackageError(filePath, PackageTexts::xmlTooDeep.arg(partName).arg(maxDepth));
            if (++nodes > maxNodes)
                throw PackageError(filePath,
                                   PackageTexts::xmlTooManyNodes.arg(partName).arg(maxNodes));
            XmlNode* node = nullptr;
            if (stack.empty()) {
                node = &tree.root;
                haveRoot = true;
            } else {
                stack.back()->children.emplace_back();
                node = &stack.back()->children.back();
            }
            node->name = prefixed(reader.namespaceUri(), reader.name());
            node->begin = tokenStart;
            const QXmlStreamAttributes attributes = reader.attributes();
            node->attributes.reserve(attributes.size());
            for (const QXmlStreamAttribute& a : attributes)
                node->attributes.emplace_back(prefixed(a.namespaceUri(), a.name()),
                                              a.value().toString());
            stack.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            stack.back()->end = reader.characterOffset();
            stack.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!stack.empty()) {
                if (++nodes > maxNodes)
                    throw PackageError(filePath,
                                       PackageTexts::xmlTooManyNodes.arg(partName).arg(maxNodes));
                XmlNode text;
                text.text = reader.text().toString();
                stack.back()->children.push_back(std::move(text));
            }
            break;
        default:
            break;
        }
        tokenStart = reader.characterOffset();
    }
    if (reader.hasError() || !haveRoot) {
        const QString reason = reader.hasError() ? reader.errorString() : QStringLiteral("—");
        throw PackageError(filePath, PackageTexts::xmlBroken.arg(partName)
                                         .arg(reader.lineNumber())
                                         .arg(reason));
    }
    return tree;
}

XmlTree XmlTree::read(ZipPackage& package, const QString& partName)
{
    return parse(package.read(partName), partName, package.path());
}
