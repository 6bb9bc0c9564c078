// chanprobe on the generated channels file at 10^4 and 10^5 signals, its channel receiving half of
// them and transmitting the other half, a fresh process each time: its peak resident memory once
// the main menu is printed, and its time from start to that menu against a fresh process that only
// loads the same file (channels_file_load), each timed until it prints its mark, in interleaved
// rounds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/ChannelsFile.h"
#include "bench/Rounds.h"

namespace {

using Clock = std::chrono::steady_clock;
using Korvel::Bench::Median;

constexpr int kSizes[] = {10000, 100000};
constexpr int kDefaultRounds = 9;
constexpr auto kPatience = std::chrono::seconds(120);

struct Run {
    double seconds = 0;
    double peakBytes = 0;
};

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The process's peak resident set so far, from its /proc status.
double PeakBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) * 1024;
    }
    throw std::runtime_error("no VmHWM for process " + std::to_string(pid));
}

// Reads what is there within the wait; false at the end of the output or on an error.
bool ReadSome(int fd, std::string& output, int waitMs) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, waitMs) <= 0) return true;
    char buffer[4096];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(n));
    return true;
}

std::string ExitText(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// Starts the program on the file and times it until `marker` appears on its output, taking its
// peak memory there; then it leaves through "exit" or the end of its input.
Run RunToMarker(const char* program, const std::string& config, const char* marker) {
    int in[2];
    int out[2];
    if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        throw std::runtime_error("pipe");
    }
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        execl(program, program, config.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    if (pid < 0) {
        close(in[1]);
        close(out[0]);
        throw std::runtime_error("fork");
    }
    std::string output;
    std::optional<Run> run;
    bool open = true;
    while (open && !run && Clock::now() - start < kPatience) {
        open = ReadSome(out[0], output, 1000);
        if (output.find(marker) != std::string::npos) run = Run{Since(start), PeakBytes(pid)};
    }
    if (!run) kill(pid, SIGKILL);
    const char exitWord[] = "exit\n";
    if (write(in[1], exitWord, sizeof exitWord - 1) < 0) kill(pid, SIGKILL);
    close(in[1]);
    // Drained to the end, so that a full pipe cannot hold it from leaving.
    const auto leaving = Clock::now();
    while (open && Clock::now() - leaving < kPatience) open = ReadSome(out[0], output, 1000);
    if (open) kill(pid, SIGKILL);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!run) {
        throw std::runtime_error(std::string(program) + " did not reach \"" + marker + "\" (" +
                                 ExitText(status) + ")");
    }
    return *run;
}

Run ChanprobeToMenu(const std::string& config) {
    return RunToMarker(CHANPROBE_BINARY, config, " Main menu");
}

Run LoadOnly(const std::string& config) {
    return RunToMarker(LOAD_ONLY_BINARY, config, "Channels file loaded");
}

struct SizeResult {
    int signals = 0;
    double menu = 0;  // median seconds
    double loadOnly = 0;
    double peak = 0;  // median bytes at the menu
};

SizeResult Measure(int signals, int rounds) {
    const Korvel::Bench::ChannelsFile file(signals, Korvel::Bench::Traffic::HALF_EACH_WAY);
    ChanprobeToMenu(file.Path());
    LoadOnly(file.Path());
    std::vector<double> menus;
    std::vector<double> loads;
    std::vector<double> peaks;
    std::vector<double> loadPeaks;
    const auto runChanprobe = [&] {
        const Run run = ChanprobeToMenu(file.Path());
        menus.push_back(run.seconds);
        peaks.push_back(run.peakBytes);
    };
    const auto runLoadOnly = [&] {
        const Run run = LoadOnly(file.Path());
        loads.push_back(run.seconds);
        loadPeaks.push_back(run.peakBytes);
    };
    for (int round = 0; round < rounds; ++round) {
        // Alternating which side goes first keeps a drift of the machine off either side.
        if (round % 2 == 0) {
            runChanprobe();
            runLoadOnly();
        } else {
            runLoadOnly();
            runChanprobe();
        }
    }
    const SizeResult result{signals, Median(menus), Median(loads), Median(peaks)};
    std::printf("%9d %9.2f %12.1f %14.1f %11.2f %14.1f %10.2f %15.1f\n", signals,
                static_cast<double>(file.Bytes()) / 1e6, result.menu * 1e3, result.loadOnly * 1e3,
                result.menu / result.loadOnly, result.peak / 1e6, result.peak / 1e3 / signals,
                Median(loadPeaks) / 1e6);
    std::fflush(stdout);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<int> rounds = Korvel::Bench::ReadRounds(argc, argv, kDefaultRounds);
    if (!rounds) return 2;
    signal(SIGPIPE, SIG_IGN);
    try {
        std::printf(
            "chanprobe to its main menu against a process that only loads the same file, a fresh\n"
            "process each run, %d interleaved rounds per size, medians (MB = 10^6 bytes):\n\n",
            *rounds);
        std::printf("%9s %9s %12s %14s %11s %14s %10s %15s\n", "signals", "file MB", "to menu ms",
                    "load-only ms", "menu/load", "peak RSS MB", "KB/signal", "load-only peak");
        std::vector<SizeResult> results;
        for (const int signals : kSizes) results.push_back(Measure(signals, *rounds));
        std::printf("\n");
        Korvel::Bench::PrintFigure("chanprobe peak RSS at 10^5 signals, MB", results[1].peak / 1e6,
                                   "<= 110");
        Korvel::Bench::PrintFigure("start-up / load-only process at 10^4 signals",
                                   results[0].menu / results[0].loadOnly, "<= 1.5");
        Korvel::Bench::PrintFigure("start-up / load-only process at 10^5 signals",
                                   results[1].menu / results[1].loadOnly, "<= 1.5");
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 1;
    }
}
