/*
 * Wraps a single 0 to 100 progress bar in a fixed-size window; setValue moves the bar and value
 * reads the number back from it.
 */
#include "app/ProgressWindow.h"

#include "app/AppTexts.h"

#include <QProgressBar>
#include <QVBoxLayout>

ProgressWindow::ProgressWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(AppTexts::progressCaption);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setFormat(AppTexts::progressCaption + QStringLiteral(" %p%"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    setFixedSize(300, 25);
    move(204, 168);
}

// A percent outside 0 to 100 is ignored by the bar, so setValue(120) leaves the earlier value in
// place.
void ProgressWindow::setValue(int percent)
{
    m_bar->setValue(percent);
    if (isVisible())
        m_bar->repaint();
}

int ProgressWindow::value() const
{
    return m_bar->value();
}
