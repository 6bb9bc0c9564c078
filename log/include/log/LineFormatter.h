// Builds file log lines for the writers, keeping the local date and time of the last second
// formatted. Internal to the logging library.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "log/Message.h"

namespace Korvel::Log::Detail {

// Appends "DD.MM.YYYY hh:mm:ss" for local time `seconds`; false when it cannot convert.
bool AppendLocalDateTime(time_t seconds, std::string& out);
// Appends ".mmm" from a nanosecond count.
void AppendMilliseconds(int64_t nanoseconds, std::string& out);

// One per writer, used by one thread at a time. The cache holds one second's date and time, so
// a changed time zone is seen from the next second on.
class LineFormatter {
public:
    // Appends MakeLogMessage's line (no line end) to `out`.
    void Append(const Message& message, std::string& out);

private:
    time_t cachedSecond = 0;
    bool cacheValid = false;
    std::string cachedDateTime;  // empty when the second could not be converted
};

}  // namespace Korvel::Log::Detail
