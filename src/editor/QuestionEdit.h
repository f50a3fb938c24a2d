#pragma once

#include <QTextEdit>

class QMenu;

// The main editor (RxRed): a rich-text editor that tells when Enter made a
// new paragraph, so that numbering can follow it, and shows the editor's own
// context menu.
class QuestionEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit QuestionEdit(QWidget* parent = nullptr);

    // The menu the right mouse button opens; null for Qt's own.
    void setContextMenu(QMenu* menu) { m_menu = menu; }

signals:
    // Enter was pressed and has split the paragraph; the caret stands in the
    // new one.
    void paragraphSplit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QMenu* m_menu = nullptr;
};
