#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a document as a Word document (.docx). A document read from a .docx
// is written back into its own package: unedited, the package is written as
// it was read, byte for byte; edited, only the body of word/document.xml is
// written anew (its section settings kept) with the relationships, content
// types, numbering and notes it needs added, and every other part (styles,
// themes, settings, comments, custom XML, headers...) copied as stored.
namespace DocxWriter {

QByteArray write(const QTextDocument& doc);

// The body the writer makes of the document, for telling edits apart.
QByteArray body(const QTextDocument& doc);

} // namespace DocxWriter
