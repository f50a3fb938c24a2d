#include "project/FileList.h"

#include "project/StoredPath.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QTextDocument>

FileList::FileList(ProjectRec& project, Counter counter, QObject* parent)
    : QAbstractListModel(parent), m_project(project), m_counter(std::move(counter))
{
}

int FileList::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant FileList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_rows.at(index.row());
    if (role == Qt::ToolTipRole) {
        // A tooltip that looks like markup is shown as markup: a stored path
        // is made plain text first.
        const QString& stored = m_project.Files.at(size_t(index.row()));
        return Qt::mightBeRichText(stored) ? Qt::convertFromPlainText(stored) : stored;
    }
    return QVariant();
}

void FileList::setSelected(int row)
{
    if (row < -1 || row >= m_rows.size())
        row = -1;
    if (row == m_selected)
        return;
    m_selected = row;
    emit selectedChanged(row);
}

// The file's name without its extension: ".vop", ".rtf" and ".txt" as ever,
// and ".docx" too, which is one letter longer.
static QString shownName(const QString& path)
{
    const QString name = StoredPath::fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

QString FileList::rowText(const QString& path, int count)
{
    return shownName(path) + QLatin1Char('\t') + QString::number(count);
}

bool FileList::addFile(const QString& path, bool fromProject)
{
    const QString name = shownName(path);
    const QString text = rowText(path, questionCount(path));
    for (const QString& existing : m_rows)
        if (existing.compare(text, Qt::CaseInsensitive) == 0)
            return false;
    // Only a nudge, not a fit: long names may still reach into the count column.
    if (m_tabWidth < QFontMetrics(m_font).horizontalAdvance(name))
        m_tabWidth += 5;

    const int i = m_rows.size();
    if (i >= ProjectRec::maxFiles && !fromProject)
        return false; // the record has no room; callers refuse earlier with a message
    beginInsertRows(QModelIndex(), i, i);
    m_rows << text;
    endInsertRows();
    if (!fromProject) {
        m_project.Files[size_t(i)] = path.left(ProjectRec::fileNameCapacity);
        m_project.FileCount = m_rows.size();
    }
    setSelected(i);
    return true;
}

QStringList FileList::loadFromProject()
{
    clear();
    QStringList twice;
    int k = 0;
    while (k < m_project.FileCount) {
        // An empty entry (only a damaged record holds one) names no file: it
        // is dropped, not listed, nor reported as a file listed twice.
        const QString& stored = m_project.Files[size_t(k)];
        if (!stored.isEmpty() && addFile(stored, true)) {
            ++k;
            continue;
        }
        if (!stored.isEmpty())
            twice << stored;
        for (int i = k + 1; i < m_project.FileCount; ++i)
            m_project.Files[size_t(i - 1)] = m_project.Files[size_t(i)];
        m_project.Files[size_t(--m_project.FileCount)].clear();
    }
    return twice;
}

void FileList::removeRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_selected >= row)
        m_selected = m_selected == row ? -1 : m_selected - 1;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    const int last = m_project.FileCount - 1;
    for (int k = row; k < last; ++k)
        m_project.Files[size_t(k)] = m_project.Files[size_t(k + 1)];
    if (last >= 0) {
        m_project.Files[size_t(last)].clear();
        m_project.FileCount = last;
    }
}

void FileList::swapRows(int a, int b)
{
    if (a > b)
        std::swap(a, b);
    if (a < 0 || b >= m_rows.size() || a == b)
        return;
    const int wasSelected = m_selected;
    beginMoveRows(QModelIndex(), b, b, QModelIndex(), a);
    m_rows.swapItemsAt(a, b);
    endMoveRows();
    std::swap(m_project.Files[size_t(a)], m_project.Files[size_t(b)]);
    if (wasSelected == a)
        setSelected(b);
    else if (wasSelected == b)
        setSelected(a);
}

void FileList::replaceRow(int i, const QString& newPath, const QString& shownName)
{
    if (i < 0 || i >= m_rows.size())
        return;
    m_project.Files[size_t(i)] = newPath.left(ProjectRec::fileNameCapacity);
    m_rows[i] = shownName + QLatin1Char('\t') + QString::number(questionCount(newPath));
    const QModelIndex changed = index(i);
    emit dataChanged(changed, changed);
}

void FileList::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    setSelected(-1);
}
