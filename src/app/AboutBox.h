#pragma once

#include <QDialog>

class QLabel;
class ScrollingCaption;

// "О программе": the title, the maker, two links and a caption that turns
// like a ticker while the box is open.
class AboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
    ~AboutBox() override;

    ScrollingCaption* ticker() const { return m_ticker; }
    QLabel* homeLabel() const { return m_home; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ScrollingCaption* m_ticker;
    QLabel* m_mail;
    QLabel* m_home;
    bool m_handShown = false;
};
