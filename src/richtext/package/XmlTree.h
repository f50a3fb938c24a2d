#pragma once

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <vector>

class ZipPackage;

// One element or one run of text of a package's XML part. Element names carry
// a fixed prefix per namespace ("w:p", "m:f", "text:p", "math:mi", see
// XmlTree.cpp), whatever prefix the file declared, so readers compare names
// without caring how the producer spelt its namespaces.
struct XmlNode
{
    QString name; // empty for text
    QString text;
    std::vector<std::pair<QString, QString>> attributes;
    std::vector<XmlNode> children;
    // Where the element stands in XmlTree::source (from its '<' to past its end).
    qsizetype begin = 0;
    qsizetype end = 0;

    bool isText() const { return name.isEmpty(); }
    bool is(QLatin1String n) const { return name == n; }
    // The attribute's value, or `fallback` when it is absent.
    QString attr(QLatin1String n, const QString& fallback = QString()) const;
    bool hasAttr(QLatin1String n) const;
    // The first child element of that name, or null.
    const XmlNode* child(QLatin1String n) const;
    // All text below the element, in order.
    QString allText() const;
};

// A whole XML part read into memory within limits, so that a hostile part
// ends in a PackageError rather than a deep recursion or memory without end.
struct XmlTree
{
    static constexpr int maxDepth = 256;
    static constexpr int maxNodes = 4'000'000;

    QString source; // the part as text; XmlNode::begin/end index into it
    XmlNode root;   // the document element

    // Throws PackageError naming the package's file and the part.
    static XmlTree parse(const QByteArray& bytes, const QString& partName, const QString& filePath);
    // Reads the part from the package first.
    static XmlTree read(ZipPackage& package, const QString& partName);
};
