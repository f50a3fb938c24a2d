#pragma once

#include <QSize>

// The page the sheets are laid out for: the printer's resolution and its
// printable area, which depends on the orientation last set.
class PageDevice
{
public:
    virtual ~PageDevice() = default;
    virtual int dpiX() const = 0;
    virtual int dpiY() const = 0;
    virtual void setLandscape(bool landscape) = 0;
    virtual bool landscape() const = 0;
    // Printable width and height in device pixels for the current orientation.
    virtual QSize printableSize() const = 0;
};

// A page of fixed geometry. Without a printer service the sheets are laid out
// on an A4 page at 600 dpi, edge to edge; a PDF file gets the same page.
class FixedPageDevice : public PageDevice
{
public:
    // A4 at 600 dpi: 210 x 297 mm are 4960 x 7016 pixels.
    static constexpr int a4Dpi = 600;
    static constexpr QSize a4Portrait{4960, 7016};

    explicit FixedPageDevice(int dpiX = a4Dpi, int dpiY = a4Dpi, QSize portrait = a4Portrait)
        : m_dpiX(dpiX), m_dpiY(dpiY), m_portrait(portrait)
    {
    }

    int dpiX() const override { return m_dpiX; }
    int dpiY() const override { return m_dpiY; }
    void setLandscape(bool landscape) override { m_landscape = landscape; }
    bool landscape() const override { return m_landscape; }
    QSize printableSize() const override { return m_landscape ? m_portrait.transposed() : m_portrait; }

private:
    int m_dpiX;
    int m_dpiY;
    QSize m_portrait;
    bool m_landscape = false;
};
