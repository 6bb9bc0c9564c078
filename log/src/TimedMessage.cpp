// Log messages: level, nanosecond time stamp and text.
#include "log/TimedMessage.h"

#include <utility>

namespace Korvel::Log {

// Letters are indexed by level, and sizeof minus one leaves out the terminating null. So level 3
// gives 'C', and level 9 or above gives '?'.
char LevelLetter(Level level) {
    static constexpr char kLetters[] = "TXACEWNID";
    const auto index = static_cast<uint32_t>(level);
    return index < sizeof(kLetters) - 1 ? kLetters[index] : '?';
}

TimedMessage::TimedMessage(Level level, std::chrono::system_clock::time_point time)
    : level(level), time(time) {}

TimedMessage::TimedMessage(const std::string& text, Level level,
                           std::chrono::system_clock::time_point time)
    : level(level), time(time), text(text) {}

// A copy starts with default formatting, as a new stream would.
TimedMessage::TimedMessage(const TimedMessage& other)
    : level(other.level), time(other.time), text(other.text) {}

// The moved-from message is left with empty text, whatever state std::string's move leaves behind.
TimedMessage::TimedMessage(TimedMessage&& other) noexcept
    : level(other.level),
      time(other.time),
      text(std::move(other.text)),
      formatter(std::move(other.formatter)) {
    other.text.clear();
}

// Keeps this message's own formatting state: only the text is replaced.
TimedMessage& TimedMessage::operator=(const TimedMessage& other) {
    if (this != &other) {
        level = other.level;
        time = other.time;
        text = other.text;
    }
    return *this;
}

// Unlike copy assignment, move assignment also takes the other message's formatter.
TimedMessage& TimedMessage::operator=(TimedMessage&& other) noexcept {
    if (this != &other) {
        level = other.level;
        time = other.time;
        text = std::move(other.text);
        formatter = std::move(other.formatter);
        other.text.clear();
    }
    return *this;
}

std::ostringstream& TimedMessage::Format() {
    // An existing stream is emptied and reused, keeping its flags and precision; otherwise one is
    // created on first use.
    if (formatter) {
        formatter->str(std::string());
    } else {
        formatter = std::make_unique<std::ostringstream>();
    }
    return *formatter;
}

// Compares level, time and text only; the formatting stream plays no part.
bool TimedMessage::operator==(const TimedMessage& other) const {
    if (other.GetLevel() != level || other.GetTime() != time) {
        return false;
    }
    return other.GetString() == text;
}

Level TimedMessage::GetLevel() const { return level; }

std::string TimedMessage::GetString() const { return text; }

std::chrono::system_clock::time_point TimedMessage::GetTime() const { return time; }

// Cloning goes through the copy constructor, so the clone starts with no formatter.
std::unique_ptr<Message> TimedMessage::Clone() const {
    return std::make_unique<TimedMessage>(*this);
}

}  // namespace Korvel::Log
