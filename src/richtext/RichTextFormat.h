#pragma once

#include <QTextFormat>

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
};

// Lengths in block and image formats (indents, spacing, picture width and
// height) are in Qt's document units, pixels at 96 dpi, as Qt's own HTML
// import keeps them; RTF's twips convert at 15 twips per pixel. Font sizes
// stay in points.
inline constexpr double twipsPerPixel = 15.0;

enum class PictureKind { Unknown = 0, Png, Jpeg, Wmf, Emf, Dib, Bitmap };

} // namespace RichText
