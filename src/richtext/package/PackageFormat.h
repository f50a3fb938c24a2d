#pragma once

#include "richtext/RtfPicture.h"

#include <QTextFormat>

// What the .docx and .odt readers keep in a document beyond what RTF needs.
namespace PackageFormat {

enum Property {
    // int, on a QTextListFormat: the number of the list's first item (a list
    // without it starts at 1).
    ListStart = QTextFormat::UserProperty + 300,
    // QString, on a picture's format: the package part it came from, so that
    // saving back into the same package refers to the same part.
    PicturePart,
};

// A picture file of a package (PNG, JPEG, GIF, BMP, EMF, WMF, TIFF...) as the
// picture maker takes it, to be shown at widthPx × heightPx (0: its own size).
RtfPicture pictureFromFile(const QByteArray& bytes, double widthPx, double heightPx);

// "2.5cm", "12pt", "0.5in", "10mm", "1pc", "30px" in pixels at 96 dpi; 0 when
// it is none of these.
double lengthToPixels(const QString& length);

} // namespace PackageFormat
