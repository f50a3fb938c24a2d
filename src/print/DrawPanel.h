#pragma once

#include "print/SheetLayout.h"

#include <QWidget>

class PageDevice;

// A sheet on screen: every paint sets the page's orientation, records the
// sheet into the sheet picture and plays it back stretched over the panel.
class DrawPanel : public QWidget
{
    Q_OBJECT

public:
    DrawPanel(PageDevice& device, QWidget* parent = nullptr);

    SheetLayout& layout() { return m_layout; }
    const SheetLayout& layout() const { return m_layout; }
    // Sizes the panel for a scale value: its width in portrait, its height in landscape.
    QSize setScale(int value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SheetLayout m_layout;
};
