// Command line, statistics and figure lines shared by the benchmarks that time in rounds.
#pragma once

#include <optional>
#include <vector>

namespace Korvel::Bench {

// "--rounds=N" (N >= 1) or nothing, which gives `fallback`; anything else prints the usage to
// stderr and gives nothing.
std::optional<int> ReadRounds(int argc, char** argv, int fallback);

// The middle sample, or the mean of the two middle ones; 0 for no samples.
double Median(std::vector<double> samples);

// One line of the figures a run ends with: what, the value, and the goal it is held against.
void PrintFigure(const char* what, double value, const char* goal);

}  // namespace Korvel::Bench
