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
//
// The new file keeps the old one's permissions (and owner, where allowed); a
// target that exists but may not be written is refused rather than replaced.
// A link is followed and stays a link when it is the user's own (or the
// system's), or stands in a folder only the user can write; another user's
// link in a folder others can write (a shared base folder) is never followed:
// the new file takes the link's place, and a folder on the way reached
// through such a link is refused. A terminal or /dev/null is written straight
// to; a pipe, a socket or a block device is refused (a pipe nobody reads
// would hold the save up for good).
void saveFile(const QString& path, const std::function<void(QIODevice&)>& write);

// The same for content that is already in memory.
void saveBytes(const QString& path, const QByteArray& bytes);

// What every writer uses to put bytes on its device: writes all of them,
// going on after a short write, and throws FileError with the device's reason
// when the device takes no more.
void writeToDevice(QIODevice& device, const QByteArray& bytes);
