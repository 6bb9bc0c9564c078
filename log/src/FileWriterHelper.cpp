// Log line and rotated file-name formats.
#include "log/FileWriterHelper.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "log/LineFormatter.h"

namespace Korvel::Log {

namespace {

// Used when ctime_r fails; it ends in '\n' like ctime_r's text, so callers that drop the last
// character still drop only the line end.
constexpr char kFallbackTimeString[] = "Thu Jan 1 00:00:00 0000\n";
// As wide as a normal "DD.MM.YYYY hh:mm:ss.mmm" with a four-digit year (23 characters); the
// milliseconds are already part of it.
constexpr char kFallbackTimestamp[] = "01.01.0000 00:00:00.000";

struct MonthNumber {
    const char* name;
    int number;
};

// Maps the month abbreviations written by ctime_r to the 0-based tm_mon that ExtractTimeStamp
// hands to mktime.
constexpr MonthNumber month_number[] = {
    {"Jan", 0}, {"Feb", 1}, {"Mar", 2}, {"Apr", 3}, {"May", 4},  {"Jun", 5},
    {"Jul", 6}, {"Aug", 7}, {"Sep", 8}, {"Oct", 9}, {"Nov", 10}, {"Dec", 11},
};

// The divisions below read this count as nanoseconds, as Message::GetTime documents.
int64_t Nanoseconds(const Message& message) { return message.GetTime().time_since_epoch().count(); }

// Writes only the last two decimal digits: 7 gives "07", 123 gives "23".
void AppendTwoDigits(int value, std::string& out) {
    out.push_back(static_cast<char>('0' + value / 10 % 10));
    out.push_back(static_cast<char>('0' + value % 10));
}

// As an output stream prints an integer with '0' fill and the given width.
void AppendPadded(int64_t value, std::size_t width, std::string& out) {
    // Twenty-four characters hold any int64_t, sign included.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), value).ptr;
    const auto length = static_cast<std::size_t>(end - digits);
    // Width 0, used for the year, never pads; width 3 turns 5 into "005".
    if (length < width) {
        out.append(width - length, '0');
    }
    out.append(digits, length);
}

int MonthOf(const std::string& token) {
    for (const auto& month : month_number) {
        if (token == month.name) {
            return month.number;
        }
    }
    // An unknown name gives 0, which mktime reads as January.
    return 0;
}

// Reads the leading decimal digits; text without any gives 0.
int ReadNumber(const std::string& token) {
    return static_cast<int>(std::strtol(token.c_str(), nullptr, 10));
}

}  // namespace

namespace Detail {

bool AppendLocalDateTime(time_t seconds, std::string& out) {
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        return false;
    }
    AppendTwoDigits(local.tm_mday, out);
    out.push_back('.');
    AppendTwoDigits(local.tm_mon + 1, out);
    out.push_back('.');
    // The full year is written, not cut to four digits.
    AppendPadded(static_cast<int64_t>(local.tm_year) + 1900, 0, out);
    out.push_back(' ');
    AppendTwoDigits(local.tm_hour, out);
    out.push_back(':');
    AppendTwoDigits(local.tm_min, out);
    out.push_back(':');
    AppendTwoDigits(local.tm_sec, out);
    return true;
}

void AppendMilliseconds(int64_t nanoseconds, std::string& out) {
    out.push_back('.');
    // For example 1234567890 ns gives 1234 ms, then 234 after % 1000, so ".234".
    AppendPadded(nanoseconds / 1000000 % 1000, 3, out);
}

void LineFormatter::Append(const Message& message, std::string& out) {
    const int64_t nanoseconds = Nanoseconds(message);
    const auto second = static_cast<time_t>(nanoseconds / 1000000000);
    // A failed conversion is cached too, as an empty string, so every message of that second gets
    // the fallback without another localtime_r call.
    if (!cacheValid || second != cachedSecond) {
        cachedDateTime.clear();
        if (!AppendLocalDateTime(second, cachedDateTime)) {
            cachedDateTime.clear();
        }
        cachedSecond = second;
        cacheValid = true;
    }
    const std::string text = message.GetString();
    out.reserve(out.size() + 27 + text.size());
    if (cachedDateTime.empty()) {
        out.append(kFallbackTimestamp);
    } else {
        out.append(cachedDateTime);
        AppendMilliseconds(nanoseconds, out);
    }
    out.push_back(' ');
    out.push_back(LevelLetter(message.GetLevel()));
    out.push_back(' ');
    out.append(text);
}

}  // namespace Detail

time_t ConvertTime(const Message& message) {
    return static_cast<time_t>(Nanoseconds(message) / 1000000000);
}

std::string MakeTimeString(const Message& message) {
    const time_t seconds = ConvertTime(message);
    char buffer[64];
    // ctime_r fills "Www Mmm dd hh:mm:ss yyyy\n" into the buffer; 64 bytes leave room past the
    // usual 26.
    if (ctime_r(&seconds, buffer) == nullptr) {
        return kFallbackTimeString;
    }
    return buffer;
}

std::pair<std::string, std::string> SplitFileName(const std::string& path) {
    // Only the last path component: a dot in a directory name is not an extension.
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // "logs.d/app" has its dot before the slash and so no extension; "logs/app.txt" splits into
    // "logs/app" and ".txt".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {path, std::string()};
    }
    return {path.substr(0, dot), path.substr(dot)};
}

// Reads the underscore-separated tokens from the end of the stem in the order year, second,
// minute, hour, day, month, as MakeFileTimestamp writes them; "app_Thu_Jan__1_00_00_00_1970.log"
// gives 1 January 1970 00:00:00 local time. Fields not found stay 0.
time_t ExtractTimeStamp(const std::string& fileName) {
    std::tm broken{};
    std::string rest = SplitFileName(fileName).first;
    int i = 0;
    while (!rest.empty() && i < 6) {
        const std::size_t underscore = rest.find_last_of('_');
        if (underscore == std::string::npos) {
            break;
        }
        // An empty token, left by the double space ctime_r puts before a one-digit day, is dropped
        // without counting as a field.
        if (underscore + 1 == rest.size()) {
            rest.pop_back();
            continue;
        }
        const std::string token = rest.substr(underscore + 1);
        switch (i) {
            case 0:
                broken.tm_year = ReadNumber(token) - 1900;
                break;
            case 1:
                broken.tm_sec = ReadNumber(token);
                break;
            case 2:
                broken.tm_min = ReadNumber(token);
                break;
            case 3:
                broken.tm_hour = ReadNumber(token);
                break;
            case 4:
                broken.tm_mday = ReadNumber(token);
                break;
            case 5:
                broken.tm_mon = MonthOf(token);
                break;
        }
        rest.erase(underscore);
        ++i;
    }
    // mktime reads the fields as local time and gives -1 when it cannot represent them.
    return std::mktime(&broken);
}

std::string MakeMessTimestamp(const Message& message) {
    std::string result;
    if (!Detail::AppendLocalDateTime(ConvertTime(message), result)) {
        return kFallbackTimestamp;
    }
    Detail::AppendMilliseconds(Nanoseconds(message), result);
    return result;
}

// The same line as LineFormatter::Append builds, but converting the time for every call instead of
// caching the second.
std::string MakeLogMessage(const Message& message) {
    std::string line = MakeMessTimestamp(message);
    const std::string text = message.GetString();
    line.reserve(line.size() + 3 + text.size());
    line.push_back(' ');
    line.push_back(LevelLetter(message.GetLevel()));
    line.push_back(' ');
    line.append(text);
    return line;
}

// "Thu Jan  1 00:00:00 1970\n" becomes "_Thu_Jan__1_00_00_00_1970": spaces and colons turn into
// underscores and the trailing '\n' is removed.
std::string MakeFileTimestamp(const Message& message) {
    std::string time = MakeTimeString(message);
    for (char& c : time) {
        if (c == ' ' || c == ':') {
            c = '_';
        }
    }
    if (!time.empty()) {
        time.pop_back();
    }
    return "_" + time;
}

// "logs/app.txt" becomes "logs/app_Thu_Jan__1_00_00_00_1970.txt", the stamp going between stem and
// extension.
std::string MakeNewFileName(const std::string& path, const Message& message) {
    const auto [stem, extension] = SplitFileName(path);
    return stem + MakeFileTimestamp(message) + extension;
}

}  // namespace Korvel::Log
