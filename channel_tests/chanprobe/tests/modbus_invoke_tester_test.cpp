/*
 * Tests for the Modbus menu loop, which reads words from a scripted console, prints its menu, and
 * runs the inv1, inv2, del and exit commands against a recording channel. Each test builds a
 * Session, runs the loop to exit or to the end of input, and then checks three things: the calls
 * the channel recorded, the prompts printed to the console, and the log lines parsed back out of
 * that same console output. A result placed in channel.results under an operation name before Run
 * decides whether that operation is logged as a success or as a failure.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Console.h"
#include "chanprobe/ModbusInvokeTester.h"

namespace {

using Korvel::CS::Channel;
using Korvel::Log::ChannelTestLogger;

// The exact menu text. It is printed once at start and again after every word the loop does not
// know, so tests compare whole prefixes of the output against it.
const std::string kMenu =
    "\n--------------------------------------------------------\n"
    " Modbus testing menu\n"
    "     inv1 - 08 (0x08) Diagnostics (Serial Line only)\n"
    "     inv2 - 17 (0x11) Report Server ID (Serial Line only)\n"
    "     del - delete signal\n"
    "     exit - quit application\n"
    "--------------------------------------------------------\n\n";

// Runs the Modbus menu on a scripted console against a recording channel.
struct Session {
    // The logger is switched to console output so that its lines land in the scripted console's
    // output, where Lines() parses them.
    explicit Session(const std::string& input) : console(input) {
        logger.EnableOutputToConsole(Korvel::Log::DEBUG);
    }
    void Run() { ModbusInvokeTester(logger).Process(&channel); }
    std::vector<LogLine> Lines() const { return LogLines(console.Output()); }

    // Members are constructed in declaration order, so the console exists before the logger and
    // channel are built and is destroyed after them.
    ScriptedConsole console;
    ChannelTestLogger logger;
    RecordingChannel channel;
};

TEST(ModbusInvokeTester, DiagnosticsWithNoRegistersIsForcedToOne) {
    // Slave 1, sub-function 0 and zero registers are given, and the count is raised to 1. The
    // single register value 4660, which is 0x1234, then becomes the two data bytes checked below.
    Session s("inv1\n1\n0\n0\n4660\nexit\n");
    s.Run();
    ASSERT_EQ(s.channel.invokes.size(), 1u);
    const auto& call = s.channel.invokes[0];
    EXPECT_EQ(call.name, "Diagnostics");
    EXPECT_EQ(call.slave, 1);
    EXPECT_EQ(call.function, 8);
    EXPECT_EQ(call.subFunction, 0);
    EXPECT_EQ(call.data, (std::vector<unsigned char>{0x12, 0x34}));
    const std::string log = "    level: 8    ";
    const std::string output = s.console.Output();
    // The output starts with the menu. The invoke prompts follow directly, with no newline between
    // the answers, because the answers come from input that is never echoed.
    EXPECT_EQ(output.substr(0, kMenu.size()), kMenu);
    const std::string dialogue =
        "Prepare invoke data - Diagnostics.\n"
        "Slave: Sub-function: Number of registers: Number of registers is forced to: 1\n"
        "Value of reg. #0: ";
    EXPECT_EQ(output.substr(kMenu.size(), dialogue.size()), dialogue);
    EXPECT_EQ(s.Lines(), (std::vector<LogLine>{
                             {8,
                              "Tx Invoke: \"Diagnostics\"  slave = 1 func = 8 sub-func = 0  "
                              "Data (hex): 12 34 "},
                             {8, "Send Invoke request \"Diagnostics\" - SUCCESS."},
                         }));
}

TEST(ModbusInvokeTester, RegisterValuesAreSentBigEndian) {
    // Words may be separated by spaces instead of newlines. Slave 300 is stored as 44, which is
    // 300 minus 256. Sub-function -1 is stored as 65535. The two register values, 4660 and -1,
    // give the bytes 12 34 and FF FF, high byte first.
    Session s("inv1 300 -1 2 4660 -1\nexit\n");
    // Any result other than success makes the send line report FAILED, while the invoke itself is
    // still recorded.
    s.channel.results["Invoke"] = Channel::UNSUPPORTED;
    s.Run();
    ASSERT_EQ(s.channel.invokes.size(), 1u);
    EXPECT_EQ(s.channel.invokes[0].slave, 44);
    EXPECT_EQ(s.channel.invokes[0].subFunction, 65535);
    EXPECT_EQ(s.channel.invokes[0].data, (std::vector<unsigned char>{0x12, 0x34, 0xFF, 0xFF}));
    EXPECT_EQ(s.Lines(), (std::vector<LogLine>{
                             {8,
                              "Tx Invoke: \"Diagnostics\"  slave = 44 func = 8 sub-func = "
                              "65535  Data (hex): 12 34 FF FF "},
                             {8, "Send Invoke request \"Diagnostics\" - FAILED."},
                         }));
}

TEST(ModbusInvokeTester, ReportServerIdHasNoSubFunctionAndNoData) {
    // Report Server ID asks only for the slave, so the only answer is 300, which is again stored
    // as 44. The Tx line has no sub-function or data part.
    Session s("inv2\n300\nexit\n");
    s.Run();
    ASSERT_EQ(s.channel.invokes.size(), 1u);
    EXPECT_EQ(s.channel.invokes[0].name, "Report Server ID");
    EXPECT_EQ(s.channel.invokes[0].function, 17);
    EXPECT_TRUE(s.channel.invokes[0].data.empty());
    EXPECT_EQ(s.Lines(), (std::vector<LogLine>{
                             {8, "Tx Invoke: \"Report Server ID\"  slave = 44 func = 17"},
                             {8, "Send Invoke request \"Report Server ID\" - SUCCESS."},
                         }));
    EXPECT_NE(s.console.Output().find("Prepare invoke data - Report Server ID.\nSlave: "),
              std::string::npos);
}

TEST(ModbusInvokeTester, DeleteLogsTheWordAsTypedAndTheResult) {
    // The second id, 0012x, is still deleted as 12, yet the log shows the word exactly as it was
    // typed. The channel's error result is printed by its name.
    Session s("del\n12\ndel\n0012x\nexit\n");
    s.channel.results["DeleteSignal"] = Channel::INCORRECT_SIGNAL;
    s.Run();
    EXPECT_EQ(s.channel.deleted, (std::vector<int>{12, 12}));
    EXPECT_EQ(s.Lines(), (std::vector<LogLine>{
                             {8, "Delete signal id = 12 Error: INCORRECT_SIGNAL"},
                             {8, "Delete signal id = 0012x Error: INCORRECT_SIGNAL"},
                         }));
    // The delete prompt follows the first menu directly and is followed by a blank line.
    EXPECT_NE(s.console.Output().find(kMenu + "Signal id = \n\n"), std::string::npos);
}

TEST(ModbusInvokeTester, DeleteAcceptedShowsSuccess) {
    // When the channel has no stored result, deletion is logged as SUCCESS.
    Session s("del 5 exit");
    s.Run();
    EXPECT_EQ(s.Lines(), (std::vector<LogLine>{{8, "Delete signal id = 5 SUCCESS"}}));
}

TEST(ModbusInvokeTester, OtherWordsRunNothingAndShowTheMenuAgain) {
    // Words are matched case-sensitively. INV1 and Exit each reprint the menu, giving three menus
    // in total, and only the lowercase exit ends the loop.
    Session s("INV1\nExit\nexit\n");
    s.Run();
    EXPECT_TRUE(s.channel.invokes.empty());
    EXPECT_EQ(s.console.Output(), kMenu + kMenu + kMenu);
    EXPECT_TRUE(s.Lines().empty());
}

TEST(ModbusInvokeTester, TextWhereANumberIsExpectedCancelsOnlyThatAction) {
    // There are three cancellations: the inv1 sub-function "abc", inv2 with slave "x", and del
    // with id "abc". After each one the loop goes on, and the final inv2 7 is the only invoke that
    // gets sent.
    Session s("inv1\n1\nabc rest of line\ninv2 x\ndel abc\ninv2 7\nexit\n");
    s.Run();
    ASSERT_EQ(s.channel.invokes.size(), 1u);
    EXPECT_EQ(s.channel.invokes[0].slave, 7);
    EXPECT_TRUE(s.channel.deleted.empty());
    const std::string output = s.console.Output();
    std::size_t notices = 0;
    for (std::size_t at = output.find("Wrong input, the command is cancelled\n");
         at != std::string::npos;
         at = output.find("Wrong input, the command is cancelled\n", at + 1)) {
        ++notices;
    }
    EXPECT_EQ(notices, 3u);
}

TEST(ModbusInvokeTester, TheEndOfInputLeavesTheMenu) {
    // Input that ends at any prompt, or before the first word, ends the loop without recording an
    // invoke and without hanging.
    const char* inputs[] = {"", "inv1\n1\n", "inv1 1 0 3 1 2", "del", "inv2"};
    for (const char* input : inputs) {
        Session s(input);
        s.Run();
        EXPECT_TRUE(s.channel.invokes.empty()) << input;
    }
}

}  // namespace
