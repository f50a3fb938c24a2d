#pragma once

#include <QByteArray>

class QIODevice;
class QTextDocument;

// Writes a document as RTF that Word, WordPad and LibreOffice open with the
// same text and formatting: Windows-1251 text (\'hh), \uN for what that code
// page lacks, pictures with the bytes they were read with, and kept embedded
// objects exactly as they came in.
namespace RtfWriter {

QByteArray write(const QTextDocument& doc);
// The same onto a device; throws FileError when the device takes no more.
void write(const QTextDocument& doc, QIODevice& out);

} // namespace RtfWriter
