#pragma once

// Running statistics of a series of doubles. The deviation is kept with
// Welford's update (m2: sum of squared deviations from the mean), so a
// series of large values close to each other keeps its variance exact
// where sum of squares minus count times mean squared would cancel.
struct RunningStats
{
    double count;
    double sum;
    double sumSquares;
    double mean;
    double countMeanSquared; // count * mean * mean
    double stdDev;           // population deviation (divisor count)
    double minimum;
    double maximum;
    double m2;
};

// Every field 0; minimum the largest finite double, maximum its negative.
void InitRunningStats(RunningStats &stats);
void AddToRunningStats(RunningStats &stats, double value);
