// Every command of the main window within reach of the keyboard and of a
// screen reader, and on a laptop's screen: the menu bar and the keys, the
// names of the focusable widgets, the toolbars at small window sizes.
#include "app/MainMenus.h"
#include "app/MainWindow.h"
#include "editor/EditorToolBar.h"
#include "editor/SymbolWindow.h"
#include "formula/FormulaDialog.h"
#include "print/PageDevice.h"
#include "print/PreviewWindow.h"
#include "print/PrintPageDialog.h"
#include "project/FileListView.h"
#include "project/ParametersPanel.h"
#include "settings/ToolDialog.h"
#include "support/ScriptedPrompts.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

QString describe(const QWidget* w)
{
    return QStringLiteral("%1 %2").arg(QLatin1String(w->metaObject()->className()),
                                       w->objectName());
}

int letters(const QString& text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.isLetter() ? 1 : 0;
    return n;
}

// What a screen reader would stumble on in a window: a focusable widget
// without a name of words, or two boxes that hold values under one name.
QStringList namingFaults(QWidget* window)
{
    QStringList faults;
    QHash<QString, QString> valueNames;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // What the keyboard reaches (a label one may select text of with
        // the mouse reads as its text).
        if (!(w->focusPolicy() & Qt::TabFocus) || w->window() != window)
            continue;
        // The line of a box is part of the box, which carries the name.
        QWidget* parent = w->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent))
            continue;
        QAccessibleInterface* ia = QAccessible::queryAccessibleInterface(w);
        const QString name = ia ? ia->text(QAccessible::Name).simplified() : QString();
        if (letters(name) < 2) {
            faults << describe(w) + QStringLiteral(" is named «%1»").arg(name);
            continue;
        }
        // A box of choices reads as its choice on this desktop, so two of
        // them may read alike.
        const bool holdsValue = qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QLineEdit*>(w) ||
                                qobject_cast<QAbstractScrollArea*>(w);
        if (!holdsValue)
            continue;
        if (valueNames.contains(name))
            faults << QStringLiteral("%1 and %2 are both «%3»")
                          .arg(describe(w), valueNames.value(name), name);
        valueNames.insert(name, describe(w));
    }
    return faults;
}

} // namespace

using WindowMaker = std::function<QWidget*(MainWindow&)>;
Q_DECLARE_METATYPE(WindowMaker)

class TestKeyboardReach : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    ScriptedPrompts* m_prompts = nullptr;
    MainWindow* m_window = nullptr;
    QTextDocument m_sheets;
    FixedPageDevice m_device;

    QTextEdit* editor() { return m_window->editor(); }
    QAction* cmd(const char* name) { return m_window->command(QLatin1String(name)); }
    void activate(QWidget* window)
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QTRY_COMPARE(QApplication::activeWindow(), window);
    }

private slots:
    void init()
    {
        const QString base =
            m_tmp.path() + "/b" + QString::number(QRandomGenerator::global()->generate()) + "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(base + sub);
        m_prompts = new ScriptedPrompts;
        m_window = new MainWindow(base, m_prompts);
        activate(m_window);
    }
    void cleanup()
    {
        delete m_window;
        delete m_prompts;
    }

    // Every command of the window, of its toolbars and of its drop-down
    // buttons has a key or a place in the menu bar; no key runs two of them.
    void everyCommandHasAKeyOrAMenuPath()
    {
        QList<QAction*> commands = m_window->actions();
        for (QToolBar* bar : m_window->findChildren<QToolBar*>()) {
            for (QAction* a : bar->actions()) {
                auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
                if (button && button->defaultAction())
                    commands << button->defaultAction();
                else if (!a->isSeparator() && !bar->widgetForAction(a))
                    commands << a;
            }
        }
        for (QToolButton* dropDown : m_window->findChildren<QToolButton*>())
            if (dropDown->menu() && !qobject_cast<QMenuBar*>(dropDown->parentWidget()))
                commands << dropDown->menu()->actions();
        const QList<QAction*> inMenus = m_window->menus()->reachable();
        QStringList unreachable;
        for (QAction* a : std::as_const(commands))
            if (!a->isSeparator() && !inMenus.contains(a) && a->shortcuts().isEmpty())
                unreachable << a->objectName() + " " + a->text();
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(", ")));

        // Keys of the window: those of actions on its widgets, menus included.
        QHash<QString, QString> owner;
        QStringList clashes;
        for (QAction* a : m_window->findChildren<QAction*>()) {
            bool inWindow = false;
            for (QObject* o : a->associatedObjects())
                if (auto* w = qobject_cast<QWidget*>(o))
                    inWindow = inWindow || w->window() == m_window;
            if (!inWindow)
                continue;
            for (const QKeySequence& key : a->shortcuts()) {
                const QString k = key.toString();
                if (owner.contains(k) && owner.value(k) != a->objectName())
                    clashes << k + ": " + owner.value(k) + ", " + a->objectName();
                owner.insert(k, a->objectName());
            }
        }
        QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join("; ")));
        // Saving a file keeps the keys every program gives it.
        for (const char* key : {"Ctrl+S", "Ctrl+Shift+S"})
            QVERIFY2(!owner.contains(key) || owner.value(key).startsWith("FileSave"), key);
        const QStringList expected{"Ctrl+Z", "Ctrl+Y", "Ctrl+Shift+Z", "Ctrl+B",  "Ctrl+I",
                                   "Ctrl+U", "Ctrl+E", "Ctrl+R",       "F1",      "F10",
                                   "Ctrl+P", "Ctrl+L", "F2",           "Ctrl+Tab"};
        for (const QString& key : expected)
            QVERIFY2(owner.contains(key), qPrintable(key));
        QCOMPARE(owner.value("Ctrl+L"), QStringLiteral("SaveProject"));
        QCOMPARE(owner.value("Ctrl+P"), QStringLiteral("OpenProject"));
    }

    // The menu bar's menus in order, each under its own letter.
    void menuBarMenus()
    {
        QStringList titles;
        QSet<QChar> mnemonics;
        for (QAction* a : m_window->menuBar()->actions()) {
            titles << QString(a->text()).remove('&');
            const qsizetype amp = a->text().indexOf('&');
            QVERIFY(amp >= 0);
            const QChar letter = a->text().at(amp + 1).toLower();
            QVERIFY2(!mnemonics.contains(letter), qPrintable(a->text()));
            mnemonics.insert(letter);
        }
        QCOMPARE(titles, (QStringList{"Файл", "Правка", "Формат", "Вставка", "Проект", "Опции",
                                      "Справка"}));
        // The drop-down buttons of the top strip stay as they were.
        for (const char* name : {"ProjectMenu", "OptionsMenu", "EditMenu", "HelpMenu"})
            QVERIFY2(m_window->findChild<QToolButton*>(name), name);
    }

    // F10 opens the first menu; Ctrl+Tab and Ctrl+Shift+Tab go round the
    // editor, the file list and the parameters; Tab in the editor types a tab.
    void keysMoveAround()
    {
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_Tab);
        QCOMPARE(editor()->toPlainText(), QStringLiteral("\t"));
        QVERIFY(editor()->hasFocus());

        QTest::keyClick(editor(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(m_window->fileListView()->hasFocus());
        QTest::keyClick(m_window->fileListView(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(m_window->parametersPanel()->hasFocus());
        QTest::keyClick(m_window->parametersPanel(), Qt::Key_Tab, Qt::ControlModifier);
        QTRY_VERIFY(editor()->hasFocus());
        QTest::keyClick(editor(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY(m_window->parametersPanel()->hasFocus());

        QTest::keyClick(m_window->parametersPanel(), Qt::Key_F10);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QCOMPARE(QApplication::activePopupWidget()->objectName(), QStringLiteral("FileMenuBar"));
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    }

    // The keys of the editing commands reach the editor.
    void editingKeys()
    {
        editor()->setFocus();
        QTRY_VERIFY(editor()->hasFocus());
        QTest::keyClicks(editor(), QStringLiteral("word"));
        QTest::keyClick(editor(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(editor()->toPlainText(), QString());
        QTest::keyClick(editor(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(editor()->toPlainText(), QStringLiteral("word"));
        editor()->moveCursor(QTextCursor::Left);
        QTest::keyClick(editor(), Qt::Key_B, Qt::ControlModifier);
        QTextCursor at(editor()->document());
        at.setPosition(2);
        QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
        QTest::keyClick(editor(), Qt::Key_E, Qt::ControlModifier);
        QCOMPARE(editor()->textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::AlignHCenter);
    }

    // Esc closes the symbol table and every dialog the window opens.
    void escapeCloses_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("symbol table") << WindowMaker(
            [](MainWindow& w) -> QWidget* { return w.editorToolBar()->symbolWindow(); });
        QTest::newRow("project settings")
            << WindowMaker([](MainWindow& w) -> QWidget* { return w.toolDialog(); });
        QTest::newRow("formula") << WindowMaker([](MainWindow& w) -> QWidget* {
            auto* d = new FormulaDialog(&w);
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        QTest::newRow("print settings") << WindowMaker([](MainWindow& w) -> QWidget* {
            auto* d = new PrintPageDialog(&w);
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
    }
    void escapeCloses()
    {
        QFETCH(WindowMaker, make);
        QPointer<QWidget> window = make(*m_window);
        activate(window);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window.data(),
                        Qt::Key_Escape);
        QTRY_VERIFY(!window || !window->isVisible());
    }

    // Every focusable widget of the window and of its dialogs has a name a
    // screen reader can say, and boxes of one window have names of their own.
    void everyFocusableWidgetIsNamed_data()
    {
        QTest::addColumn<WindowMaker>("make");
        QTest::newRow("main window") << WindowMaker([](MainWindow& w) -> QWidget* { return &w; });
        QTest::newRow("project settings")
            << WindowMaker([](MainWindow& w) -> QWidget* { return w.toolDialog(); });
        QTest::newRow("symbol table") << WindowMaker(
            [](MainWindow& w) -> QWidget* { return w.editorToolBar()->symbolWindow(); });
        QTest::newRow("formula") << WindowMaker(
            [](MainWindow& w) -> QWidget* { return new FormulaDialog(&w); });
        QTest::newRow("print settings")
            << WindowMaker([](MainWindow& w) -> QWidget* { return new PrintPageDialog(&w); });
    }
    void everyFocusableWidgetIsNamed()
    {
        QFETCH(WindowMaker, make);
        QWidget* window = make(*m_window);
        const QStringList faults = namingFaults(window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void previewWidgetsAreNamed()
    {
        m_sheets.setPlainText(QStringLiteral("вопрос"));
        PreviewRequest request;
        request.document = &m_sheets;
        request.Title = QStringLiteral("Билеты.vop");
        PreviewWindow preview(request, m_device, nullptr, *m_prompts);
        const QStringList faults = namingFaults(&preview);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        activate(&preview);
        QTest::keyClick(&preview, Qt::Key_Escape);
        QTRY_VERIFY(!preview.isVisible());
    }

    // On a laptop's screen every command of every toolbar is on screen or
    // behind its toolbar's "»" button, which shows it; the parameters show
    // the whole caption.
    void smallScreens_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1024x600") << QSize(1024, 600);
        QTest::newRow("first size") << QSize(1000, 700);
        QTest::newRow("1280x800") << QSize(1280, 800);
    }
    void smallScreens()
    {
        QFETCH(QSize, size);
        m_window->resize(size);
        QTRY_COMPARE(m_window->size(), size);
        QTest::qWait(0);
        for (QToolBar* bar : m_window->findChildren<QToolBar*>()) {
            QStringList hidden;
            for (QAction* a : bar->actions()) {
                QWidget* w = bar->widgetForAction(a);
                if (w && !a->isSeparator() && !w->isVisible())
                    hidden << w->objectName() + " " + a->text();
            }
            if (hidden.isEmpty())
                continue;
            auto* more = bar->findChild<QToolButton*>("qt_toolbar_ext_button");
            QVERIFY2(more && more->isVisible(),
                     qPrintable(bar->objectName() + ": " + hidden.join(", ")));
            more->click();
            for (QAction* a : bar->actions()) {
                QWidget* w = bar->widgetForAction(a);
                if (w && !a->isSeparator())
                    QTRY_VERIFY2(w->isVisible(), qPrintable(w->objectName()));
            }
            more->click();
        }
        // The menu bar shows every menu.
        for (QAction* menu : m_window->menuBar()->actions())
            QVERIFY2(!m_window->menuBar()->actionGeometry(menu).isEmpty() &&
                         m_window->menuBar()->actionGeometry(menu).right() <=
                             m_window->menuBar()->width(),
                     qPrintable(menu->text()));
        ParametersPanel* p = m_window->parametersPanel();
        const QString caption = p->item(0, 1)->text();
        QCOMPARE(caption, QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ"));
        const int need = QFontMetrics(p->font()).horizontalAdvance(caption);
        QVERIFY2(p->columnWidth(1) > need, qPrintable(QString::number(p->columnWidth(1))));
        QVERIFY(p->visualItemRect(p->item(0, 1)).right() <= p->viewport()->width());
    }
};

QTEST_MAIN(TestKeyboardReach)
#include "TestKeyboardReach.moc"
