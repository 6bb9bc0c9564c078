/*
 * Checks TimedMessage and AutoTimedMessage: level letters, equality, building text with << as on
 * an output stream, copying, cloning, moving and the time stamp. Here At turns a count of
 * nanoseconds into a system_clock time, so messages can be compared by time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <ostream>
#include <string>
#include <utility>

#include "log/AutoTimedMessage.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Clock = std::chrono::system_clock;

Clock::time_point At(long long nanoseconds) {
    return Clock::time_point(std::chrono::nanoseconds(nanoseconds));
}

// Levels 0-8 index the letters T X A C E W N I D in turn. Anything else, negative or large, gives
// '?'.
TEST(LevelLetter, IndexesTXACEWNIDAndShowsQuestionMarkOutside) {
    struct Case {
        int level;
        char letter;
    } cases[] = {{0, 'T'}, {1, 'X'}, {2, 'A'}, {3, 'C'}, {4, 'E'},  {5, 'W'},
                 {6, 'N'}, {7, 'I'}, {8, 'D'}, {9, '?'}, {-1, '?'}, {1000, '?'}};
    for (const auto& c : cases) {
        EXPECT_EQ(LevelLetter(static_cast<Level>(c.level)), c.letter) << c.level;
    }
}

// Both a longer and a shorter text compare unequal, so the whole text is compared and not just a
// common prefix.
TEST(TimedMessage, EqualityComparesLevelTimeAndWholeText) {
    const TimedMessage base("abc", INFO, At(5));
    EXPECT_TRUE(base == TimedMessage("abc", INFO, At(5)));
    EXPECT_FALSE(base == TimedMessage("abcd", INFO, At(5)));
    EXPECT_FALSE(base == TimedMessage("ab", INFO, At(5)));
    EXPECT_FALSE(base == TimedMessage("abc", DEBUG, At(5)));
    EXPECT_FALSE(base == TimedMessage("abc", INFO, At(6)));
}

TEST(TimedMessage, InsertionsChainWithDefaultFormatting) {
    AutoTimedMessage message(INFO);
    message << "Library " << std::string("/opt/lib/libp.so") << " loaded";
    EXPECT_EQ(message.GetString(), "Library /opt/lib/libp.so loaded");

    TimedMessage numbers(DEBUG, At(0));
    // The bool prints as 1 since no boolalpha is set, and 1.5 uses the default precision.
    numbers << 42 << ' ' << 1.5 << ' ' << true;
    EXPECT_EQ(numbers.GetString(), "42 1.5 1");
}

// hex stays in effect for 16 until dec. setw(5) pads "ab" to "   ab" and lapses before "|".
// setfill('*') with setw(3) turns 7 into "**7", and endl adds the newline.
TEST(TimedMessage, ManipulatorsLastForTheFollowingInsertionsAsOnAStream) {
    TimedMessage message(INFO, At(0));
    message << std::hex << 255 << ' ' << 16 << std::dec << ' ' << 16 << std::setw(5) << "ab"
            << std::string("|") << std::setfill('*') << std::setw(3) << 7 << std::endl;
    EXPECT_EQ(message.GetString(), "ff 10 16   ab|**7\n");
}

TEST(TimedMessage, NullTextPointerAddsNothing) {
    TimedMessage message("a", INFO, At(0));
    const char* none = nullptr;
    message << none;
    EXPECT_EQ(message.GetString(), "a");
}

TEST(TimedMessage, InsertionAfterInitialTextAppends) {
    TimedMessage message("value=", INFO, At(0));
    message << 7;
    EXPECT_EQ(message.GetString(), "value=7");

    // Copied and assigned messages get their own text, so appending to them leaves message as it
    // was.
    TimedMessage copy(message);
    copy << "!";
    EXPECT_EQ(copy.GetString(), "value=7!");

    TimedMessage assigned(DEBUG, At(1));
    assigned = message;
    assigned << "?";
    EXPECT_EQ(assigned.GetString(), "value=7?");
    EXPECT_EQ(message.GetString(), "value=7");
}

TEST(TimedMessage, CloneOfAutoTimedMessageKeepsLevelTimeAndText) {
    const AutoTimedMessage original("text", WARNING);
    const auto clone = original.Clone();
    EXPECT_EQ(clone->GetLevel(), WARNING);
    EXPECT_EQ(clone->GetTime(), original.GetTime());
    EXPECT_EQ(clone->GetString(), "text");
    EXPECT_TRUE(original == dynamic_cast<const TimedMessage&>(*clone));
}

TEST(TimedMessage, CloneIsIndependentOfTheOriginal) {
    TimedMessage original("a", INFO, At(1));
    const auto clone = original.Clone();
    original << "b";
    EXPECT_EQ(clone->GetString(), "a");
    EXPECT_EQ(original.GetString(), "ab");
}

// Moving leaves the source text empty, while the target keeps level, time and text and still
// accepts insertions.
TEST(TimedMessage, MovedFromMessageHasEmptyText) {
    TimedMessage source("moved", ERROR, At(3));
    TimedMessage target(std::move(source));
    EXPECT_EQ(target.GetString(), "moved");
    EXPECT_EQ(target.GetLevel(), ERROR);
    EXPECT_EQ(target.GetTime(), At(3));
    EXPECT_EQ(source.GetString(), "");  // NOLINT(bugprone-use-after-move)

    TimedMessage other("again", NOTICE, At(4));
    target = std::move(other);
    EXPECT_EQ(target.GetString(), "again");
    EXPECT_EQ(target.GetLevel(), NOTICE);
    EXPECT_EQ(other.GetString(), "");  // NOLINT(bugprone-use-after-move)
    target << "+";
    EXPECT_EQ(target.GetString(), "again+");
}

// The stamp must lie between two clock reads taken around construction.
TEST(AutoTimedMessage, IsStampedWithTheCurrentTime) {
    const auto before = Clock::now();
    const AutoTimedMessage message("x", DEBUG);
    const auto after = Clock::now();
    EXPECT_LE(before, message.GetTime());
    EXPECT_LE(message.GetTime(), after);
}

}  // namespace
}  // namespace Korvel::Log
