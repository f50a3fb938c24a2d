#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

// The document comment of an RTF file's information group
// ({\info{\doccomm ...}}): word processors show it among the file's
// properties, and a tickets document says there how it was made. The
// document carries it as a property from reading to writing.
namespace DocumentInfo {

QString comment(const QTextDocument& doc);
void setComment(QTextDocument& doc, const QString& text);

// The rest of the information group (title, author, dates, ...) as the file
// held it: we show none of it, and a save writes it back unchanged.
QByteArray keptEntries(const QTextDocument& doc);
void setKeptEntries(QTextDocument& doc, const QByteArray& entries);
// Comment and kept entries both gone, as for a new document.
void clear(QTextDocument& doc);

// The \doccomm text of the RTF's information group; empty when there is none.
// Only the file's header is looked at: the scan stops at the body text.
QString readComment(const QByteArray& rtf);
// The groups of the information group other than \doccomm, byte for byte, in
// their order; empty when the file has no information group.
QByteArray readKeptEntries(const QByteArray& rtf);
// "{\info <kept entries>{\doccomm ...}}"; nothing when both are empty.
QByteArray infoGroup(const QString& comment, const QByteArray& keptEntries = {});

} // namespace DocumentInfo
