#include "richtext/FileSignature.h"

#include "richtext/RichTextTexts.h"
#include "richtext/rtf/RtfReader.h"

#include <QByteArrayView>
#include <QDir>

namespace FileSignature {

namespace {

// How far into a file the zero-byte test looks: text has none anywhere, and
// the head of a binary file has plenty.
constexpr qsizetype textProbe = 64 * 1024;

QByteArray utf16(const char* latin)
{
    QByteArray out;
    for (const char* c = latin; *c; ++c) {
        out.append(*c);
        out.append('\0');
    }
    return out;
}

Kind compoundKind(const QByteArray& bytes)
{
    // The directory holds the stream names in UTF-16. A .docx (or .xlsx)
    // protected by a password is a compound file holding EncryptionInfo and
    // EncryptedPackage; an old .doc, protected or not, holds WordDocument.
    if (bytes.contains(utf16("EncryptedPackage")) || bytes.contains(utf16("EncryptionInfo")))
        return Kind::Encrypted;
    if (bytes.contains(utf16("WordDocument")))
        return Kind::WordBinary;
    return Kind::OfficeBinary;
}

Kind zipKind(const QByteArray& bytes)
{
    // Part names stand uncompressed in the local headers and the directory.
    // OpenDocument puts its type first, stored, in "mimetype"; one of
    // another kind (a spreadsheet) is named by the OpenDocument reader.
    if (bytes.contains("application/vnd.oasis.opendocument."))
        return Kind::Odt;
    if (bytes.contains("word/"))
        return Kind::Docx;
    if (bytes.contains("xl/") || bytes.contains("ppt/"))
        return Kind::OtherZip;
    // A package of unusual part names: the Word reader tells whether it is one.
    if (bytes.contains("[Content_Types].xml"))
        return Kind::Docx;
    return Kind::Zip;
}

bool isPicture(const QByteArray& bytes)
{
    return bytes.startsWith("\x89PNG\r\n\x1a\n") || bytes.startsWith("\xFF\xD8\xFF") ||
           bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") ||
           bytes.startsWith(QByteArrayView("II*\0", 4)) ||
           bytes.startsWith(QByteArrayView("MM\0*", 4)) ||
           (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") ||
           bytes.startsWith("\xD7\xCD\xC6\x9A"); // a placeable metafile
}

bool hasZeroByte(const QByteArray& bytes)
{
    // UTF-16 text is full of them; the plain-text reader knows it by its mark.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return false;
    return QByteArrayView(bytes).first(qMin(bytes.size(), textProbe)).contains('\0');
}

} // namespace

Kind of(const QByteArray& bytes)
{
    if (RtfReader::looksLikeRtf(bytes))
        return Kind::Rtf;
    if (bytes.startsWith("PK\x03\x04"))
        return zipKind(bytes);
    if (bytes.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return compoundKind(bytes);
    if (bytes.startsWith("%PDF-"))
        return Kind::Pdf;
    if (isPicture(bytes))
        return Kind::Picture;
    const bool zero = hasZeroByte(bytes);
    // "BM" and "MZ" begin ordinary words too: only with binary after them
    // are they a bitmap or a Windows program.
    if (zero && bytes.startsWith("BM"))
        return Kind::Picture;
    if (bytes.startsWith("\x7F"
                         "ELF") ||
        (zero && bytes.startsWith("MZ")))
        return Kind::Program;
    return zero ? Kind::Binary : Kind::Text;
}

std::optional<QString> refusal(Kind kind, const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    switch (kind) {
    case Kind::Text:
    case Kind::Rtf:
    case Kind::Docx:
    case Kind::Odt:
        return std::nullopt;
    case Kind::WordBinary:
        return RichTextTexts::wordBinary.arg(shown);
    case Kind::Encrypted:
        return RichTextTexts::encrypted.arg(shown);
    case Kind::OfficeBinary:
        return RichTextTexts::officeBinary.arg(shown);
    case Kind::Pdf:
        return RichTextTexts::pdfFile.arg(shown);
    case Kind::Picture:
        return RichTextTexts::pictureFile.arg(shown);
    case Kind::OtherZip:
    case Kind::Zip:
        return RichTextTexts::otherZip.arg(shown);
    case Kind::Program:
        return RichTextTexts::programFile.arg(shown);
    case Kind::Binary:
        return RichTextTexts::binaryFile.arg(shown);
    }
    return std::nullopt;
}

} // namespace FileSignature
