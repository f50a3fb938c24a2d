#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// Reads a Word document (.docx, Office Open XML) into a QTextDocument laid out
// as the RTF reader lays one out: the same paragraphs, formats, tables, lists,
// pictures, formulas and notes. Headers and footers are kept as RTF groups.
namespace DocxReader {

// Reads into doc, a new and empty document. Throws PackageError naming
// `path` when the file is no Word document, is damaged or hostile; doc then
// holds part of it and is to be thrown away (DocumentFile::read keeps a
// document in use whole).
void read(const QByteArray& bytes, QTextDocument& doc, const QString& path);

// A package's relationship target resolved against the part that holds the
// relationship ("word/document.xml" + "media/a.png" = "word/media/a.png");
// empty when it climbs out of the package.
QString resolveTarget(const QString& sourcePart, const QString& target);

} // namespace DocxReader
