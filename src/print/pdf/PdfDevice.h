#pragma once

#include <QPaintDevice>
#include <QSizeF>
#include <memory>

class PdfEngine;
class QIODevice;

// A PDF file as a paint device: pages of one size, drawn on in device pixels
// of the given resolution, written into `out` as they are finished.
class PdfDevice : public QPaintDevice
{
public:
    PdfDevice(QIODevice& out, QSizeF pagePoints, int dpi);
    ~PdfDevice() override;

    void setCreator(const QString& creator);
    // Ends the page and starts the next one; false when writing failed.
    bool newPage();
    // Whether everything written so far reached `out`.
    bool ok() const;

    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    std::unique_ptr<PdfEngine> m_engine;
    QSizeF m_pagePoints;
    int m_dpi;
};
