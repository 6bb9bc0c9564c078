// End-to-end: the chanprobe binary with the loopback plug-in, driven through its standard input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "ChanprobeProcess.h"
#include "E2eSupport.h"

namespace {

using std::chrono::seconds;

// The last three log lines of an orderly stop. The first has no <time> placeholder because
// EndsWith matches from inside that line, after its masked time stamp.
const std::string kStopLines =
    "D chanprobe is stopping...\n<time> D Connection lost\n<time> D chanprobe stopped "
    "successfully.\n";

// What the loopback plug-in's DeleteChannel writes to standard error under ReportDeletion.
const std::string kDeleted = "Loopback channel deleted\n";

// An end longer than the text is rejected first, so compare is never given a start position that
// wrapped below zero.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Steps one character past each hit, so overlapping occurrences are counted too. The tests use
// this to prove that a line appears exactly once.
std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// An exit code of -1 reaches the parent as 255, the low eight bits of the status. The usage text
// is framed by two rules of 73 equals signs and must match byte for byte.
TEST_F(ChanprobeTest, WithoutArgumentsPrintsTheUsageAndExitsWithMinusOne) {
    const RunResult run = RunChanprobe({}, "", workDir);
    EXPECT_EQ(run.exitCode, 255);
    const std::string rule(73, '=');
    EXPECT_EQ(run.output,
              rule +
                  "\nIncorrect parameters list.\nUse the follow command line format:\n"
                  "chanprobe config_path [-c] [-f log_path]\n"
                  "config_path - Path to the configuration file [required].\n"
                  "-c - Console logging mode [optional].\n"
                  "-f log_path - File logging mode [optional].\n"
                  "-r - Do reconnect by disconnect\n"
                  "log_path - Path to the log file (may be emplace after -f key) [optional].\n" +
                  rule + "\n");
}

// Two channels are refused after parsing. The output must be the three fixed start-up lines, then
// one line ending in the refusal with its source location, and nothing more; the count of four
// newlines confirms that.
TEST_F(ChanprobeTest, TwoChannelsEndStartUpWithTheirOwnMessage) {
    LoopbackConfig config;
    config.channels = 2;
    const std::string file = WriteFile("two.xml", config.ToXml());
    const RunResult run = RunChanprobe({file, "-c"}, "exit\n", workDir);
    EXPECT_EQ(run.exitCode, 255);
    const std::string masked = MaskTimes(run.output);
    const std::string head =
        "<time>    level: 8    chanprobe is launching...\n"
        "<time>    level: 8    Configuration file used: two.xml\n"
        "<time>    level: 8    Configuration has successfully parsed\n"
        "<time>    level: 8    ";
    EXPECT_EQ(masked.substr(0, head.size()), head);
    const std::regex last(
        ".*AppEntities\\.cpp: in CreateAppEntities\\(\\):[0-9]+: "
        "Protocol channel must be alone in the configuration\\.\n");
    EXPECT_TRUE(std::regex_match(masked.substr(head.size()), last)) << masked;
    EXPECT_EQ(Count(masked, "\n"), 4u);
}

// Each case breaks start-up at a different point, from loading the library to building signals and
// commands. Every case must end with -1 on a last line ending as given, before any connection
// attempt and before the main menu.
TEST_F(ChanprobeTest, StartUpErrorsEndInOrderWithMinusOne) {
    struct Case {
        const char* name;
        std::string xml;
        std::string lastLine;  // how the last console line ends
    };
    std::vector<Case> cases;
    {
        LoopbackConfig config;
        // This file name does not exist in the test data directory, so loading fails with "not
        // found".
        config.library = "%CHANPROBE_TEST_DATA%/no_such_library.so";
        cases.push_back({"missing library", config.ToXml(), "no_such_library.so not found"});
    }
    { cases.push_back({"not a library", "", "not_a_library.xml: invalid ELF header"}); }
    {
        LoopbackConfig config;
        config.library = "%CHANPROBE_TEST_LIB_DIR%/libchanprobe_no_export_plugin.so";
        cases.push_back({"missing export", config.ToXml(), "undefined symbol: CreateChannel"});
    }
    {
        LoopbackConfig config;
        config.settings = "<CreateError>42</CreateError>";
        cases.push_back({"no channel created", config.ToXml(),
                         ": The protocol library has not created the channel, error code: 42"});
    }
    {
        LoopbackConfig config;
        // A delay that is not a number makes the plug-in refuse to create the channel, reported
        // with error code 1. The deletion report setting below fails the same way.
        config.settings = "<ConnectDelayMs>soon</ConnectDelayMs>";
        cases.push_back({"bad plug-in setting", config.ToXml(),
                         ": The protocol library has not created the channel, error code: 1"});
    }
    {
        LoopbackConfig config;
        config.settings = "<ReportDeletion>yes</ReportDeletion>";
        cases.push_back({"bad deletion report setting", config.ToXml(),
                         ": The protocol library has not created the channel, error code: 1"});
    }
    {
        LoopbackConfig config;
        // Two signal types the application cannot use. CODED_ENUM on receive ends with the
        // undefined type message. INT128 on transmit ends with the null signal message.
        config.signals += "<Sig id=\"3\" type=\"CODED_ENUM\">Coded</Sig>";
        config.rx += "<Sig ref_id=\"3\"/>";
        cases.push_back({"coded enumeration", config.ToXml(), ": Undefined signal type"});
    }
    {
        LoopbackConfig config;
        config.signals += "<Sig id=\"3\" type=\"INT128\">Wide</Sig>";
        config.tx += "<Sig ref_id=\"3\"/>";
        cases.push_back({"128-bit integer", config.ToXml(), ": GOT NULL SIGNAL"});
    }
    {
        LoopbackConfig config;
        // A received command whose id has no transmitted command ends with the map::at message.
        config.commands += "<Cmd id=\"2\" type=\"BOOLEAN\">Other</Cmd>";
        config.rx += "<Cmd ref_id=\"2\"/>";
        cases.push_back({"receive command without transmit command", config.ToXml(), "map::at"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty xml marks the case that uses a file from the test data instead of one written
        // here.
        const std::string file = c.xml.empty()
                                     ? std::string(CHANPROBE_TEST_DATA) + "/not_a_library.xml"
                                     : WriteFile("startup.xml", c.xml);
        const RunResult run = RunChanprobe({file, "-c"}, "exit\n", workDir);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_TRUE(EndsWith(run.output, c.lastLine + "\n")) << run.output;
        // None of these failures gets as far as the menu or the connection attempt.
        EXPECT_EQ(run.output.find("Main menu"), std::string::npos);
        EXPECT_EQ(run.output.find("Let's try to connect"), std::string::npos);
    }
}

// Whatever the plug-in throws ends the run in order: the objects built are taken apart (the
// channel handed back), one line names the cause, and the exit code is -1.
TEST_F(ChanprobeTest, AnExceptionOfNoStandardTypeFromThePluginEndsTheRunInOrder) {
    // The single line that must close the output, whichever operation threw.
    const std::string unknown = "The protocol library threw an unknown exception\n";
    struct Case {
        const char* operation;
        const char* input;
        bool menu;     // whether the menu was reached before the throw
        bool created;  // whether there was a channel to hand back
    } cases[] = {
        {"CreateChannel", "exit\n", false, false},
        {"AssignConsumer", "exit\n", false, true},
        {"GetQualityConverter", "exit\n", false, true},
        {"AddRxSignal", "exit\n", false, true},
        {"Connect", "exit\n", false, true},
        {"GeneralInterrogation", "gi\nexit\n", true, true},
        {"Disconnect", "exit\n", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        LoopbackConfig config;
        // Throw names the plug-in operation that throws. ReportDeletion makes the plug-in write
        // kDeleted to standard error on deletion, so counting that line shows whether the channel
        // was handed back.
        config.settings =
            std::string("<Throw>") + c.operation + "</Throw><ReportDeletion>1</ReportDeletion>";
        const RunResult run =
            RunChanprobe({WriteFile("throw.xml", config.ToXml()), "-c"}, c.input, workDir);
        EXPECT_EQ(run.exitCode, 255);
        EXPECT_TRUE(EndsWith(run.output, unknown)) << run.output;
        EXPECT_EQ(Count(run.output, unknown), 1u);
        // The menu appears exactly for the operations reached after start-up: GeneralInterrogation
        // through the gi input, and Disconnect on exit.
        EXPECT_EQ(run.output.find(" Main menu") != std::string::npos, c.menu) << run.output;
        EXPECT_EQ(run.output.find("chanprobe stopped successfully."), std::string::npos);
        // One deletion when a channel was created; none when CreateChannel itself threw.
        EXPECT_EQ(Count(run.errors, kDeleted), c.created ? 1u : 0u) << run.errors;
    }
}

// The throw from DeleteChannel comes at the very end. The run still exits with 0 and its success
// line, and the deletion was attempted once.
TEST_F(ChanprobeTest, AnExceptionFromTheChannelsDeletionDoesNotSpoilAnOrderlyEnd) {
    LoopbackConfig config;
    config.settings = "<Throw>DeleteChannel</Throw><ReportDeletion>1</ReportDeletion>";
    const RunResult run =
        RunChanprobe({WriteFile("throw.xml", config.ToXml()), "-c"}, "exit\n", workDir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(EndsWith(run.output, "chanprobe stopped successfully.\n")) << run.output;
    EXPECT_EQ(Count(run.errors, kDeleted), 1u) << run.errors;
}

// The configuration finds a bare library name in the working directory; that same file must be
// loaded, not one of that name on the dynamic linker's search path.
TEST_F(ChanprobeTest, ALibraryNameWithoutADirectoryLoadsTheFileInTheWorkingDirectory) {
    // The decoy of the same name lacks the CreateChannel export. With the decoys on
    // LD_LIBRARY_PATH, loading by search path would end start-up with an undefined symbol. Exit
    // code 0 and the availability line therefore prove that the file in the working directory was
    // loaded.
    const std::filesystem::path decoys = workDir / "decoys";
    std::filesystem::create_directories(decoys);
    std::filesystem::copy_file(
        std::filesystem::path(CHANPROBE_TEST_LIB_DIR) / "libchanprobe_no_export_plugin.so",
        decoys / "libprobe.so");
    std::filesystem::copy_file(
        std::filesystem::path(CHANPROBE_PLUGIN_DIR) / "libloopback_plugin.so",
        workDir / "libprobe.so");
    LoopbackConfig config;
    config.library = "libprobe.so";
    const RunResult run = RunChanprobe({WriteFile("bare.xml", config.ToXml()), "-c"}, "exit\n",
                                       workDir, {{"LD_LIBRARY_PATH", decoys.string()}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Protocol library interface is available"), std::string::npos);
    EXPECT_NE(run.output.find("chanprobe stopped successfully."), std::string::npos);
}

// Without -c or -f there is no log writer, so even a start-up failure with -1 leaves standard
// output and standard error empty.
TEST_F(ChanprobeTest, AStartUpErrorWithoutLoggingShowsNothing) {
    LoopbackConfig config;
    config.channels = 2;
    const RunResult run = RunChanprobe({WriteFile("two.xml", config.ToXml())}, "", workDir);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "");
}

// A FIFO would block start-up in open and a device would be read until memory runs out: both are
// refused at once as an unavailable file.
TEST_F(ChanprobeTest, AConfigurationPathThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO that has no writer; /dev/zero serves as the device case.
    const std::string fifo = (workDir / "channels.fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        ChanprobeProcess process({path, "-c"}, workDir);
        // Input is closed at once, so a run that reached the menu would stop on the end of input.
        // The 20-second wait bounds any hang in open or read.
        process.CloseInput();
        ASSERT_TRUE(process.WaitForExit(seconds(20)));
        EXPECT_EQ(process.ExitCode(), 255);
        EXPECT_TRUE(EndsWith(process.Output(), "File " + path + " is missing or unavailable\n"))
            << process.Output();
    }
}

// -c stands where the configuration path is expected and the real path follows it. The run ends
// with -1 and prints nothing.
TEST_F(ChanprobeTest, AConfigPathAfterTheOptionIsNotRead) {
    const RunResult run = RunChanprobe({"-c", CopyExample("loopback.xml")}, "", workDir);
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output, "");
}

// Sends, echoes, commands, interrogation, requests, added and deleted signals and reports.
const char kLoopbackSession[] =
    "send\n12\n-7\n0\nn\n11 1 0\ny\n"
    "send\n99\n"
    "sendc\n2\n55\n\n\ny\n"
    "gi\n"
    "req\n1\nreq\n11\nreq\n77\n"
    "addr\n30\ng-30\n3\naddr\n30\nn\n"
    "addt\n31\ng-31\n3\necho\n30\nx\ny\nzone\nA\nN\n"
    "send\n31\n12\n0\ny\n"
    "get\n"
    "addr\n32\ng\n5\np\nv\nn\n"
    "dels\n30\ndels\n999\n"
    "delr\n1\ndelr\n1\n"
    "subs\ninv\nSend\n"
    "exit\n";

// Console and file logging are both on. The masked console output and the log file are each
// compared with a stored golden file, and nothing may reach standard error.
TEST_F(ChanprobeTest, LoopbackSessionShowsEveryCommandAndItsResult) {
    const std::string config = CopyExample("loopback.xml");
    const RunResult run =
        RunChanprobe({config, "-c", "-f", "session.log"}, kLoopbackSession, workDir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "");
    ExpectGolden("loopback_session.out", MaskTimes(run.output));
    ExpectGolden("loopback_session.log", ReadLogFile(workDir / "session.log"));
}

// The first exit leaves the inv menu, so the send that follows runs from the main menu, and the
// second exit ends the run.
const char kModbusSession[] =
    "inv\n"
    "inv1\n1\n0\n0\n4660\n"
    "inv1\n2\n-256\n2\n4660\n-1\n"
    "inv2\n300\n"
    "inv2\n13\n"
    "inv1\n13\n1\n1\n1\n"
    "del\n3\ndel\n3\n"
    "INV1\n"
    "exit\n"
    "send\n2\n9\n0\ny\n"
    "exit\n";

// Only file logging is on, yet standard output is still compared with its golden file after
// masking times.
TEST_F(ChanprobeTest, ModbusSessionShowsRequestsResponsesAndExceptions) {
    const std::string config = CopyExample("modbus.xml");
    const RunResult run = RunChanprobe({config, "-f", "modbus.log"}, kModbusSession, workDir);
    EXPECT_EQ(run.exitCode, 0);
    ExpectGolden("modbus_session.out", MaskTimes(run.output));
    ExpectGolden("modbus_session.log", ReadLogFile(workDir / "modbus.log"));
}

// The Result settings give each listed plug-in operation a fixed result code, and the first report
// carries a Refuse setting, so the operations of the session below fail. Only the log is compared
// with its golden file.
TEST_F(ChanprobeTest, RefusedOperationsShowTheirFailureTexts) {
    LoopbackConfig config;
    config.protocol = "LOOPBACK_MODBUS";
    config.settings =
        "<Result><SendSignals>3</SendSignals><GeneralInterrogation>5</GeneralInterrogation>"
        "<RequestSignal>4</RequestSignal><SendCommands>4</SendCommands><Invoke>1</Invoke>"
        "<AddRxSignal>2</AddRxSignal><AddTxSignal>9</AddTxSignal><DeleteSignal>3</DeleteSignal>"
        "<DeleteReport>3</DeleteReport><AddRxCommand>2</AddRxCommand>"
        "<AddSignalToReport>2</AddSignalToReport></Result>"
        "<QualityConverter>none</QualityConverter>";
    config.signals += "<Sig id=\"3\" type=\"BOOLEAN\">Member</Sig>";
    config.reports =
        "<Report name=\"Refused\"><Settings><Refuse>1</Refuse></Settings>"
        "<Rx><Sig ref_id=\"1\"/></Rx></Report>"
        "<Report name=\"Accepted\"><Settings><Period>5</Period></Settings>"
        "<Tx><Sig ref_id=\"3\"/></Tx></Report>";
    const std::string file = WriteFile("refusing.xml", config.ToXml());
    // The first exit leaves the inv menu; the second ends the run.
    const RunResult run = RunChanprobe({file, "-f", "refusing.log"},
                                       "send\n2\n5\n0\ny\ngi\nreq\n1\nsendc\n1\n5\n\n\nY\n"
                                       "inv\ninv2\n1\nexit\n"
                                       "addr\n40\ng\n3\nk\nv\nn\naddt\n41\ng\n3\nk\nv\nn\n"
                                       "dels\n1\ndelr\n2\nget\nexit\n",
                                       workDir);
    EXPECT_EQ(run.exitCode, 0);
    ExpectGolden("refusing_session.log", ReadLogFile(workDir / "refusing.log"));
}

// Input that ends at any prompt, or brings text where a number is expected, never hangs or
// crashes: the command is cancelled, and the end of input shuts down as "exit" does.
TEST_F(ChanprobeTest, TheEndOfInputAtEveryPromptShutsDownInOrder) {
    const std::string config = CopyExample("modbus.xml");
    // Each input stops before any command or part-way through a command's prompts, with no final
    // newline. The addt input puts all its answers on one line.
    const char* inputs[] = {
        "",
        "send",
        "send\n2",
        "send\n2\n5",
        "send\n2\n5\n0",
        "send\n2\n5\n0\nn",
        "sendc",
        "sendc\n1",
        "sendc\n1\n1",
        "sendc\n1\n1\n3",
        "sendc\n1\n1\n3\n1",
        "req",
        "dels",
        "delr",
        "addr",
        "addr\n7",
        "addr\n7\ng",
        "addr\n7\ng\n3",
        "addr\n7\ng\n3\nname",
        "addr\n7\ng\n3\nname\nvalue",
        "addt 8 g 3 name value x",
        "inv",
        "inv\ninv1",
        "inv\ninv1\n1",
        "inv\ninv1\n1\n2",
        "inv\ninv1\n1\n2\n3\n4",
        "inv\ninv2",
        "inv\ndel",
        "gi\nget\nsubs",
    };
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        // Exit code 0 and the stop lines at the end of the log show that the end of input took the
        // same path as exit. A single stopping line shows that this path was taken once.
        const RunResult run = RunChanprobe({config, "-f", "end.log"}, input, workDir);
        EXPECT_EQ(run.exitCode, 0);
        const std::string log = ReadLogFile(workDir / "end.log");
        EXPECT_TRUE(EndsWith(log, kStopLines)) << log;
        EXPECT_EQ(Count(log, "chanprobe is stopping..."), 1u);
        // Removed so that the next case's log holds only its own run.
        std::filesystem::remove(workDir / "end.log");
    }
}

// Each case gives text or an out-of-range entry where a number is expected, then gi and exit. The
// cancellation notice must appear once per bad entry, four times in the inv case. General
// interrogation must still succeed afterwards, and the log must hold no sent signal and no
// invocation.
TEST_F(ChanprobeTest, TextWhereANumberIsExpectedCancelsOnlyThatCommand) {
    const std::string config = CopyExample("modbus.xml");
    struct Case {
        const char* input;
        int notices;
    } cases[] = {
        {"send\nx\n", 1},       {"send\n2\nfive\n", 1},
        {"send\n2\n5\nq\n", 1}, {"send\n2\n5\n99999\n", 1},
        {"sendc\nx\n", 1},      {"sendc\n1\n1\nx\n", 1},
        {"req\nx\n", 1},        {"dels\nx\n", 1},
        {"delr\nx\n", 1},       {"addr\nx\n", 1},
        {"addr\n7\ng\nx\n", 1}, {"inv\ninv1\nx\ninv1\n1\nx\ninv2\nx\ndel\nx\nexit\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const RunResult run =
            RunChanprobe({config, "-f", "bad.log"}, std::string(c.input) + "gi\nexit\n", workDir);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(Count(run.output, "Wrong input, the command is cancelled\n"),
                  static_cast<std::size_t>(c.notices));
        const std::string log = ReadLogFile(workDir / "bad.log");
        EXPECT_NE(log.find("General Interrogation success"), std::string::npos) << log;
        EXPECT_EQ(log.find("Send signal"), std::string::npos) << log;
        EXPECT_EQ(log.find("Tx Invoke"), std::string::npos) << log;
        EXPECT_TRUE(EndsWith(log, kStopLines)) << log;
        std::filesystem::remove(workDir / "bad.log");
    }
}

// The log file's directory does not exist. The failure is reported once on standard error with the
// path as given, and the run goes on with console logging to an orderly end.
TEST_F(ChanprobeTest, ALogFileThatCannotBeOpenedIsReportedAndTheRunGoesOn) {
    const std::string config = CopyExample("loopback.xml");
    const RunResult run = RunChanprobe({config, "-f", "missing/dir.log", "-c"}, "exit\n", workDir);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.errors, "Cannot open the log file missing/dir.log\n");
    EXPECT_NE(run.output.find("chanprobe stopped successfully."), std::string::npos);
}

TEST_F(ChanprobeTest, ALogFileThatCannotBeWrittenIsReportedOnceAndTheRunGoesOn) {
    const std::string config = CopyExample("loopback.xml");
    // /dev/full opens, but every write to it fails with "No space left on device", so the writer
    // fails during the run. The checks below require a single line on standard error carrying the
    // writer's prefix and that reason.
    const RunResult run =
        RunChanprobe({config, "-f", "/dev/full", "-c"}, "gi\nget\nexit\n", workDir);
    EXPECT_EQ(run.exitCode, 0);
    // One notice for the whole run of lost lines, with the writer's own reason.
    EXPECT_EQ(run.errors.rfind("Log writer failed: ", 0), 0u) << run.errors;
    EXPECT_NE(run.errors.find("No space left on device"), std::string::npos) << run.errors;
    EXPECT_EQ(Count(run.errors, "\n"), 1u) << run.errors;
    EXPECT_TRUE(EndsWith(run.errors, "\n")) << run.errors;
    EXPECT_NE(run.output.find("General Interrogation success"), std::string::npos);
    EXPECT_NE(run.output.find("chanprobe stopped successfully."), std::string::npos);
}

TEST_F(ChanprobeTest, FileLoggingWithoutANameWritesTheDefaultLogFile) {
    const std::string config = CopyExample("loopback.xml");
    // -f followed directly by another option takes no file name, so the log goes to cs_test.log in
    // the working directory.
    const RunResult run = RunChanprobe({config, "-f", "-c"}, "exit\n", workDir);
    EXPECT_EQ(run.exitCode, 0);
    const std::string log = ReadLogFile(workDir / "cs_test.log");
    EXPECT_NE(log.find("<time> D chanprobe is launching...\n"), std::string::npos) << log;
    EXPECT_TRUE(EndsWith(log, kStopLines)) << log;
}

TEST_F(ChanprobeTest, ADelayedConnectionShowsTheMenuOnceConnected) {
    LoopbackConfig config;
    // The plug-in connects 300 ms after Connect. The connection attempt, its success and the main
    // menu must appear in that order.
    config.settings = "<Connect>delayed</Connect><ConnectDelayMs>300</ConnectDelayMs>";
    const RunResult run =
        RunChanprobe({WriteFile("delayed.xml", config.ToXml()), "-c"}, "exit\n", workDir);
    EXPECT_EQ(run.exitCode, 0);
    const std::string masked = MaskTimes(run.output);
    const auto connected = masked.find("Connection established");
    ASSERT_NE(connected, std::string::npos) << masked;
    EXPECT_LT(masked.find("Let's try to connect..."), connected);
    EXPECT_LT(connected, masked.find(" Main menu"));
}

// The connection may be gone again before start-up looks: having come once is enough.
TEST_F(ChanprobeTest, ALostConnectionIsLoggedAndTheMenuGoesOn) {
    // The connection drops at once after connecting, 10 ms after, and 20 ms after a connection
    // that was itself delayed by 20 ms.
    const char* settings[] = {
        "<DropAfterMs>0</DropAfterMs>",
        "<DropAfterMs>10</DropAfterMs>",
        "<Connect>delayed</Connect><ConnectDelayMs>20</ConnectDelayMs><DropAfterMs>20</"
        "DropAfterMs>",
    };
    for (const char* setting : settings) {
        SCOPED_TRACE(setting);
        LoopbackConfig config;
        config.settings = setting;
        ChanprobeProcess process({WriteFile("drop.xml", config.ToXml()), "-c"}, workDir);
        // Both lines are awaited before any input, so gi is sent only once the menu is shown after
        // the loss.
        ASSERT_TRUE(process.WaitForOutput("Connection lost", seconds(30))) << process.Output();
        ASSERT_TRUE(process.WaitForOutput(" Main menu", seconds(30))) << process.Output();
        process.Write("gi\nexit\n");
        process.CloseInput();
        ASSERT_TRUE(process.WaitForExit(seconds(30)));
        EXPECT_EQ(process.ExitCode(), 0);
        const std::string& output = process.Output();
        EXPECT_LT(output.find("Connection established"), output.find("Connection lost"));
        EXPECT_NE(output.find("General Interrogation success"), std::string::npos);
    }
}

TEST_F(ChanprobeTest, AWithheldConnectionKeepsWaitingWithoutTheMenu) {
    LoopbackConfig config;
    // The plug-in never connects. Exit is written at once, yet no menu appears within two seconds,
    // so the process is killed instead of awaited.
    config.settings = "<Connect>never</Connect>";
    ChanprobeProcess process({WriteFile("never.xml", config.ToXml()), "-c"}, workDir);
    process.Write("exit\n");
    ASSERT_TRUE(process.WaitForOutput("Let's try to connect...", seconds(30)));
    EXPECT_FALSE(process.WaitForOutput("Main menu", seconds(2)));
    process.Kill();
}

}  // namespace
