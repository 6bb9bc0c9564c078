// Time of the process-data model: seconds since the epoch and the millisecond, in one word.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace Korvel::System {

class TimeStamp {
public:
    std::uint64_t seconds : 33 = 0;
    std::uint64_t milliseconds : 23 = 0;
    std::uint64_t reserved : 8 = 0;

    static TimeStamp Now();
    // Builds a new stamp; *this is neither read nor changed.
    TimeStamp SetFromMilliseconds(std::uint64_t ms) const;
    // The millisecond count of t; *this is not read.
    std::uint64_t GetToMilliseconds(const TimeStamp& t) const;
    // Local time: "dd.mm.yyyy hh:mm:ss.mmm", or "hh:mm:ss.mmm" with timeOnly.
    std::string ToString(bool timeOnly) const;

    std::uint64_t Word() const {
        std::uint64_t word;
        std::memcpy(&word, this, sizeof word);
        return word;
    }
    friend bool operator==(const TimeStamp& a, const TimeStamp& b) { return a.Word() == b.Word(); }
};

static_assert(sizeof(TimeStamp) == 8);

}  // namespace Korvel::System
