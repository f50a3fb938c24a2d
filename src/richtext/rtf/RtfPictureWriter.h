#pragma once

class QImage;
class QTextImageFormat;
class RtfOutput;

// A picture as a {\pict} group: its original bytes where RTF has a kind for
// them (PNG, JPEG, WMF, EMF, DIB), else the image shown as PNG, at the size
// the document shows it.
namespace RtfPictureWriter {

// image is the document's resource for the format's name (null if none).
void write(RtfOutput& out, const QTextImageFormat& format, const QImage& image);

} // namespace RtfPictureWriter
