#pragma once

#include "project/ProjectRec.h"

#include <QAbstractListModel>
#include <QFont>
#include <QStringList>
#include <functional>

// The project's question files as the list on the project panel shows them:
// one row per file, "name<TAB>count", kept in step with Files/FileCount of the
// project record (row i is Files entry i). The view only mirrors it.
class FileList : public QAbstractListModel
{
    Q_OBJECT

public:
    // How many questions a file holds (0 for a missing file).
    using Counter = std::function<int(const QString& path)>;
    // Where the file a stored path names is found here (StoredPath::locate).
    using Locator = std::function<QString(const QString& stored)>;

    FileList(ProjectRec& project, Counter counter, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int count() const { return m_rows.size(); }
    const QStringList& rows() const { return m_rows; }
    QString row(int i) const { return m_rows.value(i); }

    // -1 when no row is selected.
    int selected() const { return m_selected; }
    void setSelected(int row);

    // The column of the counts, in pixels; widened a little by each add.
    int tabWidth() const { return m_tabWidth; }
    void setTabWidth(int width) { m_tabWidth = width; }
    // The font the names are measured in for the tab stop rule.
    void setFont(const QFont& font) { m_font = font; }

    // Paths are used as stored until a locator is set.
    void setLocator(Locator locator) { m_locator = std::move(locator); }
    QString locate(const QString& stored) const { return m_locator ? m_locator(stored) : stored; }
    // The count of the file the stored path names here.
    int questionCount(const QString& stored) const
    {
        return m_counter ? m_counter(locate(stored)) : 0;
    }
    // The file name less its extension, a tab and the count.
    static QString rowText(const QString& path, int count);

    // Appends and selects a row for the file. With fromProject false the path
    // is also stored in Files and FileCount follows the rows. False, and
    // nothing changes, when an equal row (letter case ignored) is listed.
    bool addFile(const QString& path, bool fromProject);
    // Rebuilds the rows from the record's Files (a project was loaded). An
    // entry whose row equals one already listed is the same file listed twice:
    // it is taken out of Files, so that row i stays Files entry i, and its
    // stored path is returned in the order met.
    QStringList loadFromProject();
    // Removes the row and its Files entry; the selection is left to the caller.
    void removeRow(int row);
    // Exchanges two neighbouring rows and their Files entries; the selection
    // follows the row that was selected.
    void swapRows(int a, int b);
    // Replaces the row at i for a renamed file: Files entry i := newPath, row
    // text made from shownName and the file's count.
    void replaceRow(int i, const QString& newPath, const QString& shownName);
    void clear();

signals:
    void selectedChanged(int row);

private:
    ProjectRec& m_project;
    Counter m_counter;
    Locator m_locator;
    QStringList m_rows;
    int m_selected = -1;
    int m_tabWidth = 0;
    QFont m_font;
};
