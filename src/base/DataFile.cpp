#include "base/DataFile.h"
#include "base/BaseTexts.h"
#include "base/SaveFile.h"

#include "base/Errors.h"

#include <QFile>
#include <QFileInfo>

namespace DataFile {

qint64 getFileSize(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists() || info.isDir())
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError::cannotOpen(path, file.errorString());
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size) {
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : BaseTexts::fileShorterThanRecord;
        throw FileError::cannotRead(path, reason);
    }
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
