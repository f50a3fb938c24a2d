#include "settings/BoundedIntValue.h"

#include <limits>

BoundedIntValue::BoundedIntValue(int lower, int upper, int value, int step)
    : m_lower(lower), m_upper(upper), m_step(step)
{
    setValue(value);
}

void BoundedIntValue::setBounds(int lower, int upper)
{
    m_lower = lower;
    m_upper = upper;
}

int BoundedIntValue::read(const QString& text, int fallback)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    return ok ? v : fallback;
}

int BoundedIntValue::value() const
{
    return read(m_text, m_lower);
}

int BoundedIntValue::broughtIn(int value) const
{
    if (m_lower == m_upper)
        return value;
    // An upper bound below the lower one (count planning found a file with
    // no lines) leaves only the lower bound standing, so the box stays there.
    if (value < m_lower || m_upper < m_lower)
        return m_lower;
    if (value > m_upper)
        return m_upper;
    return value;
}

void BoundedIntValue::setValue(int value)
{
    m_text = QString::number(broughtIn(value));
}

void BoundedIntValue::stepBy(int steps)
{
    // Unbounded boxes must not wrap around at the ends of int.
    const long long next = static_cast<long long>(value()) + static_cast<long long>(steps) * m_step;
    const long long lo = std::numeric_limits<int>::min();
    const long long hi = std::numeric_limits<int>::max();
    setValue(static_cast<int>(next < lo ? lo : (next > hi ? hi : next)));
}

void BoundedIntValue::leave()
{
    const QString shown = QString::number(broughtIn(value()));
    if (shown != m_text)
        m_text = shown;
}
