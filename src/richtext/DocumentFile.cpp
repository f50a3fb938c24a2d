#include "richtext/DocumentFile.h"
#include "base/ReadFile.h"
#include "base/SaveFile.h"

#include "base/Errors.h"
#include "richtext/DocumentInfo.h"
#include "richtext/FileSignature.h"
#include "richtext/PlainText.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RichTextTexts.h"
#include "richtext/docx/DocxReader.h"
#include "richtext/docx/DocxWriter.h"
#include "richtext/odt/OdtReader.h"
#include "richtext/odt/OdtWriter.h"
#include "richtext/package/PackageFormat.h"
#include "richtext/rtf/RtfReader.h"
#include "richtext/rtf/RtfWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QUrl>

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

Format formatForName(const QString& path)
{
    if (isDocxPath(path))
        return Format::Docx;
    if (isOdtPath(path))
        return Format::Odt;
    return isPlainTextPath(path) ? Format::PlainText : Format::Rtf;
}

QString formatName(Format format)
{
    switch (format) {
    case Format::PlainText:
        return RichTextTexts::formatPlainText;
    case Format::Rtf:
        return RichTextTexts::formatRtf;
    case Format::Docx:
        return RichTextTexts::formatDocx;
    case Format::Odt:
        return RichTextTexts::formatOdt;
    }
    return QString();
}

QString extensionFor(Format format)
{
    switch (format) {
    case Format::PlainText:
        return QStringLiteral(".txt");
    case Format::Rtf:
        break;
    case Format::Docx:
        return QStringLiteral(".docx");
    case Format::Odt:
        return QStringLiteral(".odt");
    }
    return QStringLiteral(".vop");
}

namespace {

// The format the bytes are read in; throws FormatError for a file of a
// format we do not read, before any reader has seen it.
Format formatOf(const QByteArray& bytes, const QString& path)
{
    using FileSignature::Kind;
    Kind kind = FileSignature::of(bytes);
    // An archive that does not say what it is, under a Word or OpenDocument
    // name: that reader tells what is wrong with it.
    if (kind == Kind::Zip && (isDocxPath(path) || isOdtPath(path)))
        kind = Kind::Text;
    if (const std::optional<QString> refused = FileSignature::refusal(kind, path))
        throw FormatError(kind, *refused);
    switch (kind) {
    case Kind::Docx:
        return Format::Docx;
    case Kind::Odt:
        return Format::Odt;
    case Kind::Rtf:
        // A ".txt" shows its text as it is, control words and all.
        return isPlainTextPath(path) ? Format::PlainText : Format::Rtf;
    default:
        break;
    }
    // Neither RTF nor a package: under a Word or OpenDocument name the
    // package reader says what is wrong with it, rather than the bytes
    // being shown as text that a save would write over the file.
    if (isDocxPath(path))
        return Format::Docx;
    if (isOdtPath(path))
        return Format::Odt;
    return Format::PlainText;
}

void readAs(Format format, QTextDocument& doc, const QByteArray& bytes, const QString& path)
{
    switch (format) {
    case Format::Docx:
        DocxReader::read(bytes, doc, path);
        DocumentInfo::clear(doc);
        // Saving writes into the same package; the writer tells then, from
        // these bytes, whether the document was edited.
        PackageFormat::setSource(doc, {PackageFormat::Source::Kind::Docx, bytes});
        return;
    case Format::Odt:
        OdtReader::read(bytes, doc, path);
        DocumentInfo::clear(doc);
        PackageFormat::setSource(doc, {PackageFormat::Source::Kind::Odt, bytes});
        return;
    case Format::Rtf:
        RtfReader::read(bytes, doc);
        DocumentInfo::setComment(doc, DocumentInfo::readComment(bytes));
        DocumentInfo::setKeptEntries(doc, DocumentInfo::readKeptEntries(bytes));
        return;
    case Format::PlainText:
        PlainText::read(bytes, doc);
        DocumentInfo::clear(doc);
        return;
    }
}

// A picture's image goes along with the text that shows it.
void carryImage(const QTextDocument& from, const QTextFormat& format, QTextDocument& to)
{
    if (!format.isImageFormat())
        return;
    const QUrl name(format.toImageFormat().name());
    if (name.isEmpty() || to.resource(QTextDocument::ImageResource, name).isValid())
        return;
    const QVariant image = from.resource(QTextDocument::ImageResource, name);
    if (image.isValid())
        to.addResource(QTextDocument::ImageResource, name, image);
}

} // namespace

Format load(QTextDocument& doc, const QString& path)
{
    return read(doc, ReadFile::whole(path), path);
}

Format loadFresh(QTextDocument& fresh, const QString& path)
{
    return readFresh(fresh, ReadFile::whole(path), path);
}

Format read(QTextDocument& doc, const QByteArray& bytes, const QString& path)
{
    const Format format = formatOf(bytes, path);
    if (format == Format::Rtf || format == Format::PlainText) {
        // These readers take any bytes: replacing the content cannot fail
        // half-way.
        readAs(format, doc, bytes, path);
        return format;
    }
    // A damaged package is found out only while it is read: it is read
    // into a document of its own, and only a whole one replaces doc's.
    QTextDocument loaded;
    loaded.setDefaultFont(doc.defaultFont());
    readAs(format, loaded, bytes, path);
    replaceContent(doc, loaded);
    return format;
}

Format readFresh(QTextDocument& fresh, const QByteArray& bytes, const QString& path)
{
    const Format format = formatOf(bytes, path);
    readAs(format, fresh, bytes, path);
    return format;
}

void replaceContent(QTextDocument& doc, const QTextDocument& loaded)
{
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear(); // the old pictures and kept groups go with the old text

    for (QTextBlock b = loaded.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            carryImage(loaded, it.fragment().charFormat(), doc);
    }
    RichText::setKeptPreamble(doc, RichText::keptPreamble(loaded));
    RichText::setFirstSectionWords(doc, RichText::firstSectionWords(loaded));
    PackageFormat::setSource(doc, PackageFormat::source(loaded));
    DocumentInfo::setComment(doc, DocumentInfo::comment(loaded));
    DocumentInfo::setKeptEntries(doc, DocumentInfo::keptEntries(loaded));
    doc.rootFrame()->setFrameFormat(loaded.rootFrame()->frameFormat());

    QTextCursor at(&doc);
    if (!loaded.isEmpty())
        at.insertFragment(QTextDocumentFragment(&loaded));
    // A fragment merges its first and last paragraphs into the blocks that
    // are there, which keeps those blocks' formats and lists: every
    // paragraph gets its own back. A format's object index names a list of
    // the document it is in, so lists are matched by the blocks they hold.
    QHash<const QTextList*, QTextList*> lists;
    for (QTextBlock to = doc.begin(), from = loaded.begin(); to.isValid() && from.isValid();
         to = to.next(), from = from.next()) {
        if (from.textList() && to.textList())
            lists.insert(from.textList(), to.textList());
    }
    const auto withoutList = [](QTextBlockFormat format) {
        format.clearProperty(QTextFormat::ObjectIndex);
        return format;
    };
    for (QTextBlock to = doc.begin(), from = loaded.begin(); to.isValid() && from.isValid();
         to = to.next(), from = from.next()) {
        QTextCursor block(to);
        if (withoutList(to.blockFormat()) != withoutList(from.blockFormat())) {
            QTextBlockFormat format = withoutList(from.blockFormat());
            if (to.blockFormat().hasProperty(QTextFormat::ObjectIndex))
                format.setObjectIndex(to.blockFormat().objectIndex());
            block.setBlockFormat(format);
        }
        if (to.charFormat() != from.charFormat())
            block.setBlockCharFormat(from.charFormat());
        if (from.textList() && !to.textList()) {
            if (QTextList* list = lists.value(from.textList()))
                list->add(to);
            else
                lists.insert(from.textList(), block.createList(from.textList()->format()));
        } else if (!from.textList() && to.textList()) {
            to.textList()->remove(to);
        }
    }
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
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
