#pragma once

#include <QVariantAnimation>
#include <QWidget>

// The animated picture at the right of the top strip: tickets fan out of a
// stack and settle. It plays once per start; a click starts it again.
class BannerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit BannerWidget(QWidget* parent = nullptr);

    void play();
    bool isPlaying() const;
    // Returns when the animation has stopped, handling events meanwhile.
    void waitUntilStopped();
    void setDuration(int ms) { m_animation.setDuration(ms); }

    QSize sizeHint() const override { return QSize(150, 44); }

signals:
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QVariantAnimation m_animation;
    qreal m_phase = 1.0;
};
