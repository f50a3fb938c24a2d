#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <iterator>
#include <memory>

class ZipPackage;
struct XmlNode;

// An attribute as the part spells it: the value is decoded (references
// resolved, blanks normalised) only when it is asked for.
struct XmlAttribute
{
    QLatin1String name;
    const char* raw = nullptr; // between the quotes, in XmlTree::source
    qsizetype rawSize = 0;
    bool plain = true; // no reference and no blank to normalise

    // Names and other short fields (a font's, a style's, a list label) are
    // cut to this many characters, the rest never decoded: a hostile part
    // cannot make every format of a document carry megabytes.
    static constexpr int maxShortValue = 256;

    QString value() const;
    QString shortValue() const;
};

// An element's attributes, stored side by side.
struct XmlAttributes
{
    const XmlAttribute* first = nullptr;
    const XmlAttribute* last = nullptr; // past the end

    const XmlAttribute* begin() const { return first; }
    const XmlAttribute* end() const { return last; }
    qsizetype size() const { return last - first; }
    bool empty() const { return first == last; }
};

// An element's children in order; they are linked, so walking them is all
// one does with them.
struct XmlChildren
{
    class iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = XmlNode;
        using difference_type = std::ptrdiff_t;
        using pointer = const XmlNode*;
        using reference = const XmlNode&;

        explicit iterator(const XmlNode* node = nullptr) : m_node(node) {}
        const XmlNode& operator*() const { return *m_node; }
        const XmlNode* operator->() const { return m_node; }
        iterator& operator++();
        bool operator==(const iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const iterator& other) const { return m_node != other.m_node; }

    private:
        const XmlNode* m_node;
    };

    const XmlNode* first = nullptr;

    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(); }
    bool empty() const { return first == nullptr; }
};

// One element or one run of text of a package's XML part. Element names carry
// a fixed prefix per namespace ("w:p", "m:f", "text:p", "math:mi", see
// XmlTree.cpp), whatever prefix the file declared, so readers compare names
// without caring how the producer spelt its namespaces. Names are shared by
// all the nodes that carry them and live as long as the tree.
struct XmlNode
{
    QLatin1String name; // empty for text
    QString text;
    XmlAttributes attributes;
    XmlChildren children;
    const XmlNode* next = nullptr; // the next sibling
    // Where the element stands in XmlTree::source (from its '<' to past its end).
    qsizetype begin = 0;
    qsizetype end = 0;

    bool isText() const { return name.isEmpty(); }
    bool is(QLatin1String n) const { return name == n; }
    // The attribute's value, or `fallback` when it is absent.
    QString attr(QLatin1String n, const QString& fallback = QString()) const;
    // The same for an attribute that names something (see maxShortValue).
    QString shortAttr(QLatin1String n, const QString& fallback = QString()) const;
    bool hasAttr(QLatin1String n) const;
    // The first child element of that name, or null.
    const XmlNode* child(QLatin1String n) const;
    // All text below the element, in order.
    QString allText() const;
};

inline XmlChildren::iterator& XmlChildren::iterator::operator++()
{
    m_node = m_node->next;
    return *this;
}

// A whole XML part read into memory within limits, so that a hostile part
// ends in a PackageError rather than a deep recursion or memory without end.
// Nodes and attributes are kept in blocks owned by the tree; a tree moves but
// is not copied.
struct XmlTree
{
    static constexpr int maxDepth = 256;
    static constexpr int maxNodes = 4'000'000;

    QByteArray source; // the part as UTF-8; XmlNode::begin/end are offsets into it
    XmlNode root;      // the document element
    // No element below the root declares a namespace, so two elements spelt
    // alike in the source mean the same.
    bool sameNamesEverywhere = true;

    XmlTree();
    ~XmlTree();
    XmlTree(XmlTree&& other) noexcept;
    XmlTree& operator=(XmlTree&& other) noexcept;
    XmlTree(const XmlTree&) = delete;
    XmlTree& operator=(const XmlTree&) = delete;

    // Throws PackageError naming the package's file and the part.
    static XmlTree parse(const QByteArray& bytes, const QString& partName, const QString& filePath);
    // Reads the part from the package first.
    static XmlTree read(ZipPackage& package, const QString& partName);

    struct Storage;

private:
    std::unique_ptr<Storage> m_storage;
};
