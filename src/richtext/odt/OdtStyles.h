#pragma once

#include <QHash>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTextTableCellFormat>

struct XmlNode;

// The styles of an OpenDocument text (styles.xml's common and automatic
// styles, content.xml's automatic styles, list styles and font faces),
// resolved into Qt formats through their parents and the default styles.
class OdtStyles
{
public:
    // Call for each office:font-face-decls, office:styles and
    // office:automatic-styles element, styles.xml's first.
    void add(const XmlNode& container);

    QTextCharFormat paragraphChars(const QString& name) const;
    QTextBlockFormat paragraphBlock(const QString& name) const;
    QTextCharFormat textStyle(const QString& name) const;
    // The list style a paragraph style names ("" when none).
    QString paragraphListStyle(const QString& name) const;
    // A cell's border width in pixels, 0 when it draws none.
    double cellBorder(const QString& name) const;
    // A cell style's borders, side by side, and background into the cell's
    // format. True when it drew a border.
    bool applyCell(const QString& name, QTextTableCellFormat& format) const;
    // A column's width in pixels, 0 when not given.
    double columnWidth(const QString& name) const;
    // A list style's level (0-based); null when the style is unknown.
    const QTextListFormat* listLevel(const QString& listStyle, int level) const;

private:
    struct Style
    {
        QString parent;
        QString listStyle;
        const XmlNode* text = nullptr;
        const XmlNode* paragraph = nullptr;
        const XmlNode* cell = nullptr;
        const XmlNode* column = nullptr;
    };
    void applyText(const XmlNode& props, QTextCharFormat& format) const;
    static void applyParagraph(const XmlNode& props, QTextBlockFormat& format);
    std::vector<const Style*> chain(const QString& family, const QString& name) const;

    QHash<QString, Style> m_styles; // family + ':' + name
    QHash<QString, QString> m_fonts;
    QHash<QString, QVector<QTextListFormat>> m_lists;
};
