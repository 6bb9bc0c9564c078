/*
 * Fixes the memory layout of a sample for three value types and checks what a default-built sample
 * holds.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "system/BitField.h"
#include "system/SignalWithQualityAndTime.h"

namespace Korvel::System {
namespace {

// Field order and natural alignment are shared with plug-ins.
static_assert(offsetof(SignalWithQualityAndTime<bool>, quality) == 2);
// A bool, then the two-byte quality at 2, then padding up to 8 for the time, 16 bytes in all.
static_assert(offsetof(SignalWithQualityAndTime<bool>, time) == 8);
static_assert(sizeof(SignalWithQualityAndTime<bool>) == 16);
// A double puts quality right after it at 8 and time at 16.
static_assert(offsetof(SignalWithQualityAndTime<double>, quality) == 8);
static_assert(offsetof(SignalWithQualityAndTime<double>, time) == 16);
using TextSample = SignalWithQualityAndTime<std::array<char, 255>>;
// 255 chars leave quality at 256, the next even offset, and time at 264, the next multiple of 8.
static_assert(offsetof(TextSample, quality) == 256 && offsetof(TextSample, time) == 264);

TEST(SignalWithQualityAndTime, DefaultSampleIsZeroWithInvalidQuality) {
    const SignalWithQualityAndTime<double> number;
    EXPECT_EQ(number.value, 0.0);
    EXPECT_EQ(number.quality, VALIDITY_INVALID);
    // Value-initialised members read as zero; quality alone defaults to VALIDITY_INVALID.
    EXPECT_EQ(number.time.Word(), 0U);

    const SignalWithQualityAndTime<std::array<wchar_t, 255>> text;
    // Every one of the 255 wide characters starts as zero.
    for (wchar_t c : text.value) ASSERT_EQ(c, L'\0');

    EXPECT_EQ(SignalWithQualityAndTime<BitField<32>>{}.value.bits, 0U);
    EXPECT_EQ(SignalWithQualityAndTime<TimeStamp>{}.value.Word(), 0U);
}

}  // namespace
}  // namespace Korvel::System
