/*
 * Hands page and status calls to the engine it owns and answers Qt's size queries from the page
 * size and the resolution.
 */
#include "print/pdf/PdfDevice.h"

#include "print/pdf/PdfEngine.h"

#include <climits>
#include <cmath>

PdfDevice::PdfDevice(QIODevice& out, QSizeF pagePoints, int dpi)
    : m_engine(std::make_unique<PdfEngine>(out, pagePoints, dpi)), m_pagePoints(pagePoints),
      m_dpi(dpi)
{
}

// Defined here because the header only declares PdfEngine, and unique_ptr needs the whole type to
// delete it.
PdfDevice::~PdfDevice() = default;

void PdfDevice::setCreator(const QString& creator)
{
    m_engine->setCreator(creator);
}

bool PdfDevice::newPage()
{
    return m_engine->newPage();
}

bool PdfDevice::ok() const
{
    return m_engine->ok();
}

QPaintEngine* PdfDevice::paintEngine() const
{
    return m_engine.get();
}

// A point is 1/72 inch: 595 points at 600 dpi are 4958.33, rounded to 4958 pixels, and 209.9,
// rounded to 210 mm.
int PdfDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return int(std::lround(m_pagePoints.width() * m_dpi / 72.0));
    case PdmHeight:
        return int(std::lround(m_pagePoints.height() * m_dpi / 72.0));
    case PdmWidthMM:
        return int(std::lround(m_pagePoints.width() * 25.4 / 72.0));
    case PdmHeightMM:
        return int(std::lround(m_pagePoints.height() * 25.4 / 72.0));
    case PdmNumColors:
        // Two to the 32nd does not fit an int.
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return QPaintDevice::metric(metric);
    }
}
