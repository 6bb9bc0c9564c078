/*
 * Pins the code-to-type table, the number of each code, the behaviour of DispatchSignalType and
 * the set IsCommandType accepts. The static asserts break the build when a mapping changes; the
 * run-time tests walk every code and a set of numbers outside the enum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <type_traits>

#include "system/SignalType.h"

namespace Korvel::System {
namespace {

// True when the code's value type is exactly T; a code without a specialization, such as INT128 or
// UNKNOWN, would not compile here.
template <SignalType Code, typename T>
constexpr bool kIs = std::is_same_v<ValueType<Code>, T>;

static_assert(kIs<BOOLEAN, bool> && kIs<INT8, signed char> && kIs<INT16, short> &&
              kIs<INT32, int> && kIs<INT64, long> && kIs<INT8U, unsigned char> &&
              kIs<INT16U, unsigned short> && kIs<INT32U, unsigned int> &&
              kIs<INT64U, unsigned long> && kIs<FLOAT32, float> && kIs<FLOAT64, double> &&
              kIs<ENUMERATED, int> && kIs<CODED_ENUM, int>);
static_assert(kIs<OCTET_STRING_6, std::array<unsigned char, 6>> &&
              kIs<OCTET_STRING_8, std::array<unsigned char, 8>> &&
              kIs<OCTET_STRING_64, std::array<unsigned char, 64>> &&
              kIs<VISIBLE_STRING_32, std::array<char, 32>> &&
              kIs<VISIBLE_STRING_64, std::array<char, 64>> &&
              kIs<VISIBLE_STRING_65, std::array<char, 65>> &&
              kIs<VISIBLE_STRING_255, std::array<char, 255>> &&
              kIs<UNICODE_STRING_255, std::array<wchar_t, 255>>);
static_assert(kIs<BITFIELD_2, BitField<2>> && kIs<BITFIELD_13, BitField<13>> &&
              kIs<BITFIELD_32, BitField<32>> && kIs<TIMESTAMP, TimeStamp>);
// Ties the long and wchar_t mappings to a platform where they are 8 and 4 bytes.
static_assert(sizeof(SignalType) == 4 && sizeof(long) == 8 && sizeof(wchar_t) == 4);

TEST(SignalType, CodesHaveTheirFixedNumbers) {
    // Listed in enum order, so each entry's index must equal its number; INT128 and UNKNOWN are
    // included though they have no value type.
    const SignalType inOrder[] = {
        BOOLEAN,
        INT8,
        INT16,
        INT32,
        INT64,
        INT128,
        INT8U,
        INT16U,
        INT32U,
        INT64U,
        FLOAT32,
        FLOAT64,
        ENUMERATED,
        CODED_ENUM,
        OCTET_STRING_6,
        OCTET_STRING_8,
        OCTET_STRING_64,
        VISIBLE_STRING_32,
        VISIBLE_STRING_64,
        VISIBLE_STRING_65,
        VISIBLE_STRING_255,
        UNICODE_STRING_255,
        BITFIELD_2,
        BITFIELD_13,
        BITFIELD_32,
        TIMESTAMP,
        UNKNOWN,
    };
    for (std::int32_t i = 0; i < std::int32_t(std::size(inOrder)); ++i) {
        EXPECT_EQ(std::int32_t(inOrder[i]), i);
    }
}

TEST(SignalType, DispatchCallsOnceWithTheSameCodeForEveryTypedCode) {
    // Runs over 0..26, so the two codes without a value type are covered alongside the typed ones.
    for (std::int32_t code = 0; code <= UNKNOWN; ++code) {
        int calls = 0;
        SignalType seen = UNKNOWN;
        std::size_t valueSize = 0;
        const bool dispatched = DispatchSignalType(code, [&](auto c) {
            ++calls;
            // c() reads the constant's value, and using it as a template argument below shows
            // ValueType is usable at compile time inside the callback.
            seen = c();
            valueSize = sizeof(ValueType<c()>);
        });
        // Every number in 0..26 except INT128 and UNKNOWN must dispatch exactly once.
        const bool typed = code != INT128 && code != UNKNOWN;
        EXPECT_EQ(dispatched, typed) << code;
        EXPECT_EQ(calls, typed ? 1 : 0) << code;
        if (typed) {
            EXPECT_EQ(seen, code);
            EXPECT_GT(valueSize, 0U);
        }
    }
}

TEST(SignalType, DispatchRejectsCodesWithoutAValueType) {
    for (std::int32_t code :
         {std::int32_t(INT128), std::int32_t(UNKNOWN), 27, 1000, -1, INT_MIN, INT_MAX}) {
        bool called = false;
        EXPECT_FALSE(DispatchSignalType(code, [&](auto) { called = true; })) << code;
        EXPECT_FALSE(called) << code;
    }
}

TEST(SignalType, CommandTypesAreTheThirteenCodes) {
    // Codes 0-4, 6-11, 20 (VISIBLE_STRING_255) and 22 (BITFIELD_2); 5 (INT128) is the gap in the
    // first run.
    const std::int32_t commandCodes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 20, 22};
    // The range -2..30 also checks that numbers just outside the enum give false.
    for (std::int32_t code = -2; code <= 30; ++code) {
        const bool expected = std::find(std::begin(commandCodes), std::end(commandCodes), code) !=
                              std::end(commandCodes);
        EXPECT_EQ(IsCommandType(code), expected) << code;
    }
}

}  // namespace
}  // namespace Korvel::System
