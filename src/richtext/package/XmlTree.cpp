#include "richtext/package/XmlTree.h"

#include "richtext/package/PackageError.h"
#include "richtext/package/PackageTexts.h"
#include "richtext/package/ZipPackage.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <vector>

// The parts of a package are large (a bank of a few thousand questions is
// over ten megabytes of word/document.xml) and read whole, so the parser
// works on the UTF-8 bytes in one pass: names are looked up once per spelling
// and shared, nodes and attributes live in blocks, and attribute values are
// decoded only when a reader asks for them. It reads XML 1.0 without a DTD
// (a part that has one is refused), with namespaces.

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

const QByteArray kXmlNamespace("http://www.w3.org/XML/1998/namespace");

// Name characters: ASCII letters, digits and ._-: and every byte of a
// multi-byte UTF-8 character (names in other scripts are names too; no
// reader looks for them).
enum : unsigned char { NameStart = 1, NameChar = 2 };
struct NameTable
{
    unsigned char kind[256] = {};
    NameTable()
    {
        for (int c = 0; c < 256; ++c) {
            const bool letter =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
            if (letter)
                kind[c] = NameStart | NameChar;
            else if ((c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':')
                kind[c] = NameChar;
        }
    }
};
const NameTable kNames;

// The bytes that end a plain stretch of text or of an attribute's value.
enum : unsigned char { InText = 1, InValue = 2 };
struct StopTable
{
    unsigned char kind[256] = {};
    StopTable()
    {
        for (int c = 0; c < 0x20; ++c)
            kind[c] = InText | InValue;
        kind[uchar('\t')] = InValue;
        kind[uchar('\n')] = InValue;
        kind[uchar('<')] = InText | InValue;
        kind[uchar('&')] = InText | InValue;
        kind[uchar('"')] = InValue;
        kind[uchar('\'')] = InValue;
    }
};
const StopTable kStops;

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Characters XML forbids anywhere: the C0 controls but tab and line ends.
bool isForbidden(unsigned char c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The reference starting at `p` ('&'), up to and with its ';': the character
// it stands for, or 0 when it is none XML knows without a DTD.
uint reference(const char* p, const char* end, const char** after)
{
    const char* semi =
        static_cast<const char*>(std::memchr(p, ';', size_t(qMin<qsizetype>(end - p, 12))));
    if (!semi)
        return 0;
    *after = semi + 1;
    const QByteArrayView name(p + 1, semi - p - 1);
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "quot")
        return '"';
    if (name == "apos")
        return '\'';
    if (name.size() < 2 || name.at(0) != '#')
        return 0;
    const bool hex = name.at(1) == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return 0;
    uint code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + uint(digit);
        if (code > 0x10FFFF)
            return 0;
    }
    return isXmlChar(code) ? code : 0;
}

// Text or an attribute's value with its references resolved; line ends come
// as '\n', and in attributes every blank is a space.
QString decodeText(const char* p, qsizetype size, bool attribute)
{
    QString out;
    out.reserve(size);
    const char* end = p + size;
    const char* plainFrom = p;
    const auto flush = [&](const char* upTo) {
        if (upTo > plainFrom)
            out += QString::fromUtf8(plainFrom, upTo - plainFrom);
    };
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            flush(p);
            const char* after = p + 1;
            const uint code = reference(p, end, &after);
            // The parser checked every reference; none is broken here.
            if (code > 0xFFFF) {
                out += QChar(QChar::highSurrogate(code));
                out += QChar(QChar::lowSurrogate(code));
            } else if (code) {
                out += QChar(char16_t(code));
            }
            p = after;
            plainFrom = p;
        } else if (c == '\r' || (attribute && (c == '\t' || c == '\n'))) {
            flush(p);
            if (c == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            out += attribute ? u' ' : u'\n';
            ++p;
            plainFrom = p;
        } else {
            ++p;
        }
    }
    flush(end);
    return out;
}

} // namespace

struct XmlTree::Storage
{
    static constexpr int blockSize = 4096;
    std::vector<std::unique_ptr<XmlNode[]>> nodeBlocks;
    int nodesLeft = 0;
    std::vector<std::unique_ptr<XmlAttribute[]>> attributeBlocks;
    int attributesLeft = 0;
    int attributesInBlock = 0;
    QSet<QByteArray> names; // every name the nodes point to, once

    XmlNode* newNode()
    {
        if (nodesLeft == 0) {
            nodeBlocks.push_back(std::make_unique<XmlNode[]>(blockSize));
            nodesLeft = blockSize;
        }
        return &nodeBlocks.back()[std::size_t(blockSize - nodesLeft--)];
    }

    // Room for `count` attributes side by side.
    XmlAttribute* newAttributes(int count)
    {
        if (count > attributesLeft) {
            attributesInBlock = qMax(count, int(blockSize));
            attributeBlocks.push_back(
                std::make_unique<XmlAttribute[]>(std::size_t(attributesInBlock)));
            attributesLeft = attributesInBlock;
        }
        XmlAttribute* first =
            &attributeBlocks.back()[std::size_t(attributesInBlock - attributesLeft)];
        attributesLeft -= count;
        return first;
    }

    QLatin1String intern(const QByteArray& name)
    {
        auto it = names.constFind(name);
        if (it == names.constEnd())
            it = names.insert(name);
        return QLatin1String(it->constData(), it->size());
    }
};

namespace {

class Parser
{
public:
    Parser(XmlTree& tree, XmlTree::Storage& storage, const QString& partName,
           const QString& filePath)
        : m_tree(tree), m_storage(storage), m_partName(partName), m_filePath(filePath)
    {
    }

    void run();

private:
    struct Open
    {
        XmlNode* node;
        XmlNode* lastChild;
        const char* rawName;
        qsizetype rawNameSize;
        std::size_t bindings; // how many bindings there were before the element's own
    };
    struct Binding
    {
        QByteArray prefix; // empty for the default namespace
        QByteArray uri;
    };
    struct PendingAttribute
    {
        const char* name;
        qsizetype nameSize;
        const char* value;
        qsizetype valueSize;
        bool plain;
    };

    [[noreturn]] void broken(const QString& reason, qsizetype at) const;
    void text();
    void startTag();
    void endTag();
    void addChild(XmlNode* node);
    qsizetype readName();
    void skipBlanks()
    {
        while (m_pos < m_size && isBlank(m_s[m_pos]))
            ++m_pos;
    }
    bool startsWith(const char* what) const
    {
        const qsizetype n = qsizetype(std::strlen(what));
        return m_size - m_pos >= n && std::memcmp(m_s + m_pos, what, size_t(n)) == 0;
    }
    // Moves past `what`, found at or after the position, or says the part ends first.
    void skipPast(const char* what);
    void skipDoctype();
    void countNode()
    {
        if (++m_nodes > XmlTree::maxNodes)
            throw PackageError(
                m_filePath, PackageTexts::xmlTooManyNodes.arg(m_partName).arg(XmlTree::maxNodes));
    }
    QLatin1String resolve(const char* raw, qsizetype size, bool attribute);
    const QByteArray* uriOf(QByteArrayView prefix) const;

    XmlTree& m_tree;
    XmlTree::Storage& m_storage;
    const QString& m_partName;
    const QString& m_filePath;
    const char* m_s = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    int m_nodes = 0;
    bool m_haveRoot = false;
    std::vector<Open> m_open;
    std::vector<Binding> m_bindings;
    std::vector<PendingAttribute> m_pending;
    // Names as spelt in the part to their prefixed form, valid while the
    // bindings stay as they are.
    QHash<QByteArray, QLatin1String> m_elementNames;
    QHash<QByteArray, QLatin1String> m_attributeNames;
    struct Spelling
    {
        const char* raw = nullptr; // where the part spelt it (the part outlives the parser)
        qsizetype size = 0;
        QLatin1String name;
    };
    static constexpr uint kRecent = 256;
    Spelling m_recent[2][kRecent];
    void forgetNames()
    {
        m_elementNames.clear();
        m_attributeNames.clear();
        for (auto& table : m_recent)
            std::fill(std::begin(table), std::end(table), Spelling());
    }
};

void Parser::broken(const QString& reason, qsizetype at) const
{
    const qsizetype line = 1 + std::count(m_s, m_s + qMin(at, m_size), '\n');
    throw PackageError(m_filePath, PackageTexts::xmlBroken.arg(m_partName).arg(line).arg(reason));
}

// A document type declaration that only names its DTD (OpenOffice's formula
// objects name one) is passed over: the DTD is never fetched. One with an
// internal subset is refused: entity declarations are how "billion laughs"
// files blow up.
void Parser::skipDoctype()
{
    if (m_haveRoot || !m_open.empty())
        throw PackageError(m_filePath, PackageTexts::xmlHasDtd.arg(m_partName));
    m_pos += 9;
    while (m_pos < m_size) {
        const char c = m_s[m_pos];
        if (c == '"' || c == '\'') {
            const char* close = static_cast<const char*>(
                std::memchr(m_s + m_pos + 1, c, size_t(m_size - m_pos - 1)));
            if (!close)
                break;
            m_pos = close - m_s + 1;
            continue;
        }
        if (c == '[' || c == '<')
            throw PackageError(m_filePath, PackageTexts::xmlHasDtd.arg(m_partName));
        ++m_pos;
        if (c == '>')
            return;
    }
    broken(PackageTexts::xmlUnclosed, m_size);
}

void Parser::skipPast(const char* what)
{
    const QByteArrayView rest(m_s + m_pos, m_size - m_pos);
    const qsizetype found = rest.indexOf(QByteArrayView(what));
    if (found < 0)
        broken(PackageTexts::xmlUnclosed, m_size);
    m_pos += found + qsizetype(std::strlen(what));
}

qsizetype Parser::readName()
{
    const qsizetype from = m_pos;
    if (m_pos >= m_size || !(kNames.kind[uchar(m_s[m_pos])] & NameStart))
        broken(PackageTexts::xmlBadName, m_pos);
    ++m_pos;
    while (m_pos < m_size && (kNames.kind[uchar(m_s[m_pos])] & NameChar))
        ++m_pos;
    return m_pos - from;
}

void Parser::run()
{
    m_s = m_tree.source.constData();
    m_size = m_tree.source.size();
    if (m_tree.source.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    while (m_pos < m_size) {
        if (m_s[m_pos] != '<') {
            text();
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!--")) {
            m_pos += 4;
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            const qsizetype from = m_pos;
            m_pos += 9;
            const qsizetype start = m_pos;
            skipPast("]]>");
            if (m_open.empty())
                broken(PackageTexts::xmlTextOutside, from);
            const QString content = QString::fromUtf8(m_s + start, m_pos - 3 - start);
            XmlNode* last = m_open.back().lastChild;
            if (last && last->isText()) {
                last->text += content;
            } else {
                countNode();
                XmlNode* node = m_storage.newNode();
                node->text = content;
                addChild(node);
            }
        } else if (startsWith("<!DOCTYPE")) {
            skipDoctype();
        } else if (startsWith("</")) {
            endTag();
        } else {
            startTag();
        }
    }
    if (!m_open.empty())
        broken(PackageTexts::xmlUnexpectedEnd.arg(
                   QString::fromUtf8(m_open.back().rawName, m_open.back().rawNameSize)),
               m_size);
    if (!m_haveRoot)
        broken(PackageTexts::xmlNoRoot, m_size);
}

void Parser::addChild(XmlNode* node)
{
    Open& parent = m_open.back();
    if (parent.lastChild)
        parent.lastChild->next = node;
    else
        parent.node->children.first = node;
    parent.lastChild = node;
}

void Parser::text()
{
    const qsizetype from = m_pos;
    bool plain = true;
    while (m_pos < m_size) {
        while (m_pos < m_size && !(kStops.kind[uchar(m_s[m_pos])] & InText))
            ++m_pos;
        if (m_pos >= m_size)
            break;
        const uchar c = uchar(m_s[m_pos]);
        if (c == '<')
            break;
        if (c == '&') {
            const char* after = nullptr;
            if (!reference(m_s + m_pos, m_s + m_size, &after))
                broken(PackageTexts::xmlBadReference, m_pos);
            plain = false;
            m_pos = after - m_s;
            continue;
        }
        if (isForbidden(c))
            broken(PackageTexts::xmlBadCharacter, m_pos);
        if (c == '\r')
            plain = false;
        ++m_pos;
    }
    if (m_open.empty()) {
        if (!std::all_of(m_s + from, m_s + m_pos, isBlank))
            broken(PackageTexts::xmlTextOutside, from);
        return;
    }
    const QString content = plain ? QString::fromUtf8(m_s + from, m_pos - from)
                                  : decodeText(m_s + from, m_pos - from, false);
    XmlNode* last = m_open.back().lastChild;
    if (last && last->isText()) {
        last->text += content;
        return;
    }
    countNode();
    XmlNode* node = m_storage.newNode();
    node->text = content;
    addChild(node);
}

const QByteArray* Parser::uriOf(QByteArrayView prefix) const
{
    for (auto it = m_bindings.rbegin(); it != m_bindings.rend(); ++it) {
        if (QByteArrayView(it->prefix) == prefix)
            return &it->uri;
    }
    return nullptr;
}

QLatin1String Parser::resolve(const char* raw, qsizetype size, bool attribute)
{
    // A part spells a few dozen names over and over: most are found in a
    // small table by their length and letters before any hashing.
    Spelling& slot =
        m_recent[attribute ? 1 : 0][(uint(size) * 31u + uchar(raw[0]) * 7u +
                                     uchar(raw[size / 2]) * 3u + uchar(raw[size - 1])) %
                                    kRecent];
    if (slot.size == size && std::memcmp(slot.raw, raw, size_t(size)) == 0)
        return slot.name;
    QHash<QByteArray, QLatin1String>& cache = attribute ? m_attributeNames : m_elementNames;
    const QByteArray spelt = QByteArray::fromRawData(raw, size);
    if (const auto it = cache.constFind(spelt); it != cache.constEnd()) {
        slot = Spelling{raw, size, *it};
        return *it;
    }
    const qsizetype colon = spelt.indexOf(':');
    const QByteArrayView prefix = colon < 0 ? QByteArrayView() : QByteArrayView(raw, colon);
    const QByteArrayView local =
        colon < 0 ? QByteArrayView(raw, size) : QByteArrayView(raw + colon + 1, size - colon - 1);
    if (colon == 0 || local.isEmpty() || local.contains(':'))
        broken(PackageTexts::xmlBadName, m_pos);
    // Unprefixed attributes belong to no namespace; unprefixed elements to
    // the default one.
    const QByteArray* uri = nullptr;
    if (prefix == "xml")
        uri = &kXmlNamespace;
    else if (colon > 0 || !attribute)
        uri = uriOf(prefix);
    if (colon > 0 && !uri)
        broken(PackageTexts::xmlUnboundPrefix.arg(QString::fromUtf8(prefix.data(), prefix.size())),
               m_pos);
    QByteArray name;
    if (!uri || uri->isEmpty()) {
        name = local.toByteArray();
    } else {
        const char* ours = "?";
        for (const Namespace& ns : kNamespaces) {
            if (*uri == ns.uri) {
                ours = ns.prefix;
                break;
            }
        }
        name = QByteArray(ours) + ':' + local.toByteArray();
    }
    const QLatin1String interned = m_storage.intern(name);
    cache.insert(QByteArray(raw, size), interned);
    slot = Spelling{raw, size, interned};
    return interned;
}

void Parser::startTag()
{
    const qsizetype from = m_pos;
    ++m_pos;
    const char* rawName = m_s + m_pos;
    const qsizetype rawNameSize = readName();
    m_pending.clear();
    bool declares = false;
    const std::size_t bindingsBefore = m_bindings.size();
    bool empty = false;
    for (;;) {
        const qsizetype beforeBlanks = m_pos;
        skipBlanks();
        if (m_pos >= m_size)
            broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        if (m_s[m_pos] == '>') {
            ++m_pos;
            break;
        }
        if (m_s[m_pos] == '/') {
            if (m_pos + 1 >= m_size || m_s[m_pos + 1] != '>')
                broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
            m_pos += 2;
            empty = true;
            break;
        }
        if (m_pos == beforeBlanks)
            broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        PendingAttribute a;
        a.name = m_s + m_pos;
        a.nameSize = readName();
        skipBlanks();
        if (m_pos >= m_size || m_s[m_pos] != '=')
            broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        ++m_pos;
        skipBlanks();
        if (m_pos >= m_size || (m_s[m_pos] != '"' && m_s[m_pos] != '\''))
            broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        const char quote = m_s[m_pos++];
        a.value = m_s + m_pos;
        a.plain = true;
        for (;;) {
            while (m_pos < m_size && !(kStops.kind[uchar(m_s[m_pos])] & InValue))
                ++m_pos;
            if (m_pos >= m_size)
                broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
            const uchar c = uchar(m_s[m_pos]);
            if (c == uchar(quote))
                break;
            if (c == '<')
                broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
            if (c == '&') {
                const char* after = nullptr;
                if (!reference(m_s + m_pos, m_s + m_size, &after))
                    broken(PackageTexts::xmlBadReference, m_pos);
                a.plain = false;
                m_pos = after - m_s;
                continue;
            }
            if (isForbidden(c))
                broken(PackageTexts::xmlBadCharacter, m_pos);
            if (c == '\t' || c == '\n' || c == '\r')
                a.plain = false;
            ++m_pos;
        }
        a.valueSize = m_s + m_pos - a.value;
        ++m_pos;
        for (const PendingAttribute& other : m_pending) {
            if (other.nameSize == a.nameSize &&
                std::memcmp(other.name, a.name, size_t(a.nameSize)) == 0)
                broken(
                    PackageTexts::xmlDuplicateAttribute.arg(QString::fromUtf8(a.name, a.nameSize)),
                    from);
        }
        const QByteArrayView attrName(a.name, a.nameSize);
        if (attrName == "xmlns" || attrName.startsWith("xmlns:")) {
            Binding binding;
            binding.prefix = attrName == "xmlns" ? QByteArray() : attrName.sliced(6).toByteArray();
            binding.uri = a.plain ? QByteArray(a.value, a.valueSize)
                                  : decodeText(a.value, a.valueSize, true).toUtf8();
            m_bindings.push_back(std::move(binding));
            declares = true;
        }
        m_pending.push_back(a);
    }
    if (int(m_open.size()) >= XmlTree::maxDepth)
        throw PackageError(m_filePath,
                           PackageTexts::xmlTooDeep.arg(m_partName).arg(XmlTree::maxDepth));
    countNode();
    if (declares) {
        forgetNames();
        if (!m_open.empty())
            m_tree.sameNamesEverywhere = false;
    }
    XmlNode* node = nullptr;
    if (m_open.empty()) {
        if (m_haveRoot)
            broken(PackageTexts::xmlSecondRoot.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        m_haveRoot = true;
        node = &m_tree.root;
    } else {
        node = m_storage.newNode();
        addChild(node);
    }
    node->name = resolve(rawName, rawNameSize, false);
    node->begin = from;
    int count = 0;
    for (const PendingAttribute& a : m_pending) {
        const QByteArrayView n(a.name, a.nameSize);
        if (n != "xmlns" && !n.startsWith("xmlns:"))
            ++count;
    }
    if (count > 0) {
        XmlAttribute* attributes = m_storage.newAttributes(count);
        XmlAttribute* out = attributes;
        for (const PendingAttribute& a : m_pending) {
            const QByteArrayView n(a.name, a.nameSize);
            if (n == "xmlns" || n.startsWith("xmlns:"))
                continue;
            out->name = resolve(a.name, a.nameSize, true);
            out->raw = a.value;
            out->rawSize = a.valueSize;
            out->plain = a.plain;
            ++out;
        }
        node->attributes.first = attributes;
        node->attributes.last = out;
    }
    m_open.push_back(Open{node, nullptr, rawName, rawNameSize, bindingsBefore});
    if (empty) {
        node->end = m_pos;
        m_open.pop_back();
        if (declares) {
            m_bindings.resize(bindingsBefore);
            forgetNames();
        }
    }
}

void Parser::endTag()
{
    const qsizetype from = m_pos;
    m_pos += 2;
    const char* rawName = m_s + m_pos;
    const qsizetype rawNameSize = readName();
    skipBlanks();
    if (m_pos >= m_size || m_s[m_pos] != '>')
        broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
    ++m_pos;
    if (m_open.empty() || m_open.back().rawNameSize != rawNameSize ||
        std::memcmp(m_open.back().rawName, rawName, size_t(rawNameSize)) != 0)
        broken(PackageTexts::xmlWrongEnd.arg(QString::fromUtf8(rawName, rawNameSize)), from);
    const Open open = m_open.back();
    m_open.pop_back();
    open.node->end = m_pos;
    if (m_bindings.size() != open.bindings) {
        m_bindings.resize(open.bindings);
        forgetNames();
    }
}

} // namespace

QString XmlAttribute::value() const
{
    return plain ? QString::fromUtf8(raw, rawSize) : decodeText(raw, rawSize, true);
}

QString XmlNode::attr(QLatin1String n, const QString& fallback) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == n)
            return a.value();
    }
    return fallback;
}

bool XmlNode::hasAttr(QLatin1String n) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == n)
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

XmlTree::XmlTree() = default;
XmlTree::~XmlTree() = default;
XmlTree::XmlTree(XmlTree&& other) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&& other) noexcept = default;

XmlTree XmlTree::parse(const QByteArray& bytes, const QString& partName, const QString& filePath)
{
    XmlTree tree;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        const QString text = decoder(bytes.mid(2));
        tree.source = text.toUtf8();
    } else {
        tree.source = bytes;
    }
    tree.m_storage = std::make_unique<Storage>();
    Parser(tree, *tree.m_storage, partName, filePath).run();
    return tree;
}

XmlTree XmlTree::read(ZipPackage& package, const QString& partName)
{
    return parse(package.read(partName), partName, package.path());
}
