#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QFont>
#include <QTextFormat>

class QTextBlock;
class QTextDocument;

// How the rich-text layer keeps in a QTextDocument what Qt has no notion of.
// Reader, writer and the holder operations all agree on these.
namespace RichText {

// A picture is a QTextImageFormat whose name() is a document resource
// (QTextDocument::ImageResource) holding a QImage. Names are "varnoq-pic:" +
// a hash of the picture's bytes, so two documents never give one name two
// different pictures and copying a range only needs to carry the resources.
inline constexpr const char* pictureScheme = "varnoq-pic:";

enum Property {
    // QByteArray: the picture exactly as the file carried it (PNG, JPEG, WMF,
    // EMF, DIB data), so that saving writes the same bytes back.
    OriginalPictureData = QTextFormat::UserProperty + 100,
    // int, a PictureKind: what OriginalPictureData holds.
    OriginalPictureKind,
    // QByteArray: an embedded object's whole RTF group ({\object ...}), kept
    // verbatim; the character shows the object's result picture.
    ObjectRtf,
    // QString: the object's class, e.g. "Equation.3".
    ObjectClass,
    // bool: the image is only a stand-in of the right size, because the
    // picture's data could not be drawn (its original bytes are still kept).
    PicturePlaceholder,
    // int, an ObjectKind: what ObjectRtf holds. Absent means Embedded.
    ObjectKindProperty,
    // QByteArray, on the characters of a footnote's or endnote's mark: the
    // note's whole RTF group ({\footnote ...}), kept verbatim. The mark shows
    // the note's number; saving writes an automatic number and the group.
    FootnoteRtf,
    // int: tells two notes apart whose groups are the same bytes, so that
    // their marks stay two runs of text.
    FootnoteId,
    // bool: the note is an endnote (its group has \ftnalt).
    FootnoteIsEndnote,
    // int: how the document numbers such notes, as \levelnfc counts formats
    // (0 arabic, 1 upper and 2 lower roman, 3 upper and 4 lower letters).
    FootnoteNumbering,
    // QString: the mark as it was read. Text typed after the mark takes the
    // mark's format; saving writes that text, and only the mark becomes the
    // automatic number.
    FootnoteMark,
    // bool, on an empty block in front of a table: the block is only there
    // because a table cannot start a document or follow another table
    // straight away. It is no line of the document and is not saved.
    TableGap,
    // On a QTextListFormat read from RTF: int, the list it came from (its
    // \ls), so that the levels of one list are written back as one list;
    // QString, the level's number pattern as the file gave it (its first
    // character is its length, characters below 10 stand for the numbers of
    // levels 0..8); int, the number format as \levelnfc counts formats; int,
    // what follows the label (0 tab, 1 blank, 2 nothing); int, the level's
    // first number (Qt before 6.6 shows every list from 1).
    ListSource,
    ListLevelPattern,
    ListNumberFormat,
    ListLevelFollow,
    ListStartAt,
    // QByteArray, on an Office Math formula read from RTF: the code pages its
    // \'hh bytes are in, as "START DOCUMENT F=CP F=CP ...": the code page of
    // the font where the group begins, the document's, and each font's that
    // differs from the document's (a \fN inside the group switches to it).
    ObjectCodepages,
    // On the block format of a section's last paragraph (the file ended it
    // with \sect): QByteArrayList, what the next section begins with, as it
    // was read: runs of its control words (\sectd, page size, orientation,
    // columns, margins, ...; they start with a backslash) and its own header
    // and footer groups (they start with "{"). An entry "\sect" alone is a
    // further, empty section. int: tells two breaks apart whose entries are
    // the same. A paragraph split in the editor copies its block format, so
    // of a run of blocks with one SectionId only the last ends the section.
    SectionBreak,
    SectionId,
};

// What a kept object (ObjectRtf) is.
enum class ObjectKind {
    Embedded = 0, // {\object ...}: an OLE object, shown by its result picture
    OfficeMath,   // {\mmath ...}: an Office Math formula, shown by its \mmathPict picture
};

inline ObjectKind objectKind(const QTextFormat& format)
{
    return ObjectKind(format.intProperty(ObjectKindProperty));
}

// The character is an Office Math formula kept as it was read.
inline bool isOfficeMath(const QTextFormat& format)
{
    return format.hasProperty(ObjectRtf) && objectKind(format) == ObjectKind::OfficeMath;
}

// The formula's whole group, "{\mmath ...}" with its picture, exactly as the
// file carried it; empty when the character is no formula.
inline QByteArray officeMathGroup(const QTextFormat& format)
{
    return isOfficeMath(format) ? format.property(ObjectRtf).toByteArray() : QByteArray();
}

// What a document carries outside its text and does not show: the groups of
// its headers and footers (all sections') and its formula settings
// ({\*\mmathPr ...}), each exactly as read. They live in a document
// resource, so clearing the document drops them with its content; saving
// writes them back in front of the first paragraph.
QByteArrayList keptPreamble(const QTextDocument& doc);

// The font of text that names none (plain text read, new text typed): the
// question editor's, Times New Roman at 8 points, whatever the desktop's is.
QFont baseFont();
void setKeptPreamble(QTextDocument& doc, const QByteArrayList& groups);

// The document's page words (\paperw, \margl...) and the first section's
// (\sectd and what follows it) as read;
// saving writes them in front of the preamble's groups. Kept like the
// preamble, in a document resource.
QByteArray firstSectionWords(const QTextDocument& doc);
void setFirstSectionWords(QTextDocument& doc, const QByteArray& words);

// The block ends a section: the next block does not carry the same break.
bool endsSection(const QTextBlock& block);

// Lengths in block and image formats (indents, spacing, picture width and
// height) are in Qt's document units, pixels at 96 dpi, as Qt's own HTML
// import keeps them; RTF's twips convert at 15 twips per pixel. Font sizes
// stay in points.
inline constexpr double twipsPerPixel = 15.0;

enum class PictureKind { Unknown = 0, Png, Jpeg, Wmf, Emf, Dib, Bitmap };

} // namespace RichText
