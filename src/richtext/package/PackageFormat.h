#pragma once

#include "richtext/rtf/RtfPicture.h"

#include <QTextFormat>

class QTextDocument;

// What the .docx and .odt readers keep in a document beyond what RTF needs.
namespace PackageFormat {

enum Property {
    // (A list's first number is RichText::ListStartAt, as for RTF lists.)
    // QString, on a picture's format: the package part it came from, so that
    // saving back into the same package refers to the same part.
    PicturePart = QTextFormat::UserProperty + 301,
    // int, on a list's format: the list's w:numId in the .docx it was read from.
    ListNumId,
    // QString, on a note's mark: the note's w:id in the .docx it was read from.
    NoteId,
    // QString, on a formula read from an .odt: its object's folder ("Object 1"),
    // and QByteArray: the formula's group as read from it. A formula whose
    // math is still that goes back as the same object.
    ObjectPart,
    ObjectPartGroup,
};

// The package a document was read from, kept in the document (as a resource,
// so it goes when the content is replaced) for saving back into it.
struct Source
{
    enum class Kind { None, Docx, Odt };
    Kind kind = Kind::None;
    // Whether the document was edited is told at a save, by the writer
    // comparing its body with what it writes for these bytes read afresh:
    // most packages are read for a count or a compile and never saved.
    QByteArray bytes;
};
void setSource(QTextDocument& doc, const Source& source);
Source source(const QTextDocument& doc);

// What a writer's body makes of the package just as it was read: the
// source's bytes read afresh (with doc's default font) into a scratch
// document that keeps the same source. A save compares it with the body it
// writes to know whether the document was edited.
using Reader = void (*)(const QByteArray& bytes, QTextDocument& doc, const QString& path);
using BodyWriter = QByteArray (*)(const QTextDocument& doc);
QByteArray bodyAtLoad(const QTextDocument& doc, const Source& source, Reader read, BodyWriter body);

// The {\mmath ...} group of a formula character, empty for any other: a
// formula read from a file and one made in the formula window alike.
QByteArray formulaGroup(const QTextFormat& format);

// A picture file of a package (PNG, JPEG, GIF, BMP, EMF, WMF, TIFF...) as the
// picture maker takes it, to be shown at widthPx × heightPx (0: its own size).
RtfPicture pictureFromFile(const QByteArray& bytes, double widthPx, double heightPx);

// "2.5cm", "12pt", "0.5in", "10mm", "1pc", "30px" in pixels at 96 dpi; 0 when
// it is none of these.
double lengthToPixels(const QString& length);

} // namespace PackageFormat
