/*
 * Checks ConsoleWriter's line on standard output under fixed time zones. The line holds the ctime
 * form of the local time, then "level: " with the level number, then the text, each part separated
 * by four spaces and the line ended by a newline.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "LogTestSupport.h"
#include "log/ConsoleWriter.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::ScopedTimeZone;

// Runs `action` with standard output captured.
template <typename Action>
std::string CaptureStdout(Action action) {
    std::stringstream captured;
    // Swapping cout's buffer redirects output; the old buffer is restored before the captured text
    // is returned.
    std::streambuf* previous = std::cout.rdbuf(captured.rdbuf());
    action();
    std::cout.rdbuf(previous);
    return captured.str();
}

TEST(ConsoleWriter, LineShowsCtimeLevelNumberAndText) {
    // 1614675903 is 09:05:03 UTC on 2 March 2021, with its day blank-padded as ctime does;
    // 1626343200 is 10:00 UTC, shown as 12:00 under summer time CEST.
    struct Case {
        const char* zone;
        long long seconds;
        int level;
        const char* text;
        const char* line;
    } cases[] = {
        {"UTC0", 1614675903, 7, "Channel connected",
         "Tue Mar  2 09:05:03 2021    level: 7    Channel connected\n"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", 1626343200, 9, "nine",
         "Thu Jul 15 12:00:00 2021    level: 9    nine\n"},
        {"UTC0", 0, 0, "", "Thu Jan  1 00:00:00 1970    level: 0    \n"},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.zone);
        ConsoleWriter writer;
        bool written = false;
        const std::string out = CaptureStdout([&] {
            written =
                writer.Apply(TimedMessage(c.text, static_cast<Level>(c.level), At(c.seconds)));
        });
        EXPECT_TRUE(written);
        EXPECT_EQ(out, c.line);
        EXPECT_EQ(writer.GetLastError(), "");
    }
}

}  // namespace
}  // namespace Korvel::Log
