/*
 * Writes one picture as a {\pict} group. It settles the size shown, then chooses between the
 * stored original bytes and a fresh PNG of the image, and finds the pixel size for \picw and
 * \pich. The words and the hex data go out only after that, so a picture with neither usable bytes
 * nor an image leaves no half-written group.
 */
#include "richtext/rtf/RtfPictureWriter.h"

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfOutput.h"
#include "richtext/rtf/RtfWriterSupport.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextFormat>
#include <QtEndian>
#include <climits>
#include <cmath>

namespace RtfPictureWriter {

using RichText::PictureKind;
using namespace RtfWriterSupport;

void write(RtfOutput& out, const QTextImageFormat& format, const QImage& image)
{
    RtfWords w{out};
    auto kind = PictureKind(format.intProperty(RichText::OriginalPictureKind));
    QByteArray data = format.property(RichText::OriginalPictureData).toByteArray();

    // The size shown: the format's, else the image's own; one side given
    // scales the other as the layout does.
    QSizeF natural = image.isNull() ? QSizeF() : QSizeF(image.size()) / image.devicePixelRatio();
    qreal width = format.width();
    qreal height = format.height();
    if (width <= 0 && height <= 0) {
        width = natural.width();
        height = natural.height();
    } else if (width <= 0) {
        // Height 50 for an image of 200 x 100 gives a width of 50 * 200 / 100 = 100. Without a
        // natural size the picture becomes a square.
        width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
    } else if (height <= 0) {
        height = natural.width() > 0 ? width * natural.height() / natural.width() : width;
    }

    // \wbitmap needs geometry the document does not keep; such pictures,
    // and those made in the editor, go out as PNG.
    const bool original =
        !data.isEmpty() &&
        (kind == PictureKind::Png || kind == PictureKind::Jpeg || kind == PictureKind::Wmf ||
         kind == PictureKind::Emf || kind == PictureKind::Dib);
    QSize pixels; // \picw/\pich of a bitmap
    if (original) {
        if (kind == PictureKind::Png || kind == PictureKind::Jpeg) {
            // The size comes from the header of the data; the picture itself need not be decoded.
            QBuffer buffer(&data);
            QImageReader reader(&buffer);
            pixels = reader.size();
        } else if (kind == PictureKind::Dib && data.size() >= 12) {
            // BITMAPINFOHEADER has 32-bit sides (the height negative for
            // top-down rows), the old BITMAPCOREHEADER 16-bit ones.
            const char* h = data.constData();
            // The header's first field is its own length. The 12 bytes required above cover the
            // last field read here, four bytes at offset 8.
            const bool core = qFromLittleEndian<quint32>(h) == 12;
            const qint64 w =
                core ? qFromLittleEndian<quint16>(h + 4) : qFromLittleEndian<qint32>(h + 4);
            const qint64 hh =
                core ? qFromLittleEndian<quint16>(h + 6) : qFromLittleEndian<qint32>(h + 8);
            // The sides are 64-bit because the smallest 32-bit value has no positive counterpart:
            // -2147483648 becomes 2147483648 here and is then cut to INT_MAX.
            pixels =
                QSize(int(qMin<qint64>(qAbs(w), INT_MAX)), int(qMin<qint64>(qAbs(hh), INT_MAX)));
        }
    } else {
        if (image.isNull())
            return;
        kind = PictureKind::Png;
        data.clear();
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    // Metafiles and fresh PNGs arrive here without a pixel size, as do bitmaps whose header gave
    // none or a zero side.
    if (!pixels.isValid() || pixels.isEmpty())
        pixels = image.isNull() ? QSize(qRound(width), qRound(height)) : image.size();
    const int goalw = twips(width);
    const int goalh = twips(height);

    w.symbol("{");
    w.word("pict");
    switch (kind) {
    case PictureKind::Jpeg:
        w.word("jpegblip");
        break;
    case PictureKind::Wmf:
        w.word("wmetafile", 8);
        break;
    case PictureKind::Emf:
        w.word("emfblip");
        break;
    case PictureKind::Dib:
        w.word("dibitmap", 0);
        break;
    // PNG is the one kind left: originals are limited to five kinds, and everything else was
    // turned into PNG above.
    default:
        w.word("pngblip");
        break;
    }
    // An inch is 1440 twips or 2540 units, so a goal of 720 twips is written as 1270.
    if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
        // Metafile extents are in hundredths of a millimetre.
        w.word("picw", int(std::lround(goalw * 2540.0 / 1440.0)));
        w.word("pich", int(std::lround(goalh * 2540.0 / 1440.0)));
    } else {
        w.word("picw", pixels.width());
        w.word("pich", pixels.height());
    }
    w.word("picwgoal", goalw);
    w.word("pichgoal", goalh);
    w.newline();
    writeHex(out, data);
    w.symbol("}");
}

} // namespace RtfPictureWriter
