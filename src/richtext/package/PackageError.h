#pragma once

#include "base/Errors.h"

// A .docx or .odt file that cannot be read: damaged, hostile or of another
// kind. The message names the file and what is wrong with it; nothing of the
// file has been taken into a document.
class PackageError : public VarnoqError
{
public:
    // `reason` is one of PackageTexts' reasons, already filled in.
    PackageError(const QString& path, const QString& reason);
};
