#pragma once

#include "base/Errors.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What a file is, told by its first bytes before any reader is chosen: a
// file's name is a hint, its bytes are the fact. A Word document renamed
// .vop is read as Word; an old Word file, a PDF or a picture under any name
// is named for what it is instead of being shown as noise.
namespace FileSignature {

enum class Kind {
    Text, // nothing else recognised: plain text (or damaged, which the name's reader says)
    Rtf,
    Docx,
    Odt,
    WordBinary,   // Word 97–2003 (.doc): a compound file with a WordDocument stream
    Encrypted,    // an Office document protected by a password (a compound file too)
    OfficeBinary, // another compound file: an old spreadsheet, presentation, ...
    Pdf,
    Picture,
    OtherZip, // a spreadsheet or a presentation of Office Open XML
    Zip,      // an archive nothing in it names: a package of its name's reader, or none
    Program,
    Binary, // zero bytes in it: no text, and nothing above
};

Kind of(const QByteArray& bytes);

// The message for a file no reader of ours takes, naming what it is and what
// to do; nullopt for the kinds we read.
std::optional<QString> refusal(Kind kind, const QString& path);

} // namespace FileSignature

// A file that is none of the formats we read; the kind says what it is.
class FormatError : public VarnoqError
{
public:
    FormatError(FileSignature::Kind kind, const QString& message)
        : VarnoqError(message), m_kind(kind)
    {
    }
    FileSignature::Kind kind() const { return m_kind; }

private:
    FileSignature::Kind m_kind;
};
