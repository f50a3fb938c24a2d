#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// The one way the program writes a file. The writer writes the whole content
// to the device it is given; only when every byte, the final flush and the
// sync to disk succeeded does the new file take the target's place. On any
// failure the target keeps its old bytes (or stays absent), the temporary
// file is removed and a FileError naming the path and the system's reason is
// thrown. An exception thrown by the writer itself passes through unchanged,
// with nothing written.
void saveFile(const QString& path, const std::function<void(QIODevice&)>& write);

// The same for content that is already in memory.
void saveBytes(const QString& path, const QByteArray& bytes);
