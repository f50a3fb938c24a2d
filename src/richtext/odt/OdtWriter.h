#pragma once

#include <QByteArray>

class QTextDocument;

// Writes a document as an OpenDocument text (.odt). A document read from an
// .odt goes back into its own package: unedited, the package as it was read,
// byte for byte; edited, a new content.xml (body and automatic styles) with
// new pictures and formula objects added to the package and its manifest,
// every other part (styles, settings, meta, other objects) copied as stored.
namespace OdtWriter {

QByteArray write(const QTextDocument& doc);

// The content the writer makes of the document, for telling edits apart.
QByteArray body(const QTextDocument& doc);

} // namespace OdtWriter
