// The rotating file writer.
#include "log/RotateFileWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "log/FileFinder.h"
#include "log/FileWriterHelper.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {

namespace {

constexpr char kClosed[] = "Write file operation failed. File has been closed.";
constexpr char kUnknown[] = "Write file operation failed. Unknown error.";

// A dangling link counts too: renaming onto it would replace it.
bool Exists(const std::string& name) {
    struct stat status;
    return ::lstat(name.c_str(), &status) == 0;
}

unsigned long SizeOf(const std::string& name) {
    struct stat status;
    return ::stat(name.c_str(), &status) == 0 ? static_cast<unsigned long>(status.st_size) : 0;
}

std::string RemovalLine(const std::string& name) {
    return "Remove file \"" + name + "\" operation failed.\n";
}

// Reads the fields of a rotated file's time stamp, one at a time, from the front.
class StampReader {
public:
    explicit StampReader(std::string_view text) : text(text) {}

    bool Literal(char c) {
        if (position < text.size() && text[position] == c) {
            ++position;
            return true;
        }
        return false;
    }

    // Index of the three-letter word in `words`, or -1.
    int Word(const char* const* words, int count) {
        if (text.size() - position < 3) {
            return -1;
        }
        const std::string_view word = text.substr(position, 3);
        for (int i = 0; i < count; ++i) {
            if (word == words[i]) {
                position += 3;
                return i;
            }
        }
        return -1;
    }

    // Exactly `width` digits, or at least one when width is 0; -1 when absent.
    long Digits(std::size_t width) {
        std::size_t end = position;
        while (end < text.size() && end - position < 9 && text[end] >= '0' && text[end] <= '9') {
            ++end;
        }
        const std::size_t length = end - position;
        if (length == 0 || (width != 0 && length != width) ||
            (width == 0 && end < text.size() && text[end] >= '0' && text[end] <= '9')) {
            return -1;
        }
        long value = 0;
        for (; position < end; ++position) {
            value = value * 10 + (text[position] - '0');
        }
        return value;
    }

    bool AtEnd() const { return position == text.size(); }

private:
    std::string_view text;
    std::size_t position = 0;
};

// The name rotation gives the log file `path` for the message's time; `number` > 0 tells it from
// earlier files of the same second.
std::string RotatedFileName(const std::string& path, const Message& message, unsigned long number) {
    std::string name = MakeNewFileName(path, message);
    if (number != 0) {
        const auto [stem, extension] = SplitFileName(name);
        name = stem + "_" + std::to_string(number) + extension;
    }
    return name;
}

// What a rotated file's name says: the time of its rotation and its collision number (0: none).
struct RotatedName {
    time_t time;
    unsigned long number;
};

// Reads a name of the shape stem + "_" + time stamp + optional "_N" + extension, and accepts it
// only when this writer would have built exactly that name for that time: the time stamp as
// MakeFileTimestamp writes it (weekday and blank-padded day included, no impossible date) and
// N >= 1 without leading zeros. Anything else is a foreign file that merely shares the stem.
std::optional<RotatedName> ReadRotatedName(const std::string& name, const std::string& path,
                                           const std::string& stem, const std::string& extension) {
    static constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (name.size() < stem.size() + extension.size() || name.compare(0, stem.size(), stem) != 0 ||
        name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
        return std::nullopt;
    }
    StampReader reader(
        std::string_view(name).substr(stem.size(), name.size() - stem.size() - extension.size()));
    std::tm broken{};
    if (!reader.Literal('_') || reader.Word(kWeekdays, 7) < 0 || !reader.Literal('_')) {
        return std::nullopt;
    }
    broken.tm_mon = reader.Word(kMonths, 12);
    if (broken.tm_mon < 0 || !reader.Literal('_')) {
        return std::nullopt;
    }
    // ctime pads a one-digit day with a blank, which the name carries as a second '_'.
    const long day = reader.Literal('_') ? reader.Digits(1) : reader.Digits(2);
    const bool separated = reader.Literal('_');
    const long hour = reader.Digits(2);
    const bool separatedHour = reader.Literal('_');
    const long minute = reader.Digits(2);
    const bool separatedMinute = reader.Literal('_');
    const long second = reader.Digits(2);
    const bool separatedSecond = reader.Literal('_');
    const long year = reader.Digits(0);
    if (day < 1 || day > 31 || !separated || hour < 0 || hour > 23 || !separatedHour ||
        minute < 0 || minute > 59 || !separatedMinute || second < 0 || second > 60 ||
        !separatedSecond || year < 0) {
        return std::nullopt;
    }
    const long number = reader.Literal('_') ? reader.Digits(0) : 0;
    if (number < 0 || !reader.AtEnd()) {
        return std::nullopt;
    }
    broken.tm_mday = static_cast<int>(day);
    broken.tm_hour = static_cast<int>(hour);
    broken.tm_min = static_cast<int>(minute);
    broken.tm_sec = static_cast<int>(second);
    broken.tm_year = static_cast<int>(year - 1900);
    // The name holds local wall-clock time: let mktime decide whether summer time was in force.
    broken.tm_isdst = -1;
    const time_t time = std::mktime(&broken);

    const TimedMessage stamp(INFO, std::chrono::system_clock::from_time_t(time));
    if (RotatedFileName(path, stamp, static_cast<unsigned long>(number)) != name) {
        return std::nullopt;
    }
    return RotatedName{time, static_cast<unsigned long>(number)};
}

bool IsRegularFile(const std::string& name) {
    struct stat status;
    return ::lstat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace

RotateFileWriter::RotateFileWriter(const std::string& path, unsigned long maxFileSize,
                                   long maxAgeSeconds, unsigned long totalSizeLimit)
    : path(path), maxFileSize(maxFileSize), maxAge(maxAgeSeconds), totalSizeLimit(totalSizeLimit) {
    Open(std::ios::app);
    if (file.is_open()) {
        currentSize = SizeOf(path);
    }
    AdoptRotatedFiles();
}

void RotateFileWriter::Open(std::ios::openmode mode) {
    // Unbuffered: each line goes out in one write, and a line that fails is not kept for later.
    file.rdbuf()->pubsetbuf(nullptr, 0);
    file.open(path, std::ios::out | mode);
}

void RotateFileWriter::AdoptRotatedFiles() {
    const auto [stem, extension] = SplitFileName(path);
    const std::string pattern =
        Crossplatform::EscapeGlobPattern(stem) + "_*" + Crossplatform::EscapeGlobPattern(extension);
    const auto finder = Crossplatform::FileFinder::Create();
    std::vector<std::pair<RotatedName, std::string>> found;
    if (finder->FindFile(pattern)) {
        do {
            std::string name = finder->GetFileName();
            // Only regular files: a directory, or a link whose target would be lost, is not ours.
            if (const auto read = ReadRotatedName(name, path, stem, extension);
                read && IsRegularFile(name)) {
                found.emplace_back(*read, std::move(name));
            }
        } while (finder->FindNextFile());
    }
    // Oldest first, so that the total-size rule deletes the oldest file; within one second the
    // collision numbers count up.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first.time, a.first.number) < std::tie(b.first.time, b.first.number);
    });
    for (auto& [read, name] : found) {
        rotatedFiles.push_back({read.time, std::move(name)});
    }
}

bool RotateFileWriter::Rotate(const Message& message, time_t now) {
    file.close();
    std::string newName = RotatedFileName(path, message, 0);
    for (unsigned long i = 1; Exists(newName); ++i) {
        newName = RotatedFileName(path, message, i);
    }
    if (std::rename(path.c_str(), newName.c_str()) != 0) {
        lastError = "Rename file operation failed.";
        return false;
    }
    rotatedFiles.push_back({now, newName});
    currentSize = line.size() + 1;
    Open(std::ios::trunc);
    output.Reset();
    if (!file.is_open()) {
        // Reported here rather than losing this line behind a success.
        lastError = kClosed;
        return false;
    }
    return true;
}

std::string RotateFileWriter::ApplyAgeRule(time_t now) {
    std::string errors;
    if (rotatedFiles.size() == lastCount) {
        return errors;
    }
    for (auto entry = rotatedFiles.begin(); entry != rotatedFiles.end();) {
        const long long age = static_cast<long long>(now) - static_cast<long long>(entry->time);
        if ((age < 0 ? -age : age) >= maxAge) {
            if (std::remove(entry->name.c_str()) != 0) {
                errors += RemovalLine(entry->name);
            }
            entry = rotatedFiles.erase(entry);
        } else {
            ++entry;
        }
    }
    lastCount = rotatedFiles.size();
    return errors;
}

std::string RotateFileWriter::ApplyTotalSizeRule() {
    if (rotatedFiles.empty() || lastCount * maxFileSize + currentSize < totalSizeLimit) {
        return std::string();
    }
    const std::string name = rotatedFiles.front().name;
    rotatedFiles.pop_front();
    return std::remove(name.c_str()) != 0 ? RemovalLine(name) : std::string();
}

bool RotateFileWriter::Apply(const Message& message) {
    bool result = true;
    try {
        if (!file.is_open()) {
            lastError = kClosed;
            result = false;
        } else if (totalSizeLimit < maxFileSize) {
            lastError = "Total size limit can't be less than file size";
            result = false;
        } else if (maxFileSize == 0 || totalSizeLimit == 0) {
            lastError = "File sizes can't be zero.";
            result = false;
        }
        if (result) {
            const time_t now = ConvertTime(message);
            line.clear();
            formatter.Append(message, line);
            // Each line is accounted one byte longer than it is written.
            currentSize += line.size() + 2;
            line.push_back('\n');
            if (currentSize > maxFileSize && !Rotate(message, now)) {
                result = false;
            }
            if (result) {
                const std::string error = output.Write(file, line);
                if (!error.empty()) {
                    currentSize -= line.size() + 1;
                    lastError = error;
                    result = false;
                }
            }
            if (result) {
                lastError.clear();
                const std::string errors = ApplyAgeRule(now);
                if (!errors.empty()) {
                    lastError = errors;
                    result = false;
                }
            }
        }
    } catch (const std::exception& e) {
        lastError = e.what();
        result = false;
    } catch (...) {
        lastError = kUnknown;
        result = false;
    }
    try {
        const std::string errors = ApplyTotalSizeRule();
        if (!errors.empty()) {
            result = false;
            if (lastError.empty()) {
                lastError = errors;
            }
        }
    } catch (...) {
        result = false;
        if (lastError.empty()) {
            lastError = kUnknown;
        }
    }
    return result;
}

std::string RotateFileWriter::GetLastError() const { return lastError; }

}  // namespace Korvel::Log
