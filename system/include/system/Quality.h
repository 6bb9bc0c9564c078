// The 16-bit quality of a signal: a two-bit validity code plus independent flags.
#pragma once

#include <cstdint>

namespace Korvel::System {

using Quality = std::uint16_t;

// Validity is the low two bits, values 0-3. Read it with Validity instead of comparing the whole
// word, since flags may also be set.
inline constexpr Quality VALIDITY_GOOD = 0;
inline constexpr Quality VALIDITY_RESERVED = 1;
inline constexpr Quality VALIDITY_INVALID = 2;
inline constexpr Quality VALIDITY_QUESTIONABLE = 3;
inline constexpr Quality VALIDITY_MASK = 3;
// Flags are single bits from bit 2 upward, clear of the validity bits, so any of them can be ORed
// onto a validity code.
inline constexpr Quality DETAIL_OVERFLOW = 0x4;
inline constexpr Quality DETAIL_OUT_OF_RANGE = 0x8;
inline constexpr Quality DETAIL_BAD_REFERENCE = 0x10;
inline constexpr Quality DETAIL_OSCILLATORY = 0x20;
inline constexpr Quality DETAIL_FAILURE = 0x40;
inline constexpr Quality DETAIL_OLD_DATA = 0x80;
inline constexpr Quality DETAIL_INCONSISTENT = 0x100;
inline constexpr Quality DETAIL_INACCURATE = 0x200;
inline constexpr Quality SOURCE_SUBSTITUTED = 0x400;
inline constexpr Quality TEST = 0x800;
inline constexpr Quality OPERATOR_BLOCKED = 0x1000;

// Keeps only the validity, e.g. INVALID | TEST | DETAIL_OVERFLOW = 0x806 gives 2.
constexpr Quality Validity(Quality quality) { return Quality(quality & VALIDITY_MASK); }

}  // namespace Korvel::System
