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

// The \doccomm text of the RTF's information group; empty when there is none.
// Only the file's header is looked at: the scan stops at the body text.
QString readComment(const QByteArray& rtf);
// "{\info{\doccomm ...}}" for a comment, nothing for an empty one.
QByteArray infoGroup(const QString& comment);

} // namespace DocumentInfo
