// The question editor in the main window, offscreen: the formatting toolbar
// and its commands, the settings dialog's routing, numbering typed with the
// keyboard, the page marker, the symbol table, the picture insert, and the
// faults of the window found by trying it.
#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "base/AppFolders.h"
#include "editor/EditorToolBar.h"
#include "editor/SymbolWindow.h"
#include "project/ParametersPanel.h"
#include "richtext/DocumentFile.h"
#include "settings/SettingsWidgets.h"
#include "settings/ToolDialog.h"
#include "support/DocumentProbes.h"
#include "support/ScriptedPrompts.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

namespace {

// Put on the clipboard before each test and compared after it, so a command that copies through
// the clipboard fails whichever test ran it.
const QString userClip = QStringLiteral("скопировано пользователем");

// Packs a colour with red in the low byte, the order the colour boxes take: pure red is 0x0000FF
// and pure blue 0xFF0000. The alpha value is dropped.
quint32 bgrOf(const QColor& c)
{
    return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Gives the format of the character at pos. A cursor's charFormat describes the character before
// it, so the cursor goes one further: for character 0 it stands at 1. The position must lie inside
// the text, as Qt ignores a move past the end and the cursor would stay at 0.
QTextCharFormat charAt(QTextEdit* edit, int pos)
{
    QTextCursor c(edit->document());
    c.setPosition(pos + 1);
    return c.charFormat();
}

// Only the exact weight QFont::Bold counts, so a lighter or heavier weight reads as not bold.
bool boldAt(QTextEdit* edit, int pos)
{
    return charAt(edit, pos).fontWeight() == QFont::Bold;
}

} // namespace

// Drives a real main window through its named commands, keys and widgets, then looks at the
// document. Each test, and each data row of one, has its own window and base folder. Questions and
// file dialogs are answered from queues that the test fills before it triggers the command, and a
// queued answer left over fails the test.
class TestEditorWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    // Ends in a slash, so sub-folders and file names are appended directly.
    QString m_base;
    // The window works with this object through a plain pointer, so it is made before the window
    // and deleted after it.
    ScriptedPrompts* m_prompts = nullptr;
    MainWindow* m_window = nullptr;

    EditorToolBar* bar() { return m_window->editorToolBar(); }
    QTextEdit* editor() { return m_window->editor(); }
    QAction* cmd(const char* name) { return m_window->command(QLatin1String(name)); }
    // Without an end the caret is only moved. With one, the text from pos to end is selected and
    // the caret stands at end. Positions run through the whole document, and a paragraph break
    // counts as one.
    void setCaret(int pos, int end = -1)
    {
        QTextCursor c = editor()->textCursor();
        c.setPosition(pos);
        if (end >= 0)
            c.setPosition(end, QTextCursor::KeepAnchor);
        // textCursor() hands out a copy, so the moved cursor has to be set back before the editor
        // shows it.
        editor()->setTextCursor(c);
    }
    // Puts a file among the question files and returns its full path, ready to be queued as a
    // dialog's answer. The file is closed when the function returns, so a command can open it at
    // once.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_base + "Vops/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

private slots:
    void init()
    {
        // The temporary folder is shared by the whole run; the random part keeps files saved by
        // one test out of the next one's base folder.
        m_base =
            m_tmp.path() + "/b" + QString::number(QRandomGenerator::global()->generate()) + "/";
        // The sub-folders are made before the window, which is given a complete base folder from
        // the start.
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(m_base + sub);
        m_prompts = new ScriptedPrompts;
        m_window = new MainWindow(m_base, m_prompts);
        m_window->show();
        // The tests type keys and move the focus, which needs a window that is really on the
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        QApplication::clipboard()->setText(userClip);
    }
    void cleanup()
    {
        // An answer still queued means the command never asked, even if the rest of the test
        // passed.
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty() &&
                     m_prompts->inputs.empty(),
                 "a scripted answer was not asked for");
        // No command of the editor uses the user's clipboard.
        QCOMPARE(QApplication::clipboard()->text(), userClip);
        delete m_window;
        delete m_prompts;
    }

    void toolbarOrder()
    {
        QStringList names;
        // Walks the toolbar's actions in the order shown. widgetForAction gives the button of a
        // command, or the widget itself where a box was put into the toolbar.
        for (QAction* a : bar()->actions()) {
            QWidget* w = bar()->widgetForAction(a);
            if (w && !a->isSeparator())
                names << w->objectName();
        }
        const QStringList first{"FontSize", "FontName",    "FontColor", "BackColor",
                                "tbBold",   "tbItalic",    "tbUnderline", "tbBotton",
                                "tbTop",    "tbLeft",      "tbCentre",  "tbRicht"};
        // Only the first twelve names are fixed; what follows them on the toolbar may change
        // without failing here.
        QCOMPARE(names.mid(0, first.size()), first);
        QCOMPARE(bar()->fontSizeBox()->maximum(), 96);
        QCOMPARE(bar()->fontSizeBox()->minimum(), 0);
        QCOMPARE(bar()->backColorBox()->color(), bgrOf(Qt::white));
    }

    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<int>("group"); // 0 none, 1 alignment, 2 index
        QTest::addColumn<QString>("keys");
        QTest::newRow("Left") << "Left" << "Формат" << "Влево" << "Влево" << 1 << "";
        QTest::newRow("Centre") << "Centre" << "Формат" << "Центр" << "По центру" << 1 << "Ctrl+E";
        QTest::newRow("Richt") << "Richt" << "Формат" << "Вправо" << "Вправо" << 1 << "Ctrl+R";
        QTest::newRow("Bold") << "Bold" << "Шрифт" << "Жирный" << "Жирный" << 0 << "Ctrl+B";
        QTest::newRow("Italic") << "Italic" << "Шрифт" << "Курсив" << "Курсив" << 0 << "Ctrl+I";
        QTest::newRow("Underline") << "Underline" << "Шрифт" << "Подчеркнутый"
                                   << "Подчеркнутый" << 0 << "Ctrl+U";
        QTest::newRow("TopIndex") << "TopIndex" << "Шрифт" << "Верхний индекс"
                                  << "Верхний индекс" << 2 << "";
        QTest::newRow("BottonIndex") << "BottonIndex" << "Шрифт" << "Нижний индекс"
                                     << "Нижний индекс" << 2 << "";
        // This command has no caption, so its button must be named by the hint instead.
        QTest::newRow("Font") << "Font" << "Шрифт" << ""
                              << "Настроить атрибуты шрифта выбранного слова или абзаца" << 0 << "";
        QTest::newRow("InsertSymbol") << "InsertSymbol" << "Вставка" << "Вставка символа"
                                      << "Вставка символа" << 0 << "";
        QTest::newRow("InsertImage") << "InsertImage" << "Вставка" << "Вставка рисунка"
                                     << "Вставка рисунка" << 0 << "";
        QTest::newRow("AutoNumer") << "AutoNumer" << "Вставка" << "Автонумерация"
                                   << "Автонумерация" << 0 << "";
        QTest::newRow("InsertLabel") << "InsertLabel" << "Вставка" << "Новая страница"
                                     << "Новая страница" << 0 << "Ctrl+Return";
    }
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, category);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(int, group);
        QFETCH(QString, keys);
        QAction* a = m_window->command(name);
        QVERIFY(a);
        QCOMPARE(a->property("category").toString(), category);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->statusTip(), hint);
        // An empty string makes an empty key sequence, so rows without keys also check that the
        // command has no shortcut.
        QCOMPARE(a->shortcut(), QKeySequence(keys));
        if (group == 0) {
            QVERIFY(!a->actionGroup());
        } else {
            QVERIFY(a->actionGroup());
            // The alignment group holds Left, Centre and Richt, the index group TopIndex and
            // BottonIndex. A command added to either group changes the count expected here.
            QCOMPARE(a->actionGroup()->actions().size(), group == 1 ? 3 : 2);
        }
        // The toolbar button reads its caption, or its hint without one.
        QWidget* button = bar()->buttonFor(a);
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), caption.isEmpty() ? hint : caption);
    }

    // Every button of every toolbar of the window has a name a screen reader
    // can read, and the caret panel reads its text.
    void everyButtonIsNamed()
    {
        QStringList names;
        // The search goes through all levels below the window, so a button on a toolbar added
        // later is checked too. A failure prints the object name, because the button has no other
        // name to show.
        for (QToolButton* b : m_window->findChildren<QToolButton*>()) {
            QAccessibleInterface* ia = QAccessible::queryAccessibleInterface(b);
            QVERIFY(ia);
            const QString n = ia->text(QAccessible::Name);
            QVERIFY2(!n.isEmpty(), qPrintable(b->objectName()));
            names << n;
        }
        for (const char* n :
             {"Жирный", "Автонумерация", "Новая страница", "Сохранить файл", "Вставить формулу"})
            QVERIFY2(names.contains(QString::fromUtf8(n)), n);
        // A button must not fall back on its command's object name, which would be read out as
        // nonsense.
        QVERIFY(!names.contains(QStringLiteral("InsertFomyla")));
        setCaret(0);
        editor()->setPlainText("текст");
        // The status text may follow the caret only after events have run, so the check is
        // repeated until it holds or times out.
        QTRY_VERIFY(m_window->fileStatusText(0).startsWith("Строка:"));
    }

    // A screen reader (or a test over the accessibility bus) presses a check
    // button by its toggle action: the command runs as for a click.
    void accessibleToggleRunsTheCommand()
    {
        editor()->setPlainText("один два");
        // The caret stands inside the first word, so the command has a word to act on without a
        // selection.
        setCaret(1);
        QAccessibleInterface* ia =
            QAccessible::queryAccessibleInterface(bar()->buttonFor(cmd("Bold")));
        QAccessibleActionInterface* actions = ia->actionInterface();
        QVERIFY(actions);
        // A check button normally offers toggle. Press is taken where toggle is not listed, so the
        // test doesn't depend on which of the two the button reports.
        const QString name = actions->actionNames().contains(QAccessibleActionInterface::toggleAction())
                                 ? QAccessibleActionInterface::toggleAction()
                                 : QAccessibleActionInterface::pressAction();
        actions->doAction(name);
        // The action may take effect only once events are processed, so the text is polled. The
        // second action must take the bold off again, which shows that the check mark and the text
        // stay in step.
        QTRY_VERIFY(boldAt(editor(), 0));
        QVERIFY(cmd("Bold")->isChecked());
        actions->doAction(name);
        QTRY_VERIFY(!boldAt(editor(), 0));
    }

    void contextMenu()
    {
        QStringList items;
        // Separators carry no command, so they are left out of the list and may be moved freely.
        for (QAction* a : bar()->contextMenu()->actions())
            if (!a->isSeparator())
                items << a->objectName();
        QCOMPARE(items, (QStringList{"EditCopy", "EditCut", "EditDelete", "EditPaste",
                                     "EditSelectAll", "EditUndo", "Bold", "Italic", "Underline",
                                     "InsertLabelItem"}));
        // Other tests here trigger this item as the last one of the menu, not by its name. An item
        // added after it would make them run the wrong command.
        QCOMPARE(bar()->contextMenu()->actions().last()->text(),
                 QStringLiteral("Вставить метку - разделитель"));
    }

    void wordBoldAndItsCheckMark()
    {
        editor()->setPlainText("один два три");
        // "два" takes positions 5 to 7, so a caret at 6 is inside it. The command must reach the
        // whole word and stop at the spaces at 4 and 8.
        setCaret(6);
        cmd("Bold")->trigger();
        QVERIFY(boldAt(editor(), 5) && boldAt(editor(), 7));
        QVERIFY(!boldAt(editor(), 4) && !boldAt(editor(), 8));
        QVERIFY(cmd("Bold")->isChecked());
        // Moving the caret alone must update the check mark: off in "один", on again in "два".
        setCaret(1);
        QVERIFY(!cmd("Bold")->isChecked());
        setCaret(6);
        QVERIFY(cmd("Bold")->isChecked());
        cmd("Bold")->trigger();
        QVERIFY(!boldAt(editor(), 6));
        QVERIFY(!cmd("Bold")->isChecked());

        // At the end of the text the change is for what is typed next.
        editor()->setFocus();
        setCaret(12);
        cmd("Bold")->trigger();
        // The caret at 12 touches the end of "три", yet its last letter at 11 stays as it was. The
        // format waits for the typed letters, which land at 12 and 13, and the check mark already
        // shows it.
        QVERIFY(!boldAt(editor(), 11));
        QVERIFY(cmd("Bold")->isChecked());
        QTest::keyClicks(editor(), "xy");
        QVERIFY(boldAt(editor(), 12) && boldAt(editor(), 13));
    }

    void superscriptTakesOverSubscript()
    {
        editor()->setPlainText("H2O x2");
        // Selects the "2" of "H2O". The selection stays after the first command, so the second
        // acts on the same character and must replace the lower index, not add to it.
        setCaret(1, 2);
        cmd("BottonIndex")->trigger();
        QCOMPARE(charAt(editor(), 1).verticalAlignment(), QTextCharFormat::AlignSubScript);
        cmd("TopIndex")->trigger();
        QCOMPARE(charAt(editor(), 1).verticalAlignment(), QTextCharFormat::AlignSuperScript);
        QVERIFY(cmd("TopIndex")->isChecked());
        QVERIFY(!cmd("BottonIndex")->isChecked());
    }

    void alignmentAndJustified()
    {
        editor()->setPlainText("первый\nвторой");
        setCaret(1);
        cmd("Richt")->trigger();
        QCOMPARE(alignment(*editor()->document(), 0), Qt::AlignRight);
        QVERIFY(cmd("Richt")->isChecked() && !cmd("Left")->isChecked());
        // No command sets justified text, so the format is written straight into the second
        // paragraph, as a loaded file might bring it.
        QTextCursor c(editor()->document()->findBlockByNumber(1));
        QTextBlockFormat j;
        j.setAlignment(Qt::AlignJustify);
        c.mergeBlockFormat(j);
        // The second paragraph starts at 7, after six letters and the break, so 9 is inside it.
        // The toolbar has no button for justified text: Richt, checked before the move, is still
        // checked, and the other two stay off.
        setCaret(9);
        QVERIFY(cmd("Richt")->isChecked());
        QVERIFY(!cmd("Left")->isChecked() && !cmd("Centre")->isChecked());
    }

    // Showing 100 points as 96 writes nothing back.
    void sizeShownNotWritten()
    {
        editor()->setPlainText("крупно");
        QTextCursor all(editor()->document());
        all.select(QTextCursor::Document);
        QTextCharFormat big;
        // The size box ends at 96, so 100 can't be shown as it is.
        big.setFontPointSize(100);
        all.mergeCharFormat(big);
        editor()->document()->setModified(false);
        setCaret(3);
        // Setting the box to follow the caret must not count as a change by the user. If it did,
        // just clicking into the word would cut its size from 100 to 96 and mark the file as
        // modified.
        QCOMPARE(bar()->fontSizeBox()->value(), 96);
        QCOMPARE(charAt(editor(), 3).fontPointSize(), 100.0);
        QVERIFY(!editor()->document()->isModified());
        // The user's own change does go through.
        setCaret(0, 6);
        bar()->fontSizeBox()->setValue(20);
        QCOMPARE(charAt(editor(), 3).fontPointSize(), 20.0);
    }

    void windowTextColourIsAutomatic()
    {
        editor()->setPlainText("цвет");
        setCaret(0, 4);
        ColorPicker* box = bar()->fontColorBox();
        box->setColor(bgrOf(QColor(255, 0, 0)));
        // Setting the colour only moves the box. The activated signal is what a user's choice
        // sends, so the test sends it by hand to have the colour applied.
        emit box->activated(box->currentIndex());
        QCOMPARE(charAt(editor(), 1).foreground().color(), QColor(255, 0, 0));
        // Choosing the window's own text colour means "automatic". The text then holds no colour
        // of its own, so it follows the palette when that changes; a fixed black would not.
        box->setColor(bgrOf(editor()->palette().color(QPalette::WindowText)));
        emit box->activated(box->currentIndex());
        const QTextCharFormat f = charAt(editor(), 1);
        QVERIFY(!f.hasProperty(QTextFormat::ForegroundBrush) ||
                f.foreground().style() == Qt::NoBrush);
    }

    void emptyEditorCannotSave()
    {
        // Saving follows the text: one letter turns the command on, and clearing the editor turns
        // it off again.
        QVERIFY(!cmd("FileSave")->isEnabled());
        editor()->setPlainText("a");
        QVERIFY(cmd("FileSave")->isEnabled());
        editor()->clear();
        QVERIFY(!cmd("FileSave")->isEnabled());
    }

    // While the settings dialog shows, the style commands and the font button
    // act on its template; the main editor and the check mark stay.
    void settingsDialogRouting()
    {
        editor()->setPlainText("главный текст");
        setCaret(3);
        ToolDialog* dialog = m_window->toolDialog();
        // Shown with show(), not exec(), so the test goes on while the dialog is visible. Being
        // visible is what turns the commands towards the template.
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* shabl = dialog->findChild<QTextEdit*>("RxShabl");
        shabl->setPlainText("шаблон билета");
        QTextCursor c = shabl->textCursor();
        // Position 2 is inside "шаблон", letters 0 to 5. Position 8, checked below, belongs to
        // "билета" and must stay plain.
        c.setPosition(2);
        shabl->setTextCursor(c);

        cmd("Bold")->trigger();
        QVERIFY(boldAt(shabl, 0) && boldAt(shabl, 5));
        QVERIFY(!boldAt(shabl, 8));
        QVERIFY(!boldAt(editor(), 2));
        // The check mark describes the main editor's caret, so bold set in the template doesn't
        // switch it on.
        QVERIFY(!cmd("Bold")->isChecked());
        QCOMPARE(editor()->textCursor().position(), 3);

        QFont chosen(QStringLiteral("DejaVu Serif"), 18);
        chosen.setItalic(true);
        QFont asked;
        // Stands in for the font dialog: it notes the font it was opened with and answers with the
        // chosen one. It stays installed, so the Font command at the end of the test gets the same
        // answer.
        bar()->setFontChooser([&](const QFont& initial, QWidget*) -> std::optional<QFont> {
            asked = initial;
            return chosen;
        });
        dialog->findChild<QToolButton*>("sbFont")->click();
        // The chooser starts from the template's format at the caret, which the Bold command above
        // has just made bold.
        QVERIFY(asked.bold());
        QCOMPARE(charAt(shabl, 3).fontPointSize(), 18.0);
        QVERIFY(charAt(shabl, 3).fontItalic());
        QVERIFY(charAt(editor(), 3).fontPointSize() != 18.0);
        // The marker from the template's context menu goes into the template.
        bar()->contextMenu()->actions().last()->trigger();
        QVERIFY(shabl->toPlainText().contains(AppFolders::pageMarkText()));
        QCOMPARE(editor()->toPlainText(), QStringLiteral("главный текст"));
        dialog->hide();

        // Without the dialog the font command acts on the main editor.
        cmd("Font")->trigger();
        // The caret is still at 3, so the word "главный", 0 to 6, takes 18 points. The space at 7
        // gets no size of its own.
        QCOMPARE(charAt(editor(), 3).fontPointSize(), 18.0);
        QVERIFY(!charAt(editor(), 7).hasProperty(QTextFormat::FontPointSize));
    }

    // Numbering at the top of a three-line file, then Enter and typing at the
    // end of the first line, as a user does it.
    void numberingTyped()
    {
        editor()->setPlainText("Первый вопрос\nВторой\nТретий");
        editor()->setFocus();
        setCaret(0);
        // A number is three characters wide, set to the right, then a dot and a space. That is
        // five characters up to 999, so "Первый" starts at position 5.
        cmd("AutoNumer")->trigger();
        QCOMPARE(paragraphs(*editor()->document()).value(0), QStringLiteral("  1. Первый вопрос"));
        QCOMPARE(cmd("AutoNumer")->text(), QStringLiteral("Отключить автонумерацию"));
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), "New question");
        QCOMPARE(paragraphs(*editor()->document()),
                 (QStringList{"  1. Первый вопрос", "  2. New question", "Второй", "Третий"}));
        // Line and place are counted from 1. The second line holds five characters of number and
        // twelve of "New question", so a caret after the 17th shows 18.
        QCOMPARE(m_window->fileStatusText(0), QStringLiteral("Строка:   2    Позиция:  18"));

        // Enter in the middle of a line numbers its second half.
        setCaret(editor()->document()->findBlockByNumber(1).position() + 9);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(paragraphs(*editor()->document()).mid(1, 2),
                 (QStringList{"  2. New ", "  3. question"}));

        cmd("AutoNumer")->trigger();
        QCOMPARE(cmd("AutoNumer")->text(), QStringLiteral("Включить автонумерацию"));
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClick(editor(), Qt::Key_Return);
        // With numbering off, Enter gives an empty line. The numbers already written stay, as they
        // are ordinary text.
        QCOMPARE(editor()->textCursor().block().text(), QString());
        // The button's name must change with the caption; otherwise a screen reader would still
        // offer to switch numbering off.
        QCOMPARE(bar()->buttonFor(cmd("AutoNumer"))->accessibleName(),
                 QStringLiteral("Включить автонумерацию"));
    }

    void pageMarkerCommand_data()
    {
        QTest::addColumn<bool>("hidden");
        QTest::newRow("hidden") << true;
        QTest::newRow("shown") << false;
    }
    void pageMarkerCommand()
    {
        QFETCH(bool, hidden);
        // The project decides whether the mark is hidden, and it is read when the marker is
        // inserted, so it is set before the command runs.
        m_window->workbench().project().HidePageMark = hidden;
        editor()->setPlainText("до после");
        setCaret(3);
        bar()->contextMenu()->actions().last()->trigger();
        const QString line = AppFolders::pageMarkLine();
        // The marker gets a paragraph of its own with an empty one on each side. The line is split
        // at the caret: "до " stays above and "после" goes below.
        QCOMPARE(paragraphs(*editor()->document()), (QStringList{"до ", "", line, "", "после"}));
        // The caret ends in the empty paragraph after the marker, which is centred, so typing goes
        // on below the mark and not inside it.
        QCOMPARE(editor()->textCursor().blockNumber(), 3);
        QVERIFY(cmd("Centre")->isChecked());
        const QTextCharFormat f =
            charAt(editor(), editor()->document()->findBlockByNumber(2).position() + 1);
        QCOMPARE(f.fontPointSize(), 6.0);
        // A hidden mark is still in the text, only white on white. Searching or comparing the
        // plain text therefore finds it in both rows.
        QCOMPARE(f.foreground().color() == QColor(255, 255, 255), hidden);
    }

    // The symbol table's start values; the size box changes the list's font
    // without refilling it; "Отмена" undoes step by step, and only after an
    // insert.
    void symbolTable()
    {
        editor()->setPlainText("угол x");
        cmd("InsertSymbol")->trigger();
        SymbolWindow* w = bar()->symbolWindow();
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("Таблица символов"));
        QCOMPARE(w->fontName(), QStringLiteral("Symbol"));
        QCOMPARE(w->charset(), 2);
        QCOMPARE(w->symbolSize(), 12);
        QCOMPARE(w->sizeBox()->maximum(), 48);
        QCOMPARE(w->charsetBox()->maximum(), 2);
        QCOMPARE(w->list()->count(), 159);
        // An item keeps the font's character code in its user data and shows the Unicode letter.
        // Code 97 is "a" in most fonts but alpha in Symbol.
        QCOMPARE(w->list()->item(0)->data(Qt::UserRole).toInt(), 97);
        QCOMPARE(w->list()->item(0)->text(), QString(QChar(0x03B1)));
        // Drawn as the letter it is, whatever font the desktop gives "Symbol".
        QVERIFY(QFontMetrics(w->list()->font()).inFont(QChar(0x03B1)));
        QVERIFY(!w->insertButton()->isEnabled() && !w->cancelButton()->isEnabled());

        QListWidgetItem* first = w->list()->item(0);
        w->sizeBox()->setValue(20);
        // The same item object must still be there: a refill would make new items and lose the
        // user's choice in the list.
        QCOMPARE(w->list()->item(0), first);
        QCOMPARE(w->list()->font().pointSize(), 20);
        // Back to 12, the size the inserted symbol is checked for below.
        w->sizeBox()->setValue(12);

        // Nothing inserted yet: "Отмена" leaves the text alone.
        editor()->document()->setModified(false);
        w->list()->setCurrentRow(0);
        // Selecting a row from code sends no click, so the signal is sent as well.
        emit w->list()->itemClicked(w->list()->item(0));
        QVERIFY(w->insertButton()->isEnabled() && w->cancelButton()->isEnabled());
        // The button is on as soon as a symbol is chosen. Pressed before an insert it must not
        // undo, or it would take back the user's own earlier edits.
        w->cancelButton()->click();
        QCOMPARE(editor()->toPlainText(), QStringLiteral("угол x"));

        // Selects the "x", so the insert has to replace it.
        setCaret(5, 6);
        w->insertButton()->click();
        QCOMPARE(editor()->toPlainText(), QString(QStringLiteral("угол ") + QChar(0x03B1)));
        QCOMPARE(charAt(editor(), 5).fontFamilies().toStringList().value(0),
                 QStringLiteral("Symbol"));
        QCOMPARE(charAt(editor(), 5).fontPointSize(), 12.0);
        setCaret(0);
        QTest::keyClicks(editor(), "Z");
        // Each press undoes one step of the document, whoever made it. The first takes back the
        // typed "Z", the second the symbol, which also brings the replaced "x" back.
        w->cancelButton()->click();
        QCOMPARE(editor()->toPlainText(), QString(QStringLiteral("угол ") + QChar(0x03B1)));
        w->cancelButton()->click();
        QCOMPARE(editor()->toPlainText(), QStringLiteral("угол x"));

        w->fontNameBox()->setCurrentText(QStringLiteral("Times New Roman"));
        // A new font refills the list. The new first item may land at the old one's address, so an
        // equal pointer is accepted if its text is already "a".
        QVERIFY(w->list()->item(0) != first || w->list()->item(0)->text() == "a");
        QCOMPARE(w->list()->item(0)->text(), QStringLiteral("a"));
        w->closeButton()->click();
        QVERIFY(!w->isVisible());
        // Shown again, nothing counts as inserted.
        cmd("InsertSymbol")->trigger();
        // Opening the table starts a new count. Otherwise the cancel button could undo text
        // written since the table was closed.
        QVERIFY(!w->inserted());
    }

    void pictureCommand()
    {
        QImage image(30, 20, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        const QString png = m_base + "Vops/picture.png";
        QVERIFY(image.save(png));
        editor()->setPlainText("до после");
        // Selects the space between the words. The picture replaces it and takes one position in
        // the text, so the length stays 8.
        setCaret(2, 3);
        m_prompts->fileNames.push_back(png);
        cmd("InsertImage")->trigger();
        QCOMPARE(editor()->toPlainText(),
                 QString(QStringLiteral("до") + QChar::ObjectReplacementCharacter + "после"));
        QVERIFY(charAt(editor(), 2).isImageFormat());

        // The bytes start like a GIF, so neither the extension nor the signature is enough; the
        // picture has to decode. A failure gives one message that names the file and leaves the
        // text alone.
        const QString bad = writeFile("bad.gif", "GIF89a but not really");
        m_prompts->fileNames.push_back(bad);
        cmd("InsertImage")->trigger();
        QCOMPARE(m_prompts->messages.size(), 1);
        QVERIFY(m_prompts->messages[0].contains("bad.gif"));
        QCOMPARE(editor()->toPlainText().size(), 8);

        // One undo restores the space and removes the picture, so both belong to a single step,
        // and the failed insert has added none.
        editor()->undo();
        QCOMPARE(editor()->toPlainText(), QStringLiteral("до после"));
    }

    // Saved, the file holds the number, the marker and the bold word.
    void savedFileHoldsItAll()
    {
        const QString path = writeFile("Три.vop", "Первый\nВторой\nТретий\n");
        m_prompts->fileNames.push_back(path);
        cmd("OpenFileRed")->trigger();
        setCaret(0);
        cmd("AutoNumer")->trigger();
        // The number takes five characters, so 7 is two letters into "Первый" and the whole word
        // turns bold.
        setCaret(7);
        cmd("Bold")->trigger();
        setCaret(editor()->document()->findBlockByNumber(1).position());
        cmd("InsertLabel")->trigger();
        cmd("FileSave")->trigger();
        QTextDocument back;
        // Read into a new document, so the checks see what reached the disk and not what the
        // editor still holds.
        DocumentFile::load(back, path);
        const QStringList lines = paragraphs(back);
        QCOMPARE(lines.value(0), QStringLiteral("  1. Первый"));
        QVERIFY(lines.contains(AppFolders::pageMarkLine()));
        QVERIFY(QTextCursor(back.findBlockByNumber(0)).block().isValid());
        QTextCursor c(&back);
        c.setPosition(7);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
    }

    // ---- faults of the window ---------------------------------------------

    // A compile asks about unsaved edits of the question file in the editor,
    // and "Отмена" stops it.
    void compileAsksAboutUnsavedEdits()
    {
        const QString path = writeFile("Один.vop", "Вопрос\n");
        m_prompts->fileNames.push_back(path);
        cmd("FileOpen")->trigger();
        // The cursor is a copy but works on the same document, so the insert marks the file as
        // modified just as typing does.
        editor()->textCursor().insertText("правка, не сохранённая ");
        QVERIFY(editor()->document()->isModified());
        const QString edited = editor()->toPlainText();
        // Queued before the compile starts, as the question comes up inside runExecute. After
        // "Отмена" the edited text must still be there, neither saved nor reloaded.
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        m_window->runExecute();
        QCOMPARE(m_prompts->questions.size(), 1);
        QVERIFY(m_prompts->questions[0].startsWith("Сохранить изменения в файле"));
        QCOMPARE(editor()->toPlainText(), edited);
    }

    // A line typed after the last paragraph break of a file keeps the file's
    // font, not the editor's default one.
    void newLastLineKeepsTheFont()
    {
        // RTF gives sizes in half points, so \\fs32 is 16 points. The last \\par closes "Second",
        // and the new line typed after it has to take over this font.
        const QString path = writeFile(
            "Шрифт.vop", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\froman Times New Roman;}}"
                         "\\f0\\fs32 First\\par Second\\par}");
        m_prompts->fileNames.push_back(path);
        cmd("OpenFileRed")->trigger();
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), "x");
        QTextCursor c = editor()->textCursor();
        QCOMPARE(c.block().text(), QStringLiteral("x"));
        QCOMPARE(c.charFormat().fontPointSize(), 16.0);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0),
                 QStringLiteral("Times New Roman"));
    }

    // The splitter's hint belongs to its handle, not to everything on it.
    void splitterHintOnlyOnTheHandle()
    {
        auto* splitter = m_window->findChild<QSplitter*>();
        QVERIFY(splitter);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(splitter, &enter);
        QCOMPARE(m_window->fileStatusBar()->currentMessage(), QString());
        // Handle 1 lies between the first two fields; handle 0 exists in Qt but is hidden. The
        // same event sent to the splitter itself must leave the status bar empty.
        QApplication::sendEvent(splitter->handle(1), &enter);
        QCOMPARE(m_window->fileStatusBar()->currentMessage(),
                 QStringLiteral("Вы можете перемещать границу между полями"));
    }

    // Help asked for from the settings dialog comes up usable, above it.
    void helpFromTheSettingsDialogIsNotBlocked()
    {
        if (!HelpViewer::chmViewer().isEmpty())
            QSKIP("a CHM viewer is installed; the help would go there");
        ToolDialog* dialog = m_window->toolDialog();
        bool blocked = false;
        QWidget* help = nullptr;
        // exec() doesn't return while the dialog is open, so the steps inside it are queued first
        // and run from the dialog's own event loop.
        QTimer::singleShot(0, dialog, [&] {
            QTRY_VERIFY(dialog->isVisible());
            dialog->findChild<QPushButton*>("Button1")->click();
            help = nullptr;
            // The help window is looked up among all windows of the program, because its parent is
            // what the test has to find out.
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("HelpWindow") && w->isVisible())
                    help = w;
            if (help) {
                QVERIFY(QTest::qWaitForWindowExposed(help));
                // A modal dialog takes input away from every window that isn't below it in the
                // parent chain. The help window is usable only if it descends from the dialog.
                blocked = QApplication::activeModalWidget() == dialog &&
                          !(help->parentWidget() == dialog || dialog->isAncestorOf(help));
            }
            // Ends exec(), so the test can go on.
            dialog->reject();
        });
        dialog->exec();
        QVERIFY(help);
        QVERIFY(!blocked);
        help->close();
    }

    // "Создать новый проект" empties the project status bar's totals too.
    void newProjectClearsTotals()
    {
        const QString a = writeFile("А.vop", "1\n2\n3\n");
        m_prompts->fileNames.push_back(a);
        cmd("FileOpen")->trigger();
        // The three lines of the file count as three questions; without a total above zero the
        // check after the new project would prove nothing.
        QCOMPARE(m_window->projectStatusText(1), QStringLiteral("Всего вопросов    3"));
        // No answer is queued for a question about saving the project, so its modified flag is
        // cleared first.
        m_window->workbench().setProjectModified(false);
        cmd("CreateNewProject")->trigger();
        QCOMPARE(m_window->projectStatusText(0), QStringLiteral("Всего файлов    0"));
        QCOMPARE(m_window->projectStatusText(1), QStringLiteral("Всего вопросов    0"));
    }

    // At a small window the parameters panel scrolls instead of being cut.
    void parametersScrollWhenSmall()
    {
        ParametersPanel* panel = m_window->parametersPanel();
        QVERIFY(panel->rowCount() >= 10);
        m_window->resize(600, 300);
        // The new size reaches the panel through events, hence the waiting checks. With ten rows
        // the panel has to end up below 180 pixels.
        QTRY_VERIFY(panel->height() < panel->rowCount() * 18);
        QTRY_VERIFY(panel->verticalScrollBar()->isVisible());
        QVERIFY(panel->verticalScrollBar()->maximum() > 0);
    }

    // ---- a teacher's first hour ------------------------------------------

    // α from the symbol table, " end" typed after it: the file saved reads
    // "α end", the typed words in the text's font; numbering the line keeps
    // the α.
    void symbolThenTyping()
    {
        // An empty paragraph in bold, 14 points (\\fs28 in half points). Typed text must come out
        // in this format even though it follows a Symbol character.
        const QString path =
            writeFile("Угол.vop", "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0"
                                  "\\froman Times New Roman;}}\\f0\\fs28\\b \\par}");
        m_prompts->fileNames.push_back(path);
        cmd("OpenFileRed")->trigger();
        editor()->setFocus();
        setCaret(0);
        cmd("InsertSymbol")->trigger();
        SymbolWindow* w = bar()->symbolWindow();
        w->list()->setCurrentRow(0);
        w->insertButton()->click();
        // The caret moved away and back, as a click puts it there.
        QTest::keyClick(editor(), Qt::Key_Left);
        QTest::keyClick(editor(), Qt::Key_End);
        QTest::keyClicks(editor(), " end");
        cmd("FileSave")->trigger();
        QTextDocument back;
        DocumentFile::load(back, path);
        const QString alpha(QChar(0x03B1));
        QCOMPARE(paragraphs(back).value(0), alpha + " end");
        QTextCursor c(&back);
        // "α end" has "e" at 2, so a cursor at 3 reads the format of the first typed letter.
        // Symbol here would mean the words took over the inserted character's font.
        c.setPosition(3);
        QCOMPARE(c.charFormat().fontFamilies().toStringList().value(0),
                 QStringLiteral("Times New Roman"));
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        QCOMPARE(c.charFormat().fontPointSize(), 14.0);

        setCaret(1);
        cmd("AutoNumer")->trigger();
        // The number goes in front of the symbol without rewriting the line, so the alpha is still
        // an alpha.
        QCOMPARE(paragraphs(*editor()->document()).value(0), "  1. " + alpha + " end");
    }

    // Chosen with the keyboard, a character can be inserted as one clicked.
    void symbolTableWithTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Down") << int(Qt::Key_Down);
        QTest::newRow("Right") << int(Qt::Key_Right);
        QTest::newRow("End") << int(Qt::Key_End);
        QTest::newRow("PageDown") << int(Qt::Key_PageDown);
    }
    void symbolTableWithTheKeyboard()
    {
        QFETCH(int, key);
        editor()->setPlainText("x");
        setCaret(1);
        cmd("InsertSymbol")->trigger();
        SymbolWindow* w = bar()->symbolWindow();
        QVERIFY(!w->insertButton()->isEnabled() && !w->cancelButton()->isEnabled());
        w->list()->setFocus();
        // The rows lead to different items, and which one doesn't matter. The test only asks that
        // the key leaves something selected, as a click would.
        QTest::keyClick(w->list(), Qt::Key(key));
        QVERIFY(w->selectedCode() >= 0);
        QVERIFY(w->insertButton()->isEnabled() && w->cancelButton()->isEnabled());
        w->insertButton()->click();
        // What is inserted is the current item, so the keyboard's choice and the button agree.
        QCOMPARE(editor()->toPlainText(), "x" + w->list()->currentItem()->text());
        w->cancelButton()->click();
        QCOMPARE(editor()->toPlainText(), QStringLiteral("x"));
    }

    // A new file, a file without a font table and a plain text file are
    // typed in Times New Roman, the editor's base font, and saved naming it.
    void baseFontIsTimesNewRoman_data()
    {
        // A null array is not the same as an empty one: only null skips opening a file, and an
        // empty array would open an empty file.
        QTest::addColumn<QByteArray>("content"); // null: a new file
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("RTF without a font table") << QByteArray("{\\rtf1\\ansi Old\\par}");
        QTest::newRow("plain text") << QByteArray("Old\n");
    }
    void baseFontIsTimesNewRoman()
    {
        QFETCH(QByteArray, content);
        const QFont base = editor()->document()->defaultFont();
        QCOMPARE(base.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(QFontInfo(base).pixelSize(), 11);
        if (!content.isNull()) {
            m_prompts->fileNames.push_back(writeFile("Старый.vop", content));
            cmd("OpenFileRed")->trigger();
        }
        editor()->setFocus();
        QTest::keyClick(editor(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor(), "New");
        QCOMPARE(bar()->fontNameBox()->currentText(), QStringLiteral("Times New Roman"));
        const QString saved = m_base + "Vops/Новый.vop";
        // Saved under another name, so each row writes a new file and its contents come only from
        // this save.
        m_prompts->fileNames.push_back(saved);
        cmd("FileSaveAs")->trigger();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray rtf = file.readAll();
        // The font table must name the base font even where the opened file had none. Character
        // set 204 is the Cyrillic one.
        QVERIFY2(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset204 Times New Roman;}}"),
                 rtf.constData());
        // \\fs16 is 8 points in half points. At 96 dots per inch that is 10.67 pixels, which
        // matches the 11 checked above.
        if (content.isNull())
            QVERIFY2(rtf.contains("\\fs16 New"), rtf.constData());
    }

    // The font box shows a face the computer lacks without adding it to its
    // list, and a listed face typed into it applies.
    void fontBoxListsInstalledFontsOnly()
    {
        QComboBox* box = bar()->fontNameBox();
        // Counted before the file is opened, so a face added to the list while being shown changes
        // the number.
        const int installed = box->count();
        const QString path =
            writeFile("Шрифты.vop", "{\\rtf1\\ansi{\\fonttbl{\\f0 Nowhere One;}{\\f1 Nowhere Two;}}"
                                    "\\f0 first {\\f1 second}\\par}");
        m_prompts->fileNames.push_back(path);
        cmd("OpenFileRed")->trigger();
        // The space after \\f0 belongs to the control word, so the text is "first second": 2 is in
        // the first face and 9 in the second.
        setCaret(2);
        QCOMPARE(box->currentText(), QStringLiteral("Nowhere One"));
        setCaret(9);
        QCOMPARE(box->currentText(), QStringLiteral("Nowhere Two"));
        setCaret(2);
        QCOMPARE(box->count(), installed);
        QCOMPARE(box->findText(QStringLiteral("Nowhere One")), -1);

        const QString listed = box->itemText(0);
        setCaret(0, 5);
        // Selected first, so the typed name replaces the one shown. Return confirms it, and the
        // selected word "first" takes the font.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), listed);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCOMPARE(charAt(editor(), 2).fontFamilies().toStringList().value(0), listed);
        QCOMPARE(box->count(), installed);
    }

    // Enter over a selection with numbering on: the break replaces the
    // selection, and the caret's new line is numbered, however many
    // paragraphs the selection took.
    void enterOverASelectionNumbers_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("no selection")
            << 7 << 7 << QStringList{"  1. Пе", "  2. рвый", "Второй", "Третий"};
        QTest::newRow("in one line")
            << 7 << 9 << QStringList{"  1. Пе", "  2. ый", "Второй", "Третий"};
        // Positions are counted after the number is in. "  1. Пе" ends at 7, the first line ends
        // at 11 and "Второй" starts at 12, so up to 14 the selection takes "рвый", the break and
        // "Вт", which leaves "орой".
        QTest::newRow("over two lines") << 7 << 14 << QStringList{"  1. Пе", "  2. орой", "Третий"};
        QTest::newRow("over three lines") << 7 << 20 << QStringList{"  1. Пе", "  2. ретий"};
    }
    void enterOverASelectionNumbers()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, expected);
        editor()->setPlainText("Первый\nВторой\nТретий");
        editor()->setFocus();
        setCaret(0);
        cmd("AutoNumer")->trigger();
        // Set after numbering is switched on, since the inserted number moves the text by five
        // places.
        setCaret(from, to);
        QTest::keyClick(editor(), Qt::Key_Return);
        QCOMPARE(paragraphs(*editor()->document()), expected);
    }

    // The size, font and colour boxes show their longest item whole, in a
    // window as wide as a common screen.
    void boxesShowTheirLongestItem()
    {
        m_window->resize(1600, 900);
        // Lets the waiting layout events run, so the boxes have their new widths when measured.
        QTest::qWait(0);
        for (QComboBox* box : {bar()->fontNameBox(), static_cast<QComboBox*>(bar()->fontColorBox()),
                               static_cast<QComboBox*>(bar()->backColorBox())}) {
            int longest = 0;
            for (int i = 0; i < box->count(); ++i)
                longest = qMax(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
            // The box's own method for filling this option is protected, so the parts that decide
            // the size of its text field are set here by hand.
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.rect = QRect(QPoint(0, 0), box->size());
            option.editable = box->isEditable();
            option.frame = box->hasFrame();
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                             QStyle::SC_ComboBoxEditField, box);
            int room = field.width();
            // A box that can't be edited draws its icon inside the text field, so the icon and a
            // small gap are taken off the room left for the text.
            if (!box->isEditable() && !box->itemIcon(0).isNull())
                room -= box->iconSize().width() + 4;
            QVERIFY2(
                room >= longest,
                qPrintable(
                    QStringLiteral("%1: %2 < %3").arg(box->objectName()).arg(room).arg(longest)));
        }
    }

    // The help window closes with Esc, Ctrl+W and its "Закрыть" button.
    void helpWindowCloses_data()
    {
        QTest::addColumn<QKeySequence>("keys"); // empty: the button
        QTest::newRow("Esc") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
        QTest::newRow("button") << QKeySequence();
    }
    void helpWindowCloses()
    {
        if (!HelpViewer::chmViewer().isEmpty())
            QSKIP("a CHM viewer is installed; the help would go there");
        QFETCH(QKeySequence, keys);
        // The window may delete itself when it closes. The guarded pointer then turns null, and
        // the last check can be made without touching a dead object.
        QPointer<QWidget> help = HelpViewer::showHelp(m_base, m_window);
        QVERIFY(help);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // Shortcuts work only in the active window, so the keys are sent only once the help window
        // has become it.
        QApplication::setActiveWindow(help);
        QTRY_COMPARE(QApplication::activeWindow(), help.data());
        auto* close = help->findChild<QPushButton*>(QStringLiteral("helpClose"));
        QVERIFY(close);
        QCOMPARE(close->text(), QStringLiteral("Закрыть"));
        if (keys.isEmpty())
            close->click();
        else
            QTest::keySequence(help->findChild<QTextBrowser*>(), keys);
        QTRY_VERIFY(!help || !help->isVisible());
    }
};

QTEST_MAIN(TestEditorWindow)
#include "TestEditorWindow.moc"
