// The logging library's file paths measured against spdlog (when available) and against the floor
// of one write(2) per line, with the same line bytes: date, one-letter level, text.
// KORVEL_BENCH_DIR chooses where the files go (default /tmp).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "log/AutoTimedMessage.h"
#include "log/FileWriterHelper.h"
#include "log/HandlerFactory.h"
#include "log/Logger.h"

#ifdef KORVEL_BENCH_WITH_SPDLOG
#include <spdlog/async.h>
#include <spdlog/async_logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/spdlog.h>
#endif

namespace {

using namespace Korvel::Log;

// CountLines recognises a benchmark line by this text at its end, so every logger must write it
// last on the line.
constexpr std::string_view kText = "channel 7: signal 1042 changed to 3.25, quality 0x0000";
// A fixed count, so both caller-side benchmarks queue the same number of messages.
constexpr int kQueueMessages = 200000;
// Messages per end-to-end iteration. Each iteration starts, fills and stops its own logger.
constexpr int kBatch = 20000;
// spdlog's %L gives 'I' for info, as the library's letter for INFO.
constexpr char kSpdlogPattern[] = "%d.%m.%Y %H:%M:%S.%e %L %v";

// Any leftover file is removed first, so the count starts from zero. With KORVEL_BENCH_DIR unset
// and name "sync_korvel", this gives /tmp/korvel_log_bench_sync_korvel.log.
std::string FreshFile(const std::string& name) {
    const char* dir = std::getenv("KORVEL_BENCH_DIR");
    const std::string path =
        std::string(dir != nullptr ? dir : "/tmp") + "/korvel_log_bench_" + name + ".log";
    std::remove(path.c_str());
    return path;
}

// Lines that carry the benchmark text (a queueing logger may add its overflow notices).
long CountLines(const std::string& path) {
    std::ifstream in(path);
    long count = 0;
    for (std::string line; std::getline(in, line);) {
        // The length check comes first, so compare is never asked for a suffix longer than the
        // line.
        if (line.size() >= kText.size() &&
            line.compare(line.size() - kText.size(), kText.size(), kText) == 0) {
            ++count;
        }
    }
    return count;
}

void CheckLines(benchmark::State& state, const std::string& path, long expected) {
    const long counted = CountLines(path);
    if (counted != expected) {
        // A wrong count marks the run as an error, and RatioReporter then skips it, so a lost or
        // duplicated line shows as n/a in the ratios. The file is removed either way.
        state.SkipWithError(
            ("line count " + std::to_string(counted) + ", expected " + std::to_string(expected))
                .c_str());
    }
    std::remove(path.c_str());
}

// ---- synchronous: one line per write, flushed at once -------------------------------------

void BM_Sync_Korvel(benchmark::State& state) {
    // These statics are shared by all threads of one run. Only thread 0 sets them up and tears
    // them down, and the library's barriers at the start and end of the timed loop order this
    // against the other threads.
    static std::unique_ptr<Logger> logger;
    static std::mutex mutex;  // the caller serialises a synchronous logger, as the application does
    static std::string path;
    if (state.thread_index() == 0) {
        path = FreshFile("sync_korvel");
        logger = Logger::CreateLogger(SYNC, nullptr);
        logger->AddHandler(HandlerFactory::CreateFileHandler(path), DEBUG);
    }
    const std::string text(kText);
    for (auto _ : state) {
        // The message is built outside the lock, so only AddMessage is serialised.
        const AutoTimedMessage message(text, INFO);
        std::lock_guard lock(mutex);
        logger->AddMessage(message);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        // The logger is released before its file is read back.
        logger.reset();
        // In threaded runs, iterations() counts one thread's iterations. For example, 4 threads of
        // 1000 iterations each expect 4000 lines.
        CheckLines(state, path, static_cast<long>(state.iterations()) * state.threads());
    }
}
BENCHMARK(BM_Sync_Korvel)->Threads(1)->Threads(4)->UseRealTime();

// The floor for a writer: one write(2) per line. The locked floor is what any writer that keeps
// its lines whole with a lock pays, as a synchronous logger's caller and spdlog's _mt sink do.
template <bool Locked>
void WriteFloor(benchmark::State& state, const char* name) {
    static int fd = -1;
    static std::mutex mutex;
    static std::string path;
    static std::string line;
    if (state.thread_index() == 0) {
        path = FreshFile(name);
        // O_APPEND makes each thread's write land at the current end of the file.
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        // Formatted once by the library's own MakeLogMessage, so the floor writes the same bytes
        // as the logger.
        line = MakeLogMessage(AutoTimedMessage(std::string(kText), INFO)) + "\n";
    }
    for (auto _ : state) {
        // The lock object is built unlocked in both variants, so they differ only in whether
        // lock() is taken.
        std::unique_lock lock(mutex, std::defer_lock);
        if constexpr (Locked) lock.lock();
        // A failed or short write ends this thread's loop and marks the run as an error.
        if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        ::close(fd);
        CheckLines(state, path, static_cast<long>(state.iterations()) * state.threads());
    }
}

void BM_Sync_WriteFloor(benchmark::State& state) { WriteFloor<false>(state, "sync_floor"); }
BENCHMARK(BM_Sync_WriteFloor)->Threads(1)->Threads(4)->UseRealTime();

void BM_Sync_LockedWriteFloor(benchmark::State& state) {
    WriteFloor<true>(state, "sync_locked_floor");
}
// Only at 4 threads, the single case its ratio is reported for.
BENCHMARK(BM_Sync_LockedWriteFloor)->Threads(4)->UseRealTime();

#ifdef KORVEL_BENCH_WITH_SPDLOG
void BM_Sync_Spdlog(benchmark::State& state) {
    static std::shared_ptr<spdlog::logger> logger;
    static std::string path;
    if (state.thread_index() == 0) {
        path = FreshFile("sync_spdlog");
        // true truncates the file on open. flush_on at trace, the lowest level, flushes after
        // every message, matching a flush per line.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        logger = std::make_shared<spdlog::logger>("sync", std::move(sink));
        logger->set_pattern(kSpdlogPattern);
        logger->flush_on(spdlog::level::trace);
    }
    for (auto _ : state) {
        // No outer mutex: the _mt sink locks internally.
        logger->info(kText);
    }
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0) {
        logger.reset();
        CheckLines(state, path, static_cast<long>(state.iterations()) * state.threads());
    }
}
BENCHMARK(BM_Sync_Spdlog)->Threads(1)->Threads(4)->UseRealTime();
#endif

// ---- queueing: caller-side cost per message, and end-to-end until the file is complete ------

std::unique_ptr<Logger> StartedQueueingLogger(const std::string& path) {
    auto logger = Logger::CreateLogger(QUEUEING, nullptr);
    logger->AddHandler(HandlerFactory::CreateFileHandler(path), DEBUG);
    // Started before it is handed back. Callers call Stop before counting lines.
    logger->Start();
    return logger;
}

void BM_QueueCaller_Korvel(benchmark::State& state) {
    const std::string path = FreshFile("queue_caller_korvel");
    auto logger = StartedQueueingLogger(path);
    const std::string text(kText);
    for (auto _ : state) {
        logger->AddMessage(AutoTimedMessage(text, INFO));
    }
    // Stop runs after the loop, outside the timed region, so only the caller-side AddMessage is
    // measured.
    logger->Stop();
    state.SetItemsProcessed(state.iterations());
    CheckLines(state, path, static_cast<long>(state.iterations()));
}
BENCHMARK(BM_QueueCaller_Korvel)->Iterations(kQueueMessages)->UseRealTime();

void BM_QueueEndToEnd_Korvel(benchmark::State& state) {
    const std::string path = FreshFile("queue_e2e_korvel");
    const std::string text(kText);
    for (auto _ : state) {
        // The file is freshened only once per benchmark, so its lines build up across iterations.
        // That is why the expected count is iterations times kBatch.
        auto logger = StartedQueueingLogger(path);
        for (int i = 0; i < kBatch; ++i) {
            logger->AddMessage(AutoTimedMessage(text, INFO));
        }
        logger->Stop();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    CheckLines(state, path, static_cast<long>(state.iterations()) * kBatch);
}
BENCHMARK(BM_QueueEndToEnd_Korvel)->UseRealTime();

#ifdef KORVEL_BENCH_WITH_SPDLOG
struct SpdlogAsync {
    explicit SpdlogAsync(const std::string& path)
        : pool(std::make_shared<spdlog::details::thread_pool>(8192, 1)) {
        // false appends, which the end-to-end count across iterations relies on.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, false);
        logger = std::make_shared<spdlog::async_logger>("async", std::move(sink), pool,
                                                        spdlog::async_overflow_policy::block);
        logger->set_pattern(kSpdlogPattern);
        logger->flush_on(spdlog::level::trace);
    }
    // Releasing the pool joins its worker after it has written everything queued.
    void Finish() {
        logger.reset();
        pool.reset();
    }
    std::shared_ptr<spdlog::details::thread_pool> pool;
    std::shared_ptr<spdlog::async_logger> logger;
};

void BM_QueueCaller_Spdlog(benchmark::State& state) {
    const std::string path = FreshFile("queue_caller_spdlog");
    SpdlogAsync async(path);
    for (auto _ : state) {
        async.logger->info(kText);
    }
    async.Finish();
    state.SetItemsProcessed(state.iterations());
    CheckLines(state, path, static_cast<long>(state.iterations()));
}
BENCHMARK(BM_QueueCaller_Spdlog)->Iterations(kQueueMessages)->UseRealTime();

void BM_QueueEndToEnd_Spdlog(benchmark::State& state) {
    const std::string path = FreshFile("queue_e2e_spdlog");
    for (auto _ : state) {
        SpdlogAsync async(path);
        for (int i = 0; i < kBatch; ++i) {
            async.logger->info(kText);
        }
        async.Finish();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    CheckLines(state, path, static_cast<long>(state.iterations()) * kBatch);
}
BENCHMARK(BM_QueueEndToEnd_Spdlog)->UseRealTime();
#endif

// Prints the ratios the goals are stated in, after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // With --benchmark_repetitions the medians are used, otherwise the single run.
    void ReportRuns(const std::vector<Run>& runs) override {
        // Keys are full run names such as BM_Sync_Korvel/threads:4/real_time. Runs marked as
        // errors are left out, so a ratio needing them prints n/a.
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            if (run.run_type == Run::RT_Iteration) {
                // With repetitions each one overwrites the last under the same name. Find prefers
                // the median anyway.
                single[run.run_name.str()] = run.GetAdjustedRealTime();
            } else if (run.aggregate_name == "median") {
                median[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
    }

    void Finalize() override {
        // Runs after every benchmark has reported, so the ratios print below the full table.
        ConsoleReporter::Finalize();
        std::printf("\nRatios of time per line (below 1: the first is faster):\n");
        for (const char* threads : {"threads:1", "threads:4"}) {
            Ratio("sync korvel / spdlog (flush per line)", "BM_Sync_Korvel", "BM_Sync_Spdlog",
                  threads);
            Ratio("sync korvel / write(2) floor", "BM_Sync_Korvel", "BM_Sync_WriteFloor", threads);
        }
        Ratio("sync korvel / locked write(2) floor", "BM_Sync_Korvel", "BM_Sync_LockedWriteFloor",
              "threads:4");
        // An empty part matches any name, so the first run with the prefix is taken.
        Ratio("queueing korvel / spdlog async, caller side", "BM_QueueCaller_Korvel",
              "BM_QueueCaller_Spdlog", "");
        Ratio("queueing korvel / spdlog async, end to end", "BM_QueueEndToEnd_Korvel",
              "BM_QueueEndToEnd_Spdlog", "");
    }

private:
    // Looks in the medians before the single runs, for a name starting with prefix plus "/" that
    // contains part. It returns 0 when nothing matches, for example when spdlog is not built in.
    double Find(const std::string& prefix, const std::string& part) const {
        for (const auto* times : {&median, &single}) {
            for (const auto& [name, time] : *times) {
                if (name.rfind(prefix + "/", 0) == 0 && name.find(part) != std::string::npos) {
                    return time;
                }
            }
        }
        return 0;
    }

    void Ratio(const char* title, const char* ours, const char* theirs, const char* part) const {
        const double a = Find(ours, part);
        const double b = Find(theirs, part);
        // A ratio is printed only when both times were found. For example, 1.2 against 0.8 prints
        // 1.50, with the first slower.
        if (a > 0 && b > 0) {
            std::printf("  %-46s %-10s %.2f\n", title, part, a / b);
        } else {
            std::printf("  %-46s %-10s n/a\n", title, part);
        }
    }

    std::map<std::string, double> single;
    std::map<std::string, double> median;
};

}  // namespace

int main(int argc, char** argv) {
    // Own main instead of BENCHMARK_MAIN, so that RatioReporter can be installed. Leftover unknown
    // arguments end the program with status 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
