/*
 * Tests CreateChannelsProvider end to end. Fixture tests read the unedited sample channels file
 * and query it through ChannelsProvider. Other tests write edited copies of the sample into a
 * TempDir, then check what they read or how they fail. Fail resets the process-wide
 * ExceptionCodeStorage code to the sentinel untouched before each read, so a failure shows whether
 * that parse stored a code. The closing table maps each edit to the exception type, the end of its
 * message and the stored code.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TestFiles.h"
#include "service_config/ChannelsProvider.h"
#include "service_config/ExceptionCodeStorage.h"
#include "system/Exception.h"

namespace Korvel::Config {
namespace {

using Testing::EditSample;
using Testing::EndsWith;
using Testing::SampleChannels;
using Testing::SampleChannelsPath;
using Testing::TempDir;

using Attributes = std::map<std::string, std::string>;

// Stands for "no code stored by this parse".
constexpr int untouched = -7;

// Which exception a failed read raised: System::Exception for configuration errors, or one of the
// two standard errors that the table expects from number conversions such as stoul.
enum class Raised { Configuration, OutOfRange, InvalidArgument };

// Everything a failed read reveals: the exception kind, its message, and the global code as it
// stood right after the throw.
struct Outcome {
    Raised kind;
    std::string what;
    int code;
};

// Reads `content` as a channels file and reports how it failed.
Outcome Fail(const TempDir& dir, const std::string& content) {
    // The code is shared by the whole process and survives earlier tests, so it is set to the
    // sentinel first; any other value afterwards was stored by this parse.
    ExceptionCodeStorage::Instance().code = untouched;
    // Every call writes to the same file name in dir, so one TempDir can serve a whole case table.
    const std::string path = dir.Write("channels.xml", content);
    try {
        // The returned provider is discarded; only whether and how construction throws matters
        // here.
        CreateChannelsProvider(path);
    } catch (const System::Exception& e) {
        return {Raised::Configuration, e.what(), ExceptionCodeStorage::Instance().code};
    } catch (const std::out_of_range& e) {
        return {Raised::OutOfRange, e.what(), ExceptionCodeStorage::Instance().code};
    } catch (const std::invalid_argument& e) {
        return {Raised::InvalidArgument, e.what(), ExceptionCodeStorage::Instance().code};
    }
    // Reaching this point means the read succeeded. The test is marked failed, and a
    // value-initialized Outcome (kind Configuration, empty text, code 0) is returned so that the
    // caller's checks can still run.
    ADD_FAILURE() << "no error for:\n" << content;
    return {};
}

// Each test gets a fresh provider read from the unedited sample, and the expectations below
// describe that sample's content.
class ChannelsProviderSample : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before the read so that the first test can show a successful read stores
        // no code.
        ExceptionCodeStorage::Instance().code = untouched;
        provider = CreateChannelsProvider(SampleChannelsPath());
    }
    std::unique_ptr<ChannelsProvider> provider;
};

// Attributes is a std::map, so the expected pairs are listed in key order, not document order, and
// a nested Slave block flattens to dotted keys.
TEST_F(ChannelsProviderSample, ReadsTheChannelsWithLibraryDefaultsUnderTheirOwnSettings) {
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, untouched);
    const auto channels = provider->GetChannels();
    // The sample defines two channels, 10 of type MB and 20 of type KESTRON, in that order.
    ASSERT_EQ(channels.size(), 2U);
    EXPECT_EQ(channels[0].id, 10U);
    EXPECT_EQ(channels[0].type, "MB");
    EXPECT_EQ(channels[0].name, "Feeder A");
    EXPECT_EQ(channels[0].guid, "33333333-0000-0000-0000-000000000010");
    // Defaults of the first library serving MB; the channel's own Port wins over 502; the
    // quality conversion and the nested slave block join the same map.
    EXPECT_EQ(channels[0].settings, (Attributes{{"1", "2"},
                                                {"Client", "0"},
                                                {"Ip", "192.168.0.10"},
                                                {"Port", "503"},
                                                {"Slave.1.Mode", "2"},
                                                {"Slave.1.Timeout", "200"},
                                                {"Timeout", "100"}}));
    EXPECT_EQ(channels[1].id, 20U);
    EXPECT_EQ(channels[1].type, "KESTRON");
    // A channel with no guid attribute reads back an empty guid rather than failing.
    EXPECT_EQ(channels[1].guid, "");
    // Channel 20 gets Timeout 999 because the second library is the first to serve KESTRON; the
    // first library's Port 502 never reaches it.
    EXPECT_EQ(channels[1].settings, (Attributes{{"Client", "0"}, {"Timeout", "999"}}));
}

TEST_F(ChannelsProviderSample, ReadsLibrariesWithTheirProtocolListsAndDefaults) {
    const auto libraries = provider->GetCsLibraries();
    ASSERT_EQ(libraries.size(), 2U);
    // Library paths are kept as written. The file has to exist, as the table row that edits in a
    // missing path fails with "not found".
    EXPECT_EQ(libraries[0].path, "/dev/null");
    ASSERT_EQ(libraries[0].protocols.size(), 1U);
    const Protocol& mb = libraries[0].protocols[0];
    EXPECT_EQ(mb.type, "MB");
    // Attribute names keep a leading '!' exactly as written in the protocol lists, while the
    // channel objects tested below store fn and cause without it.
    EXPECT_EQ(mb.sig_attributes, (std::vector<std::string>{"addr", "!fn"}));
    EXPECT_EQ(mb.sig_attr_rx, (std::vector<std::string>{"!deadband"}));
    EXPECT_EQ(mb.sig_attr_tx, (std::vector<std::string>{"!cause"}));
    EXPECT_EQ(mb.cmd_attributes, (std::vector<std::string>{"addr"}));
    EXPECT_TRUE(mb.cmd_attr_rx.empty());
    EXPECT_EQ(mb.cmd_attr_tx, (std::vector<std::string>{"!pulse"}));
    // These are the defaults that channel 10 inherits; its own Port 503 then replaces 502.
    EXPECT_EQ(libraries[0].settings, (Attributes{{"Port", "502"}, {"Timeout", "100"}}));
    EXPECT_EQ(libraries[1].path, "/dev/zero");
    // The second library serves both KESTRON and MB, and the order the protocols were written in
    // is kept.
    ASSERT_EQ(libraries[1].protocols.size(), 2U);
    EXPECT_EQ(libraries[1].protocols[0].type, "KESTRON");
    EXPECT_EQ(libraries[1].protocols[1].type, "MB");
}

// Signals and commands are looked up by global id. A guid or desc absent from the sample reads
// back as an empty string, as signal 3 shows.
TEST_F(ChannelsProviderSample, ReadsGlobalDefinitionsWithTheirOwnFieldOrder) {
    const Config::Signal breaker = provider->GetSignal(1);
    EXPECT_EQ(breaker.id, 1U);
    EXPECT_EQ(breaker.type, System::BOOLEAN);
    EXPECT_EQ(breaker.name, "Breaker");
    EXPECT_EQ(breaker.guid, "11111111-0000-0000-0000-000000000001");
    EXPECT_EQ(breaker.desc, "Breaker state");
    const Config::Signal voltage = provider->GetSignal(3);
    EXPECT_EQ(voltage.type, System::FLOAT32);
    EXPECT_EQ(voltage.guid, "");
    EXPECT_EQ(voltage.desc, "Busbar voltage");

    const Config::Command open = provider->GetCommand(1);
    EXPECT_EQ(open.id, 1U);
    EXPECT_EQ(open.type, System::BOOLEAN);
    EXPECT_EQ(open.service, Config::CommandService::OPERATE);
    EXPECT_EQ(open.name, "Open");
    EXPECT_EQ(open.guid, "22222222-0000-0000-0000-000000000001");
    EXPECT_EQ(provider->GetCommand(2).service, Config::CommandService::SELECT_WITH_VAL);
}

// Each list keeps the document order of the channel's objects, not id order: received signal 2
// comes before 1, and calculated signals 1 and 6 keep their order too.
TEST_F(ChannelsProviderSample, ReadsChannelObjectsInDocumentOrder) {
    const auto rx = provider->GetCsRxSignals(10);
    ASSERT_EQ(rx.size(), 2U);
    EXPECT_EQ(rx[0].id, 2U);
    // Every attribute written on the channel object is kept as text in a map, so the expected
    // pairs appear in key order.
    EXPECT_EQ(rx[0].attributes,
              (Attributes{{"addr", "40001"}, {"coeff", "0.5"}, {"max", "100"}, {"min", "-100"}}));
    EXPECT_EQ(rx[1].id, 1U);
    EXPECT_EQ(rx[1].attributes, (Attributes{{"addr", "1"}, {"fn", "2"}, {"invert", "1"}}));

    const auto tx = provider->GetCsTxSignals(10);
    ASSERT_EQ(tx.size(), 1U);
    // Transmit signal 3 names src_id 2; the table shows that src_id must name a global signal and
    // is refused on received signals.
    EXPECT_EQ(tx[0].id, 3U);
    EXPECT_EQ(tx[0].attributes,
              (Attributes{{"addr", "30001"}, {"ap", "0.1"}, {"cause", "3"}, {"src_id", "2"}}));

    const auto rxCommands = provider->GetCsRxCommands(10);
    ASSERT_EQ(rxCommands.size(), 1U);
    EXPECT_EQ(rxCommands[0].id, 2U);
    EXPECT_EQ(rxCommands[0].attributes, (Attributes{{"addr", "7"}}));
    const auto txCommands = provider->GetCsTxCommands(10);
    ASSERT_EQ(txCommands.size(), 1U);
    EXPECT_EQ(
        txCommands[0].attributes,
        (Attributes{{"addr", "5"}, {"complete", "1"}, {"pulse", "100"}, {"timeout", "3000"}}));

    // Signal 1 is both received and calculated, and each list holds its own entry with its own
    // attributes.
    const auto calc = provider->GetCsCalcSignals(10);
    ASSERT_EQ(calc.size(), 2U);
    EXPECT_EQ(calc[0].id, 1U);
    EXPECT_EQ(calc[0].attributes, (Attributes{{"action", "connect"}}));
    EXPECT_EQ(calc[1].id, 6U);
    EXPECT_EQ(calc[1].attributes, (Attributes{{"action", "sum"}}));
}

// A report's direction is the section, Tx or Rx, that holds its first signal. A report with no
// signals has an empty direction, and here also empty settings.
TEST_F(ChannelsProviderSample, ReportTakesTheDirectionOfItsFirstSignal) {
    const auto reports = provider->GetCsReports(10);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[0].name, "Cyclic");
    EXPECT_EQ(reports[0].direction, "Tx");
    EXPECT_EQ(reports[0].settings, (Attributes{{"Period", "1000"}}));
    EXPECT_EQ(reports[1].name, "Empty");
    EXPECT_EQ(reports[1].direction, "");
    EXPECT_TRUE(reports[1].settings.empty());

    const auto cyclic = provider->GetCsReportSignals(10, "Cyclic");
    ASSERT_EQ(cyclic.size(), 2U);
    // Report signals keep document order too: 4 comes before 2.
    EXPECT_EQ(cyclic[0].id, 4U);
    EXPECT_EQ(cyclic[1].id, 2U);
    EXPECT_EQ(cyclic[1].attributes, (Attributes{{"addr", "8"}}));
    EXPECT_TRUE(provider->GetCsReportSignals(10, "Empty").empty());
}

// Channel 20 defines no objects, yet every per-channel lookup returns an empty list instead of
// throwing, which is not the case for an unknown channel id.
TEST_F(ChannelsProviderSample, ChannelWithoutObjectsHasEmptyListsInEveryMap) {
    EXPECT_TRUE(provider->GetCsTxSignals(20).empty());
    EXPECT_TRUE(provider->GetCsRxSignals(20).empty());
    EXPECT_TRUE(provider->GetCsCalcSignals(20).empty());
    EXPECT_TRUE(provider->GetCsTxCommands(20).empty());
    EXPECT_TRUE(provider->GetCsRxCommands(20).empty());
    EXPECT_TRUE(provider->GetCsReports(20).empty());
    EXPECT_TRUE(provider->GetChannelSignals(20).empty());
}

TEST_F(ChannelsProviderSample, ChannelSignalsListEachUsedSignalOnceAndUnknownChannelsNone) {
    const auto used = provider->GetChannelSignals(10);
    std::vector<std::uint32_t> ids;
    // Each key equals its signal's id, and the value carries the global definition of that signal.
    for (const auto& [id, signal] : used) {
        EXPECT_EQ(signal.id, id);
        EXPECT_EQ(signal.name, provider->GetSignal(id).name);
        ids.push_back(id);
    }
    // Signal 5 is only in a signal set; 2 is received and in a report, 1 received and calculated.
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3, 4, 6}));
    // An unknown channel gives an empty result here, while every other per-channel lookup throws
    // out_of_range for it.
    EXPECT_TRUE(provider->GetChannelSignals(999).empty());
}

// GetCommand(3) fails because the sample defines only commands 1 and 2. GetCsReportSignals fails
// for an unknown channel, for an unknown report name, and for a report name that exists only on
// another channel.
TEST_F(ChannelsProviderSample, UnknownKeysRaiseTheStandardOutOfRangeError) {
    const std::function<void()> lookups[] = {
        [&] { provider->GetSignal(99); },
        [&] { provider->GetCommand(99); },
        [&] { provider->GetCommand(3); },
        [&] { provider->GetCsTxSignals(99); },
        [&] { provider->GetCsRxSignals(99); },
        [&] { provider->GetCsCalcSignals(99); },
        [&] { provider->GetCsTxCommands(99); },
        [&] { provider->GetCsRxCommands(99); },
        [&] { provider->GetCsReports(99); },
        [&] { provider->GetCsReportSignals(99, "Cyclic"); },
        [&] { provider->GetCsReportSignals(10, "Missing"); },
        [&] { provider->GetCsReportSignals(20, "Cyclic"); },
    };
    for (const auto& lookup : lookups) {
        EXPECT_THROW(lookup(), std::out_of_range);
    }
    // Lookup errors are plain standard exceptions and leave the stored code alone.
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, untouched);
    // The provider stays usable after the failed lookups.
    EXPECT_EQ(provider->GetSignal(2).name, "Current");
}

// Each getter returns its own copy: editing a returned library, channel, signal, report or object
// does not change what the next call returns.
TEST_F(ChannelsProviderSample, ResultsAreIndependentCopies) {
    auto libraries = provider->GetCsLibraries();
    libraries[0].protocols.clear();
    libraries[0].settings["Timeout"] = "1";
    auto channels = provider->GetChannels();
    channels[0].settings.clear();
    channels[0].name = "changed";
    auto signal = provider->GetSignal(2);
    signal.name = "changed";
    auto reports = provider->GetCsReports(10);
    reports[0].settings.clear();
    auto rx = provider->GetCsRxSignals(10);
    rx[0].attributes.clear();

    EXPECT_EQ(provider->GetCsLibraries()[0].protocols.size(), 1U);
    EXPECT_EQ(provider->GetCsLibraries()[0].settings.at("Timeout"), "100");
    EXPECT_EQ(provider->GetChannels()[0].name, "Feeder A");
    // 7 is the size of channel 10's merged settings map, as checked in the first test.
    EXPECT_EQ(provider->GetChannels()[0].settings.size(), 7U);
    EXPECT_EQ(provider->GetSignal(2).name, "Current");
    EXPECT_EQ(provider->GetCsReports(10)[0].settings.size(), 1U);
    EXPECT_EQ(provider->GetCsRxSignals(10)[0].attributes.size(), 4U);

    // Results also outlive the service.
    provider.reset();
    EXPECT_EQ(libraries[1].path, "/dev/zero");
    EXPECT_EQ(channels[1].name, "Local");
}

// Four threads each query the same provider 200 times, with no locking in the test; any read that
// returns a wrong size or name is counted.
TEST_F(ChannelsProviderSample, QueriesFromSeveralThreadsSeeTheSameContent) {
    std::atomic<int> mismatches{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (provider->GetChannels().size() != 2 ||
                    provider->GetSignal(2).name != "Current" ||
                    provider->GetChannelSignals(10).size() != 5) {
                    ++mismatches;
                }
            }
        });
    }
    for (auto& reader : readers) {
        reader.join();
    }
    // The count is compared only after every join, so each reader's mismatches are included.
    EXPECT_EQ(mismatches, 0);
}

// A missing file fails before any XML is parsed. The exception names the class and the function
// that opened the stream, and FILE_UNAVAILABLE is stored.
TEST(ChannelsProvider, MissingFileStoresCode29) {
    TempDir dir;
    // Path only builds a name inside dir; nothing is written, so the file is absent.
    const std::string path = dir.Path("absent.xml");
    ExceptionCodeStorage::Instance().code = untouched;
    try {
        CreateChannelsProvider(path);
        FAIL();
    } catch (const System::Exception& e) {
        const std::string what = e.what();
        // The message ends with the path exactly as it was passed in.
        EXPECT_TRUE(EndsWith(what, ": File " + path + " is missing or unavailable")) << what;
        EXPECT_NE(what.find("XmlServiceImpl"), std::string::npos) << what;
        EXPECT_NE(what.find(": in OpenReadFileStream():"), std::string::npos) << what;
    }
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, FILE_UNAVAILABLE);
}

TEST(ChannelsProvider, EmptyOrNonXmlFileStoresCode28) {
    TempDir dir;
    // Empty text, plain text, an unclosed root and mismatched tags all fail during document
    // creation with INCORRECT_XML_FORMAT, before any section is checked.
    for (const std::string content : {"", "not xml at all", "<Configuration>", "<a></b>"}) {
        const Outcome outcome = Fail(dir, content);
        EXPECT_EQ(outcome.kind, Raised::Configuration);
        EXPECT_NE(outcome.what.find(": in CreateXmlDocument():"), std::string::npos)
            << outcome.what;
        EXPECT_TRUE(EndsWith(outcome.what, ": Incorrect XML format")) << outcome.what;
        EXPECT_EQ(outcome.code, INCORRECT_XML_FORMAT);
    }
}

// The file ends at its first zero byte, whatever follows it.
TEST(ChannelsProvider, AZeroByteEndsTheFile) {
    TempDir dir;
    const std::string sample = SampleChannels();
    // The length 11 is needed because the const char* constructor would stop at the leading zero
    // byte and append nothing. With it, the bytes after the zero are not XML, yet the file reads
    // like the sample.
    const auto provider =
        CreateChannelsProvider(dir.Write("tail.xml", sample + std::string("\0<<not xml", 11)));
    // The count is compared with that of a fresh read of the unedited sample.
    EXPECT_EQ(provider->GetChannels().size(),
              CreateChannelsProvider(SampleChannelsPath())->GetChannels().size());
    // Putting the zero in place of the '<' of <Channels> cuts the document there and leaves
    // Configuration unclosed, so this read fails as malformed XML.
    const std::size_t cut = sample.find("<Channels>");
    ASSERT_NE(cut, std::string::npos);
    std::string broken = sample;
    broken[cut] = '\0';
    const Outcome outcome = Fail(dir, broken);
    EXPECT_TRUE(EndsWith(outcome.what, ": Incorrect XML format")) << outcome.what;
    EXPECT_EQ(outcome.code, INCORRECT_XML_FORMAT);
}

// A successful read never clears the stored code; only a later failure that stores a code replaces
// it.
TEST(ChannelsProvider, SuccessKeepsTheCodeOfAnEarlierFailure) {
    TempDir dir;
    // Changing signal 4's id to 1 gives two global signals with id 1.
    Fail(dir, EditSample(R"(<Sig id="4" type="INT8U">)", R"(<Sig id="1" type="INT8U">)"));
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, DUPLICATE_SIGNAL_ID);
    CreateChannelsProvider(SampleChannelsPath());
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, DUPLICATE_SIGNAL_ID);
    // A handler error after it stores nothing and leaves the code as it was.
    Fail(dir, EditSample(R"(<Sig id="4" type="INT8U">)", R"(<Sig type="INT8U">)"));
    // The value is untouched rather than DUPLICATE_SIGNAL_ID because Fail resets the code before
    // each read.
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, untouched);
}

// Reads the edited sample; fails the test when it does not read.
std::unique_ptr<ChannelsProvider> Read(const TempDir& dir, const std::string& content) {
    // Any exception becomes a test failure carrying its message, and the null result then stops
    // the caller at its ASSERT_TRUE.
    try {
        return CreateChannelsProvider(dir.Write("channels.xml", content));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    return nullptr;
}

// Channel 10's settings end up in one map. Library defaults join only when the first settings pair
// is met, so with no pairs at all the map is empty. A later channel key overwrites an earlier one,
// and the defaults come from the first library that serves MB: swapping the two libraries turns
// Timeout 100 into 999.
TEST(ChannelsProvider, LibraryDefaultsReachAChannelOnlyThroughItsFirstSettingsPair) {
    struct Case {
        const char* pattern;
        const char* replacement;
        Attributes settings;
    } cases[] = {
        // No settings pair at all: no defaults either.
        {R"(<Settings>\s*<Ip>[\s\S]*?</Settings>)", "", {}},
        // A conversion first: the defaults never come.
        {R"(<Ip>192.168.0.10</Ip>\s*<Port>503</Port>)",
         R"(<Quality><Conv arg="a" res="b"/></Quality><Port>503</Port>)",
         {{"1", "2"},
          {"Client", "0"},
          {"Port", "503"},
          {"Slave.1.Mode", "2"},
          {"Slave.1.Timeout", "200"},
          {"a", "b"}}},
        // A later channel setting of the same key replaces the earlier one.
        {R"(<Port>503</Port>)",
         "<Port>503</Port><Port>504</Port>",
         {{"1", "2"},
          {"Client", "0"},
          {"Ip", "192.168.0.10"},
          {"Port", "504"},
          {"Slave.1.Mode", "2"},
          {"Slave.1.Timeout", "200"},
          {"Timeout", "100"}}},
        // An unknown child of the channel is a setting of its own.
        {R"(<Settings>\s*<Ip>[\s\S]*?</Settings>)",
         "<Port>9</Port><Extra><Deep>1</Deep></Extra>",
         {{"Extra.Deep", "1"}, {"Port", "9"}, {"Timeout", "100"}}},
        // The defaults come from the first library that serves the protocol.
        {R"(<Protocol type="KESTRON"/>\s*<Protocol type="MB"/>)",
         R"(<Protocol type="KESTRON"/>)",
         {{"1", "2"},
          {"Client", "0"},
          {"Ip", "192.168.0.10"},
          {"Port", "503"},
          {"Slave.1.Mode", "2"},
          {"Slave.1.Timeout", "200"},
          {"Timeout", "100"}}},
        {R"(<Lib>\s*<Path>/dev/null</Path>([\s\S]*?)</Lib>\s*(<Lib>[\s\S]*?</Lib>))",
         "$2<Lib><Path>/dev/null</Path>$1</Lib>",
         {{"1", "2"},
          {"Client", "0"},
          {"Ip", "192.168.0.10"},
          {"Port", "503"},
          {"Slave.1.Mode", "2"},
          {"Slave.1.Timeout", "200"},
          {"Timeout", "999"}}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        // Patterns are regular expressions over the sample text, with $1-style groups in the
        // replacement. The first and fourth cases use the same pattern, so each edit is applied to
        // the unedited sample.
        const auto provider = Read(dir, EditSample(c.pattern, c.replacement));
        ASSERT_TRUE(provider);
        // Only the first channel, 10, is checked.
        EXPECT_EQ(provider->GetChannels().at(0).settings, c.settings);
    }
}

// Unlike channel settings, where a later key replaces an earlier one, a repeated key in library or
// report settings keeps its first value.
TEST(ChannelsProvider, FirstValueWinsInLibraryAndReportSettings) {
    TempDir dir;
    auto provider = Read(
        dir, EditSample("<Timeout>100</Timeout>", "<Timeout>100</Timeout><Timeout>101</Timeout>"));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->GetCsLibraries()[0].settings.at("Timeout"), "100");
    provider =
        Read(dir, EditSample("<Period>1000</Period>", "<Period>1000</Period><Period>5</Period>"));
    ASSERT_TRUE(provider);
    EXPECT_EQ(provider->GetCsReports(10)[0].settings, (Attributes{{"Period", "1000"}}));
}

// A second Path inside one Lib starts a new library. Everything after it moves to that library,
// including the MB protocol and Timeout 999 that followed KESTRON.
TEST(ChannelsProvider, LibWithTwoPathsMakesTwoLibraries) {
    TempDir dir;
    const auto provider = Read(
        dir,
        EditSample(R"(<Protocol type="KESTRON"/>)",
                   R"(<Protocol type="KESTRON"/><Path>/dev/random</Path><Protocol type="X"/>)"));
    ASSERT_TRUE(provider);
    const auto libraries = provider->GetCsLibraries();
    ASSERT_EQ(libraries.size(), 3U);
    // The first of the two libraries keeps only KESTRON.
    EXPECT_EQ(libraries[1].protocols.size(), 1U);
    EXPECT_EQ(libraries[2].path, "/dev/random");
    ASSERT_EQ(libraries[2].protocols.size(), 2U);
    EXPECT_EQ(libraries[2].protocols[0].type, "X");
    EXPECT_EQ(libraries[2].protocols[1].type, "MB");
    // Settings that follow the second path belong to the second library.
    EXPECT_EQ(libraries[2].settings, (Attributes{{"Timeout", "999"}}));
}

// Among these cases, the channels refused are MB channels with Client 0 that have no transmit,
// receive or signal-bearing report objects. A report without signals and calculated signals alone
// do not count, while a KESTRON channel with Client 0 and no objects is accepted.
TEST(ChannelsProvider, ServerChannelNeedsObjectsOtherThanCalculatedSignals) {
    struct Case {
        const char* channel;
        bool accepted;
    } cases[] = {
        {R"(<Channel id="30" type="MB"><Settings><Client>1</Client></Settings></Channel>)", true},
        {R"(<Channel id="30" type="MB"/>)", true},
        {R"(<Channel id="30" type="KESTRON"><Settings><Client>0</Client></Settings></Channel>)",
         true},
        {R"(<Channel id="30" type="MB"><Settings><Client>0</Client></Settings>)"
         R"(<Rx><Cmd ref_id="1" addr="1"/></Rx></Channel>)",
         true},
        {R"(<Channel id="30" type="MB"><Settings><Client>0</Client></Settings>)"
         R"(<Reports><Report name="R"><Settings/><Rx><Sig ref_id="1" addr="1"/></Rx></Report></Reports></Channel>)",
         true},
        {R"(<Channel id="30" type="MB"><Settings><Client>0</Client></Settings>)"
         R"(<Reports><Report name="R"><Settings/></Report></Reports></Channel>)",
         false},
        {R"(<Channel id="30" type="MB"><Settings><Client>0</Client></Settings>)"
         R"(<Calc><Sig ref_id="1" action="connect"/></Calc></Channel>)",
         false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.channel);
        // The new channel 30 is added after the sample's two channels.
        const std::string content =
            EditSample("</Channels>", std::string(c.channel) + "</Channels>");
        if (c.accepted) {
            // Read records a failure itself if an accepted channel throws.
            EXPECT_TRUE(Read(dir, content));
        } else {
            const Outcome outcome = Fail(dir, content);
            // The message ends with the id of the refused channel, 30 here.
            EXPECT_TRUE(EndsWith(outcome.what, " with id = 30 has no objects")) << outcome.what;
            EXPECT_EQ(outcome.code, SERVER_CHANNEL_WITHOUT_OBJECTS);
        }
    }
}

// The command in channel 10's Tx section is replaced by AllSignals and AllCommands, which generate
// one object per global signal or command, in id order, after the existing signal 3. A value
// ending in ++ counts up from its trailing number: io5++ gives io5 for signal 1 up to io10 for
// signal 6, and p9++ gives p9 and p10. Of the AllSignals attributes, min and junk are dropped
// while addr and fn are kept.
TEST(ChannelsProvider, AllSignalsAndAllCommandsGenerateCountedChannelObjects) {
    TempDir dir;
    const auto provider = Read(
        dir, EditSample(R"(<Cmd ref_id="1" addr="5" pulse="100" timeout="3000" complete="1"/>)",
                        R"(<AllSignals addr="io5++" fn="f" min="1" junk="1"/>)"
                        R"(<AllCommands addr="c" pulse="p9++"/>)"));
    ASSERT_TRUE(provider);
    const auto tx = provider->GetCsTxSignals(10);
    // 7 is the one transmit signal in the sample plus one generated for each of global signals 1
    // to 6.
    ASSERT_EQ(tx.size(), 7U);
    EXPECT_EQ(tx[0].id, 3U);
    for (std::uint32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(tx[i].id, i);
        EXPECT_EQ(tx[i].attributes,
                  (Attributes{{"addr", "io" + std::to_string(4 + i)}, {"fn", "f"}}));
    }
    EXPECT_EQ(provider->GetCsReports(10).size(), 2U);
    const auto commands = provider->GetCsTxCommands(10);
    ASSERT_EQ(commands.size(), 2U);
    // The generated commands take global ids 1 and 2 in order; addr has no ++, so it is copied
    // unchanged.
    EXPECT_EQ(commands[0].attributes, (Attributes{{"addr", "c"}, {"pulse", "p9"}}));
    EXPECT_EQ(commands[1].id, 2U);
    EXPECT_EQ(commands[1].attributes, (Attributes{{"addr", "c"}, {"pulse", "p10"}}));
    // All six global signals now count as used, including 5, which before was referenced only by a
    // signal set.
    EXPECT_EQ(provider->GetChannelSignals(10).size(), 6U);
}

// AllSignals also works inside a report. The generated signals make the report's direction Rx, and
// their addresses count from r1 to r6.
TEST(ChannelsProvider, ReportSignalsMayBeGenerated) {
    TempDir dir;
    const auto provider = Read(
        dir,
        EditSample(R"(<Report name="Empty"><Settings/></Report>)",
                   R"(<Report name="All"><Settings/><Rx><AllSignals addr="r1++"/></Rx></Report>)"));
    ASSERT_TRUE(provider);
    const auto reports = provider->GetCsReports(10);
    ASSERT_EQ(reports.size(), 2U);
    EXPECT_EQ(reports[1].direction, "Rx");
    const auto signals = provider->GetCsReportSignals(10, "All");
    ASSERT_EQ(signals.size(), 6U);
    EXPECT_EQ(signals[5].attributes, (Attributes{{"addr", "r6"}}));
}

// Each row edits the sample and names how reading it fails: the end of the exception text and
// the code stored (`untouched` where the service stores none).
TEST(ChannelsProvider, EditedSampleFailsWithItsMessageAndCode) {
    // Rows with untouched raised an error without storing a code; in this table, codes are stored
    // only for malformed XML and for the service's duplicate, unknown-type and server-channel
    // checks. stoul and stoll errors surface as the standard invalid_argument or out_of_range. For
    // example, an id of 4294967297, one more than 2^32, raises out_of_range instead of being read
    // as id 1.
    struct Case {
        const char* pattern;
        const char* replacement;
        Raised kind;
        std::string ending;
        int code;
    } cases[] = {
        // Sections.
        {R"(<Signals>[\s\S]*?</Signals>)", "", Raised::Configuration,
         ": The XML node of type Signals is missing", untouched},
        {R"(<Commands>[\s\S]*?</Commands>)", "", Raised::Configuration,
         ": The XML node of type Commands is missing", untouched},
        {R"(<SignalSets>[\s\S]*?</SignalSets>)", "", Raised::Configuration,
         ": The XML node of type SignalSets is missing", untouched},
        {R"(<Configuration>([\s\S]*)</Configuration>)", "<Root>$1</Root>", Raised::Configuration,
         ": The XML node of type Configuration is missing", untouched},
        {R"(<Libraries>[\s\S]*?</Libraries>)", "", Raised::Configuration,
         ": Required child nodes Libraries not presence", untouched},
        {R"(<Channels>[\s\S]*?</Channels>)", "", Raised::Configuration,
         ": Required child nodes Channels not presence", untouched},
        {R"(<Libraries>[\s\S]*</Channels>)", "", Raised::Configuration,
         ": Required child nodes Channels Libraries not presence", untouched},
        {R"(</Channels>)", "</Channels><Channels/>", Raised::Configuration,
         ": The following child nodes of parent Configuration are not unique: "
         "Channels[Channels] ",
         untouched},
        {R"(<Path>/dev/zero</Path>)", "", Raised::Configuration,
         ": Required child nodes Path not presence", untouched},
        {R"(<Protocol type="KESTRON"/>\s*<Protocol type="MB"/>)", "", Raised::Configuration,
         ": Required child nodes Protocol not presence", untouched},
        {R"(<Tx><Sig ref_id="6"/></Tx>)", "", Raised::Configuration,
         ": Required child nodes Tx not presence", untouched},
        {R"(<Report name="Empty"><Settings/></Report>)", R"(<Report name="Empty"/>)",
         Raised::Configuration, ": Required child nodes Settings not presence", untouched},
        {R"(</Set>)", R"(</Set><Set name="Feeder"><Rx/><Tx/></Set>)", Raised::Configuration,
         ": The following child nodes of parent SignalSets are not unique: Set[Feeder] ",
         untouched},
        {R"(<Set name="Feeder">)", "<Set>", Raised::Configuration,
         ": The following child nodes of parent SignalSets are not unique: Set[] ", untouched},
        {R"(<Controller )", R"(<Settings/><Controller )", Raised::Configuration,
         ": The following child nodes of parent Channel are not unique: Settings[Settings] ",
         untouched},
        // Malformed document.
        {R"(</Configuration>)", "", Raised::Configuration, ": Incorrect XML format",
         INCORRECT_XML_FORMAT},
        // Duplicates and unknown references detected by the service.
        {R"(<Sig id="4" type="INT8U">)", R"(<Sig id="1" type="INT8U">)", Raised::Configuration,
         ": in operator()():", DUPLICATE_SIGNAL_ID},
        {R"(<Sig id="4" type="INT8U">)", R"(<Sig id="1" type="INT8U">)", Raised::Configuration,
         ": Duplicate signal id", DUPLICATE_SIGNAL_ID},
        {R"(<Cmd id="2")", R"(<Cmd id="1")", Raised::Configuration, ": Duplicate command id",
         DUPLICATE_COMMAND_ID},
        {R"(/dev/zero)", "/dev/null", Raised::Configuration, ": Duplicate protocol library",
         DUPLICATE_PROTOCOL_LIBRARY},
        {R"(<Channel id="20")", R"(<Channel id="10")", Raised::Configuration,
         ": Duplicate commserver channel", DUPLICATE_CHANNEL},
        {R"(type="KESTRON" name="Local")", R"(type="Kestron" name="Local")", Raised::Configuration,
         ": Unknown protocol type", UNKNOWN_PROTOCOL_TYPE},
        {R"((<Libraries>[\s\S]*</Libraries>)(\s*)(<Channels>[\s\S]*</Channels>))", "$3$2$1",
         Raised::Configuration, ": Unknown protocol type", UNKNOWN_PROTOCOL_TYPE},
        {R"(</Channels>)",
         R"(<Channel id="30" type="MB" name="Spare"><Settings><Client>0</Client></Settings>)"
         R"(<Calc><Sig ref_id="1" action="connect"/></Calc></Channel></Channels>)",
         Raised::Configuration, ": Server channel \"Spare\"MB with id = 30 has no objects",
         SERVER_CHANNEL_WITHOUT_OBJECTS},
        // Definitions.
        {R"(<Sig id="4" type="INT8U">)", R"(<Sig type="INT8U">)", Raised::Configuration,
         ": Signal id is missing", untouched},
        {R"(type="INT8U")", R"(type="TIMESTAMP")", Raised::Configuration,
         ": Command type is unknown", untouched},
        {R"(<Sig id="4" type="INT8U">)", R"(<Sig id="" type="INT8U">)", Raised::InvalidArgument,
         "stoul", untouched},
        {R"(<Cmd id="2")", R"(<Cmd id="")", Raised::Configuration,
         ": Channel command has 'id' attribute empty", untouched},
        {R"(guid="11111111-0000-0000-0000-000000000002")",
         R"(guid="{11111111-0000-0000-0000-000000000002}")", Raised::Configuration,
         ": Signal has wrong guid format", untouched},
        {R"(guid="22222222-0000-0000-0000-000000000001")", R"(guid="")", Raised::Configuration,
         ": Command has wrong guid format", untouched},
        {R"(guid="33333333-0000-0000-0000-000000000010")",
         R"(guid="33333333-0000-0000-0000-00000000010")", Raised::Configuration,
         ": Channel has wrong guid format", untouched},
        {R"(<Sig ref_id="5"/>)", R"(<Sig ref_id="77"/>)", Raised::Configuration,
         ": Signal (ref_id = 77) is not in the global Signal section", untouched},
        // Libraries.
        {R"(<Path>/dev/null</Path>\s*(<Protocol[^>]*/>))", "$1<Path>/dev/null</Path>",
         Raised::Configuration,
         ": Protocol library 'Path' must come before its protocols and settings", untouched},
        {R"(/dev/zero)", "/nonexistent/libsample.so", Raised::Configuration,
         ": Path /nonexistent/libsample.so not found", untouched},
        {R"(<Protocol type="KESTRON"/>)", "<Protocol/>", Raised::Configuration,
         ": Protocol type is missing", untouched},
        // Channel settings and controller.
        {R"(<Channel id="20" type="KESTRON")", R"(<Channel id="20")", Raised::Configuration,
         ": Channel type attribute is missing", untouched},
        {R"(<Ip>192.168.0.10</Ip>)", "<Ip>192.168.0.256</Ip>", Raised::Configuration,
         ": Incorrect IP address: 192.168.0.256", untouched},
        {R"(<Ip>192.168.0.10</Ip>)", "<Ip></Ip>", Raised::Configuration, ": Empty IP address",
         untouched},
        {R"(<Client>0</Client>)", "<Client>2</Client>", Raised::Configuration,
         ": Incorrect CLIENT mode: 2", untouched},
        {R"(<Conv arg="1" res="2"/>)", R"(<Conv arg="1"/>)", Raised::Configuration,
         ": Quality convert attribute 'res' is missing", untouched},
        {R"(<TsQueueSize>10</TsQueueSize>)", "", Raised::Configuration,
         ": Buffering controller can not have empty signal queues", untouched},
        {R"(type="BUFFERING")", R"(type="buffering")", Raised::Configuration,
         ": Incorrect controller type", untouched},
        {R"(<Report name="Empty">)", R"(<Report name="Cyclic">)", Raised::Configuration,
         ": Duplicate channel report", untouched},
        // Channel signals: limits, coefficients, inversion, source ids, protocol attributes.
        {R"(min="-100" max="100")", R"(min="101" max="100")", Raised::Configuration,
         ": Channel signal (ref_id = 2) attributes 'min' > 'max'", untouched},
        {R"(min="-100" max="100")", R"(max="100")", Raised::Configuration,
         ": Channel signal (ref_id = 2) 'min' attribute is missing", untouched},
        {R"(min="-100" max="100")", R"(min="" max="100")", Raised::Configuration,
         ": Channel signal (ref_id = 2) has measured value and can not contain 'min' attribute "
         "empty",
         untouched},
        {R"(min="-100")", R"(min="low")", Raised::InvalidArgument, "stoll", untouched},
        {R"(ap="0.1")", R"(min="0" max="1" ap="0.1")", Raised::Configuration,
         ": Transmit signal can not contain 'min' and 'max' attributes", untouched},
        {R"(fn="2")", R"(fn="2" min="0" max="1")", Raised::Configuration,
         ": Channel signal (ref_id = 1) has not measured value and can not contain 'min' and "
         "'max' attributes",
         untouched},
        {R"(invert="1")", R"(invert="1" coeff="2")", Raised::Configuration,
         ": Channel signal (ref_id = 1) has not measured value and can not contain 'coeff' "
         "attribute",
         untouched},
        {R"(coeff="0.5")", R"(coeff="0.5" invert="1")", Raised::Configuration,
         ": Channel signal (ref_id = 2) has not discrete value and can not contain 'invert' "
         "attribute",
         untouched},
        {R"(invert="1")", R"(invert="2")", Raised::Configuration,
         ": Channel signal (ref_id = 1) attribute 'invert' must have '0' or '1' value", untouched},
        {R"(src_id="2" )", "", Raised::Configuration,
         ": Channel signal (ref_id = 3) have at least one of signal attributes: ap, invert, coeff "
         "and must have 'src_id' attribute to be retransmittable",
         untouched},
        {R"(src_id="2")", R"(src_id="99")", Raised::Configuration,
         ": Channel signal (ref_id = 3) has source id = 99 not in the global Signal section",
         untouched},
        {R"(src_id="2")", R"(src_id="")", Raised::Configuration,
         ": Channel signal (ref_id = 3) has 'src_id' attribute empty", untouched},
        {R"(invert="1")", R"(invert="1" src_id="2")", Raised::Configuration,
         ": Receive signal can not contain 'src_id' attribute", untouched},
        {R"(addr="40001" )", "", Raised::Configuration,
         ": Channel signal (ref_id = 2) attribute 'addr' is missing", untouched},
        {R"(<Sig ref_id="4" addr="9"/>)", R"(<Sig ref_id="99" addr="9"/>)", Raised::Configuration,
         ": Signal (ref_id = 99) is not in the global Signal section", untouched},
        {R"(<Sig ref_id="4" addr="9"/>)", R"(<Sig addr="9"/>)", Raised::Configuration,
         ": ref_id' attribute is missing", untouched},
        {R"(<Sig ref_id="4" addr="9"/>)", R"(<Sig ref_id="" addr="9"/>)", Raised::Configuration,
         ": ref_id' attribute is empty", untouched},
        // Calculated signals and channel commands.
        {R"(action="sum")", "", Raised::Configuration,
         ": Channel calculating signal (ref_id = 6) can not contain empty attribute 'action'.",
         untouched},
        {R"(<Sig ref_id="6" action="sum"/>)", R"(<Sig ref_id="6" action="connect"/>)",
         Raised::Configuration,
         ": Channel calculating connect signal (ref_id = 6) must have boolean data type.",
         untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="6" addr="7"/>)", Raised::Configuration,
         ": Channel command (ref_id = 6) is not in the global Commands section", untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="2"/>)", Raised::Configuration,
         ": Channel command (ref_id = 2) attribute 'addr' is missing", untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="2" addr="7" timeout="10"/>)",
         Raised::Configuration, ": Receive command can not contain 'timeout' attribute", untouched},
        // Generated objects.
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="2" addr="7"/><AllSignals/>)",
         Raised::Configuration, ": AllSignals notation: signal attribute 'addr' is missing",
         untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="2" addr="7"/><AllCommands/>)",
         Raised::Configuration, ": AllCommands notation: command attribute 'addr' is missing",
         untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)", R"(<Cmd ref_id="2" addr="7"/><AllSignals addr="a++"/>)",
         Raised::Configuration, ": Increment tag cannot use with literal value", untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)",
         R"(<Cmd ref_id="2" addr="7"/><AllSignals addr="2147483648++"/>)", Raised::Configuration,
         ": Increment tag counter 2147483648 is out of range", untouched},
        {R"(<Cmd ref_id="2" addr="7"/>)",
         R"(<Cmd ref_id="2" addr="7"/><AllSignals addr="x2147483643++"/>)", Raised::Configuration,
         ": Increment tag counter 2147483643 cannot count 6 objects", untouched},
        // Numbers that do not fit 32 bits never name another id.
        {R"(<Sig id="4" type="INT8U">)", R"(<Sig id="4294967297" type="INT8U">)",
         Raised::OutOfRange, "stoul", untouched},
        {R"(<Cmd id="2")", R"(<Cmd id="4294967297")", Raised::OutOfRange, "stoul", untouched},
        {R"(<Channel id="20")", R"(<Channel id="4294967306")", Raised::OutOfRange, "stoul",
         untouched},
        {R"(<Sig ref_id="4" addr="9"/>)", R"(<Sig ref_id="4294967300" addr="9"/>)",
         Raised::OutOfRange, "stoul", untouched},
        {R"(src_id="2")", R"(src_id="4294967298")", Raised::OutOfRange, "stoul", untouched},
        {R"(<TsQueueSize>10</TsQueueSize>)", "<TsQueueSize>4294967296</TsQueueSize>",
         Raised::OutOfRange, "stoul", untouched},
    };
    // One TempDir serves every row, since Fail writes the same file name each time.
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.replacement);
        // Fail resets the stored code before reading, so each row's code comes from that edit
        // alone.
        const Outcome outcome = Fail(dir, EditSample(c.pattern, c.replacement));
        EXPECT_EQ(outcome.kind, c.kind) << outcome.what;
        // An ending that itself ends in ':' is a location such as ': in operator()():', which
        // appears before the message text, so it is only searched for; every other ending must end
        // the text.
        if (c.kind == Raised::Configuration && c.ending.back() == ':') {
            EXPECT_NE(outcome.what.find(c.ending), std::string::npos) << outcome.what;
        } else {
            EXPECT_TRUE(EndsWith(outcome.what, c.ending)) << outcome.what;
        }
        // untouched here means the read threw without storing any code.
        EXPECT_EQ(outcome.code, c.code) << outcome.what;
    }
}

}  // namespace
}  // namespace Korvel::Config
