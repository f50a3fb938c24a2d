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

    // The editor's base font, in which a new file is typed and text that
    // names no face of its own (a file without a font table, plain text) is
    // shown and saved: Times New Roman, 11 pixels high on a 96 dpi screen.
    // It is held in points, 8, as a size the file can carry (RTF counts half
    // points; 11 pixels are 8.25): a file saved and opened again shows the
    // text at the size it was typed.
    static QFont baseFont();

    // The menu the right mouse button opens; null for Qt's own.
    void setContextMenu(QMenu* menu) { m_menu = menu; }

signals:
    // Enter was pressed and has split the paragraph; the caret stands in the
    // new one.
    void paragraphSplit();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void typeAfterSign();

    QMenu* m_menu = nullptr;
};
