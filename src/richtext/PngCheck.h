#pragma once

#include <QByteArray>

// A damaged PNG makes libpng print its complaint on stderr before Qt's reader
// gives up. A picture that says it is a PNG is checked here first: its
// chunks, their checksums, the header's values and the compressed image data
// with the filter byte of every row. One that fails is a picture we cannot
// show, said nowhere but in the document's placeholder.
namespace PngCheck {

bool hasSignature(const QByteArray& bytes);
bool isWhole(const QByteArray& bytes);

} // namespace PngCheck
