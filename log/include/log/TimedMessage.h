// The one message implementation: level, nanosecond time stamp and a text built with <<.
#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "log/Message.h"

namespace Korvel::Log {

class TimedMessage : public Message {
public:
    TimedMessage(Level level, std::chrono::system_clock::time_point time);
    // Text inserted later with << is appended after `text`.
    TimedMessage(const std::string& text, Level level, std::chrono::system_clock::time_point time);

    TimedMessage(const TimedMessage& other);
    // The moved-from message keeps its level and time and has an empty text.
    TimedMessage(TimedMessage&& other) noexcept;
    TimedMessage& operator=(const TimedMessage& other);
    TimedMessage& operator=(TimedMessage&& other) noexcept;
    ~TimedMessage() override = default;

    // Equal when level, time and text (read through the other's virtual operations) match.
    bool operator==(const TimedMessage& other) const;

    // Writes as an output stream with default formatting does, manipulators included (they
    // last for the following insertions); insertions chain.
    template <typename T>
    TimedMessage& operator<<(const T& value) {
        if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
                      std::is_same_v<T, char>) {
            // A stream whose flags were never changed writes these unchanged.
            if (!formatter) {
                text += value;
                return *this;
            }
        }
        return Insert(value);
    }
    template <std::size_t N>
    TimedMessage& operator<<(const char (&value)[N]) {
        return *this << std::string_view(value);
    }
    TimedMessage& operator<<(const char* value) {
        return value != nullptr ? *this << std::string_view(value) : Insert(value);
    }
    TimedMessage& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
        return Insert(manipulator);
    }
    TimedMessage& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        return Insert(manipulator);
    }

    Level GetLevel() const override;
    std::string GetString() const override;
    std::chrono::system_clock::time_point GetTime() const override;
    // A plain TimedMessage with the same level, time and text (no new clock reading).
    std::unique_ptr<Message> Clone() const override;

private:
    template <typename T>
    TimedMessage& Insert(const T& value) {
        Format() << value;
        text += formatter->str();
        return *this;
    }
    // The stream that formats insertions, emptied for each one; made at the first insertion
    // that needs it, so that messages built from text alone carry no stream.
    std::ostringstream& Format();

    Level level;
    std::chrono::system_clock::time_point time;
    std::string text;
    std::unique_ptr<std::ostringstream> formatter;
};

}  // namespace Korvel::Log
