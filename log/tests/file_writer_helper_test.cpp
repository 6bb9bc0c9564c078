/*
 * Checks the helpers that turn a TimedMessage's time into log-line prefixes, readable time strings
 * and rotated file names, and the one that reads such a name back into seconds. Each
 * time-dependent case first sets the process time zone with ScopedTimeZone, since every expected
 * string is local time. A log line is the date as day.month.year, the time to milliseconds, one
 * letter for the level, then the text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "LogTestSupport.h"
#include "log/FileWriterHelper.h"
#include "log/LineFormatter.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;
using Testing::ScopedTimeZone;

// A POSIX TZ rule with daylight saving. In the cases below it is one hour ahead of UTC in March:
// 1614672303 is 3600 s before the UTC case and gives the same 09:05:03. In July it is two hours
// ahead.
constexpr char kCentralEurope[] = "CET-1CEST,M3.5.0,M10.5.0/3";

TEST(FileWriterHelper, LogLineFormatInFixedTimeZones) {
    struct Case {
        const char* zone;
        long long seconds;
        long long nanoseconds;
        int level;
        const char* text;
        const char* line;
    } cases[] = {
        {"UTC0", 1614675903, 7000000, 4, "x", "02.03.2021 09:05:03.007 E x"},
        {kCentralEurope, 1614672303, 7000000, 4, "x", "02.03.2021 09:05:03.007 E x"},
        {kCentralEurope, 1626343200, 999999999, 7, "summer", "15.07.2021 12:00:00.999 I summer"},
        {"UTC0", 1234567890, 12345678, 8, "ms", "13.02.2009 23:31:30.012 D ms"},
        {"UTC0", 0, 5, 0, "", "01.01.1970 00:00:00.000 T "},
        {"UTC0", 0, 0, 9, "nine", "01.01.1970 00:00:00.000 ? nine"},
        {"UTC0", 0, 0, -1, "minus", "01.01.1970 00:00:00.000 ? minus"},
        {"UTC0", 9223372036, 0, 1, "last", "11.04.2262 23:47:16.000 X last"},
    };
    for (const auto& c : cases) {
        // The zone lasts one loop pass, so each case is formatted in its own zone.
        ScopedTimeZone zone(c.zone);
        const TimedMessage message(c.text, static_cast<Level>(c.level),
                                   At(c.seconds, c.nanoseconds));
        EXPECT_EQ(MakeLogMessage(message), c.line) << c.zone << " " << c.seconds;
        // The writers' cached formatter gives the same bytes, also for a second in a row.
        Detail::LineFormatter formatter;
        // Append adds to the end of the string without clearing it, so two calls leave the line
        // there twice.
        std::string line;
        formatter.Append(message, line);
        formatter.Append(message, line);
        EXPECT_EQ(line, std::string(c.line) + c.line);
    }
}

TEST(FileWriterHelper, MessTimestampHasMillisecondsOfTheFullNanosecondCount) {
    ScopedTimeZone zone("UTC0");
    // Milliseconds come from the whole nanosecond count divided down, so 12345678 ns gives 012 and
    // 5 ns gives 000.
    EXPECT_EQ(MakeMessTimestamp(TimedMessage(INFO, At(1234567890, 12345678))),
              "13.02.2009 23:31:30.012");
    EXPECT_EQ(MakeMessTimestamp(TimedMessage(INFO, At(0, 5))), "01.01.1970 00:00:00.000");
    // Only whole seconds are kept; 0.999999999 s is not rounded up.
    EXPECT_EQ(ConvertTime(TimedMessage(INFO, At(1234567890, 999999999))), 1234567890);
}

TEST(FileWriterHelper, TimeStringAndRotatedFileNames) {
    ScopedTimeZone zone("UTC0");
    const TimedMessage epoch(INFO, At(0));
    // The asctime-style text pads a one-digit day with a space and ends in a newline.
    EXPECT_EQ(MakeTimeString(epoch), "Thu Jan  1 00:00:00 1970\n");
    // The file form drops the newline, turns spaces and colons into underscores (so the padded day
    // yields a double underscore) and starts with an underscore.
    EXPECT_EQ(MakeFileTimestamp(epoch), "_Thu_Jan__1_00_00_00_1970");
    EXPECT_EQ(MakeFileTimestamp(TimedMessage(INFO, At(1600072205))), "_Mon_Sep_14_08_30_05_2020");
    // The stamp goes between stem and extension of the last path component only. A dot in a
    // directory name is no extension, and a.tar.gz splits at its last dot.
    EXPECT_EQ(MakeNewFileName("/var/log/cs.log", epoch),
              "/var/log/cs_Thu_Jan__1_00_00_00_1970.log");
    EXPECT_EQ(MakeNewFileName("/var/log.d/cs", epoch), "/var/log.d/cs_Thu_Jan__1_00_00_00_1970");
    EXPECT_EQ(MakeNewFileName("a.tar.gz", epoch), "a.tar_Thu_Jan__1_00_00_00_1970.gz");
}

TEST(FileWriterHelper, RotatedFileNamesFollowDaylightSavingRule) {
    ScopedTimeZone zone(kCentralEurope);
    // 12:00 in July is 10:00 UTC, so the two-hour summer offset applies; the March time shows one
    // hour.
    EXPECT_EQ(MakeFileTimestamp(TimedMessage(INFO, At(1626343200))), "_Thu_Jul_15_12_00_00_2021");
    EXPECT_EQ(MakeFileTimestamp(TimedMessage(INFO, At(1614672303))), "_Tue_Mar__2_09_05_03_2021");
}

TEST(FileWriterHelper, SplitFileNameTakesTheExtensionFromTheLastComponentOnly) {
    struct Case {
        const char* path;
        const char* stem;
        const char* extension;
    } cases[] = {
        {"app.log", "app", ".log"},
        {"archive.tar.gz", "archive.tar", ".gz"},
        {"app", "app", ""},
        {".log", "", ".log"},
        {"", "", ""},
        {"/var/log/cs.log", "/var/log/cs", ".log"},
        {"logs.old/app", "logs.old/app", ""},
        {"/srv/logs.d/cs.log", "/srv/logs.d/cs", ".log"},
        {"dir/.hidden", "dir/", ".hidden"},
    };
    for (const auto& c : cases) {
        // The stem keeps everything before the last dot of the final component. A name that is
        // only an extension, like .log or dir/.hidden, gives an empty or directory-only stem.
        const auto [stem, extension] = SplitFileName(c.path);
        EXPECT_EQ(stem, c.stem) << c.path;
        EXPECT_EQ(extension, c.extension) << c.path;
    }
}

TEST(FileWriterHelper, ExtractTimeStampReadsTheNameFromItsEnd) {
    ScopedTimeZone zone("UTC0");
    // Parsing runs from the end of the name, so underscores inside the stem, as in my_app, and
    // doubled underscores do not disturb it. An unknown month name counts as January: 1578990605
    // is 14 Jan 2020 08:30:05 UTC. A name with no stamp gives -2209075200, which is 31 Dec 1899
    // 00:00 UTC.
    struct Case {
        const char* name;
        long long time;
    } cases[] = {
        {"/var/log/cs_Mon_Sep_14_08_30_05_2020.log", 1600072205},
        {"cs_Mon_Xyz_14_08_30_05_2020.log", 1578990605},
        {"cs_Thu_Jan__1_00_00_00_1970.log", 0},
        {"my_app_Mon_Sep_14_08_30_05_2020.log", 1600072205},
        {"cs_Mon_Sep_14__08_30___05_2020_.log", 1600072205},
        {"nounderscore.log", -2209075200},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractTimeStamp(c.name), c.time) << c.name;
    }
}

TEST(FileWriterHelper, ExtractTimeStampInvertsMakeNewFileNameInStandardTime) {
    ScopedTimeZone zone(kCentralEurope);
    // The 500 ns do not survive in the file name, so the round trip gives back the whole second. A
    // March second is used, when the zone is on standard time.
    const TimedMessage winter(INFO, At(1614672303, 500));
    EXPECT_EQ(ExtractTimeStamp(MakeNewFileName("/tmp/x_y.log", winter)), 1614672303);
}

}  // namespace
}  // namespace Korvel::Log
