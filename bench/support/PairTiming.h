#pragma once

#include <QElapsedTimer>

#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <vector>

// Timing for the benchmarks' ratios. The machine is shared: both sides of a
// ratio are measured back to back in every round, after one round that is
// not counted; the ratio is the median of the rounds' ratios. Besides the
// wall time each side's processor time is taken (user and system, of this
// process and of the child processes it waited for), which a loaded machine
// disturbs much less.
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

// User and system time so far of this process and its finished children.
inline double cpuNowMs()
{
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
    double total = 0;
    for (const int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage usage{};
        getrusage(who, &usage);
        total += ms(usage.ru_utime) + ms(usage.ru_stime);
    }
    return total;
}

struct Cost
{
    double wall = 0; // milliseconds
    double cpu = 0;  // milliseconds of processor time, user + system
};

inline Cost costOf(const std::function<void()>& work)
{
    const double cpu = cpuNowMs();
    const double wall = timeMs(work);
    return {wall, cpuNowMs() - cpu};
}

struct Pair
{
    double first; // wall, medians of the rounds
    double second;
    double ratio;
    double firstCpu;
    double secondCpu;
    double cpuRatio;
};

inline Pair measurePair(int rounds, const std::function<void()>& first,
                        const std::function<void()>& second)
{
    first();
    second();
    std::vector<double> a, b, r, ac, bc, rc;
    for (int i = 0; i < rounds; ++i) {
        const Cost x = costOf(first);
        const Cost y = costOf(second);
        a.push_back(x.wall);
        b.push_back(y.wall);
        r.push_back(x.wall / y.wall);
        ac.push_back(x.cpu);
        bc.push_back(y.cpu);
        rc.push_back(y.cpu > 0 ? x.cpu / y.cpu : 0.0);
    }
    return {median(a), median(b), median(r), median(ac), median(bc), median(rc)};
}

} // namespace PairTiming
