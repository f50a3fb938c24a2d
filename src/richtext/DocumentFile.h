#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;
class QTextDocument;

// Question files, templates and tickets on disk. The extension (in any case)
// decides how a file is written: ".txt" as plain text, ".docx" and ".odt" as
// their packages, everything else as RTF. Reading looks at the bytes first: a
// Word, OpenDocument or RTF file is read as what it is whatever its name
// (except that a ".txt" is always plain text), anything else as plain text,
// which is how the Windows rich-edit control takes a plain ".vop"; a file of
// a format we do not read (an old .doc, a PDF, a picture) throws FormatError.
namespace DocumentFile {

enum class Format { PlainText, Rtf, Docx, Odt };

// The format a save under path writes.
Format formatForName(const QString& path);
// "RTF", "Word (.docx)", ... for questions about a file's format.
QString formatName(Format format);
// The extension a file of that format is usually given (".vop" for RTF).
QString extensionFor(Format format);

bool isPlainTextPath(const QString& path);
// ".docx" (and Word's ".docm", ".dotx"), ".odt" (and ".ott"), in any case.
bool isDocxPath(const QString& path);
bool isOdtPath(const QString& path);

// Replaces the document's content by the file, only when the whole file was
// read: on any failure the document is as it was. Throws FileError with the
// path and the system's reason when the file cannot be opened or read,
// FormatError for a format we do not read, PackageError for a damaged
// package. Returns the format the file was read as.
Format load(QTextDocument& doc, const QString& path);
// The same rule over bytes already in memory; path names the file in
// messages and picks between plain text and RTF.
Format read(QTextDocument& doc, const QByteArray& bytes, const QString& path);
// The same into `fresh`, a document nothing was written into yet, without
// the copy that keeps a used document whole: on failure fresh holds part of
// the file and is to be thrown away.
Format loadFresh(QTextDocument& fresh, const QString& path);
Format readFresh(QTextDocument& fresh, const QByteArray& bytes, const QString& path);

// doc takes over what `loaded` holds: text, formats, tables, lists, pictures,
// and what a save writes back unseen (kept groups, the information group, the
// package read). doc's undo history starts afresh and it is not modified.
void replaceContent(QTextDocument& doc, const QTextDocument& loaded);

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
