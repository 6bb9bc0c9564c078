// Log messages: level, nanosecond time stamp and text.
#include "log/TimedMessage.h"

#include <utility>

namespace Korvel::Log {

char LevelLetter(Level level) {
    static constexpr char kLetters[] = "TXACEWNID";
    const auto index = static_cast<uint32_t>(level);
    return index < sizeof(kLetters) - 1 ? kLetters[index] : '?';
}

TimedMessage::TimedMessage(Level level, std::chrono::system_clock::time_point time)
    : level(level), time(time) {}

// std::ios::ate: text inserted later is appended after the initial text.
TimedMessage::TimedMessage(const std::string& text, Level level,
                           std::chrono::system_clock::time_point time)
    : level(level), time(time), text(text, std::ios::in | std::ios::out | std::ios::ate) {}

TimedMessage::TimedMessage(const TimedMessage& other)
    : level(other.level),
      time(other.time),
      text(other.text.str(), std::ios::in | std::ios::out | std::ios::ate) {}

TimedMessage::TimedMessage(TimedMessage&& other) noexcept
    : level(other.level), time(other.time), text(std::move(other.text)) {
    other.text.str(std::string());
}

TimedMessage& TimedMessage::operator=(const TimedMessage& other) {
    if (this != &other) {
        level = other.level;
        time = other.time;
        text.str(other.text.str());
        text.clear();
        text.seekp(0, std::ios::end);
    }
    return *this;
}

TimedMessage& TimedMessage::operator=(TimedMessage&& other) noexcept {
    if (this != &other) {
        level = other.level;
        time = other.time;
        text = std::move(other.text);
        other.text.str(std::string());
    }
    return *this;
}

bool TimedMessage::operator==(const TimedMessage& other) const {
    if (other.GetLevel() != level || other.GetTime() != time) {
        return false;
    }
    return other.GetString() == text.str();
}

Level TimedMessage::GetLevel() const { return level; }

std::string TimedMessage::GetString() const { return text.str(); }

std::chrono::system_clock::time_point TimedMessage::GetTime() const { return time; }

std::unique_ptr<Message> TimedMessage::Clone() const {
    return std::make_unique<TimedMessage>(*this);
}

}  // namespace Korvel::Log
