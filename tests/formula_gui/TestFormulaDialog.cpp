// The formula dialog and formulas edited in an editor, run offscreen.
#include "formula/FormulaDialog.h"
#include "formula/FormulaEditing.h"
#include "formula/FormulaObject.h"
#include "formula/FormulaTexts.h"
#include "formula/LinearNotation.h"
#include "richtext/RichTextFormat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

const QChar kObject = QChar::ObjectReplacementCharacter;

// QTextCursor::charFormat() describes the character before the cursor, so the cursor is set one
// past the wanted character. For position 8 it stands at 9 and reports the format of character 8.
QTextCharFormat formatAt(QTextDocument* doc, int position)
{
    QTextCursor cursor(doc);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

} // namespace

// Qt Test runs the private slots as separate tests, in the order declared here, and a slot ending
// in _data supplies the rows for its namesake. Tests that go through FormulaEditing install a
// dialog runner: it receives the prepared dialog, fills it in and returns the result code, so no
// modal loop waits for a user.
class TestFormulaDialog : public QObject
{
    Q_OBJECT

private slots:
    void previewFollowsTyping();
    void placeholderOnlyWhileEmpty_data();
    void placeholderOnlyWhileEmpty();
    void buttonsInsertConstructs();
    void insertLeavesTheCaretAfterIt();
    void doubleClickEditsTheFormula();
    void enterOnSelectedFormulaEdits();
    void oldObjectIsOfferedForReplacement();
    void cancelChangesNothing();
    void editorDestroyedSafely();
};

void TestFormulaDialog::previewFollowsTyping()
{
    FormulaDialog dialog;
    QVERIFY(!dialog.insertButton()->isEnabled());
    // The half-typed text is nine characters long and ends in the brace that opens the
    // denominator. The message is matched by its beginning, so the wording after the position may
    // change without breaking the test.
    QTest::keyClicks(dialog.input(), QStringLiteral("\\frac{a}{"));
    QVERIFY(!dialog.insertButton()->isEnabled());
    QVERIFY2(dialog.errorLabel()->text().startsWith(QStringLiteral("Ошибка в формуле, позиция 9")),
             qPrintable(dialog.errorLabel()->text()));
    QVERIFY(dialog.formula().isEmpty());
    QTest::keyClicks(dialog.input(), QStringLiteral("b}"));
    QVERIFY(dialog.insertButton()->isEnabled());
    QVERIFY(dialog.errorLabel()->text().isEmpty());
    // describe() renders the parsed structure as compact text, here a fraction with its two parts
    // divided by a semicolon, so the comparison covers the tree and not just the typed characters.
    QCOMPARE(Math::describe(dialog.formula()), QStringLiteral("f(a;b)"));
    QCOMPARE(dialog.insertButton()->text(), FormulaTexts::insert);
}

// The invitation to type is drawn over an empty line only: under a message
// about a line that does not read, the preview stays blank.
void TestFormulaDialog::placeholderOnlyWhileEmpty_data()
{
    // Two expectations are kept apart: whether the invitation is on, and whether any pixel is
    // painted. A readable formula paints without the invitation, so neither value can be derived
    // from the other. A line of blanks counts as empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("placeholder");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("empty") << QString() << true << true;
    QTest::newRow("blanks") << QStringLiteral("   ") << true << true;
    QTest::newRow("does not read") << QStringLiteral("\\frac{a}{") << false << false;
    QTest::newRow("reads") << QStringLiteral("\\frac{a}{b}") << false << true;
}

void TestFormulaDialog::placeholderOnlyWhileEmpty()
{
    QFETCH(QString, text);
    QFETCH(bool, placeholder);
    QFETCH(bool, drawn);
    FormulaDialog dialog;
    dialog.setLinear(text);
    QCOMPARE(dialog.preview()->placeholderShown(), placeholder);
    // grab() renders the widget without a window on screen, and the fixed size gives it room to
    // paint in.
    dialog.preview()->resize(400, 120);
    const QImage image = dialog.preview()->grab().toImage();
    // The corner pixel stands for the background, which relies on nothing being painted in that
    // corner. The scan stops at the first pixel of another colour.
    const QRgb background = image.pixel(0, 0);
    bool anything = false;
    for (int y = 0; y < image.height() && !anything; ++y)
        for (int x = 0; x < image.width() && !anything; ++x)
            anything = image.pixel(x, y) != background;
    QCOMPARE(anything, drawn);
}

void TestFormulaDialog::buttonsInsertConstructs()
{
    FormulaDialog dialog;
    // The button is looked up by its tooltip, so a changed or translated tooltip fails at the
    // check below and not with a null pointer in click().
    QToolButton* fraction = nullptr;
    for (auto* button : dialog.findChildren<QToolButton*>()) {
        if (button->toolTip() == QStringLiteral("Дробь"))
            fraction = button;
    }
    QVERIFY(fraction);
    fraction->click();
    QCOMPARE(dialog.input()->text(), QStringLiteral("\\frac{}{}"));
    QCOMPARE(dialog.input()->cursorPosition(), 6); // inside the numerator
    QTest::keyClicks(dialog.input(), QStringLiteral("1"));
    // With the numerator filled the line is \frac{1}{}, and position 9 lies between the second
    // pair of braces: six characters up to the first brace, then the digit, a closing and an
    // opening brace.
    dialog.input()->setCursorPosition(9);
    QTest::keyClicks(dialog.input(), QStringLiteral("2"));
    QCOMPARE(Math::describe(dialog.formula()), QStringLiteral("f(1;2)"));
}

// Typing right after an insert goes on after the formula; the insert itself
// is one undo step.
void TestFormulaDialog::insertLeavesTheCaretAfterIt()
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("Найдите "));
    editor.moveCursor(QTextCursor::End);
    FormulaEditing editing(&editor);
    editing.setDialogRunner([](FormulaDialog& dialog) {
        dialog.setLinear(QStringLiteral("x^{2}"));
        return int(QDialog::Accepted);
    });
    editing.insertOrEdit();
    // The text before the formula is eight characters long, so the formula takes position 8 as a
    // single object character and typing goes on at 9.
    QCOMPARE(editor.toPlainText(), QStringLiteral("Найдите ") + kObject);
    // A selection left on the new formula would be overwritten by the first key typed below.
    QVERIFY(!editor.textCursor().hasSelection());
    QTest::keyClicks(&editor, QStringLiteral(" = 4"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("Найдите ") + kObject + QStringLiteral(" = 4"));
    QVERIFY(FormulaObject::isFormula(formatAt(editor.document(), 8)));
    // Typed text normally inherits the format before the caret. Here it must not, or the blank
    // after the formula would count as a formula too.
    QVERIFY(!FormulaObject::isFormula(formatAt(editor.document(), 9)));
    // How typed keys are grouped into undo steps is left open: undo runs until nine characters
    // remain, at most once for each of the four keys. The next single undo must then remove the
    // whole formula.
    for (int i = 0; i < 4 && editor.toPlainText().size() > 9; ++i)
        editor.undo();
    QCOMPARE(editor.toPlainText(), QStringLiteral("Найдите ") + kObject);
    editor.undo();
    QCOMPARE(editor.toPlainText(), QStringLiteral("Найдите "));
}

void TestFormulaDialog::doubleClickEditsTheFormula()
{
    QTextEdit editor;
    editor.resize(400, 200);
    // The click below is aimed with cursor rectangles, so the editor is shown and laid out first.
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    FormulaEditing editing(&editor);
    QString offered;
    // The runner serves both openings. On the first the dialog comes up empty and gets the
    // fraction; on the second it comes up with the existing formula, and the answer is the root.
    editing.setDialogRunner([&offered](FormulaDialog& dialog) {
        offered = dialog.linear();
        dialog.setLinear(offered.isEmpty() ? QStringLiteral("\\frac{a}{b}")
                                           : QStringLiteral("\\sqrt{y}"));
        return int(QDialog::Accepted);
    });
    editor.insertPlainText(QStringLiteral("a "));
    editing.insertOrEdit();
    editor.moveCursor(QTextCursor::End);
    editor.insertPlainText(QStringLiteral(" b"));
    // With the history emptied, the undo at the end can take back nothing but the replacement made
    // by the double click.
    editor.document()->clearUndoRedoStacks();

    QTextCursor at(editor.document());
    at.setPosition(2);
    const QRect before = editor.cursorRect(at);
    at.setPosition(3);
    const QRect after = editor.cursorRect(at);
    // The formula is character 2, so its left and right edges are the caret positions 2 and 3, and
    // the click goes halfway between them.
    const QPoint middle((before.center().x() + after.center().x()) / 2, before.center().y());
    // A QTextEdit gets its mouse events through the viewport, and the caret rectangles are in
    // viewport coordinates as well.
    QTest::mouseDClick(editor.viewport(), Qt::LeftButton, {}, middle);
    QCOMPARE(offered, QStringLiteral("\\frac{a}{b}"));
    QCOMPARE(editor.toPlainText(), QStringLiteral("a ") + kObject + QStringLiteral(" b"));
    QCOMPARE(Math::describe(FormulaObject::formulaOf(formatAt(editor.document(), 2))),
             QStringLiteral("rad[degHide=1](;y)"));
    editor.undo();
    QCOMPARE(Math::describe(FormulaObject::formulaOf(formatAt(editor.document(), 2))),
             QStringLiteral("f(a;b)"));
}

void TestFormulaDialog::enterOnSelectedFormulaEdits()
{
    QTextEdit editor;
    FormulaEditing editing(&editor);
    int runs = 0;
    editing.setDialogRunner([&runs](FormulaDialog& dialog) {
        ++runs;
        dialog.setLinear(QStringLiteral("a"));
        return int(QDialog::Accepted);
    });
    editing.insertOrEdit();
    QCOMPARE(runs, 1);
    // The caret stands after the inserted formula, so Shift+Left selects exactly that one
    // character.
    QTest::keyClick(&editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(runs, 2);
    QCOMPARE(editor.toPlainText(), QString(kObject)); // replaced, no line break typed
    QTextCursor cursor = editor.textCursor();
    // Without a selection Return is an ordinary key again: the runner is not called a third time
    // and the paragraph is split in two.
    cursor.clearSelection();
    editor.setTextCursor(cursor);
    QTest::keyClick(&editor, Qt::Key_Return);
    QCOMPARE(runs, 2);
    QCOMPARE(editor.document()->blockCount(), 2);
}

void TestFormulaDialog::oldObjectIsOfferedForReplacement()
{
    QTextEdit editor;
    QTextCursor cursor(editor.document());
    QTextImageFormat old;
    // An embedded object is one object character whose image format holds its RTF and class name
    // as properties.
    old.setProperty(RichText::ObjectRtf,
                    QByteArray("{\\object\\objemb{\\*\\objclass Equation.3}}"));
    old.setProperty(RichText::ObjectClass, QStringLiteral("Equation.3"));
    cursor.insertText(QString(kObject), old);
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    FormulaEditing editing(&editor);
    bool noted = false;
    editing.setDialogRunner([&noted](FormulaDialog& dialog) {
        // isHidden() asks about the label itself, while isVisible() would also depend on the
        // dialog being on screen.
        for (auto* label : dialog.findChildren<QLabel*>())
            noted = noted || (label->text() == FormulaTexts::replacesObject && !label->isHidden());
        dialog.setLinear(QStringLiteral("E = mc^{2}"));
        return int(QDialog::Accepted);
    });
    editing.insertOrEdit();
    QVERIFY(noted);
    QCOMPARE(editor.toPlainText(), QString(kObject));
    QVERIFY(FormulaObject::isFormula(formatAt(editor.document(), 0)));
    // A single undo brings the old object back with its properties, so the replacement loses
    // nothing for good.
    editor.undo();
    QCOMPARE(formatAt(editor.document(), 0).stringProperty(RichText::ObjectClass),
             QStringLiteral("Equation.3"));
}

void TestFormulaDialog::cancelChangesNothing()
{
    QTextEdit editor;
    editor.setPlainText(QStringLiteral("abc"));
    FormulaEditing editing(&editor);
    editing.setDialogRunner([](FormulaDialog& dialog) {
        dialog.setLinear(QStringLiteral("x"));
        return int(QDialog::Rejected);
    });
    // setPlainText() leaves the undo history empty, so an undo step found afterwards would have to
    // come from the cancelled edit.
    editing.insertOrEdit();
    QCOMPARE(editor.toPlainText(), QStringLiteral("abc"));
    QVERIFY(!editor.document()->isUndoAvailable());
}

// The editor's parts send events while it is destroyed; they are let through.
void TestFormulaDialog::editorDestroyedSafely()
{
    // Nothing is compared: the test passes if the delete returns. The editor is a child of the
    // window and is destroyed along with it.
    auto* window = new QWidget;
    auto* editor = new QTextEdit(window);
    new FormulaEditing(editor);
    window->show();
    delete window;
}

QTEST_MAIN(TestFormulaDialog)
#include "TestFormulaDialog.moc"
