/*
 * Checks GuidValidation against the 8-4-4-4-12 pattern of hex digits joined by hyphens. Either
 * letter case passes. Braces, surrounding spaces, a group one digit short or long, a non-hex
 * letter, another separator, a hyphen moved by one place and the empty string all fail. The text
 * is read only up to its first NUL byte.
 */
#include <gtest/gtest.h>

#include <string>

#include "handlers/GuidValidation.h"

namespace Korvel::Config {
namespace {

TEST(GuidValidation, AcceptsOnlyTheHyphenatedHexShapeInEitherCase) {
    struct Case {
        std::string text;
        bool valid;
    } cases[] = {
        {"0123abcd-4567-89ef-ABCD-0123456789ab", true},
        {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", true},
        {"{0123abcd-4567-89ef-ABCD-0123456789ab}", false},
        {"0123abcd-4567-89ef-ABCD-0123456789ab ", false},
        {" 0123abcd-4567-89ef-ABCD-0123456789ab", false},
        {"0123abc-4567-89ef-ABCD-0123456789ab", false},
        {"0123abcde-4567-89ef-ABCD-0123456789ab", false},
        {"0123abcd-456-89ef-ABCD-0123456789ab", false},
        {"0123abcd-4567-89ef-ABCD-0123456789a", false},
        {"0123abcd-4567-89ef-ABCD-0123456789abc", false},
        {"0123abcg-4567-89ef-ABCD-0123456789ab", false},
        {"0123abcd_4567-89ef-ABCD-0123456789ab", false},
        {"0123abcd-4567-89ef-ABCD0-123456789ab", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuidValidation(c.text), c.valid) << c.text;
    }
}

TEST(GuidValidation, ReadsTheTextOnlyUpToItsFirstNul) {
    std::string text = "0123abcd-4567-89ef-ABCD-0123456789ab";
    text.push_back('\0');
    text += "junk";
    EXPECT_TRUE(GuidValidation(text));
    // The NUL that follows "0123abcd-4567" ends the text there, so it is too short to pass even
    // though all 37 bytes are handed in.
    EXPECT_FALSE(GuidValidation(std::string("0123abcd-4567\0-89ef-ABCD-0123456789ab", 37)));
}

}  // namespace
}  // namespace Korvel::Config
