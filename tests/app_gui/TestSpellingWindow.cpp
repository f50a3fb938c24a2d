// Spelling in the main window, offscreen: a misspelt word opened from a
// question file is underlined, its context menu puts a suggestion in its
// place, and the file saved is the file without any underline; the toolbar
// command, the settings dialog's template editor, and a machine with no
// dictionary.
#include "app/MainWindow.h"
#include "app/Workbench.h"
#include "editor/EditorToolBar.h"
#include "settings/ToolDialog.h"
#include "spelling/SpellEditorHook.h"
#include "spelling/SpellService.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The tests work on copies of this file, because saving would otherwise change the test data.
const QString fixture = QStringLiteral(VARNOQ_TEST_DATA "/spelling/questions.vop");

QStringList wordsOf(const QList<SpellHighlighter::Miss>& misses)
{
    QStringList words;
    for (const auto& m : misses)
        words << m.word;
    return words;
}

// Opens the editor's context menu over the character at `position` the way
// the mouse does, and hands the menu shown to `look` before it closes.
void rightClick(QTextEdit* edit, int position, const std::function<void(QMenu*)>& look)
{
    QTextCursor at(edit->document());
    at.setPosition(position);
    // The cursor's rectangle is a thin line before the character; two pixels to the right put the
    // point on the character itself.
    const QPoint point = edit->cursorRect(at).center() + QPoint(2, 0);
    bool shown = false;
    // Queued before the event is sent, since sendEvent does not return until the menu closes: the
    // timer has to fire in the menu's own event loop. If it fired later, shown would still be
    // false at the check below.
    QTimer::singleShot(0, edit, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        shown = menu != nullptr;
        if (menu) {
            look(menu);
            menu->close();
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, edit->viewport()->mapToGlobal(point));
    QApplication::sendEvent(edit->viewport(), &event);
    QVERIFY(shown);
}

} // namespace

class TestSpellingWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Ends with a slash, as folder and file names are appended to it directly.
    QString m_base;
    ScriptedPrompts* m_prompts = nullptr;
    MainWindow* m_window = nullptr;

    // The personal word list lives in the temporary folder, so the user's own is not touched.
    // Loading outside the background spares the tests a wait for the dictionaries.
    SpellService::Config config()
    {
        SpellService::Config c;
        c.personalPath = m_tmp.filePath(QStringLiteral("words.txt"));
        c.loadInBackground = false;
        return c;
    }
    QTextEdit* editor() { return m_window->editor(); }
    SpellHighlighter* highlighter() { return m_window->editorToolBar()->spelling()->highlighter(); }
    void openWindow()
    {
        m_prompts = new ScriptedPrompts;
        m_window = new MainWindow(m_base, m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void closeWindow()
    {
        // The window was given the prompts as a plain pointer, so it goes first and they are
        // deleted after it.
        delete m_window;
        delete m_prompts;
        m_window = nullptr;
    }

private slots:
    void initTestCase()
    {
        // Qt takes its configuration folder on Linux from this variable. It is set before the
        // first window opens, so settings stored by the tests land in the temporary folder.
        qputenv("XDG_CONFIG_HOME", m_tmp.filePath(QStringLiteral("config")).toUtf8());
        SpellService::resetShared(config());
        m_base = m_tmp.filePath(QStringLiteral("base/"));
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(m_base + QLatin1String(sub));
    }
    void init() { openWindow(); }
    void cleanup() { closeWindow(); }

    void suggestionFromTheContextMenu()
    {
        const QString path = m_base + QStringLiteral("Vops/q.vop");
        // QFile::copy refuses to overwrite, so a file left at this path would make the next check
        // fail.
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture, path));
        // The copy takes over the permissions of the test data, which may be read-only, and
        // fileSave() has to write here.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        m_window->workbench().loadFileRed(path);
        QTRY_VERIFY(!highlighter()->pending());
        QCOMPARE(wordsOf(highlighter()->misses()),
                 QStringList({QStringLiteral("електричество"), QStringLiteral("обьём"),
                              QStringLiteral("recieve"), QStringLiteral("lihgt")}));

        // Over a right word the editor's own menu opens, untouched.
        rightClick(editor(), 5,
                   [](QMenu* menu) { QCOMPARE(menu->objectName(), QStringLiteral("RedMenu")); });
        // The misspelt word starts at 13, after "1. Что такое ", so 15 lies inside it. The miss is
        // copied because the list changes once the word is replaced, and its position and length
        // are needed again for the second file.
        const SpellHighlighter::Miss miss = *highlighter()->missAt(15);
        QStringList items;
        rightClick(editor(), miss.position + 3, [&](QMenu* menu) {
            for (QAction* a : menu->actions())
                items << a->text();
            // Triggered while the menu is still open, after the texts are collected; the first
            // item is the best suggestion, checked below.
            menu->actions().first()->trigger();
        });
        QCOMPARE(items.value(0), QStringLiteral("электричество"));
        QVERIFY(items.contains(QStringLiteral("Пропустить все")));
        QVERIFY(items.contains(QStringLiteral("Добавить в словарь")));
        // An item of the editor's ordinary menu: the spelling items are added to it and do not
        // replace it.
        QVERIFY(items.contains(QStringLiteral("Жирный")));
        QCOMPARE(editor()->document()->firstBlock().text(),
                 QStringLiteral("1. Что такое электричество и как измеряют его силу?"));
        QCOMPARE(highlighter()->misses().size(), 3);

        // Saved, the file is the one the same change gives with checking off.
        m_window->workbench().fileSave();
        // Checking goes off before the second copy is loaded, so that copy never gets an underline
        // and can serve as the reference.
        m_window->editorToolBar()->spellCheckCommand()->trigger();
        const QString unchecked = m_base + QStringLiteral("Vops/unchecked.vop");
        QVERIFY(QFile::copy(fixture, unchecked));
        QFile::setPermissions(unchecked, QFile::ReadOwner | QFile::WriteOwner);
        m_window->workbench().loadFileRed(unchecked);
        QVERIFY(highlighter()->misses().isEmpty());
        // Both files start from the same text, so the position and length found in the first one
        // fit here too.
        SpellHighlighter::replaceWord(*editor()->document(), miss.position, miss.length,
                                      QStringLiteral("электричество"));
        m_window->workbench().fileSave();
        // The switch is remembered between windows, so it is turned back on for the tests that
        // follow.
        m_window->editorToolBar()->spellCheckCommand()->trigger();
        QFile saved(path);
        QFile reference(unchecked);
        QVERIFY(saved.open(QIODevice::ReadOnly) && reference.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), reference.readAll());
    }

    void commandSwitchesAndIsRemembered()
    {
        QAction* command = m_window->editorToolBar()->spellCheckCommand();
        QCOMPARE(command->text(), QStringLiteral("Проверка орфографии"));
        QVERIFY(command->isEnabled() && command->isChecked());
        editor()->setPlainText(QStringLiteral("Найдите обьём"));
        // Checking may finish after setPlainText() returns, hence the retry; switching off below
        // must clear the misses at once.
        QTRY_COMPARE(highlighter()->misses().size(), 1);
        command->trigger();
        QVERIFY(highlighter()->misses().isEmpty());
        // A new service built from the same configuration can know the state only from what was
        // stored, so this checks that the choice outlives the window.
        QVERIFY(!SpellService(config()).enabled());
        command->trigger();
        QTRY_COMPARE(highlighter()->misses().size(), 1);
        QVERIFY(SpellService(config()).enabled());
    }

    void templateEditorIsChecked()
    {
        QTextEdit* templ = m_window->toolDialog()->templateEditor();
        auto* hook = templ->findChild<SpellEditorHook*>();
        QVERIFY(hook);
        templ->setPlainText(QStringLiteral("Экзаменационный билет: обьём"));
        QTRY_COMPARE(wordsOf(hook->highlighter()->misses()), QStringList{QStringLiteral("обьём")});
        QObject owner;
        // The word "обьём" takes up positions 23 to 27, so 25 falls inside it, while 3 below falls
        // in the correctly spelt first word and must offer nothing.
        const QList<QAction*> items = hook->actionsAt(25, &owner);
        QStringList texts;
        for (QAction* a : items)
            texts << a->text();
        QVERIFY2(texts.contains(QStringLiteral("объём")), qPrintable(texts.join(u',')));
        QVERIFY(hook->actionsAt(3, &owner).isEmpty());
    }

    void withoutDictionaries()
    {
        // The window from init() was built with the dictionaries present, so it is closed before
        // the shared service is replaced and a new one is opened on the result.
        closeWindow();
        SpellService::Config none = config();
        // This folder is never created, so the search for dictionaries finds nothing.
        none.folders = {m_tmp.filePath(QStringLiteral("no-dictionaries"))};
        SpellService::resetShared(none);
        openWindow();
        QAction* command = m_window->editorToolBar()->spellCheckCommand();
        QVERIFY(!command->isEnabled());
        QVERIFY(!command->isChecked());
        QVERIFY(command->toolTip().contains(QStringLiteral("hunspell-ru")));
        editor()->setPlainText(QStringLiteral("обьём"));
        QVERIFY(highlighter()->misses().isEmpty());
        closeWindow();
        // Puts the dictionaries back for later tests, and the window opened next gives cleanup()
        // something to close.
        SpellService::resetShared(config());
        openWindow();
    }
};

QTEST_MAIN(TestSpellingWindow)
#include "TestSpellingWindow.moc"
