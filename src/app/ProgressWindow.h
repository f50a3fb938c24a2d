#pragma once

#include <QWidget>

class QProgressBar;

// The small borderless window that shows how far a compile run has come.
// The run keeps the event loop busy, so every change is painted at once.
class ProgressWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);

    void setValue(int percent);
    int value() const;

private:
    QProgressBar* m_bar;
};
