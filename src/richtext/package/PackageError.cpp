#include "richtext/package/PackageError.h"

#include "base/OutsideText.h"
#include "richtext/package/PackageTexts.h"

#include <QDir>

// The reason quotes part names, tags and attribute names from inside the
// package: whatever they hold (a NUL, line breaks, markup, a megabyte of
// name), the message stays one line of sane length.
PackageError::PackageError(const QString& path, const QString& reason)
    : VarnoqError(PackageTexts::cannotReadPackage.arg(
          OutsideText::oneLine(QDir::toNativeSeparators(path), 300),
          OutsideText::oneLine(reason, 400)))
{
}
