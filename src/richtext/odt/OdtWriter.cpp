/*
 * Turns a QTextDocument into an OpenDocument text package. One BodyWriter walks the frame tree and
 * fills three outputs together: the body markup, the automatic styles it refers to and the parts
 * it needs, such as pictures and formula objects. content() then joins the first two into
 * content.xml, so it has to run after the walk. write() packs the result: for a document read from
 * an ODT it replaces content.xml and copies the package's other entries, otherwise it builds a
 * small package of its own. Parts of the source package are reused by name where a picture or
 * formula still matches them.
 */
#include "richtext/odt/OdtWriter.h"

#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/docx/RtfMathToOmml.h"
#include "richtext/odt/OdtReader.h"
#include "richtext/odt/OmmlToMathml.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlEscape.h"
#include "richtext/package/ZipPackage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <cctype>
#include <map>
#include <memory>
#include <set>

namespace OdtWriter {

namespace {

// Written both as the mimetype entry and as the media type of the manifest's root entry; the two
// have to agree.
const QLatin1String kMime("application/vnd.oasis.opendocument.text");
// Begins with a blank because it is appended straight after an element's name. content.xml and a
// new styles.xml share it, so a prefix used in either one has to be declared here.
const QLatin1String kNamespaces(
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\"");

// For document text, font names, list prefixes and suffixes, and part names on their way into
// markup. Tags must be added after this call, or they would be escaped as well.
QString esc(const QString& text)
{
    return XmlEscape::escape(text);
}

// Qt's layout pixels are taken as 96 to the inch: 96 pixels give 2.540cm and 48 give 1.270cm. The
// fixed three decimals also keep equal lengths spelled alike, which the style lookup by property
// string relies on.
QString cm(double pixels)
{
    return QString::number(pixels * 2.54 / 96.0, 'f', 3) + QLatin1String("cm");
}

// Gives #rrggbb; an alpha value is dropped.
QString colour(const QColor& c)
{
    return c.name(QColor::HexRgb);
}

// An entry to add to the package and to its manifest. A name ending in a slash stands for a
// directory: it is listed in the manifest, but write() puts no file in the package for it.
struct Part
{
    QString name;
    QByteArray bytes;
    QString mediaType;
};

// Holds the state of one pass over one document. The counters and style tables run on through the
// whole walk, so an instance serves for a single call of frame() on the root frame, after which
// body, styles and parts are read. It keeps a reference to the document, which must outlive it.
class BodyWriter
{
public:
    BodyWriter(const QTextDocument& doc, const QSet<QString>& existingParts)
        : m_doc(doc), m_existing(existingParts)
    {
    }

    // Complete only when the walk is over: styles are appended while the body that names them is
    // being written, although they come first in content.xml.
    QString body;
    QString styles;
    std::vector<Part> parts;

    // Walks a frame in document order. Each step of the iterator is either a child frame or a
    // block; tables get their own markup, while another kind of frame is flattened, its content
    // going into the body with no element around it.
    void frame(const QTextFrame* frame)
    {
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    this->table(table);
                else
                    this->frame(child);
            } else {
                block(it.currentBlock());
            }
        }
    }

private:
    // Gives one name to each distinct look. The key is the property string itself, so two formats
    // that write the same attributes share a style. Nothing is ever removed from the table, so
    // size + 1 is a fresh number: the first look becomes P1, a different one P2, and the first
    // look again finds P1. The definition must hold %1 where the name goes.
    QString styleName(QHash<QString, QString>& known, const QString& key, const QString& prefix,
                       const QString& definition)
    {
        auto it = known.constFind(key);
        if (it != known.constEnd())
            return *it;
        const QString name = prefix + QString::number(known.size() + 1);
        known.insert(key, name);
        styles += definition.arg(name);
        return name;
    }

    // Writes just the properties the format sets explicitly, so that an unset one is left to the
    // reader's defaults and not pinned to zero. A format that sets none of them still gets a
    // style, with empty paragraph properties.
    QString paragraphStyle(const QTextBlockFormat& f)
    {
        QString props;
        if (f.hasProperty(QTextFormat::BlockAlignment)) {
            // The mask removes the vertical flags, which would make the comparisons below fail.
            // Whatever is not centred, right or justified is written as start.
            const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
            props += QLatin1String(" fo:text-align=\"") +
                     QLatin1String(a == Qt::AlignHCenter ? "center" : a == Qt::AlignRight ? "end"
                                                                  : a == Qt::AlignJustify ? "justify"
                                                                                          : "start") +
                     u'"';
        }
        if (f.hasProperty(QTextFormat::BlockLeftMargin))
            props += QLatin1String(" fo:margin-left=\"") + cm(f.leftMargin()) + u'"';
        if (f.hasProperty(QTextFormat::BlockRightMargin))
            props += QLatin1String(" fo:margin-right=\"") + cm(f.rightMargin()) + u'"';
        if (f.hasProperty(QTextFormat::TextIndent))
            props += QLatin1String(" fo:text-indent=\"") + cm(f.textIndent()) + u'"';
        if (f.hasProperty(QTextFormat::BlockTopMargin))
            props += QLatin1String(" fo:margin-top=\"") + cm(f.topMargin()) + u'"';
        if (f.hasProperty(QTextFormat::BlockBottomMargin))
            props += QLatin1String(" fo:margin-bottom=\"") + cm(f.bottomMargin()) + u'"';
        // The number means a percentage or a length depending on its type: proportional 150
        // becomes 150%, while fixed and minimum heights are pixels and go through cm(). The other
        // types write nothing.
        if (f.hasProperty(QTextFormat::LineHeightType)) {
            if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
                props += QStringLiteral(" fo:line-height=\"%1%\"").arg(qRound(f.lineHeight()));
            else if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
                props += QLatin1String(" fo:line-height=\"") + cm(f.lineHeight()) + u'"';
            else if (f.lineHeightType() == QTextBlockFormat::MinimumHeight)
                props += QLatin1String(" style:line-height-at-least=\"") + cm(f.lineHeight()) + u'"';
        }
        return styleName(m_paragraphStyles, props, QStringLiteral("P"),
                         QLatin1String("<style:style style:name=\"%1\" style:family=\"paragraph\">"
                                       "<style:paragraph-properties") +
                             props + QLatin1String("/></style:style>"));
    }

    // Returns an empty name when the format sets nothing that is written here, and inline_() then
    // leaves out the span. Bold and italic are also written when explicitly off, so that a run can
    // switch them off; underline and strike-out are written when on.
    QString textStyle(const QTextCharFormat& f)
    {
        QString props;
        // Of a list of fallback families just the first is kept.
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            props += QLatin1String(" fo:font-family=\"") + esc(families.first()) + u'"';
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            props += QStringLiteral(" fo:font-size=\"%1pt\"").arg(f.fontPointSize());
        // Weights are reduced to two: DemiBold and heavier become bold, and what is lighter, a
        // medium weight included, becomes normal.
        if (f.hasProperty(QTextFormat::FontWeight))
            props += f.fontWeight() >= QFont::DemiBold ? QLatin1String(" fo:font-weight=\"bold\"")
                                                       : QLatin1String(" fo:font-weight=\"normal\"");
        if (f.hasProperty(QTextFormat::FontItalic))
            props += f.fontItalic() ? QLatin1String(" fo:font-style=\"italic\"")
                                    : QLatin1String(" fo:font-style=\"normal\"");
        if (f.hasProperty(QTextFormat::FontUnderline) && f.fontUnderline())
            props += QLatin1String(" style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
                                   "style:text-underline-color=\"font-color\"");
        if (f.hasProperty(QTextFormat::FontStrikeOut) && f.fontStrikeOut())
            props += QLatin1String(" style:text-line-through-style=\"solid\"");
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            props += QLatin1String(" style:text-position=\"super 58%\"");
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            props += QLatin1String(" style:text-position=\"sub 58%\"");
        // A brush can be set and still paint nothing; its colour would then be meaningless, so
        // NoBrush counts as no colour.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            props += QLatin1String(" fo:color=\"") + colour(f.foreground().color()) + u'"';
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            props += QLatin1String(" fo:background-color=\"") + colour(f.background().color()) + u'"';
        if (f.hasProperty(QTextFormat::FontCapitalization) && f.fontCapitalization() == QFont::SmallCaps)
            props += QLatin1String(" fo:font-variant=\"small-caps\"");
        if (f.hasProperty(QTextFormat::FontCapitalization) && f.fontCapitalization() == QFont::AllUppercase)
            props += QLatin1String(" fo:text-transform=\"uppercase\"");
        if (props.isEmpty())
            return QString();
        return styleName(m_textStyles, props, QStringLiteral("T"),
                         QLatin1String("<style:style style:name=\"%1\" style:family=\"text\">"
                                       "<style:text-properties") +
                             props + QLatin1String("/></style:style>"));
    }

    // Lists are told apart by their QTextList and not by their look, so two lists with equal
    // formats still get separate styles. The name is stored on the first call and later blocks of
    // the same list get it back without a second definition.
    QString listStyle(const QTextList* list)
    {
        const auto it = m_listStyles.find(list);
        if (it != m_listStyles.end())
            return it->second;
        const QString name = QStringLiteral("L%1").arg(m_listStyles.size() + 1);
        m_listStyles[list] = name;
        const QTextListFormat f = list->format();
        styles += QLatin1String("<text:list-style style:name=\"") + name + QLatin1String("\">");
        // A list style describes its levels one by one, ten here. The QTextList has a single
        // format, which belongs to the level its indent names; the other nine are filled with
        // plain decimal numbering. An indent below 1 counts as level 1, one above 10 as level 10.
        for (int level = 1; level <= 10; ++level) {
            const bool own = level == qBound(1, f.indent(), 10);
            // Text starts 1.27cm further in for each level: 1.270cm at level 1, 2.540cm at level
            // 2, 3.810cm at level 3. The negative indent hangs the label 0.635cm to the left of
            // that.
            const QString indent = QStringLiteral(
                                       "<style:list-level-properties text:list-level-position-and-space-mode="
                                       "\"label-alignment\"><style:list-level-label-alignment "
                                       "text:label-followed-by=\"listtab\" fo:text-indent=\"-0.635cm\" "
                                       "fo:margin-left=\"%1cm\"/></style:list-level-properties>")
                                       .arg(0.635 * level * 2, 0, 'f', 3);
            const QTextListFormat::Style s = own ? f.style() : QTextListFormat::ListDecimal;
            // Disc, circle and square are all written with the same bullet character. Bullet
            // levels need a different element from numbered ones and take no number attributes,
            // hence the early continue.
            if (s == QTextListFormat::ListDisc || s == QTextListFormat::ListCircle || s == QTextListFormat::ListSquare) {
                styles += QStringLiteral("<text:list-level-style-bullet text:level=\"%1\" text:bullet-char=\"\u2022\">")
                              .arg(level) +
                          indent + QLatin1String("</text:list-level-style-bullet>");
                continue;
            }
            // ListDecimal and every style not named here fall through to "1".
            const char* format = s == QTextListFormat::ListLowerAlpha   ? "a"
                                 : s == QTextListFormat::ListUpperAlpha ? "A"
                                 : s == QTextListFormat::ListLowerRoman ? "i"
                                 : s == QTextListFormat::ListUpperRoman ? "I"
                                                                        : "1";
            QString attributes = QStringLiteral(" text:level=\"%1\" style:num-format=\"%2\"")
                                     .arg(level)
                                     .arg(QLatin1String(format));
            // Prefix, suffix and start value come from the list's format and apply to its own
            // level alone. The suffix is written even when empty, so that a list without one stays
            // without one, while an empty prefix is simply left out.
            if (own) {
                if (!f.numberPrefix().isEmpty())
                    attributes += QLatin1String(" style:num-prefix=\"") + esc(f.numberPrefix()) + u'"';
                attributes += QLatin1String(" style:num-suffix=\"") + esc(f.numberSuffix()) + u'"';
                if (f.hasProperty(RichText::ListStartAt))
                    attributes +=
                        QStringLiteral(" text:start-value=\"%1\"").arg(ListLabel::startAt(f));
            } else {
                attributes += QLatin1String(" style:num-suffix=\".\"");
            }
            styles += QLatin1String("<text:list-level-style-number") + attributes + u'>' + indent +
                      QLatin1String("</text:list-level-style-number>");
        }
        styles += QLatin1String("</text:list-style>");
        return name;
    }

    // Writes one paragraph, wrapped in a list of its own when the block belongs to a QTextList.
    // The closing tags are collected while the opening ones are written and are added after the
    // paragraph.
    void block(const QTextBlock& block)
    {
        const QTextList* list = block.textList();
        QString close;
        if (list) {
            // Each block opens a new text:list, so without the continue attribute every item would
            // start counting again. The first block of a list must not carry it, or it would run
            // on from an earlier list.
            const bool continues = m_startedLists.count(list) > 0;
            m_startedLists.insert(list);
            body += QLatin1String("<text:list text:style-name=\"") + listStyle(list) + u'"' +
                    (continues ? QLatin1String(" text:continue-numbering=\"true\">") : QLatin1String(">"));
            // The depth of nesting is what selects the level in the list style. With indent 3 this
            // runs twice, giving list, item, list, item, list and then the item that holds the
            // paragraph. The inner lists name no style and take the outer one's. The loop for the
            // closing tags below must use the same bound to stay balanced.
            for (int level = 1; level < qBound(1, list->format().indent(), 10); ++level)
                body += QLatin1String("<text:list-item><text:list>");
            body += QLatin1String("<text:list-item>");
            close = QLatin1String("</text:list-item>");
            for (int level = 1; level < qBound(1, list->format().indent(), 10); ++level)
                close += QLatin1String("</text:list></text:list-item>");
            close += QLatin1String("</text:list>");
        }
        body += QLatin1String("<text:p text:style-name=\"") + paragraphStyle(block.blockFormat()) +
                QLatin1String("\">");
        // A paragraph's start counts as following a blank, so a leading blank is written as text:s
        // and survives.
        m_afterSpace = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            // Neighbouring characters with the same format form one fragment, so the same picture
            // or formula placed twice in a row arrives as one fragment of length 2 and has to be
            // written twice. Text and footnote marks are handed over whole, in a single call.
            for (int i = 0; i < (cf.isImageFormat() || !PackageFormat::formulaGroup(cf).isEmpty() ? fragment.length() : 1); ++i)
                inline_(fragment.text(), cf);
        }
        body += QLatin1String("</text:p>") + close;
    }

    // Writes a run of one format. The kinds are tried in order: formula, picture, note, then plain
    // text. A format that carries a formula is therefore written as a formula even if it is an
    // image format too. The first three return before textStyle() is called and so add no text
    // style.
    void inline_(const QString& text, const QTextCharFormat& cf)
    {
        // An object counts as something for a blank to follow, so a blank right after it can be
        // written as an ordinary one.
        if (cf.isImageFormat() || cf.hasProperty(RichText::FootnoteRtf) ||
            !PackageFormat::formulaGroup(cf).isEmpty())
            m_afterSpace = false;
        if (!PackageFormat::formulaGroup(cf).isEmpty()) {
            const QByteArray group = PackageFormat::formulaGroup(cf);
            const QByteArray codepages = cf.property(RichText::ObjectCodepages).toByteArray();
            const QString own = cf.property(PackageFormat::ObjectPart).toString();
            QString name;
            // Three things are needed to keep the object that was read: the format remembers its
            // part, that part's content.xml is in the source package, and the formula converts to
            // the same result now as the group stored with the part. Comparing the converted forms
            // lets differences that do not reach the conversion pass.
            if (!own.isEmpty() && m_existing.contains(own + QLatin1String("/content.xml")) &&
                RtfMathToOmml::convert(group, codepages) ==
                    RtfMathToOmml::convert(cf.property(PackageFormat::ObjectPartGroup).toByteArray())) {
                // The formula is as it was read: its object stays, settings,
                // annotation and stand-in picture included.
                name = own;
            } else {
                // A new formula needs two parts: the MathML file, and an entry for the directory
                // itself, whose media type tells a reader that the object is a formula.
                name = QStringLiteral("Object varnoq%1").arg(++m_objects);
                parts.push_back({name + QLatin1String("/content.xml"), OmmlToMathml::convert(group, codepages).toUtf8(),
                                 QStringLiteral("text/xml")});
                parts.push_back(
                    {name + u'/', QByteArray(), QStringLiteral("application/vnd.oasis.opendocument.formula")});
            }
            // Formulas are anchored as characters so that they keep their place in the line. The
            // reference is the directory's name, without the trailing slash or content.xml.
            body += QStringLiteral("<draw:frame draw:name=\"%1\" text:anchor-type=\"as-char\" draw:z-index=\"0\">"
                                   "<draw:object xlink:href=\"./%1\" xlink:type=\"simple\" xlink:show=\"embed\" "
                                   "xlink:actuate=\"onLoad\"/></draw:frame>")
                        .arg(esc(name));
            return;
        }
        if (cf.isImageFormat()) {
            picture(cf.toImageFormat());
            return;
        }
        // The run's own text becomes the citation, and the note's paragraphs are taken from the
        // RTF kept in the format, as plain text. Footnotes and endnotes share one counter, which
        // keeps the ids distinct. The citation is appended after arg() has run, so a %1 within it
        // stays as it is.
        if (cf.hasProperty(RichText::FootnoteRtf)) {
            const bool endnote = cf.boolProperty(RichText::FootnoteIsEndnote);
            body += QStringLiteral("<text:note text:id=\"ftn%1\" text:note-class=\"%2\"><text:note-citation>")
                        .arg(++m_notes)
                        .arg(QLatin1String(endnote ? "endnote" : "footnote")) +
                    esc(text) + QLatin1String("</text:note-citation><text:note-body>");
            for (const QString& p : RtfText::paragraphs(cf.property(RichText::FootnoteRtf).toByteArray()))
                body += QLatin1String("<text:p>") + esc(p) + QLatin1String("</text:p>");
            body += QLatin1String("</text:note-body></text:note>");
            return;
        }
        const QString style = textStyle(cf);
        if (!style.isEmpty())
            body += QLatin1String("<text:span text:style-name=\"") + style + QLatin1String("\">");
        // Readers collapse white space: a blank is written as text only
        // where it follows text; at a paragraph's start, after a tab or a
        // line break and in runs of blanks it is counted.
        for (const QChar c : text) {
            // For "a  b" the first blank follows a letter and is written as it is, the second
            // follows a blank and becomes text:s. The flag is a member and not a local because a
            // run of blanks can extend over two fragments with different formats.
            if (c == u' ') {
                if (m_afterSpace)
                    body += QLatin1String("<text:s/>");
                else
                    body += u' ';
                m_afterSpace = true;
                continue;
            }
            m_afterSpace = false;
            if (c == u'\t') {
                body += QLatin1String("<text:tab/>");
                m_afterSpace = true;
            } else if (c == QChar(0x2028) || c == QChar(0x000B)) {
                // Qt's line separator and the vertical tab both stand for a break within the
                // paragraph, which stays one text:p.
                body += QLatin1String("<text:line-break/>");
                // Control characters below 0x20 are left out, as XML 1.0 does not admit them apart
                // from tab and line ends. The object replacement character is a placeholder in
                // Qt's text and has no content to write.
                m_afterSpace = true;
            } else if (c.unicode() >= 0x20 && c != QChar::ObjectReplacementCharacter) {
                body += esc(QString(c));
            }
        }
        if (!style.isEmpty())
            body += QLatin1String("</text:span>");
    }

    // Looks for the picture's bytes in three places in turn: the part it was read from, the
    // original data kept in the format, and finally the document's image resource encoded as PNG.
    // The first needs no new part, because write() copies the source package's entries.
    void picture(const QTextImageFormat& f)
    {
        QString part = f.property(PackageFormat::PicturePart).toString();
        if (part.isEmpty() || !m_existing.contains(part)) {
            QByteArray bytes = f.property(RichText::OriginalPictureData).toByteArray();
            const auto kind = RichText::PictureKind(f.intProperty(RichText::OriginalPictureKind));
            QString extension = kind == RichText::PictureKind::Png    ? QStringLiteral("png")
                                : kind == RichText::PictureKind::Jpeg ? QStringLiteral("jpg")
                                : kind == RichText::PictureKind::Emf  ? QStringLiteral("emf")
                                : kind == RichText::PictureKind::Wmf  ? QStringLiteral("wmf")
                                                                      : QString();
            // Reached when the kind is none of the four or when no bytes were kept. The extension
            // has to be set to png here, as the bytes no longer have the original kind.
            if (extension.isEmpty() || bytes.isEmpty()) {
                const QImage image = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
                bytes.clear();
                QBuffer buffer(&bytes);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "PNG");
                extension = QStringLiteral("png");
            }
            // The name comes from the content, the first 16 hex digits of its SHA-1, so the same
            // picture used twice gets the same name and is stored once.
            part = QLatin1String("Pictures/varnoq-") +
                   QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16)) +
                   u'.' + extension;
            // Just the part is skipped for a repeated picture; its frame is still written below,
            // with a number and a size of its own.
            if (!m_added.contains(part)) {
                m_added.insert(part);
                parts.push_back({part, bytes,
                                 extension == QLatin1String("png")   ? QStringLiteral("image/png")
                                 : extension == QLatin1String("jpg") ? QStringLiteral("image/jpeg")
                                 : extension == QLatin1String("emf") ? QStringLiteral("image/x-emf")
                                                                     : QStringLiteral("image/x-wmf")});
            }
        }
        body += QStringLiteral("<draw:frame draw:name=\"Image%1\" text:anchor-type=\"as-char\" svg:width=\"%2\" "
                               "svg:height=\"%3\" draw:z-index=\"0\"><draw:image xlink:href=\"%4\" "
                               "xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/></draw:frame>")
                    .arg(++m_images)
                    .arg(cm(f.width()), cm(f.height()), esc(part));
    }

    // A style for a cell's own borders and background (one per look), none
    // for a cell that has neither; sides it does not set take the table's.
    QString cellStyle(const QTextTableCellFormat& f, double tableBorder)
    {
        QString props;
        // Writes one side. A width that is not set falls back to the table's border, a width of
        // zero or less or a style of none gives "none", and the rest is a solid line. Pixels
        // become points by 72/96 and are kept between 0.25 and 6: 1 pixel gives 0.75pt, while 10
        // pixels would be 7.5pt and are written as 6pt.
        const auto side = [&](const char* name, QTextFormat::Property width, double w,
                              QTextFrameFormat::BorderStyle style, const QBrush& brush) {
            QString value;
            if (!f.hasProperty(width))
                value = tableBorder > 0
                            ? QStringLiteral("%1pt solid #000000").arg(qBound(0.25, tableBorder * 72.0 / 96.0, 6.0))
                            : QStringLiteral("none");
            else if (w <= 0 || style == QTextFrameFormat::BorderStyle_None)
                value = QStringLiteral("none");
            else
                value = QStringLiteral("%1pt solid %2").arg(qBound(0.25, w * 72.0 / 96.0, 6.0)).arg(colour(brush.color()));
            props += QStringLiteral(" fo:border-%1=\"%2\"").arg(QLatin1String(name), value);
        };
        // Asks whether a side is set, not whether it is wider than zero: a cell that sets its
        // border to 0 has to get a style saying "none", or it would take the table's line.
        const bool own = f.hasProperty(QTextFormat::TableCellTopBorder) ||
                         f.hasProperty(QTextFormat::TableCellLeftBorder) ||
                         f.hasProperty(QTextFormat::TableCellBottomBorder) ||
                         f.hasProperty(QTextFormat::TableCellRightBorder);
        const bool background = f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush;
        if (!own && !background)
            return {};
        // All four sides are written even for a cell that only has a background. A cell names one
        // style, so with this one it no longer gets the lines of CellB.
        side("top", QTextFormat::TableCellTopBorder, f.topBorder(), f.topBorderStyle(), f.topBorderBrush());
        side("left", QTextFormat::TableCellLeftBorder, f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush());
        side("bottom", QTextFormat::TableCellBottomBorder, f.bottomBorder(), f.bottomBorderStyle(),
             f.bottomBorderBrush());
        side("right", QTextFormat::TableCellRightBorder, f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush());
        if (background)
            props += QLatin1String(" fo:background-color=\"") + colour(f.background().color()) + u'"';
        // The property string is the key, so cells that look alike share a style. The numbered
        // names cannot meet the fixed name CellB.
        auto known = m_cellStyles.constFind(props);
        if (known == m_cellStyles.constEnd()) {
            const QString name = QStringLiteral("Cell%1").arg(m_cellStyles.size() + 1);
            styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-cell\">"
                                     "<style:table-cell-properties fo:padding=\"0.05cm\"%2/></style:style>")
                          .arg(name, props);
            known = m_cellStyles.insert(props, name);
        }
        return *known;
    }

    // Writes the column elements first, then every grid position row by row. A table nested in a
    // cell comes back here through the cell's content and takes the next number, so table and
    // column style names stay distinct.
    void table(const QTextTable* table)
    {
        const QTextTableFormat f = table->format();
        const QString name = QStringLiteral("Table%1").arg(++m_tables);
        const bool border = f.border() > 0 && f.borderStyle() != QTextFrameFormat::BorderStyle_None;
        styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table\"><style:table-properties "
                                 "table:align=\"margins\"/></style:style>")
                      .arg(name);
        if (border && !m_borderStyle) {
            m_borderStyle = true;
            styles += QStringLiteral("<style:style style:name=\"CellB\" style:family=\"table-cell\">"
                                     "<style:table-cell-properties fo:padding=\"0.05cm\" fo:border=\"%1pt solid "
                                     "#000000\"/></style:style>")
                          .arg(qBound(0.25, f.border() * 72.0 / 96.0, 6.0));
        }
        body += QLatin1String("<table:table table:name=\"") + name + QLatin1String("\" table:style-name=\"") + name +
                QLatin1String("\">");
        // The constraints may be fewer than the columns; value() then gives a default length,
        // which is not a fixed one, so the column is written without a style.
        const QVector<QTextLength> widths = f.columnWidthConstraints();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextLength w = widths.value(c);
            // Only a fixed length is a number of pixels. Percentages and variable widths have no
            // counterpart here and leave the column's width to the reader.
            if (w.type() == QTextLength::FixedLength) {
                const QString column = name + u'.' + QString::number(c + 1);
                styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"table-column\">"
                                         "<style:table-column-properties style:column-width=\"%2\"/></style:style>")
                              .arg(column, cm(w.rawValue()));
                body += QLatin1String("<table:table-column table:style-name=\"") + column + QLatin1String("\"/>");
            } else {
                body += QLatin1String("<table:table-column/>");
            }
        }
        for (int r = 0; r < table->rows(); ++r) {
            body += QLatin1String("<table:table-row>");
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt() returns the spanning cell for every position it covers. A cell at row
                // 0, column 0 that spans two columns is returned again for column 1, where its own
                // column, 0, differs from c. Such positions need a covered-table-cell, so that
                // each row still has one element per column.
                if (cell.row() != r || cell.column() != c) {
                    body += QLatin1String("<table:covered-table-cell/>");
                    continue;
                }
                body += QLatin1String("<table:table-cell office:value-type=\"string\"");
                // Zero stands for a table without lines, whether its width or its style says so.
                // The cell's own look comes first, then CellB, and in a table without a border a
                // plain cell names no style.
                const QString look = cellStyle(cell.format().toTableCellFormat(), border ? f.border() : 0);
                if (!look.isEmpty())
                    body += QLatin1String(" table:style-name=\"") + look + u'"';
                else if (border)
                    body += QLatin1String(" table:style-name=\"CellB\"");
                if (cell.columnSpan() > 1)
                    body += QStringLiteral(" table:number-columns-spanned=\"%1\"").arg(cell.columnSpan());
                if (cell.rowSpan() > 1)
                    body += QStringLiteral(" table:number-rows-spanned=\"%1\"").arg(cell.rowSpan());
                body += u'>';
                // A cell's content is blocks and nested tables, as in frame(). The parameter hides
                // the method of the same name, hence this->.
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (QTextFrame* child = it.currentFrame()) {
                        if (auto* inner = qobject_cast<QTextTable*>(child))
                            this->table(inner);
                    } else {
                        block(it.currentBlock());
                    }
                }
                body += QLatin1String("</table:table-cell>");
            }
            body += QLatin1String("</table:table-row>");
        }
        body += QLatin1String("</table:table>");
    }

    const QTextDocument& m_doc;
    // The names of the source package's entries, empty for a document that did not come from an
    // ODT. A picture or formula may refer to an old part only if it is listed here.
    QSet<QString> m_existing;
    QSet<QString> m_added;
    QHash<QString, QString> m_paragraphStyles;
    QHash<QString, QString> m_textStyles;
    // Lists are keyed by pointer here and in the set below, which holds as long as the document is
    // not changed during the walk.
    std::map<const QTextList*, QString> m_listStyles;
    std::set<const QTextList*> m_startedLists;
    int m_objects = 0;
    int m_images = 0;
    int m_notes = 0;
    int m_tables = 0;
    bool m_borderStyle = false;
    QHash<QString, QString> m_cellStyles; // a cell look's properties to its style
    // True when the last thing written in the paragraph was a blank, a tab or a break, or when
    // nothing has been written yet.
    bool m_afterSpace = true;
};

// Call it after frame(). The result holds nothing that varies from run to run, such as a time,
// which lets write() compare two of them byte for byte.
QByteArray content(BodyWriter& writer)
{
    return (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content") + kNamespaces +
            QLatin1String("><office:automatic-styles>") + writer.styles +
            QLatin1String("</office:automatic-styles><office:body><office:text>") + writer.body +
            QLatin1String("</office:text></office:body></office:document-content>"))
        .toUtf8();
}

// Directory parts are included here, with their trailing slash. The media types are constants of
// this writer and need no escaping.
QString manifestEntries(const std::vector<Part>& parts)
{
    QString out;
    for (const Part& p : parts)
        out += QLatin1String("<manifest:file-entry manifest:full-path=\"") + esc(p.name) +
               QLatin1String("\" manifest:media-type=\"") + p.mediaType + QLatin1String("\"/>");
    return out;
}

// No package gives an empty set, and with it BodyWriter writes every picture and formula as a new
// part.
QSet<QString> partNames(ZipPackage* package)
{
    QSet<QString> names;
    if (package) {
        for (const QString& n : package->names())
            names.insert(n);
    }
    return names;
}

// The page style of a new document with the headers and footers it was read
// with (kept as RTF groups): each kind once, in the order page styles list
// them.
QString masterStyles(const QTextDocument& doc)
{
    // The two arrays run in parallel, and their order is the order of the output whatever order
    // the groups come in. A new kind needs an entry in both, and the sizes of 6 below changed.
    static const char* const kinds[] = {"header", "headerl", "headerf",
                                        "footer", "footerl", "footerf"};
    static const char* const elements[] = {"style:header",       "style:header-left",
                                           "style:header-first", "style:footer",
                                           "style:footer-left",  "style:footer-first"};
    QString parts[6];
    for (const QByteArray& group : RichText::keptPreamble(doc)) {
        // Skips the opening brace and the backslash, then takes the letters of the control word.
        // The cast keeps a byte above 127 from reaching isalpha as a negative number, which is
        // undefined.
        qsizetype end = 2;
        while (end < group.size() && std::isalpha(uchar(group.at(end))))
            ++end;
        QByteArray word = group.mid(2, end - 2);
        // The right-hand page's header or footer is the ordinary one in OpenDocument: headerr
        // loses its last letter and fills the slot of header. If both are present, the first one
        // met stays.
        if (word == "headerr" || word == "footerr")
            word.chop(1);
        for (int i = 0; i < 6; ++i) {
            if (word != kinds[i] || !parts[i].isEmpty())
                continue;
            QString body;
            for (const QString& paragraph : RtfText::paragraphs(group)) {
                // Escapes first and puts in the tags afterwards. Two blanks become a blank and a
                // text:s, since readers would collapse them into one.
                QString text = esc(paragraph);
                text.replace(QLatin1String("&#9;"), QLatin1String("<text:tab/>"));
                text.replace(QLatin1String("  "), QLatin1String(" <text:s/>"));
                body += QLatin1String("<text:p>") + text + QLatin1String("</text:p>");
            }
            parts[i] = u'<' + QLatin1String(elements[i]) + u'>' + body + QLatin1String("</") +
                       QLatin1String(elements[i]) + u'>';
        }
    }
    QString all;
    for (const QString& part : parts)
        all += part;
    // Without headers and footers styles.xml needs no page style at all. Otherwise the master page
    // has to name a page layout, and the empty pm1 is there for it to refer to.
    if (all.isEmpty())
        return QString();
    return QLatin1String("<office:automatic-styles><style:page-layout "
                         "style:name=\"pm1\"/></office:automatic-styles>"
                         "<office:master-styles><style:master-page style:name=\"Standard\" "
                         "style:page-layout-name=\"pm1\">") +
           all + QLatin1String("</style:master-page></office:master-styles>");
}

} // namespace

// The content.xml that write() would make for this document. write() also passes this function to
// bodyAtLoad(), so the two have to set up BodyWriter in the same way: a difference between them
// would make an unchanged document look edited.
QByteArray body(const QTextDocument& doc)
{
    const PackageFormat::Source source = PackageFormat::source(doc);
    std::unique_ptr<ZipPackage> package;
    if (source.kind == PackageFormat::Source::Kind::Odt)
        package = std::make_unique<ZipPackage>(source.bytes, QString());
    BodyWriter writer(doc, partNames(package.get()));
    writer.frame(doc.rootFrame());
    return content(writer);
}

QByteArray write(const QTextDocument& doc)
{
    const PackageFormat::Source source = PackageFormat::source(doc);
    std::unique_ptr<ZipPackage> package;
    if (source.kind == PackageFormat::Source::Kind::Odt)
        package = std::make_unique<ZipPackage>(source.bytes, QString());
    BodyWriter writer(doc, partNames(package.get()));
    writer.frame(doc.rootFrame());
    const QByteArray newContent = content(writer);
    // Compares with what this writer makes of the document as loaded, and not with the source's
    // own content.xml, whose style names and layout would differ even without an edit. When they
    // are equal the original bytes go back as they are, and nothing another program stored in the
    // file is lost.
    if (package &&
        newContent == PackageFormat::bodyAtLoad(doc, source, OdtReader::read, OdtWriter::body))
        return source.bytes;

    ZipWriter zip;
    // The type comes first and uncompressed, so that it can be read at a
    // fixed place in the file.
    zip.add(QStringLiteral("mimetype"), QByteArray(kMime.data(), kMime.size()), true);
    if (package) {
        // Goes through the source's entries in their order. The mimetype entry has already been
        // written and must not appear twice; content.xml is replaced, the manifest is extended if
        // there are new parts, and the others are copied raw, without being unpacked.
        for (const QString& name : package->names()) {
            if (name == QLatin1String("mimetype"))
                continue;
            if (name == QLatin1String("content.xml"))
                zip.add(name, newContent);
            else if (name == QLatin1String("META-INF/manifest.xml") && !writer.parts.empty())
                zip.add(name, [&] {
                    // The new entries go in just before the closing tag, so the existing ones, and
                    // any attributes on them, stay exactly as they were.
                    QByteArray manifest = package->read(name);
                    const qsizetype at = manifest.lastIndexOf("</manifest:manifest>");
                    if (at >= 0)
                        manifest.insert(at, manifestEntries(writer.parts).toUtf8());
                    return manifest;
                }());
            else
                zip.addRaw(package->readRaw(name));
        }
    } else {
        // A document from elsewhere gets the smallest package: content, styles and manifest.
        // Headers and footers are written in this branch alone; with a source package they stay in
        // its own styles.xml.
        zip.add(QStringLiteral("content.xml"), newContent);
        zip.add(
            QStringLiteral("styles.xml"),
            (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles") +
             kNamespaces + QLatin1String("><office:styles/>") + masterStyles(doc) +
             QLatin1String("</office:document-styles>"))
                .toUtf8());
        // The entry for "/" gives the type of the package as a whole. The new parts are listed
        // here at once, while the branch above has to insert them into an existing manifest.
        zip.add(QStringLiteral("META-INF/manifest.xml"),
                (QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
                               "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
                               "manifest:version=\"1.3\"><manifest:file-entry manifest:full-path=\"/\" "
                               "manifest:version=\"1.3\" manifest:media-type=\"") +
                 kMime +
                 QLatin1String("\"/><manifest:file-entry manifest:full-path=\"content.xml\" "
                               "manifest:media-type=\"text/xml\"/><manifest:file-entry "
                               "manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>") +
                 manifestEntries(writer.parts) + QLatin1String("</manifest:manifest>"))
                    .toUtf8());
    }
    // Both branches have listed these parts in the manifest, and here their bytes follow.
    // Directory entries are passed over, as they have none.
    for (const Part& p : writer.parts) {
        if (!p.name.endsWith(u'/'))
            zip.add(p.name, p.bytes);
    }
    return zip.finish();
}

} // namespace OdtWriter
