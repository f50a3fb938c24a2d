/*
 * Reads and edits a QTextDocument by line number, by position and by range. In a document with
 * tables the line readers take their lines from TableLines, where a row is one line; in any other
 * document a line is a paragraph. Nothing is cached between calls, so a line number or position
 * holds only until the next edit. Restyling a document and copying a range both merge formats
 * under one rule: characters in a symbol font keep their face and take the other properties.
 * Paragraph settings pass through here in whole points and are stored in Qt's document units.
 */
#include "richtext/Holder.h"

#include "richtext/RichTextFormat.h"
#include "richtext/TableLines.h"
#include "richtext/metafile/SymbolFonts.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

namespace Holder {

namespace {

// A symbol font's characters are its codes (Symbol's α is its 'a'): another
// face merged into them would make them the letters of a text font, so they
// keep theirs.
bool isSymbolFace(const QTextCharFormat& format)
{
    // Only the first family in the list decides; families listed after it as fallbacks are not
    // looked at.
    return format.hasProperty(QTextFormat::FontFamilies) &&
           SymbolFonts::encodingOf(format.fontFamilies().toStringList().value(0)) !=
               SymbolFonts::Encoding::None;
}

void mergeKeepingSymbolFace(QTextCharFormat& format, const QTextCharFormat& merged)
{
    // Both the test and the saved families have to come before the merge, which overwrites the
    // very property they read. Size, colour and the other merged properties still reach a symbol
    // character.
    const bool keep = merged.hasProperty(QTextFormat::FontFamilies) && isSymbolFace(format);
    const QVariant families = format.property(QTextFormat::FontFamilies);
    format.merge(merged);
    if (keep)
        format.setProperty(QTextFormat::FontFamilies, families);
}

// Merges the format into every character of the range but a symbol font's.
void mergeRange(QTextDocument& doc, int from, int to, const QTextCharFormat& merged)
{
    struct Kept
    {
        int from;
        int to;
        QVariant families;
    };
    // One merge over the whole range is followed by putting the symbol faces back. They are noted
    // beforehand because the old families cannot be read afterwards; the noted positions stay
    // valid since a format change moves no text. Without families in the merged format there is
    // nothing to restore and the scan is skipped.
    std::vector<Kept> kept;
    if (merged.hasProperty(QTextFormat::FontFamilies)) {
        for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() < to; b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment f = it.fragment();
                if (isSymbolFace(f.charFormat()))
                    kept.push_back({std::max(f.position(), from),
                                    std::min(f.position() + f.length(), to),
                                    f.charFormat().property(QTextFormat::FontFamilies)});
            }
        }
    }
    QTextCursor cursor(&doc);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(merged);
    for (const Kept& k : kept) {
        QTextCharFormat face;
        face.setProperty(QTextFormat::FontFamilies, k.families);
        cursor.setPosition(k.from);
        cursor.setPosition(k.to, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(face);
    }
}

// Taken as a wide number: a sum or a negation of two stored values may not
// fit an int (a damaged project's indent of 2^31 - 1).
double pointsToDocumentUnits(qint64 points)
{
    // A point is 20 twips, so 12 points are 240 twips, divided by the twips in one document unit.
    // The result stays fractional so that the way back rounds to the same 12.
    return points * 20.0 / RichText::twipsPerPixel;
}

int documentUnitsToPoints(double units)
{
    return qRound(units * RichText::twipsPerPixel / 20.0);
}

// A picture's image lives in its document's resources, which a format alone
// does not carry.
void carryResource(const QTextDocument& source, const QTextCharFormat& format,
                   QTextDocument& target)
{
    if (!format.isImageFormat())
        return;
    const QUrl name(format.toImageFormat().name());
    // An image the target already holds under this name is left as it is, so pictures already
    // there do not change.
    if (name.isEmpty() || target.resource(QTextDocument::ImageResource, name).isValid())
        return;
    const QVariant image = source.resource(QTextDocument::ImageResource, name);
    if (image.isValid())
        target.addResource(QTextDocument::ImageResource, name, image);
}

// The table nested in a row's cell that holds the block: the outermost one
// below the row's own table; null for a block that is in no nested table.
const QTextTable* nestedTable(const QTextBlock& block)
{
    const QTextTable* found = nullptr;
    // Walks outwards from the innermost frame and overwrites the result at each nested table, so
    // the last one found is the outermost. A table whose parent is the root frame has no
    // grandparent frame and is not taken: that is the row's own table.
    for (QTextFrame* frame = QTextCursor(block).currentFrame(); frame && frame->parentFrame();
         frame = frame->parentFrame()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table && frame->parentFrame()->parentFrame())
            found = table;
    }
    return found;
}

// A nested table copied whole: a table at the cursor with its cells, their
// formats and text, and the image resources its pictures need.
void copyTable(const QTextDocument& source, const QTextTable& table, QTextCursor& at,
               const QTextCharFormat& merged)
{
    const int start = at.position();
    QTextCursor whole(const_cast<QTextDocument*>(&source));
    // The positions just outside the first and last cell positions take in the table's own
    // boundaries. A selection of the cells' contents alone would not carry the table as a table.
    whole.setPosition(table.firstPosition() - 1);
    whole.setPosition(table.lastPosition() + 1, QTextCursor::KeepAnchor);
    for (QTextBlock b = source.findBlock(table.firstPosition());
         b.isValid() && b.position() <= table.lastPosition(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            carryResource(source, it.fragment().charFormat(), *at.document());
    }
    // The insertion moves the cursor to the end of the copied table, so start and the new position
    // enclose just what was added, and the merge below touches only that.
    at.insertFragment(whole.selection());
    if (merged.propertyCount() > 0)
        mergeRange(*at.document(), start, at.position(), merged);
}

} // namespace

// An empty last paragraph is not counted as a line: "a", break, "b" gives 2, the same text with a
// closing break also gives 2, and an empty document gives 0.
int lineCount(const QTextDocument& doc)
{
    if (TableLines::hasTables(doc)) {
        const std::vector<TableLines::Span> spans = TableLines::lines(doc);
        const bool finalEmpty =
            !spans.empty() && !spans.back().table && spans.back().start == spans.back().end;
        return int(spans.size()) - (finalEmpty ? 1 : 0);
    }
    const int blocks = doc.blockCount();
    return doc.lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

QString lineText(const QTextDocument& doc, int line)
{
    // Qualified because the parameter named line hides the function of that name.
    return Holder::line(doc, line).text;
}

// A line number out of range gives empty text, at position 0 when negative and at the end of the
// text when too large. Text longer than maxLineLength is cut, so its size may be less than what
// lineLength reports.
Line line(const QTextDocument& doc, int line)
{
    if (TableLines::hasTables(doc)) {
        std::vector<TableLines::Span> spans = TableLines::lines(doc);
        if (line < 0 || line >= int(spans.size()))
            return {line <= 0 ? 0 : textEnd(doc), QString()};
        QString& text = spans[size_t(line)].text;
        if (text.size() > maxLineLength)
            text.truncate(maxLineLength);
        return {spans[size_t(line)].start, text};
    }
    const QTextBlock block = doc.findBlockByNumber(line);
    if (!block.isValid() || line < 0)
        return {line <= 0 ? 0 : textEnd(doc), QString()};
    QString text = block.text();
    if (text.size() > maxLineLength)
        text.truncate(maxLineLength);
    return {block.position(), text};
}

int lineLength(const QTextDocument& doc, int line)
{
    if (TableLines::hasTables(doc)) {
        const std::vector<TableLines::Span> spans = TableLines::lines(doc);
        if (line < 0 || line >= int(spans.size()))
            return 0;
        return spans[size_t(line)].end - spans[size_t(line)].start;
    }
    // A block's length includes its paragraph mark: "abc" has length 4 and a line length of 3.
    const QTextBlock block = doc.findBlockByNumber(line);
    return block.isValid() && line >= 0 ? block.length() - 1 : 0;
}

int lineStart(const QTextDocument& doc, int line)
{
    if (line < 0)
        return 0;
    if (TableLines::hasTables(doc)) {
        const std::vector<TableLines::Span> spans = TableLines::lines(doc);
        return line < int(spans.size()) ? spans[size_t(line)].start : textEnd(doc);
    }
    if (line == 0)
        return 0;
    const QTextBlock block = doc.findBlockByNumber(line);
    return block.isValid() ? block.position() : textEnd(doc);
}

// The character count includes the final paragraph mark, which no cursor can pass, so the last
// usable position is one less; in an empty document that is 0.
int textEnd(const QTextDocument& doc)
{
    return doc.characterCount() - 1;
}

// Takes the ends in either order and clamps them to the document. Qt marks a paragraph break in
// selected text with U+2029, which becomes a newline here. The const_cast serves only to build a
// cursor, which needs a non-const document; nothing is written through it.
QString rangeText(const QTextDocument& doc, int from, int to)
{
    if (from > to)
        std::swap(from, to);
    from = qBound(0, from, textEnd(doc));
    to = qBound(0, to, textEnd(doc));
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// Inserts the source's range at the cursor, one block per pass, with from moving past each block
// as it is done. The text goes fragment by fragment in its own format, then the block's break
// follows as a tab, a blank or a new paragraph. The ends may come in either order and are clamped;
// an empty range inserts nothing.
void copyRange(const QTextDocument& source, int from, int to, QTextCursor& at,
               const QTextCharFormat& merged)
{
    const bool merging = merged.propertyCount() > 0;
    const auto withMerged = [&](QTextCharFormat format) {
        if (merging)
            mergeKeepingSymbolFace(format, merged);
        return format;
    };
    if (from > to)
        std::swap(from, to);
    from = qBound(0, from, textEnd(source));
    to = qBound(0, to, textEnd(source));
    QTextDocument& target = *at.document();
    const bool tables = TableLines::hasTables(source);
    for (QTextBlock block = source.findBlock(from); block.isValid() && from < to;
         block = block.next()) {
        // A table nested in a row's cell goes along as a table when the range
        // holds it whole; the row's text goes on after it.
        const QTextTable* nested = tables ? nestedTable(block) : nullptr;
        // A nested table only partly in the range fails this test, and its cells go on below as
        // text.
        if (nested && nested->firstPosition() >= from && nested->lastPosition() < to) {
            copyTable(source, *nested, at, merged);
            // Moves to the table's last block, so that the loop's own step continues with the
            // first block after it and no cell is copied twice.
            QTextBlock last = block;
            while (last.next().isValid() && last.next().position() <= nested->lastPosition())
                last = last.next();
            block = last;
            from = last.position() + last.length();
            continue;
        }
        // Positions are searches of the document; the fragments of a block
        // follow each other from the block's start, so add up their lengths.
        const int blockStart = block.position();
        int position = blockStart;
        for (auto it = block.begin(); !it.atEnd() && position < to; ++it) {
            const QTextFragment fragment = it.fragment();
            const int length = fragment.length();
            const int start = std::max(position, from);
            const int end = std::min(position + length, to);
            if (start < end) {
                QTextCharFormat format = fragment.charFormat();
                // An object index refers to the source document's own objects; in the target it
                // would name a different one or none.
                if (format.hasProperty(QTextFormat::ObjectIndex))
                    format.clearProperty(QTextFormat::ObjectIndex);
                carryResource(source, format, target);
                if (merging)
                    mergeKeepingSymbolFace(format, merged);
                const QString text = fragment.text();
                // Cuts the fragment to the range. A fragment of 5 characters at position 10 with a
                // range of 12 to 14 gives mid(2, 2); one that lies wholly inside the range is
                // inserted as it is.
                at.insertText(start == position && end - start == text.size()
                                  ? text
                                  : text.mid(start - position, end - start),
                              format);
            }
            position += length;
        }
        // The position of the paragraph mark. For "abc" at position 0 it is 3, so a range ending
        // at 3 copies the text alone and one ending at 4 copies the break too.
        const int breakPosition = blockStart + block.length() - 1;
        // A row is one line: within it a cell ends in a tab and a paragraph
        // of a cell in a blank, as the row's line reads.
        QChar inRow;
        // The innermost table around the block. If the next block lies in the same cell the break
        // becomes a blank, in another cell of the same row a tab. In the next row or outside the
        // table inRow stays null and a real paragraph break is made.
        QTextTable* table = tables ? QTextCursor(block).currentTable() : nullptr;
        if (table && breakPosition < to && block.next().isValid()) {
            const QTextTableCell cell = table->cellAt(blockStart);
            const QTextTableCell next = table->cellAt(block.next().position());
            if (block.next().position() <= cell.lastPosition())
                inRow = u' ';
            else if (next.isValid() && next.row() == cell.row())
                inRow = u'\t';
        }
        if (!inRow.isNull()) {
            at.insertText(QString(inRow), withMerged(block.charFormat()));
        } else if (breakPosition < to) {
            // The copied break ends the target paragraph with the source
            // paragraph's settings; what follows the cursor keeps the target's.
            const QTextBlockFormat tail = at.blockFormat();
            const QTextCharFormat tailChars = at.blockCharFormat();
            QTextBlockFormat copied = block.blockFormat();
            // The index ties the paragraph to a list of the source document, which the target does
            // not have.
            copied.clearProperty(QTextFormat::ObjectIndex);
            // The source file's page layout and headers stay with it.
            copied.clearProperty(RichText::SectionBreak);
            copied.clearProperty(RichText::SectionId);
            // These settings go on while the cursor is still in the paragraph being ended.
            // insertBlock comes last because it moves the cursor into the new paragraph, which
            // gets the saved tail settings.
            at.setBlockFormat(copied);
            at.setBlockCharFormat(withMerged(block.charFormat()));
            at.insertBlock(tail, tailChars);
        }
        from = breakPosition + 1;
    }
}

void mergeAll(QTextDocument& doc, const QTextCharFormat& format)
{
    mergeRange(doc, 0, doc.characterCount() - 1, format);
}

void setFontSize(QTextDocument& doc, int points)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    mergeAll(doc, format);
}

// Text already in a symbol font keeps its face, so the name may not reach every character.
void setFontName(QTextDocument& doc, const QString& face)
{
    QTextCharFormat format;
    format.setFontFamilies({face});
    mergeAll(doc, format);
}

void setTextColor(QTextDocument& doc, const QColor& color)
{
    QTextCharFormat format;
    format.setForeground(color);
    mergeAll(doc, format);
}

Styles stylesOf(const QTextCharFormat& format)
{
    Styles styles = 0;
    // Medium (500) does not count as bold; DemiBold (600) and anything heavier does.
    if (format.fontWeight() > QFont::Medium)
        styles |= Bold;
    if (format.fontItalic())
        styles |= Italic;
    // Any kind of underline counts, as the editor reports it.
    if (format.underlineStyle() != QTextCharFormat::NoUnderline || format.fontUnderline())
        styles |= Underline;
    if (format.fontStrikeOut())
        styles |= StrikeOut;
    return styles;
}

// Writes all four properties, including those that are off. setStyles merges the result into
// existing text, where a property left out would leave an old style standing.
void applyStyles(QTextCharFormat& format, Styles styles)
{
    format.setFontWeight(styles & Bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(styles & Italic);
    format.setUnderlineStyle(styles & Underline ? QTextCharFormat::SingleUnderline
                                                : QTextCharFormat::NoUnderline);
    format.setFontStrikeOut(styles & StrikeOut);
}

Styles styles(const QTextDocument& doc)
{
    // At the start of a non-empty paragraph a cursor reports the first
    // character's format; in an empty one, the paragraph mark's.
    return stylesOf(QTextCursor(const_cast<QTextDocument*>(&doc)).charFormat());
}

void setStyles(QTextDocument& doc, Styles styles)
{
    QTextCharFormat format;
    applyStyles(format, styles);
    mergeAll(doc, format);
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is ignored.
QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

void setAlignment(QTextCursor& cursor, Qt::Alignment alignment)
{
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

void setParagraphValues(QTextCursor& cursor, const ParagraphValues& values)
{
    // Qt places every line at leftMargin and moves the first by textIndent.
    QTextBlockFormat format;
    // With a firstIndent of 10 and a nextLinesOffset of 20, the left margin is 30 points and the
    // text indent -20: the first line starts at 10 and the following ones at 30.
    format.setLeftMargin(
        pointsToDocumentUnits(qint64(values.firstIndent) + qint64(values.nextLinesOffset)));
    format.setTextIndent(pointsToDocumentUnits(-qint64(values.nextLinesOffset)));
    format.setRightMargin(pointsToDocumentUnits(values.rightIndent));
    format.setTopMargin(pointsToDocumentUnits(values.spaceBefore));
    format.setBottomMargin(pointsToDocumentUnits(values.spaceAfter));
    // A cursor reports the format at its position, which may be the end of the selection; a copy
    // set to the start makes the first selected paragraph decide the line height rule.
    const QTextCursor first = [&] {
        QTextCursor c(cursor);
        c.setPosition(cursor.selectionStart());
        return c;
    }();
    // lineSpacing is a length, so it is written only where the rule takes one; under other rules,
    // such as a proportional height, it is ignored. When it is written, the merge gives the first
    // paragraph's rule to the whole selection.
    const int rule = first.blockFormat().lineHeightType();
    if (rule == QTextBlockFormat::FixedHeight || rule == QTextBlockFormat::MinimumHeight)
        format.setLineHeight(pointsToDocumentUnits(values.lineSpacing), rule);
    cursor.mergeBlockFormat(format);
}

// The inverse of setParagraphValues, read from the paragraph at the cursor's position. A left
// margin of 30 points with a text indent of -20 gives back an offset of 20 and a first indent of
// 10. lineSpacing keeps its default unless the line height is fixed or a minimum.
ParagraphValues paragraphValues(const QTextCursor& cursor)
{
    const QTextBlockFormat format = cursor.blockFormat();
    ParagraphValues values;
    values.nextLinesOffset = -documentUnitsToPoints(format.textIndent());
    values.firstIndent = documentUnitsToPoints(format.leftMargin() + format.textIndent());
    values.rightIndent = documentUnitsToPoints(format.rightMargin());
    values.spaceBefore = documentUnitsToPoints(format.topMargin());
    values.spaceAfter = documentUnitsToPoints(format.bottomMargin());
    const int rule = format.lineHeightType();
    if (rule == QTextBlockFormat::FixedHeight || rule == QTextBlockFormat::MinimumHeight)
        values.lineSpacing = documentUnitsToPoints(format.lineHeight());
    return values;
}

// Keeps the way the document ends. An empty last paragraph takes the text and a new empty one
// follows, where the returned cursor stands; otherwise the text gets a new last paragraph and the
// cursor stands at its end.
QTextCursor appendLine(QTextDocument& doc, const QString& text, const QTextCharFormat& format)
{
    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    if (cursor.block().length() <= 1) {
        cursor.insertText(text, format);
        cursor.insertBlock(cursor.blockFormat(), format);
    } else {
        cursor.insertBlock(cursor.blockFormat(), format);
        cursor.insertText(text, format);
    }
    return cursor;
}

void insertLine(QTextDocument& doc, int k, const QString& text, const QTextCharFormat& format)
{
    if (k >= doc.blockCount()) {
        appendLine(doc, text, format);
        return;
    }
    QTextCursor cursor(&doc);
    cursor.setPosition(lineStart(doc, std::max(k, 0)));
    // The text goes in front of the old line and the break after it, which pushes the old line
    // down into a paragraph of its own. A negative k inserts at the top.
    cursor.insertText(text, format);
    cursor.insertBlock(cursor.blockFormat(), format);
}

// Returns the position where the removed paragraph began, or the end of the text when there is no
// paragraph k.
int deleteLine(QTextDocument& doc, int k)
{
    const QTextBlock block = doc.findBlockByNumber(k);
    if (!block.isValid() || k < 0)
        return textEnd(doc);
    QTextCursor cursor(&doc);
    cursor.setPosition(block.position());
    const QTextBlock next = block.next();
    // The last paragraph has no following break to remove, so it is emptied and stays.
    if (!next.isValid()) {
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        return cursor.position();
    }
    // Removing the break joins the next paragraph to this one. Its formats are read before that,
    // while its block still exists, and set again afterwards so that it keeps its own look.
    const QTextBlockFormat nextFormat = next.blockFormat();
    const QTextCharFormat nextChars = next.charFormat();
    cursor.setPosition(next.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.setBlockFormat(nextFormat);
    cursor.setBlockCharFormat(nextChars);
    return cursor.position();
}

int findLastLine(const QString& text, const QTextDocument& holder)
{
    if (text.isEmpty())
        return -1;
    // Starts one past the last counted line, which is either the uncounted empty paragraph or out
    // of range; both read as empty and cannot contain the text. Only the part of a line within
    // maxLineLength is searched, and case matters.
    for (int i = lineCount(holder); i >= 0; --i) {
        if (lineText(holder, i).contains(text))
            return i;
    }
    return -1;
}

// Codes 0, 1 and 2 mean left, centred and right; any other code changes nothing.
void updateEditAlign(QTextCursor cursor, int code)
{
    static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    if (code < 0 || code > 2)
        return;
    setAlignment(cursor, alignments[code]);
}
} // namespace Holder
