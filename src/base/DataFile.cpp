#include "base/DataFile.h"
#include "base/BaseTexts.h"
#include "base/ReadFile.h"
#include "base/SaveFile.h"

#include "base/Errors.h"

#include <QFileInfo>

namespace DataFile {

qint64 getFileSize(const QString& path)
{
    // Only a regular file is a data file: a pipe or a device has no size to
    // trust and would hold the reader up.
    const QFileInfo info(path);
    if (!ReadFile::isRegular(path))
        return -1;
    return info.size();
}

bool isValidDataFile(const QString& path)
{
    const qint64 size = getFileSize(path);
    if (size <= 0)
        return false;
    const QString name = QFileInfo(path).fileName();
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    const QString ext = dot < 0 ? QString() : name.mid(dot);
    if (ext == QLatin1String(".zpj"))
        return size % projectRecSize == 0;
    if (ext == QLatin1String(".dat"))
        return size % optionsRecSize == 0;
    return false;
}

QByteArray readRecord(const QString& path, int size)
{
    const QByteArray bytes = ReadFile::head(path, size);
    if (bytes.size() != size)
        throw FileError::cannotRead(path, BaseTexts::fileShorterThanRecord);
    return bytes;
}

void writeRecord(const QString& path, const QByteArray& record)
{
    saveFile(path, [&record](QIODevice& out) { writeRecord(out, record); });
}

void writeRecord(QIODevice& out, const QByteArray& record)
{
    writeToDevice(out, record);
}

} // namespace DataFile
