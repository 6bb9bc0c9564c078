// The bit set a signal hands to its subscribers: what one set changed, or that the signal goes.
#pragma once

#include <cstdint>

namespace Korvel::CS {

// Also the subscriber mask: a subscriber is called when event and mask share a bit.
enum class SignalEvent : std::uint8_t {
    VALUE_CHANGED = 0x01,
    QUALITY_CHANGED = 0x02,
    QUALITY_EXTENSION_CHANGED = 0x04,
    TIME_CHANGED = 0x08,
    DELETED = 0x10,  // sent alone, by the signal's destructor
    UPDATED = 0x20,  // in the event of every set, changed or not
};
static_assert(sizeof(SignalEvent) == 1);

constexpr SignalEvent operator|(SignalEvent a, SignalEvent b) {
    return SignalEvent(std::uint8_t(a) | std::uint8_t(b));
}
constexpr SignalEvent operator&(SignalEvent a, SignalEvent b) {
    return SignalEvent(std::uint8_t(a) & std::uint8_t(b));
}
constexpr SignalEvent& operator|=(SignalEvent& a, SignalEvent b) { return a = a | b; }

// True when the two sets share at least one bit.
constexpr bool HasAny(SignalEvent event, SignalEvent bits) {
    return (std::uint8_t(event) & std::uint8_t(bits)) != 0;
}

}  // namespace Korvel::CS
