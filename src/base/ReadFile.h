#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The one way the program reads a file, beside the one save routine. Only a
// regular file is read: a pipe, a device, a socket or a folder under the
// name is refused before a byte is read, and the file is opened so that a
// pipe swapped in at the last moment cannot hold the program up. What is
// read has a limit; a bigger file is refused with the limit in the message.
namespace ReadFile {

// A question file, template, tickets document, picture or formula file.
constexpr qint64 documentLimit = qint64(256) << 20;

// The whole file. Throws FileError with the path and the reason in Russian.
QByteArray whole(const QString& path, qint64 limit = documentLimit);

// At most count bytes from the start of a regular file (a record); throws
// FileError as whole() does.
QByteArray head(const QString& path, qint64 count);

// The same, but nullopt when there is
// no regular file to read (missing, unreadable, a pipe, a device). Never
// throws and never waits.
std::optional<QByteArray> start(const QString& path, qint64 count);

// A regular file is there (links followed); a pipe or a device is not one.
bool isRegular(const QString& path);

} // namespace ReadFile
