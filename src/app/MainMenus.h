#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QWidget;

// The window's menu bar. Every command of the window, of its toolbars and of
// the file list stands in one of its menus, so that the keyboard reaches all
// of them: F10 opens the first menu, Alt with a menu's underlined letter
// opens that menu. The toolbars and the drop-down buttons stay for the mouse.
// Ctrl+Tab and Ctrl+Shift+Tab go round the window's main parts, since Tab
// types a tab in the editor.
class MainMenus : public QObject
{
    Q_OBJECT
public:
    explicit MainMenus(QMainWindow* window);

    // A menu of the bar; a null item is a separator.
    QMenu* addMenu(const QString& title, const QList<QAction*>& items, const char* name);
    // A menu item for a command whose own caption is no menu text (it has
    // none, or only an internal name): it runs the command, follows its
    // availability and shows its key.
    QAction* item(QAction* command, const QString& caption, const char* name);
    // A menu item that puts the keyboard into a box of a toolbar (the font
    // size, the font, the colours), which are no commands of their own.
    QAction* focusItem(QWidget* box, const QString& caption, const char* name);
    // The parts Ctrl+Tab goes round, in order.
    void setFocusCycle(const QList<QWidget*>& parts) { m_cycle = parts; }
    // Every action the bar reaches, those of submenus included, and the
    // commands its items run.
    QList<QAction*> reachable() const;

private:
    void cycleFocus(int step);

    QMainWindow* m_window;
    QList<QWidget*> m_cycle;
    QHash<QAction*, QAction*> m_commandOf;
};
