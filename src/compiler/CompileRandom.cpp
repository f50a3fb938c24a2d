#include "compiler/CompileRandom.h"

#include <QRandomGenerator>

int CompileRandom::random(int n)
{
    if (n <= 0)
        return 0;
    // Rejection keeps every value equally likely; a plain modulo would favour
    // the small ones.
    const quint32 range = quint32(n);
    const quint32 limit = quint32(0xFFFFFFFFu) - quint32(0xFFFFFFFFu) % range;
    quint32 value;
    do {
        value = quint32(m_engine());
    } while (value >= limit);
    return int(value % range);
}

quint32 CompileRandom::freshSeed()
{
    return QRandomGenerator::system()->generate();
}
