#include "project/FileListView.h"

#include "project/FileList.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws "name<TAB>count" with the count starting at the model's tab stop.
class TabStopDelegate : public QStyledItemDelegate
{
public:
    TabStopDelegate(FileList& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const qsizetype tab = text.indexOf(QLatin1Char('\t'));
        const QRect r = opt.rect.adjusted(3, 0, -3, 0);
        painter->save();
        painter->setPen(opt.palette.color(
            opt.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, text.left(tab));
        if (tab >= 0) {
            const QRect count(r.left() + m_model.tabWidth(), r.top(),
                              qMax(0, r.width() - m_model.tabWidth()), r.height());
            painter->drawText(count, Qt::AlignVCenter | Qt::AlignLeft, text.mid(tab + 1));
        }
        painter->restore();
    }

private:
    FileList& m_model;
};

} // namespace

FileListView::FileListView(FileList& model, QWidget* parent) : QListView(parent), m_model(model)
{
    setModel(&model);
    setItemDelegate(new TabStopDelegate(model, this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(240, 251, 255));
    setPalette(pal);

    // The model's selection is the one that counts (the compiler reads it);
    // the view mirrors it both ways.
    connect(&model, &FileList::selectedChanged, this, [this](int row) {
        m_syncing = true;
        if (row < 0)
            selectionModel()->clearSelection();
        else
            setCurrentIndex(m_model.index(row));
        m_syncing = false;
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        m_model.setSelected(index.row());
        emit rowClicked();
    });
}

void FileListView::keyPressEvent(QKeyEvent* event)
{
    // Moving through the list with the keys is a click on the new row; rows
    // that move because the list changed are not.
    const int before = currentIndex().row();
    QListView::keyPressEvent(event);
    const QModelIndex now = currentIndex();
    if (now.isValid() && now.row() != before) {
        m_model.setSelected(now.row());
        emit rowClicked();
    }
}
