// Type codes of signals and commands, the value type each code stands for, and the one switch
// that turns a run-time code into a compile-time one.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

#include "system/BitField.h"
#include "system/TimeStamp.h"

namespace Korvel::System {

// Stored in 32 bits: the code travels in records and factory arguments shared with plug-ins.
enum SignalType : std::int32_t {
    BOOLEAN = 0,
    INT8 = 1,
    INT16 = 2,
    INT32 = 3,
    INT64 = 4,
    INT128 = 5,
    INT8U = 6,
    INT16U = 7,
    INT32U = 8,
    INT64U = 9,
    FLOAT32 = 10,
    FLOAT64 = 11,
    ENUMERATED = 12,
    CODED_ENUM = 13,
    OCTET_STRING_6 = 14,
    OCTET_STRING_8 = 15,
    OCTET_STRING_64 = 16,
    VISIBLE_STRING_32 = 17,
    VISIBLE_STRING_64 = 18,
    VISIBLE_STRING_65 = 19,
    VISIBLE_STRING_255 = 20,
    UNICODE_STRING_255 = 21,
    BITFIELD_2 = 22,
    BITFIELD_13 = 23,
    BITFIELD_32 = 24,
    TIMESTAMP = 25,
    UNKNOWN = 26,
};
static_assert(sizeof(SignalType) == 4);

namespace Detail {
// clang-format off
template <SignalType Code> struct ValueTypeOf;
template <> struct ValueTypeOf<BOOLEAN> { using Type = bool; };
template <> struct ValueTypeOf<INT8> { using Type = signed char; };
template <> struct ValueTypeOf<INT16> { using Type = short; };
template <> struct ValueTypeOf<INT32> { using Type = int; };
template <> struct ValueTypeOf<INT64> { using Type = long; };
template <> struct ValueTypeOf<INT8U> { using Type = unsigned char; };
template <> struct ValueTypeOf<INT16U> { using Type = unsigned short; };
template <> struct ValueTypeOf<INT32U> { using Type = unsigned int; };
template <> struct ValueTypeOf<INT64U> { using Type = unsigned long; };
template <> struct ValueTypeOf<FLOAT32> { using Type = float; };
template <> struct ValueTypeOf<FLOAT64> { using Type = double; };
template <> struct ValueTypeOf<ENUMERATED> { using Type = int; };
template <> struct ValueTypeOf<CODED_ENUM> { using Type = int; };
template <> struct ValueTypeOf<OCTET_STRING_6> { using Type = std::array<unsigned char, 6>; };
template <> struct ValueTypeOf<OCTET_STRING_8> { using Type = std::array<unsigned char, 8>; };
template <> struct ValueTypeOf<OCTET_STRING_64> { using Type = std::array<unsigned char, 64>; };
template <> struct ValueTypeOf<VISIBLE_STRING_32> { using Type = std::array<char, 32>; };
template <> struct ValueTypeOf<VISIBLE_STRING_64> { using Type = std::array<char, 64>; };
template <> struct ValueTypeOf<VISIBLE_STRING_65> { using Type = std::array<char, 65>; };
template <> struct ValueTypeOf<VISIBLE_STRING_255> { using Type = std::array<char, 255>; };
template <> struct ValueTypeOf<UNICODE_STRING_255> { using Type = std::array<wchar_t, 255>; };
template <> struct ValueTypeOf<BITFIELD_2> { using Type = BitField<2>; };
template <> struct ValueTypeOf<BITFIELD_13> { using Type = BitField<13>; };
template <> struct ValueTypeOf<BITFIELD_32> { using Type = BitField<32>; };
template <> struct ValueTypeOf<TIMESTAMP> { using Type = TimeStamp; };
// clang-format on
}  // namespace Detail

// The value type of a code that has one (every code but INT128 and UNKNOWN).
template <SignalType Code>
using ValueType = typename Detail::ValueTypeOf<Code>::Type;

template <SignalType Code>
using SignalTypeConstant = std::integral_constant<SignalType, Code>;

// Calls f(SignalTypeConstant<code>{}) for a code that has a value type and returns true;
// returns false without calling f for INT128, UNKNOWN and every number outside 0..26.
// Callers narrow the set further with `if constexpr` on the constant.
template <typename F>
bool DispatchSignalType(std::int32_t code, F&& f) {
    switch (code) {
#define KORVEL_SIGNAL_TYPE_CASE(C)  \
    case C:                         \
        f(SignalTypeConstant<C>{}); \
        return true;
        KORVEL_SIGNAL_TYPE_CASE(BOOLEAN)
        KORVEL_SIGNAL_TYPE_CASE(INT8)
        KORVEL_SIGNAL_TYPE_CASE(INT16)
        KORVEL_SIGNAL_TYPE_CASE(INT32)
        KORVEL_SIGNAL_TYPE_CASE(INT64)
        KORVEL_SIGNAL_TYPE_CASE(INT8U)
        KORVEL_SIGNAL_TYPE_CASE(INT16U)
        KORVEL_SIGNAL_TYPE_CASE(INT32U)
        KORVEL_SIGNAL_TYPE_CASE(INT64U)
        KORVEL_SIGNAL_TYPE_CASE(FLOAT32)
        KORVEL_SIGNAL_TYPE_CASE(FLOAT64)
        KORVEL_SIGNAL_TYPE_CASE(ENUMERATED)
        KORVEL_SIGNAL_TYPE_CASE(CODED_ENUM)
        KORVEL_SIGNAL_TYPE_CASE(OCTET_STRING_6)
        KORVEL_SIGNAL_TYPE_CASE(OCTET_STRING_8)
        KORVEL_SIGNAL_TYPE_CASE(OCTET_STRING_64)
        KORVEL_SIGNAL_TYPE_CASE(VISIBLE_STRING_32)
        KORVEL_SIGNAL_TYPE_CASE(VISIBLE_STRING_64)
        KORVEL_SIGNAL_TYPE_CASE(VISIBLE_STRING_65)
        KORVEL_SIGNAL_TYPE_CASE(VISIBLE_STRING_255)
        KORVEL_SIGNAL_TYPE_CASE(UNICODE_STRING_255)
        KORVEL_SIGNAL_TYPE_CASE(BITFIELD_2)
        KORVEL_SIGNAL_TYPE_CASE(BITFIELD_13)
        KORVEL_SIGNAL_TYPE_CASE(BITFIELD_32)
        KORVEL_SIGNAL_TYPE_CASE(TIMESTAMP)
#undef KORVEL_SIGNAL_TYPE_CASE
        default:
            return false;
    }
}

// The 13 codes that commands support (and, with ENUMERATED, the console signal handlers).
constexpr bool IsCommandType(std::int32_t code) {
    return (code >= BOOLEAN && code <= INT64) || (code >= INT8U && code <= FLOAT64) ||
           code == VISIBLE_STRING_255 || code == BITFIELD_2;
}

}  // namespace Korvel::System
