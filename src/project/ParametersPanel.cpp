#include "project/ParametersPanel.h"

#include "project/ParametersTable.h"

#include <QHeaderView>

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
        if (item(r, 0) && item(r, 0)->text() == key) {
            item(r, 1)->setText(value);
            return;
        }
    }
    const int r = rowCount();
    insertRow(r);
    setItem(r, 0, new QTableWidgetItem(key));
    setItem(r, 1, new QTableWidgetItem(value));
}

QString ParametersPanel::value(const QString& key) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (item(r, 0) && item(r, 0)->text() == key)
            return item(r, 1)->text();
    return QString();
}

void ParametersPanel::setMemo(const ProjectRec& project, const QString& projectPath)
{
    const ParametersTable::Row titles = ParametersTable::titles(projectPath);
    setHorizontalHeaderLabels({titles.first, titles.second});
    for (const ParametersTable::Row& row : ParametersTable::rows(project))
        setValue(row.first, row.second);
}

void ParametersPanel::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    // The key column keeps its width; the values take what is left.
    const int keys = qMin(160, viewport()->width() * 56 / 100);
    setColumnWidth(0, keys);
    setColumnWidth(1, qMax(0, viewport()->width() - keys));
}

void ParametersPanel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableWidget::mouseDoubleClickEvent(event);
    emit doubleClicked();
}
