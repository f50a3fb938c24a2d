#pragma once

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

// Timing for the benchmarks' ratios. The machine is shared: both sides of a
// ratio are measured back to back in every round, after one round that is
// not counted; the ratio is the median of the rounds' ratios.
namespace PairTiming {

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline double timeMs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

struct Pair
{
    double first;
    double second;
    double ratio;
};

inline Pair measurePair(int rounds, const std::function<void()>& first,
                        const std::function<void()>& second)
{
    first();
    second();
    std::vector<double> a, b, r;
    for (int i = 0; i < rounds; ++i) {
        a.push_back(timeMs(first));
        b.push_back(timeMs(second));
        r.push_back(a.back() / b.back());
    }
    return {median(a), median(b), median(r)};
}

} // namespace PairTiming
