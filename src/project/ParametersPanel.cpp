/*
 * Shows a project's settings as a frameless two-column table that the user cannot edit. setMemo
 * takes the titles and key/value rows from ParametersTable and passes each row to setValue, which
 * overwrites the row with that key or appends one; fitColumns then shares out the width, as it
 * does again after each resize. Enter and a double click end in the same doubleClicked signal
 * without arguments, so one handler serves both.
 */
#include "project/ParametersPanel.h"

#include "project/ParametersTable.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>

namespace {
const QColor panelColor(240, 251, 255);
}

ParametersPanel::ParametersPanel(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A small window shows part of the rows and scrolls to the others.
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab does not stop here; the table takes the keyboard focus by a click.
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(18);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setColumnWidth(0, 160);
    setColumnWidth(1, 126);
    setFont(QFont(QStringLiteral("Times New Roman"), 10));

    QPalette pal = palette();
    pal.setColor(QPalette::Base, panelColor);
    pal.setColor(QPalette::Window, panelColor);
    pal.setColor(QPalette::Button, panelColor);
    pal.setColor(QPalette::Text, Qt::black);
    // A selected cell shows no highlight while the focus is elsewhere.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, panelColor);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
    setPalette(pal);
    horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: rgb(240,251,255); border: none;"
                       " font-weight: bold; padding: 2px; }"));
}

void ParametersPanel::setValue(const QString& key, const QString& value)
{
    for (int r = 0; r < rowCount(); ++r) {
        // Keys match exactly, letter case included. The value cell is used without a null check
        // because the append below fills both cells of a new row.
        if (item(r, 0) && item(r, 0)->text() == key) {
            item(r, 1)->setText(value);
            return;
        }
    }
    const int r = rowCount();
    // The row has to exist first: QTableWidget does not take an item for a cell outside its rows.
    // The table owns both items once they are set.
    insertRow(r);
    setItem(r, 0, new QTableWidgetItem(key));
    setItem(r, 1, new QTableWidgetItem(value));
}

int ParametersPanel::columnNeed(int column) const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    for (int r = 0; r < rowCount(); ++r)
        if (const QTableWidgetItem* cell = item(r, column))
            widest = qMax(widest, metrics.horizontalAdvance(cell->text()));
    // The cell's own margins on both sides.
    return widest + 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 8;
}

int ParametersPanel::neededWidth() const
{
    // The vertical scroll bar's width is counted even while the bar is hidden.
    return columnNeed(0) + columnNeed(1) + 2 * frameWidth() +
           verticalScrollBar()->sizeHint().width();
}

QString ParametersPanel::value(const QString& key) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == key)
            return item(r, 1)->text();
    // An unknown key gives a null string.
    return QString();
}

void ParametersPanel::setMemo(const ProjectRec& project, const QString& projectPath)
{
    const ParametersTable::Row titles = ParametersTable::titles(projectPath);
    setHorizontalHeaderLabels({titles.first, titles.second});
    for (const ParametersTable::Row& row : ParametersTable::rows(project))
        setValue(row.first, row.second);
    fitColumns();
}

void ParametersPanel::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitColumns();
}

void ParametersPanel::fitColumns()
{
    // The keys as wide as they need, the values take what is left; where
    // that is too little, the keys give up some of theirs first.
    const int room = viewport()->width();
    // The keys keep at least 45% of the room. With room 300, keys needing 150 and values 140, the
    // keys get min(150, 160) = 150. If the values need 180, min(150, 120) = 120 falls below the
    // floor of 135, so the keys get 135 and the values 165.
    const int keys = qMax(qMin(columnNeed(0), room - columnNeed(1)), room * 45 / 100);
    setColumnWidth(0, qMin(keys, room));
    setColumnWidth(1, qMax(0, room - keys));
}

void ParametersPanel::keyPressEvent(QKeyEvent* event)
{
    // Enter opens the settings, as a double click does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier) {
        emit doubleClicked();
        // The key stops here, so the table does not act on it as well.
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void ParametersPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
