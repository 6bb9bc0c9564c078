/*
 * Tests SysLogWriter through SysLogCalls, a set of open, write and close functions the writer
 * calls in place of the platform directly. Watching records every argument into a SysLogRecord, so
 * the tests can check the ident, the options, the facility and priority mappings, and closing on
 * destruction. The last test uses the platform calls with LOG_PERROR added and captures standard
 * error, to see that text reaches syslog unchanged.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <syslog.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "LogTestSupport.h"
#include "log/SysLogWriter.h"
#include "log/TimedMessage.h"

namespace Korvel::Log {
namespace {

using Testing::At;

// identPointer keeps the pointer itself so its identity can be compared, and ident keeps a copy of
// its text. A value of -1 shows that open has not been called yet.
struct SysLogRecord {
    const char* identPointer = nullptr;
    std::string ident;
    int option = -1;
    int facility = -1;
    std::vector<std::pair<int, std::string>> writes;
    int closes = 0;
};

SysLogCalls Watching(SysLogRecord& record) {
    return SysLogCalls{
        [&record](const char* ident, int option, int facility) {
            record.identPointer = ident;
            // The text is copied at call time, with a placeholder for null, since the pointer
            // alone cannot show later what it pointed to then.
            record.ident = ident != nullptr ? ident : "(null)";
            record.option = option;
            record.facility = facility;
        },
        [&record](int priority, const char* text) { record.writes.emplace_back(priority, text); },
        [&record] { ++record.closes; },
    };
}

// Facilities 0-7 map to LOCAL0-LOCAL7, 8 maps to USER, and others such as 12 or -1 map to 0. The
// constructor opens with LOG_PID | LOG_ODELAY, and the destructor closes once.
TEST(SysLogWriter, OpensWithPidDelayedAndTheFacilityOfTheTable) {
    struct Case {
        int facility;
        int expected;
    } cases[] = {{0, LOG_LOCAL0}, {1, LOG_LOCAL1}, {2, LOG_LOCAL2}, {3, LOG_LOCAL3},
                 {4, LOG_LOCAL4}, {5, LOG_LOCAL5}, {6, LOG_LOCAL6}, {7, LOG_LOCAL7},
                 {8, LOG_USER},   {12, 0},         {-1, 0}};
    for (const auto& c : cases) {
        SysLogRecord record;
        {
            SysLogWriter writer("bench", static_cast<Facility>(c.facility), Watching(record));
            EXPECT_EQ(record.ident, "bench");
            EXPECT_EQ(record.option, LOG_PID | LOG_ODELAY);
            EXPECT_EQ(record.facility, c.expected) << c.facility;
            EXPECT_EQ(record.closes, 0);
        }
        EXPECT_EQ(record.closes, 1);
    }
}

// Levels 1-8 map to priorities 0-7, and levels outside that range go to LOG_EMERG. The text holds
// printf directives, to show that it is written as given and not used as a format.
TEST(SysLogWriter, PriorityIsLevelMinusOneAndTextIsPassedUnchanged) {
    struct Case {
        int level;
        int priority;
    } cases[] = {{1, LOG_EMERG},   {2, LOG_ALERT},  {3, LOG_CRIT},  {4, LOG_ERR},
                 {5, LOG_WARNING}, {6, LOG_NOTICE}, {7, LOG_INFO},  {8, LOG_DEBUG},
                 {0, LOG_EMERG},   {9, LOG_EMERG},  {-3, LOG_EMERG}};
    SysLogRecord record;
    SysLogWriter writer("bench", USER, Watching(record));
    for (const auto& c : cases) {
        EXPECT_TRUE(writer.Apply(TimedMessage("100% %s %n", static_cast<Level>(c.level), At(0))));
        ASSERT_FALSE(record.writes.empty());
        EXPECT_EQ(record.writes.back().first, c.priority) << c.level;
        EXPECT_EQ(record.writes.back().second, "100% %s %n");
    }
    EXPECT_EQ(writer.GetLastError(), "");
}

// Overwriting the caller's buffer after construction must not change the ident. The pointer given
// to open differs from the buffer and still reads "channel".
TEST(SysLogWriter, KeepsItsOwnCopyOfTheIdent) {
    SysLogRecord record;
    char ident[] = "channel";
    SysLogWriter writer(ident, LOCAL3, Watching(record));
    std::strcpy(ident, "garbage");
    ASSERT_NE(record.identPointer, nullptr);
    EXPECT_NE(static_cast<const void*>(record.identPointer), static_cast<const void*>(ident));
    EXPECT_STREQ(record.identPointer, "channel");
}

TEST(SysLogWriter, NullIdentIsPassedOnAsNull) {
    SysLogRecord record;
    SysLogWriter writer(nullptr, LOCAL0, Watching(record));
    EXPECT_EQ(record.identPointer, nullptr);
}

// Points standard error at a file while it lives.
class StandardErrorCapture {
public:
    // Saves the current descriptor 2 with dup, then points descriptor 2 at the temporary file. The
    // file's own descriptor is closed, since descriptor 2 now refers to the file.
    StandardErrorCapture() : saved(::dup(STDERR_FILENO)) {
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    ~StandardErrorCapture() { Restore(); }
    // Restores standard error and returns what was written to it meanwhile.
    std::string Take() {
        Restore();
        return Testing::ReadFile(path);
    }

private:
    // Setting saved to -1 after restoring means Take followed by the destructor restores only
    // once.
    void Restore() {
        if (saved >= 0) {
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
            saved = -1;
        }
    }

    Testing::TempDir dir;
    std::string path = dir / "stderr";
    int saved;
};

TEST(SysLogWriter, PlatformCallsTakeFormatCharactersAsText) {
    // LOG_PERROR makes the platform echo each line on standard error, daemon or not.
    SysLogCalls calls = PlatformSysLogCalls();
    // Wraps the platform open to add LOG_PERROR while keeping the options the writer passes.
    calls.open = [open = calls.open](const char* ident, int option, int facility) {
        open(ident, option | LOG_PERROR, facility);
    };
    StandardErrorCapture capture;
    {
        SysLogWriter writer("korvel_log_test", LOCAL7, calls);
        writer.Apply(TimedMessage("100% %n%n%s%s", DEBUG, At(0)));
    }
    // The echo must hold the ident and the text with its percent signs intact, showing that %n and
    // %s were not read as directives.
    const std::string echoed = capture.Take();
    EXPECT_NE(echoed.find("korvel_log_test"), std::string::npos) << echoed;
    EXPECT_NE(echoed.find(": 100% %n%n%s%s\n"), std::string::npos) << echoed;
}

}  // namespace
}  // namespace Korvel::Log
