/*
 * Turns painter calls into PDF operators collected in m_page, and writes that stream as an object
 * when the page ends. begin() reserves the numbers of the page tree and the shared resources,
 * pages refer to them in advance, and end() fills them in once fonts, pictures and alpha states
 * are known. Shapes and clips are mapped to device pixels by m_matrix before they are written; the
 * matrix at the top of the page turns those into points. m_written remembers what the stream last
 * set, so applyClip(), which resets it, has to run before colour, alpha or pen.
 */
#include "print/pdf/PdfEngine.h"

#include <QBitmap>
#include <QDateTime>
#include <QIODevice>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <cmath>

namespace {

// Claiming PrimitiveTransform means that QPainter passes coordinates untransformed, so the drawing
// methods have to apply m_matrix themselves.
QPaintEngine::PaintEngineFeatures features()
{
    // Gradients, pattern brushes, composition modes and perspective are
    // left to QPainter, which hands them over drawn into pictures.
    return QPaintEngine::PrimitiveTransform | QPaintEngine::PixmapTransform |
           QPaintEngine::PainterPaths | QPaintEngine::Antialiasing | QPaintEngine::AlphaBlend |
           QPaintEngine::ConstantOpacity;
}

// PDF takes colour parts from 0 to 1, so 51 becomes 0.2. Alpha is not written here; it goes
// through setAlpha().
void appendColor(QByteArray& out, const QColor& color, const char* op)
{
    const QRgb rgb = color.rgb();
    appendPdfNumber(out, qRed(rgb) / 255.0);
    out.append(' ');
    appendPdfNumber(out, qGreen(rgb) / 255.0);
    out.append(' ');
    appendPdfNumber(out, qBlue(rgb) / 255.0);
    out.append(op);
}

void appendPoint(QByteArray& out, double x, double y)
{
    appendPdfNumber(out, x);
    out.append(' ');
    appendPdfNumber(out, y);
}

// The rectangle a path of four straight sides along the axes encloses.
bool isRect(const QPainterPath& path, QRectF* rect)
{
    // A closed rectangle is a move and four lines, the last one back at the start. On any other
    // shape the result is false and *rect stays untouched.
    if (path.elementCount() != 5 || !path.elementAt(0).isMoveTo())
        return false;
    for (int i = 1; i < 5; ++i) {
        if (!path.elementAt(i).isLineTo())
            return false;
    }
    const QPainterPath::Element e[5] = {path.elementAt(0), path.elementAt(1), path.elementAt(2),
                                        path.elementAt(3), path.elementAt(4)};
    if (e[4].x != e[0].x || e[4].y != e[0].y)
        return false;
    // The first side may run horizontally or, after a quarter turn for instance, vertically. The
    // comparisons are exact, so a slightly rotated rectangle is written as an ordinary path.
    const bool across =
        e[0].y == e[1].y && e[1].x == e[2].x && e[2].y == e[3].y && e[3].x == e[0].x;
    const bool down = e[0].x == e[1].x && e[1].y == e[2].y && e[2].x == e[3].x && e[3].y == e[0].y;
    if (!across && !down)
        return false;
    *rect = QRectF(QPointF(e[0].x, e[0].y), QPointF(e[2].x, e[2].y)).normalized();
    return true;
}

// The determinant is the factor by which areas grow, so its root is a mean length factor: scaling
// by 2 and 8 gives 4, and a pure rotation gives 1.
double scaleOf(const QTransform& m)
{
    return std::sqrt(std::abs(m.determinant()));
}

} // namespace

PdfEngine::PdfEngine(QIODevice& out, QSizeF pagePoints, int dpi)
    : QPaintEngine(features()), m_objects(out), m_pagePoints(pagePoints), m_dpi(dpi)
{
}

PdfEngine::~PdfEngine() = default;

bool PdfEngine::begin(QPaintDevice*)
{
    m_objects.start();
    // Reserved before the first page because page dictionaries name both numbers, while their
    // contents are complete only in end().
    m_pagesObject = m_objects.reserve();
    m_resourcesObject = m_objects.reserve();
    startPage();
    if (!m_objects.ok())
        return false;
    setActive(true);
    return true;
}

void PdfEngine::startPage()
{
    m_page.truncate(0);
    m_written = Written{};
    // Makes the first drawing on the page open its group, since Written{} says that none is open.
    m_clipDirty = true;
    // Device pixels, y down, to points.
    const double scale = 72.0 / m_dpi;
    // At 600 dpi the scale is 0.12. On a page 842 points high, device y 0 lands at 842, the top in
    // PDF, and y 100 at 830.
    appendPdfNumber(m_page, scale);
    m_page.append(" 0 0 ");
    appendPdfNumber(m_page, -scale);
    m_page.append(" 0 ");
    appendPdfNumber(m_page, m_pagePoints.height());
    m_page.append(" cm\n");
    m_pageOpen = true;
}

void PdfEngine::finishPage()
{
    // Without an open page there is nothing to write, so a repeated call adds no second page
    // object.
    if (!m_pageOpen)
        return;
    m_pageOpen = false;
    // Closes the group applyClip() opened; a page's q and Q operators have to balance. A page on
    // which nothing was drawn has no group.
    if (m_written.inClip)
        m_page.append("Q\n");
    const int contents = m_objects.reserve();
    m_objects.writeStream(contents, QByteArray(), m_page, PdfObjects::pageLevel);
    // The next page's stream grows in the same room.
    m_page.truncate(0);
    const int page = m_objects.reserve();
    QByteArray dict("<</Type/Page/Parent ");
    appendPdfInt(dict, m_pagesObject);
    dict.append(" 0 R/MediaBox[0 0 ");
    appendPoint(dict, m_pagePoints.width(), m_pagePoints.height());
    dict.append("]/Resources ");
    appendPdfInt(dict, m_resourcesObject);
    dict.append(" 0 R/Contents ");
    appendPdfInt(dict, contents);
    dict.append(" 0 R>>");
    m_objects.write(page, dict);
    m_pageObjects.push_back(page);
}

bool PdfEngine::newPage()
{
    finishPage();
    startPage();
    return m_objects.ok();
}

// The order matters: drawing text marks the glyphs a font needs, so the fonts are written only
// after the last page is finished. The resources follow, then the page tree, and finish() comes
// last, with the catalog and the information dictionary it is given.
bool PdfEngine::end()
{
    finishPage();
    m_fonts.write(m_objects);

    QByteArray resources("<</ProcSet[/PDF/Text/ImageB/ImageC]/Font<<");
    resources.append(m_fonts.resources());
    resources.append(">>/XObject<<");
    // Names count from 1 while the index counts from 0, matching the number imageObject()
    // returned: m_imageOrder[0] is /I1.
    for (size_t i = 0; i < m_imageOrder.size(); ++i) {
        resources.append("/I");
        appendPdfInt(resources, qint64(i) + 1);
        resources.append(' ');
        appendPdfInt(resources, m_imageOrder[i]);
        resources.append(" 0 R");
    }
    resources.append(">>/ExtGState<<");
    // The hash maps parameters to a name, so the value is written as the key of the dictionary and
    // the key as its contents. The order of the entries does not matter, as pages look them up by
    // name.
    for (auto it = m_alphaStates.cbegin(); it != m_alphaStates.cend(); ++it) {
        resources.append('/');
        resources.append(it.value());
        resources.append("<<");
        resources.append(it.key());
        resources.append(">>");
    }
    resources.append(">>>>");
    m_objects.write(m_resourcesObject, resources);

    QByteArray pages("<</Type/Pages/Kids[");
    for (const int page : m_pageObjects) {
        appendPdfInt(pages, page);
        pages.append(" 0 R ");
    }
    pages.append("]/Count ");
    appendPdfInt(pages, qint64(m_pageObjects.size()));
    pages.append(">>");
    m_objects.write(m_pagesObject, pages);

    const int catalog = m_objects.reserve();
    QByteArray root("<</Type/Catalog/Pages ");
    appendPdfInt(root, m_pagesObject);
    root.append(" 0 R>>");
    m_objects.write(catalog, root);

    const int info = m_objects.reserve();
    QByteArray infoDict("<</Creator ");
    infoDict.append(pdfTextString(m_creator));
    infoDict.append("/Producer ");
    infoDict.append(pdfTextString(m_creator));
    // The time is taken in UTC because the date string ends in Z.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    infoDict.append("/CreationDate(D:");
    infoDict.append(now.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
    infoDict.append("Z)>>");
    m_objects.write(info, infoDict);
    m_objects.finish(catalog, info);
    setActive(false);
    // Asked after finish(), so that a failure in the last writes is reported too.
    return m_objects.ok();
}

void PdfEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    // The transform has to be taken over before the clips below, because setClip() maps the new
    // path with m_matrix. Values whose flag is not set keep what an earlier call stored.
    if (flags & DirtyTransform)
        m_matrix = state.transform();
    if (flags & DirtyPen)
        m_pen = state.pen();
    if (flags & DirtyBrush)
        m_brush = state.brush();
    if (flags & DirtyOpacity)
        m_opacity = state.opacity();
    if (flags & DirtyClipPath)
        setClip(state.clipPath(), state.clipOperation());
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        setClip(path, state.clipOperation());
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        m_clipDirty = true;
    }
}

// Clips are stored already mapped to device pixels, so a later change of the painter's transform
// does not move them. Nothing is written here; applyClip() does that at the next drawing.
void PdfEngine::setClip(const QPainterPath& path, Qt::ClipOperation op)
{
    m_clipDirty = true;
    switch (op) {
    case Qt::NoClip:
        m_clips.clear();
        m_clipEnabled = false;
        // Returns early because the end of the method switches clipping on.
        return;
    case Qt::ReplaceClip:
        m_clips.clear();
        m_clips.push_back(m_matrix.map(path));
        break;
    case Qt::IntersectClip:
        m_clips.push_back(m_matrix.map(path));
        break;
    }
    m_clipEnabled = true;
}

// PDF can only narrow a clip, not widen it. A changed clip is therefore set by leaving the current
// group with Q, which restores the state before it, and opening a new one. Without a change this
// costs nothing, so drawing methods can call it each time.
void PdfEngine::applyClip()
{
    if (!m_clipDirty)
        return;
    m_clipDirty = false;
    if (m_written.inClip) {
        // Leaving the group drops everything set inside it.
        m_page.append("Q\n");
        // Q also undid colours, pen, font and alpha in the file. If they were still remembered
        // here, the setters would skip operators the new group needs.
        m_written = Written{};
    }
    // Everything is drawn inside a group, clipped or not, so that leaving it
    // brings the page's own state back, the one Written{} stands for.
    m_page.append("q\n");
    m_written.inClip = true;
    if (!m_clipEnabled)
        return;
    // W intersects the path with the clip in force, so writing the clips one after another gives
    // their common area. The n ends the path without painting it.
    for (const QPainterPath& clip : m_clips) {
        QRectF rect;
        if (isRect(clip, &rect)) {
            appendPoint(m_page, rect.x(), rect.y());
            m_page.append(' ');
            appendPoint(m_page, rect.width(), rect.height());
            m_page.append(" re W n\n");
            continue;
        }
        // An empty clip hides everything. Skipping it would let the drawing through unclipped, so
        // a rectangle without area stands for it.
        if (clip.isEmpty()) {
            m_page.append("0 0 0 0 re W n\n");
            continue;
        }
        appendPath(clip);
        m_page.append(clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n");
    }
}

void PdfEngine::appendPath(const QPainterPath& path)
{
    const int count = path.elementCount();
    QPointF start;
    for (int i = 0; i < count; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            start = e;
            appendPoint(m_page, e.x, e.y);
            m_page.append(" m\n");
            break;
        case QPainterPath::LineToElement:
            appendPoint(m_page, e.x, e.y);
            m_page.append(" l\n");
            break;
        // A curve takes three elements, this one and two data elements: two control points and the
        // end point. The index then skips the data elements, and a curve cut short ends the
        // output.
        case QPainterPath::CurveToElement: {
            if (i + 2 >= count)
                return;
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element end = path.elementAt(i + 2);
            appendPoint(m_page, e.x, e.y);
            m_page.append(' ');
            appendPoint(m_page, c2.x, c2.y);
            m_page.append(' ');
            appendPoint(m_page, end.x, end.y);
            m_page.append(" c\n");
            i += 2;
            break;
        }
        case QPainterPath::CurveToDataElement:
            break;
        }
        // A figure that comes back to its start is closed, so that its
        // outline has a corner there and not two ends.
        const bool last = i + 1 >= count || path.elementAt(i + 1).isMoveTo();
        // QPainterPath keeps no mark for closed figures, so the end point is compared with the
        // start. After a curve, i already stands on its end point. A lone move is not closed.
        const QPainterPath::Element now = path.elementAt(i);
        if (last && now.type != QPainterPath::MoveToElement && now.x == start.x() &&
            now.y == start.y())
            m_page.append("h\n");
    }
}

void PdfEngine::setColor(std::optional<QRgb>& written, const QColor& color, const char* op)
{
    const QRgb rgb = color.rgb();
    // An empty optional equals no colour, so the first colour in a new group is written even when
    // it is black.
    if (written == rgb)
        return;
    appendColor(m_page, color, op);
    written = rgb;
}

void PdfEngine::setAlpha(double fill, double stroke)
{
    fill = std::clamp(fill, 0.0, 1.0);
    stroke = std::clamp(stroke, 0.0, 1.0);
    QByteArray name;
    // An opaque drawing needs no state as long as none is in use. After a translucent one, full
    // opacity has to be set expressly: fill 0.5 and stroke 1 become A1, and a following opaque
    // shape gets A2 for 1 and 1.
    if (fill < 1 || stroke < 1 || !m_written.alpha.isEmpty()) {
        QByteArray key("/ca ");
        appendPdfNumber(key, fill);
        key.append("/CA ");
        appendPdfNumber(key, stroke);
        auto it = m_alphaStates.find(key);
        if (it == m_alphaStates.end())
            it = m_alphaStates.insert(key, "A" + QByteArray::number(m_alphaStates.size() + 1));
        name = it.value();
    }
    if (name == m_written.alpha)
        return;
    m_page.append('/');
    m_page.append(name);
    m_page.append(" gs\n");
    m_written.alpha = name;
}

void PdfEngine::setStroke(const QPen& pen)
{
    // Widths and dashes are drawn in device pixels: a cosmetic pen's as
    // they are, any other's scaled with the painter.
    const double scale = pen.isCosmetic() ? 1.0 : scaleOf(m_matrix);
    const double width = pen.widthF() * scale;
    // The settings are built as one string and compared as a whole, so an unchanged pen writes
    // nothing. drawTextAsText() clears strokeStyle after writing a line width of its own, which
    // makes the next stroke write them again.
    QByteArray style;
    appendPdfNumber(style, width);
    style.append(" w ");
    style.append(pen.capStyle() == Qt::RoundCap    ? "1 J "
                 : pen.capStyle() == Qt::SquareCap ? "2 J "
                                                   : "0 J ");
    style.append(pen.joinStyle() == Qt::RoundJoin   ? "1 j"
                 : pen.joinStyle() == Qt::BevelJoin ? "2 j"
                                                    : "0 j");
    if (pen.joinStyle() == Qt::MiterJoin || pen.joinStyle() == Qt::SvgMiterJoin) {
        style.append(' ');
        // PDF does not accept a miter limit below 1.
        appendPdfNumber(style, std::max(1.0, pen.miterLimit()));
        style.append(" M");
    }
    style.append(" [");
    if (pen.style() != Qt::SolidLine) {
        // Qt gives dashes in units of the pen's width and PDF in lengths: at width 4, a dash of 3
        // and a gap of 2 become 12 and 8. At width 0 the unit is 1, or the dashes would all
        // vanish.
        const double unit = width > 0 ? width : 1.0;
        const QList<qreal> dashes = pen.dashPattern();
        for (const qreal d : dashes) {
            appendPdfNumber(style, d * unit);
            style.append(' ');
        }
        style.append("] ");
        appendPdfNumber(style, pen.dashOffset() * unit);
    } else {
        style.append("] 0");
    }
    style.append(" d\n");
    if (style == m_written.strokeStyle)
        return;
    m_page.append(style);
    m_written.strokeStyle = style;
}

// Expects the path in device pixels. Clip, alpha, colours and pen are written before the path,
// since PDF allows no such operators between building a path and painting it.
void PdfEngine::fillAndStroke(const QPainterPath& path, bool fill, bool stroke)
{
    if (path.isEmpty() || (!fill && !stroke))
        return;
    applyClip();
    // The picture takes the place of the fill only; an outline is still drawn afterwards, on top
    // of it.
    if (fill && m_brush.style() != Qt::SolidPattern) {
        fillByPicture(path, m_brush);
        fill = false;
        if (!stroke)
            return;
    }
    // A part that is not painted counts as opaque, so it does not call for an alpha state.
    // Otherwise the colour's alpha and the painter's opacity multiply: 0.5 and 0.5 give 0.25.
    const double fillAlpha = fill ? m_brush.color().alphaF() * m_opacity : 1.0;
    const double strokeAlpha = stroke ? m_pen.color().alphaF() * m_opacity : 1.0;
    setAlpha(fillAlpha, strokeAlpha);
    if (fill)
        setFillColor(m_brush.color());
    if (stroke) {
        setStrokeColor(m_pen.color());
        setStroke(m_pen);
    }
    QRectF rect;
    if (isRect(path, &rect)) {
        appendPoint(m_page, rect.x(), rect.y());
        m_page.append(' ');
        appendPoint(m_page, rect.width(), rect.height());
        m_page.append(" re\n");
    } else {
        appendPath(path);
    }
    const bool evenOdd = path.fillRule() == Qt::OddEvenFill;
    if (fill && stroke)
        m_page.append(evenOdd ? "B*\n" : "B\n");
    else if (fill)
        m_page.append(evenOdd ? "f*\n" : "f\n");
    else
        m_page.append("S\n");
}

void PdfEngine::fillByPicture(const QPainterPath& path, const QBrush& brush)
{
    // A brush PDF is not given here is drawn into a picture of the area at
    // twice the device's resolution; the picture is then drawn in its place.
    const QRectF page(0, 0, m_pagePoints.width() * m_dpi / 72.0,
                      m_pagePoints.height() * m_dpi / 72.0);
    // Cutting the area to the page keeps the picture's size bounded however far the shape reaches.
    // Rounding outward keeps pixels that are only partly covered.
    const QRect area = path.boundingRect().intersected(page).toAlignedRect();
    if (area.isEmpty())
        return;
    constexpr int factor = 2;
    QImage picture(area.size() * factor, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(factor, factor);
        // Together with the scale, this puts the area's top left corner at the picture's origin:
        // for an area starting at (100, 40), device point (110, 45) falls on picture pixel (20,
        // 10).
        p.translate(-area.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrushOrigin(m_matrix.map(QPointF(0, 0)));
        QBrush deviceBrush = brush;
        // The path is already in device pixels but the brush is not, so it gets the painter's
        // matrix. The translation is left out because the brush origin carries it.
        deviceBrush.setTransform(brush.transform() * QTransform(m_matrix.m11(), m_matrix.m12(),
                                                                m_matrix.m21(), m_matrix.m22(), 0,
                                                                0));
        p.setBrush(deviceBrush);
        p.setOpacity(m_opacity);
        p.drawPath(path);
    }
    const QTransform saved = m_matrix;
    // The area is in device pixels and the opacity is already in the picture, so neither may be
    // applied again: 0.5 would turn into 0.25. Both are restored because the caller may go on to
    // draw the outline with them.
    m_matrix = QTransform();
    const double opacity = m_opacity;
    m_opacity = 1;
    drawImage(QRectF(area), picture, QRectF(picture.rect()), Qt::AutoColor);
    m_opacity = opacity;
    m_matrix = saved;
}

void PdfEngine::drawPath(const QPainterPath& path)
{
    fillAndStroke(m_matrix.map(path), m_brush.style() != Qt::NoBrush, m_pen.style() != Qt::NoPen);
}

void PdfEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (count < 2)
        return;
    QPainterPath path;
    path.setFillRule(mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
    path.moveTo(points[0]);
    for (int i = 1; i < count; ++i)
        path.lineTo(points[i]);
    if (mode != PolylineMode)
        path.closeSubpath();
    // A polyline is neither closed nor filled, whatever the brush.
    fillAndStroke(m_matrix.map(path), mode != PolylineMode && m_brush.style() != Qt::NoBrush,
                  m_pen.style() != Qt::NoPen);
}

void PdfEngine::drawRects(const QRectF* rects, int count)
{
    for (int i = 0; i < count; ++i) {
        // A path of its own for each rectangle paints overlapping translucent ones one over the
        // other. drawPath() also copes with rotation, where a rectangle no longer lies along the
        // axes.
        QPainterPath path;
        path.addRect(rects[i]);
        drawPath(path);
    }
}

void PdfEngine::appendMatrix(const QTransform& m)
{
    // Only the affine part is written, in the order PDF's cm and Tm take it; perspective is not
    // among the features claimed.
    const double values[6] = {m.m11(), m.m12(), m.m21(), m.m22(), m.dx(), m.dy()};
    for (int i = 0; i < 6; ++i) {
        if (i > 0)
            m_page.append(' ');
        appendPdfNumber(m_page, values[i]);
    }
}

void PdfEngine::drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source)
{
    if (pixmap.depth() == 1) {
        // A bitmap paints its set pixels in the pen's colour and leaves the
        // rest as it is.
        QImage mask = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        // Taken with its alpha, so a translucent pen gives translucent pixels.
        const QRgb ink = m_pen.color().rgba();
        for (int y = 0; y < mask.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
            for (int x = 0; x < mask.width(); ++x)
                line[x] = qGray(line[x]) < 128 ? ink : qRgba(0, 0, 0, 0);
        }
        drawImage(rect, mask, source, Qt::AutoColor);
        return;
    }
    // The same pixmap drawn again is the same picture in the file.
    placeImage(rect, pixmap.toImage(), source, pixmap.cacheKey(), m_pixmaps);
}

void PdfEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                          Qt::ImageConversionFlags)
{
    placeImage(rect, image, source, image.cacheKey(), m_images);
}

// Pixmaps and images keep separate tables, so a key of one kind cannot be mistaken for one of the
// other. The picture object goes straight to the file while the page's stream is still growing in
// m_page.
void PdfEngine::placeImage(const QRectF& rect, const QImage& image, const QRectF& source,
                           qint64 key, QHash<qint64, int>& written)
{
    if (image.isNull() || rect.isEmpty())
        return;
    const QRect whole = image.rect();
    const QRect part = source.toAlignedRect().intersected(whole);
    if (part.isEmpty())
        return;
    int object = 0;
    // Only whole pictures are remembered. A cut-out would share the key of its source, and a later
    // drawing of the whole would then show the cut-out.
    if (part == whole) {
        auto it = written.find(key);
        object = it != written.end() ? it.value() : imageObject(image);
        if (it == written.end())
            written.insert(key, object);
    } else {
        object = imageObject(image.copy(part));
    }
    // Clip and alpha are set outside the q and Q below, so that m_written still matches the file
    // after the picture.
    applyClip();
    setAlpha(m_opacity, m_opacity);
    // The image's unit square, bottom row first, onto the rectangle.
    const QTransform place(rect.width(), 0, 0, -rect.height(), rect.x(), rect.y() + rect.height());
    m_page.append("q ");
    // For a rectangle at (10, 20) of 100 by 50, the unit square's corner (0, 0) goes to (10, 70)
    // and (1, 1) to (110, 20). PDF's picture has its bottom at 0, while device y runs down.
    appendMatrix(place * m_matrix);
    m_page.append(" cm /I");
    appendPdfInt(m_page, object);
    m_page.append(" Do Q\n");
}

// Returns the number of the picture's /I name, not its object number.
int PdfEngine::imageObject(const QImage& source)
{
    const bool alpha = source.hasAlphaChannel();
    // Both formats hold 32 bits a pixel, so lines can be read as QRgb. ARGB32 is not
    // premultiplied: PDF applies the soft mask to plain colours.
    const QImage image =
        source.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int width = image.width();
    const int height = image.height();
    bool gray = true;
    bool translucent = false;
    // Stops early once the picture is known to be both coloured and translucent, as further pixels
    // change neither answer.
    for (int y = 0; y < height && (gray || !translucent); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                gray = false;
            if (alpha && qAlpha(c) != 255)
                translucent = true;
        }
    }
    QByteArray pixels;
    // Widened before multiplying, because the product can exceed an int: 30000 by 30000 pixels at
    // 3 bytes are 2.7 billion.
    pixels.reserve(qsizetype(width) * height * (gray ? 1 : 3));
    QByteArray mask;
    if (translucent)
        mask.reserve(qsizetype(width) * height);
    for (int y = 0; y < height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const QRgb c = line[x];
            if (gray) {
                pixels.append(char(qRed(c)));
            } else {
                const char rgb[3] = {char(qRed(c)), char(qGreen(c)), char(qBlue(c))};
                pixels.append(rgb, 3);
            }
            if (translucent)
                mask.append(char(qAlpha(c)));
        }
    }
    const auto header = [&](const char* space) {
        QByteArray dict("/Type/XObject/Subtype/Image/Width ");
        appendPdfInt(dict, width);
        dict.append("/Height ");
        appendPdfInt(dict, height);
        dict.append("/ColorSpace/");
        dict.append(space);
        dict.append("/BitsPerComponent 8");
        return dict;
    };
    // Alpha goes into a grey picture of the same size, which the main one names as its soft mask.
    // It is written first, and 0 stands for no mask.
    int maskObject = 0;
    if (translucent) {
        maskObject = m_objects.reserve();
        m_objects.writeStream(maskObject, header("DeviceGray"), mask);
    }
    const int object = m_objects.reserve();
    QByteArray dict = header(gray ? "DeviceGray" : "DeviceRGB");
    if (maskObject) {
        dict.append("/SMask ");
        appendPdfInt(dict, maskObject);
        dict.append(" 0 R");
    }
    m_objects.writeStream(object, dict, pixels);
    m_imageOrder.push_back(object);
    return int(m_imageOrder.size());
}

void PdfEngine::drawTextItem(const QPointF& p, const QTextItem& textItem)
{
    // False also covers empty text, right-to-left runs and stretched fonts.
    if (drawTextAsText(p, textItem))
        return;
    // Text that needs shaping, or a font that cannot be embedded: drawn as
    // the outlines of its glyphs.
    QPaintEngine::drawTextItem(p, textItem);
}
