/*
 * Splits a value ending in "++" into a text prefix and a start counter read from the digits just
 * before the tag; each GetNextValue then yields the prefix plus the counter and counts up.
 */
#include "handlers/AttributeGenerator.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "system/Exception.h"

namespace Korvel::Config {

namespace {

constexpr std::int64_t maxCounter = std::numeric_limits<std::int32_t>::max();

// `digits` holds decimal digits only.
std::int64_t ReadCounter(const std::string& digits) {
    errno = 0;
    const long value = std::strtol(digits.c_str(), nullptr, 10);
    // strtol sets ERANGE past the range of long; a smaller value above 2147483647 fails the
    // comparison.
    if (errno == ERANGE || value > maxCounter) {
        KORVEL_THROW("Increment tag counter " + digits + " is out of range");
    }
    return value;
}

}  // namespace

AttributeGenerator::AttributeGenerator(const std::string& value) : text_(value) {
    static const std::size_t inc_tag_length = 2;
    if (value.size() <= inc_tag_length || value.compare(value.size() - 2, 2, "++") != 0) {
        return;
    }
    const std::string base = value.substr(0, value.size() - inc_tag_length);
    // For "addr10" the last non-digit is 'r', so text_ is "addr" and the counter is 10; "7" has
    // none, so text_ is empty; "a" ends in one, with no digits.
    const auto last = base.find_last_not_of("0123456789");
    if (last == std::string::npos) {
        text_.clear();
        counter_ = ReadCounter(base);
    } else if (last + 1 == base.size()) {
        KORVEL_THROW("Increment tag cannot use with literal value");
    } else {
        text_ = base.substr(0, last + 1);
        counter_ = ReadCounter(base.substr(last + 1));
    }
}

std::string AttributeGenerator::GetNextValue() {
    if (counter_ == noCounter) {
        return text_;
    }
    if (counter_ > maxCounter) {
        KORVEL_THROW("Increment tag counter is out of range");
    }
    std::string value = text_ + std::to_string(counter_);
    ++counter_;
    return value;
}

void AttributeGenerator::CheckCapacity(std::size_t count) const {
    if (counter_ == noCounter || count == 0) {
        return;
    }
    // count values run from counter_ to counter_+count-1: starting at 2147483640, 8 values end at
    // 2147483647 and pass, while 9 throw.
    if (counter_ > maxCounter || count - 1 > static_cast<std::uint64_t>(maxCounter - counter_)) {
        KORVEL_THROW("Increment tag counter " + std::to_string(counter_) + " cannot count " +
                     std::to_string(count) + " objects");
    }
}

}  // namespace Korvel::Config
