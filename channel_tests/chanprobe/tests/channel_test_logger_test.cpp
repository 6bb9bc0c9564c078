/*
 * Checks ChannelTestLogger in three ways: how a quality word is turned into bit names, the exact
 * text of signal and command lines written to a captured ScriptedConsole, and output to files. The
 * console tests read back Output() as LogLine entries, each compared as a number and a text. The
 * handlers being logged come from real pools through AddSignalHandler and AddCommandHandler. The
 * file tests run in a separate temporary directory for each test, set up by the LogFile fixture.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "Console.h"
#include "chanprobe/ChannelTestLogger.h"
#include "chanprobe/CommandHandler.h"
#include "chanprobe/SignalHandler.h"
#include "cs/CommandPool.h"
#include "cs/ConfigCommand.h"
#include "cs/ConfigSignal.h"
#include "cs/Signal.h"
#include "cs/SignalPool.h"

namespace {

using Korvel::Log::ChannelTestLogger;

// Each case pairs a quality word, given as decimal text, with the names QualityNaming must return.
// Each set bit's name is followed by one blank, and zero gives VALIDITY_GOOD with no blank. 66 is
// 64 + 2, so its names join those of the cases 64 and 2. 8191 sets the thirteen lowest bits, and
// its two low bits together read as VALIDITY_QUESTIONABLE. 65536 and 8192 lie above those bits;
// their results, VALIDITY_GOOD and an empty string, are pinned as they come out.
TEST(ChannelTestLogger, QualityNamingNamesTheBitsInKeyOrder) {
    struct Case {
        const char* quality;
        const char* names;
    } cases[] = {
        {"0", "VALIDITY_GOOD"},
        {"1", "VALIDITY_RESERVED "},
        {"2", "VALIDITY_INVALID "},
        {"3", "VALIDITY_QUESTIONABLE "},
        {"66", "VALIDITY_INVALID DETAIL_FAILURE "},
        {"67", "VALIDITY_QUESTIONABLE DETAIL_FAILURE "},
        {"64", "DETAIL_FAILURE "},
        {"4096", "OPERATOR_BLOCKED "},
        {"65536", "VALIDITY_GOOD"},
        {"8192", ""},
        {"8191",
         "VALIDITY_QUESTIONABLE DETAIL_OVERFLOW DETAIL_OUT_OF_RANGE DETAIL_BAD_REFERENCE "
         "DETAIL_OSCILLATORY DETAIL_FAILURE DETAIL_OLD_DATA DETAIL_INCONSISTENT "
         "DETAIL_INACCURATE SOURCE_SUBSTITUTED TEST OPERATOR_BLOCKED "},
    };
    const ChannelTestLogger logger;
    for (const Case& c : cases) EXPECT_EQ(logger.QualityNaming(c.quality), c.names) << c.quality;
}

// A logger writing to the console, captured.
struct CapturedLogger {
    // Declared before the logger, so the captured console is built first and outlives the logger
    // that writes to it.
    ScriptedConsole console{""};
    ChannelTestLogger logger;
    // Console output is switched on at DEBUG before any line is put, so every test using this
    // helper captures from its first line.
    CapturedLogger() { logger.EnableOutputToConsole(Korvel::Log::DEBUG); }
    std::vector<LogLine> Lines() const { return LogLines(console.Output()); }
};

// Record 7 has five parameters, but only Zone and addr appear, in byte order: uppercase Z sorts
// before lowercase a. val, q and raw_q are left out. A fresh signal shows value 0, quality 66, raw
// quality 0 and the epoch time stamp. The bare record -2 prints an empty guid. Both lines carry 7
// as their first LogLine field.
TEST(ChannelTestLogger, SignalLineShowsRecordParametersAndStateAtInfo) {
    CapturedLogger captured;
    auto pool = Korvel::CS::CreateSignalPool();
    std::map<int, std::unique_ptr<Korvel::CS::SignalHandlerInterface>> handlers;
    Korvel::CS::Config::Signal record;
    record.id = 7;
    record.type = Korvel::System::INT32;
    record.guid = "g-7";
    record.params = Korvel::CS::Config::ParamsMap(
        {{"val", "1"}, {"q", "2"}, {"raw_q", "3"}, {"addr", "12"}, {"Zone", "A"}});
    Korvel::CS::AddSignalHandler(handlers, record,
                                 pool->CreateSignal(Korvel::System::INT32, 7, false));
    Korvel::CS::Config::Signal bare;
    bare.id = -2;
    bare.type = Korvel::System::BOOLEAN;
    Korvel::CS::AddSignalHandler(handlers, bare,
                                 pool->CreateSignal(Korvel::System::BOOLEAN, -2, false));

    captured.logger.PutSignalToLog(handlers.at(7).get(), "Rx ");
    captured.logger.PutSignalToLog(handlers.at(-2).get(), "Tx ");
    EXPECT_EQ(captured.Lines(),
              (std::vector<LogLine>{
                  {7,
                   "Rx  id = 7 guid = g-7 type = 3 Zone = A addr = 12 value = 0 quality = "
                   "VALIDITY_INVALID DETAIL_FAILURE  (66) raw quality = 0 source id = 0 "
                   "time stemp = 1970-01-01 00:00:00.000"},
                  {7,
                   "Tx  id = -2 guid =  type = 0 value = 0 quality = VALIDITY_INVALID "
                   "DETAIL_FAILURE  (66) raw quality = 0 source id = 0 time stemp = "
                   "1970-01-01 00:00:00.000"},
              }));
    // Drops the handlers while the pool that created their signals is still alive.
    handlers.clear();
}

// Unlike the signal line, the command line lists all four parameters in byte order, val, q and
// raw_q included, and its first LogLine field is 8.
TEST(ChannelTestLogger, CommandLineShowsEveryParameterAtDebug) {
    CapturedLogger captured;
    auto pool = Korvel::CS::CreateCommandPool();
    std::map<int, std::unique_ptr<Korvel::CS::CommandHandlerInterface>> handlers;
    Korvel::CS::Config::Command record;
    record.id = 3;
    record.type = Korvel::System::INT16;
    record.guid = "c";
    record.service = Korvel::CS::CommandService::OPERATE;
    record.params =
        Korvel::CS::Config::ParamsMap({{"val", "1"}, {"q", "2"}, {"raw_q", "3"}, {"addr", "12"}});
    Korvel::CS::AddCommandHandler(handlers, record,
                                  pool->CreateTxCommand(Korvel::System::INT16, 0, 1, nullptr));
    captured.logger.PutCommandToLog(handlers.at(3).get(), "Tx ");
    EXPECT_EQ(captured.Lines(),
              (std::vector<LogLine>{
                  {8, "Tx  id = 3 guid = c type = 2 addr = 12 q = 2 raw_q = 3 val = 1 value = 0"},
              }));
    handlers.clear();
}

// No EnableOutput call was made, so PutToLog has no writer and the captured console stays empty.
TEST(ChannelTestLogger, WithoutWritersNothingIsWritten) {
    ScriptedConsole console("");
    const ChannelTestLogger logger;
    logger.PutToLog("nowhere", Korvel::Log::DEBUG);
    EXPECT_EQ(console.Output(), "");
}

class LogFile : public testing::Test {
protected:
    // The directory name joins the process id and the test name, so separate test processes and
    // separate tests never share files.
    void SetUp() override {
        directory = std::filesystem::temp_directory_path() /
                    ("chanprobe_logger_" + std::to_string(::getpid()) + "_" +
                     testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(directory);
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    std::vector<std::string> ReadLines(const std::filesystem::path& path) const {
        std::ifstream file(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(file, line);) lines.push_back(line);
        return lines;
    }

    std::filesystem::path directory;
};

// The parent directory does not exist. EnableOutputToFile returns false and does not create it,
// and a later PutToLog still runs.
TEST_F(LogFile, AFileInAMissingDirectoryAddsNoWriter) {
    ChannelTestLogger logger;
    EXPECT_FALSE(
        logger.EnableOutputToFile((directory / "missing" / "x.log").string(), Korvel::Log::DEBUG));
    logger.PutToLog("still fine", Korvel::Log::DEBUG);
    EXPECT_FALSE(std::filesystem::exists(directory / "missing"));
}

// Four threads each put 200 lines of about 120 characters at the same time. The file must then
// hold exactly 800 lines, each matching the whole line shape, so a line torn or merged by
// interleaving fails either the count or the match.
TEST_F(LogFile, LinesOfThreadsLoggingAtOnceNeverInterleave) {
    const auto path = directory / "threads.log";
    {
        // The logger lives in an inner scope, so it is destroyed and stops writing before the file
        // is read back.
        ChannelTestLogger logger;
        ASSERT_TRUE(logger.EnableOutputToFile(path.string(), Korvel::Log::DEBUG));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&logger, t] {
                for (int i = 0; i < 200; ++i) {
                    logger.PutToLog("thread " + std::to_string(t) + " line " + std::to_string(i) +
                                        " " + std::string(100, 'x'),
                                    Korvel::Log::DEBUG);
                }
            });
        }
        for (std::thread& thread : threads) thread.join();
    }
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 800u);
    // The full shape of a line: a two-two-four digit date, a time with milliseconds, the level
    // letter D, then the message exactly as it was put.
    const std::regex shape(
        "[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} D thread [0-3] "
        "line [0-9]+ x{100}");
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, shape)) << line;
}

}  // namespace
