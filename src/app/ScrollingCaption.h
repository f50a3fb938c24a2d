#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

// Turns a window caption like a ticker: every interval the caption starts one
// character further on, the text followed by a gap and then its beginning.
// The owner shows whatever captionChanged hands it.
class ScrollingCaption : public QObject
{
    Q_OBJECT

public:
    enum Direction { Left, Right };

    // caption is the owner's caption at creation: the text to turn.
    explicit ScrollingCaption(const QString& caption, QObject* parent = nullptr);
    ~ScrollingCaption() override;

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Direction direction() const { return m_direction; }
    void setDirection(Direction direction) { m_direction = direction; }
    // Also copies each turned text into the application's title.
    bool isMainWindow() const { return m_isMainWindow; }
    QString space() const { return m_space; }
    void setSpace(const QString& space) { m_space = space; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Milliseconds between two steps; 0 stops the turning.
    quint16 interval() const { return m_interval; }
    void setInterval(quint16 interval);
    // 1-based position in caption + space where the shown text begins.
    int turnPos() const { return m_turnPos; }
    bool isTurning() const { return m_timer.isActive(); }

public slots:
    // One tick of the ticker.
    void step();

signals:
    // The owner's caption is to become this text.
    void captionChanged(const QString& text);
    // After every step.
    void processCaption(ScrollingCaption* sender);

private:
    void restartTimer();
    void show(const QString& text);

    QString m_caption;
    Direction m_direction = Left;
    bool m_isMainWindow = false;
    QString m_space = QStringLiteral("     ");
    bool m_enabled = true;
    quint16 m_interval = 200;
    int m_turnPos = 1;
    QTimer m_timer;
};
