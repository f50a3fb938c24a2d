#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// The project (".zpj") and options (".dat") files: one packed record each,
// no header, recognised by extension and size.
namespace DataFile {

constexpr int projectRecSize = 4111;
constexpr int optionsRecSize = 290;

// Size in bytes, or -1 when there is no such file.
qint64 getFileSize(const QString& path);

// ".zpj" (exact case) with a size that is a whole number of project records, or
// ".dat" with a whole number of options records. An empty file holds no record
// and is not valid.
bool isValidDataFile(const QString& path);

// The first `size` bytes of the file. Throws FileError.
QByteArray readRecord(const QString& path, int size);
// Replaces the file through the save routine: a failed write leaves the old
// file as it was and throws FileError.
void writeRecord(const QString& path, const QByteArray& record);
// The record onto a device; throws FileError when the device takes no more.
void writeRecord(QIODevice& out, const QByteArray& record);

} // namespace DataFile
