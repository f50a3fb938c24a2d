// The main window offscreen: its commands, layout rules, hints, the list and
// the parameters panel, the hand-off, the About box, help and the banner.
#include "app/AboutBox.h"
#include "app/BannerWidget.h"
#include "app/DocConverter.h"
#include "app/HelpViewer.h"
#include "app/MainWindow.h"
#include "app/ProgressWindow.h"
#include "app/ScrollingCaption.h"
#include "app/SingleInstance.h"
#include "base/AppFolders.h"
#include "base/LockFile.h"
#include "editor/EditorToolBar.h"
#include "project/FileListView.h"
#include "project/ParametersPanel.h"
#include "richtext/DocumentFile.h"
#include "support/ForeignFiles.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Drives a real MainWindow offscreen and checks what a user would meet: captions, hints, enabled
// commands, files on disk, hand-offs and small windows. Most tests work on the window that init()
// builds over a new base folder, while a few start windows or processes of their own. Dialogs are
// replaced by scripted prompts: a test queues file names and answers first, then triggers commands
// that take them in order, then compares what was told or asked. cleanup() closes the circle by
// failing a test that left a queued reply unused, so the queues must match the dialogs exactly.
class TestMainWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_base;
    ScriptedPrompts* m_prompts = nullptr;
    MainWindow* m_window = nullptr;

    // Writes a plain text file of numbered lines into the Vops folder and returns its path. Each
    // line counts as one question in the tests below, and each ends in a newline, so a file of 3
    // lines loads as 4 text blocks. The QFile is closed when the function returns, so the content
    // is on disk before a caller opens the path.
    QString vop(const QString& name, int lines)
    {
        const QString path = m_base + "Vops/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        for (int i = 1; i <= lines; ++i)
            f.write(QStringLiteral("Вопрос номер %1\n").arg(i).toUtf8());
        return path;
    }
    Workbench& wb() { return m_window->workbench(); }

private slots:
    // Runs before every test function and again before each data row, so rows share no window,
    // prompts or files.
    void init()
    {
        // The random number gives each run its own folder inside m_tmp, which lives as long as the
        // test object. The closing slash matters: paths here are made by plain concatenation, as
        // in m_base + "Vops/".
        m_base =
            m_tmp.path() + "/b" + QString::number(QRandomGenerator::global()->generate()) + "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(m_base + sub);
        // The prompts are made first because the window is given a pointer to them.
        m_prompts = new ScriptedPrompts;
        m_window = new MainWindow(m_base, m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        // A reply still queued means that an expected dialog never appeared, which the checks of
        // the test itself could overlook. Messages and questions are not looked at here, so a test
        // that cares about them has to compare them itself.
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty() &&
                     m_prompts->inputs.empty(),
                 "a scripted answer was not asked for");
        // The window goes before the prompts, whose pointer it was given.
        delete m_window;
        delete m_prompts;
    }

    // Each row holds the name to look a command up by, its caption, its status hint and its main
    // key. Captions and hints are compared character by character, so two dots against three, or
    // the space at the end of a hint, are part of what is expected.
    void commands_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("keys");
        QTest::newRow("open project") << "OpenProject"
                                      << "Открыть проект"
                                      << "Открыть проект"
                                      << "Ctrl+P";
        QTest::newRow("save project") << "SaveProject"
                                      << "Сохранить проект"
                                      << "Сохранить проект"
                                      << "Ctrl+L";
        QTest::newRow("save as") << "SaveAsProject"
                                 << "Сохранить проект как.."
                                 << "Сохранить проект как..."
                                 << "";
        QTest::newRow("settings") << "Tools"
                                  << "Параметры Проекта"
                                  << "Параметры проекта"
                                  << "F2";
        QTest::newRow("open file") << "FileOpen"
                                   << "&Открыть файл"
                                   << "Открыть файл"
                                   << "Ctrl+O";
        QTest::newRow("save file") << "FileSave"
                                   << "Сохранить файл"
                                   << "Сохранить файл"
                                   << "Ctrl+S";
        QTest::newRow("save file as") << "FileSaveAs"
                                      << "Сохранить файл как.."
                                      << "Сохранить файл как..."
                                      << "Ctrl+Shift+S";
        QTest::newRow("close file") << "FileClear"
                                    << "Закрыть файл"
                                    << "Закрыть файл "
                                    << "Ctrl+W";
        QTest::newRow("help") << "HelpContentsCHM"
                              << "Справка"
                              << "Показать справку к программе"
                              << "F1";
        QTest::newRow("undo") << "EditUndo"
                              << "Вернуть"
                              << "Вернуть"
                              << "Ctrl+Z";
        QTest::newRow("delete") << "EditDelete"
                                << "Удалить"
                                << "Удалить"
                                << "Del";
        QTest::newRow("rename") << "ReNameF"
                                << "Переименовать файл"
                                << "Переименовать файл"
                                << "";
    }
    void commands()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, keys);
        QAction* a = m_window->command(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->statusTip(), hint);
        // An empty string makes an empty key sequence, so the rows with "" check that the command
        // has no key at all. shortcut() gives just the first key of an action; further ones are
        // not compared here.
        QCOMPARE(a->shortcut(), QKeySequence(keys));
    }

    // A disabled compile says in its hint, on its buttons too, what it waits for.
    void compileHintSaysWhatIsMissing()
    {
        QAction* run = m_window->command("Run");
        QAction* runSeed = m_window->command("RunSeed");
        // The button that the toolbar made for the action is fetched because its tips are checked
        // apart from those of the action: the button has to follow when the reason changes.
        auto* button = qobject_cast<QToolButton*>(
            m_window->findChild<QToolBar*>("ProjectBar")->widgetForAction(run));
        QVERIFY(button);
        QCOMPARE(run->text(), QStringLiteral("Компилятор"));
        QCOMPARE(button->toolTip(), QStringLiteral("Добавьте к проекту файлы вопросов"));

        // The queue is used up in order: AddVop takes the question file, SaveAsProject takes the
        // project's path.
        m_prompts->fileNames = {vop("А.vop", 3), m_base + "Projects/Новый.zpj"};
        m_window->command("AddVop")->trigger();
        m_window->command("SaveAsProject")->trigger();
        QVERIFY(QFile::exists(m_base + "Projects/Новый.zpj"));
        // A project with a file and a path of its own is still not enough, so the hint has moved
        // on to the next missing thing, the counts.
        QVERIFY(!run->isEnabled() && !runSeed->isEnabled());
        const QString counts =
            QStringLiteral("Задайте число билетов и вопросов и нажмите «Применить»");
        QCOMPARE(run->statusTip(), counts);
        QCOMPARE(button->toolTip(), counts);
        QCOMPARE(button->statusTip(), counts);
        QCOMPARE(runSeed->statusTip(), counts);

        // Called directly in place of pressing the button in the settings dialog. The test changes
        // no count before it, so it is the applying itself that lets the compile run.
        wb().settingsApplied();
        QVERIFY(run->isEnabled());
        QCOMPARE(button->toolTip(), QStringLiteral("Выполнить проект"));
        QCOMPARE(
            runSeed->statusTip(),
            QStringLiteral("Составить билеты заново по начальному числу прежнего составления"));
    }

    // In the window as the user meets it: an old Word file renamed .docx,
    // opened over A by every command that opens, is named and changes
    // nothing, and "Сохранить файл" then still writes A.
    void failedOpenLeavesTheWindowAsItWas()
    {
        const QString a = vop("A.vop", 2);
        m_prompts->fileNames = {a};
        m_window->command("FileOpen")->trigger();
        const QString text = m_window->editor()->toPlainText();
        const QString title = m_window->windowTitle();
        const QString b = m_base + "Vops/B.docx";
        QFile file(b);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The name says .docx while the bytes are those of an old Word file, so the message
        // checked below has to come from the content and not from the extension.
        file.write(ForeignFiles::wordDoc());
        file.close();

        // Where LibreOffice is installed the message comes with the offer to
        // convert the file, here declined.
        const bool offered = !DocConverter::program().isEmpty();
        // One refusal for each of the three ways of opening. They are queued just when the
        // question will be asked, as cleanup() fails on leftovers.
        if (offered)
            m_prompts->answers = {Prompts::Answer::No, Prompts::Answer::No, Prompts::Answer::No};
        m_prompts->fileNames = {b};
        m_window->command("FileOpen")->trigger();
        // The name is queued again because each opening command takes one from the prompts.
        // handOff() gets its path as an argument and needs none.
        m_prompts->fileNames = {b};
        m_window->command("OpenFileRed")->trigger();
        m_window->handOff(b);
        const QStringList told = offered ? m_prompts->questions : m_prompts->messages;
        QCOMPARE(told.size(), 3);
        for (const QString& message : told)
            QVERIFY2(message.contains("Word 97–2003 (.doc)"), qPrintable(message));
        QCOMPARE(m_window->editor()->toPlainText(), text);
        QCOMPARE(m_window->windowTitle(), title);
        // The one row is A, so none of the three attempts added B to the list.
        QCOMPARE(m_window->fileListView()->model()->rowCount(), 1);
        // A failed open must leave no lock behind on B, or others would be told it is in use, and
        // must not give up the lock on A, which is still in the editor.
        QVERIFY(!LockFile::holder(b));
        QVERIFY(LockFile::holder(a));

        QTest::keyClicks(m_window->editor(), "x");
        m_window->command("FileSave")->trigger();
        QFile saved(a);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // vop() wrote A as plain text, so an RTF header at its start proves that this save wrote
        // the file. Loading it back then shows that the old questions are in it and not just the
        // typed letter.
        QVERIFY(saved.readAll().startsWith("{\\rtf1"));
        QTextDocument back;
        DocumentFile::load(back, a);
        QVERIFY(back.toPlainText().contains("Вопрос номер 2"));
    }

    // A file someone else holds, opened read-only: the title and the status
    // bar say so, the commands that edit are off, and called all the same
    // (a shortcut, a screen reader) they change nothing.
    void readOnlyFileShowsAndHolds()
    {
        const QString a = vop("A.vop", 2);
        LockOwner colleague;
        colleague.name = "Коллега";
        colleague.login = "kollega";
        colleague.host = "kab12";
        // The lock is written by hand at the path and in the line format that LockFile itself
        // provides, so the window takes the file for one held by another user. It is closed before
        // the open so that the line is on disk.
        QFile lock(LockFile::lockPathFor(a));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(LockFile::formatLine(colleague));
        lock.close();
        m_prompts->fileNames = {a};
        m_prompts->answers = {Prompts::Answer::Yes}; // "Да — только для чтения"
        m_window->command("FileOpen")->trigger();
        QVERIFY(m_window->windowTitle().contains("только чтение"));
        QVERIFY(m_window->readOnlyPanel()->isVisible());
        QCOMPARE(m_window->readOnlyPanel()->text(), QStringLiteral("только чтение"));

        QTextEdit* editor = m_window->editor();
        // With everything selected, a formatting command that got through would have text to
        // change. On an empty selection it could slip by unnoticed.
        editor->selectAll();
        // The encoded document is compared rather than its plain text, so a change of font,
        // alignment or index shows up too.
        const QByteArray before = DocumentFile::encode(*editor->document(), a);
        for (const char* name :
             {"Bold", "Italic", "Underline", "Centre", "Richt", "TopIndex", "BottonIndex", "Font",
              "InsertImage", "InsertSymbol", "AutoNumer", "InsertLabel", "InsertFomyla",
              "EditPaste", "EditCut", "EditDelete"}) {
            QVERIFY2(!m_window->command(name)->isEnabled(), name);
            // Triggering a disabled QAction does nothing, so this loop tests the enabled state.
            // The toolbar's methods are called directly further down to get past that and test
            // their own refusal.
            m_window->command(name)->trigger();
        }
        EditorToolBar* bar = m_window->editorToolBar();
        QVERIFY(!bar->fontSizeBox()->isEnabled() && !bar->fontNameBox()->isEnabled());
        bar->alignExecute(1);
        // setChecked() works on a disabled action as well, so it puts the button in the state a
        // press would leave. The method called next has to refuse the change and also take the
        // check mark back, as the isChecked() checks below require.
        m_window->command("Bold")->setChecked(true);
        bar->styleExecute(m_window->command("Bold"), 1);
        m_window->command("TopIndex")->setChecked(true);
        bar->indexExecute(m_window->command("TopIndex"), true);
        bar->insertLabelExecute();
        m_window->command("AutoNumer")->setChecked(true);
        bar->autoNumerExecute();
        bar->insertSymbol(0xC0, "Times New Roman", 204, 12);
        // A disabled spin box still accepts a value set from code, so its change signal can reach
        // the editor's formatting from here.
        bar->fontSizeBox()->setValue(20);
        QTest::keyClicks(editor, "x");
        QCOMPARE(DocumentFile::encode(*editor->document(), a), before);
        QVERIFY(!editor->document()->isModified());
        QVERIFY(!m_window->command("Bold")->isChecked());
        QVERIFY(!m_window->command("AutoNumer")->isChecked());

        // Another file, editable: everything is back.
        m_prompts->fileNames = {vop("B.vop", 1)};
        m_window->command("OpenFileRed")->trigger();
        QVERIFY(!m_window->windowTitle().contains("только чтение"));
        QVERIFY(!m_window->readOnlyPanel()->isVisible());
        QVERIFY(m_window->command("Bold")->isEnabled() &&
                m_window->command("InsertFomyla")->isEnabled());
        QVERIFY(bar->fontSizeBox()->isEnabled());
    }

    // Pins down what a window over an empty base folder shows before any command is used: title,
    // counters, checked options, disabled commands, the project menu and the default parameters.
    void startUpState()
    {
        QCOMPARE(m_window->windowTitle(), QStringLiteral("UntitledFile - Varnoq 1.6"));
        QCOMPARE(m_window->labTime()->text(), QStringLiteral("Алгоритм 2"));
        QCOMPARE(m_window->projectStatusText(0), QStringLiteral("Всего файлов    0"));
        QCOMPARE(m_window->projectStatusText(1), QStringLiteral("Всего вопросов    0"));
        QVERIFY(m_window->command("HideAnswer")->isChecked());
        QVERIFY(m_window->command("ShortPath")->isChecked());
        QVERIFY(m_window->command("Algoritm")->isChecked());
        QVERIFY(!m_window->command("StartLoad")->isChecked());
        for (const char* off : {"Tools", "Run", "DelVop", "MoveUp", "SaveProject", "FileSave"})
            QVERIFY2(!m_window->command(off)->isEnabled(), off);
        QVERIFY(m_window->command("OpenProject")->isEnabled());

        auto* projectMenu = m_window->findChild<QToolButton*>("ProjectMenu");
        // Separators are noted as "-", so the comparison covers the order of the entries and the
        // place of the dividing line as well as the captions.
        QStringList items;
        for (QAction* a : projectMenu->menu()->actions())
            items << (a->isSeparator() ? "-" : a->text());
        QCOMPARE(items,
                 (QStringList{"Открыть проект", "Сохранить проект", "Сохранить проект как..",
                              "Создать новый проект", "Параметры Проекта", "Компилятор",
                              "Составить по начальному числу…", "Заменить билет…",
                              "Сохранить ключ…", "Сохранить билеты с ответами…", "-", "Выход"}));

        ParametersPanel* p = m_window->parametersPanel();
        QCOMPARE(p->rowCount(), 12);
        QStringList values;
        for (int r = 0; r < p->rowCount(); ++r)
            values << p->item(r, 1)->text();
        QCOMPARE(values,
                 (QStringList{"ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ", "Times New Roman", "10", "По умолчанию",
                              "По умолчанию", "1", "1", "нет", "да", "Без шаблона", "да", "2"}));
        QCOMPARE(p->horizontalHeaderItem(1)->text(), QStringLiteral("Untitled"));
        // The leading spaces indent a parameter under its group and are part of the label. Looking
        // one up with value() needs the same five spaces.
        QCOMPARE(p->item(2, 0)->text(), QStringLiteral("     Размер"));
    }

    // A user with no settings of his own starts the program on the base folder
    // the build stages next to it: the demo project is open. The window is
    // never closed, so nothing is written into the build.
    void firstStartOpensTheDemo()
    {
        const QString staged = QStringLiteral(VARNOQ_BIN_DIR "/");
        // Stops here with a clear cause if the build has not staged its base folder, rather than
        // failing later on a missing project.
        QVERIFY(QFileInfo(staged + "Varnoq.dat").isFile());
        // Declared before the window so that it is destroyed after it.
        ScriptedPrompts prompts;
        MainWindow window(staged, &prompts);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(prompts.messages, QStringList());

        Workbench& wb = window.workbench();
        QCOMPARE(QFileInfo(wb.projectPath()).fileName(), QStringLiteral("Демо.zpj"));
        QCOMPARE(window.parametersPanel()->horizontalHeaderItem(1)->text(), QStringLiteral("Демо"));
        QStringList names;
        // A row of the list is the file's name, a tab and its number of questions. Part 0 goes
        // into the names; part 1 must be above zero, which shows that the demo files were found
        // and counted.
        for (const QString& row : wb.fileList().rows()) {
            names << row.section('\t', 0, 0);
            QVERIFY2(row.section('\t', 1).toInt() > 0, qPrintable(row));
        }
        QCOMPARE(names, (QStringList{"Алгебра", "История", "Физика"}));
        QCOMPARE(window.findChild<FileListView*>()->model()->rowCount(), 3);
        QCOMPARE(wb.fileList().selected(), 0);
        QVERIFY(wb.commands().run);
    }

    // The record is filled in directly and the settings command is run with a dialog that changes
    // nothing; the panel must then show the record as it stands.
    void parametersFollowTheRecord()
    {
        ProjectRec& rec = wb().project();
        rec.FontStyle = "BoldItalic";
        rec.UseTemplate = true;
        // No such file exists in this test's base folder. The panel shows the name without folder
        // and extension, so "Shablons/DEMO.hbl" reads as "DEMO".
        rec.TemplateFile = m_base + "Shablons/DEMO.hbl";
        rec.TicketsPerPage = 0;
        rec.UseColor = true;
        // The red part is in the lowest byte: 0x0000FF is shown as «Красный», where an HTML colour
        // with these digits would be blue.
        rec.FontColor = 0x0000FF;
        int opened = 0;
        // Stands in for the real dialog, which would otherwise wait for a user. The counter proves
        // that toolsExecute() called it exactly once.
        m_window->setProjectSettingsDialog([&] { ++opened; }); // as if closed with "Отмена"
        m_window->toolsExecute();
        QCOMPARE(opened, 1);
        ParametersPanel* p = m_window->parametersPanel();
        QCOMPARE(p->rowCount(), 12);
        QCOMPARE(p->value("     Стиль"), QStringLiteral("BoldItalic"));
        QCOMPARE(p->value("Шаблон"), QStringLiteral("DEMO"));
        QCOMPARE(p->value("Заданий на странице"), QStringLiteral("0"));
        QCOMPARE(p->value("     Цвет"), QStringLiteral("Красный"));

        // A double click without files says so and opens nothing.
        QTest::mouseDClick(p->viewport(), Qt::LeftButton, {}, QPoint(20, 5));
        QCOMPARE(m_prompts->messages, QStringList{"В проекте нет файлов"});
    }

    // The three file panels share the width of their bar evenly, keep doing so when the window
    // grows, and do not let a long text widen it.
    void statusPanelsDivideTheirBars()
    {
        QList<QLabel*> panels = m_window->fileStatusBar()->findChildren<QLabel*>();
        // The read-only mark is no panel: it shows only while a file is read-only.
        panels.removeOne(m_window->readOnlyPanel());
        QCOMPARE(panels.size(), 3);
        // A function rather than a number, so that the width is measured afresh after the resize.
        const auto third = [this] { return m_window->filePanel()->width() / 3; };
        QTRY_VERIFY(qAbs(panels.at(0)->width() - third()) <= 8);
        const int before = panels.at(0)->width();
        const int windowWidth = m_window->width();
        m_window->resize(windowWidth + 300, m_window->height());
        // The file side takes the whole growth of the window: 300 pixels more, split over three
        // panels, makes 100 for each, give or take 2 for rounding.
        QTRY_VERIFY(qAbs(panels.at(0)->width() - before - 100) <= 2);
        QVERIFY(qAbs(panels.at(0)->width() - third()) <= 8);
        QVERIFY(qAbs(panels.at(1)->width() - panels.at(0)->width()) <= 1);

        // A long figure does not push the window wider.
        wb().setFileStatus(1, QString(400, QChar('x')));
        // Lets a pending layout run first. Compared at once, the width would be unchanged even if
        // the text were about to push the window wider.
        QTest::qWait(50);
        QCOMPARE(m_window->width(), windowWidth + 300);
    }

    void hintsGoToTheFileStatusBarOrTheDialog()
    {
        // Sent by hand, this is the event Qt itself uses when the pointer rests on an action with
        // a status tip. An empty tip means that the pointer has left and clears the message.
        QStatusTipEvent tip("Выполнить проект");
        QApplication::sendEvent(m_window, &tip);
        QCOMPARE(m_window->fileStatusBar()->currentMessage(), QStringLiteral("Выполнить проект"));
        QStatusTipEvent none(QString{});
        QApplication::sendEvent(m_window, &none);
        QVERIFY(m_window->fileStatusBar()->currentMessage().isEmpty());

        QString dialogHint;
        // While a sink is set it is offered the hint first. Returning true says it was taken, and
        // the status bar then stays empty.
        m_window->setHintSink([&](const QString& h) {
            dialogHint = h;
            return true;
        });
        QStatusTipEvent again("Параметры проекта");
        QApplication::sendEvent(m_window, &again);
        QCOMPARE(dialogHint, QStringLiteral("Параметры проекта"));
        QVERIFY(m_window->fileStatusBar()->currentMessage().isEmpty());
    }

    // Follows one list through clicks, arrow keys, a cancelled switch and a removal. After each
    // step the editor, the list's own selection and the view must agree on the current file.
    void listClicksAndKeysOpenFiles()
    {
        const QString a = vop("Алгебра.vop", 3), b = vop("Физика.vop", 4);
        m_prompts->fileNames = {a, b};
        m_window->command("AddVop")->trigger();
        m_window->command("AddVop")->trigger();
        // 3 questions from the first file and 4 from the second.
        QCOMPARE(m_window->projectStatusText(1), QStringLiteral("Всего вопросов    7"));
        QVERIFY(m_window->command("Tools")->isEnabled());
        QVERIFY(m_window->command("MoveUp")->isEnabled());
        QVERIFY(m_window->command("FileSave")->isEnabled());

        FileListView* list = m_window->fileListView();
        // The file added last is the selected one.
        QCOMPARE(list->currentIndex().row(), 1);
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(wb().currentFile(), a);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Алгебра.vop - Varnoq 1.6"));
        // Three lines, plus the empty block after the last newline.
        QCOMPARE(m_window->editor()->document()->blockCount(), 4);

        list->setFocus();
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(wb().currentFile(), b);
        QCOMPARE(wb().fileList().selected(), 1);

        // Editing, then a click elsewhere asks; Cancel keeps the text.
        m_window->editor()->setPlainText("правка");
        // setPlainText() leaves the document marked as unchanged, so the flag is set by hand.
        // Without it, the click below would have nothing to ask about.
        m_window->editor()->document()->setModified(true);
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
        QCOMPARE(m_prompts->questions.last(),
                 QStringLiteral("Сохранить изменения в файле %1?").arg(b));
        QCOMPARE(wb().currentFile(), b);
        QCOMPARE(m_window->editor()->toPlainText(), QStringLiteral("правка"));
        // The list is back on the file in the editor.
        QCOMPARE(wb().fileList().selected(), 1);
        QCOMPARE(list->currentIndex().row(), 1);
        QCOMPARE(list->selectionModel()->selectedRows().value(0).row(), 1);

        // Deleting the selected row leaves the command states to the new selection.
        m_prompts->answers.push_back(Prompts::Answer::No);
        m_window->command("DelVop")->trigger();
        QCOMPARE(wb().fileList().count(), 1);
        QVERIFY(!m_window->command("MoveUp")->isEnabled());
        QCOMPARE(list->currentIndex().row(), 0);
    }

    // The project has three files. Two questions to a ticket can be drawn from it, while four are
    // more than there are files, so that row expects a message and no tickets.
    void compileShowsProgressAndFigures_data()
    {
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("ticketsFigure");
        QTest::newRow("two of three files") << 2 << QString() << "Количество билетов 3";
        QTest::newRow("more questions than files")
            << 4 << "Количество вопросов > Количество файлов "
            << "Количество билетов 0";
    }
    void compileShowsProgressAndFigures()
    {
        QFETCH(int, questions);
        QFETCH(QString, message);
        QFETCH(QString, ticketsFigure);
        QVERIFY(QFile::copy(VARNOQ_TEST_DATA "/../../resources/base/Shablons/DEMO.hbl",
                            m_base + "Shablons/DEMO.hbl"));
        // Three names for the three AddVop calls, then one for saving the project.
        m_prompts->fileNames = {vop("Алгебра.vop", 5), vop("Физика.vop", 5), vop("Химия.vop", 5),
                                m_base + "Projects/Экзамен"};
        for (int i = 0; i < 3; ++i)
            m_window->command("AddVop")->trigger();
        m_window->command("SaveAsProject")->trigger();
        wb().project().QuestionCount = questions;
        wb().project().TicketCount = 3;
        // The counts were written straight into the record, so the settings and compile commands
        // are switched on here instead of by the settings dialog.
        wb().setToolsAndRun(true, true);
        QVERIFY(m_window->command("Run")->isEnabled());

        m_window->banner()->setDuration(30);
        // A fixed starting number makes the draw the same on each run.
        m_window->setCompileSeed(7);
        m_window->command("Run")->trigger();

        // The message ends in a space and is compared whole. For the row without a message, the
        // list must be empty.
        QCOMPARE(m_prompts->messages, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(m_window->windowTitle(), QStringLiteral("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop - Varnoq 1.6"));
        QCOMPARE(wb().currentFile(), m_base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop");
        QCOMPARE(m_window->fileStatusText(1), ticketsFigure);
        // The number of questions is shown as asked for, even when no ticket could be made: the
        // second row expects 4 questions beside 0 tickets.
        QCOMPARE(m_window->fileStatusText(2),
                 QStringLiteral("Количество вопросов %1").arg(questions));
        QVERIFY(m_window->labTime()->text().startsWith("Время работы: "));
        QVERIFY(!QApplication::overrideCursor()); // the busy cursor is gone
        QVERIFY(m_window->findChildren<ProgressWindow*>().isEmpty());
        const QString text = m_window->editor()->toPlainText();
        if (message.isEmpty()) {
            QCOMPARE(m_window->lastProgress(), 100);
            // The heading stands once on each ticket, so its count is the number of tickets made.
            QCOMPARE(text.count("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ"), 3);
            QVERIFY(!text.contains("Химия")); // only the first two files are used
        } else {
            QVERIFY(text.trimmed().isEmpty());
        }
        // The tickets document is saved under its name without a dialog only
        // once such a file exists: the first Save asks.
        if (message.isEmpty()) {
            m_prompts->fileNames.push_back(wb().currentFile());
            m_window->command("FileSave")->trigger();
            QVERIFY(QFile::exists(m_base + "Tickets/ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ.vop"));
        }
    }

    void commandsWaitWhileACompileRuns()
    {
        // The run lets the window handle events while its banner plays: a
        // second compile, a list command, a change of the record and a close
        // that arrive then must not touch the run or the document it writes.
        QVERIFY(QFile::copy(VARNOQ_TEST_DATA "/../../resources/base/Shablons/DEMO.hbl",
                            m_base + "Shablons/DEMO.hbl"));
        m_prompts->fileNames = {vop("Алгебра.vop", 5), vop("Физика.vop", 5),
                                m_base + "Projects/Экзамен"};
        for (int i = 0; i < 2; ++i)
            m_window->command("AddVop")->trigger();
        m_window->command("SaveAsProject")->trigger();
        wb().project().QuestionCount = 2;
        wb().project().TicketCount = 3;
        wb().setToolsAndRun(true, true);

        // The starting values are the failing ones. If the timer never fired during the run,
        // sawRun and menusOff would stay false and closed would stay true, and the checks below
        // would fail.
        bool sawRun = false;
        bool menusOff = false;
        bool closed = true;
        // Armed before the compile starts, because trigger() returns when the run is over. The
        // timer fires after 10 ms, inside the 300 ms for which the banner keeps the run handling
        // events.
        QTimer::singleShot(10, m_window, [&] {
            sawRun = wb().compiling();
            menusOff = !m_window->menuBar()->isEnabled() && !m_window->editor()->isEnabled();
            m_window->command("Run")->trigger();    // refused: one run at a time
            m_window->command("DelVop")->trigger(); // refused: the list stays
            wb().project().TicketCount = 1;         // the run keeps what it was asked for
            closed = m_window->close();             // waits for the run
        });
        m_window->banner()->setDuration(300);
        m_window->setCompileSeed(7);
        // The close after the run asks about the unsaved tickets: not saved.
        m_prompts->answers = {Prompts::Answer::No};
        m_window->command("Run")->trigger();

        QVERIFY(sawRun);
        QVERIFY(menusOff);
        QVERIFY(!closed);
        QVERIFY(!wb().compiling());
        // Three tickets, although the record was changed to 1 in the middle of the run.
        QCOMPARE(m_window->editor()->toPlainText().count("ЭКЗАМЕНАЦИОННЫЙ БИЛЕТ"), 3);
        QCOMPARE(wb().fileList().count(), 2);
        QCOMPARE(m_prompts->messages, QStringList());
        // The single question belongs to the close that was put off. The refused commands asked
        // nothing.
        QCOMPARE(m_prompts->questions.size(), 1);
        QVERIFY(!m_window->isVisible()); // closed once the run ended
        QVERIFY(m_window->menuBar()->isEnabled());
    }

    void screenshotOfTheDemo()
    {
        // Writes the picture of the window for the documentation when asked to:
        // VARNOQ_SCREENSHOT=docs/screenshot.png, with the demo base staged.
        const QString target = qEnvironmentVariable("VARNOQ_SCREENSHOT");
        // An ordinary test run ends here, so the picture is written just on request.
        if (target.isEmpty())
            QSKIP("VARNOQ_SCREENSHOT names no file");
        const QString base = VARNOQ_BIN_DIR "/";
        QVERIFY(QFile::exists(base + "Projects/Демо.zpj"));
        ScriptedPrompts prompts;
        MainWindow window(base, &prompts);
        window.resize(1180, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.workbench().loadFileExecute(base + "Projects/Демо.zpj");
        window.banner()->setDuration(200);
        // With the number fixed, a new picture shows the same tickets as the last one.
        window.setCompileSeed(2024);
        window.command("Run")->trigger();
        QCOMPARE(prompts.messages, QStringList());
        // The banner is left to finish and the window given time to repaint, so the picture does
        // not catch either halfway.
        window.banner()->waitUntilStopped();
        QTest::qWait(100);
        QVERIFY(window.grab().save(target));
    }

    // Cancel at the first question keeps the window open, and a later close still goes through.
    void closingAsksAndCanBeCancelled()
    {
        vop("А.vop", 1);
        m_window->workbench().loadFileRed(m_base + "Vops/А.vop");
        QTest::keyClicks(m_window->editor(), "edited");
        m_prompts->answers.push_back(Prompts::Answer::Cancel);
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
        // The options are on disk although the close was refused.
        QVERIFY(QFile::exists(AppFolders::optionsFile(m_base)));
        // The second close asks two questions, and both must be declined for it to succeed. With
        // the one that was cancelled before, that makes 3.
        m_prompts->answers.push_back(Prompts::Answer::No);
        m_prompts->answers.push_back(Prompts::Answer::No);
        QVERIFY(m_window->close());
        QCOMPARE(m_prompts->questions.size(), 3);
    }

    // Both ends live in this process: one listens on the socket and the other passes it a path, as
    // a second start of the program would.
    void handOffOverTheLocalSocket()
    {
        const QString name = m_tmp.filePath("handoff.socket");
        SingleInstance first(name);
        // Asked before listen(), while nothing answers at that name yet.
        QVERIFY(!first.otherIsRunning());
        QVERIFY(first.listen());
        QObject::connect(&first, &SingleInstance::handedOff, m_window, &MainWindow::handOff);

        SingleInstance second(name);
        QVERIFY(second.otherIsRunning());
        const QString a = vop("Алгебра.VOP", 5);
        QVERIFY(second.handOff(a));
        // The path arrives through the event loop, so the check has to wait for it. The extension
        // in capitals is accepted, and the list shows the name without it.
        QTRY_COMPARE(wb().currentFile(), a);
        QCOMPARE(wb().fileList().rows(), QStringList{"Алгебра\t5"});

        // Without a path only the window comes forward.
        QSignalSpy spy(&first, &SingleInstance::handedOff);
        QVERIFY(second.handOff(QString()));
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString());
        QCOMPARE(wb().fileList().count(), 1);
    }

    void staleSocketIsTakenOver()
    {
        // A socket file whose program died: bound once, never listened to.
        const QString name = m_tmp.filePath("stale.socket");
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        qstrncpy(addr.sun_path, QFile::encodeName(name).constData(), sizeof addr.sun_path);
        // bind() creates the socket file and closing the descriptor does not remove it. What
        // remains is a file that exists but refuses connections, as after a crash.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name));

        SingleInstance instance(name);
        // The file alone must not count as a running program; what matters is whether something
        // answers.
        QVERIFY(!instance.otherIsRunning());
        QVERIFY(instance.listen());
        // A further instance connects to the one above, which proves that it really listens at the
        // old name.
        QVERIFY(SingleInstance(name).otherIsRunning());
    }

    void secondProcessHandsOverAndEnds()
    {
        // Two real starts of the program sharing one runtime folder.
        QTemporaryDir runtime;
        // A runtime folder under the XDG rules belongs to its user alone, so access is limited to
        // the owner.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir config;
        QDir().mkpath(config.filePath("Korvella"));
        QFile conf(config.filePath("Korvella/Varnoq.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The settings file points the program at this test's base folder. The path goes in
        // without its closing slash, hence chopped(1).
        conf.write("[General]\nInstallPath=" + m_base.chopped(1).toUtf8() + "\n");
        conf.close();
        // The children keep the surrounding environment and get three changes: folders of their
        // own, so that a copy the user has running and his settings stay out of it, and a platform
        // that needs no display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(VARNOQ_BIN_DIR "/varnoq", {});
        QVERIFY(first.waitForStarted());
        // waitForStarted() says just that the process exists. The second start must wait until the
        // socket file is there, or it would find nobody to hand over to and become a first one
        // itself.
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(runtime.filePath(QStringLiteral("varnoq-%1.socket").arg(::getuid()))),
            10000);

        QProcess second;
        second.setProcessEnvironment(env);
        // The extra argument must not disturb the hand-over.
        second.start(VARNOQ_BIN_DIR "/varnoq", {vop("Алгебра.vop", 2), "лишний"});
        // The second process has to end by itself with code 0, while the first goes on running.
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        // Nobody is there to close its window, so it is ended by force. Waiting for the end lets
        // the temporary folders be removed after the process is gone.
        first.kill();
        first.waitForFinished();
    }

    // A double click on a file in a file manager starts the program with
    // it: after the usual start-up the file is opened as a hand-over would
    // open it (its lock file shows it is open).
    void firstStartOpensTheFileGiven()
    {
        // With an empty runtime folder no other copy can be found, so this start opens the file
        // itself instead of handing it on.
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QTemporaryDir config;
        QDir().mkpath(config.filePath("Korvella"));
        QFile conf(config.filePath("Korvella/Varnoq.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[General]\nInstallPath=" + m_base.chopped(1).toUtf8() + "\n");
        conf.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        const QString file = vop("Физика.vop", 3);

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(VARNOQ_BIN_DIR "/varnoq", {file});
        QVERIFY(first.waitForStarted());
        // The lock file is the sign that can be seen from outside the process. The window of this
        // test never opens the file, so the lock can come from the started program alone.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(LockFile::lockPathFor(file)), 20000);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }

    void aboutBox()
    {
        AboutBox box(m_window);
        QCOMPARE(box.size(), QSize(330, 186));
        box.show();
        QVERIFY(box.ticker()->isTurning());
        // Stepping by hand puts the caption at a known place without waiting: after two steps the
        // title begins at the second letter of the program's name.
        box.ticker()->step();
        box.ticker()->step();
        QVERIFY(box.windowTitle().startsWith("arnoq поможет"));

        QEvent enter(QEvent::Enter);
        // The events are sent directly, so the test does not depend on where the pointer is. An
        // override cursor holds for the whole application, so leaving the label has to take it off
        // again, or the hand would stay over every window.
        QApplication::sendEvent(box.homeLabel(), &enter);
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
        QVERIFY(box.homeLabel()->styleSheet().contains("#0000ff"));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(box.homeLabel(), &leave);
        QVERIFY(!QApplication::overrideCursor());
    }

    // Used on its own, without a compile behind it.
    void progressWindow()
    {
        ProgressWindow progress;
        QCOMPARE(progress.size(), QSize(300, 25));
        QCOMPARE(progress.windowTitle(), QStringLiteral("Выполнено ..."));
        progress.show();
        progress.setValue(66);
        QCOMPARE(progress.value(), 66);
    }

    void bannerPlaysOnceAndOnClick()
    {
        BannerWidget* banner = m_window->banner();
        // Kept short, as waitUntilStopped() below waits for the banner to end by itself.
        banner->setDuration(50);
        QVERIFY(!banner->isPlaying());
        QTest::mouseClick(banner, Qt::LeftButton);
        QVERIFY(banner->isPlaying());
        banner->waitUntilStopped();
        QVERIFY(!banner->isPlaying());
    }

    void helpShowsTheBaseFoldersHtml()
    {
        // With such a viewer installed the help would open in another program, and there would be
        // no widget here to look into.
        if (!HelpViewer::chmViewer().isEmpty())
            QSKIP("a CHM viewer is installed; the help would go there");
        QFile index(m_base + "Help/index.html");
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("<html><body><h1>Как составить билеты</h1></body></html>");
        // Closed first so that the page is on disk when the viewer reads it.
        index.close();
        QWidget* help = HelpViewer::showHelp(m_base, m_window);
        QVERIFY(help);
        auto* browser = help->findChild<QTextBrowser*>();
        // The plain text is without tags, so finding the heading shows that the page was loaded
        // and laid out as HTML.
        QVERIFY(browser->toPlainText().contains("Как составить билеты"));
        help->close();
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "TestMainWindow.moc"
