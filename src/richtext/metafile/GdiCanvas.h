#pragma once

#include "richtext/metafile/Metafile.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QStringDecoder>
#include <QTransform>

#include <memory>
#include <vector>

namespace Metafile::detail {

struct PenSpec
{
    quint32 style = 0; // PS_* with end cap and join bits
    qreal width = 0;   // logical units; 0 is one device pixel
    QColor color = Qt::black;
};

struct BrushSpec
{
    quint32 style = 0; // BS_*
    QColor color = Qt::white;
    quint32 hatch = 0;
    QImage pattern;
};

struct FontSpec
{
    QString face;
    qreal height = 0; // logical units; < 0 character height, > 0 cell height
    qreal width = 0;
    qreal escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    int charset = 1;
};

struct GdiObject
{
    enum Type { Pen, Brush, Font, Region, Other };
    Type type = Other;
    PenSpec pen;
    BrushSpec brush;
    FontSpec font;
    QRectF region; // device units; regions are kept as their bounding box
};

// The device context that both players drive: drawing state, the object
// table, the save stack, the coordinate mapping, and the painting itself.
// Coordinates passed in are logical; the canvas maps them onto the image.
class GdiCanvas
{
public:
    enum class Mapping {
        // WMF: the window is stretched over the whole image.
        WindowToImage,
        // EMF: logical -> page (world transform) -> device (map mode, window
        // and viewport) -> image (reference device and frame).
        DeviceToImage,
    };

    // image == nullptr: nothing is painted, the canvas only collects the
    // bounds of what would be drawn (used when a metafile has no window).
    GdiCanvas(QImage* image, Mapping mapping, RenderLog* log);
    ~GdiCanvas();
    GdiCanvas(const GdiCanvas&) = delete;
    GdiCanvas& operator=(const GdiCanvas&) = delete;

    // The pixels the edges of all paths may run through, whatever the size of
    // the picture: Qt's rasterizer spends some microseconds on each, so this
    // holds one picture to about a second.
    static constexpr qreal maxEdgeWork = 512.0 * 1024;

    // False once the painting budget or the data ran out; players stop then.
    bool alive() const { return !m_exhausted; }
    void stop();
    void noteUnsupported()
    {
        if (m_log)
            ++m_log->unsupported;
    }
    QRectF measuredBounds() const { return m_measured; }

    // ---- objects
    void setObjectTableSize(int size);
    void addObject(const GdiObject& object);                // lowest free slot (WMF)
    void putObject(quint32 index, const GdiObject& object); // given slot (EMF)
    void selectObject(quint32 index);
    void deleteObject(quint32 index);
    void selectStockObject(quint32 stock);
    qint64* pixelBudget() { return &m_pixelBudget; }

    // ---- state
    void saveDc();
    void restoreDc(int which);
    void setTextColor(QColor c) { m_dc.textColor = c; }
    void setBkColor(QColor c) { m_dc.bkColor = c; }
    void setBkMode(int mode) { m_dc.opaqueBk = mode == 2; }
    void setTextAlign(quint32 align) { m_dc.textAlign = align; }
    void setPolyFillMode(int mode) { m_dc.winding = mode == 2; }
    void setRop2(int rop) { m_dc.rop2 = rop; }
    void setTextCharExtra(qreal extra) { m_dc.charExtra = extra; }
    void setArcDirection(int dir) { m_dc.clockwise = dir == 2; }
    const FontSpec& font() const { return m_dc.font; }

    // ---- mapping
    void setInitialWindow(const QRectF& window);
    void setReferenceDevice(QSizeF devicePixels, QSizeF millimeters, QRectF frame100thMm);
    void setMapMode(int mode);
    void setWindowOrg(QPointF p);
    void setWindowExt(QSizeF s);
    void setViewportOrg(QPointF p);
    void setViewportExt(QSizeF s);
    void offsetWindowOrg(QPointF d);
    void offsetViewportOrg(QPointF d);
    void scaleWindowExt(qreal xNum, qreal xDen, qreal yNum, qreal yDen);
    void scaleViewportExt(qreal xNum, qreal xDen, qreal yNum, qreal yDen);
    void setWorldTransform(const QTransform& t);
    void modifyWorldTransform(const QTransform& t, int mode);
    QTransform transform() const; // logical -> image

    // ---- drawing
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void polygon(const QPolygonF& points);
    void polyPolygon(const QVector<QPolygonF>& polygons);
    void polyPolyline(const QVector<QPolygonF>& polylines);
    void rectangle(const QRectF& r);
    void roundRect(const QRectF& r, QSizeF corner);
    void ellipse(const QRectF& r);
    enum class ArcKind { Arc, ArcTo, Chord, Pie };
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void setPixel(QPointF p, QColor c);
    // PatBlt and the bitmap-less blits: fills with the brush, black or white.
    void patBlt(const QRectF& r, quint32 rop);
    void drawBitmap(const QRectF& dest, const QImage& image, const QRectF& source, quint32 rop);
    // text: the characters as Unicode (already decoded and symbol-mapped);
    // dx are per character advances in logical units (may be empty).
    enum TextOption : quint32 { EtoOpaque = 0x2, EtoClipped = 0x4 };
    void textOut(QPointF reference, const QString& text, const QVector<qreal>& dx, quint32 options,
                 const QRectF& rect);
    // 8-bit text in the selected font's character set (Symbol and MT Extra
    // mapped); multiByte tells whether the set uses more than one byte per
    // character, in which case per-byte advances cannot be used.
    QString decodeText(const char* bytes, qsizetype size, bool* multiByte = nullptr);
    // UTF-16 text of EMF records, symbol-mapped when the font needs it.
    QString mapWideText(const QString& text) const;

    // ---- clipping
    void intersectClipRect(const QRectF& r);
    void excludeClipRect(const QRectF& r);
    void offsetClip(QPointF d);
    // device-unit rectangles (EMF region data); mode RGN_AND..RGN_COPY
    void selectClipRects(const QVector<QRectF>& deviceRects, int mode);
    void resetClip();

    // ---- paths
    void beginPath();
    void endPath() { m_inPath = false; }
    void abortPath();
    void closeFigure();
    void strokePath();
    void fillPath();
    void strokeAndFillPath();
    void selectClipPath(int mode);

private:
    struct DcState
    {
        PenSpec pen;
        BrushSpec brush;
        FontSpec font;
        QColor textColor = Qt::black;
        QColor bkColor = Qt::white;
        bool opaqueBk = true;
        quint32 textAlign = 0;
        bool winding = false;
        int rop2 = 13;
        qreal charExtra = 0;
        bool clockwise = false;
        QPointF current;
        int mapMode = 1;
        QPointF windowOrg;
        QSizeF windowExt{1, 1};
        QPointF viewportOrg;
        QSizeF viewportExt{1, 1};
        QTransform world;
        bool clipped = false;
        QRegion clip; // image pixels
    };

    bool charge(const QRectF& imageRect, qint64 points);
    // The edges' pixels, once for a fill and twice for a stroke.
    bool chargeEdges(const QPainterPath& path, const QTransform& t, int fills, int strokes);
    void begin();
    void applyClip();
    QPen makePen() const;
    QBrush makeBrush() const;
    bool prepare(bool usePen, bool useBrush);
    void drawPath(const QPainterPath& path, bool stroke, bool fill);
    void measure(const QRectF& logical);
    QRegion deviceRegion(const QRectF& logical) const;
    void combineClip(const QRegion& region, int mode);
    QFont makeFont(qreal* pixelSize) const;

    QImage* m_image;
    Mapping m_mapping;
    RenderLog* m_log;
    std::unique_ptr<QPainter> m_painter;
    DcState m_dc;
    std::vector<DcState> m_saved;
    std::vector<std::unique_ptr<GdiObject>> m_objects;
    bool m_windowSet = false;
    QRectF m_initialWindow;
    QSizeF m_devicePixels{1, 1};
    QSizeF m_deviceMm{1, 1};
    QRectF m_frame;
    QTransform m_deviceToImage;
    bool m_inPath = false;
    QPainterPath m_path;
    QRectF m_measured;
    qreal m_areaBudget = 0;
    qreal m_edgeBudget = 0;
    qint64 m_pixelBudget = 0;
    bool m_exhausted = false;
    bool m_clipDirty = true;
    std::vector<std::pair<int, std::unique_ptr<QStringDecoder>>> m_decoders;
};

} // namespace Metafile::detail
