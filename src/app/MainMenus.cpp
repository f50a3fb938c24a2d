/*
 * Builds the menu bar and gives the keyboard a way to the commands and main parts of the window.
 * addMenu() fills menus from ready actions, while item() and focusItem() make the entries for
 * commands without a menu text and for toolbar boxes. item() also records which command each entry
 * stands for, and reachable() uses that record to list commands along with their entries. The
 * constructor adds the keys that open the bar or call cycleFocus(), which walks the parts set by
 * setFocusCycle().
 */
#include "app/MainMenus.h"

#include "app/MainWindowTexts.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

namespace {

// Depth first: an action that opens a submenu comes just before the submenu's own actions.
// Separators are left out.
QList<QAction*> menuActions(const QMenu* menu)
{
    QList<QAction*> all;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        all << a;
        if (a->menu())
            all << menuActions(a->menu());
    }
    return all;
}

} // namespace

MainMenus::MainMenus(QMainWindow* window) : QObject(window), m_window(window)
{
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("MainMenuBar"));
    // The button that shows the menus a narrow window has no room for.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(MainWindowTexts::menuBarMore);

    auto* f10 = new QAction(this);
    f10->setObjectName(QStringLiteral("MenuBarKey"));
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    connect(f10, &QAction::triggered, this, [bar] {
        const QList<QAction*> menus = bar->actions();
        // The bar is disabled while MainWindow compiles, and F10 must not open it then.
        if (!menus.isEmpty() && bar->isEnabled())
            bar->setActiveAction(menus.first());
    });
    // A shortcut works only once its action is attached to a widget; these actions stand in no
    // menu.
    window->addAction(f10);

    auto* next = new QAction(this);
    next->setObjectName(QStringLiteral("FocusNextPart"));
    next->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    connect(next, &QAction::triggered, this, [this] { cycleFocus(1); });
    auto* previous = new QAction(this);
    previous->setObjectName(QStringLiteral("FocusPreviousPart"));
    // Shift turns Tab into Backtab on most keyboards; both are meant.
    previous->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)});
    connect(previous, &QAction::triggered, this, [this] { cycleFocus(-1); });
    window->addActions({next, previous});
}

QMenu* MainMenus::addMenu(const QString& title, const QList<QAction*>& items, const char* name)
{
    QMenu* menu = m_window->menuBar()->addMenu(title);
    menu->setObjectName(QLatin1String(name));
    for (QAction* a : items) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
    return menu;
}

QAction* MainMenus::item(QAction* command, const QString& caption, const char* name)
{
    auto* proxy = new QAction(command->icon(), caption, this);
    proxy->setObjectName(QLatin1String(name));
    // Icon and status tip are taken once; later changes of the command reach only the enabled
    // state and the text.
    proxy->setStatusTip(command->statusTip());
    const auto follow = [proxy, command, caption] {
        proxy->setEnabled(command->isEnabled());
        // The key is the command's own; the menu only shows it.
        const QString key = command->shortcut().toString(QKeySequence::NativeText);
        // The text is rebuilt from the original caption each time, so keys do not pile up. The
        // part after the tab appears in the shortcut column. A real shortcut here would clash with
        // the command's own and make the key ambiguous.
        proxy->setText(key.isEmpty() ? caption : caption + QLatin1Char('\t') + key);
    };
    // changed() reports later changes only, so the first state is set by hand.
    follow();
    connect(command, &QAction::changed, proxy, follow);
    connect(proxy, &QAction::triggered, command, &QAction::trigger);
    m_commandOf.insert(proxy, command);
    return proxy;
}

QAction* MainMenus::focusItem(QWidget* box, const QString& caption, const char* name)
{
    auto* item = new QAction(caption, this);
    item->setObjectName(QLatin1String(name));
    item->setStatusTip(box->statusTip());
    // With box as the context, the connection goes when the box is destroyed, and the lambda never
    // sees a dead pointer.
    connect(item, &QAction::triggered, box, [box] { box->setFocus(Qt::ShortcutFocusReason); });
    return item;
}

QList<QAction*> MainMenus::reachable() const
{
    QList<QAction*> all;
    for (QAction* top : m_window->menuBar()->actions())
        if (top->menu())
            all << menuActions(top->menu());
    // The loop appends to the list it reads. The size is therefore fixed beforehand, and an index
    // is used because appending may move the elements.
    for (qsizetype i = 0, n = all.size(); i < n; ++i)
        if (QAction* command = m_commandOf.value(all[i]))
            all << command;
    return all;
}

void MainMenus::cycleFocus(int step)
{
    // Hidden and disabled parts are skipped on each call, so the round follows the window's
    // current state.
    QList<QWidget*> parts;
    for (QWidget* w : std::as_const(m_cycle))
        if (w->isVisible() && w->isEnabled())
            parts << w;
    if (parts.isEmpty())
        return;
    // From inside a part (the line of a box, a cell) the part itself counts.
    int at = -1;
    // Climbs from the focused widget through its parents until one is a part; at stays -1 if none
    // is.
    for (QWidget* focus = QApplication::focusWidget(); focus && at < 0;
         focus = focus->parentWidget())
        at = int(parts.indexOf(focus));
    const int n = int(parts.size());
    // Adding n keeps the remainder from being negative: with three parts, going back from 0 gives
    // (-1 + 3) % 3 = 2, and going on from 2 gives 0. From outside the parts, forward starts at the
    // first and backward at the last.
    const int to = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    parts[to]->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}
