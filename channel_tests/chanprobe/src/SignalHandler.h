// What the console signal and command handlers share: initial values, value texts, console reads
// and the guarded notify callback.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <istream>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>

#include "chanprobe/SignalHandler.h"
#include "system/BitField.h"
#include "system/SignalType.h"

namespace Korvel::CS::Detail {

using System::SignalType;

constexpr bool HasSignalHandler(SignalType code) {
    return System::IsCommandType(code) || code == System::ENUMERATED;
}

constexpr bool HasCommandHandler(SignalType code) {
    return System::IsCommandType(code) && code != System::VISIBLE_STRING_255;
}

// The working value a new handler starts with (ENUMERATED is not INT32's 103).
template <SignalType Code>
constexpr System::ValueType<Code> InitialValue() {
    using T = System::ValueType<Code>;
    constexpr double kNumber = Code == System::INT8         ? 101
                               : Code == System::INT16      ? 102
                               : Code == System::INT32      ? 103
                               : Code == System::INT64      ? 104
                               : Code == System::INT8U      ? 201
                               : Code == System::INT16U     ? 202
                               : Code == System::INT32U     ? 203
                               : Code == System::INT64U     ? 204
                               : Code == System::FLOAT32    ? 301.0
                               : Code == System::FLOAT64    ? 302.0
                               : Code == System::ENUMERATED ? 203
                                                            : 0;
    if constexpr (std::is_arithmetic_v<T>) {
        return T(kNumber);
    } else {
        return T{};  // the empty text, both bits clear
    }
}

template <typename T>
constexpr bool IsByteInteger = std::is_integral_v<T> && !std::is_same_v<T, bool> && sizeof(T) == 1;

// "%f" of any magnitude: the buffer is sized from the value (the largest doubles need over 300
// characters).
std::string FloatText(double value);

// The value text of the handlers: 8-bit integers and bool as numbers, floating point as "%f".
template <typename T>
std::string ValueText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "1" : "0";
    } else if constexpr (std::is_floating_point_v<T>) {
        return FloatText(value);
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(+value);  // promotes the 8-bit types to numbers
    } else {
        return CS::to_string(value);
    }
}

// Reads a value from the console with the stream's formatted extraction. 8-bit integers are read
// as numbers with the rules of the wider integer types: out of range gives the nearest limit and
// fails the stream, and a failed read that extracted nothing keeps `value`. A bit field is read
// as an unsigned 16-bit number (0 when nothing can be read) and keeps bits 0 and 1.
template <typename T>
void ReadValue(std::istream& in, T& value) {
    if constexpr (IsByteInteger<T>) {
        long number = value;
        in >> number;
        if (number < std::numeric_limits<T>::min()) {
            number = std::numeric_limits<T>::min();
            in.setstate(std::ios_base::failbit);
        } else if (number > std::numeric_limits<T>::max()) {
            number = std::numeric_limits<T>::max();
            in.setstate(std::ios_base::failbit);
        }
        value = T(number);
    } else if constexpr (std::is_same_v<T, System::BitField<2>>) {
        unsigned short number = 0;
        in >> number;
        value = System::BitField<2>(number);
    } else if constexpr (std::is_same_v<T, std::array<char, 255>>) {
        std::string word;
        in >> word;
        value.fill('\0');
        word.copy(value.data(), value.size());
    } else {
        in >> value;
    }
}

// The notify callback of a handler, replaceable while notifications run on other threads. The
// callable is called outside the slot's lock, so it may replace itself.
template <typename Interface>
class NotifyCallbackSlot {
public:
    using Callback = std::function<void(const Interface*)>;

    void Set(Callback callback) {
        std::shared_ptr<const Callback> next;
        if (callback) next = std::make_shared<const Callback>(std::move(callback));
        std::lock_guard lock(mutex);
        current.swap(next);
    }

    // An exception from the callable is dropped: the caller is the thread that changed the signal
    // or command, which may hold a spin lock or be a plug-in thread.
    void Call(const Interface* handler) const noexcept {
        std::shared_ptr<const Callback> callback;
        {
            std::lock_guard lock(mutex);
            callback = current;
        }
        if (!callback) return;
        try {
            (*callback)(handler);
        } catch (...) {
        }
    }

private:
    mutable std::mutex mutex;  // guards `current` only, never held while calling out
    std::shared_ptr<const Callback> current;
};

}  // namespace Korvel::CS::Detail
