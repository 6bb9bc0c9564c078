// Start-up of chanprobe with generated channels files of 10^3 and 10^4 signals:
//   BM_ConfigurationLoad   reading and checking the channels file alone;
//   BM_CreateAppEntities   everything start-up builds in process: configuration, plug-in, pools,
//                          handlers, registration with the channel;
//   BM_StartupToMenu       the chanprobe process from exec until its main menu is printed.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "chanprobe/AppEntities.h"
#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/CommandLineParser.h"
#include "service_config/ChannelsProvider.h"

namespace {

// Generated files are removed when the benchmark ends.
struct GeneratedFiles {
    // Runs at static destruction, after BENCHMARK_MAIN returns, so the files stay in place for
    // every benchmark and are removed once at the end.
    ~GeneratedFiles() {
        for (const std::string& path : paths) std::filesystem::remove(path);
    }
    // Only files this process wrote itself. A path that already existed is handed back without
    // being listed here, so it is never removed.
    std::vector<std::string> paths;
} generated;

// Half the signals are received, half transmitted, each transmitted one echoing into one
// received signal; a command pair rides along.
std::string GenerateConfiguration(int signals) {
    // The name carries the pid and the size, so each process and each size gets its own file. For
    // example, pid 4242 at 1000 signals gives chanprobe_bench_4242_1000.xml in the temp directory.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("chanprobe_bench_" + std::to_string(::getpid()) + "_" + std::to_string(signals) + ".xml");
    // The three benchmarks ask for the same sizes, so each size is written once and all three read
    // the same bytes.
    if (std::filesystem::exists(path)) return path.string();
    generated.paths.push_back(path.string());
    std::ofstream xml(path);
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Configuration>\n<Signals>\n";
    // Even ids are INT32 and odd ids FLOAT32. For example, 4 signals give 1 FLOAT32, 2 INT32, 3
    // FLOAT32, 4 INT32.
    for (int id = 1; id <= signals; ++id) {
        xml << "<Sig id=\"" << id << "\" type=\"" << (id % 2 == 0 ? "INT32" : "FLOAT32")
            << "\">Signal " << id << "</Sig>\n";
    }
    // The plug-in path holds the %CHANPROBE_PLUGIN_DIR% placeholder, named after the variable
    // SetPluginDirectory sets before every load.
    xml << "</Signals>\n<Commands><Cmd id=\"1\" type=\"INT32\" service=\"OPERATE\">Set</Cmd>"
           "</Commands>\n<SignalSets/>\n<Libraries><Lib><Path>%CHANPROBE_PLUGIN_DIR%/"
           "libloopback_plugin.so</Path><Protocol type=\"LOOPBACK\" sig_attributes=\"addr\" "
           "sig_attr_tx=\"!echo\" cmd_attributes=\"!addr\"/></Lib></Libraries>\n"
           "<Channels><Channel id=\"1\" type=\"LOOPBACK\">\n<Rx>\n";
    // Rx takes ids 1..half and Tx takes half+1..signals, each Tx echoing id - half. At 1000
    // signals, Rx is 1..500, Tx is 501..1000, 501 echoes 1 and 1000 echoes 500.
    const int half = signals / 2;
    for (int id = 1; id <= half; ++id)
        xml << "<Sig ref_id=\"" << id << "\" addr=\"" << id << "\"/>\n";
    xml << "<Cmd ref_id=\"1\"/></Rx>\n<Tx>\n";
    for (int id = half + 1; id <= signals; ++id) {
        xml << "<Sig ref_id=\"" << id << "\" addr=\"" << id << "\" echo=\"" << id - half
            << "\"/>\n";
    }
    xml << "<Cmd ref_id=\"1\"/></Tx>\n</Channel></Channels>\n</Configuration>\n";
    return path.string();
}

// Overwrites on each call. A forked chanprobe inherits the environment, so it sees the same value.
void SetPluginDirectory() { setenv("CHANPROBE_PLUGIN_DIR", CHANPROBE_PLUGIN_DIR, 1); }

void BM_ConfigurationLoad(benchmark::State& state) {
    SetPluginDirectory();
    const std::string path = GenerateConfiguration(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A provider is built and destroyed each iteration, and both fall inside the timed region.
        auto provider = Korvel::Config::CreateChannelsProvider(path);
        benchmark::DoNotOptimize(provider->GetCsRxSignals(1).size());
    }
    state.counters["signals"] = static_cast<double>(state.range(0));
}

void BM_CreateAppEntities(benchmark::State& state) {
    SetPluginDirectory();
    // Non-const because argv needs char*, which is also why the program name is a writable array.
    std::string path = GenerateConfiguration(static_cast<int>(state.range(0)));
    char program[] = "chanprobe";
    char* argv[] = {program, path.data()};
    CommandLineParser parser;
    parser.Parse(2, argv);
    const Korvel::Log::ChannelTestLogger logger;
    for (auto _ : state) {
        // Only creation is timed. Moving into a scoped local makes its destruction happen at the
        // closing brace while timing is paused. Without the move it would be destroyed after
        // ResumeTiming.
        AppEntities entities = CreateAppEntities(parser, logger);
        benchmark::DoNotOptimize(entities.rxSignals.size());
        state.PauseTiming();  // taking it apart is not start-up
        { AppEntities done = std::move(entities); }
        state.ResumeTiming();
    }
    state.counters["signals"] = static_cast<double>(state.range(0));
}

// Starts chanprobe and returns the time until its main menu has been printed.
double TimeToMenu(const std::string& config) {
    int in[2];
    int out[2];
    // O_CLOEXEC keeps the parent's pipe ends out of the exec'ed program. The descriptors dup2
    // creates do not carry the flag, so stdin and stdout survive the exec.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    // Taken before fork, so the time includes fork and exec.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execl(CHANPROBE_BINARY, CHANPROBE_BINARY, config.c_str(), static_cast<char*>(nullptr));
        // If exec fails, the child's exit closes the last write end, read returns 0 and the loop
        // breaks with no time.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string output;
    double seconds = -1;
    const auto deadline = start + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd fd{out[0], POLLIN, 0};
        // On a poll timeout or error, the loop checks the deadline again at least once a second.
        if (poll(&fd, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
        // The search covers everything read so far, so a marker split across two reads is still
        // found.
        if (output.find(" Main menu") != std::string::npos) {
            seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            break;
        }
    }
    const char exitWord[] = "exit\n";
    // SIGPIPE is ignored in BM_StartupToMenu, so writing to a child that has gone fails here
    // instead of killing the benchmark.
    if (write(in[1], exitWord, sizeof exitWord - 1) < 0) kill(pid, SIGKILL);
    close(in[1]);
    // Killed when no menu appeared, so waitpid cannot block on a hung process.
    if (seconds < 0) kill(pid, SIGKILL);
    int status = 0;
    // Reaped every iteration, so no zombies pile up across iterations.
    waitpid(pid, &status, 0);
    close(out[0]);
    if (seconds < 0) throw std::runtime_error("chanprobe showed no menu");
    return seconds;
}

void BM_StartupToMenu(benchmark::State& state) {
    SetPluginDirectory();
    signal(SIGPIPE, SIG_IGN);
    const std::string path = GenerateConfiguration(static_cast<int>(state.range(0)));
    // With UseManualTime the reported time is only TimeToMenu's measure, not waitpid or teardown.
    for (auto _ : state) state.SetIterationTime(TimeToMenu(path));
    state.counters["signals"] = static_cast<double>(state.range(0));
}

BENCHMARK(BM_ConfigurationLoad)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateAppEntities)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToMenu)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
