// Records of one command: what an actor reads, one actor's stored record, and what a viewer sees.
// Their member order is shared with channel plug-ins.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "cs/CommandSubscriber.h"
#include "cs/CsTypes.h"
#include "system/TimeStamp.h"

namespace Korvel::CS {

template <typename T>
struct CommandData {
    CommandService service = CommandService::UNDEFINED;
    CommandState state = CommandState::COMPLETE;
    System::TimeStamp time{};
    T value{};
};

// One actor's record. The four members of CommandData<T> are repeated here, not inherited, so
// that the host and the plug-in agree on one flat layout.
template <typename T>
struct CommandSource {
    CommandService service = CommandService::UNDEFINED;
    CommandState state = CommandState::COMPLETE;
    System::TimeStamp time{};
    T value{};
    std::uint8_t extensionType = 0;
    CommandSubscriber* responseSubscriber = nullptr;

    // Stores each given member that differs from the stored one; null keeps the member.
    // Returns whether anything changed. Takes no lock: the caller holds the command's mutex.
    bool Update(const CommandService* newService, const CommandState* newState, const T* newValue,
                const System::TimeStamp* newTime) {
        bool changed = false;
        if (newService != nullptr && !(*newService == service)) {
            service = *newService;
            changed = true;
        }
        if (newState != nullptr && !(*newState == state)) {
            state = *newState;
            changed = true;
        }
        // Floating-point values compare as numbers: a NaN always differs, -0.0 equals 0.0.
        if (newValue != nullptr && !(*newValue == value)) {
            value = *newValue;
            changed = true;
        }
        if (newTime != nullptr && !(*newTime == time)) {
            time = *newTime;
            changed = true;
        }
        return changed;
    }

    CommandData<T> Data() const { return CommandData<T>{service, state, time, value}; }
};

template <typename T>
struct CommandViewData {
    CommandData<T> data;
    // The actor whose update caused the notification.
    std::int32_t actorId;
};

namespace Detail {
template <typename T>
constexpr bool SourceStartsWithData() {
    return std::is_standard_layout_v<CommandSource<T>> &&
           offsetof(CommandSource<T>, service) == offsetof(CommandData<T>, service) &&
           offsetof(CommandSource<T>, state) == offsetof(CommandData<T>, state) &&
           offsetof(CommandSource<T>, time) == offsetof(CommandData<T>, time) &&
           offsetof(CommandSource<T>, value) == offsetof(CommandData<T>, value);
}
}  // namespace Detail

}  // namespace Korvel::CS
