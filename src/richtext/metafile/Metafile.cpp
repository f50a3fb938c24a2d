/*
 * Recognises WMF and EMF data, works out its size in pixels and paints it into a transparent
 * image. The sizing and painting entry points both run detectKind on the bytes, so the kind a
 * caller passes is overwritten by what the data shows. A header is then read, its extent becomes
 * pixels, capped gives the final size, and render lets a player drive a GdiCanvas on the image. A
 * WMF that carries an EMF is painted from that if it yields an image.
 */
#include "richtext/metafile/Metafile.h"

#include "richtext/metafile/EmfPlayer.h"
#include "richtext/metafile/GdiCanvas.h"
#include "richtext/metafile/WmfPlayer.h"

#include <cmath>

namespace Metafile {
namespace {

using detail::ByteReader;

// Must agree with the dots per metre set in blankImage: 3780 per metre is 96 per inch.
constexpr qreal kScreenDpi = 96.0;

// Shrinks to maxImageSide in proportion and never enlarges. A side of at least one pixel remains:
// at four times the limit by 1, the scale is 0.25 and the height, rounded to 0, is raised to 1.
// Unusable sizes give an empty QSize, which render tests for.
QSize capped(QSizeF size)
{
    // NaN passes a "<= 0" test, hence the separate finiteness check before lround.
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.width() <= 0 ||
        size.height() <= 0)
        return QSize();
    const qreal scale = std::min(1.0, maxImageSide / std::max(size.width(), size.height()));
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

// The bounds of what a windowless WMF draws, found by a dry run.
QRectF measureWmf(const ByteReader& data, const detail::WmfHeader& header)
{
    // With no log, the dry run doesn't count unsupported records that the real run will meet
    // again.
    detail::GdiCanvas canvas(nullptr, detail::GdiCanvas::Mapping::WindowToImage, nullptr);
    detail::playWmf(data, header, canvas);
    return canvas.measuredBounds();
}

QSizeF wmfNaturalSize(const ByteReader& data, const detail::WmfHeader& header)
{
    if (header.placeable && header.bounds.isValid()) {
        // For example, 2880 units at 1440 per inch are two inches, so 192 pixels.
        const qreal perInch = header.unitsPerInch > 0 ? header.unitsPerInch : 1440;
        return header.bounds.size() * (kScreenDpi / perInch);
    }
    // Nothing says how large a logical unit is: take it as a pixel.
    if (header.hasWindowExt)
        return QSizeF(std::abs(header.firstWindowExt.width()),
                      std::abs(header.firstWindowExt.height()));
    return measureWmf(data, header).size();
}

QRectF emfFrame(const detail::EmfHeader& header)
{
    QRectF frame = header.frame.normalized();
    if (frame.width() > 0 && frame.height() > 0)
        return frame;
    // No frame: the bounds in device pixels, turned into 0.01 mm.
    if (header.devicePixels.isEmpty() || header.deviceMillimeters.isEmpty())
        return QRectF();
    const QRectF b = header.bounds.normalized();
    const qreal kx = 100.0 * header.deviceMillimeters.width() / header.devicePixels.width();
    const qreal ky = 100.0 * header.deviceMillimeters.height() / header.devicePixels.height();
    // Bounds include their last pixel, hence the + 1: with 1000 pixels over 250 mm, kx is 25, and
    // pixels 0 to 99 give 100 * 25 = 2500, or 25 mm.
    return QRectF(b.x() * kx, b.y() * ky, (b.width() + 1) * kx, (b.height() + 1) * ky);
}

QSizeF emfNaturalSize(const detail::EmfHeader& header)
{
    const QRectF frame = emfFrame(header);
    return frame.size() * (kScreenDpi / 2540.0);
}

QImage blankImage(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // A new QImage has uninitialised pixels.
    image.fill(Qt::transparent);
    // 96 dpi, so that font point sizes turn into the pixel sizes asked for.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

} // namespace

// Leaves *kind untouched when it returns false.
bool detectKind(const QByteArray& data, Kind* kind)
{
    const ByteReader r(data.constData(), data.size());
    if (r.u32(0) == 0x9AC6CDD7u) {
        *kind = Kind::Wmf;
        return true;
    }
    if (r.u32(0) == 1 && r.u32(40) == 0x464D4520u) {
        *kind = Kind::Emf;
        return true;
    }
    const quint16 type = r.u16(0);
    if ((type == 1 || type == 2) && r.u16(2) == 9 && (r.u16(4) == 0x0300 || r.u16(4) == 0x0100)) {
        *kind = Kind::Wmf;
        return true;
    }
    return false;
}

QSize naturalSize(const QByteArray& data, Kind kind)
{
    if (!detectKind(data, &kind))
        return QSize();
    const ByteReader r(data.constData(), data.size());
    if (kind == Kind::Wmf) {
        detail::WmfHeader header;
        if (!detail::readWmfHeader(r, &header))
            return QSize();
        return capped(wmfNaturalSize(r, header));
    }
    detail::EmfHeader header;
    if (!detail::readEmfHeader(r, &header))
        return QSize();
    return capped(emfNaturalSize(header));
}

QImage render(const QByteArray& data, Kind kind, QSize sizePx, const QRectF& logicalBounds,
              RenderLog* log)
{
    RenderLog local;
    RenderLog* out = log ? log : &local;
    *out = RenderLog();
    if (!detectKind(data, &kind))
        return QImage();
    const ByteReader r(data.constData(), data.size());

    if (kind == Kind::Wmf) {
        detail::WmfHeader header;
        if (!detail::readWmfHeader(r, &header))
            return QImage();
        const QByteArray emf = detail::embeddedEmf(r, header);
        Kind inner = Kind::Wmf;
        // Only a real EMF: a WMF nested in itself must not recurse.
        if (detectKind(emf, &inner) && inner == Kind::Emf) {
            // The size comes from the outer WMF; if it is empty, the inner call falls back to the
            // EMF's own size.
            const QSize size =
                sizePx.isEmpty() ? capped(wmfNaturalSize(r, header)) : capped(sizePx);
            QImage image = render(emf, Kind::Emf, size, QRectF(), out);
            if (!image.isNull())
                return image;
        }
        // Stays null if the header has a window extent but no placeable bounds.
        QRectF window;
        if (header.placeable && header.bounds.isValid())
            window = header.bounds;
        else if (!header.hasWindowExt)
            window = logicalBounds.isValid() ? logicalBounds : measureWmf(r, header);
        const QSize size = sizePx.isEmpty() ? capped(wmfNaturalSize(r, header)) : capped(sizePx);
        if (size.isEmpty() || (!header.hasWindowExt && !window.isValid()))
            return QImage();
        QImage image = blankImage(size);
        if (image.isNull())
            return image;
        {
            // The inner scope destroys the canvas, and its painter with it, before the image is
            // returned.
            detail::GdiCanvas canvas(&image, detail::GdiCanvas::Mapping::WindowToImage, out);
            canvas.setInitialWindow(window);
            out->records = detail::playWmf(r, header, canvas);
        }
        return out->records > 0 ? image : QImage();
    }

    detail::EmfHeader header;
    if (!detail::readEmfHeader(r, &header))
        return QImage();
    const QRectF frame = emfFrame(header);
    const QSize size = sizePx.isEmpty() ? capped(emfNaturalSize(header)) : capped(sizePx);
    // A given sizePx says nothing about the frame, which can still be empty.
    if (size.isEmpty() || !frame.isValid())
        return QImage();
    QImage image = blankImage(size);
    if (image.isNull())
        return image;
    {
        detail::GdiCanvas canvas(&image, detail::GdiCanvas::Mapping::DeviceToImage, out);
        canvas.setReferenceDevice(header.devicePixels, header.deviceMillimeters, frame);
        out->records = detail::playEmf(r, header, canvas);
    }
    // An EMF opens with a header record that draws nothing, so one record isn't enough.
    return out->records > 1 ? image : QImage();
}

} // namespace Metafile
