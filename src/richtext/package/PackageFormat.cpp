/*
 * Helpers for keeping a document tied to its package: they recognise formula groups and picture
 * kinds, turn written lengths into pixels, and remember the package's bytes. setSource and source
 * are a pair that share two user resources of the QTextDocument, one for the kind and one for the
 * bytes. bodyAtLoad builds on them: it runs the given reader over the remembered bytes into a
 * scratch document, marks that with the same source and hands it to the given body writer.
 */
#include "richtext/package/PackageFormat.h"

#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace PackageFormat {

QByteArray formulaGroup(const QTextFormat& format)
{
    const QByteArray group = format.property(RichText::ObjectRtf).toByteArray();
    return group.startsWith("{\\mmath") ? group : QByteArray();
}

RtfPicture pictureFromFile(const QByteArray& bytes, double widthPx, double heightPx)
{
    using RichText::PictureKind;
    RtfPicture picture;
    picture.data = bytes;
    // The kind is told from the leading bytes alone, so a part with a misleading extension is
    // still recognised. The EMF mark sits at offset 40, and the two WMF headers are built with an
    // explicit length because their zero bytes would end a C string early.
    if (bytes.startsWith("\x89PNG"))
        picture.kind = PictureKind::Png;
    else if (bytes.startsWith("\xFF\xD8"))
        picture.kind = PictureKind::Jpeg;
    else if (bytes.size() > 44 && bytes.mid(40, 4) == " EMF")
        picture.kind = PictureKind::Emf;
    else if (bytes.startsWith("\xD7\xCD\xC6\x9A") ||
             bytes.startsWith(QByteArray("\x01\x00\x09\x00", 4)) ||
             bytes.startsWith(QByteArray("\x02\x00\x09\x00", 4)))
        picture.kind = PictureKind::Wmf;
    else if (bytes.startsWith("BM") && bytes.size() > 14) {
        // RTF knows a bitmap as a DIB: the file without its 14-byte header.
        picture.kind = PictureKind::Dib;
        picture.data = bytes.mid(14);
    }
    // Anything else (GIF, TIFF...) is left to Qt's image readers.
    if (widthPx > 0 && heightPx > 0) {
        // Both sizes have to be positive: with one missing, neither goal is set.
        picture.goalw = qRound(widthPx * RichText::twipsPerPixel);
        picture.goalh = qRound(heightPx * RichText::twipsPerPixel);
    }
    return picture;
}

double lengthToPixels(const QString& length)
{
    // A leading digit is optional but a trailing one is not: ".5in" matches, "5." does not and
    // gives 0. Since the pattern is anchored, "inch" is matched whole although "in" comes first in
    // the list.
    static const QRegularExpression pattern(QStringLiteral(
        "^\\s*(-?[0-9]*\\.?[0-9]+(?:[eE][-+]?[0-9]+)?)\\s*(cm|mm|in|inch|pt|pc|px)?\\s*$"));
    const QRegularExpressionMatch match = pattern.match(length);
    if (!match.hasMatch())
        return 0;
    const double value = match.captured(1).toDouble();
    const QString unit = match.captured(2);
    // A bare number counts as pixels. With a unit, "2.54cm" gives 2.54 * 96 / 2.54 = 96 and "12pt"
    // gives 12 * 96 / 72 = 16.
    double pixels = value;
    if (unit == QLatin1String("cm"))
        pixels = value * 96.0 / 2.54;
    else if (unit == QLatin1String("mm"))
        pixels = value * 96.0 / 25.4;
    else if (unit == QLatin1String("in") || unit == QLatin1String("inch"))
        pixels = value * 96.0;
    else if (unit == QLatin1String("pt"))
        pixels = value * 96.0 / 72.0;
    else if (unit == QLatin1String("pc"))
        pixels = value * 16.0;
    // Nothing real is larger than a few metres; a hostile value is bounded.
    return qBound(-100000.0, pixels, 100000.0);
}

namespace {
const QUrl sourceKind(QStringLiteral("varnoq-package:kind"));
const QUrl sourceBytes(QStringLiteral("varnoq-package:bytes"));
} // namespace

void setSource(QTextDocument& doc, const Source& source)
{
    doc.addResource(QTextDocument::UserResource, sourceKind, int(source.kind));
    doc.addResource(QTextDocument::UserResource, sourceBytes, source.bytes);
}

Source source(const QTextDocument& doc)
{
    Source source;
    source.kind = Source::Kind(doc.resource(QTextDocument::UserResource, sourceKind).toInt());
    source.bytes = doc.resource(QTextDocument::UserResource, sourceBytes).toByteArray();
    // Without bytes the kind means nothing, so a document that never had a source, or lost it,
    // reports None.
    if (source.bytes.isEmpty())
        source.kind = Source::Kind::None;
    return source;
}

QByteArray bodyAtLoad(const QTextDocument& doc, const Source& source, Reader read, BodyWriter body)
{
    QTextDocument original;
    original.setDefaultFont(doc.defaultFont());
    read(source.bytes, original, QString());
    // Set after the read, because replacing a document's content drops its resources.
    setSource(original, source);
    return body(original);
}

} // namespace PackageFormat
