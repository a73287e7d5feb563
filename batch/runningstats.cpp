/*
 * Folds a series into running totals one value at a time, without storing the values. Initialise
 * before the first add, so that any finite value replaces both starting extremes.
 */
#include "batch/runningstats.h"

#include <cmath>
#include <limits>

void InitRunningStats(RunningStats &stats)
{
    stats = RunningStats{};
    stats.minimum = std::numeric_limits<double>::max();
    stats.maximum = -std::numeric_limits<double>::max();
}

void AddToRunningStats(RunningStats &stats, double value)
{
    // Taken before the update because m2 needs both means: after 2, adding 4 gives (4 - 2) * (4 -
    // 3) = 2, so stdDev becomes sqrt(2 / 2) = 1.
    const double oldMean = stats.count > 0 ? stats.mean : 0.0;
    stats.count += 1;
    stats.sum += value;
    stats.sumSquares += value * value;
    stats.mean = stats.sum / stats.count;
    stats.countMeanSquared = stats.count * stats.mean * stats.mean;
    if (value > stats.maximum)
        stats.maximum = value;
    if (value < stats.minimum)
        stats.minimum = value;
    // Welford: the deviation from the old and from the new mean.
    stats.m2 += (value - oldMean) * (value - stats.mean);
    if (stats.count > 1 && stats.m2 > 0)
        stats.stdDev = std::sqrt(stats.m2 / stats.count);
}
