// Helpers shared by the logging tests: recording writers, fixed time zones, temp directories.
#pragma once

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ScopedTimeZone.h"
#include "log/MessageHandler.h"
#include "log/TimedMessage.h"

namespace Korvel::Log::Testing {

using ::ScopedTimeZone;

inline std::chrono::system_clock::time_point At(long long seconds, long long nanoseconds = 0) {
    return std::chrono::system_clock::time_point(std::chrono::seconds(seconds) +
                                                 std::chrono::nanoseconds(nanoseconds));
}

// What a RecordingWriter saw; the test keeps it after the logger has taken the writer.
struct Record {
    std::vector<std::string> texts;
    std::vector<Level> levels;
};

// Records every message; fails (with `error`) while `fail` says so, or throws when asked.
class RecordingWriter : public MessageHandler {
public:
    explicit RecordingWriter(std::shared_ptr<Record> record, std::string error = "")
        : record(std::move(record)), error(std::move(error)) {}

    bool Apply(const Message& message) override {
        if (throwOnApply) {
            throw std::runtime_error("writer threw");
        }
        record->texts.push_back(message.GetString());
        record->levels.push_back(message.GetLevel());
        return error.empty();
    }
    std::string GetLastError() const override { return error; }

    bool throwOnApply = false;

private:
    std::shared_ptr<Record> record;
    std::string error;
};

inline std::unique_ptr<RecordingWriter> MakeWriter(std::shared_ptr<Record>& record,
                                                   std::string error = "") {
    record = std::make_shared<Record>();
    return std::make_unique<RecordingWriter>(record, std::move(error));
}

// A fresh directory under the system temp directory, removed with everything in it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvel_log_XXXXXX");
        if (mkdtemp(pattern.data()) != nullptr) {
            path = pattern;
        }
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

inline std::string ReadFile(const std::string& name) {
    std::ifstream in(name);
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

inline std::vector<std::string> ReadLines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace Korvel::Log::Testing
