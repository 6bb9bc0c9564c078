/*
 * Checks how CommandLineParser turns an argument list into a config path, console and file logging
 * switches, a log path, a log level and a reconnect flag. ParseWords builds a C-style argv from
 * the words and reads every getter back into a Parsed record, so each table case can be compared
 * field by field. The last test captures what a failed parse prints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "chanprobe/CommandLineParser.h"

namespace {

// One parse result, with its fields in the same order as the brace-initialized expectations in the
// case table.
struct Parsed {
    bool ok;
    std::string configPath;
    bool toConsole;
    bool toFile;
    std::string logPath;
    Korvel::Log::Level level;
    bool reconnect;
};

// words is taken by value, so the char pointers in argv point into this copy, which outlives both
// Parse and the getters. UseOutputToFile returns the switch and writes the log path into its
// argument.
Parsed ParseWords(std::vector<std::string> words) {
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    CommandLineParser parser;
    Parsed parsed{};
    parsed.ok = parser.Parse(static_cast<int>(argv.size()), argv.data());
    parsed.configPath = parser.GetConfigPath();
    parsed.toConsole = parser.UseOutputToConsole();
    parsed.toFile = parser.UseOutputToFile(parsed.logPath);
    parsed.level = parser.GetLogLevel();
    parsed.reconnect = parser.IsNeedReconnect();
    return parsed;
}

// The table expects these rules. The word right after the program name is the config path, even
// "-c". "-f" takes the next word as log path unless it is another option, otherwise
// "./cs_test.log" stays, and a later "-f" path replaces an earlier one. The level defaults to
// DEBUG, and the last of "Error", "Info" and "Debug" wins. Matching is case-sensitive, so "info"
// and unknown words such as "-C" or "other" are ignored.
TEST(CommandLineParser, ReadsTheOptionsOfTheTable) {
    using Korvel::Log::DEBUG;
    using Korvel::Log::ERROR;
    using Korvel::Log::INFO;
    struct Case {
        std::vector<std::string> words;
        Parsed expected;
    } cases[] = {
        {{"cp", "a.xml"}, {true, "a.xml", false, false, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "-c"}, {true, "a.xml", true, false, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "-f"}, {true, "a.xml", false, true, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "-f", "-c"}, {true, "a.xml", true, true, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "-f", "one.log", "-f", "two.log"},
         {true, "a.xml", false, true, "two.log", DEBUG, false}},
        {{"cp", "a.xml", "-f", "x.log", "-c"}, {true, "a.xml", true, true, "x.log", DEBUG, false}},
        {{"cp", "-c", "a.xml"}, {true, "-c", false, false, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "Error", "-r", "other"},
         {true, "a.xml", false, false, "./cs_test.log", ERROR, true}},
        {{"cp", "a.xml", "Info", "Debug"},
         {true, "a.xml", false, false, "./cs_test.log", DEBUG, false}},
        {{"cp", "a.xml", "Info"}, {true, "a.xml", false, false, "./cs_test.log", INFO, false}},
        {{"cp", "a.xml", "-C", "info"},
         {true, "a.xml", false, false, "./cs_test.log", DEBUG, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.words));
        const Parsed parsed = ParseWords(c.words);
        EXPECT_EQ(parsed.ok, c.expected.ok);
        EXPECT_EQ(parsed.configPath, c.expected.configPath);
        EXPECT_EQ(parsed.toConsole, c.expected.toConsole);
        EXPECT_EQ(parsed.toFile, c.expected.toFile);
        EXPECT_EQ(parsed.logPath, c.expected.logPath);
        EXPECT_EQ(parsed.level, c.expected.level);
        EXPECT_EQ(parsed.reconnect, c.expected.reconnect);
    }
}

TEST(CommandLineParser, WithoutConfigPathPrintsTheUsageAndFails) {
    ScriptedConsole console("");
    EXPECT_FALSE(ParseWords({"chanprobe"}).ok);
    const std::string rule(73, '=');
    EXPECT_EQ(console.Output(),
              rule +
                  "\n"
                  "Incorrect parameters list.\n"
                  "Use the follow command line format:\n"
                  "chanprobe config_path [-c] [-f log_path]\n"
                  "config_path - Path to the configuration file [required].\n"
                  "-c - Console logging mode [optional].\n"
                  "-f log_path - File logging mode [optional].\n"
                  "-r - Do reconnect by disconnect\n"
                  "log_path - Path to the log file (may be emplace after -f key) [optional].\n" +
                  rule + "\n");
}

}  // namespace
