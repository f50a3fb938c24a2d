/*
 * Turns a QTextDocument into WordprocessingML body markup and gathers the pictures, lists and
 * notes which that markup refers to. write() starts a BodyWriter at the root frame; it appends to
 * a single string while it descends through frames, tables and cells to paragraphs and runs. When
 * a picture, list item or note needs an id, the writer asks the shared Links object, which reuses
 * a known id or records a new entry, so what Links has collected is complete only after the walk.
 * numberingXml() and notesXml() then make the definitions for the new lists and notes. The list
 * ids follow from positions, so numberingXml() must get the lists in the order they were
 * collected.
 */
#include "richtext/docx/DocxBodyWriter.h"

#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/docx/RtfMathToOmml.h"
#include "richtext/package/DocumentBuilder.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/package/XmlEscape.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>
#include <map>

namespace DocxBodyWriter {

namespace {

QString esc(const QString& text)
{
    return XmlEscape::escape(text);
}

// Converts document pixels to twips, rounded because the attributes it fills take whole numbers.
QString twips(double pixels)
{
    return QString::number(qRound(pixels * RichText::twipsPerPixel));
}

// Six hex digits without a leading # and without alpha, as the color attributes expect: red 255,
// green 128, blue 0 gives FF8000.
QString hex(const QColor& c)
{
    return QString::asprintf("%02X%02X%02X", c.red(), c.green(), c.blue());
}


// What the body refers to outside itself, collected while it is written.
class Links
{
public:
    // The map goes from picture part to the relationship id that part already has; image() looks
    // here before it makes a new part.
    explicit Links(const QHash<QString, QString>& existingImageRels) : m_existing(existingImageRels) {}

    // Returns the relationship id for a picture. A part already in the existing map keeps its id
    // and nothing is added. Otherwise the bytes are stored under a name made from their hash, so
    // the same bytes used in several places share one part and one id.
    QString image(const QTextImageFormat& format, const QTextDocument& doc)
    {
        const QString part = format.property(PackageFormat::PicturePart).toString();
        if (!part.isEmpty() && m_existing.contains(part))
            return m_existing.value(part);
        // The original file bytes are preferred, so a PNG, JPEG, EMF or WMF goes out as it came
        // in, without being encoded again. Any other kind leaves the extension empty, which leads
        // to the PNG branch below even when there are bytes.
        QByteArray bytes = format.property(RichText::OriginalPictureData).toByteArray();
        const auto kind = RichText::PictureKind(format.intProperty(RichText::OriginalPictureKind));
        QString extension;
        switch (kind) {
        case RichText::PictureKind::Png:
            extension = QStringLiteral("png");
            break;
        case RichText::PictureKind::Jpeg:
            extension = QStringLiteral("jpeg");
            break;
        case RichText::PictureKind::Emf:
            extension = QStringLiteral("emf");
            break;
        case RichText::PictureKind::Wmf:
            extension = QStringLiteral("wmf");
            break;
        default:
            break;
        }
        if (extension.isEmpty() || bytes.isEmpty()) {
            // Bitmaps and what has no file format of its own go as PNG.
            const QImage image =
                doc.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
            // Bytes of a kind without an extension here may still be present, so they are dropped
            // before the buffer writes the PNG into the same array.
            bytes.clear();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            extension = QStringLiteral("png");
        }
        // The name depends on the content alone: the first 16 hex digits of the SHA-1. This is
        // what lets the search below find a repeated picture by comparing names instead of bytes.
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(16);
        const QString name = QLatin1String("word/media/varnoq-") + QString::fromLatin1(hash) + u'.' + extension;
        for (const Picture& p : m_new) {
            if (p.part == name)
                return p.relId;
        }
        // The id counts the new pictures from 1, so the first is rIdVarnoq1 and the second
        // rIdVarnoq2. It has to be made before the push, while the size is still the number of
        // earlier pictures.
        Picture picture{name, bytes, QStringLiteral("rIdVarnoq%1").arg(m_new.size() + 1)};
        m_new.push_back(picture);
        return picture.relId;
    }

    const std::vector<Picture>& newPictures() const { return m_new; }

    // numId of a list: its own from the file it was read from, else a new one.
    int list(const QTextList* list)
    {
        // The list's pointer is the key, so all items of one QTextList get the same numId and
        // their numbering runs on, while two lists with equal formats can still get separate ids.
        const auto it = m_lists.find(list);
        if (it != m_lists.end())
            return it->second;
        int id = list->format().intProperty(PackageFormat::ListNumId);
        // An id read from a file means something only when ids are kept; otherwise, or when the
        // list has none, a new definition is recorded. New ids are 9000 plus the position in
        // m_newLists: the third new list gets 9002. numberingXml() repeats this sum, so the two
        // must change together.
        if (id <= 0 || !m_keepListIds) {
            id = 9000 + int(m_newLists.size());
            m_newLists.push_back(list->format());
        }
        m_lists[list] = id;
        return id;
    }
    const std::vector<QTextListFormat>& newLists() const { return m_newLists; }

    // A note that is not in the file's footnotes yet gets an id there.
    QString note(const QTextCharFormat& format)
    {
        // The stored id is returned only when ids are kept and it does not start with "e". In the
        // other cases the note's RTF is split into paragraphs and recorded under a new id, 9000
        // for the first. Unlike lists, notes are not looked up among those already recorded, so
        // each such call adds an entry.
        const QString id = format.property(PackageFormat::NoteId).toString();
        if (!id.isEmpty() && m_keepNotes && !id.startsWith(u'e'))
            return id;
        const QString fresh = QString::number(9000 + m_newNotes.size());
        m_newNotes.push_back({fresh, RtfText::paragraphs(format.property(RichText::FootnoteRtf).toByteArray())});
        return fresh;
    }
    const std::vector<std::pair<QString, QStringList>>& newNotes() const { return m_newNotes; }

    // Both flags must be set before the walk starts, because ids are handed out while the
    // paragraphs are written and are not revised later.
    bool m_keepListIds = false;
    bool m_keepNotes = false;

private:
    QHash<QString, QString> m_existing; // part -> relId
    std::vector<Picture> m_new;
    std::map<const QTextList*, int> m_lists;
    std::vector<QTextListFormat> m_newLists;
    std::vector<std::pair<QString, QStringList>> m_newNotes;
};

// Writes the body markup in document order by appending to `out`. It keeps references to the
// document and to Links, so both must outlive it, and the document must not change during the walk
// because run properties are cached by its format indexes.
class BodyWriter
{
public:
    BodyWriter(const QTextDocument& doc, Links& links) : m_doc(doc), m_links(links) {}

    QString out;

    // Goes through a frame's children in order. Tables become w:tbl; any other child frame is
    // entered recursively and its content is written in place, so it leaves no wrapper in the
    // output.
    void frame(const QTextFrame* frame)
    {
        bool lastWasTable = false;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    this->table(table);
                else
                    this->frame(child);
                lastWasTable = true;
            } else {
                paragraph(it.currentBlock());
                lastWasTable = false;
            }
        }
        Q_UNUSED(lastWasTable);
    }

private:
    // Writes one w:p: first the paragraph properties, then the fragments. The properties are added
    // in the order the schema fixes for w:pPr (numPr, spacing, ind, jc), so a new one has to go in
    // at its proper place, not simply at the end.
    void paragraph(const QTextBlock& block)
    {
        out += QLatin1String("<w:p>");
        const QTextBlockFormat f = block.blockFormat();
        QString pPr;
        if (const QTextList* list = block.textList()) {
            // Qt counts list indents from 1 and w:ilvl from 0, with 8 as the deepest level: indent
            // 1 gives level 0 and indent 12 gives 8. numberingXml() clamps the same way to find
            // the level that carries the list's own format.
            pPr += QStringLiteral("<w:numPr><w:ilvl w:val=\"%1\"/><w:numId w:val=\"%2\"/></w:numPr>")
                       .arg(qBound(0, list->format().indent() - 1, 8))
                       .arg(m_links.list(list));
        }
        QString spacing;
        // Here and below, a property that the block format does not set is left out rather than
        // written as 0, so the reader of the file can still take it from a style or the defaults.
        if (f.hasProperty(QTextFormat::BlockTopMargin))
            spacing += QLatin1String(" w:before=\"") + twips(f.topMargin()) + u'"';
        if (f.hasProperty(QTextFormat::BlockBottomMargin))
            spacing += QLatin1String(" w:after=\"") + twips(f.bottomMargin()) + u'"';
        if (f.hasProperty(QTextFormat::LineHeightType) && f.lineHeightType() != QTextBlockFormat::SingleHeight) {
            switch (f.lineHeightType()) {
            case QTextBlockFormat::ProportionalHeight:
                // With lineRule "auto", w:line counts 240ths of a line while Qt gives percent,
                // hence the factor 2.4: 100 percent becomes 240 and 150 percent becomes 360. The
                // fixed and minimum heights are pixels and go through twips() instead.
                spacing += QStringLiteral(" w:line=\"%1\" w:lineRule=\"auto\"").arg(qRound(f.lineHeight() * 2.4));
                break;
            case QTextBlockFormat::FixedHeight:
                spacing += QLatin1String(" w:line=\"") + twips(f.lineHeight()) + QLatin1String("\" w:lineRule=\"exact\"");
                break;
            case QTextBlockFormat::MinimumHeight:
                spacing += QLatin1String(" w:line=\"") + twips(f.lineHeight()) + QLatin1String("\" w:lineRule=\"atLeast\"");
                break;
            default:
                break;
            }
        }
        if (!spacing.isEmpty())
            pPr += QLatin1String("<w:spacing") + spacing + QLatin1String("/>");
        QString ind;
        if (f.hasProperty(QTextFormat::BlockLeftMargin))
            ind += QLatin1String(" w:left=\"") + twips(f.leftMargin()) + u'"';
        if (f.hasProperty(QTextFormat::BlockRightMargin))
            ind += QLatin1String(" w:right=\"") + twips(f.rightMargin()) + u'"';
        if (f.hasProperty(QTextFormat::TextIndent)) {
            // A negative first line indent has its own attribute, w:hanging, which takes the
            // positive distance: -20 pixels is written as a hanging indent of 20 pixels in twips.
            if (f.textIndent() < 0)
                ind += QLatin1String(" w:hanging=\"") + twips(-f.textIndent()) + u'"';
            else
                ind += QLatin1String(" w:firstLine=\"") + twips(f.textIndent()) + u'"';
        }
        if (!ind.isEmpty())
            pPr += QLatin1String("<w:ind") + ind + QLatin1String("/>");
        if (f.hasProperty(QTextFormat::BlockAlignment)) {
            // The mask removes vertical flags, which would make the comparisons below fail.
            // Whatever is not centered, right or justified is written as left.
            const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
            const char* jc = a == Qt::AlignHCenter ? "center"
                             : a == Qt::AlignRight ? "right"
                             : a == Qt::AlignJustify ? "both"
                                                     : "left";
            pPr += QLatin1String("<w:jc w:val=\"") + QLatin1String(jc) + QLatin1String("\"/>");
        }
        if (!pPr.isEmpty())
            out += QLatin1String("<w:pPr>") + pPr + QLatin1String("</w:pPr>");
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const QString text = fragment.text();
            // The order of these tests decides how a fragment is written: a formula group wins
            // over a footnote, a footnote over a picture, and what remains is plain text.
            if (!PackageFormat::formulaGroup(cf).isEmpty()) {
                const QString math =
                    RtfMathToOmml::convert(PackageFormat::formulaGroup(cf),
                                           cf.property(RichText::ObjectCodepages).toByteArray());
                // Neighboring characters of the same format come as one fragment, so a fragment
                // may stand for several objects, one a character. The formula is converted once
                // and written for each of them; the picture loop below follows the same rule.
                for (int i = 0; i < text.size(); ++i)
                    out += math;
            } else if (cf.hasProperty(RichText::FootnoteRtf)) {
                out += QLatin1String("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>"
                                     "<w:footnoteReference w:id=\"") +
                       m_links.note(cf) + QLatin1String("\"/></w:r>");
            } else if (cf.isImageFormat()) {
                for (int i = 0; i < text.size(); ++i)
                    picture(cf.toImageFormat());
            } else {
                run(text, cf, fragment.charFormatIndex());
            }
        }
        out += QLatin1String("</w:p>");
    }

    // Builds the w:rPr of a character format, or an empty string when nothing applies. The
    // elements follow the schema's order for w:rPr, which additions must respect. The result
    // depends on the format alone, and that is what allows run() to cache it.
    static QString runProperties(const QTextCharFormat& f)
    {
        QString r;
        const QStringList families = f.fontFamilies().toStringList();
        // Only the first family is used, since w:rFonts takes one name per script range; the same
        // name is given to all three ranges written here.
        if (!families.isEmpty())
            r += QLatin1String("<w:rFonts w:ascii=\"") + esc(families.first()) + QLatin1String("\" w:hAnsi=\"") +
                 esc(families.first()) + QLatin1String("\" w:cs=\"") + esc(families.first()) + QLatin1String("\"/>");
        // A weight that is set but lighter than DemiBold is written as an explicit "off", so that
        // bold coming from a style is cancelled. An unset weight writes nothing and leaves the
        // style in force. Italic works the same way.
        if (f.hasProperty(QTextFormat::FontWeight))
            r += f.fontWeight() >= QFont::DemiBold ? QLatin1String("<w:b/>") : QLatin1String("<w:b w:val=\"0\"/>");
        if (f.hasProperty(QTextFormat::FontItalic))
            r += f.fontItalic() ? QLatin1String("<w:i/>") : QLatin1String("<w:i w:val=\"0\"/>");
        if (f.hasProperty(QTextFormat::FontCapitalization) && f.fontCapitalization() == QFont::AllUppercase)
            r += QLatin1String("<w:caps/>");
        if (f.hasProperty(QTextFormat::FontCapitalization) && f.fontCapitalization() == QFont::SmallCaps)
            r += QLatin1String("<w:smallCaps/>");
        if (f.hasProperty(QTextFormat::FontStrikeOut) && f.fontStrikeOut())
            r += QLatin1String("<w:strike/>");
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            r += QLatin1String("<w:color w:val=\"") + hex(f.foreground().color()) + QLatin1String("\"/>");
        // w:sz counts half points, so 10.5 points becomes 21.
        if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
            r += QStringLiteral("<w:sz w:val=\"%1\"/>").arg(qRound(f.fontPointSize() * 2));
        if (f.hasProperty(QTextFormat::FontUnderline) && f.fontUnderline())
            r += QLatin1String("<w:u w:val=\"single\"/>");
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            r += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") + hex(f.background().color()) +
                 QLatin1String("\"/>");
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            r += QLatin1String("<w:vertAlign w:val=\"superscript\"/>");
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            r += QLatin1String("<w:vertAlign w:val=\"subscript\"/>");
        return r.isEmpty() ? r : QLatin1String("<w:rPr>") + r + QLatin1String("</w:rPr>");
    }

    // `formatIndex` names the format in the document's own list: runs of
    // one format (a bank has thousands) share their properties' text.
    void run(const QString& text, const QTextCharFormat& f, int formatIndex)
    {
        auto properties = m_runProperties.constFind(formatIndex);
        if (properties == m_runProperties.constEnd())
            properties = m_runProperties.insert(formatIndex, runProperties(f));
        out += QLatin1String("<w:r>") + *properties;
        // Text goes straight into the output, escaped as it goes.
        bool inText = false;
        // `plainFrom` is where the text not yet copied begins. Ordinary characters are only passed
        // over and then copied in one piece by flushPlain() when something interrupts them. For
        // "a<b", a tab and "c" this gives a text element holding a&lt;b, a w:tab, and a second
        // text element holding c.
        qsizetype plainFrom = 0;
        const auto flushPlain = [&](qsizetype upTo) {
            // Nothing is pending when two handled characters stand side by side, as in "<<", where
            // the second call finds upTo equal to plainFrom.
            if (upTo > plainFrom)
                out += QStringView(text).mid(plainFrom, upTo - plainFrom);
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            // These characters cannot go out as text. A tab, a line separator (0x2028) and a
            // vertical tab become elements below; the others are dropped without closing the text
            // element.
            const bool special = !XmlEscape::allowed(c) || c < 0x20 || c == 0x2028 ||
                                 c == QChar::ObjectReplacementCharacter;
            const bool escaped = c == u'<' || c == u'>' || c == u'&' || c == u'"';
            if (!special && !escaped) {
                if (!inText) {
                    out += QLatin1String("<w:t xml:space=\"preserve\">");
                    inText = true;
                    plainFrom = i;
                }
                continue;
            }
            if (inText)
                flushPlain(i);
            // Moves past the character being handled. Otherwise the next flush would copy it raw,
            // after its escaped form or its element has already been written.
            plainFrom = i + 1;
            if (escaped) {
                if (!inText) {
                    out += QLatin1String("<w:t xml:space=\"preserve\">");
                    inText = true;
                }
                out += c == u'<'   ? QLatin1String("&lt;")
                       : c == u'>' ? QLatin1String("&gt;")
                       : c == u'&' ? QLatin1String("&amp;")
                                   : QLatin1String("&quot;");
            } else if (c == u'\t' || c == 0x2028 || c == 0x000B) {
                // w:tab and w:br are siblings of w:t inside the run, so an open text element must
                // be closed first. Clearing inText makes the next ordinary or escaped character
                // open a new one.
                if (inText)
                    out += QLatin1String("</w:t>");
                inText = false;
                out += c == u'\t' ? QLatin1String("<w:tab/>") : QLatin1String("<w:br/>");
            }
        }
        if (inText) {
            flushPlain(text.size());
            out += QLatin1String("</w:t>");
        }
        out += QLatin1String("</w:r>");
    }

    void picture(const QTextImageFormat& f)
    {
        const QString relId = m_links.image(f, m_doc);
        // Drawing sizes are in EMU, 914400 to the inch; at 96 pixels per inch that is 9525 per
        // pixel, so a width of 100 pixels becomes 952500. 64 bits leave room for the product.
        const qint64 cx = qRound64(f.width() * 9525);
        const qint64 cy = qRound64(f.height() * 9525);
        // The counter belongs to the writer, not to the paragraph, so drawing ids start at 1 and
        // do not repeat within the body, even when two drawings share a relationship id.
        const QString id = QString::number(++m_drawingId);
        out += QStringLiteral(
                   "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\">"
                   "<wp:extent cx=\"%1\" cy=\"%2\"/><wp:docPr id=\"%3\" name=\"Picture %3\"/>"
                   "<a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                   "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                   "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                   "<pic:nvPicPr><pic:cNvPr id=\"%3\" name=\"Picture %3\"/><pic:cNvPicPr/></pic:nvPicPr>"
                   "<pic:blipFill><a:blip r:embed=\"%4\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>"
                   "<pic:spPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"%1\" cy=\"%2\"/></a:xfrm>"
                   "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
                   "</a:graphic></wp:inline></w:drawing></w:r>")
                   .arg(cx)
                   .arg(cy)
                   .arg(id, relId);
    }

    // A cell's own borders and shading, in the order w:tcPr takes them.
    static QString cellLook(const QTextTableCellFormat& f)
    {
        QString borders;
        const auto side = [&](const char* name, QTextFormat::Property width, double w,
                              QTextFrameFormat::BorderStyle style, const QBrush& brush) {
            // A side the cell does not set writes nothing, so the table's border stays in force
            // there. A side set to zero width or no style is written as "nil", which removes the
            // border for this cell.
            if (!f.hasProperty(width))
                return;
            if (w <= 0 || style == QTextFrameFormat::BorderStyle_None) {
                borders += QStringLiteral("<w:%1 w:val=\"nil\"/>").arg(QLatin1String(name));
                return;
            }
            // Border widths are in eighths of a point. A pixel is 72/96 of a point, so 1 pixel
            // gives 6 and 2 pixels give 12. The bounds keep the value between 2 and 96, a quarter
            // of a point to 12 points: 0.2 pixels rounds to 1 and is raised to 2.
            const int eighths = qBound(2, qRound(w * 72.0 / 96.0 * 8), 96);
            borders += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"%2\" w:space=\"0\" w:color=\"%3\"/>")
                           .arg(QLatin1String(name))
                           .arg(eighths)
                           .arg(hex(brush.color()));
        };
        side("top", QTextFormat::TableCellTopBorder, f.topBorder(), f.topBorderStyle(), f.topBorderBrush());
        side("left", QTextFormat::TableCellLeftBorder, f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush());
        side("bottom", QTextFormat::TableCellBottomBorder, f.bottomBorder(), f.bottomBorderStyle(),
             f.bottomBorderBrush());
        side("right", QTextFormat::TableCellRightBorder, f.rightBorder(), f.rightBorderStyle(),
             f.rightBorderBrush());
        QString out;
        if (!borders.isEmpty())
            out += QLatin1String("<w:tcBorders>") + borders + QLatin1String("</w:tcBorders>");
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            out += QLatin1String("<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"") +
                   hex(f.background().color()) + QLatin1String("\"/>");
        return out;
    }

    // Writes the properties, the column grid and then the rows. Qt stores a merged cell once,
    // while the format wants an entry in every row it crosses, so the loops below go through grid
    // positions and not through distinct cells.
    void table(const QTextTable* table)
    {
        const QTextTableFormat f = table->format();
        out += QLatin1String("<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/>");
        if (f.border() > 0 && f.borderStyle() != QTextFrameFormat::BorderStyle_None) {
            const int eighths = qBound(2, qRound(f.border() * 72.0 / 96.0 * 8), 96);
            out += QLatin1String("<w:tblBorders>");
            for (const char* side : {"top", "left", "bottom", "right", "insideH", "insideV"})
                out += QStringLiteral("<w:%1 w:val=\"single\" w:sz=\"%2\" w:space=\"0\" w:color=\"auto\"/>")
                           .arg(QLatin1String(side))
                           .arg(eighths);
            out += QLatin1String("</w:tblBorders>");
        }
        out += QLatin1String("</w:tblPr><w:tblGrid>");
        const QVector<QTextLength> widths = f.columnWidthConstraints();
        for (int c = 0; c < table->columns(); ++c) {
            const QTextLength w = widths.value(c);
            // Columns without a fixed length, including those beyond the end of the constraints,
            // get an equal share of 9000 / 15 = 600 pixels: 150 pixels each in a table of four
            // columns.
            const double pixels = w.type() == QTextLength::FixedLength ? w.rawValue() : 9000.0 / 15 / table->columns();
            out += QLatin1String("<w:gridCol w:w=\"") + twips(pixels) + QLatin1String("\"/>");
        }
        out += QLatin1String("</w:tblGrid>");
        for (int r = 0; r < table->rows(); ++r) {
            out += QLatin1String("<w:tr>");
            for (int c = 0; c < table->columns();) {
                // For a position covered by a merged cell, cellAt() returns that cell with its own
                // starting row and column. A cell starting at row 0, column 1 that spans two rows
                // and two columns is therefore met again at row 1, column 1.
                const QTextTableCell cell = table->cellAt(r, c);
                const int span = qMax(1, cell.columnSpan());
                QString tcPr;
                if (span > 1)
                    tcPr += QStringLiteral("<w:gridSpan w:val=\"%1\"/>").arg(span);
                // The row where a merged cell starts opens the vertical merge, and the rows below
                // continue it. In the example of a cell over two rows, row 0 writes "restart" and
                // row 1 a bare w:vMerge; both repeat the gridSpan so that the columns stay
                // aligned.
                if (cell.rowSpan() > 1)
                    tcPr += cell.row() == r ? QLatin1String("<w:vMerge w:val=\"restart\"/>")
                                            : QLatin1String("<w:vMerge/>");
                tcPr += cellLook(cell.format().toTableCellFormat());
                out += QLatin1String("<w:tc>");
                if (!tcPr.isEmpty())
                    out += QLatin1String("<w:tcPr>") + tcPr + QLatin1String("</w:tcPr>");
                // Content is written in the starting row alone, or it would appear again in each
                // row of the merge. The continuing cells still need a paragraph, so they get an
                // empty one.
                if (cell.row() == r)
                    cellContent(cell);
                else
                    out += QLatin1String("<w:p/>");
                out += QLatin1String("</w:tc>");
                // Steps over all columns the cell covers, since its gridSpan already accounts for
                // them. The minimum span of 1 makes sure the loop advances.
                c = cell.column() + span;
            }
            out += QLatin1String("</w:tr>");
        }
        out += QLatin1String("</w:tbl>");
    }

    // Writes a cell's paragraphs and nested tables in order, calling table() again for the nested
    // ones, and keeps track of whether the last thing written was a paragraph.
    void cellContent(const QTextTableCell& cell)
    {
        bool endsWithParagraph = false;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* inner = qobject_cast<QTextTable*>(child))
                    table(inner);
                endsWithParagraph = false;
            } else {
                paragraph(it.currentBlock());
                endsWithParagraph = true;
            }
        }
        // A cell ends with a paragraph, or Word calls the file damaged.
        if (!endsWithParagraph)
            out += QLatin1String("<w:p/>");
    }

    const QTextDocument& m_doc;
    Links& m_links;
    int m_drawingId = 0;
    QHash<int, QString> m_runProperties; // by the document's format index
};

} // namespace

// Defines the new lists: an abstractNum with nine levels and a num pointing to it for each. The
// two kinds are collected apart because the numbering part requires all abstractNum elements
// before the first num.
QString numberingXml(const std::vector<QTextListFormat>& lists)
{
    QString abstracts;
    QString nums;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const QTextListFormat& f = lists[i];
        // The same sum as in Links::list(), so the position in the vector has to match the order
        // in which the ids were given out.
        const int id = 9000 + int(i);
        abstracts += QStringLiteral("<w:abstractNum w:abstractNumId=\"%1\"><w:multiLevelType w:val=\"hybridMultilevel\"/>").arg(id);
        for (int level = 0; level < 9; ++level) {
            // A QTextListFormat describes one level, the one its paragraphs name in w:ilvl. The
            // other eight are filled with plain decimal numbering from 1 so that the definition is
            // complete.
            const bool own = level == qBound(0, f.indent() - 1, 8);
            QString fmt = QStringLiteral("decimal");
            QString label = QStringLiteral("%") + QString::number(level + 1) + u'.';
            if (own) {
                switch (f.style()) {
                case QTextListFormat::ListLowerAlpha: fmt = QStringLiteral("lowerLetter"); break;
                case QTextListFormat::ListUpperAlpha: fmt = QStringLiteral("upperLetter"); break;
                case QTextListFormat::ListLowerRoman: fmt = QStringLiteral("lowerRoman"); break;
                case QTextListFormat::ListUpperRoman: fmt = QStringLiteral("upperRoman"); break;
                case QTextListFormat::ListDisc:
                case QTextListFormat::ListCircle:
                case QTextListFormat::ListSquare: fmt = QStringLiteral("bullet"); break;
                default: break;
                }
                // In w:lvlText, %N stands for the number of level N, counted from 1. At level 1
                // with prefix "(" and suffix ")" the label is "(%2)". Bullets use a fixed
                // character for disc, circle and square alike.
                label = fmt == QLatin1String("bullet")
                            ? QString(QChar(0x2022))
                            : f.numberPrefix() + u'%' + QString::number(level + 1) + f.numberSuffix();
            }
            const int start = own ? ListLabel::startAt(f) : 1;
            abstracts +=
                QStringLiteral(
                    "<w:lvl w:ilvl=\"%1\"><w:start w:val=\"%2\"/><w:numFmt w:val=\"%3\"/>"
                    "<w:lvlText w:val=\"%4\"/><w:lvlJc w:val=\"left\"/><w:pPr><w:ind w:left=\"%5\" "
                    "w:hanging=\"360\"/></w:pPr></w:lvl>")
                    // One pass: the label's own "%1" is text, not a place to fill.
                    .arg(QString::number(level), QString::number(start), fmt, esc(label),
                         QString::number(720 * (level + 1)));
        }
        abstracts += QLatin1String("</w:abstractNum>");
        nums += QStringLiteral("<w:num w:numId=\"%1\"><w:abstractNumId w:val=\"%1\"/></w:num>").arg(id);
    }
    return abstracts + nums;
}

// Makes a w:footnote for each note under the id its reference in the body uses. The first
// paragraph begins with the note's own mark and a space; the following ones hold text only.
QString notesXml(const std::vector<std::pair<QString, QStringList>>& notes)
{
    QString out;
    for (const auto& [id, paragraphs] : notes) {
        out += QLatin1String("<w:footnote w:id=\"") + id + QLatin1String("\">");
        for (int i = 0; i < paragraphs.size(); ++i) {
            out += QLatin1String("<w:p>");
            if (i == 0)
                out += QLatin1String("<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr><w:footnoteRef/></w:r>"
                                     "<w:r><w:t xml:space=\"preserve\"> </w:t></w:r>");
            out += QLatin1String("<w:r><w:t xml:space=\"preserve\">") + esc(paragraphs.at(i)) +
                   QLatin1String("</w:t></w:r></w:p>");
        }
        out += QLatin1String("</w:footnote>");
    }
    return out;
}


// Runs the whole conversion. `existingImages` maps picture parts to relationship ids that can be
// reused; `keepIds` says whether list and note ids stored in the formats still hold for the target
// file. Without it, every list and note met is defined anew.
Result write(const QTextDocument& doc, const QHash<QString, QString>& existingImages, bool keepIds)
{
    Links links(existingImages);
    links.m_keepListIds = keepIds;
    links.m_keepNotes = keepIds;
    BodyWriter writer(doc, links);
    // Markup takes far more room than the text, so 24 characters are reserved for each one of the
    // document to avoid repeated growth; the string still grows if that is not enough.
    writer.out.reserve(qsizetype(doc.characterCount()) * 24);
    writer.frame(doc.rootFrame());
    // Links is read here, after frame() has finished, because the walk is what fills its
    // collections.
    return Result{std::move(writer.out), links.newPictures(), links.newLists(), links.newNotes()};
}

} // namespace DocxBodyWriter
