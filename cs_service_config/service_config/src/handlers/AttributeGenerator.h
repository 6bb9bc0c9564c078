// Value generator of one attribute of generated channel objects: a value ending in the increment
// tag "++" counts up from one object to the next, any other value is repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Korvel::Config {

class AttributeGenerator {
public:
    // "addr10++" yields addr10, addr11, ...; "7++" yields 7, 8, ...; "++" alone, or a value
    // without the tag, is a literal. Throws for a tag after a non-digit ("a++") and for a start
    // that does not fit a signed 32-bit number.
    explicit AttributeGenerator(const std::string& value);

    // The next value; advances the counter. Throws rather than count past the 32-bit range.
    std::string GetNextValue();

    // Throws when `count` further values would count past the 32-bit range, so that a caller can
    // refuse an element before it generates anything.
    void CheckCapacity(std::size_t count) const;

private:
    static constexpr std::int64_t noCounter = -1;

    std::string text_;
    // Wider than the values it yields, so that the end of the 32-bit range is detectable.
    std::int64_t counter_ = noCounter;
};

}  // namespace Korvel::Config
