/*
 * Builds the symbol table window and keeps its list, preview and buttons in step with the font,
 * size and character set boxes. A new font refills the list through caseFont, while a new
 * character set only relabels the rows and a new size only changes their font. Each row carries
 * its code in Qt::UserRole, and selectedCode reads that back, so the code never has to be worked
 * out from the character shown. The document is not touched here: inserting and undoing go out as
 * signals.
 */
#include "editor/SymbolWindow.h"

#include "editor/EditorTexts.h"
#include "editor/Inserts.h"
#include "settings/FontList.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>

namespace T = EditorTexts;

namespace {
// Put in front of the picker's names when they lack it, so that the lookup at the end of the
// constructor finds an index.
const QString startFont = QStringLiteral("Symbol");
// The largest size of the preview's sign; showPreview goes below it for wide or tall signs, never
// above.
constexpr int previewPoints = 48;
} // namespace

SymbolWindow::SymbolWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("fmSymbol"));
    setWindowTitle(T::symbolCaption);

    auto* label1 = new QLabel(T::chooseFont, this);
    label1->setObjectName(QStringLiteral("Label1"));
    m_fontNameBox = new QComboBox(this);
    m_fontNameBox->setObjectName(QStringLiteral("FontNameBox"));
    QStringList names = FontList::pickerNames();
    if (FontList::indexOf(names, startFont) < 0)
        names.prepend(startFont);
    m_fontNameBox->addItems(names);
    m_fontNameBox->setAccessibleName(T::chooseFont);
    label1->setBuddy(m_fontNameBox);

    auto* label3 = new QLabel(T::symbolSize, this);
    label3->setObjectName(QStringLiteral("Label3"));
    m_sizeSymbol = new QSpinBox(this);
    m_sizeSymbol->setObjectName(QStringLiteral("SizeSymbol"));
    // Zero is allowed: the list then keeps the default size of a QFont, and insertRequested
    // carries the 0 as it is.
    m_sizeSymbol->setRange(0, 48);
    m_sizeSymbol->setValue(12);
    m_sizeSymbol->setAccessibleName(T::symbolSize);
    label3->setBuddy(m_sizeSymbol);
    auto* label2 = new QLabel(T::charset, this);
    label2->setObjectName(QStringLiteral("Label2"));
    m_charset = new QSpinBox(this);
    m_charset->setObjectName(QStringLiteral("Charset"));
    // The bounds are the values of SymbolTable::Charset, from Ansi (0) to Symbol (2).
    m_charset->setRange(0, 2);
    m_charset->setValue(SymbolTable::Symbol);
    m_charset->setAccessibleName(T::charset);
    label2->setBuddy(m_charset);

    // Four columns of characters; Up and Down step one character, as in a
    // list box of columns.
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ListSymbol"));
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setGridSize(QSize(40, 24));
    m_list->setMinimumHeight(24 * 6 + 8);
    m_list->setAccessibleName(T::symbolList);

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("ImageSymbol"));
    m_preview->setFixedSize(81, 89);
    m_preview->setAlignment(Qt::AlignCenter);

    m_insertBtn = new QPushButton(T::insertBtn, this);
    m_insertBtn->setObjectName(QStringLiteral("InsertBtn"));
    m_cancelBtn = new QPushButton(T::cancelBtn, this);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_closeBtn = new QPushButton(T::closeBtn, this);
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0, 1, 2);
    grid->addWidget(m_fontNameBox, 1, 0, 1, 2);
    grid->addWidget(label3, 2, 0);
    grid->addWidget(m_sizeSymbol, 2, 1);
    grid->addWidget(label2, 3, 0);
    grid->addWidget(m_charset, 3, 1);
    grid->addWidget(m_list, 4, 0, 1, 2);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_insertBtn);
    buttons->addWidget(m_cancelBtn);
    buttons->addWidget(m_closeBtn);
    buttons->addStretch(1);
    grid->addWidget(m_preview, 5, 0);
    grid->addLayout(buttons, 5, 1);
    resize(200, 303);

    // Connected only now, because addItems makes the first name current and caseFont would then
    // run before the list exists.
    connect(m_fontNameBox, &QComboBox::currentTextChanged, this,
            [this](const QString& name) { caseFont(name); });
    connect(m_charset, &QSpinBox::valueChanged, this, [this] {
        // The same codes, drawn in the other character set.
        applyListFont();
        relabel();
    });
    connect(m_sizeSymbol, &QSpinBox::valueChanged, this, [this] { applyListFont(); });
    // A character chosen by the mouse or with the keyboard: the buttons are
    // for both.
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedCode() >= 0)
            setButtonsEnabled(true);
    });
    connect(m_list, &QListWidget::currentItemChanged, this, [this] { showPreview(); });
    connect(m_insertBtn, &QPushButton::clicked, this, [this] {
        m_inserted = true;
        const int code = selectedCode();
        // The buttons stay enabled when a new font empties the list, so a press can come with
        // nothing selected; the test keeps -1 from going out as a code.
        if (code >= 0)
            emit insertRequested(code, fontName(), charset(), symbolSize());
    });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] {
        // The flag stays set after an undo, so each further press asks for one more step.
        if (m_inserted)
            emit undoRequested();
    });
    connect(m_closeBtn, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes it, as it closes a dialog.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);

    m_fontNameBox->setCurrentIndex(FontList::indexOf(names, startFont));
    // Selecting the index emits nothing if it is current already, as when the name was put in
    // front and stands at 0. The list is therefore filled here in any case; a second fill just
    // replaces the first.
    caseFont(startFont);
    setButtonsEnabled(false);
}

QString SymbolWindow::fontName() const
{
    return m_fontNameBox->currentText();
}

int SymbolWindow::charset() const
{
    return m_charset->value();
}

int SymbolWindow::symbolSize() const
{
    return m_sizeSymbol->value();
}

// A row can be current without being selected, for instance when the list merely gets the focus,
// so both are checked.
int SymbolWindow::selectedCode() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

// The characters come from the argument but their font from the font box, so the name passed must
// be the one the box shows. Clearing the list drops the selection too.
void SymbolWindow::caseFont(const QString& fontName)
{
    m_list->clear();
    const QString chars = SymbolTable::characters(fontName, charset());
    for (int i = 0; i < chars.size(); ++i) {
        auto* item = new QListWidgetItem(QString(chars.at(i)), m_list);
        // Relies on the characters coming in ascending order of code without gaps: row 0 is 97,
        // row 158 is 255.
        item->setData(Qt::UserRole, SymbolTable::firstCode + i);
        item->setTextAlignment(Qt::AlignCenter);
    }
    applyListFont();
}

void SymbolWindow::applyListFont()
{
    QFont f(fontName());
    if (symbolSize() > 0)
        f.setPointSize(symbolSize());
    m_list->setFont(f);
    // The cell grows with the font but never falls below 24 pixels: a height of 16 gives 24 and a
    // cell of 32 by 24, a height of 30 gives 34 and a cell of 42 by 34.
    const int side = qMax(24, QFontMetrics(f).height() + 4);
    m_list->setGridSize(QSize(side + 8, side));
}

// Changes the texts in place instead of refilling, so the selected row, and with it the code,
// survives a change of character set.
void SymbolWindow::relabel()
{
    for (int i = 0; i < m_list->count(); ++i) {
        QListWidgetItem* item = m_list->item(i);
        item->setText(
            QString(SymbolTable::character(item->data(Qt::UserRole).toInt(), fontName(), charset())));
    }
    // The current row is still the same one, so currentItemChanged does not fire and the preview
    // has to be redrawn from here.
    showPreview();
}

void SymbolWindow::showPreview()
{
    const QListWidgetItem* item = m_list->currentItem();
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below works in
    // the label's own units and stays sharp: at ratio 2 the 81 by 89 label gets 162 by 178 pixels.
    QPixmap picture(m_preview->size() * m_preview->devicePixelRatioF());
    picture.setDevicePixelRatio(m_preview->devicePixelRatioF());
    picture.fill(Qt::white);
    if (item) {
        QPainter p(&picture);
        QFont f = m_list->font();
        // Replaces the size taken over with the list's font, so the size box has no effect on the
        // preview.
        f.setPointSize(previewPoints);
        // Scaled down to fit, keeping its proportions.
        const QFontMetrics metrics(f);
        const QString text = item->text();
        const QRect bounds = metrics.boundingRect(text);
        // A sign 100 wide and 70 high gives 81 / 108 = 0.75 across and more than 1 down, so it is
        // drawn at 36 points. The 8 leaves some room at the sides, and qMax keeps an empty box
        // from dividing by zero.
        const double scale =
            qMin(1.0, qMin(m_preview->width() / double(qMax(1, bounds.width() + 8)),
                           m_preview->height() / double(qMax(1, metrics.height()))));
        f.setPointSizeF(previewPoints * scale);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(QRect(QPoint(0, 0), m_preview->size()), Qt::AlignCenter, text);
    }
    // With no current row this is the plain white picture, which wipes the sign shown before.
    m_preview->setPixmap(picture);
}

void SymbolWindow::setButtonsEnabled(bool enabled)
{
    m_insertBtn->setEnabled(enabled);
    m_cancelBtn->setEnabled(enabled);
}

void SymbolWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window outlives its closing, so the flag is reset at each showing: undo is offered only
    // for what was inserted since. A selection left from last time still counts for the buttons.
    m_inserted = false;
    setButtonsEnabled(selectedCode() >= 0);
}
