/*
 * Turns GDI-style calls (objects, device-context state, mapping, shapes, bitmaps, text, clips,
 * paths) into QPainter drawing on a QImage; without an image it only gathers the bounds of what
 * would be drawn. State setters change m_dc, and drawing methods read it when called, so calls
 * must arrive in record order. Most shapes become a QPainterPath that goes either into the open
 * path or to drawPath, which maps it with transform(), charges the work budgets, applies the clip
 * and paints. Once a budget runs out the canvas stays exhausted and paints nothing more.
 */
#include "richtext/metafile/GdiCanvas.h"

#include "base/Cp1251.h"
#include "richtext/metafile/SymbolFonts.h"

#include <QFontMetricsF>
#include <QLineF>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace Metafile::detail {
namespace {

constexpr int kMaxSaveDepth = 1024;
constexpr int kMaxObjects = 65536;
// Limits only the texts kept in the log; text beyond it is still drawn and counted.
constexpr int kMaxLoggedTexts = 10000;
// Text and shapes further out than this many image sizes are never seen;
// the cap keeps huge coordinates from reaching the rasteriser.
constexpr qreal kMaxFontPixels = 4.0 * maxImageSide;

// Raster operation codes as patBlt and drawBitmap receive them. Each of the two handles the codes
// it knows by name and sends the others to its default branch, a plain paint or copy.
enum Rop : quint32 {
    Blackness = 0x00000042,
    NotSrcCopy = 0x00330008,
    SrcInvert = 0x00660046,
    SrcAnd = 0x008800C6,
    DstInvert = 0x00550009,
    PatInvert = 0x005A0049,
    DstCopy = 0x00AA0029,
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,
    PatCopy = 0x00F00021,
    Whiteness = 0x00FF0062,
};

// Gives the codec name that decodeText hands to QStringDecoder. An unlisted charset gives nullptr,
// which decodeText turns into Latin-1. Charsets 1, 2 and 204 are absent because decodeText deals
// with them before asking here.
const char* codePageName(int charset)
{
    switch (charset) {
    case 0:
        return "windows-1252";
    case 77:
        return "macintosh";
    case 128:
        return "Shift_JIS";
    case 129:
        return "windows-949";
    case 134:
        return "GBK";
    case 136:
        return "Big5";
    case 161:
        return "windows-1253";
    case 162:
        return "windows-1254";
    case 163:
        return "windows-1258";
    case 177:
        return "windows-1255";
    case 178:
        return "windows-1256";
    case 186:
        return "windows-1257";
    case 222:
        return "windows-874";
    case 238:
        return "windows-1250";
    case 255:
        return "IBM866";
    default:
        return nullptr;
    }
}

// In these charsets a character may take two bytes, so values counted per byte need not line up
// with the characters of the decoded string.
bool isMultiByte(int charset)
{
    return charset == 128 || charset == 129 || charset == 130 || charset == 134 || charset == 136;
}

// Measures how long a logical unit vector becomes in the image. Mapping the origin as well cancels
// the translation, and taking the length makes the result independent of rotation and sign: a
// scale of 0.2 turned by 90 degrees still gives 0.2.
qreal axisScale(const QTransform& t, QPointF unit)
{
    return QLineF(t.map(QPointF(0, 0)), t.map(unit)).length();
}

} // namespace

GdiCanvas::GdiCanvas(QImage* image, Mapping mapping, RenderLog* log)
    : m_image(image), m_mapping(mapping), m_log(log)
{
    // A null image selects measuring mode, in which the area is 0. The floor of 16 million below
    // equals 64 times 250000 pixels, so pictures smaller than about 500 by 500 all get the same
    // allowance.
    const qreal area = image ? qreal(image->width()) * image->height() : 0;
    // Enough to cover the picture a few dozen times over, which real files
    // never need; a hostile one stops here instead of painting for minutes.
    m_areaBudget = std::max(64.0 * area, 16.0e6);
    m_pixelBudget = 32LL * 1024 * 1024;
    m_edgeBudget = maxEdgeWork;
}

// The painter works on the caller's image, so that image has to outlive the canvas. Ending the
// painter here finishes the drawing before the members go away.
GdiCanvas::~GdiCanvas()
{
    if (m_painter)
        m_painter->end();
}

void GdiCanvas::stop()
{
    m_exhausted = true;
    if (m_log)
        m_log->stoppedEarly = true;
}

// Takes the cost of one drawing step from the area budget and tells whether it may go ahead; call
// it before painting. Only the part inside the picture counts as area, yet each step also pays 64
// plus 4 per point, so endless tiny or off-picture records run out too. The step that overdraws
// the budget is not painted, and neither is anything after it.
bool GdiCanvas::charge(const QRectF& imageRect, qint64 points)
{
    if (m_exhausted)
        return false;
    QRectF r = imageRect.normalized();
    if (m_image)
        r = r.intersected(QRectF(0, 0, m_image->width(), m_image->height()));
    const qreal area = r.isValid() ? r.width() * r.height() : 0;
    m_areaBudget -= area + 4.0 * qreal(points) + 64.0;
    if (m_areaBudget < 0) {
        stop();
        return false;
    }
    return true;
}

// Charges for edge length, which the area in charge() does not show. Each segment costs its width
// plus its height in image pixels plus one, times the number of passes: a line from (0,0) to
// (300,40) costs 341, and 682 when stroked, as drawPath counts a stroke as two passes.
bool GdiCanvas::chargeEdges(const QPainterPath& path, const QTransform& t, int fills, int strokes)
{
    // The rasterizer's work is in the pixels each edge runs through (a
    // stroke has an outline on either side); a zigzag of a few thousand
    // points across the picture is millions of them, in an area that costs
    // nothing to fill.
    const int passes = fills + strokes;
    if (passes == 0 || path.elementCount() < 2)
        return true;
    const qreal w = m_image ? m_image->width() : 1;
    const qreal h = m_image ? m_image->height() : 1;
    qreal cells = 0;
    QPointF last = t.map(QPointF(path.elementAt(0).x, path.elementAt(0).y));
    // Curve elements are walked through their control points. The control polygon is never shorter
    // than the curve, so the estimate errs on the high side.
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element& e = path.elementAt(i);
        const QPointF p = t.map(QPointF(e.x, e.y));
        // A move draws nothing and costs nothing, but it still has to update the last point for
        // the segment that follows.
        if (!e.isMoveTo()) {
            const qreal dx = std::abs(p.x() - last.x());
            const qreal dy = std::abs(p.y() - last.y());
            // Past the picture an edge is clipped.
            cells += (std::isfinite(dx) ? std::min(dx, w) : w) +
                     (std::isfinite(dy) ? std::min(dy, h) : h) + 1;
        }
        last = p;
    }
    m_edgeBudget -= cells * passes;
    if (m_edgeBudget < 0) {
        stop();
        return false;
    }
    return true;
}

// Creates the painter on first use, so an image that is never drawn on never gets one. Clip
// changes made before that exist only in m_dc; marking the clip dirty makes applyClip hand them to
// the new painter.
void GdiCanvas::begin()
{
    if (m_painter || !m_image)
        return;
    m_painter = std::make_unique<QPainter>(m_image);
    m_painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                              QPainter::SmoothPixmapTransform);
    m_clipDirty = true;
}

// ---- objects

void GdiCanvas::setObjectTableSize(int size)
{
    m_objects.resize(size_t(std::clamp(size, 0, kMaxObjects)));
}

// Puts the object into the lowest empty slot, because later records refer to it by that number.
// With slots 0, 1 and 2 taken and 1 deleted, the next object becomes 1 again. At kMaxObjects
// entries without a gap the object is dropped.
void GdiCanvas::addObject(const GdiObject& object)
{
    for (auto& slot : m_objects) {
        if (!slot) {
            slot = std::make_unique<GdiObject>(object);
            return;
        }
    }
    // A table that is too small in the header: grow it rather than lose
    // the object, as players on Windows do.
    if (m_objects.size() < size_t(kMaxObjects))
        m_objects.push_back(std::make_unique<GdiObject>(object));
}

// For records that name their own slot: the table grows to reach the index and an earlier object
// there is replaced. The limit is checked first, so a wild index can't force a huge allocation.
void GdiCanvas::putObject(quint32 index, const GdiObject& object)
{
    if (index >= quint32(kMaxObjects))
        return;
    if (index >= m_objects.size())
        m_objects.resize(index + 1);
    m_objects[index] = std::make_unique<GdiObject>(object);
}

// The high bit marks a stock object, so 0x80000005 selects stock object 5, the null brush. Other
// indexes refer to the table, and an empty or out-of-range slot leaves the state as it was. Pens,
// brushes and fonts are copied into m_dc, so deleting the slot later does not disturb the current
// selection.
void GdiCanvas::selectObject(quint32 index)
{
    if (index & 0x80000000u) {
        selectStockObject(index & 0x7FFFFFFFu);
        return;
    }
    if (index >= m_objects.size() || !m_objects[index])
        return;
    const GdiObject& o = *m_objects[index];
    switch (o.type) {
    case GdiObject::Pen:
        m_dc.pen = o.pen;
        break;
    case GdiObject::Brush:
        m_dc.brush = o.brush;
        break;
    case GdiObject::Font:
        m_dc.font = o.font;
        break;
    case GdiObject::Region:
        // Mode 5 replaces the current clip instead of combining with it.
        selectClipRects({o.region}, 5);
        break;
    case GdiObject::Other:
        break;
    }
}

// Empties the slot without removing it, so the other objects keep their numbers and addObject can
// reuse this one.
void GdiCanvas::deleteObject(quint32 index)
{
    if (index < m_objects.size())
        m_objects[index].reset();
}

// Unknown stock numbers change nothing. In the specs built here, brush style 1 and pen style 5
// mean no brush and no pen, which makeBrush and makePen turn into NoBrush and NoPen.
void GdiCanvas::selectStockObject(quint32 stock)
{
    switch (stock) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 4: { // white, light grey, grey, dark grey, black brush
        static const int grey[] = {255, 192, 128, 64, 0};
        m_dc.brush = BrushSpec{0, QColor(grey[stock], grey[stock], grey[stock]), 0, QImage()};
        break;
    }
    case 5: // null brush
        m_dc.brush = BrushSpec{1, Qt::white, 0, QImage()};
        break;
    case 6: // white pen
        m_dc.pen = PenSpec{0, 0, Qt::white};
        break;
    case 7: // black pen
        m_dc.pen = PenSpec{0, 0, Qt::black};
        break;
    case 8: // null pen
        m_dc.pen = PenSpec{5, 0, Qt::black};
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17: { // fonts
        FontSpec f;
        f.face = stock == 10 || stock == 11 || stock == 16 ? QStringLiteral("Courier New")
                                                           : QStringLiteral("Arial");
        // Zero height makes makeFont use its default of 16 image pixels, whatever the mapping.
        f.height = 0;
        m_dc.font = f;
        break;
    }
    default:
        break;
    }
}

// ---- state

void GdiCanvas::saveDc()
{
    if (m_saved.size() < size_t(kMaxSaveDepth))
        m_saved.push_back(m_dc);
}

// Goes back to a saved state and drops it together with those saved after it. With three states
// saved, -1 gives keep = 2 and restores the newest, while 1 gives keep = 0, restores the oldest
// and empties the stack. A request outside the stack is ignored.
void GdiCanvas::restoreDc(int which)
{
    if (m_saved.empty())
        return;
    // Negative: that many levels back; positive: the state of that SaveDC.
    size_t keep;
    if (which < 0) {
        // Widening before the negation matters for the smallest int, whose positive value does not
        // fit in an int.
        const size_t back = size_t(-qint64(which));
        if (back > m_saved.size())
            return;
        keep = m_saved.size() - back;
    } else {
        if (which == 0 || size_t(which) > m_saved.size())
            return;
        keep = size_t(which) - 1;
    }
    // The state must be copied out before the resize destroys it. The clip is part of that state,
    // so the painter's own clip is now out of date.
    m_dc = m_saved[keep];
    m_saved.resize(keep);
    m_clipDirty = true;
}

// ---- mapping

void GdiCanvas::setInitialWindow(const QRectF& window)
{
    m_initialWindow = window;
}

void GdiCanvas::setReferenceDevice(QSizeF devicePixels, QSizeF millimeters, QRectF frame)
{
    // Stored ahead of the early return because transform() needs the device size for the metric
    // map modes in measuring mode as well.
    m_devicePixels = devicePixels;
    m_deviceMm = millimeters;
    m_frame = frame;
    if (!m_image || frame.width() == 0 || frame.height() == 0 || devicePixels.isEmpty() ||
        millimeters.isEmpty())
        return;
    const qreal kx = 100.0 * millimeters.width() / devicePixels.width();
    const qreal ky = 100.0 * millimeters.height() / devicePixels.height();
    const qreal ix = m_image->width() / frame.width();
    const qreal iy = m_image->height() / frame.height();
    m_deviceToImage = QTransform(kx * ix, 0, 0, ky * iy, -frame.x() * ix, -frame.y() * iy);
}

void GdiCanvas::setMapMode(int mode)
{
    if (mode >= 1 && mode <= 8)
        m_dc.mapMode = mode;
}

void GdiCanvas::setWindowOrg(QPointF p)
{
    m_dc.windowOrg = p;
    if (!m_windowSet && m_mapping == Mapping::WindowToImage)
        m_dc.windowExt = m_initialWindow.size();
}

void GdiCanvas::setWindowExt(QSizeF s)
{
    if (s.width() == 0 || s.height() == 0)
        return;
    // Until m_windowSet is true, transform() reads a null origin as the corner of the initial
    // window; afterwards it takes m_dc.windowOrg as it is. Copying the corner over first keeps the
    // picture from jumping at the switch.
    if (!m_windowSet && m_mapping == Mapping::WindowToImage && m_dc.windowOrg.isNull())
        m_dc.windowOrg = m_initialWindow.topLeft();
    m_dc.windowExt = s;
    m_windowSet = true;
}

void GdiCanvas::setViewportOrg(QPointF p)
{
    m_dc.viewportOrg = p;
}

void GdiCanvas::setViewportExt(QSizeF s)
{
    if (s.width() != 0 && s.height() != 0)
        m_dc.viewportExt = s;
}

void GdiCanvas::offsetWindowOrg(QPointF d)
{
    m_dc.windowOrg += d;
}

void GdiCanvas::offsetViewportOrg(QPointF d)
{
    m_dc.viewportOrg += d;
}

// Halving the extent, 1000 * 1 / 2 = 500, makes drawing twice as large, since the window is the
// divisor of the scale. Before the file sets an extent in window mapping, the initial window is
// what gets scaled. Zero factors are ignored, so the extent can't collapse and no division by zero
// occurs.
void GdiCanvas::scaleWindowExt(qreal xNum, qreal xDen, qreal yNum, qreal yDen)
{
    if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0)
        return;
    QSizeF ext = m_windowSet || m_mapping != Mapping::WindowToImage ? m_dc.windowExt
                                                                    : m_initialWindow.size();
    setWindowExt(QSizeF(ext.width() * xNum / xDen, ext.height() * yNum / yDen));
}

void GdiCanvas::scaleViewportExt(qreal xNum, qreal xDen, qreal yNum, qreal yDen)
{
    if (xDen == 0 || yDen == 0 || xNum == 0 || yNum == 0)
        return;
    setViewportExt(
        QSizeF(m_dc.viewportExt.width() * xNum / xDen, m_dc.viewportExt.height() * yNum / yDen));
}

// A matrix without an inverse is ignored: makeBrush inverts the full transform to keep patterns in
// pixel size.
void GdiCanvas::setWorldTransform(const QTransform& t)
{
    if (t.isInvertible())
        m_dc.world = t;
}

void GdiCanvas::modifyWorldTransform(const QTransform& t, int mode)
{
    switch (mode) {
    case 1: // identity
        m_dc.world = QTransform();
        break;
    case 2: // left multiply: the new transform applies first
        if (t.isInvertible())
            m_dc.world = t * m_dc.world;
        break;
    case 3: // right multiply
        // In a QTransform product the left factor acts first, so here t moves points that the
        // current world transform has already placed.
        if (t.isInvertible())
            m_dc.world = m_dc.world * t;
        break;
    case 4:
        setWorldTransform(t);
        break;
    default:
        break;
    }
}

// Gives the logical-to-image mapping for the current state. It is worked out afresh on each call,
// so no setter has to invalidate anything.
QTransform GdiCanvas::transform() const
{
    // Here the window is stretched over the whole image, and the viewport and world transform play
    // no part. With origin (100,200), extent 2000 by 1000 and an image of 400 by 200, both scales
    // are 0.2 and the point (1100,700) lands on (200,100).
    if (m_mapping == Mapping::WindowToImage) {
        if (!m_image)
            return QTransform();
        const QPointF org =
            m_windowSet ? m_dc.windowOrg
                        : (m_dc.windowOrg.isNull() ? m_initialWindow.topLeft() : m_dc.windowOrg);
        const QSizeF ext = m_windowSet ? m_dc.windowExt : m_initialWindow.size();
        if (ext.width() == 0 || ext.height() == 0)
            return QTransform();
        qreal sx = m_image->width() / ext.width();
        qreal sy = m_image->height() / ext.height();
        // Mode 7 keeps proportions by using the smaller scale on both axes: 0.2 and 0.4 both
        // become 0.2. copysign keeps the direction of each axis, so a negative extent still flips
        // the picture.
        if (m_dc.mapMode == 7) {
            const qreal s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        return QTransform(sx, 0, 0, sy, -org.x() * sx, -org.y() * sy);
    }

    qreal sx = 1;
    qreal sy = 1;
    const qreal pxPerMmX = m_deviceMm.width() > 0 ? m_devicePixels.width() / m_deviceMm.width() : 1;
    const qreal pxPerMmY =
        m_deviceMm.height() > 0 ? m_devicePixels.height() / m_deviceMm.height() : 1;
    // Metric modes have y pointing up, hence the negative sy. For twips on a device with 96 pixels
    // per inch, sx comes to 96 / 1440, so 1440 units span 96 pixels.
    auto fixed = [&](qreal unitsPerMm) {
        sx = pxPerMmX / unitsPerMm;
        sy = -pxPerMmY / unitsPerMm;
    };
    switch (m_dc.mapMode) {
    case 2:
        fixed(10);
        break; // MM_LOMETRIC
    case 3:
        fixed(100);
        break; // MM_HIMETRIC
    case 4:
        fixed(100 / 25.4);
        break; // MM_LOENGLISH
    case 5:
        fixed(1000 / 25.4);
        break; // MM_HIENGLISH
    case 6:
        fixed(1440 / 25.4);
        break; // MM_TWIPS
    case 7:
    case 8:
        sx = m_dc.viewportExt.width() / m_dc.windowExt.width();
        sy = m_dc.viewportExt.height() / m_dc.windowExt.height();
        if (m_dc.mapMode == 7) {
            const qreal s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        break;
    default:
        break;
    }
    const QTransform page(sx, 0, 0, sy, m_dc.viewportOrg.x() - m_dc.windowOrg.x() * sx,
                          m_dc.viewportOrg.y() - m_dc.windowOrg.y() * sy);
    // The factors apply from left to right: world transform, then window to viewport, then device
    // to image.
    return m_dc.world * page * m_deviceToImage;
}

// ---- painting helpers

QPen GdiCanvas::makePen() const
{
    const quint32 style = m_dc.pen.style & 0x0F;
    if (style == 5 || m_dc.rop2 == 11)
        return Qt::NoPen;
    QColor color = m_dc.pen.color;
    if (m_dc.rop2 == 1)
        color = Qt::black;
    else if (m_dc.rop2 == 16)
        color = Qt::white;
    const QTransform t = transform();
    // The square root of the determinant is the mean scale of both axes. A pen of width 1 at scale
    // 0.25 would cover a quarter of a pixel, so its width becomes 0, which Qt draws as one pixel
    // at any scale.
    const qreal scale = std::sqrt(std::abs(t.determinant()));
    qreal width = std::abs(m_dc.pen.width);
    // GDI never draws a line thinner than one pixel.
    if (width * scale < 1.0 || !std::isfinite(width * scale))
        width = 0;
    // Caps the width at maxImageSide image pixels, converted back to logical units. The lower
    // bound on the scale prevents a division by zero.
    width = std::min(width, maxImageSide / std::max(scale, 1e-9));
    QPen pen(color, width);
    switch (style) {
    case 1:
        pen.setStyle(Qt::DashLine);
        break;
    case 2:
        pen.setStyle(Qt::DotLine);
        break;
    case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
    case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
    default:
        pen.setStyle(Qt::SolidLine);
        break;
    }
    switch (m_dc.pen.style & 0x0F00) {
    case 0x100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (m_dc.pen.style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    return pen;
}

// Follows the same mix mode rules as makePen. A hatch number outside the table gives a solid fill,
// and a pattern brush without an image falls back to its colour.
QBrush GdiCanvas::makeBrush() const
{
    if (m_dc.rop2 == 11)
        return Qt::NoBrush;
    const BrushSpec& b = m_dc.brush;
    QColor color = b.color;
    if (m_dc.rop2 == 1)
        color = Qt::black;
    else if (m_dc.rop2 == 16)
        color = Qt::white;
    switch (b.style) {
    case 1:
        return Qt::NoBrush;
    case 2: {
        static const Qt::BrushStyle hatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                 Qt::FDiagPattern, Qt::BDiagPattern,
                                                 Qt::CrossPattern, Qt::DiagCrossPattern};
        QBrush brush(color, b.hatch < 6 ? hatches[b.hatch] : Qt::SolidPattern);
        // The painter applies its own transform to the brush as well. The inverse cancels it,
        // which holds only while the caller paints under this same transform(), as drawPath and
        // patBlt do.
        brush.setTransform(transform().inverted());
        return brush;
    }
    case 3:
    case 5:
    case 6:
        if (!b.pattern.isNull()) {
            // Patterns repeat in device pixels, whatever the mapping.
            QBrush brush(b.pattern);
            brush.setTransform(transform().inverted());
            return brush;
        }
        return QBrush(color);
    default:
        return QBrush(color);
    }
}

// Hands m_dc's clip to the painter if it changed since the last time. The region is in image
// pixels, so the painter's transform is reset first; drawPath and others therefore set theirs
// after this call.
void GdiCanvas::applyClip()
{
    if (!m_clipDirty)
        return;
    m_painter->resetTransform();
    if (m_dc.clipped)
        m_painter->setClipRegion(m_dc.clip);
    else
        m_painter->setClipping(false);
    m_clipDirty = false;
}

// Grows the measured bounds by one mapped rectangle. A box with a non-finite side is skipped, as
// it would spoil the union for good. isNull needs both width and height to be zero, so a
// horizontal or vertical line still counts.
void GdiCanvas::measure(const QRectF& logical)
{
    const QRectF r = transform().mapRect(logical.normalized());
    if (!std::isfinite(r.x()) || !std::isfinite(r.y()) || !std::isfinite(r.width()) ||
        !std::isfinite(r.height()))
        return;
    m_measured = m_measured.isNull() ? r : m_measured.united(r);
}

// Where shapes and finished paths end up. The path is in logical units and carries the fill rule
// its caller chose. Both budgets are charged before the painter is touched, so a refused path
// leaves no partial drawing.
void GdiCanvas::drawPath(const QPainterPath& path, bool stroke, bool fill)
{
    if (m_exhausted || path.isEmpty())
        return;
    if (!m_image) {
        measure(path.boundingRect());
        return;
    }
    const QTransform t = transform();
    QPen pen = stroke ? makePen() : QPen(Qt::NoPen);
    QBrush brush = fill ? makeBrush() : QBrush(Qt::NoBrush);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush)
        return;
    const QRectF area = t.mapRect(path.boundingRect());
    if (!charge(area, path.elementCount()) || !chargeEdges(path, t, fill ? 1 : 0, stroke ? 2 : 0))
        return;
    begin();
    applyClip();
    m_painter->setTransform(t);
    // Qt leaves the gaps of a hatch transparent. With an opaque background they must show bkColor,
    // so the shape is first filled with it, without an outline that the real pen would repeat.
    if (brush.style() != Qt::NoBrush && brush.style() != Qt::SolidPattern &&
        brush.style() != Qt::TexturePattern && m_dc.opaqueBk) {
        m_painter->setPen(Qt::NoPen);
        m_painter->setBrush(m_dc.bkColor);
        m_painter->drawPath(path);
    }
    m_painter->setPen(pen);
    m_painter->setBrush(brush);
    m_painter->drawPath(path);
    if (m_log)
        ++m_log->drawn;
}

// ---- drawing

void GdiCanvas::moveTo(QPointF p)
{
    m_dc.current = p;
    if (m_inPath)
        m_path.moveTo(p);
}

// A path that was just begun has no elements, so the first line has to enter the current position
// as its starting point. The position moves on only after it has served as the start.
void GdiCanvas::lineTo(QPointF p)
{
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_dc.current);
        m_path.lineTo(p);
    } else {
        QPainterPath path(m_dc.current);
        path.lineTo(p);
        drawPath(path, true, false);
    }
    m_dc.current = p;
}

// Neither reads nor changes the current position; polylineTo is the variant that does both.
void GdiCanvas::polyline(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    if (m_inPath) {
        m_path.moveTo(points.first());
        for (int i = 1; i < points.size(); ++i)
            m_path.lineTo(points[i]);
        return;
    }
    QPainterPath path;
    path.addPolygon(points);
    drawPath(path, true, false);
}

void GdiCanvas::polylineTo(const QPolygonF& points)
{
    if (m_inPath) {
        if (m_path.elementCount() == 0)
            m_path.moveTo(m_dc.current);
        for (const QPointF& p : points)
            m_path.lineTo(p);
        if (!points.isEmpty())
            m_dc.current = points.last();
        return;
    }
    if (!points.isEmpty()) {
        QPolygonF all;
        all.reserve(points.size() + 1);
        all << m_dc.current << points;
        QPainterPath path;
        path.addPolygon(all);
        drawPath(path, true, false);
        m_dc.current = points.last();
    }
}

// Takes the points in groups of three, two controls and an end, and ignores an incomplete last
// group. Unless the curve goes on from the current position, the first point is its start.
void GdiCanvas::polyBezier(const QPolygonF& points, bool fromCurrent)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    int i = 0;
    if (fromCurrent) {
        if (path.elementCount() == 0 || !m_inPath)
            path.moveTo(m_dc.current);
    } else {
        if (points.isEmpty())
            return;
        path.moveTo(points[0]);
        i = 1;
    }
    for (; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    // The new position is the end of the last complete curve: with 7 points, 7 / 3 * 3 - 1 = 5, so
    // points[5] is taken and the seventh is left out.
    if (fromCurrent && points.size() >= 3)
        m_dc.current = points[(points.size() / 3) * 3 - 1];
    if (!m_inPath)
        drawPath(local, true, false);
}

void GdiCanvas::polygon(const QPolygonF& points)
{
    if (points.size() < 2)
        return;
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    path.addPolygon(points);
    path.closeSubpath();
    if (!m_inPath) {
        // Only the local path gets its fill rule here. An open path gets one when it is finished,
        // from the state in force then.
        local.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(local, true, true);
    }
}

// All polygons go into one path and are filled together, so with the odd-even rule an inner
// outline cuts a hole in the outer one. Drawn one by one, the hole would be filled.
void GdiCanvas::polyPolygon(const QVector<QPolygonF>& polygons)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    for (const QPolygonF& p : polygons) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    if (!m_inPath) {
        local.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
        drawPath(local, true, true);
    }
}

void GdiCanvas::polyPolyline(const QVector<QPolygonF>& polylines)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    for (const QPolygonF& p : polylines) {
        if (p.size() < 2)
            continue;
        path.moveTo(p[0]);
        for (int i = 1; i < p.size(); ++i)
            path.lineTo(p[i]);
    }
    if (!m_inPath)
        drawPath(local, true, false);
}

void GdiCanvas::rectangle(const QRectF& r)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    path.addRect(r.normalized());
    if (!m_inPath)
        drawPath(local, true, true);
}

void GdiCanvas::roundRect(const QRectF& r, QSizeF corner)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    // The corner size is that of the whole corner ellipse while Qt wants radii, so 20 by 10
    // becomes 10 and 5.
    path.addRoundedRect(r.normalized(), std::abs(corner.width()) / 2,
                        std::abs(corner.height()) / 2);
    if (!m_inPath)
        drawPath(local, true, true);
}

void GdiCanvas::ellipse(const QRectF& r)
{
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    path.addEllipse(r.normalized());
    if (!m_inPath)
        drawPath(local, true, true);
}

// Start and end only give directions from the centre; the curve itself lies on the ellipse inside
// the box. A box without width or height is skipped, as the angle formula divides by both radii.
void GdiCanvas::arc(const QRectF& boxIn, QPointF start, QPointF end, ArcKind kind)
{
    const QRectF box = boxIn.normalized();
    const qreal rx = box.width() / 2;
    const qreal ry = box.height() / 2;
    if (rx <= 0 || ry <= 0)
        return;
    const QPointF c = box.center();
    auto angle = [&](QPointF p) {
        // Dividing by the radii gives the ellipse parameter that arcTo expects, and negating y
        // makes angles grow counterclockwise as in Qt.
        return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
    };
    const qreal a1 = angle(start);
    qreal sweep = angle(end) - a1;
    // Forces the sweep into the drawing direction. From 0 to 90 degrees it is 90 counterclockwise
    // but -270 clockwise. Equal start and end angles give a full turn, not an empty arc.
    if (m_dc.clockwise) {
        while (sweep >= 0)
            sweep -= 360;
    } else {
        while (sweep <= 0)
            sweep += 360;
    }
    QPainterPath local;
    QPainterPath& path = m_inPath ? m_path : local;
    if (kind == ArcKind::Pie) {
        path.moveTo(c);
        path.arcTo(box, a1, sweep);
        path.closeSubpath();
    } else if (kind == ArcKind::ArcTo) {
        if (path.elementCount() == 0 || !m_inPath)
            path.moveTo(m_dc.current);
        // The scratch path serves only to find where the arc begins, so that a straight line can
        // join the current position to it.
        QPainterPath arcOnly;
        arcOnly.arcMoveTo(box, a1);
        path.lineTo(arcOnly.currentPosition());
        path.arcTo(box, a1, sweep);
        m_dc.current = path.currentPosition();
    } else {
        path.arcMoveTo(box, a1);
        path.arcTo(box, a1, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    if (!m_inPath)
        drawPath(local, true, kind == ArcKind::Chord || kind == ArcKind::Pie);
}

void GdiCanvas::setPixel(QPointF p, QColor c)
{
    if (!m_image) {
        measure(QRectF(p, QSizeF(1, 1)));
        return;
    }
    const QPointF d = transform().map(p);
    if (!charge(QRectF(d, QSizeF(1, 1)), 1))
        return;
    begin();
    applyClip();
    m_painter->fillRect(QRectF(d, QSizeF(1, 1)), c);
    if (m_log)
        ++m_log->drawn;
}

void GdiCanvas::patBlt(const QRectF& r, quint32 rop)
{
    if (!m_image) {
        measure(r);
        return;
    }
    QBrush brush;
    // Blackness and Whiteness ignore the brush, and the two destination-only codes paint nothing.
    // Other codes lay down the current brush as it is, without combining it with the picture.
    switch (rop) {
    case Blackness:
        brush = QBrush(Qt::black);
        break;
    case Whiteness:
        brush = QBrush(Qt::white);
        break;
    case DstCopy:
    case DstInvert:
        return;
    default:
        brush = makeBrush();
        break;
    }
    if (brush.style() == Qt::NoBrush)
        return;
    const QTransform t = transform();
    if (!charge(t.mapRect(r), 4))
        return;
    begin();
    applyClip();
    m_painter->setTransform(t);
    m_painter->fillRect(r.normalized(), brush);
    if (m_log)
        ++m_log->drawn;
}

void GdiCanvas::drawBitmap(const QRectF& dest, const QImage& image, const QRectF& source,
                           quint32 rop)
{
    if (!m_image) {
        measure(dest);
        return;
    }
    if (image.isNull() || dest.width() == 0 || dest.height() == 0)
        return;
    // The source is cut to the image, so copy() never reads outside it. An empty source rectangle
    // stands for the whole image.
    QRect src = source.toAlignedRect().intersected(image.rect());
    if (source.isEmpty())
        src = image.rect();
    if (src.isEmpty())
        return;
    const QTransform t = transform();
    if (!charge(t.mapRect(dest), 4))
        return;
    // A negative width or height asks for a mirrored picture. The flip is done on the pixels
    // because the target is normalized before drawing, which loses the sign.
    QImage part = image.copy(src).mirrored(dest.width() < 0, dest.height() < 0);
    begin();
    applyClip();
    m_painter->setTransform(t);
    if (rop == SrcAnd || rop == SrcPaint || rop == SrcInvert) {
        // These combine with what is under them, which on the page is white
        // paper: lay the paper under the area first, or a mask-and-image
        // pair comes out as the product of the two instead of the picture.
        m_painter->setCompositionMode(QPainter::CompositionMode_DestinationOver);
        m_painter->fillRect(dest.normalized(), Qt::white);
    }
    // The blend modes stand in for bitwise operations and agree with them for pure black and
    // white: multiplying by white keeps the target and by black clears it, lighten does the
    // reverse, and the difference with white inverts.
    switch (rop) {
    case SrcAnd:
        m_painter->setCompositionMode(QPainter::CompositionMode_Multiply);
        break;
    case SrcPaint:
        m_painter->setCompositionMode(QPainter::CompositionMode_Lighten);
        break;
    case SrcInvert:
        m_painter->setCompositionMode(QPainter::CompositionMode_Difference);
        break;
    case NotSrcCopy:
        part.invertPixels();
        break;
    case DstCopy:
        return;
    default:
        break;
    }
    m_painter->drawImage(dest.normalized(), part);
    // The painter is shared by later calls, which count on normal source-over painting.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (m_log)
        ++m_log->drawn;
}

// ---- text

QString GdiCanvas::decodeText(const char* bytes, qsizetype size, bool* multiByte)
{
    const FontSpec& f = m_dc.font;
    if (multiByte)
        *multiByte = false;
    const SymbolFonts::Encoding symbol = SymbolFonts::encodingOf(f.face);
    if (symbol != SymbolFonts::Encoding::None || f.charset == 2) {
        QString text = QString::fromLatin1(bytes, size);
        return SymbolFonts::toUnicode(symbol, text);
    }
    // DEFAULT_CHARSET stands for the writer's system code page; the files
    // this program reads come from Russian Windows.
    if (f.charset == 204 || f.charset == 1)
        return Cp1251::decode(bytes, size);
    const char* name = codePageName(f.charset);
    if (!name)
        return QString::fromLatin1(bytes, size);
    if (multiByte)
        *multiByte = isMultiByte(f.charset);
    QStringDecoder* decoder = nullptr;
    for (auto& entry : m_decoders)
        if (entry.first == f.charset)
            decoder = entry.second.get();
    if (!decoder) {
        // Decoders are kept per charset for reuse. The stateless flag stops half a character at
        // the end of one string from leaking into the next. Where Qt has no codec for the name,
        // the text is read as Latin-1.
        m_decoders.emplace_back(
            f.charset, std::make_unique<QStringDecoder>(name, QStringDecoder::Flag::Stateless));
        decoder = m_decoders.back().second.get();
    }
    if (!decoder->isValid())
        return QString::fromLatin1(bytes, size);
    return decoder->decode(QByteArrayView(bytes, size));
}

QString GdiCanvas::mapWideText(const QString& text) const
{
    const SymbolFonts::Encoding symbol = SymbolFonts::encodingOf(m_dc.font.face);
    return symbol == SymbolFonts::Encoding::None ? text : SymbolFonts::toUnicode(symbol, text);
}

// Makes a font sized in image pixels, because textOut draws with the painter's transform reset.
// The em size goes out through pixelSize; a non-finite height makes it 0, which textOut treats as
// too small to draw.
QFont GdiCanvas::makeFont(qreal* pixelSize) const
{
    const FontSpec& wanted = m_dc.font;
    const QTransform t = transform();
    const qreal sy = axisScale(t, QPointF(0, 1));
    const qreal sx = axisScale(t, QPointF(1, 0));
    qreal px = wanted.height == 0 ? 16.0 : std::abs(wanted.height) * sy;
    if (!std::isfinite(px))
        px = 0;
    px = std::min(px, kMaxFontPixels);

    const SymbolFonts::Encoding symbol = SymbolFonts::encodingOf(wanted.face);
    QString family = symbol != SymbolFonts::Encoding::None ? SymbolFonts::replacementFamily(symbol)
                                                           : wanted.face.trimmed();
    if (family.isEmpty())
        family = QStringLiteral("Arial");
    QFont font(family);
    font.setWeight(QFont::Weight(std::clamp(wanted.weight == 0 ? 400 : wanted.weight, 100, 900)));
    font.setItalic(wanted.italic);
    font.setUnderline(wanted.underline);
    font.setStrikeOut(wanted.strikeOut);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Image DPI is 96, so points = pixels * 72 / 96 keeps fractional sizes.
    auto setSize = [&](qreal p) { font.setPointSizeF(std::max(p, 0.1) * 0.75); };
    setSize(px);
    if (wanted.height > 0 && px > 0) {
        // A positive height is the cell (ascent + descent), not the em.
        const QFontMetricsF fm(font, m_image);
        const qreal cell = fm.ascent() + fm.descent();
        if (cell > 0) {
            // The cell grows in proportion to the em, so one correction is enough: if 20 pixels
            // give a cell of 23, an em of 20 * 20 / 23, about 17.4, gives a cell of 20.
            px = px * px / cell;
            setSize(px);
        }
    }
    // Has to follow the height correction, since the average width depends on the final size. An
    // average of 8 pixels where 10 are wanted gives a stretch of 125; differences of up to 3
    // percent are left alone.
    if (wanted.width != 0 && px > 0) {
        const QFontMetricsF fm(font, m_image);
        const qreal average = fm.averageCharWidth();
        const qreal wantedWidth = std::abs(wanted.width) * sx;
        if (average > 0 && std::isfinite(wantedWidth)) {
            const int stretch = int(std::lround(100.0 * wantedWidth / average));
            if (std::abs(stretch - 100) > 3)
                font.setStretch(std::clamp(stretch, 25, 400));
        }
    }
    *pixelSize = px;
    return font;
}

// Draws one run of text in image pixels: the reference point is mapped, and font, advances and
// alignment offsets are already scaled. dx holds logical advances per character and may be empty
// or shorter than the text.
void GdiCanvas::textOut(QPointF reference, const QString& textIn, const QVector<qreal>& dx,
                        quint32 options, const QRectF& rect)
{
    if (m_exhausted)
        return;
    const bool updateCp = m_dc.textAlign & 1;
    const QPointF origin = updateCp ? m_dc.current : reference;
    const QTransform t = transform();
    const qreal sx = axisScale(t, QPointF(1, 0));

    if (!m_image) {
        // Measuring uses no font metrics: a character without advances counts as 0.6 of the
        // height, so 10 characters at height 20 are taken as 120 wide.
        const qreal h = std::abs(m_dc.font.height) > 0 ? std::abs(m_dc.font.height) : 16;
        qreal w = 0;
        for (qreal d : dx)
            w += d;
        if (dx.isEmpty())
            w = h * 0.6 * textIn.size();
        measure(QRectF(origin, QSizeF(w, h)));
        if (options & EtoOpaque)
            measure(rect);
        return;
    }

    // Trailing NULs and carriage returns are padding, never ink.
    QString text = textIn;
    while (!text.isEmpty() && (text.back() == QChar(0) || text.back() == QChar(u'\r')))
        text.chop(1);

    begin();
    // The rectangle is filled before the check for empty text, since a record may carry only the
    // background.
    if ((options & EtoOpaque) && !rect.isEmpty()) {
        if (charge(t.mapRect(rect), 4)) {
            applyClip();
            m_painter->setTransform(t);
            m_painter->fillRect(rect.normalized(), m_dc.bkColor);
            if (m_log)
                ++m_log->drawn;
        }
    }
    if (text.isEmpty() || m_exhausted)
        return;

    qreal px = 0;
    const QFont font = makeFont(&px);
    if (px < 0.5)
        return;
    const QFontMetricsF fm(font, m_image);

    // Baseline positions of each character in image pixels.
    const int n = int(text.size());
    // pos[i] is where character i starts and pos[n] is the total width, hence the extra entry.
    // Advances 10 and 20 at sx 0.5 give 0, 5 and 15. Characters beyond the end of dx use the
    // font's own advance plus the extra spacing.
    QVector<qreal> pos(n + 1, 0);
    const qreal extra = m_dc.charExtra * sx;
    for (int i = 0; i < n; ++i) {
        qreal advance;
        if (i < dx.size())
            advance = dx[i] * sx;
        else
            advance = fm.horizontalAdvance(text.at(i)) + extra;
        if (!std::isfinite(advance))
            advance = 0;
        pos[i + 1] = pos[i] + advance;
    }
    const qreal width = dx.isEmpty() ? fm.horizontalAdvance(text) + extra * n : pos[n];

    const QPointF at = t.map(origin);
    if (!std::isfinite(at.x()) || !std::isfinite(at.y()))
        return;
    // Dividing cost by px gives twice the text width, so the charged box reaches that far to both
    // sides of the anchor, whatever the alignment. For width 100 and size 20 it is 400 by 40
    // before the cut to the picture.
    const qreal cost = std::max<qreal>(std::abs(width), px) * px * 2;
    if (!charge(QRectF(at - QPointF(cost / px, px), QSizeF(2 * cost / px, 2 * px)), n))
        return;

    qreal x0 = 0;
    switch (m_dc.textAlign & 6) {
    case 2:
        x0 = -width;
        break; // TA_RIGHT
    case 6:
        x0 = -width / 2;
        break; // TA_CENTER
    default:
        break;
    }
    // drawText wants the baseline. When the anchor is the top of the text, the baseline lies one
    // ascent below it; when it is the bottom, one descent above.
    qreal y0 = 0;
    switch (m_dc.textAlign & 24) {
    case 0:
        y0 = fm.ascent();
        break; // TA_TOP
    case 8:
        y0 = -fm.descent();
        break; // TA_BOTTOM
    default:
        break; // TA_BASELINE
    }

    applyClip();
    m_painter->resetTransform();
    if (options & EtoClipped) {
        // The path is given in image pixels, so it must be set after the transform is reset and
        // before the move to the anchor. It narrows the clip in m_dc for this run only; the dirty
        // mark makes the next applyClip put the old one back.
        m_painter->setClipPath(
            [&] {
                QPainterPath p;
                p.addPolygon(t.map(QPolygonF(rect.normalized())));
                return p;
            }(),
            m_dc.clipped ? Qt::IntersectClip : Qt::ReplaceClip);
        m_clipDirty = true;
    }
    m_painter->translate(at);
    // Escapement is in tenths of a degree counterclockwise, while QPainter turns clockwise: 900
    // becomes a rotation of -90 and the text runs upwards. The translation came first, so the turn
    // is about the anchor.
    const qreal angle = m_dc.font.escapement / 10.0;
    if (angle != 0 && std::isfinite(angle))
        m_painter->rotate(-angle);
    if (m_dc.opaqueBk && !(options & EtoOpaque))
        m_painter->fillRect(QRectF(x0, y0 - fm.ascent(), width, fm.ascent() + fm.descent()),
                            m_dc.bkColor);
    m_painter->setFont(font);
    m_painter->setPen(m_dc.textColor);
    // Without explicit spacing the string is drawn whole, which keeps Qt's kerning and shaping.
    // Otherwise each character goes to its own position, with a surrogate pair kept together at
    // the position of its first half.
    if (dx.isEmpty() && extra == 0) {
        m_painter->drawText(QPointF(x0, y0), text);
    } else {
        for (int i = 0; i < n; ++i) {
            int len = 1;
            if (text.at(i).isHighSurrogate() && i + 1 < n)
                len = 2;
            const QString ch = text.mid(i, len);
            if (ch != QStringLiteral(" "))
                m_painter->drawText(QPointF(x0 + pos[i], y0), ch);
            i += len - 1;
        }
    }
    if (m_log) {
        ++m_log->drawn;
        if (m_log->texts.size() < kMaxLoggedTexts) {
            const QPointF left = m_painter->transform().map(QPointF(x0, y0));
            m_log->texts.append(DrawnText{text, font.family(), left, px});
        }
    }
    // The width is in image pixels and the current position in logical units, so 50 pixels at sx
    // 0.5 move it by 100.
    if (updateCp && sx > 0)
        m_dc.current = origin + QPointF(width / sx, 0);
}

// ---- clipping

QRegion GdiCanvas::deviceRegion(const QRectF& logical) const
{
    const QRectF r = transform().mapRect(logical.normalized());
    const QRectF bounded = r.intersected(QRectF(-1, -1, maxImageSide + 2, maxImageSide + 2));
    return QRegion(bounded.toAlignedRect());
}

// Modes 1 to 4 intersect, unite, xor and subtract; others replace. With no clip set, the whole
// picture is the starting region, so excluding a rectangle leaves everything around it. An empty
// result still counts as a clip, unlike the state after resetClip.
void GdiCanvas::combineClip(const QRegion& region, int mode)
{
    const QRegion whole(0, 0, m_image ? m_image->width() : 0, m_image ? m_image->height() : 0);
    const QRegion current = m_dc.clipped ? m_dc.clip : whole;
    switch (mode) {
    case 1:
        m_dc.clip = current.intersected(region);
        break;
    case 2:
        m_dc.clip = current.united(region);
        break;
    case 3:
        m_dc.clip = current.xored(region);
        break;
    case 4:
        m_dc.clip = current.subtracted(region);
        break;
    default:
        m_dc.clip = region;
        break;
    }
    m_dc.clipped = true;
    m_clipDirty = true;
}

void GdiCanvas::intersectClipRect(const QRectF& r)
{
    if (m_image)
        combineClip(deviceRegion(r), 1);
}

void GdiCanvas::excludeClipRect(const QRectF& r)
{
    if (m_image)
        combineClip(deviceRegion(r), 4);
}

void GdiCanvas::offsetClip(QPointF d)
{
    if (!m_dc.clipped)
        return;
    const QTransform t = transform();
    // Subtracting the mapped origin leaves only scale and rotation, as an offset must not pick up
    // the translation. The shift is rounded to whole pixels.
    const QPointF shift = t.map(d) - t.map(QPointF(0, 0));
    m_dc.clip.translate(shift.toPoint());
    m_clipDirty = true;
}

// With no rectangles, mode 5 removes the clip and other modes change nothing. Otherwise the
// rectangles are united first and combined with the clip in a single step.
void GdiCanvas::selectClipRects(const QVector<QRectF>& deviceRects, int mode)
{
    if (!m_image)
        return;
    if (deviceRects.isEmpty()) {
        if (mode == 5)
            resetClip();
        return;
    }
    QRegion region;
    // These rectangles are in device units, so with device mapping the world and window transforms
    // must not be applied to them.
    const QTransform t = m_mapping == Mapping::DeviceToImage ? m_deviceToImage : transform();
    for (const QRectF& r : deviceRects) {
        const QRectF m = t.mapRect(r.normalized())
                             .intersected(QRectF(-1, -1, maxImageSide + 2, maxImageSide + 2));
        region += m.toAlignedRect();
    }
    combineClip(region, mode);
}

void GdiCanvas::resetClip()
{
    m_dc.clipped = false;
    m_dc.clip = QRegion();
    m_clipDirty = true;
}

// ---- paths

void GdiCanvas::beginPath()
{
    m_path = QPainterPath();
    m_inPath = true;
}

void GdiCanvas::abortPath()
{
    m_path = QPainterPath();
    m_inPath = false;
}

void GdiCanvas::closeFigure()
{
    if (m_inPath)
        m_path.closeSubpath();
}

void GdiCanvas::strokePath()
{
    m_inPath = false;
    drawPath(m_path, true, false);
    m_path = QPainterPath();
}

void GdiCanvas::fillPath()
{
    m_inPath = false;
    // The fill rule is read now and not at beginPath, so a change of the mode while the path was
    // open counts.
    m_path.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
    drawPath(m_path, false, true);
    m_path = QPainterPath();
}

void GdiCanvas::strokeAndFillPath()
{
    m_inPath = false;
    m_path.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
    drawPath(m_path, true, true);
    m_path = QPainterPath();
}

// Uses up the open path as a clip, in image pixels. An empty path leaves the clip untouched, but
// the path is closed and cleared in either case.
void GdiCanvas::selectClipPath(int mode)
{
    m_inPath = false;
    if (m_image && !m_path.isEmpty()) {
        m_path.setFillRule(m_dc.winding ? Qt::WindingFill : Qt::OddEvenFill);
        // toFillPolygon joins the subpaths into one polygon, so the fill rule has to be passed on
        // to QRegion for holes to survive. toPolygon rounds the outline to whole pixels.
        const QPolygonF poly = transform().map(m_path).toFillPolygon();
        combineClip(QRegion(poly.toPolygon(), m_path.fillRule()), mode);
    }
    m_path = QPainterPath();
}

} // namespace Metafile::detail
