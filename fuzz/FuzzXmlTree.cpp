// The parts' XML reader against expat on the same bytes. Where expat finds a
// well-formed document (read with namespaces, as UTF-8), XmlTree must read
// it too, unless XmlTree refuses it by design (a DTD, past its depth), and
// both must hold the same tree: names by namespace, attributes in order,
// text with its adjacent pieces joined. What XmlTree reads of a document
// expat refuses is not compared: it is lenient where no reader cares
// (characters in names, "--" in comments, the XML declaration).

#include "richtext/package/PackageError.h"
#include "richtext/package/XmlDecode.h"
#include "richtext/package/XmlTree.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <expat.h>

namespace {

constexpr char kSeparator = '\x01';

// Each element as (name attr="value"... children), text as "text"; quotes
// and brackets in values and text are what they are: both sides write alike.
void dump(const XmlNode& node, QByteArray& out)
{
    if (node.isText()) {
        out += '"' + node.text.toUtf8() + '"';
        return;
    }
    out += '(' + QByteArray(node.name.data(), node.name.size());
    for (const XmlAttribute& a : node.attributes)
        out += ' ' + QByteArray(a.name.data(), a.name.size()) + "=\"" + a.value().toUtf8() + '"';
    for (const XmlNode& child : node.children)
        dump(child, out);
    out += ')';
}

struct Expat
{
    QByteArray out;
    QByteArray text; // character data not yet written
    int depth = 0;
    int maxDepth = 0;
    bool dtd = false;

    void flushText()
    {
        if (!text.isEmpty())
            out += '"' + text + '"';
        text.clear();
    }

    static QByteArray name(const XML_Char* expanded)
    {
        const char* separator = std::strchr(expanded, kSeparator);
        if (!separator)
            return QByteArray(expanded);
        const QByteArray uri(expanded, separator - expanded);
        return QByteArray(XmlDecode::prefixFor(uri)) + ':' + QByteArray(separator + 1);
    }

    static void XMLCALL start(void* self, const XML_Char* element, const XML_Char** attributes)
    {
        auto* e = static_cast<Expat*>(self);
        e->flushText();
        e->maxDepth = qMax(e->maxDepth, ++e->depth);
        e->out += '(' + name(element);
        for (const XML_Char** a = attributes; *a; a += 2)
            e->out += ' ' + name(a[0]) + "=\"" + QByteArray(a[1]) + '"';
    }
    static void XMLCALL end(void* self, const XML_Char*)
    {
        auto* e = static_cast<Expat*>(self);
        e->flushText();
        --e->depth;
        e->out += ')';
    }
    static void XMLCALL characters(void* self, const XML_Char* s, int length)
    {
        auto* e = static_cast<Expat*>(self);
        if (e->depth > 0)
            e->text.append(s, length);
    }
    static void XMLCALL doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<Expat*>(self)->dtd = true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Expat expat;
    XML_Parser parser = XML_ParserCreateNS("UTF-8", kSeparator);
    XML_SetUserData(parser, &expat);
    XML_SetElementHandler(parser, Expat::start, Expat::end);
    XML_SetCharacterDataHandler(parser, Expat::characters);
    XML_SetStartDoctypeDeclHandler(parser, Expat::doctype);
    const bool wellFormed =
        XML_Parse(parser, bytes.constData(), int(bytes.size()), 1) == XML_STATUS_OK;
    XML_ParserFree(parser);

    QByteArray ours;
    QByteArray refused;
    try {
        const XmlTree tree = XmlTree::parse(bytes, QStringLiteral("part.xml"), QStringLiteral("f"));
        dump(tree.root, ours);
    } catch (const PackageError& e) {
        refused = e.message().toUtf8();
    }
    if (!wellFormed || expat.dtd || expat.maxDepth > XmlTree::maxDepth)
        return 0;
    if (!refused.isEmpty()) {
        std::fprintf(stderr, "expat reads it, XmlTree refuses: %s\n", refused.constData());
        std::abort();
    }
    if (ours != expat.out) {
        std::fprintf(stderr, "XmlTree: %s\nexpat:   %s\n", ours.constData(), expat.out.constData());
        std::abort();
    }
    return 0;
}
