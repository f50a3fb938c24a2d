/*
 * Turns the pictures of an RTF file into image resources of a QTextDocument and gives the
 * QTextImageFormats that show them. makeFormat() decodes raster pictures first, since their own
 * size may decide the displayed size, but works out a metafile's displayed size first and renders
 * to suit it. Results, failures included, are kept in m_decoded under a key made from the content,
 * so a repeated picture costs no second decoding. Registered pictures draw on a shared pixel
 * budget; what cannot be decoded or no longer fits is shown by the common placeholder at the size
 * the picture would have had.
 */
#include "richtext/rtf/RtfPicture.h"

#include "richtext/PngCheck.h"
#include "richtext/metafile/Metafile.h"
#include "richtext/pict/Pict.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QTextDocument>
#include <QUrl>
#include <QtEndian>

using RichText::PictureKind;

namespace {

bool isMetafile(PictureKind kind)
{
    return kind == PictureKind::Wmf || kind == PictureKind::Emf;
}

// A DIB is a BMP file without its 14-byte file header; Qt reads it once the
// header is put back, which needs the offset of the pixel bits.
QImage decodeDib(const QByteArray& dib)
{
    // Sixteen bytes cover the fields read for the 12-byte header and the bit count of the longer
    // ones.
    if (dib.size() < 16)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(dib.constData());
    const quint32 headerSize = qFromLittleEndian<quint32>(p);
    // The header must lie within the data; this also keeps the reads up to offset 36 in bounds
    // once headerSize is known to be at least 40.
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    // Bytes of palette and of bit masks that lie between the header and the pixels; both count
    // towards the pixel offset.
    quint32 colours = 0;
    quint32 masks = 0;
    if (headerSize == 12) {
        const quint16 bits = qFromLittleEndian<quint16>(p + 10);
        // The old 12-byte header has palette entries of three bytes: 8 bits per pixel gives 256 *
        // 3 = 768.
        colours = bits <= 8 ? (1u << bits) * 3 : 0;
    } else if (headerSize >= 40) {
        const quint16 bits = qFromLittleEndian<quint16>(p + 14);
        const quint32 compression = qFromLittleEndian<quint32>(p + 16);
        quint32 used = qFromLittleEndian<quint32>(p + 32);
        // A count of zero means a full palette: 4 bits per pixel gives 16 entries, or 64 bytes at
        // four bytes each.
        if (used == 0 && bits <= 8)
            used = 1u << bits;
        colours = qMin<quint32>(used, 256) * 4;
        // Only behind a 40-byte header do the masks stand on their own, three or four of four
        // bytes each; longer headers contain them.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            masks = compression == 3 ? 12 : 16;
    } else {
        return {};
    }
    QByteArray file;
    file.reserve(14 + dib.size());
    file.append("BM", 2);
    uchar header[12];
    qToLittleEndian<quint32>(quint32(14 + dib.size()), header);
    qToLittleEndian<quint32>(0, header + 4);
    // The offset of the pixels from the start of the file. With a 40-byte header, 8 bits per pixel
    // and a full palette it is 14 + 40 + 0 + 1024 = 1078.
    qToLittleEndian<quint32>(14 + headerSize + masks + colours, header + 8);
    file.append(reinterpret_cast<const char*>(header), 12);
    file.append(dib);
    return QImage::fromData(file, "BMP");
}

// \wbitmap: the raw bits of a device-dependent bitmap, rows padded to widthBytes.
QImage decodeDdb(const RtfPicture& picture)
{
    const int width = picture.picw;
    const int height = picture.pich;
    const int bpp = picture.bitsPerPixel;
    // Other depths would need a palette, which these bits come without.
    if (width <= 0 || height <= 0 || width > RtfPictureMaker::maxImageSide ||
        height > RtfPictureMaker::maxImageSide || (bpp != 1 && bpp != 24 && bpp != 32))
        return {};
    // Without a given row length, rows are padded to 16 bits: 10 pixels at 1 bit take 2 bytes, 3
    // pixels at 24 bits take 10.
    const int rowBytes =
        picture.widthBytes > 0 ? picture.widthBytes : ((width * bpp + 15) / 16) * 2;
    // The data must hold all rows and each row all its pixels, which keeps the loops below inside
    // the buffer. The products are taken in 64 bits so that they cannot overflow.
    if (qint64(rowBytes) * height > picture.data.size() ||
        qint64(rowBytes) * 8 < qint64(width) * bpp)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    const auto* bits = reinterpret_cast<const uchar*>(picture.data.constData());
    for (int y = 0; y < height; ++y) {
        const uchar* row = bits + qsizetype(y) * rowBytes;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // The highest bit is the leftmost pixel: x = 10 tests 0x20 in the row's second byte. A
            // set bit is white.
            if (bpp == 1)
                out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            else {
                // Pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is
                // ignored.
                const uchar* px = row + x * (bpp / 8);
                out[x] = qRgb(px[2], px[1], px[0]);
            }
        }
    }
    return image;
}

// Reads any format Qt has a reader for, recognised by its content; a null image means failure.
QImage decodeRaster(const QByteArray& data)
{
    // A damaged PNG is found before libpng would complain about it on stderr.
    if (PngCheck::hasSignature(data) && !PngCheck::isWhole(data))
        return QImage();
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    // A header that claims a huge picture is read scaled down rather than
    // allocating it whole.
    if (size.isValid() && (size.width() > RtfPictureMaker::maxImageSide ||
                           size.height() > RtfPictureMaker::maxImageSide))
        reader.setScaledSize(size.scaled(RtfPictureMaker::maxImageSide,
                                         RtfPictureMaker::maxImageSide, Qt::KeepAspectRatio));
    return reader.read();
}

// One small image serves every placeholder; the format gives the size.
QImage placeholderImage()
{
    const QSize size(64, 64);
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xee, 0xee, 0xee));
    QPainter painter(&image);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    // The one-pixel pen draws a rectangle one pixel larger than its size, hence the -1 to keep the
    // right and bottom edges in the image.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return image;
}

double clampSide(double pixels)
{
    return qBound(1.0, pixels, double(RtfPictureMaker::maxDisplaySide));
}

} // namespace

// Registers the image under a name hashed from key and returns that name; an empty name means the
// budget did not allow it and nothing was registered. Images that differ need different keys,
// which is why a metafile's key includes its rendered size.
QString RtfPictureMaker::addImage(const QImage& image, const QByteArray& key)
{
    // The document keeps every image it shows; a file full of large pictures
    // gets placeholders once the budget is spent.
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > m_pixelBudget)
        return QString();
    // The budget is charged per registration and never refunded. A picture too large for the rest
    // leaves it untouched, so a smaller one may still fit later.
    m_pixelBudget -= pixels;
    const QString name =
        QLatin1String(RichText::pictureScheme) +
        QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    return name;
}

// An empty name in the result means no image. naturalSize may be set even then, when only the
// budget was lacking, and makeFormat() gives the placeholder that size.
RtfPictureMaker::Decoded RtfPictureMaker::decode(const RtfPicture& picture)
{
    Decoded result;
    QImage image;
    switch (picture.kind) {
    case PictureKind::Dib:
        image = decodeDib(picture.data);
        break;
    case PictureKind::Bitmap:
        image = decodeDdb(picture);
        break;
    case PictureKind::Wmf:
    case PictureKind::Emf:
        // Metafiles are rendered in makeFormat(), once the displayed size is known.
        break;
    default:
        image = decodeRaster(picture.data);
        // \macpict arrives as an unknown kind: a QuickDraw picture, drawn at
        // twice the size it is shown at so that it stays sharp.
        if (image.isNull() && picture.kind == PictureKind::Unknown) {
            result.naturalSize = Pict::naturalSize(picture.data);
            const QSize shown = picture.goalw > 0 && picture.goalh > 0
                                    ? QSize(qRound(picture.goalw / RichText::twipsPerPixel),
                                            qRound(picture.goalh / RichText::twipsPerPixel))
                                    : result.naturalSize;
            if (result.naturalSize.isValid() && !shown.isEmpty())
                image = Pict::render(picture.data, shown * 2);
            // With no drawing, the size is dropped too, so that makeFormat() falls back on the
            // sizes the file gives.
            if (image.isNull())
                result.naturalSize = QSize();
        }
        break;
    }
    if (!image.isNull()) {
        // A QuickDraw picture already has its size here; taking the image's would show it at the
        // doubled size it was rendered at.
        if (result.naturalSize.isEmpty())
            result.naturalSize = image.size();
        result.name = addImage(image, picture.data);
    }
    return result;
}

QTextImageFormat RtfPictureMaker::makeFormat(const RtfPicture& picture)
{
    const bool metafile = isMetafile(picture.kind);
    Decoded decoded;
    if (!metafile) {
        // The kind is part of the key because it decides how the same bytes are read.
        const QByteArray key = QByteArray::number(int(picture.kind)) + ':' +
                               QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1);
        auto it = m_decoded.constFind(key);
        if (it == m_decoded.constEnd())
            it = m_decoded.insert(key, decode(picture));
        decoded = *it;
    }

    // The displayed size: the goal size when the file gives one, else the
    // picture's own size; then the scale.
    double width = 0;
    double height = 0;
    if (picture.goalw > 0 && picture.goalh > 0) {
        width = picture.goalw / RichText::twipsPerPixel;
        height = picture.goalh / RichText::twipsPerPixel;
    } else if (metafile && picture.picw > 0 && picture.pich > 0) {
        // Metafile extents are in hundredths of a millimetre.
        width = picture.picw * 96.0 / 2540.0;
        height = picture.pich * 96.0 / 2540.0;
    } else if (metafile) {
        const QSize natural = Metafile::naturalSize(picture.data, picture.kind == PictureKind::Wmf
                                                                      ? Metafile::Kind::Wmf
                                                                      : Metafile::Kind::Emf);
        width = natural.isValid() ? natural.width() : 32;
        height = natural.isValid() ? natural.height() : 32;
    } else if (!decoded.naturalSize.isEmpty()) {
        width = decoded.naturalSize.width();
        height = decoded.naturalSize.height();
    } else if (picture.picw > 0 && picture.pich > 0) {
        // Reached only when a raster picture gave no size of its own; picw and pich count as
        // pixels here.
        width = picture.picw;
        height = picture.pich;
    } else {
        width = height = 32;
    }
    // The scale is a percentage held between 1 and 10000: a width of 200 at 50 becomes 100, and a
    // scale of 0 counts as 1. The result is clamped last, so no scale can push it past the display
    // limits.
    width = clampSide(width * qBound(1, picture.scalex, 10000) / 100.0);
    height = clampSide(height * qBound(1, picture.scaley, 10000) / 100.0);

    if (metafile) {
        // Rendered at twice the displayed size, so 100 x 50 is drawn as 200 x 100. Each side is
        // limited separately, which may change the proportions of the bitmap but not those of the
        // displayed size.
        const QSize renderSize = QSizeF(width * 2, height * 2)
                                     .toSize()
                                     .boundedTo(QSize(maxImageSide, maxImageSide))
                                     .expandedTo(QSize(1, 1));
        const QByteArray key = QByteArray::number(int(picture.kind)) + ':' +
                               QByteArray::number(renderSize.width()) + 'x' +
                               QByteArray::number(renderSize.height()) + ':' +
                               QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1);
        auto it = m_decoded.constFind(key);
        // Checked ahead of rendering, to spare the work for an image addImage() would refuse. The
        // empty entry makes the lookup below succeed, and this picture at this size stays a
        // placeholder.
        if (it == m_decoded.constEnd() &&
            qint64(renderSize.width()) * renderSize.height() > m_pixelBudget)
            it = m_decoded.insert(key, Decoded{});
        if (it == m_decoded.constEnd()) {
            Decoded rendered;
            const QImage image = Metafile::render(
                picture.data,
                picture.kind == PictureKind::Wmf ? Metafile::Kind::Wmf : Metafile::Kind::Emf,
                renderSize);
            if (!image.isNull()) {
                rendered.naturalSize = image.size();
                rendered.name = addImage(image, key);
            }
            // Stored even when rendering failed, so that it is not tried again.
            it = m_decoded.insert(key, rendered);
        }
        decoded = *it;
    }

    QTextImageFormat format;
    if (decoded.name.isEmpty()) {
        // Only the name is taken from this format; the width and height set below are the exact
        // ones, not those rounded to twips and back.
        const QTextImageFormat stand = makePlaceholder(qRound(width * RichText::twipsPerPixel),
                                                       qRound(height * RichText::twipsPerPixel));
        format.setName(stand.name());
        format.setProperty(RichText::PicturePlaceholder, true);
    } else {
        format.setName(decoded.name);
    }
    format.setWidth(width);
    format.setHeight(height);
    // The original bytes and kind go along even with a placeholder, so the picture's data is not
    // lost when it cannot be shown.
    format.setProperty(RichText::OriginalPictureData, picture.data);
    format.setProperty(RichText::OriginalPictureKind, int(picture.kind));
    return format;
}

// Sizes are in twips; zero or less, as for an object that states no size, gives 32 pixels.
QTextImageFormat RtfPictureMaker::makePlaceholder(int widthTwips, int heightTwips)
{
    const double width = clampSide(widthTwips > 0 ? widthTwips / RichText::twipsPerPixel : 32);
    const double height = clampSide(heightTwips > 0 ? heightTwips / RichText::twipsPerPixel : 32);
    // Cannot clash with a picture's key, which begins with a number and a colon.
    const QByteArray key = "placeholder";
    auto it = m_decoded.constFind(key);
    if (it == m_decoded.constEnd()) {
        Decoded made;
        const QImage image = placeholderImage();
        made.name = QLatin1String(RichText::pictureScheme) + QLatin1String("placeholder");
        // Registered directly rather than through addImage(), so the placeholder is available even
        // when the pixel budget is spent.
        m_doc.addResource(QTextDocument::ImageResource, QUrl(made.name), image);
        made.placeholder = true;
        it = m_decoded.insert(key, made);
    }
    QTextImageFormat format;
    format.setName(it->name);
    format.setWidth(width);
    format.setHeight(height);
    format.setProperty(RichText::PicturePlaceholder, true);
    return format;
}
