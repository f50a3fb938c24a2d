#include "richtext/DocumentFile.h"
#include "base/ReadFile.h"
#include "base/SaveFile.h"

#include "base/Errors.h"
#include "richtext/DocumentInfo.h"
#include "richtext/PlainText.h"
#include "richtext/docx/DocxReader.h"
#include "richtext/docx/DocxWriter.h"
#include "richtext/odt/OdtReader.h"
#include "richtext/odt/OdtWriter.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

namespace DocumentFile {

bool isPlainTextPath(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
}

bool isDocxPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("docm"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("dotx"), Qt::CaseInsensitive) == 0;
}

bool isOdtPath(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    return suffix.compare(QLatin1String("odt"), Qt::CaseInsensitive) == 0 ||
           suffix.compare(QLatin1String("ott"), Qt::CaseInsensitive) == 0;
}

void load(QTextDocument& doc, const QString& path)
{
    read(doc, ReadFile::whole(path), path);
}

void read(QTextDocument& doc, const QByteArray& bytes, const QString& path)
{
    // A Word or OpenDocument file is read as what it is; one that is
    // damaged is reported, never shown as plain text of its zip bytes.
    if (isDocxPath(path)) {
        DocxReader::read(bytes, doc, path);
        DocumentInfo::clear(doc);
        // Saving writes into the same package; the writer tells then, from
        // these bytes, whether the document was edited.
        PackageFormat::setSource(doc, {PackageFormat::Source::Kind::Docx, bytes});
        return;
    }
    if (isOdtPath(path)) {
        OdtReader::read(bytes, doc, path);
        DocumentInfo::clear(doc);
        PackageFormat::setSource(doc, {PackageFormat::Source::Kind::Odt, bytes});
        return;
    }
    // ".rtf" included: a plain file under that name shows its text, as the
    // rich-edit control shows it, rather than an empty document that a later
    // save would write over the user's text.
    if (!isPlainTextPath(path) && RtfReader::looksLikeRtf(bytes)) {
        RtfReader::read(bytes, doc);
        DocumentInfo::setComment(doc, DocumentInfo::readComment(bytes));
        DocumentInfo::setKeptEntries(doc, DocumentInfo::readKeptEntries(bytes));
        return;
    }
    PlainText::read(bytes, doc);
    DocumentInfo::clear(doc);
}

QByteArray encode(const QTextDocument& doc, const QString& path)
{
    if (isDocxPath(path))
        return DocxWriter::write(doc);
    if (isOdtPath(path))
        return OdtWriter::write(doc);
    if (!isPlainTextPath(path))
        return RtfWriter::write(doc);
    PlainText::Loss loss;
    QByteArray bytes = PlainText::write(doc, &loss);
    if (!loss.isEmpty())
        throw PlainTextLossError(path, loss);
    return bytes;
}

void write(const QTextDocument& doc, const QString& path, QIODevice& out)
{
    if (isDocxPath(path) || isOdtPath(path))
        writeToDevice(out, encode(doc, path)); // a package is made whole in memory first
    else if (!isPlainTextPath(path))
        RtfWriter::write(doc, out);
    else
        writeToDevice(out, encode(doc, path)); // the loss is known before a byte goes out
}

void save(const QTextDocument& doc, const QString& path)
{
    saveFile(path, [&](QIODevice& out) { write(doc, path, out); });
}

} // namespace DocumentFile
