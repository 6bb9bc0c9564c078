// Test helpers for the service mode: the example static and user files, edits of them, a
// logger that records what it is given, a bounded run in a child process, and a scoped change
// of the working directory.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "TestFiles.h"
#include "log/Logger.h"
#include "service_config/ExceptionCodeStorage.h"
#include "service_config/ServiceInterface.h"
#include "system/Exception.h"

namespace Korvel::Config::Testing {

inline std::string ExampleStaticPath() {
    return std::string(KORVEL_SERVICE_EXAMPLES) + "/static.xml";
}
inline std::string ExampleUserPath() { return std::string(KORVEL_SERVICE_EXAMPLES) + "/user.xml"; }
inline std::string ExampleStatic() { return ReadFile(ExampleStaticPath()); }
inline std::string ExampleUser() { return ReadFile(ExampleUserPath()); }

// `text` with the first match of `pattern` (ECMAScript) replaced; fails the test when the
// pattern does not occur, so that an edit of an example cannot silently void a case.
inline std::string Edit(const std::string& text, const std::string& pattern,
                        const std::string& replacement) {
    const std::regex expression(pattern);
    EXPECT_TRUE(std::regex_search(text, expression)) << "pattern not found: " << pattern;
    return std::regex_replace(text, expression, replacement,
                              std::regex_constants::format_first_only);
}

struct LogLine {
    Log::Level level;
    std::string text;
    bool operator==(const LogLine&) const = default;
};

inline void PrintTo(const LogLine& line, std::ostream* out) {
    *out << "{" << static_cast<int>(line.level) << ", \"" << line.text << "\"}";
}

// Keeps every message it is given; safe to use from several threads.
class RecordingLogger : public Log::Logger {
public:
    bool AddMessage(const Log::Message& message) override {
        std::lock_guard lock(mutex_);
        lines_.push_back({message.GetLevel(), message.GetString()});
        return true;
    }
    unsigned long AddHandler(std::unique_ptr<Log::MessageHandler>, Log::Level) override {
        return 0;
    }
    void RemoveHandler(unsigned long) override {}
    bool AddErrorHandler(std::function<void(const std::string&)>) override { return false; }
    bool Start() override { return true; }
    bool Stop() override { return true; }
    bool HaveMessageHandler() const override { return false; }

    // The lines logged since the last call.
    std::vector<LogLine> Take() {
        std::lock_guard lock(mutex_);
        return std::exchange(lines_, {});
    }

private:
    std::mutex mutex_;
    std::vector<LogLine> lines_;
};

enum class Raised { Configuration, OutOfRange, InvalidArgument };

struct Failure {
    Raised kind;
    std::string what;
    int code;
};

// Stands for "no code stored by this parse".
constexpr int untouchedCode = -7;

// Builds the service from the two files and reports how it failed.
inline Failure FailToCreate(const std::string& staticPath, const std::string& userPath) {
    ExceptionCodeStorage::Instance().code = untouchedCode;
    try {
        CreateServiceConfig(staticPath, userPath, nullptr);
    } catch (const System::Exception& e) {
        return {Raised::Configuration, e.what(), ExceptionCodeStorage::Instance().code};
    } catch (const std::out_of_range& e) {
        return {Raised::OutOfRange, e.what(), ExceptionCodeStorage::Instance().code};
    } catch (const std::invalid_argument& e) {
        return {Raised::InvalidArgument, e.what(), ExceptionCodeStorage::Instance().code};
    }
    ADD_FAILURE() << "no error for " << staticPath << " with " << userPath;
    return {};
}

// What `attempt` returned in a child process that is killed after a few seconds; a child that
// does not end by itself yields the wait status instead.
inline std::string InChild(const std::function<std::string()>& attempt) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(5);
        const std::string outcome = attempt();
        for (std::size_t written = 0; written < outcome.size();) {
            const ssize_t step =
                ::write(channel[1], outcome.data() + written, outcome.size() - written);
            if (step <= 0) {
                ::_exit(2);
            }
            written += static_cast<std::size_t>(step);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string outcome;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        outcome.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return "child did not end by itself, wait status " + std::to_string(status);
    }
    return outcome;
}

// For a child process: a write that runs away past 1 MiB ends it (without a core dump) instead
// of filling the disk. False when the limits cannot be set.
inline bool StopRunawayWrites() {
    std::signal(SIGXFSZ, SIG_DFL);
    const rlimit size{1 << 20, 1 << 20};
    const rlimit noCore{0, 0};
    return ::setrlimit(RLIMIT_FSIZE, &size) == 0 && ::setrlimit(RLIMIT_CORE, &noCore) == 0;
}

// Runs the test body in another working directory and returns to the old one.
class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::string& path)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~ScopedWorkingDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path previous_;
};

}  // namespace Korvel::Config::Testing

// Comparisons and printers of the service records, for test expectations only.
namespace Korvel::Service {
inline bool operator==(const LoggingParameters& a, const LoggingParameters& b) {
    return std::tie(a.type, a.facility, a.path, a.SizeLimit, a.TimeLimit, a.TotalSizeLimit,
                    a.severity) == std::tie(b.type, b.facility, b.path, b.SizeLimit, b.TimeLimit,
                                            b.TotalSizeLimit, b.severity);
}
inline void PrintTo(const LoggingParameters& p, std::ostream* out) {
    *out << "{type " << static_cast<int>(p.type) << ", facility " << p.facility << ", \"" << p.path
         << "\", size " << p.SizeLimit << ", time " << p.TimeLimit << ", total " << p.TotalSizeLimit
         << ", severity " << p.severity << "}";
}
}  // namespace Korvel::Service

namespace Korvel::Config {
inline bool operator==(const GrpcConfig& a, const GrpcConfig& b) {
    return std::tie(a.ip, a.port, a.secondIp, a.secondPort) ==
           std::tie(b.ip, b.port, b.secondIp, b.secondPort);
}
inline void PrintTo(const GrpcConfig& c, std::ostream* out) {
    *out << "{\"" << c.ip << "\", " << c.port << ", \"" << c.secondIp << "\", " << c.secondPort
         << "}";
}
inline bool operator==(const CsStrategy& a, const CsStrategy& b) {
    return std::tie(a.type, a.cycle_time) == std::tie(b.type, b.cycle_time);
}
inline bool operator==(const CsRedundancyConfig& a, const CsRedundancyConfig& b) {
    return std::tie(a.configured, a.defaultActivity) == std::tie(b.configured, b.defaultActivity);
}
inline bool operator==(const RegistrySettings& a, const RegistrySettings& b) {
    return std::tie(a.UseEnchancedLogging, a.MaxSkippedPings) ==
           std::tie(b.UseEnchancedLogging, b.MaxSkippedPings);
}
inline bool operator==(const ServiceParameters& a, const ServiceParameters& b) {
    return std::tie(a.path, a.parameters, a.name, a.reg_delay, a.reg_attempts) ==
           std::tie(b.path, b.parameters, b.name, b.reg_delay, b.reg_attempts);
}
inline void PrintTo(const ServiceParameters& s, std::ostream* out) {
    *out << "{\"" << s.path << "\", \"" << s.parameters << "\", \"" << s.name << "\", "
         << s.reg_delay << ", " << s.reg_attempts << "}";
}
inline bool operator==(const ChainItemInfo& a, const ChainItemInfo& b) {
    return std::tie(a.alias, a.sig_src, a.upd, a.sig_dst) ==
           std::tie(b.alias, b.sig_src, b.upd, b.sig_dst);
}
inline bool operator==(const TechProg& a, const TechProg& b) {
    return std::tie(a.name, a.cycle_time, a.items) == std::tie(b.name, b.cycle_time, b.items);
}
inline bool operator==(const SharedResource& a, const SharedResource& b) {
    return std::tie(a.name, a.role, a.reserved1, a.reserved2) ==
           std::tie(b.name, b.role, b.reserved1, b.reserved2);
}
inline bool operator==(const AlgoBlockInfo& a, const AlgoBlockInfo& b) {
    return std::tie(a.className, a.libraryIndex) == std::tie(b.className, b.libraryIndex);
}
inline bool operator==(const CsArchiveConfig& a, const CsArchiveConfig& b) {
    return std::tie(a.Enabled, a.Path, a.TimeLimit, a.SizeLimit) ==
           std::tie(b.Enabled, b.Path, b.TimeLimit, b.SizeLimit);
}
inline void PrintTo(const CsArchiveConfig& c, std::ostream* out) {
    *out << "{" << c.Enabled << ", \"" << c.Path << "\", " << c.TimeLimit << ", " << c.SizeLimit
         << "}";
}
inline bool operator==(const EntityInfo& a, const EntityInfo& b) {
    return std::tie(a.name, a.direction, a.id, a.kind, a.description) ==
           std::tie(b.name, b.direction, b.id, b.kind, b.description);
}
inline void PrintTo(const EntityInfo& e, std::ostream* out) {
    *out << "{\"" << e.name << "\", dir " << e.direction << ", id " << e.id << ", kind " << e.kind
         << ", \"" << e.description << "\"}";
}
inline bool operator==(const UpdateResult& a, const UpdateResult& b) {
    return std::tie(a.status, a.message, a.code) == std::tie(b.status, b.message, b.code);
}
inline void PrintTo(const UpdateResult& r, std::ostream* out) {
    *out << "{" << r.status << ", \"" << r.message << "\", " << r.code << "}";
}
inline bool operator==(const ChannelInfo& a, const ChannelInfo& b) {
    return std::tie(a.guid, a.type, a.name, a.isClient, a.signalIds) ==
           std::tie(b.guid, b.type, b.name, b.isClient, b.signalIds);
}
inline bool operator==(const ConfigVersion& a, const ConfigVersion& b) {
    return std::tie(a.version, a.format, a.cs_id) == std::tie(b.version, b.format, b.cs_id);
}
inline void PrintTo(const ConfigVersion& v, std::ostream* out) {
    *out << "{\"" << v.version << "\", \"" << v.format << "\", \"" << v.cs_id << "\"}";
}
}  // namespace Korvel::Config
