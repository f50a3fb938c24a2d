#pragma once

#include <QObject>
#include <functional>

class FormulaDialog;
class QTextEdit;

// Formulas in an editor: the insert command opens the formula dialog and puts
// the formula at the caret, selected; a double-click on a formula (or Enter
// while one is selected) opens the dialog on it and replaces it on "Вставить".
// Each insert or change is one undo step. An old Equation.3 object selected
// when the command runs is replaced by the new formula.
class FormulaEditing : public QObject
{
    Q_OBJECT

public:
    explicit FormulaEditing(QTextEdit* editor);

    // Runs the dialog; by default exec(). Tests answer it instead.
    void setDialogRunner(std::function<int(FormulaDialog&)> runner)
    {
        m_runner = std::move(runner);
    }

    void insertOrEdit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_editor;
    QObject* m_viewport = nullptr;
    std::function<int(FormulaDialog&)> m_runner;
};
