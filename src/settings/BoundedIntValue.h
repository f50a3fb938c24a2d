#pragma once

#include <QString>

// The rule of the dialog's whole-number boxes, without the widget.
//
// The box holds text. Its value is that text read as a decimal integer exactly
// as typed, so a typed 0 reads as 0 even where 1 is the lowest allowed count;
// text that is no integer reads as the lower bound. Only a value the program
// sets, a step of the arrows, or leaving the box brings a value into
// [lower, upper]. Equal bounds mean "no bounds": nothing is brought in (the
// paragraph boxes are such boxes, 0..0).
class BoundedIntValue
{
public:
    BoundedIntValue(int lower, int upper, int value, int step = 1);

    int lower() const { return m_lower; }
    int upper() const { return m_upper; }
    int step() const { return m_step; }
    // Changing a bound leaves the text alone: a value above a lowered upper
    // bound stays shown until the box is stepped, left or set.
    void setUpper(int upper) { m_upper = upper; }
    void setBounds(int lower, int upper);

    const QString& text() const { return m_text; }
    // What the user typed.
    void setText(const QString& text) { m_text = text; }

    int value() const;
    // A value from the program: brought into the bounds.
    void setValue(int value);
    // The arrows: `steps` steps of step() from the current value, within the bounds.
    void stepBy(int steps);
    // The box loses the focus: a typed value is brought into the bounds and
    // the text shows the value it now stands for.
    void leave();

    // Below the lower bound gives the lower bound, above the upper bound the
    // upper bound; with the upper bound below the lower one every value gives
    // the lower bound; equal bounds change nothing.
    int broughtIn(int value) const;
    static int read(const QString& text, int fallback);

private:
    int m_lower;
    int m_upper;
    int m_step;
    QString m_text;
};
