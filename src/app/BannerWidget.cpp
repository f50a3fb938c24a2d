/*
 * Animates four cards turning out around a common pivot, followed by a tick that fades in. The
 * animation moves m_phase from 0 to 1 and asks for a repaint at each change, and painting derives
 * every angle and the tick from m_phase alone. As m_phase starts at 1, the picture appears settled
 * until it is first played.
 */
#include "app/BannerWidget.h"

#include <QEventLoop>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

BannerWidget::BannerWidget(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(120, 40);
    setCursor(Qt::PointingHandCursor);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(1400);
    // OutBack runs past the end value before settling, so m_phase exceeds 1 for a while and the
    // cards swing beyond their final angles.
    m_animation.setEasingCurve(QEasingCurve::OutBack);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_phase = v.toReal();
        update();
    });
    connect(&m_animation, &QVariantAnimation::finished, this, &BannerWidget::finished);
}

void BannerWidget::play()
{
    // Calling start() on a running animation does nothing, so a replay has to stop it first.
    m_animation.stop();
    m_animation.start();
}

bool BannerWidget::isPlaying() const
{
    return m_animation.state() == QAbstractAnimation::Running;
}

void BannerWidget::waitUntilStopped()
{
    // With no animation running, no finished signal would come to end the loop below.
    if (!isPlaying())
        return;
    QEventLoop loop;
    connect(this, &BannerWidget::finished, &loop, &QEventLoop::quit);
    // Leaving out user input keeps a click from restarting the animation during the wait; timers
    // and repaints still run.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void BannerWidget::mousePressEvent(QMouseEvent*)
{
    play();
}

void BannerWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal h = height() - 6;
    const qreal w = h * 0.72;
    const QPointF pivot(width() / 2.0, height() - 3);
    const QColor fills[] = {QColor(0xd9, 0xe8, 0xf5), QColor(0xff, 0xf3, 0xd6),
                            QColor(0xe3, 0xf4, 0xe1), QColor(0xff, 0xfd, 0xf5)};
    // Four tickets turn out from one stack, the front one last.
    for (int i = 0; i < 4; ++i) {
        // Gives final angles of -33, -11, 11 and 33 degrees, symmetric about the upright.
        const qreal target = (i - 1.5) * 22.0;
        const qreal angle = target * m_phase;
        p.save();
        p.translate(pivot);
        p.rotate(angle);
        const QRectF card(-w / 2, -h, w, h);
        p.setPen(QPen(QColor(0x1f, 0x3f, 0x6e), 1.2));
        p.setBrush(fills[i]);
        p.drawRoundedRect(card, 3, 3);
        p.setPen(QPen(QColor(0x4a, 0x7f, 0xc1), 1.4));
        for (int line = 1; line <= 3; ++line) {
            const qreal y = card.top() + card.height() * (0.25 + 0.18 * line);
            p.drawLine(QPointF(card.left() + 4, y), QPointF(card.right() - 4, y));
        }
        p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2));
        p.drawLine(QPointF(card.left() + 4, card.top() + card.height() * 0.22),
                   QPointF(card.right() - 4, card.top() + card.height() * 0.22));
        p.restore();
    }
    // The tick that says "done" grows in at the end.
    const qreal tick = qBound(0.0, (m_phase - 0.6) / 0.4, 1.0);
    // Nothing is drawn up to phase 0.6; phase 0.8 gives half opacity, and the bound holds the
    // overshoot at 1.
    if (tick > 0) {
        QPainterPath path;
        const QPointF a(pivot.x() + w * 0.9, pivot.y() - h * 0.45);
        const QPointF b(a.x() + h * 0.15, a.y() + h * 0.25);
        const QPointF c(b.x() + h * 0.35, b.y() - h * 0.55);
        path.moveTo(a);
        path.lineTo(b);
        path.lineTo(c);
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setOpacity(tick);
        p.drawPath(path);
    }
}
