#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads an OpenDocument text (.odt) into a QTextDocument laid out as the RTF
// reader lays one out: paragraphs, formats, tables, lists, pictures, MathML
// formulas (as Office Math) and notes. Headers and footers are kept as RTF
// groups.
namespace OdtReader {

// Reads into doc, a new and empty document. Throws PackageError naming
// `path` when the file is no OpenDocument text, is damaged or hostile; doc
// then holds part of it and is to be thrown away (DocumentFile::read keeps a
// document in use whole).
void read(const QByteArray& bytes, QTextDocument& doc, const QString& path);

} // namespace OdtReader
