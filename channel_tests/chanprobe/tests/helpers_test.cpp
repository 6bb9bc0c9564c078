/*
 * Tests the console helpers: result names, hex dumps, and reading numbers, words and ids from a
 * ScriptedConsole whose scripted input they consume and whose output they record. The read tests
 * show that input is taken as blank-separated entries that may span prompts. A bad entry prints
 * one message and drops the rest of its line.
 */
#include "chanprobe/Helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Console.h"

namespace {

using Korvel::CS::Channel;

// Values 0 to 5 have names, and anything outside that range, negative included, maps to the same
// fallback text.
TEST(Helpers, ToStringNamesEveryResultAndFlagsOthers) {
    struct Case {
        int value;
        const char* text;
    } cases[] = {
        {0, "SUCCESS"},
        {1, "UNKNOWN_TYPE"},
        {2, "DUPLICATE_SIGNAL"},
        {3, "INCORRECT_SIGNAL"},
        {4, "UNSUPPORTED"},
        {5, "CALL_IMPOSSIBLE"},
        {6, "Unknown error code."},
        {-1, "Unknown error code."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToString(static_cast<Channel::Result>(c.value)), c.text) << c.value;
    }
}

TEST(Helpers, ToHexTextWritesTwoUpperCaseDigitsAndABlankPerByte) {
    const std::uint8_t bytes[] = {0x00, 0x0A, 0xFF, 0x12};
    EXPECT_EQ(ToHexText(bytes, 4), "00 0A FF 12 ");
    EXPECT_EQ(ToHexText(bytes, 0), "");
    // A null buffer yields an empty string whatever length is given.
    EXPECT_EQ(ToHexText(nullptr, 3), "");
}

TEST(Helpers, NumbersOnOneLineAnswerSeveralPrompts) {
    ScriptedConsole console("5 3\n");
    int first = 0;
    int second = 0;
    EXPECT_EQ(ReadNumber(first), ConsoleInput::OK);
    EXPECT_EQ(ReadNumber(second), ConsoleInput::OK);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(second, 3);
    EXPECT_EQ(console.Output(), "");
}

// A rejected entry zeroes the target, so the earlier 42 must not survive. "def" is discarded with
// its line instead of being read as the next entry.
TEST(Helpers, ARejectedEntryDropsItsLineAndTheNextLineIsReadAgain) {
    ScriptedConsole console("abc def\n7\n");
    int value = 42;
    EXPECT_EQ(ReadNumber(value), ConsoleInput::REJECTED);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(console.Output(), "Wrong input, the command is cancelled\n");
    EXPECT_EQ(ReadNumber(value), ConsoleInput::OK);
    EXPECT_EQ(value, 7);
}

// 70000 fits an int but not a 16-bit target, so the range is checked against the target's own
// type.
TEST(Helpers, ANumberOutOfRangeIsRejected) {
    ScriptedConsole console("99999999999\n70000\n");
    int wide = 0;
    std::int16_t narrow = 0;
    EXPECT_EQ(ReadNumber(wide), ConsoleInput::REJECTED);
    EXPECT_EQ(ReadNumber(narrow), ConsoleInput::REJECTED);
}

// The last entry needs no newline. After it, each further read reports ENDED again and prints
// nothing.
TEST(Helpers, TheEndOfInputEndsEveryReadWithoutWaiting) {
    ScriptedConsole console("12");
    int value = 0;
    std::string word;
    EXPECT_EQ(ReadNumber(value), ConsoleInput::OK);
    EXPECT_EQ(value, 12);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ReadNumber(value), ConsoleInput::ENDED);
        EXPECT_EQ(ReadWord(word), ConsoleInput::ENDED);
    }
    EXPECT_EQ(console.Output(), "");
}

TEST(Helpers, ARejectedEntryOnTheLastLineEndsInput) {
    ScriptedConsole console("x");
    int value = 0;
    EXPECT_EQ(ReadNumber(value), ConsoleInput::REJECTED);
    EXPECT_EQ(ReadNumber(value), ConsoleInput::ENDED);
}

TEST(Helpers, ConvertIdReadsTheLeadingNumberLikeTheStandardConversion) {
    struct Case {
        const char* word;
        bool ok;
        int value;
    } cases[] = {
        {"07", true, 7}, {"12abc", true, 12},       {"-3", true, -3}, {"x", false, 0},
        {"", false, 0},  {"99999999999", false, 0}, {"+4", true, 4},
    };
    for (const Case& c : cases) {
        // A fresh console per case keeps Output limited to that case's message.
        ScriptedConsole console("");
        int value = 0;
        EXPECT_EQ(ConvertId(c.word, value), c.ok) << c.word;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.word;
            EXPECT_EQ(console.Output(), "");
        } else {
            EXPECT_EQ(console.Output(), "Wrong input, the command is cancelled\n");
        }
    }
}

}  // namespace
