/*
 * Tests the packing of TimeStamp into one 64-bit word, the conversions to and from a millisecond
 * count, equality, Now and ToString. FromWord builds a stamp from a raw word, so tests can set
 * fields that SetFromMilliseconds never produces, such as reserved bits or a millisecond field
 * above 999. Each ToString case fixes the local zone through ScopedTimeZone.
 */
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <type_traits>

#include "ScopedTimeZone.h"
#include "system/TimeStamp.h"

namespace Korvel::System {
namespace {

static_assert(sizeof(TimeStamp) == 8 && std::is_trivially_copyable_v<TimeStamp>);

// One past the largest value the 33-bit seconds field holds.
constexpr std::uint64_t kSecondsLimit = std::uint64_t{1} << 33;

// bit_cast needs equal sizes and a trivially copyable type, both asserted above.
TimeStamp FromWord(std::uint64_t word) { return std::bit_cast<TimeStamp>(word); }

TEST(TimeStamp, PacksSecondsInBits0To32AndMillisecondsInBits33To55) {
    struct Case {
        std::uint64_t ms;
        std::uint64_t seconds;
        std::uint64_t milliseconds;
    } cases[] = {
        {0, 0, 0},
        {1000, 1, 0},
        {1999, 1, 999},
        {1709647629042, 1709647629, 42},
        {(kSecondsLimit - 1) * 1000 + 999, kSecondsLimit - 1, 999},
        {kSecondsLimit * 1000, 0, 0},  // wraps to the epoch
        {kSecondsLimit * 1000 + 5001, 5, 1},
    };
    const TimeStamp any;
    for (const auto& c : cases) {
        const TimeStamp t = any.SetFromMilliseconds(c.ms);
        EXPECT_EQ(t.seconds, c.seconds) << c.ms;
        EXPECT_EQ(t.milliseconds, c.milliseconds) << c.ms;
        // Seconds sit in the low 33 bits and milliseconds start at bit 33.
        EXPECT_EQ(t.Word(), c.seconds | (c.milliseconds << 33)) << c.ms;
    }
}

TEST(TimeStamp, MillisecondCountRoundTripsBelowTheSecondsLimit) {
    const TimeStamp any;
    for (std::uint64_t ms :
         {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{999}, std::uint64_t{1000},
          std::uint64_t{1709647629042}, kSecondsLimit * 1000 - 1}) {
        // kSecondsLimit * 1000 - 1 is the largest count that round-trips; one more wraps seconds
        // to zero.
        EXPECT_EQ(any.GetToMilliseconds(any.SetFromMilliseconds(ms)), ms);
    }
}

TEST(TimeStamp, ConversionsNeitherReadNorChangeTheObjectTheyAreCalledOn) {
    const TimeStamp holder = TimeStamp{}.SetFromMilliseconds(123456789);
    // holder already holds a different count, so getting 5 back shows the conversion ignored it.
    const TimeStamp made = holder.SetFromMilliseconds(5);
    EXPECT_EQ(holder.GetToMilliseconds(holder), 123456789U);
    EXPECT_EQ(made.GetToMilliseconds(made), 5U);
    // Called on holder with made as argument, it still returns made's count.
    EXPECT_EQ(holder.GetToMilliseconds(made), 5U);
}

TEST(TimeStamp, EqualityComparesTheWholeWord) {
    EXPECT_EQ(TimeStamp{}, FromWord(0));
    EXPECT_FALSE(TimeStamp{} == TimeStamp{}.SetFromMilliseconds(1));
    // Bits 56-63 are read by nobody but still make two words different.
    EXPECT_FALSE(FromWord(0) == FromWord(std::uint64_t{1} << 60));
}

TEST(TimeStamp, NowIsTheSystemClockInWholeMilliseconds) {
    using namespace std::chrono;
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const TimeStamp now = TimeStamp::Now();
    // Bracketing Now between two clock reads bounds its count, since both sides are truncated to
    // whole milliseconds the same way.
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch());
    const auto ms = now.GetToMilliseconds(now);
    EXPECT_LE(std::uint64_t(before.count()), ms);
    EXPECT_GE(std::uint64_t(after.count()), ms);
    // Now comes from SetFromMilliseconds, so the field stays below 1000 and reserved stays clear.
    EXPECT_LE(now.milliseconds, 999U);
    EXPECT_EQ(now.reserved, 0U);
}

TEST(TimeStamp, ToStringWritesLocalTimeWithZeroPaddedFields) {
    struct Case {
        const char* zone;
        std::uint64_t word;
        const char* full;
        const char* timeOnly;
    } cases[] = {
        {"UTC0", 0, "01.01.1970 00:00:00.000", "00:00:00.000"},
        {"UTC0", 1709647629 | (std::uint64_t{42} << 33), "05.03.2024 14:07:09.042", "14:07:09.042"},
        // Local time applies: 13:07:09 UTC is 14:37:09 at UTC+01:30.
        {"XYZ-1:30", 1709644029 | (std::uint64_t{7} << 33), "05.03.2024 14:37:09.007",
         "14:37:09.007"},
        {"UTC0", (kSecondsLimit - 1) | (std::uint64_t{999} << 33), "16.03.2242 12:56:31.999",
         "12:56:31.999"},
        // A millisecond field above 999 (not made by the operations) is written whole.
        {"UTC0", std::uint64_t{1234} << 33, "01.01.1970 00:00:00.1234", "00:00:00.1234"},
    };
    for (const auto& c : cases) {
        // The zone object lives for one iteration, so each case formats under its own TZ and the
        // previous setting is restored before the next.
        ScopedTimeZone zone(c.zone);
        const TimeStamp t = FromWord(c.word);
        EXPECT_EQ(t.ToString(false), c.full) << c.zone;
        EXPECT_EQ(t.ToString(true), c.timeOnly) << c.zone;
    }
}

}  // namespace
}  // namespace Korvel::System
