#pragma once

#include "print/pdf/PdfFonts.h"
#include "print/pdf/PdfObjects.h"

#include <QBrush>
#include <QHash>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QSizeF>
#include <QTransform>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

// Paints into a PDF file, page by page, for the sheets printed to a file:
// text as text in embedded font subsets, one text object per run of
// characters; paths, clipping, pictures and transparency as PDF has them.
// What it does not claim to do, QPainter breaks down into what it does
// (gradients and pattern brushes arrive as pictures).
//
// Everything is drawn in device pixels: the page's own transformation turns
// them into points, with the y axis down as the painter has it.
class PdfEngine : public QPaintEngine
{
public:
    // `pagePoints`: the size of every page; `dpi`: device pixels per inch.
    PdfEngine(QIODevice& out, QSizeF pagePoints, int dpi);
    ~PdfEngine() override;

    void setCreator(const QString& creator) { m_creator = creator; }
    // Ends the page being drawn and starts the next; false when the file
    // could not be written.
    bool newPage();
    // Whether every byte written so far reached the device.
    bool ok() const { return m_objects.ok(); }

    bool begin(QPaintDevice* device) override;
    bool end() override;
    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags flags) override;
    void drawTextItem(const QPointF& p, const QTextItem& textItem) override;
    Type type() const override { return QPaintEngine::User; }

private:
    struct Written;
    void startPage();
    void finishPage();
    // Brings the page's clipping up to the painter's before drawing.
    void applyClip();
    void setClip(const QPainterPath& path, Qt::ClipOperation op);
    void appendPath(const QPainterPath& devicePath);
    void fillAndStroke(const QPainterPath& devicePath, bool fill, bool stroke);
    void fillByPicture(const QPainterPath& devicePath, const QBrush& brush);
    void setFillColor(const QColor& color) { setColor(m_written.fill, color, " rg\n"); }
    void setStrokeColor(const QColor& color) { setColor(m_written.stroke, color, " RG\n"); }
    // Writes the colour with its operator unless it is the one written last.
    void setColor(std::optional<QRgb>& written, const QColor& color, const char* op);
    void setAlpha(double fill, double stroke);
    void setStroke(const QPen& pen);
    void appendMatrix(const QTransform& m);
    bool drawTextAsText(const QPointF& p, const QTextItem& textItem);
    void placeImage(const QRectF& rect, const QImage& image, const QRectF& source, qint64 key,
                    QHash<qint64, int>& written);
    int imageObject(const QImage& image);

    PdfObjects m_objects;
    PdfFonts m_fonts;
    QSizeF m_pagePoints;
    int m_dpi;
    QString m_creator;
    int m_pagesObject = 0;
    int m_resourcesObject = 0;
    std::vector<int> m_pageObjects;
    QByteArray m_page; // the content stream of the page being drawn
    bool m_pageOpen = false;

    // The painter's state.
    QTransform m_matrix;
    QPen m_pen;
    QBrush m_brush;
    double m_opacity = 1;
    std::vector<QPainterPath> m_clips; // in device pixels, all intersected
    bool m_clipEnabled = false;
    bool m_clipDirty = false;

    // What the page's stream last set, inside the current clip group.
    struct Written
    {
        bool inClip = false;
        std::optional<QRgb> fill; // none: not written since the clip began
        std::optional<QRgb> stroke;
        QByteArray strokeStyle; // width, dashes, caps, joins as written
        QByteArray alpha;       // the graphics state name in use, empty: opaque
        const PdfFontFace* font = nullptr;
        int fontPart = 0;
        double fontSize = 0;
    } m_written;

    // Scratch room of the text drawing, kept between runs.
    std::string m_run;
    std::vector<unsigned> m_glyphs;
    std::vector<double> m_advances;

    QHash<QByteArray, QByteArray> m_alphaStates; // "/ca 0.5/CA 1" -> "A1"
    // Pictures written, by their cache key: the number of their /I name.
    QHash<qint64, int> m_images;
    QHash<qint64, int> m_pixmaps;
    std::vector<int> m_imageOrder; // objects of /I1, /I2...
};
