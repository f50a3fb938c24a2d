/*
 * Builds a fixed-size dialog on a painted plate and makes two of its labels behave as links. The
 * constructor installs the dialog as event filter on both labels; the filter then recolours them
 * as the pointer enters and leaves and opens the address on a mouse release. Entering the home
 * label also pushes an application-wide cursor, and m_handShown records that push so that one
 * restore follows it, from the leave event or from the destructor.
 */
#include "app/AboutBox.h"
#include "base/BaseTexts.h"

#include "app/AppTexts.h"
#include "app/ScrollingCaption.h"

#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The rounded, cross-hatched plate the labels sit on.
class Plate : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen 4 wide is centred on its outline, so 2 pixels fall outside the rectangle; the
        // inset of 2 keeps the whole border inside the widget.
        const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(QColor(0x80, 0, 0), 4));
        p.setBrush(QColor(0xf4, 0xf4, 0xf4));
        p.drawRoundedRect(r, 14, 14);
        // A pattern brush paints only the hatch lines, so the plain light fill has to be drawn
        // first to show between them.
        p.setBrush(QBrush(QColor(0xc0, 0xc0, 0xc0), Qt::DiagCrossPattern));
        p.drawRoundedRect(r, 14, 14);
    }
};

QLabel* label(const QString& text, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

void setColor(QLabel* l, Qt::GlobalColor color)
{
    // Replaces the whole style sheet, so the transparent background must be repeated here or it
    // would be lost with the old colour.
    l->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(QColor(color).name()));
}

} // namespace

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    // CustomizeWindowHint drops the default title bar buttons, leaving just the title that is
    // asked for.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(330, 186);

    auto* plate = new Plate(this);
    // Placed by hand to fit the fixed size: the plate ends at 5 + 145 = 150, and the button runs
    // from 155 to 180 of 186.
    plate->setGeometry(5, 5, 321, 145);
    auto* layout = new QVBoxLayout(plate);
    layout->setContentsMargins(14, 10, 14, 8);
    layout->setSpacing(1);

    auto* top = new QHBoxLayout;
    auto* picture = new QLabel(plate);
    picture->setPixmap(QIcon(QStringLiteral(":/varnoq.svg")).pixmap(41, 57));
    picture->setFixedSize(41, 57);
    top->addWidget(picture);
    auto* title = label(QGuiApplication::applicationDisplayName(), Qt::darkGreen, plate);
    // Starting from the label's own font keeps the bold that label() set.
    QFont tf = title->font();
    tf.setPixelSize(19);
    title->setFont(tf);
    title->setText(BaseTexts::appVersionTitle);
    top->addWidget(title, 1);
    auto* small = new QLabel(plate);
    small->setPixmap(QIcon(QStringLiteral(":/icons/compile.svg")).pixmap(32, 32));
    small->setFixedSize(32, 32);
    top->addWidget(small);
    layout->addLayout(top);

    layout->addWidget(label(AppTexts::aboutMaker, Qt::darkBlue, plate));
    layout->addWidget(label(AppTexts::aboutAuthor, Qt::darkBlue, plate));
    m_mail = label(AppTexts::makerMail, Qt::black, plate);
    m_mail->setCursor(Qt::PointingHandCursor);
    m_mail->installEventFilter(this);
    layout->addWidget(m_mail);
    m_home = label(AppTexts::aboutHomeLabel + AppTexts::homePage, Qt::black, plate);
    QFont hf(QStringLiteral("Times New Roman"));
    hf.setPixelSize(13);
    hf.setBold(true);
    m_home->setFont(hf);
    // No cursor is set on this label, unlike the mail one: the filter shows the hand through the
    // override cursor.
    m_home->installEventFilter(this);
    layout->addWidget(m_home);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    ok->setGeometry(128, 155, 75, 25);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    m_ticker = new ScrollingCaption(AppTexts::aboutTicker, this);
    setWindowTitle(AppTexts::aboutTicker);
    connect(m_ticker, &ScrollingCaption::captionChanged, this, &QWidget::setWindowTitle);
}

AboutBox::~AboutBox()
{
    // The box can close with the pointer still over the home label. The override cursor belongs to
    // the application, so it would outlive the dialog.
    if (m_handShown)
        QGuiApplication::restoreOverrideCursor();
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event)
{
    auto* l = qobject_cast<QLabel*>(watched);
    if (l != m_mail && l != m_home)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setColor(l, Qt::blue);
        // Over the home page the hand shows everywhere until the pointer leaves.
        if (l == m_home && !m_handShown) {
            QGuiApplication::setOverrideCursor(Qt::PointingHandCursor);
            m_handShown = true;
        }
        break;
    case QEvent::Leave:
        setColor(l, Qt::black);
        if (l == m_home && m_handShown) {
            QGuiApplication::restoreOverrideCursor();
            m_handShown = false;
        }
        break;
    // The mail address needs the mailto scheme added, while the home page text already carries its
    // own. The caption before the home page is display text and is not part of the URL.
    case QEvent::MouseButtonRelease:
        QDesktopServices::openUrl(l == m_mail
                                      ? QUrl(QStringLiteral("mailto:") + AppTexts::makerMail)
                                      : QUrl(AppTexts::homePage));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}
