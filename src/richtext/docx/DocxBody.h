#pragma once

#include "richtext/docx/DocxStyles.h"

#include <QHash>
#include <functional>
#include <map>

class DocumentBuilder;
class QTextList;
struct XmlNode;
struct XmlTree;

// Walks the body of word/document.xml (paragraphs, runs, tables, pictures,
// formulas, note references) into the builder.
class DocxBody
{
public:
    // A picture part's bytes by its relationship id; empty when it has none.
    using PartLookup = std::function<std::pair<QString, QByteArray>(const QString& relId)>;

    DocxBody(DocumentBuilder& builder, const DocxStyles& styles, PartLookup pictures);

    // The notes by their w:id, as RTF groups ready for a mark.
    void setNotes(QHash<QString, QByteArray> footnotes, QHash<QString, QByteArray> endnotes);

    // w:body, a table cell or any other holder of paragraphs and tables,
    // all of `part`.
    void blocks(const XmlNode& container, const XmlTree& part);

    // The paragraphs' plain text of a part (notes, headers), one a paragraph.
    static QStringList paragraphTexts(const XmlNode& container);

private:
    void blocks(const XmlNode& container);
    // What decides the formats made of a properties element (w:pPr, w:rPr).
    QByteArray keyOf(const XmlNode& properties);
    void paragraph(const XmlNode& p);
    void inlines(const XmlNode& parent, const QTextCharFormat& paragraphChars);
    void run(const XmlNode& r, const QTextCharFormat& paragraphChars);
    // The text of the text boxes and shapes a drawing holds.
    void boxText(const XmlNode& node, const QTextCharFormat& chars);
    void drawing(const XmlNode& node, const QTextCharFormat& chars);
    void table(const XmlNode& tbl);

    DocumentBuilder& m_builder;
    const DocxStyles& m_styles;
    PartLookup m_pictures;
    QHash<QString, QByteArray> m_footnotes;
    QHash<QString, QByteArray> m_endnotes;
    int m_footnoteNumber = 0;
    int m_endnoteNumber = 0;
    std::map<std::pair<int, int>, QTextList*> m_lists;

    // Formats made once per paragraph style and per distinct properties.
    struct ParagraphFormats
    {
        QTextBlockFormat block;
        QTextCharFormat markChars;
        std::pair<int, int> numbering;
    };
    struct ParagraphStyle
    {
        QTextBlockFormat block;
        QTextCharFormat chars;
        std::pair<int, int> numbering;
        QHash<QByteArray, ParagraphFormats> paragraphs; // by the w:pPr's key
        QHash<QByteArray, QTextCharFormat> runs;        // by the w:rPr's key
    };
    std::map<QString, ParagraphStyle> m_paragraphStyles;
    ParagraphStyle* m_paragraphStyle = nullptr; // the current paragraph's
    QByteArray m_key;
    const QByteArray* m_source = nullptr; // the part, when its spellings are its names
    int m_tableDepth = 0;
};
