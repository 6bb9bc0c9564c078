/*
 * Checks that LogFailureReporter prints one line for each run of consecutive messages that had a
 * failing writer. WriterFailed records an error during a message, and MessageDone closes the
 * message. Only the first error of a run is printed, so later writers and changed texts in the
 * same run stay silent, and a message with no failure ends the run.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chanprobe/LogFailureReporter.h"

namespace {

using Korvel::Log::LogFailureReporter;

TEST(LogFailureReporter, ReportsOnceForEachRunOfMessagesWhoseWritingFailed) {
    // Per message, the errors of its failing writers; an empty list is a message written whole.
    using Messages = std::vector<std::vector<std::string>>;
    struct Case {
        const char* name;
        Messages messages;
        std::string report;
    } cases[] = {
        {"no failure", {{}, {}}, ""},
        {"one run", {{"full"}, {"full"}, {"full"}}, "Log writer failed: full\n"},
        {"a good message ends the run",
         {{"full"}, {}, {"full"}, {"full"}},
         "Log writer failed: full\nLog writer failed: full\n"},
        {"the run starts late", {{}, {}, {"gone"}}, "Log writer failed: gone\n"},
        {"two writers failing", {{"first", "second"}, {"second"}}, "Log writer failed: first\n"},
        {"the text changes within a run", {{"full"}, {"broken"}}, "Log writer failed: full\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream out;
        LogFailureReporter reporter(out);
        // MessageDone is called for every message, failed or not, because a clean message is what
        // ends a run.
        for (const auto& errors : c.messages) {
            for (const std::string& error : errors) reporter.WriterFailed(error);
            reporter.MessageDone();
        }
        EXPECT_EQ(out.str(), c.report);
    }
}

}  // namespace
