/*
 * Builds the print settings window and carries a set of print values into its controls and back
 * out. The constructor creates the controls and gives the radio buttons numeric ids; load() and
 * values() translate between those ids and the value fields, so the ids and both methods must
 * change together. The expected order is load(), show, then values() once a button has closed the
 * window, because the constructor itself checks no radio button. Showing the window also places
 * the two sheet number boxes, which no layout manages.
 */
#include "print/PrintPageDialog.h"

#include "print/PrintTexts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QVBoxLayout>
#include <climits>

namespace {

// The spin boxes take any number; the layout limits what it uses.
QSpinBox* unboundedSpin(QWidget* parent, const char* name)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setRange(INT_MIN, INT_MAX);
    // An explicit minimum replaces the minimum size hint, which is wide here because the box makes
    // room for the eleven characters of INT_MIN.
    box->setMinimumWidth(64);
    return box;
}

} // namespace

PrintPageDialog::PrintPageDialog(QWidget* parent) : QDialog(parent)
{
    namespace T = PrintTexts;
    setObjectName(QStringLiteral("fmPageOffset"));
    setWindowTitle(T::setupCaption);
    // With CustomizeWindowHint only the title bar is requested, without a close button. Escape
    // still rejects the dialog, bypassing the cancel button's handler, so m_printNow then keeps
    // the value it had.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto* margins = new QGroupBox(T::marginsGroup, this);
    margins->setObjectName(QStringLiteral("GroupBox1"));
    auto* marginGrid = new QGridLayout(margins);
    const QString marginLabels[4] = {T::marginTop, T::marginLeft, T::marginRight,
                                     T::marginBottom};
    // The index order top, left, right, bottom is repeated in load() and values(); it differs from
    // the field order in PrintPageValues.
    const char* marginNames[4] = {"TopMargin", "LeftMargin", "RightMargin", "BottomMargin"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = unboundedSpin(margins, marginNames[i]);
        auto* label = new QLabel(marginLabels[i], margins);
        label->setBuddy(m_margins[i]);
        marginGrid->addWidget(label, i, 0);
        marginGrid->addWidget(m_margins[i], i, 1);
    }

    auto* orient = new QGroupBox(T::orientGroup, this);
    orient->setObjectName(QStringLiteral("rgOrient"));
    auto* orientLayout = new QVBoxLayout(orient);
    m_orient = new QButtonGroup(this);
    for (const QString& caption : {T::portrait, T::landscape}) {
        auto* item = new QRadioButton(caption, orient);
        // The group's size before the insertion serves as the id: portrait gets 0 and landscape 1,
        // which is what load() and values() rely on.
        m_orient->addButton(item, m_orient->buttons().size());
        orientLayout->addWidget(item);
    }

    // The second item's caption leaves room for the two sheet numbers, which
    // stand in its line after "с" and after "по".
    auto* range = new QGroupBox(T::rangeGroup, this);
    range->setObjectName(QStringLiteral("PrintRange"));
    auto* rangeLayout = new QVBoxLayout(range);
    m_range = new QButtonGroup(this);
    // The captions must stay in the order of the PrintRange enumerators, since the ids 0, 1 and 2
    // are cast to and from that enum.
    for (const QString& caption : {T::rangeAll, T::rangePages, T::rangeSelection}) {
        auto* item = new QRadioButton(caption, range);
        m_range->addButton(item, m_range->buttons().size());
        rangeLayout->addWidget(item);
    }
    m_pagesItem = static_cast<QRadioButton*>(m_range->button(1));
    m_pagesItem->setMinimumHeight(28);
    // Both boxes are children of the radio button, so they move with it, but its size hint takes
    // no account of them.
    m_from = unboundedSpin(m_pagesItem, "FromPage");
    m_to = unboundedSpin(m_pagesItem, "ToPage");
    // They stand in the item's caption, which no label ties to them.
    m_from->setAccessibleName(T::fromPageName);
    m_to->setAccessibleName(T::toPageName);

    m_numbering = new QCheckBox(T::numbering, this);
    m_numbering->setObjectName(QStringLiteral("Numering"));
    m_cutLines = new QCheckBox(T::cutLines, this);
    m_cutLines->setObjectName(QStringLiteral("CutLines"));
    m_copies = unboundedSpin(this, "Copies");
    auto* copiesRow = new QHBoxLayout;
    auto* copiesLabel = new QLabel(T::copies, this);
    copiesLabel->setBuddy(m_copies);
    copiesRow->addWidget(copiesLabel);
    copiesRow->addWidget(m_copies);
    copiesRow->addStretch();

    auto* columns = new QGroupBox(T::columnsGroup, this);
    columns->setObjectName(QStringLiteral("rgColumns"));
    auto* columnsGrid = new QGridLayout(columns);
    m_columns = new QButtonGroup(this);
    // Ids run from 0 to 4 and stand for one to five columns. Item 2 lands in row 2 of the first
    // grid column, item 3 in row 0 of the second.
    for (int i = 0; i < 5; ++i) {
        auto* item = new QRadioButton(T::columnNames[i], columns);
        m_columns->addButton(item, i);
        // Two columns, filled top to bottom.
        columnsGrid->addWidget(item, i % 3, i / 3);
    }

    m_printer = new QPushButton(T::printerProperties, this);
    m_printer->setObjectName(QStringLiteral("SetPrint"));
    m_print = new QPushButton(T::printButton, this);
    m_print->setObjectName(QStringLiteral("btOk"));
    m_preview = new QPushButton(T::previewButton, this);
    m_preview->setObjectName(QStringLiteral("Preview"));
    m_cancel = new QPushButton(T::cancelButton, this);
    m_cancel->setObjectName(QStringLiteral("btCancel"));
    m_print->setDefault(true);

    connect(m_print, &QPushButton::clicked, this, [this] {
        // The flag is set before accept(), so that code reacting to the accepted signal already
        // reads the right PrintNow from values().
        m_printNow = true;
        accept();
    });
    connect(m_preview, &QPushButton::clicked, this, [this] {
        m_printNow = false;
        accept();
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_printNow = false;
        reject();
    });
    connect(m_printer, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a handler the button does
        // nothing.
        if (m_printerDialog)
            m_printerDialog();
    });

    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(margins);
    leftColumn->addWidget(orient);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(range);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_numbering);
    checks->addWidget(m_cutLines);
    rightColumn->addLayout(checks);
    rightColumn->addLayout(copiesRow);
    rightColumn->addWidget(columns);
    auto* top = new QHBoxLayout;
    top->addLayout(leftColumn);
    top->addLayout(rightColumn, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_printer);
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(top);
    outer->addLayout(buttons);
    // The extra width of one spin box makes up for the number boxes the layout cannot see. With a
    // hint of 300x250 and a box 100 wide, the window becomes 473x250.
    setFixedSize(sizeHint().expandedTo(QSize(373, 231)) + QSize(m_from->sizeHint().width(), 0));
}

// Placement waits until the window is shown, when the layout has given the item its height and its
// style and font are settled. It is repeated on every show.
void PrintPageDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The sheet numbers go where the caption's blanks are.
    QStyleOptionButton option;
    option.initFrom(m_pagesItem);
    const int indicator = m_pagesItem->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth,
                                                             &option, m_pagesItem) +
                          m_pagesItem->style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing,
                                                            &option, m_pagesItem);
    const QFontMetrics metrics = m_pagesItem->fontMetrics();
    const QString caption = m_pagesItem->text();
    // Both markers must occur in the caption. With "с " at index 9 and "по" at 16, afterC is 11,
    // the first box starts after 11 characters, the second after 18, and the five characters
    // between give the width.
    const int afterC = int(caption.indexOf(QStringLiteral("с "))) + 2;
    const int beforePo = int(caption.lastIndexOf(QStringLiteral("по")));
    const int fromX = indicator + metrics.horizontalAdvance(caption.left(afterC));
    const int toX = indicator + metrics.horizontalAdvance(caption.left(beforePo + 2)) + 4;
    const int width = std::max(40, metrics.horizontalAdvance(caption.mid(afterC, beforePo -
                                                                                    afterC)) - 4);
    const int height = std::min(m_pagesItem->height(), m_from->sizeHint().height());
    // Centres the boxes in the item: a height of 22 in an item of 28 gives y = 3.
    const int y = (m_pagesItem->height() - height) / 2;
    m_from->setGeometry(fromX, y, width, height);
    m_to->setGeometry(toX, y, width, height);
    // A child widget is clipped to its parent, so the item must reach past the second box.
    m_pagesItem->setMinimumWidth(toX + width + 4);
}

void PrintPageDialog::load(const PrintPageValues& v)
{
    m_margins[0]->setValue(v.TopMargin);
    m_margins[1]->setValue(v.LeftMargin);
    m_margins[2]->setValue(v.RightMargin);
    m_margins[3]->setValue(v.BottomMargin);
    m_orient->button(v.Orient ? 1 : 0)->setChecked(true);
    m_copies->setValue(v.Copies);
    m_numbering->setChecked(v.Numering);
    m_cutLines->setChecked(v.CutLines);
    // A count below the first item selects "Одна", beyond the last "Пять".
    m_columns->button(std::clamp(v.Columns - 1, 0, 4))->setChecked(true);
    // The id lookup returns null for an unknown number, so Range must hold one of the three
    // enumerators.
    m_range->button(int(v.Range))->setChecked(true);
    m_from->setValue(v.FromPage);
    m_to->setValue(v.ToPage);
    // Clears what an earlier print click left behind when the same dialog is used again.
    m_printNow = false;
}

// Numbers are passed on unchecked, including negative margins or a first sheet above the last.
PrintPageValues PrintPageDialog::values() const
{
    PrintPageValues v;
    v.TopMargin = m_margins[0]->value();
    v.LeftMargin = m_margins[1]->value();
    v.RightMargin = m_margins[2]->value();
    v.BottomMargin = m_margins[3]->value();
    v.Orient = m_orient->checkedId() == 1;
    v.Numering = m_numbering->isChecked();
    v.CutLines = m_cutLines->isChecked();
    // checkedId() is -1 when nothing is selected; the lower bound turns that into AllPages.
    v.Range = PrintRange(std::max(0, m_range->checkedId()));
    v.FromPage = m_from->value();
    v.ToPage = m_to->value();
    v.PrintNow = m_printNow;
    v.Copies = m_copies->value();
    // Reverses the shift in load(): id 2 gives 3 columns, and no selection gives 1.
    v.Columns = std::max(0, m_columns->checkedId()) + 1;
    return v;
}
