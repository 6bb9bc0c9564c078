// The one message implementation: level, nanosecond time stamp and a text built with <<.
#pragma once

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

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

    // Writes with the stream's default formatting; insertions chain.
    template <typename T>
    TimedMessage& operator<<(const T& value) {
        text << value;
        return *this;
    }

    Level GetLevel() const override;
    std::string GetString() const override;
    std::chrono::system_clock::time_point GetTime() const override;
    // A plain TimedMessage with the same level, time and text (no new clock reading).
    std::unique_ptr<Message> Clone() const override;

private:
    Level level;
    std::chrono::system_clock::time_point time;
    std::stringstream text;
};

}  // namespace Korvel::Log
