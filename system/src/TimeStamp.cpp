/*
 * Converts between a millisecond count and the packed stamp, reads the system clock and formats a
 * stamp as local time. Now goes through SetFromMilliseconds, so each stamp it makes has seconds
 * wrapped to 33 bits, a millisecond field below 1000 and reserved cleared.
 */
#include "system/TimeStamp.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace Korvel::System {

TimeStamp TimeStamp::Now() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    return TimeStamp{}.SetFromMilliseconds(static_cast<std::uint64_t>(ms));
}

TimeStamp TimeStamp::SetFromMilliseconds(std::uint64_t ms) const {
    TimeStamp result;
    // Seconds above 33 bits are dropped, so the count wraps: 2^33 * 1000 ms gives seconds 0, and
    // 2^33 * 1000 + 5001 gives seconds 5 and milliseconds 1.
    result.seconds = (ms / 1000) & ((std::uint64_t{1} << 33) - 1);
    result.milliseconds = ms % 1000;
    result.reserved = 0;
    return result;
}

std::uint64_t TimeStamp::GetToMilliseconds(const TimeStamp& t) const {
    // Widened before multiplying, so the 33-bit field times 1000 cannot overflow.
    return std::uint64_t{t.seconds} * 1000 + t.milliseconds;
}

std::string TimeStamp::ToString(bool timeOnly) const {
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&when, &local);
    std::ostringstream out;
    out << std::setfill('0');
    if (!timeOnly) {
        // Month and year come zero-based and offset from 1900 in std::tm, hence the +1 and +1900.
        out << std::setw(2) << local.tm_mday << '.' << std::setw(2) << local.tm_mon + 1 << '.'
            << std::setw(4) << local.tm_year + 1900 << ' ';
    }
    out << std::setw(2) << local.tm_hour << ':' << std::setw(2) << local.tm_min << ':'
        << std::setw(2) << local.tm_sec << '.' << std::setw(3) << milliseconds;
    return out.str();
}

}  // namespace Korvel::System
