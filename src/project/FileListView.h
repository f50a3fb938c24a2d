#pragma once

#include <QListView>

class FileList;

// The question-file list: a name and, at the list's tab stop, the count.
class FileListView : public QListView
{
    Q_OBJECT

public:
    explicit FileListView(FileList& model, QWidget* parent = nullptr);

signals:
    // The user chose a row (mouse or keys); the model's selection already follows.
    void rowClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    FileList& m_model;
    bool m_syncing = false;
};
