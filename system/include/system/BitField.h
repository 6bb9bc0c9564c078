// A fixed-width set of N bits kept in the smallest unsigned integer that holds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace Korvel::System {

template <std::size_t N>
struct BitField {
    static_assert(N >= 1 && N <= 32);
    using Storage = std::conditional_t<(N <= 8), std::uint8_t,
                                       std::conditional_t<(N <= 16), std::uint16_t, std::uint32_t>>;
    static constexpr Storage kMask =
        N == 8 * sizeof(Storage) ? Storage(~Storage{0}) : Storage((Storage{1} << N) - 1);

    Storage bits = 0;

    constexpr BitField() = default;
    // Bit i of the field is bit i of the integer, for i below N; higher bits are dropped.
    constexpr explicit BitField(unsigned long long value) : bits(Storage(value & kMask)) {}

    constexpr bool Test(std::size_t i) const { return i < N && ((bits >> i) & 1U) != 0; }
    constexpr void Set(std::size_t i, bool on) {
        if (i >= N) return;
        bits = on ? Storage(bits | (Storage{1} << i)) : Storage(bits & ~(Storage{1} << i));
    }

    friend constexpr bool operator==(const BitField& a, const BitField& b) {
        return a.bits == b.bits;
    }
};

static_assert(sizeof(BitField<2>) == 1 && sizeof(BitField<13>) == 2 && sizeof(BitField<32>) == 4);

}  // namespace Korvel::System
