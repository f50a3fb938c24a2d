#include "richtext/package/PackageError.h"

#include "richtext/package/PackageTexts.h"

#include <QDir>

PackageError::PackageError(const QString& path, const QString& reason)
    : VarnoqError(PackageTexts::cannotReadPackage.arg(QDir::toNativeSeparators(path), reason))
{
}
