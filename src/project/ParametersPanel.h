#pragma once

#include "project/ProjectRec.h"

#include <QTableWidget>

// The read-only two-column summary of the open project on the project panel.
// Rows are found by their key, so rebuilding never adds rows twice.
class ParametersPanel : public QTableWidget
{
    Q_OBJECT

public:
    explicit ParametersPanel(QWidget* parent = nullptr);

    // Rebuilds the titles and the twelve rows from the record.
    void setMemo(const ProjectRec& project, const QString& projectPath);
    // Sets the value of a key's row, appending the row when the key is new.
    void setValue(const QString& key, const QString& value);
    QString value(const QString& key) const;
    // The width that shows every key and value whole.
    int neededWidth() const;

signals:
    // Anywhere on the table, a cell or not.
    void doubleClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int columnNeed(int column) const;
    void fitColumns();
};
