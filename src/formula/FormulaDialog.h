#pragma once

#include "formula/MathModel.h"

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

// Draws a formula, centred, as the dialog shows it while one types.
class FormulaPreview : public QWidget
{
    Q_OBJECT

public:
    explicit FormulaPreview(QWidget* parent = nullptr);
    void setFormula(const Math::Formula& formula);
    const Math::Formula& formula() const { return m_formula; }
    // The invitation to type, drawn while there is no formula; off while
    // the line holds text that does not read, whose message says enough.
    void setPlaceholderShown(bool shown);
    bool placeholderShown() const { return m_placeholder; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Math::Formula m_formula;
    bool m_placeholder = true;
};

// The formula dialog: a line for the linear notation, the formula drawn as
// one types, a row of buttons for the constructs and the common signs, and
// "Вставить"/"Отмена". "Вставить" is enabled only while the text reads.
class FormulaDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FormulaDialog(QWidget* parent = nullptr);

    void setLinear(const QString& text);
    QString linear() const;
    // Shown above the line when the dialog replaces an old formula object.
    void setReplacingObject(bool replacing);
    // The formula read from the line (empty while the text does not read).
    const Math::Formula& formula() const;

    QLineEdit* input() const { return m_input; }
    QPushButton* insertButton() const { return m_insert; }
    QLabel* errorLabel() const { return m_error; }
    FormulaPreview* preview() const { return m_preview; }
    // Puts a construct's text at the caret of the line; `caret` is where the
    // caret goes inside it (the first place to fill).
    void insertTemplate(const QString& text, int caret);

private:
    void update();

    QLineEdit* m_input = nullptr;
    QLabel* m_note = nullptr;
    QLabel* m_error = nullptr;
    FormulaPreview* m_preview = nullptr;
    QPushButton* m_insert = nullptr;
};
