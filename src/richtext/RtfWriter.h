#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a document as RTF that Word, WordPad and LibreOffice open with the
// same text and formatting: Windows-1251 text (\'hh), \uN for what that code
// page lacks, pictures with the bytes they were read with, and kept embedded
// objects exactly as they came in.
namespace RtfWriter {

QByteArray write(const QTextDocument& doc);

} // namespace RtfWriter
