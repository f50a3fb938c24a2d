// Faults of the question editor found by trying it as a teacher does:
// typing after a formula, the font dialog on an alias face, and numbering
// across files and into an already numbered file.
#include "app/MainWindow.h"
#include "editor/EditorToolBar.h"
#include "formula/FormulaDialog.h"
#include "formula/FormulaEditing.h"
#include "formula/FormulaObject.h"
#include "support/DocumentProbes.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

class TestEditorFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_tmp;
    QString m_base;
    ScriptedPrompts* m_prompts = nullptr;
    MainWindow* m_window = nullptr;

    EditorToolBar* bar() { return m_window->editorToolBar(); }
    QTextEdit* editor() { return m_window->editor(); }
    QAction* cmd(const char* name) { return m_window->command(QLatin1String(name)); }
    void setCaret(int pos)
    {
        QTextCursor c = editor()->textCursor();
        c.setPosition(pos);
        editor()->setTextCursor(c);
    }
    QString writeFile(const QString& name, const QString& text)
    {
        const QString path = m_base + "Vops/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
    // Opens a question file the way the user does, from "Открыть файл".
    void openFile(const QString& path)
    {
        if (editor()->document()->isModified())
            m_prompts->answers.push_back(Prompts::Answer::No);
        m_prompts->fileNames.push_back(path);
        cmd("OpenFileRed")->trigger();
        QCOMPARE(m_window->workbench().currentFile(), path);
    }

private slots:
    void init()
    {
        m_base =
            m_tmp.path() + "/b" + QString::number(QRandomGenerator::global()->generate()) + "/";
        for (const char* sub : {"Vops", "Projects", "Tickets", "Shablons", "Help"})
            QDir().mkpath(m_base + sub);
        m_prompts = new ScriptedPrompts;
        m_window = new MainWindow(m_base, m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }
    void cleanup()
    {
        QVERIFY2(m_prompts->answers.empty() && m_prompts->fileNames.empty(),
                 "a scripted answer was not asked for");
        delete m_window;
        delete m_prompts;
    }

    // The formula command inserts and leaves the caret after the formula:
    // the next key typed goes on after it.
    void typingAfterAFormula()
    {
        editor()->setPlainText(QStringLiteral("x = "));
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        auto* editing = editor()->findChild<FormulaEditing*>();
        QVERIFY(editing);
        editing->setDialogRunner([](FormulaDialog& dialog) {
            dialog.setLinear(QStringLiteral("\\frac{1}{2}"));
            return int(QDialog::Accepted);
        });
        cmd("InsertFomyla")->trigger();
        QTest::keyClicks(editor(), QStringLiteral(" y"));
        QCOMPARE(editor()->toPlainText(),
                 QStringLiteral("x = ") + QChar(QChar::ObjectReplacementCharacter) + " y");
    }

    // The real font dialog, confirmed at once: it opened on the face the
    // text's "Times New Roman" stands for, and changed nothing.
    void fontDialogOnAnAliasFace()
    {
        QTextCharFormat times;
        times.setFontFamilies({QStringLiteral("Times New Roman")});
        times.setFontPointSize(12);
        QTextCursor c(editor()->document());
        c.insertText(QStringLiteral("Вопрос первый"), times);
        editor()->document()->setModified(false);
        const int undoSteps = editor()->document()->availableUndoSteps();
        setCaret(2);
        QFont shown;
        QTimer::singleShot(0, [&shown] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            shown = dialog->currentFont();
            dialog->accept();
        });
        cmd("Font")->trigger();
        QCOMPARE(shown.family(), QFontInfo(QFont(QStringLiteral("Times New Roman"))).family());
        QCOMPARE(shown.pointSize(), 12);
        QVERIFY(!editor()->document()->isModified());
        QCOMPARE(editor()->document()->availableUndoSteps(), undoSteps);
        QTextCursor at(editor()->document());
        at.setPosition(3);
        QCOMPARE(at.charFormat().fontFamilies().toStringList(),
                 QStringList{QStringLiteral("Times New Roman")});

        // Only what was changed in the dialog is written: the alias stays.
        bar()->setFontChooser([](const QFont& initial, QWidget*) -> std::optional<QFont> {
            QFont bigger = initial;
            bigger.setPointSize(16);
            return bigger;
        });
        cmd("Font")->trigger();
        QCOMPARE(at.charFormat().fontPointSize(), 16.0);
        QCOMPARE(at.charFormat().fontFamilies().toStringList(),
                 QStringList{QStringLiteral("Times New Roman")});
    }

    // Numbering switched on in one file does not number another file's lines.
    void numberingBelongsToTheDocument()
    {
        QStringList lines;
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("Вопрос %1").arg(i);
        openFile(writeFile("Длинный.txt", lines.join('\n')));
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        cmd("AutoNumer")->trigger();
        QVERIFY(cmd("AutoNumer")->isChecked());
        QCOMPARE(editor()->textCursor().block().text(), QStringLiteral("  1. Вопрос 40"));

        openFile(writeFile("Короткий.txt", QStringLiteral("Первый\nВторой")));
        QVERIFY(!cmd("AutoNumer")->isChecked());
        QCOMPARE(cmd("AutoNumer")->text(), QStringLiteral("Включить автонумерацию"));
        editor()->setFocus();
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClicks(editor(), QStringLiteral("Third"));
        QCOMPARE(paragraphs(*editor()->document()), (QStringList{"Первый", "Второй", "Third"}));
    }

    // Switched on below numbered lines it goes on from their last number;
    // the caret stays where it stood in the text.
    void numberingContinuesAndKeepsTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");   // the caret's paragraph
        QTest::addColumn<int>("column"); // and its place in it
        QTest::addColumn<QString>("numbered");
        QTest::addColumn<int>("columnAfter");
        QTest::newRow("empty document") << "" << 0 << 0 << "  1. " << 5;
        QTest::newRow("unnumbered line, caret inside") << "Вопрос" << 0 << 3 << "  1. Вопрос" << 8;
        QTest::newRow("after numbered lines")
            << "  1. Один\n  2. Два\nТри" << 2 << 3 << "  3. Три" << 8;
        QTest::newRow("past an empty line")
            << " 11. Один\n 12. Два\n\nТри" << 3 << 0 << " 13. Три" << 5;
        QTest::newRow("last numbered line keeps its number")
            << "  1. Один\n  2. Два" << 1 << 8 << "  2. Два" << 8;
        QTest::newRow("bracket numbers") << "7) Один\nДва" << 1 << 3 << "  8. Два" << 8;
        QTest::newRow("a line without a number before")
            << "  1. Один\nРаздел\nДва" << 2 << 0 << "  1. Два" << 5;
    }
    void numberingContinuesAndKeepsTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, numbered);
        QFETCH(int, columnAfter);
        editor()->setPlainText(text);
        editor()->setFocus();
        const QTextBlock block = editor()->document()->findBlockByNumber(line);
        setCaret(block.position() + column);
        cmd("AutoNumer")->trigger();
        QCOMPARE(editor()->document()->findBlockByNumber(line).text(), numbered);
        const QTextCursor caret = editor()->textCursor();
        QVERIFY(!caret.hasSelection());
        QCOMPARE(caret.blockNumber(), line);
        QCOMPARE(caret.positionInBlock(), columnAfter);
        // Enter at the end goes on with the next number.
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClick(editor(), Qt::Key_Return);
        const int next = numbered.trimmed().section('.', 0, 0).toInt() + 1;
        QCOMPARE(editor()->textCursor().block().text(), QStringLiteral("%1. ").arg(next, 3));
    }
};

QTEST_MAIN(TestEditorFaults)
#include "TestEditorFaults.moc"
