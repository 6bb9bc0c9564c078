/*
 * Checks BitField<N> at compile time for its storage type and size, and at run time for
 * construction from an integer, the default value, equality and Set. ExpectMadeFrom is the shared
 * check: it builds a field, compares its storage and reads each bit through Test, including two
 * positions past N, which must read false.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

#include "system/BitField.h"

namespace Korvel::System {
namespace {

static_assert(std::is_same_v<decltype(BitField<2>::bits), std::uint8_t>);
static_assert(std::is_same_v<decltype(BitField<13>::bits), std::uint16_t>);
static_assert(std::is_same_v<decltype(BitField<32>::bits), std::uint32_t>);
// Storage grows past 8 and 16 bits: 8 bits fit one byte, 9 need two, 17 need four.
static_assert(sizeof(BitField<8>) == 1 && sizeof(BitField<9>) == 2 && sizeof(BitField<17>) == 4);
static_assert(std::is_trivially_copyable_v<BitField<13>>);

template <std::size_t N>
void ExpectMadeFrom(unsigned long long value, std::uint32_t expectedBits) {
    const BitField<N> field(value);
    EXPECT_EQ(field.bits, expectedBits) << "N=" << N << " from " << value;
    for (std::size_t i = 0; i < N + 2; ++i) {
        EXPECT_EQ(field.Test(i), i < N && ((expectedBits >> i) & 1U)) << "bit " << i;
    }
}

TEST(BitField, KeepsOnlyTheLowNBitsOfTheInteger) {
    ExpectMadeFrom<2>(7, 3);
    ExpectMadeFrom<2>(4, 0);
    ExpectMadeFrom<2>(6, 2);
    // 0xFFFF keeps its low 13 bits, 0x1FFF; 0x2001 loses bit 13 and keeps 1.
    ExpectMadeFrom<13>(0xFFFF, 0x1FFF);
    ExpectMadeFrom<13>(0x2001, 0x0001);
    ExpectMadeFrom<32>(0x1FFFFFFFFULL, 0xFFFFFFFF);
    // Bit 32 lies beyond a 32-bit field, so 2^32 gives an empty field.
    ExpectMadeFrom<32>(0x100000000ULL, 0);
}

TEST(BitField, DefaultIsAllClearAndEqualityComparesTheStorage) {
    EXPECT_EQ(BitField<13>{}.bits, 0);
    // 1 and 5 share their low two bits, so the fields compare equal.
    EXPECT_EQ(BitField<2>(1), BitField<2>(5));
    EXPECT_FALSE(BitField<2>(1) == BitField<2>(2));
}

TEST(BitField, SetChangesOneBitAndIgnoresBitsBeyondN) {
    BitField<2> field;
    field.Set(1, true);
    EXPECT_EQ(field.bits, 2);
    // Positions 2 and 7 lie outside a two-bit field and leave the storage at 2.
    field.Set(2, true);
    field.Set(7, true);
    EXPECT_EQ(field.bits, 2);
    field.Set(1, false);
    EXPECT_EQ(field.bits, 0);
}

}  // namespace
}  // namespace Korvel::System
