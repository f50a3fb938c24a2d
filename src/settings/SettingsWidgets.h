#pragma once

#include "settings/BoundedIntValue.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

class Prompts;
class QButtonGroup;
class QLabel;

// A label that names the box it stands before: a screen reader reads it as
// the box's name, and Alt with its underlined letter, if any, goes there.
QLabel* buddyLabel(const QString& text, QWidget* buddy, QWidget* parent);

// A whole-number box that follows BoundedIntValue: what is typed counts as
// typed until the box is left; arrows and the program stay within the bounds.
class BoundedSpinBox : public QAbstractSpinBox
{
    Q_OBJECT
public:
    BoundedSpinBox(int lower, int upper, int value, int step, QWidget* parent = nullptr);

    int value() const { return m_value.value(); }
    // From the program: brought into the bounds.
    void setValue(int value);
    void setUpper(int upper);
    // The rule object, for count planning to change bounds and values; call
    // sync() afterwards so the box shows them.
    BoundedIntValue& model() { return m_value; }
    const BoundedIntValue& model() const { return m_value; }
    void sync();

    void stepBy(int steps) override;

signals:
    // Every change of the text: typing, arrows, the program.
    void changed();

protected:
    StepEnabled stepEnabled() const override;
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    BoundedIntValue m_value;
};

// A captioned group of radio buttons in columns that keeps an item index,
// like the dialog's alignment and tickets-per-page choices.
class RadioGroup : public QGroupBox
{
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int itemIndex() const;
    // No signal. -1 checks no item; other indexes outside the items are
    // brought to the nearest one (below -1 to none).
    void setItemIndex(int index);

signals:
    // The user clicked an item.
    void itemClicked(int index);

private:
    QButtonGroup* m_buttons;
};

// The colour picker of named colours (NamedColors), values 0x00BBGGRR. A
// colour that is not listed is shown as one more entry, so the picker always
// reads back what it was given.
class ColorPicker : public QComboBox
{
    Q_OBJECT
public:
    explicit ColorPicker(QWidget* parent = nullptr);

    quint32 color() const;
    void setColor(quint32 bgr);

private:
    int m_namedCount;
};

// The base folder the program works in, and the button that points it at
// another one (see BaseFolderChoice).
// The file the project's template is read from, in full: a project from a
// shared folder may name one anywhere, and the user sees where, and whether
// it lies outside the base folder and the project's folder.
class TemplatePathLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TemplatePathLabel(QWidget* parent = nullptr);
    void setTemplate(const QString& located, const QString& projectDir, const QString& baseDir);
};

class BaseFolderRow : public QWidget
{
    Q_OBJECT

public:
    BaseFolderRow(const QString& current, Prompts& prompts, QWidget* parent = nullptr);

private:
    void choose();

    QString m_current;
    Prompts& m_prompts;
    QLabel* m_path;
};
