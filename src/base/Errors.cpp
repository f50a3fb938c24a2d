#include "base/Errors.h"
#include "base/BaseTexts.h"

#include <QDir>

static QString withReason(QString text, const QString& path, const QString& reason)
{
    text = text.arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty())
        text += QStringLiteral(": ") + reason;
    return text;
}

FileError FileError::cannotOpen(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotOpenFile, path, reason));
}

FileError FileError::cannotRead(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotReadFile, path, reason));
}

FileError FileError::cannotWrite(const QString& path, const QString& reason)
{
    return FileError(withReason(BaseTexts::cannotWriteFile, path, reason));
}

FileError FileError::notSaved(const QString& path, const QString& reason, bool oldKept)
{
    QString text = BaseTexts::fileNotSaved.arg(QDir::toNativeSeparators(path), reason);
    if (oldKept)
        text += BaseTexts::oldContentKept;
    return FileError(text);
}
