/*
 * Reads the optional rounds option, takes the median of timing samples and prints one aligned line
 * per figure.
 */
#include "bench/Rounds.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace Korvel::Bench {

std::optional<int> ReadRounds(int argc, char** argv, int fallback) {
    constexpr char kOption[] = "--rounds=";
    int rounds = fallback;
    // More than one argument is rejected outright.
    bool good = argc <= 2;
    if (good && argc == 2) {
        const char* text = argv[1];
        good = std::strncmp(text, kOption, sizeof kOption - 1) == 0;
        if (good) {
            const char* first = text + sizeof kOption - 1;
            const char* last = text + std::strlen(text);
            const auto [end, error] = std::from_chars(first, last, rounds);
            // The number must fill the rest of the argument and be at least 1, so "--rounds=",
            // "--rounds=5x" and "--rounds=0" are all refused.
            good = error == std::errc() && end == last && first != last && rounds >= 1;
        }
    }
    if (!good) {
        std::fprintf(stderr, "usage: %s [--rounds=N]   (N >= 1, default %d)\n", argv[0], fallback);
        return std::nullopt;
    }
    return rounds;
}

double Median(std::vector<double> samples) {
    if (samples.empty()) return 0;
    const std::size_t middle = samples.size() / 2;
    // Afterwards no element before the middle one is larger than it, so for an even count the
    // lower middle is the largest of them: {4,1,3,2} gives 3 and 2, and the median is 2.5.
    std::nth_element(samples.begin(), samples.begin() + middle, samples.end());
    const double upper = samples[middle];
    if (samples.size() % 2 != 0) return upper;
    const double lower = *std::max_element(samples.begin(), samples.begin() + middle);
    return (lower + upper) / 2;
}

void PrintFigure(const char* what, double value, const char* goal) {
    std::printf("  %-44s %8.2f   (goal %s)\n", what, value, goal);
}

}  // namespace Korvel::Bench
