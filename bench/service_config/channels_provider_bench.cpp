// Reading the generated channels file with CreateChannelsProvider against a bare tinyxml2 parse of
// the same bytes, in interleaved rounds in one process, at 10^3, 10^4 and 10^5 signals. Prints the
// load / parse ratio of each size and how the load per signal grows from 10^4 to 10^5 signals.
#include <malloc.h>
#include <tinyxml2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ChannelsFile.h"
#include "bench/Rounds.h"
#include "service_config/ChannelsProvider.h"

namespace {

using Korvel::Bench::Median;

constexpr int kSizes[] = {1000, 10000, 100000};
constexpr int kDefaultRounds = 15;

// Small files are timed a few operations at a time, so that no sample is one short call.
int Batch(int signals) { return std::max(1, 20000 / signals); }

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BareParse(const std::string& text) {
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    if (doc.Parse(text.c_str(), text.size()) != tinyxml2::XML_SUCCESS) {
        throw std::runtime_error("the generated file does not parse");
    }
}

void Load(const std::string& path) {
    if (Korvel::Config::CreateChannelsProvider(path) == nullptr) {
        throw std::runtime_error("no provider for the generated file");
    }
}

// A load that does not see every signal on both sides would be timing something else.
void CheckLoad(const std::string& path, int signals) {
    const auto provider = Korvel::Config::CreateChannelsProvider(path);
    const auto expected = static_cast<std::size_t>(signals);
    if (provider == nullptr || provider->GetCsRxSignals(1).size() != expected ||
        provider->GetCsTxSignals(1).size() != expected) {
        throw std::runtime_error("the load of " + path + " misses signals");
    }
}

// Seconds per operation over one batch.
template <typename Operation>
double TimePerOperation(int batch, const Operation& operation) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) operation();
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / batch;
}

struct SizeResult {
    int signals = 0;
    double parse = 0;  // median seconds
    double load = 0;
};

SizeResult Measure(int signals, int rounds) {
    const Korvel::Bench::ChannelsFile file(signals, Korvel::Bench::Traffic::BOTH_WAYS);
    const std::string text = ReadWhole(file.Path());
    CheckLoad(file.Path(), signals);
    const auto parse = [&] { BareParse(text); };
    const auto load = [&] { Load(file.Path()); };
    parse();
    load();
    const int batch = Batch(signals);
    std::vector<double> parses;
    std::vector<double> loads;
    for (int round = 0; round < rounds; ++round) {
        // Alternating which side goes first keeps a drift of the machine off either side.
        if (round % 2 == 0) {
            parses.push_back(TimePerOperation(batch, parse));
            loads.push_back(TimePerOperation(batch, load));
        } else {
            loads.push_back(TimePerOperation(batch, load));
            parses.push_back(TimePerOperation(batch, parse));
        }
    }
    const SizeResult result{signals, Median(parses), Median(loads)};
    std::printf("%9d %9.2f %13.2f %10.2f %12.2f %14.2f %14.2f\n", signals,
                static_cast<double>(file.Bytes()) / 1e6, result.parse * 1e3, result.load * 1e3,
                result.load / result.parse, result.parse * 1e6 / signals,
                result.load * 1e6 / signals);
    std::fflush(stdout);
    return result;
}

const SizeResult& Of(const std::vector<SizeResult>& results, int signals) {
    return *std::find_if(results.begin(), results.end(),
                         [signals](const SizeResult& result) { return result.signals == signals; });
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<int> rounds = Korvel::Bench::ReadRounds(argc, argv, kDefaultRounds);
    if (!rounds) return 2;
    // Both sides allocate and free megabytes per operation; keeping freed memory mapped stops
    // fresh page faults (costly on virtual machines) from dominating either of them.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    try {
        std::printf(
            "Channels-file load (CreateChannelsProvider) against a bare tinyxml2 parse of the same "
            "bytes,\n%d interleaved rounds per size, medians:\n\n",
            *rounds);
        std::printf("%9s %9s %13s %10s %12s %14s %14s\n", "signals", "file MB", "parse ms",
                    "load ms", "load/parse", "parse us/sig", "load us/sig");
        std::vector<SizeResult> results;
        for (const int signals : kSizes) results.push_back(Measure(signals, *rounds));
        const SizeResult& ten4 = Of(results, 10000);
        const SizeResult& ten5 = Of(results, 100000);
        std::printf("\n");
        Korvel::Bench::PrintFigure("load / bare parse at 10^4 signals", ten4.load / ten4.parse,
                                   "<= 2.5");
        Korvel::Bench::PrintFigure("load / bare parse at 10^5 signals", ten5.load / ten5.parse,
                                   "<= 2.5");
        Korvel::Bench::PrintFigure("load per signal, 10^5 over 10^4",
                                   (ten5.load / ten5.signals) / (ten4.load / ten4.signals),
                                   "<= 1.15");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}
