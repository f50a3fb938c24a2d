/*
 * Shows a sheet by setting the page first, then recording the sheet, then playing the record into
 * the widget.
 */
#include "print/DrawPanel.h"

#include <QPainter>

DrawPanel::DrawPanel(PageDevice& device, QWidget* parent) : QWidget(parent), m_layout(device)
{
    setAutoFillBackground(false);
    // Qt no longer clears the background, so paintEvent() must cover every pixel; its white fill
    // does that.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize DrawPanel::setScale(int value)
{
    const QSize size = m_layout.scaledSize(value);
    resize(size);
    return size;
}

void DrawPanel::paintEvent(QPaintEvent*)
{
    m_layout.applyPage();
    m_layout.drawSheet();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_layout.playSheet(painter, QRectF(rect()));
}
