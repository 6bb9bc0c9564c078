// Reading a generated channels file of N signals (a channel receiving each of them by reference
// and transmitting all of them through one AllSignals element) with CreateChannelsProvider,
// against a bare tinyxml2 parse of the same bytes. The whole load should stay within twice the
// bare parse and grow linearly with N.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tinyxml2.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "service_config/ChannelsProvider.h"

namespace {

std::string Guid(int i) {
    char text[40];
    std::snprintf(text, sizeof text, "5a1d0000-0000-4000-8000-%012d", i);
    return text;
}

std::string MakeChannelsFile(int signals) {
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n<Signals>\n";
    for (int i = 1; i <= signals; ++i) {
        xml << "  <Sig id=\"" << i << "\" type=\"INT32\" guid=\"" << Guid(i) << "\" desc=\"Signal "
            << i << "\">Signal " << i << "</Sig>\n";
    }
    xml << "</Signals>\n<Commands>\n";
    for (int i = 1; i <= 10; ++i) {
        xml << "  <Cmd id=\"" << i << "\" type=\"BOOLEAN\" service=\"OPERATE\">Command " << i
            << "</Cmd>\n";
    }
    xml << "</Commands>\n"
           "<SignalSets><Set name=\"All\"><Rx><AllSignals/></Rx><Tx/></Set></SignalSets>\n"
           "<Libraries><Lib><Path>/dev/null</Path>"
           "<Protocol type=\"MB\" sig_attributes=\"addr;!fn\" cmd_attributes=\"addr\"/>"
           "<Settings><Timeout>100</Timeout><Port>502</Port></Settings></Lib></Libraries>\n"
           "<Channels>\n<Channel id=\"1\" type=\"MB\" name=\"Bench\">\n"
           "<Settings><Ip>127.0.0.1</Ip><Client>0</Client></Settings>\n<Rx>\n";
    for (int i = 1; i <= signals; ++i) {
        xml << "  <Sig ref_id=\"" << i << "\" addr=\"" << 40000 + i << "\"/>\n";
    }
    xml << "</Rx>\n<Tx><AllSignals addr=\"io1++\" fn=\"3\"/></Tx>\n</Channel>\n</Channels>\n"
           "</Configuration>\n";
    return xml.str();
}

// One file per size, written once and removed at exit.
const std::string& ChannelsFile(int signals) {
    static std::map<int, std::string> paths;
    auto found = paths.find(signals);
    if (found == paths.end()) {
        const char* dir = std::getenv("TMPDIR");
        const std::string path = std::string(dir ? dir : "/tmp") + "/channels_bench." +
                                 std::to_string(getpid()) + "." + std::to_string(signals) + ".xml";
        std::ofstream(path, std::ios::binary) << MakeChannelsFile(signals);
        found = paths.emplace(signals, path).first;
        static const struct Cleanup {
            ~Cleanup() {
                for (const auto& [size, file] : paths) {
                    std::remove(file.c_str());
                }
            }
        } cleanup;
    }
    return found->second;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

void BM_BareParse(benchmark::State& state) {
    const std::string text = ReadFile(ChannelsFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
        if (doc.Parse(text.c_str()) != tinyxml2::XML_SUCCESS) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(doc.RootElement());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_CreateChannelsProvider(benchmark::State& state) {
    const std::string& path = ChannelsFile(static_cast<int>(state.range(0)));
    const auto fileSize = static_cast<int64_t>(ReadFile(path).size());
    for (auto _ : state) {
        auto provider = Korvel::Config::CreateChannelsProvider(path);
        benchmark::DoNotOptimize(provider.get());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * fileSize);
}

BENCHMARK(BM_BareParse)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateChannelsProvider)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Both sides allocate and free megabytes per iteration; keeping freed memory mapped stops
    // fresh page faults (costly on virtual machines) from dominating either of them.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
