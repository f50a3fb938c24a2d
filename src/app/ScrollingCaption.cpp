/*
 * Rotates a caption on a timer and sends each turned text out through show. Changing the caption
 * or the enabled state shows the plain text at once, puts the position back to 1 and restarts the
 * timer, while a new interval only restarts it.
 */
#include "app/ScrollingCaption.h"

#include <QGuiApplication>

ScrollingCaption::ScrollingCaption(const QString& caption, QObject* parent)
    : QObject(parent), m_caption(caption)
{
    connect(&m_timer, &QTimer::timeout, this, &ScrollingCaption::step);
    restartTimer();
}

ScrollingCaption::~ScrollingCaption()
{
    // The owner is left with its plain caption, not a half-turned one.
    setEnabled(false);
}

void ScrollingCaption::restartTimer()
{
    m_timer.stop();
    if (m_interval != 0 && m_enabled)
        m_timer.start(m_interval);
}

void ScrollingCaption::show(const QString& text)
{
    emit captionChanged(text);
    if (m_isMainWindow && qGuiApp)
        QGuiApplication::setApplicationDisplayName(text);
}

void ScrollingCaption::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    show(m_caption);
    m_turnPos = 1;
    restartTimer();
}

void ScrollingCaption::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    show(m_caption);
    m_turnPos = 1;
    restartTimer();
}

void ScrollingCaption::setInterval(quint16 interval)
{
    if (interval == m_interval)
        return;
    m_interval = interval;
    restartTimer();
}

void ScrollingCaption::step()
{
    const QString text = m_caption + m_space;
    const int n = int(text.size());
    if (n > 0) {
        // The gap may have been shortened since the last step, so the position is clamped before
        // use. With "AB" and a gap of two spaces, n is 4: position 2 shows "B", the gap, then "A",
        // and Left goes from 4 back to 1.
        const int from = qBound(1, m_turnPos, n) - 1;
        show(text.mid(from) + text.left(from));
        if (m_direction == Left) {
            if (++m_turnPos > n)
                m_turnPos = 1;
        } else {
            if (--m_turnPos <= 0)
                m_turnPos = n;
        }
    }
    emit processCaption(this);
}
