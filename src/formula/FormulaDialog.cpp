/*
 * Lets a formula be typed in linear notation while a preview shows it drawn. Typing, the template
 * buttons and setLinear all change the one input line, and update() parses its text and passes the
 * outcome to the preview, the error label and the insert button together. The preview also holds
 * the parsed formula, which formula() hands out, so it is empty while the text is blank or wrong.
 */
#include "formula/FormulaDialog.h"

#include "formula/FormulaLayout.h"
#include "formula/FormulaTexts.h"
#include "formula/LinearNotation.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The preview's text size, in pixels: large enough to read indices.
constexpr qreal kPreviewSize = 28;

struct Template
{
    const char* caption; // UTF-8
    const char* tip;     // UTF-8
    const char* text;
    // Counted in characters of the text, an escaped backslash being one: in \frac{}{} the 6 falls
    // between the first pair of braces, where the numerator goes.
    int caret; // -1: at the end
};

// The constructs a teacher uses most, in the order of the button row.
const Template kConstructs[] = {
    {"a/b", "Дробь", "\\frac{}{}", 6},
    {"x²", "Степень", "^{}", 2},
    {"x₁", "Индекс", "_{}", 2},
    {"√x", "Квадратный корень", "\\sqrt{}", 6},
    {"ⁿ√x", "Корень степени n", "\\sqrt[]{}", 6},
    {"∑", "Сумма", "\\sum_{}^{}", 6},
    {"∫", "Интеграл", "\\int_{}^{}", 6},
    {"lim", "Предел", "\\lim_{x \\to }", 12},
    {"( )", "Скобки", "\\left(  \\right)", 7},
    {"[ ]", "Квадратные скобки", "\\left[  \\right]", 7},
    {"| |", "Модуль", "\\left|  \\right|", 7},
    {"(⋮)", "Матрица", "\\begin{pmatrix}  &  \\\\  &  \\end{pmatrix}", 16},
    {"{⋮", "Система", "\\begin{cases}  \\\\  \\end{cases}", 14},
    {"x̄", "Черта сверху", "\\overline{}", 10},
    {"a⃗", "Вектор", "\\vec{}", 5},
    {"Т", "Текст", "\\text{}", 6},
};

// Each text ends with a blank so that a letter typed next does not run into the command's name:
// \le and x must give "\le x", not "\lex".
const Template kSigns[] = {
    {"≤", "Меньше или равно", "\\le ", -1},
    {"≥", "Больше или равно", "\\ge ", -1},
    {"≠", "Не равно", "\\ne ", -1},
    {"≈", "Приближённо равно", "\\approx ", -1},
    {"±", "Плюс-минус", "\\pm ", -1},
    {"·", "Умножение точкой", "\\cdot ", -1},
    {"×", "Умножение крестом", "\\times ", -1},
    {"÷", "Деление", "\\div ", -1},
    {"∞", "Бесконечность", "\\infty ", -1},
    {"→", "Стрелка", "\\to ", -1},
    {"∈", "Принадлежит", "\\in ", -1},
    {"∠", "Угол", "\\angle ", -1},
    {"⊥", "Перпендикулярно", "\\perp ", -1},
    {"∥", "Параллельно", "\\parallel ", -1},
    {"°", "Градус", "\\degree ", -1},
    {"α", "Альфа", "\\alpha ", -1},
    {"β", "Бета", "\\beta ", -1},
    {"π", "Пи", "\\pi ", -1},
};

} // namespace

FormulaPreview::FormulaPreview(QWidget* parent) : QWidget(parent)
{
    setBackgroundRole(QPalette::Base);
    // Qt fills the background before paintEvent, which therefore draws only the content and can
    // return early on an empty formula.
    setAutoFillBackground(true);
    setMinimumHeight(120);
}

void FormulaPreview::setFormula(const Math::Formula& formula)
{
    m_formula = formula;
    // Only schedules a repaint, so setting the placeholder and the formula one after the other
    // normally costs one painting.
    QWidget::update();
}

void FormulaPreview::setPlaceholderShown(bool shown)
{
    m_placeholder = shown;
    QWidget::update();
}

QSize FormulaPreview::sizeHint() const
{
    return {480, 140};
}

void FormulaPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(palette().color(QPalette::Text));
    if (m_formula.isEmpty()) {
        // A wrong text leaves the formula empty as well, but then the box stays blank, since the
        // error label does the explaining.
        if (m_placeholder) {
            painter.setPen(palette().color(QPalette::PlaceholderText));
            painter.drawText(rect(), Qt::AlignCenter, FormulaTexts::emptyPreview);
        }
        return;
    }
    // Laid out afresh at each painting and always at full size; fitting to the box is left to the
    // painter's scale.
    const FormulaLayout layout(m_formula, kPreviewSize);
    // A formula wider or taller than the box is drawn smaller to fit.
    const qreal scale = std::min({1.0, (width() - 16) / std::max(layout.width(), 1.0),
                                  (height() - 16) / std::max(layout.size().height(), 1.0)});
    // Centres the formula by its scaled size, and comes before scale() so that the offset is in
    // widget pixels. In a 480 by 140 box, a formula 928 wide and 100 high gets the scale 464 / 928
    // = 0.5 and starts at x = 8, y = 45. The 1.0 in the scale keeps small formulas from being
    // enlarged.
    painter.translate((width() - layout.width() * scale) / 2,
                      (height() - layout.size().height() * scale) / 2);
    painter.scale(scale, scale);
    layout.draw(painter, QPointF(0, layout.ascent()));
}

FormulaDialog::FormulaDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(FormulaTexts::dialogTitle);
    auto* layout = new QVBoxLayout(this);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    int column = 0;
    // Puts one button into the given row at the next free column. It uses the constructor's locals
    // by reference, so it must not outlive the constructor.
    auto addButton = [&](const Template& item, int row) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(item.caption));
        // A screen reader reads what the button puts in, not its sign.
        if (*item.tip) {
            button->setToolTip(QString::fromUtf8(item.tip));
            button->setAccessibleName(button->toolTip());
        }
        button->setMinimumWidth(32);
        const QString text = QString::fromLatin1(item.text);
        const int caret = item.caret < 0 ? int(text.size()) : item.caret;
        // The text and the caret offset are captured by value, because the click comes long after
        // the constructor's locals are gone.
        connect(button, &QToolButton::clicked, this,
                [this, text, caret] { insertTemplate(text, caret); });
        buttons->addWidget(button, row, column++);
    };
    for (const auto& item : kConstructs)
        addButton(item, 0);
    // The signs start their own row from the left again.
    column = 0;
    for (const auto& item : kSigns)
        addButton(item, 1);
    layout->addLayout(buttons);

    m_note = new QLabel(FormulaTexts::replacesObject, this);
    m_note->setWordWrap(true);
    // Stays out of sight until setReplacingObject(true).
    m_note->hide();
    layout->addWidget(m_note);

    auto* inputLabel = new QLabel(FormulaTexts::inputLabel, this);
    layout->addWidget(inputLabel);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("FormulaInput"));
    inputLabel->setBuddy(m_input);
    layout->addWidget(m_input);

    m_preview = new FormulaPreview(this);
    layout->addWidget(m_preview, 1);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("FormulaError"));
    m_error->setWordWrap(true);
    m_error->setTextFormat(Qt::PlainText); // it quotes what was typed
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x00));
    m_error->setPalette(errorPalette);
    layout->addWidget(m_error);

    auto* box = new QDialogButtonBox(this);
    m_insert = box->addButton(FormulaTexts::insert, QDialogButtonBox::AcceptRole);
    box->addButton(FormulaTexts::cancel, QDialogButtonBox::RejectRole);
    // Enter in the input line presses this button. While update() keeps it disabled, Enter does
    // nothing, so the dialog is not accepted that way with a blank or wrong text.
    m_insert->setDefault(true);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);

    // Connected after all the widgets are made, since update() uses the preview, the error label
    // and the insert button.
    connect(m_input, &QLineEdit::textChanged, this, [this] { update(); });
    // The empty line has emitted no change yet; this first call shows the placeholder and disables
    // the insert button.
    update();
    m_input->setFocus();
}

void FormulaDialog::setLinear(const QString& text)
{
    m_input->setText(text);
    // Setting the text the line already holds emits no textChanged, so the state is brought up to
    // date here in any case. After a real change this is a harmless second run.
    update();
}

QString FormulaDialog::linear() const
{
    return m_input->text();
}

void FormulaDialog::setReplacingObject(bool replacing)
{
    m_note->setVisible(replacing);
}

// Follows the text at once, because update() runs within each change of the line; an empty formula
// means blank or wrong text.
const Math::Formula& FormulaDialog::formula() const
{
    return m_preview->formula();
}

void FormulaDialog::insertTemplate(const QString& text, int caret)
{
    // Read before the insert, which moves the caret to the end of the new text. With the caret at
    // 3, \frac{}{} puts it at 3 + 6 = 9, inside the first braces.
    const int at = m_input->cursorPosition();
    m_input->insert(text);
    m_input->setCursorPosition(at + caret);
    // A button pressed from the keyboard has the focus; typing is to go on in the line.
    m_input->setFocus();
}

// Hides QWidget::update(), so a plain update() in this class parses the text and does not ask for
// a repaint.
void FormulaDialog::update()
{
    const bool empty = m_input->text().trimmed().isEmpty();
    m_preview->setPlaceholderShown(empty);
    if (empty) {
        // Drops the formula parsed earlier, so that formula() does not return one the line no
        // longer holds.
        m_preview->setFormula({});
        m_error->clear();
        m_insert->setEnabled(false);
        return;
    }
    // The text is parsed as typed; trimming served only to tell a blank line.
    const auto result = LinearNotation::parse(m_input->text());
    if (result.ok()) {
        m_preview->setFormula(result.formula);
        m_error->clear();
    } else {
        // The last good drawing goes as soon as the text is wrong, so preview and error never
        // contradict each other.
        m_preview->setFormula({});
        m_error->setText(result.error);
    }
    m_insert->setEnabled(result.ok());
}
