#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;

// Question files, templates and tickets on disk. The extension (in any case)
// decides: ".txt" is plain text both ways; everything else is written as RTF
// and read as RTF, or as plain text when the file turns out not to be RTF,
// which is how the Windows rich-edit control takes a plain ".vop".
namespace DocumentFile {

bool isPlainTextPath(const QString& path);
// ".docx" (and Word's ".docm", ".dotx"), ".odt" (and ".ott"), in any case.
bool isDocxPath(const QString& path);
bool isOdtPath(const QString& path);

// Replaces the document's content by the file. Throws FileError with the path
// and the system's reason when the file cannot be opened or read.
void load(QTextDocument& doc, const QString& path);
// The same rule over bytes already in memory; path only picks the format.
void read(QTextDocument& doc, const QByteArray& bytes, const QString& path);

// What save() would write. Throws PlainTextLossError when a ".txt" copy would
// lose characters, pictures or objects.
QByteArray encode(const QTextDocument& doc, const QString& path);
// The same onto a device, in the format path names. Throws
// PlainTextLossError (nothing written) or FileError.
void write(const QTextDocument& doc, const QString& path, QIODevice& out);
// Writes through the save routine, so a failure leaves the old file as it
// was. Throws PlainTextLossError (nothing written) or FileError.
void save(const QTextDocument& doc, const QString& path);

} // namespace DocumentFile
