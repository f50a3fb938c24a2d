#pragma once

#include <QTextTableCellFormat>

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>

struct XmlNode;

// A .docx file's styles (styles.xml) and list definitions (numbering.xml)
// resolved into Qt formats: a style's formats include those of the styles it
// is based on and the document's defaults.
class DocxStyles
{
public:
    // Either part may be missing (null).
    void load(const XmlNode* styles, const XmlNode* numbering);

    // The character format a paragraph of that style starts from ("" is the
    // default paragraph style).
    QTextCharFormat paragraphChars(const QString& styleId) const;
    QTextBlockFormat paragraphBlock(const QString& styleId) const;
    // A character style's own formats over its bases (without the paragraph's).
    QTextCharFormat characterStyle(const QString& styleId) const;
    // The list a paragraph style puts its paragraphs in: numId and level, or
    // numId 0 when none.
    std::pair<int, int> paragraphNumbering(const QString& styleId) const;
    // A table style's border width in pixels (0 when it draws none).
    double tableBorder(const QString& styleId) const;

    // One level of a list: its format (style, prefix, suffix, indent, start).
    // Null when the list or level is unknown or shows no number.
    const QTextListFormat* listLevel(int numId, int level) const;

    // Run properties (w:rPr) and paragraph properties (w:pPr) over a format.
    static void applyRun(const XmlNode& rPr, QTextCharFormat& format);
    static void applyParagraph(const XmlNode& pPr, QTextBlockFormat& format);
    static double borderWidth(const XmlNode& borders);
    // A cell's own borders (w:tcBorders) and shading (w:shd) into its
    // format; sides it does not name keep the table's. True when it drew a
    // border of its own.
    static bool applyCell(const XmlNode& tcPr, QTextTableCellFormat& format);
    // A w:val on/off value: absent or "1"/"true"/"on" is on.
    static bool onOff(const XmlNode& node);
    static bool onOffAttr(const QString& value);

private:
    struct Style
    {
        QString basedOn;
        const XmlNode* rPr = nullptr;
        const XmlNode* pPr = nullptr;
        const XmlNode* tblPr = nullptr;
    };
    // The chain from the root base down to the style itself.
    std::vector<const Style*> chain(const QString& styleId) const;

    QTextCharFormat m_defaultChars;
    QTextBlockFormat m_defaultBlock;
    QString m_defaultParagraph;
    QHash<QString, Style> m_styles;
    QHash<quint64, QTextListFormat> m_levels; // numId << 8 | level
};
