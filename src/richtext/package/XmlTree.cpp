/*
 * Parses the bytes of one XML part into a tree of XmlNode objects and answers lookups on it.
 * XmlTree::parse sets up the source bytes and the Storage, then Parser walks the bytes with a
 * stack of open elements: start tags push, end tags pop, and text joins the element on top. Names
 * are resolved through the namespace bindings in force at that tag, which are undone as elements
 * end. Node names point into Storage and attribute values into the tree's source, so neither may
 * change while nodes are in use. Malformed input leaves by a PackageError, and no partial tree is
 * returned.
 */
#include "richtext/package/XmlTree.h"

#include "richtext/package/PackageError.h"
#include "richtext/package/PackageTexts.h"
#include "richtext/package/XmlDecode.h"
#include "richtext/package/ZipPackage.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <deque>
#include <vector>

// The parts of a package are large (a bank of a few thousand questions is
// over ten megabytes of word/document.xml) and read whole, so the parser
// works on the UTF-8 bytes in one pass: names are looked up once per spelling
// and shared, nodes and attributes live in blocks, and attribute values are
// decoded only when a reader asks for them. It reads XML 1.0 without a DTD
// (a part that has one is refused), with namespaces.

namespace {

using XmlDecode::isBlank;
using XmlDecode::isForbidden;

// Kept as a QByteArray so that resolve can point at it just as it points at a declared URI.
const QByteArray kXmlNamespace("http://www.w3.org/XML/1998/namespace");

// Name characters: ASCII letters, digits and ._-: and every byte of a
// multi-byte UTF-8 character (names in other scripts are names too; no
// reader looks for them).
enum : unsigned char { NameStart = 1, NameChar = 2 };
// Indexed by unsigned byte, hence the uchar casts at each use: a plain char above 0x7F could be
// negative. Digits, '-', '.' and ':' may continue a name but not start one, so readName refuses
// "<1a>" and "<:a>".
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
// The order of the assignments matters: all control bytes first stop both scans, then tab and line
// feed are relaxed to stop values alone. '\r' keeps stopping both, since it has to be normalised
// in text as well. Both quotes stop a value, and startTag steps over the one that did not open it.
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

} // namespace

// Owns everything the nodes point to except the source bytes. Blocks are never resized, and a
// growing vector moves just the pointers to them, so addresses handed out stay good until the
// storage is destroyed.
struct XmlTree::Storage
{
    static constexpr int blockSize = 4096;
    std::vector<std::unique_ptr<XmlNode[]>> nodeBlocks;
    int nodesLeft = 0;
    std::vector<std::unique_ptr<XmlAttribute[]>> attributeBlocks;
    int attributesLeft = 0;
    int attributesInBlock = 0;
    // Every name the nodes point to, once, its bytes in blocks of their own:
    // a part of many distinct names costs no allocation per name.
    QSet<QByteArray> names;
    std::vector<std::unique_ptr<char[]>> nameBlocks;
    char* nameNext = nullptr;
    std::size_t nameRoom = 0;

    XmlNode* newNode()
    {
        if (nodesLeft == 0) {
            nodeBlocks.push_back(std::make_unique<XmlNode[]>(blockSize));
            nodesLeft = blockSize;
        }
        // nodesLeft counts down while the index counts up: a fresh block hands out 4096 - 4096 = 0
        // first and 4096 - 1 = 4095 last.
        return &nodeBlocks.back()[std::size_t(blockSize - nodesLeft--)];
    }

    // Room for `count` attributes side by side.
    XmlAttribute* newAttributes(int count)
    {
        // An element's attributes are walked as one array, so they may not straddle two blocks.
        // With 10 places left and 12 wanted, the 10 are abandoned and a new block begins; an
        // element with 5000 attributes gets a block of exactly 5000.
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

    // Returns the one stored copy of a name. The lookup wraps the caller's bytes without copying
    // them, but the key inserted wraps the copy in the block, because the caller's bytes may
    // belong to a temporary, as they do in resolve.
    QLatin1String intern(QByteArrayView name)
    {
        auto it = names.constFind(QByteArray::fromRawData(name.data(), name.size()));
        if (it == names.constEnd()) {
            const std::size_t size = std::size_t(name.size());
            if (size > nameRoom) {
                // The rest of the previous block is given up. A name longer than 65536 bytes gets
                // a block of its own size.
                nameRoom = qMax<std::size_t>(size, 65536);
                nameBlocks.push_back(std::make_unique<char[]>(nameRoom));
                nameNext = nameBlocks.back().get();
            }
            char* copy = nameNext;
            nameNext += size;
            nameRoom -= size;
            std::memcpy(copy, name.data(), size);
            it = names.insert(QByteArray::fromRawData(copy, name.size()));
        }
        return QLatin1String(it->constData(), it->size());
    }
};

namespace {

// Good for a single run over a single part. It holds references to the tree, the storage and both
// names, so all of them have to outlive it, and the tree may not be moved while it runs, as the
// stack can point at the root inside it.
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
    // One entry per element whose end tag is still to come. lastChild lets addChild append without
    // walking the sibling list, and the raw name is kept to compare with the end tag.
    struct Open
    {
        XmlNode* node;
        XmlNode* lastChild;
        const char* rawName;
        qsizetype rawNameSize;
        std::size_t bindings; // how many bindings there were before the element's own
    };
    // What a prefix (empty: the default namespace) is bound to here: a
    // declaration pushes, the end of its element pops. Names resolved
    // through it stay good while its version does, so a declaration costs
    // only the names spelt with its own prefix.
    struct Prefix
    {
        // A stack with the innermost declaration at the back; empty when the prefix is not
        // declared at this point.
        std::vector<QByteArray> uris;
        // Grows on a push and on a pop alike, so it never returns to an earlier value. A name
        // resolved inside a nested declaration is therefore out of date once that element ends.
        quint64 version = 0;
    };
    // A name as resolved, and what it was resolved through (none for an
    // unprefixed attribute or the xml prefix).
    struct Resolved
    {
        QLatin1String name;
        const Prefix* prefix = nullptr;
        quint64 version = 0;
        bool current() const { return !prefix || prefix->version == version; }
    };
    // An attribute as scanned, before its name is resolved. It has to wait for the end of the tag,
    // because a declaration further right in the same tag also applies to it.
    struct PendingAttribute
    {
        const char* name;
        qsizetype nameSize;
        const char* value;
        qsizetype valueSize;
        // True while the value needs no change beyond UTF-8 decoding: no reference, tab or line
        // end in it.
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
    // The length test comes first, so a part that ends in the middle of a mark is not read past
    // its end.
    bool startsWith(const char* what) const
    {
        const qsizetype n = qsizetype(std::strlen(what));
        return m_size - m_pos >= n && std::memcmp(m_s + m_pos, what, size_t(n)) == 0;
    }
    // Moves past `what`, found at or after the position, or says the part ends first.
    void skipPast(const char* what);
    void skipDoctype();
    // Called before a node is taken from the storage, so the limit stops the growth itself. Text
    // nodes count as well as elements.
    void countNode()
    {
        if (++m_nodes > XmlTree::maxNodes)
            throw PackageError(
                m_filePath, PackageTexts::xmlTooManyNodes.arg(m_partName).arg(XmlTree::maxNodes));
    }
    QLatin1String resolve(const char* raw, qsizetype size, bool attribute);
    Prefix& prefix(QByteArrayView spelt);
    void bind(QByteArrayView spelt, QByteArray uri);
    void unbindTo(std::size_t count);
    void checkDuplicates(qsizetype from);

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
    std::deque<Prefix> m_prefixStore; // stays where it is as it grows
    // Entries stay for the whole parse, even with no declaration in force, because resolved names
    // keep pointers to them.
    QHash<QByteArray, Prefix*> m_prefixes;
    std::vector<Prefix*> m_bindings; // in the order declared, popped as elements end
    std::vector<PendingAttribute> m_pending;
    // An element with more attributes than a glance takes in checks them
    // for doubles in a table of their indexes (+1) by hash.
    static constexpr std::size_t kFewAttributes = 16;
    // Kept as a member so that its memory is reused from one large element to the next.
    std::vector<quint32> m_attributeTable;
    // Names as spelt in the part to their prefixed form.
    QHash<QByteArray, Resolved> m_elementNames;
    QHash<QByteArray, Resolved> m_attributeNames;
    struct Spelling
    {
        const char* raw = nullptr; // where the part spelt it (the part outlives the parser)
        qsizetype size = 0;
        Resolved resolved;
    };
    static constexpr uint kRecent = 256;
    // Elements and attributes have separate rows, because the same unprefixed spelling means the
    // default namespace for an element and no namespace for an attribute.
    Spelling m_recent[2][kRecent];
};

void Parser::broken(const QString& reason, qsizetype at) const
{
    // Lines are counted from the start of the part only when there is an error to report, so
    // positions cost nothing during a normal parse. Callers may pass the part's size for an error
    // found at its end.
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
    // Skips the nine characters of "<!DOCTYPE".
    m_pos += 9;
    while (m_pos < m_size) {
        const char c = m_s[m_pos];
        // A quoted identifier is jumped over whole, so a '>' or '[' inside it neither ends the
        // declaration nor looks like an internal subset.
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

// Leaves the position just after the name. The length returned is at least 1, which resolve relies
// on when it reads the first and last bytes.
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
    // The mark is stepped over but stays in the source, so the begin and end offsets of nodes
    // still count it.
    if (m_tree.source.startsWith("\xEF\xBB\xBF"))
        m_pos = 3;
    // Each branch either moves the position forward or throws, so the loop ends. The longer marks
    // have to be tested before startTag, which takes whatever is left and would fail on the '!' as
    // a bad name.
    while (m_pos < m_size) {
        if (m_s[m_pos] != '<') {
            text();
        } else if (startsWith("<?")) {
            skipPast("?>");
        } else if (startsWith("<!--")) {
            // Stepping over the opening mark first keeps its own dashes from serving as the
            // closing ones, as they would in "<!-->".
            m_pos += 4;
            skipPast("-->");
        } else if (startsWith("<![CDATA[")) {
            const qsizetype from = m_pos;
            m_pos += 9;
            const qsizetype start = m_pos;
            skipPast("]]>");
            // Outside the root even an empty or blank section is an error, unlike plain blanks,
            // which text lets through.
            if (m_open.empty())
                broken(PackageTexts::xmlTextOutside, from);
            const qsizetype end = m_pos - 3;
            if (const char* bad = std::find_if(m_s + start, m_s + end,
                                               [](char c) { return isForbidden(uchar(c)); });
                bad != m_s + end)
                broken(PackageTexts::xmlBadCharacter, bad - m_s);
            // An empty section adds no text.
            if (end == start)
                continue;
            const QString content = XmlDecode::cdata(m_s + start, end - start);
            // Adjacent text is joined into one node: "a<![CDATA[b]]>c" gives a single "abc". A
            // comment between two stretches does not split them either, since it adds no node.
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

// Appends to the innermost open element, so the stack may not be empty, and a new element has to
// be added before it is pushed itself.
void Parser::addChild(XmlNode* node)
{
    Open& parent = m_open.back();
    if (parent.lastChild)
        parent.lastChild->next = node;
    else
        parent.node->children.first = node;
    parent.lastChild = node;
}

// Checks and measures the stretch in one scan, then decodes it. Since bad references and
// characters are refused here, the decoding has no errors to report.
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
            if (!XmlDecode::reference(m_s + m_pos, m_s + m_size, &after))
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
    // Between the top-level constructs only literal blanks may stand. A reference such as "&#32;"
    // is refused there too, because the test looks at the raw bytes.
    if (m_open.empty()) {
        if (!std::all_of(m_s + from, m_s + m_pos, isBlank))
            broken(PackageTexts::xmlTextOutside, from);
        return;
    }
    const QString content = plain ? XmlDecode::utf8(m_s + from, m_pos - from)
                                  : XmlDecode::text(m_s + from, m_pos - from, false);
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

// Finds a prefix's entry or makes it on first use, declared or not. An unprefixed element read
// before any default namespace is declared thus records the entry's version, and a later
// declaration makes that record out of date. The key inserted is a real copy; the one used for the
// lookup is not.
Parser::Prefix& Parser::prefix(QByteArrayView spelt)
{
    const QByteArray key = QByteArray::fromRawData(spelt.data(), spelt.size());
    if (const auto it = m_prefixes.constFind(key); it != m_prefixes.constEnd())
        return **it;
    Prefix* made = &m_prefixStore.emplace_back();
    m_prefixes.insert(spelt.toByteArray(), made);
    return *made;
}

void Parser::bind(QByteArrayView spelt, QByteArray uri)
{
    Prefix& p = prefix(spelt);
    p.uris.push_back(std::move(uri));
    ++p.version;
    m_bindings.push_back(&p);
}

// Undoes the latest declarations until `count` remain. Going backwards, the last URI of each
// prefix is the one that declaration pushed.
void Parser::unbindTo(std::size_t count)
{
    while (m_bindings.size() > count) {
        Prefix* p = m_bindings.back();
        m_bindings.pop_back();
        p->uris.pop_back();
        ++p->version;
    }
}

// Gives the shared name for a spelling, trying the small table, then the hash, then working it
// out. It may be called only once all declarations of the tag are bound and before they are
// undone.
QLatin1String Parser::resolve(const char* raw, qsizetype size, bool attribute)
{
    // A part spells a few dozen names over and over: most are found in a
    // small table by their length and letters before any hashing.
    Spelling& slot =
        m_recent[attribute ? 1 : 0][(uint(size) * 31u + uchar(raw[0]) * 7u +
                                     uchar(raw[size / 2]) * 3u + uchar(raw[size - 1])) %
                                    kRecent];
    // A free slot has size 0 and a real name does not, so its null pointer is never compared. The
    // element "w:p" falls into slot (3 * 31 + 119 * 7 + 58 * 3 + 112) % 256 = 188; another name
    // landing there just replaces it. The version check matters because the same spelling can mean
    // something else after a redeclaration.
    if (slot.size == size && std::memcmp(slot.raw, raw, size_t(size)) == 0 &&
        slot.resolved.current())
        return slot.resolved.name;
    // An unprefixed attribute is in no namespace whatever is declared: its
    // name is its spelling.
    if (attribute && !std::memchr(raw, ':', size_t(size))) {
        // With no prefix recorded, this result stays current for the rest of the parse.
        slot = Spelling{raw, size, Resolved{m_storage.intern(QByteArrayView(raw, size))}};
        return slot.resolved.name;
    }
    QHash<QByteArray, Resolved>& cache = attribute ? m_attributeNames : m_elementNames;
    const QByteArray spelt = QByteArray::fromRawData(raw, size);
    const auto cached = cache.find(spelt);
    if (cached != cache.end() && cached->current()) {
        slot = Spelling{raw, size, *cached};
        return cached->name;
    }
    const qsizetype colon = spelt.indexOf(':');
    const QByteArrayView prefixSpelt = colon < 0 ? QByteArrayView() : QByteArrayView(raw, colon);
    const QByteArrayView local =
        colon < 0 ? QByteArrayView(raw, size) : QByteArrayView(raw + colon + 1, size - colon - 1);
    // A colon needs something on both sides and may occur once: "a:" and "a:b:c" are refused.
    if (colon == 0 || local.isEmpty() || local.contains(':'))
        broken(PackageTexts::xmlBadName, m_pos);
    // Unprefixed attributes belong to no namespace; unprefixed elements to
    // the default one.
    Resolved resolved;
    const QByteArray* uri = nullptr;
    // This prefix is bound without a declaration, and any declaration of it is not consulted.
    if (prefixSpelt == "xml") {
        uri = &kXmlNamespace;
    } else if (colon > 0 || !attribute) {
        Prefix& p = prefix(prefixSpelt);
        resolved.prefix = &p;
        resolved.version = p.version;
        uri = p.uris.empty() ? nullptr : &p.uris.back();
    }
    if (colon > 0 && !uri)
        broken(PackageTexts::xmlUnboundPrefix.arg(
                   QString::fromUtf8(prefixSpelt.data(), prefixSpelt.size())),
               m_pos);
    QByteArray name;
    // An empty URI comes from xmlns="", which takes elements out of the default namespace, so the
    // bare local name is used. Otherwise the part's own prefix is replaced: with d bound to a
    // WordprocessingML namespace, "d:p" becomes "w:p".
    if (!uri || uri->isEmpty())
        name = local.toByteArray();
    else
        name = QByteArray(XmlDecode::prefixFor(*uri)) + ':' + local.toByteArray();
    resolved.name = m_storage.intern(name);
    // An out-of-date entry is overwritten in place. The iterator is still good, because nothing
    // since the lookup has touched this cache.
    if (cached != cache.end())
        *cached = resolved;
    else
        cache.insert(QByteArray(raw, size), resolved);
    slot = Spelling{raw, size, resolved};
    return resolved.name;
}

// Compares names as they are spelt, declarations included, so it does not depend on what the
// prefixes are bound to.
void Parser::checkDuplicates(qsizetype from)
{
    const auto nameOf = [this](std::size_t i) {
        return QByteArrayView(m_pending[i].name, m_pending[i].nameSize);
    };
    const auto twice = [&](std::size_t i) {
        const QByteArrayView n = nameOf(i);
        broken(PackageTexts::xmlDuplicateAttribute.arg(QString::fromUtf8(n.data(), n.size())),
               from);
    };
    const std::size_t count = m_pending.size();
    // Comparing every pair costs at most 16 * 15 / 2 = 120 comparisons here, with no hashing.
    if (count <= kFewAttributes) {
        for (std::size_t i = 1; i < count; ++i) {
            for (std::size_t j = 0; j < i; ++j) {
                if (nameOf(i) == nameOf(j))
                    twice(i);
            }
        }
        return;
    }
    // The size is a power of two, so the mask can replace a division, and at least twice the
    // count, so a probe always reaches a free slot: 17 attributes use 64 slots, 40 use 128.
    // Without this table, an element with very many attributes would cost the square of their
    // number.
    std::size_t size = 64;
    while (size < count * 2)
        size *= 2;
    m_attributeTable.assign(size, 0);
    for (std::size_t i = 0; i < count; ++i) {
        std::size_t slot = qHash(nameOf(i)) & (size - 1);
        // 0 marks a free slot, which is why indexes are stored one higher.
        while (const quint32 taken = m_attributeTable[slot]) {
            if (nameOf(taken - 1) == nameOf(i))
                twice(i);
            slot = (slot + 1) & (size - 1);
        }
        m_attributeTable[slot] = quint32(i + 1);
    }
}

// Works in two stages: it first scans the whole tag, binding declarations as they come, then
// checks limits, makes the node and resolves the names. No name can be resolved earlier, as the
// last attribute may declare the prefix of the first or of the element.
void Parser::startTag()
{
    const qsizetype from = m_pos;
    ++m_pos;
    const char* rawName = m_s + m_pos;
    const qsizetype rawNameSize = readName();
    m_pending.clear();
    bool declares = false;
    // Taken before any attribute is read, so that undoing back to it removes exactly this
    // element's declarations.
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
        // Attributes need a blank between them: a="1"b="2" is refused.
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
            // Just the quote that opened the value closes it; the other kind falls through and is
            // stepped over. A "&quot;" cannot close it either, because the scan jumps past the
            // whole reference.
            if (c == uchar(quote))
                break;
            if (c == '<')
                broken(PackageTexts::xmlBadTag.arg(QString::fromUtf8(rawName, rawNameSize)), from);
            if (c == '&') {
                const char* after = nullptr;
                if (!XmlDecode::reference(m_s + m_pos, m_s + m_size, &after))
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
        const QByteArrayView attrName(a.name, a.nameSize);
        if (attrName == "xmlns" || attrName.startsWith("xmlns:")) {
            // The slice removes "xmlns:", and the bare form binds the empty prefix. The URI is
            // copied and decoded first, so one spelt with references still matches the namespace
            // table.
            bind(attrName == "xmlns" ? QByteArrayView() : attrName.sliced(6),
                 a.plain ? QByteArray(a.value, a.valueSize)
                         : XmlDecode::text(a.value, a.valueSize, true).toUtf8());
            declares = true;
        }
        m_pending.push_back(a);
    }
    checkDuplicates(from);
    // Tested before the push, so at most maxDepth elements are open at once. This also bounds the
    // recursion in allText.
    if (int(m_open.size()) >= XmlTree::maxDepth)
        throw PackageError(m_filePath,
                           PackageTexts::xmlTooDeep.arg(m_partName).arg(XmlTree::maxDepth));
    countNode();
    // Declarations on the root hold for the whole part and leave the flag as it is; one further
    // down means a prefix may not mean the same at every place.
    if (declares && !m_open.empty())
        m_tree.sameNamesEverywhere = false;
    XmlNode* node = nullptr;
    if (m_open.empty()) {
        if (m_haveRoot)
            broken(PackageTexts::xmlSecondRoot.arg(QString::fromUtf8(rawName, rawNameSize)), from);
        m_haveRoot = true;
        // The root lives in the tree itself, all other nodes in the storage blocks.
        node = &m_tree.root;
    } else {
        node = m_storage.newNode();
        addChild(node);
    }
    node->name = resolve(rawName, rawNameSize, false);
    // begin is the offset of the '<' and end the offset just past the closing '>', both in the
    // tree's source, so together they span the element with its tags.
    node->begin = from;
    int count = 0;
    // Declarations were kept in the list for the duplicate check but do not become attributes.
    // Counting first lets the exact number be reserved side by side.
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
    // An element such as <a/> ends at once: its declarations have to be undone before the next
    // sibling is read.
    if (empty) {
        node->end = m_pos;
        m_open.pop_back();
        unbindTo(bindingsBefore);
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
    // The end tag has to repeat the spelling of the start tag; another prefix for the same
    // namespace does not match.
    if (m_open.empty() || m_open.back().rawNameSize != rawNameSize ||
        std::memcmp(m_open.back().rawName, rawName, size_t(rawNameSize)) != 0)
        broken(PackageTexts::xmlWrongEnd.arg(QString::fromUtf8(rawName, rawNameSize)), from);
    // Copied, because the entry is gone after the pop while its node and binding count are still
    // needed.
    const Open open = m_open.back();
    m_open.pop_back();
    open.node->end = m_pos;
    unbindTo(open.bindings);
}

} // namespace

// Decodes anew on each call, so a caller that needs the value repeatedly does better to keep it.
// The bytes belong to the tree, which has to be alive.
QString XmlAttribute::value() const
{
    return plain ? XmlDecode::utf8(raw, rawSize) : XmlDecode::text(raw, rawSize, true);
}

// The cost is bounded by maxShortValue, not by the length of the value, and a longer value comes
// back cut.
QString XmlAttribute::shortValue() const
{
    return XmlDecode::textStart(raw, rawSize, true, maxShortValue);
}

// Expects the name in its resolved form, with the prefix from the namespace table, not as the part
// spells it. The fallback is for an absent attribute; one present but empty gives an empty string.
QString XmlNode::attr(QLatin1String n, const QString& fallback) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == n)
            return a.value();
    }
    return fallback;
}

QString XmlNode::shortAttr(QLatin1String n, const QString& fallback) const
{
    for (const XmlAttribute& a : attributes) {
        if (a.name == n)
            return a.shortValue();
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

// Looks at direct children only and returns the first match, or null. The pointer is into the tree
// and is good only as long as the tree is.
const XmlNode* XmlNode::child(QLatin1String n) const
{
    for (const XmlNode& c : children) {
        if (c.name == n)
            return &c;
    }
    return nullptr;
}

// Joins the text of all descendants in document order, with nothing put between elements.
QString XmlNode::allText() const
{
    if (isText())
        return text;
    QString out;
    for (const XmlNode& c : children)
        out += c.allText();
    return out;
}

// Defaulted here, where Storage is a complete type, as destroying the pointer to it requires.
XmlTree::XmlTree() = default;
XmlTree::~XmlTree() = default;
XmlTree::XmlTree(XmlTree&& other) noexcept = default;
XmlTree& XmlTree::operator=(XmlTree&& other) noexcept = default;

XmlTree XmlTree::parse(const QByteArray& bytes, const QString& partName, const QString& filePath)
{
    XmlTree tree;
    // UTF-16 is recognised by its byte order mark alone; whatever lacks one is parsed as UTF-8,
    // since the XML declaration is skipped unread.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto decoder = QStringDecoder(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE
                                                                   : QStringConverter::Utf16BE);
        const QString text = decoder(bytes.mid(2));
        // The converted text becomes the tree's source, so offsets and attribute pointers refer to
        // this UTF-8 copy, not to the bytes passed in.
        tree.source = text.toUtf8();
    } else {
        tree.source = bytes;
    }
    tree.m_storage = std::make_unique<Storage>();
    Parser(tree, *tree.m_storage, partName, filePath).run();
    return tree;
}

// The package's path goes along so that an error names the file the user opened as well as the
// part.
XmlTree XmlTree::read(ZipPackage& package, const QString& partName)
{
    return parse(package.read(partName), partName, package.path());
}
