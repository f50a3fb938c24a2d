#pragma once

#include <QtGlobal>
#include <random>

// The draws of one compile run. Seeded once per run; the same seed gives the
// same draws on every machine (the engine's sequence is fixed by the standard
// and the bounding below is our own), so a run can be repeated from its seed.
class CompileRandom
{
public:
    explicit CompileRandom(quint32 seed) : m_seed(seed), m_engine(seed) {}

    quint32 seed() const { return m_seed; }
    // Uniform r with 0 <= r < n; 0 when n <= 0.
    int random(int n);

    // A seed for a run that was not asked to repeat another.
    static quint32 freshSeed();

private:
    quint32 m_seed;
    std::mt19937 m_engine;
};
