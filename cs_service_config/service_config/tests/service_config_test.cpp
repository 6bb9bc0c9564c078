/*
 * Builds the service from the example static and user files and checks what its queries answer. It
 * then writes edited copies of either file into a TempDir and checks how the load fails or which
 * defaults hold. Edit rewrites the sample text at a pattern, CreateServiceConfig loads a static
 * and a user path, and FailToCreate reports the exception kind, message and stored code of a
 * failed load. An expected untouchedCode marks an error that left the code store as it was before
 * the load.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "ServiceTestSupport.h"
#include "service_config/ServiceInterface.h"

namespace Korvel::Config {
namespace {

using Service::LoggingParameters;
using Service::MessageHandlerType;
using Testing::Edit;
using Testing::EndsWith;
using Testing::ExampleStatic;
using Testing::ExampleStaticPath;
using Testing::ExampleUser;
using Testing::ExampleUserPath;
using Testing::FailToCreate;
using Testing::Raised;
using Testing::TempDir;
using Testing::untouchedCode;

// Loads the unedited example files once per test. The code store is reset first so that
// AnswersTheStaticFilesSettings can show a good load stores no code.
class ExampleService : public ::testing::Test {
protected:
    void SetUp() override {
        ExceptionCodeStorage::Instance().code = untouchedCode;
        service = CreateServiceConfig(ExampleStaticPath(), ExampleUserPath(), nullptr);
    }
    std::unique_ptr<ServiceInterface> service;
};

TEST_F(ExampleService, AnswersTheStaticFilesSettings) {
    EXPECT_EQ(ExceptionCodeStorage::Instance().code, untouchedCode);
    // The interval of 5 comes from <Ping interval="5"/> in the static file.
    EXPECT_EQ(service->GetPingInterval(), 5U);
    const std::map<std::string, std::uint32_t> ports{
        {"Config", 50051},           {"Registry", 50052},   {"ApiGateway", 50053},
        {"ActivitySwitcher", 50054}, {"CommServer", 50055}, {"Archive", 50056},
        {"Redundancy", 50057},       {"Logger", 50058},     {"LoggerManaging", 50059}};
    for (const auto& [key, port] : ports) {
        EXPECT_EQ(service->GetServerConfig(key), (GrpcConfig{"127.0.0.1", port, "", 0})) << key;
    }
    // The monitor has no endpoint of its own; unknown keys give the empty record.
    EXPECT_EQ(service->GetServerConfig("Monitor"), GrpcConfig{});
    // A name outside the nine keys gives the empty record even when it names the same server,
    // because keys are matched exactly.
    EXPECT_EQ(service->GetServerConfig("CommunicationServer"), GrpcConfig{});
    // The logger-managing query answers the same record as the generic query does for its key.
    EXPECT_EQ(service->GetLoggerManagingConfig(), service->GetServerConfig("LoggerManaging"));

    // A section may hold several handlers, kept in file order: Config has a console handler at
    // INFO and then a file handler at DEBUG.
    EXPECT_EQ(
        service->GetLoggingConfig("Config"),
        (std::vector<LoggingParameters>{
            {MessageHandlerType::CONSOLE, Log::LOCAL0, "", 0, 0, 0, Log::INFO},
            {MessageHandlerType::FILE, Log::LOCAL0, "/tmp/config.log", 0, 0, 0, Log::DEBUG}}));
    EXPECT_EQ(service->GetLoggingConfig("Registry"),
              (std::vector<LoggingParameters>{
                  {MessageHandlerType::SYSLOG, Log::LOCAL3, "", 0, 0, 0, Log::WARNING}}));
    EXPECT_EQ(service->GetLoggingConfig("CommServer"),
              (std::vector<LoggingParameters>{{MessageHandlerType::ROTATE, Log::LOCAL0,
                                               "/tmp/cs.log", 1024, 7, 8192, Log::ERROR}}));
    EXPECT_EQ(service->GetLoggingConfig("Monitor"),
              (std::vector<LoggingParameters>{
                  {MessageHandlerType::CONSOLE, Log::LOCAL0, "", 0, 0, 0, Log::DEBUG}}));
    // A section with no logging handlers and a name with no section both give an empty list.
    EXPECT_TRUE(service->GetLoggingConfig("ApiGateway").empty());
    EXPECT_TRUE(service->GetLoggingConfig("nobody").empty());

    EXPECT_TRUE(service->GetCsStrategy() == (CsStrategy{StrategyType::Multithread, 20}));
    EXPECT_TRUE(service->GetCsRedundancyConfig() ==
                (CsRedundancyConfig{true, ActivityState::ACTIVE}));
    EXPECT_TRUE(service->GetRegistrySettings() == (RegistrySettings{true, 12}));

    // Monitored services come in file order; where the first has "-v", 15 and 3, the second has
    // empty text and zeros.
    EXPECT_EQ(service->GetMonitorConfig(),
              (std::vector<ServiceParameters>{{"/dev/null", "-v", "config", 15, 3},
                                              {"/dev/zero", "", "registry", 0, 0}}));
    const AlgoBlockLibraries blocks = service->GetAlgoBlockLibraries();
    EXPECT_EQ(blocks.paths, (std::vector<std::string>{"/dev/null", "/dev/zero"}));
    EXPECT_EQ(blocks.algoBlocks,
              (std::map<std::string, AlgoBlockInfo>{
                  {"ADD", {"Adder", 0}}, {"FILTER", {"Filter", 1}}, {"LIMIT", {"Limiter", 1}}}));
    ASSERT_EQ(service->GetCsLibraries().size(), 2U);
}

TEST_F(ExampleService, AnswersTheUserFilesSettings) {
    // Version and format come from attributes of the user file's root; the format "1.44.0" is the
    // one later checked against the built-in major and minor.
    EXPECT_EQ(service->GetConfigVersion(), (ConfigVersion{"3.1", "1.44.0", "0007"}));
    EXPECT_EQ(
        service->GetLoggerSettings(),
        (std::map<std::string, Log::Level>{{"archive", Log::INFO}, {"commserver", Log::ERROR}}));
    EXPECT_EQ(service->GetLoggingConfig("Logger"),
              (std::vector<LoggingParameters>{
                  {MessageHandlerType::CONSOLE, Log::LOCAL0, "", 0, 0, 0, Log::NOTICE}}));
    // Each program keeps its name, its cycle time (100 and 250 here) and its chain items in file
    // order. The second program has an empty name and one FILTER item with empty lists.
    EXPECT_EQ(service->GetTechProgs(),
              (std::vector<TechProg>{
                  {"Balance", 100, {{"ADD", {1, 2}, {1}, {3}}, {"LIMIT", {3}, {}, {4}}}},
                  {"", 250, {{"FILTER", {}, {}, {}}}}}));
    EXPECT_EQ(service->GetTechProgSharedResources(),
              (std::vector<SharedResource>{{"Feeder", 1, 0, 0}, {"Spare", 0, 0, 0}}));
    // The archive is enabled, with its data folder, a time limit of 30 and a size limit of 2048
    // read from TimeLimit and SizeLimit.
    EXPECT_EQ(service->GetCsArchiveConfig(), (CsArchiveConfig{true, "/var/lib/archive", 30, 2048}));

    const CsExternalArchiveConfig external = service->GetCsExternalArchiveConfig();
    EXPECT_TRUE(external.Enabled);
    EXPECT_EQ(external.DatabaseType, "postgres");
    EXPECT_EQ(external.IpAddr, "127.0.0.1");
    EXPECT_EQ(external.Port, 5432);
    EXPECT_EQ(external.DatabaseName, "archive");
    EXPECT_EQ(external.Login, "reader");
    // Compared without letting a failure print it.
    EXPECT_TRUE(external.Password == "example-only");
}

// Printing through gtest shows the login but replaces the password with ***, so a failed
// comparison cannot print the secret.
TEST(ExternalArchivePrinting, MasksThePassword) {
    CsExternalArchiveConfig config;
    config.Login = "reader";
    config.Password = "s3cret";
    const std::string printed = ::testing::PrintToString(config);
    EXPECT_NE(printed.find("reader"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("s3cret"), std::string::npos) << "password shown";
    EXPECT_NE(printed.find("***"), std::string::npos);
}

TEST_F(ExampleService, HandsOutChannelsOfBothFilesUserFileFirst) {
    const auto channels = service->GetCsChannels();
    // There are three channels: the user file's 1 and 3 in file order, then the static file's 100.
    ASSERT_EQ(channels.size(), 3U);
    EXPECT_EQ(channels[0].id, 1U);
    EXPECT_EQ(channels[1].id, 3U);
    EXPECT_EQ(channels[2].id, 100U);
    EXPECT_EQ(channels[2].name, "Static feeder");
    // Channel settings are kept as text, so Timeout is compared as "100".
    EXPECT_EQ(channels[0].settings.at("Timeout"), "100");
    // Handed out only through GetCsChannels in the service mode.
    EXPECT_TRUE(service->GetChannels().empty());
    // The channels queries answer for channels of both files.
    EXPECT_EQ(service->GetSignal(1).name, "Breaker");
    EXPECT_EQ(service->GetCommand(2).name, "Adjust");
    // Rx signals of the static channel 100 are answered like those of a user channel: one signal,
    // id 4.
    ASSERT_EQ(service->GetCsRxSignals(100).size(), 1U);
    EXPECT_EQ(service->GetCsRxSignals(100)[0].id, 4U);
    EXPECT_EQ(service->GetCsTxCommands(1).size(), 1U);
    // An id that no file declares raises std::out_of_range rather than giving an empty record.
    EXPECT_THROW(service->GetSignal(99), std::out_of_range);
}

// Sets are looked up by exact name, so an empty or lower-case name raises std::out_of_range.
// DefaultSet exists with empty lists.
TEST_F(ExampleService, SignalSetsNamesAndUnknownKeys) {
    const SignalSet feeder = service->GetSignalSet("Feeder");
    EXPECT_EQ(feeder.rx, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(feeder.tx, (std::vector<std::uint32_t>{3}));
    const SignalSet empty = service->GetSignalSet("DefaultSet");
    EXPECT_TRUE(empty.rx.empty() && empty.tx.empty());
    EXPECT_THROW(service->GetSignalSet(""), std::out_of_range);
    EXPECT_THROW(service->GetSignalSet("feeder"), std::out_of_range);

    // GetName looks a guid up among signals, commands, user channels and static channels alike; an
    // unknown guid gives the empty string.
    EXPECT_EQ(service->GetName("11111111-0000-0000-0000-000000000003"), "Voltage");
    EXPECT_EQ(service->GetName("22222222-0000-0000-0000-000000000002"), "Adjust");
    EXPECT_EQ(service->GetName("33333333-0000-0000-0000-000000000003"), "Feeder B");
    EXPECT_EQ(service->GetName("44444444-0000-0000-0000-000000000100"), "Static feeder");
    EXPECT_EQ(service->GetName("00000000-0000-0000-0000-000000000000"), "");
}

// Each case edits the user file so that two records share a guid, then checks which name that guid
// returns. A signal beats a later signal and any command, a command beats a channel, and a user
// channel beats the static one. In the last case signals 2 and 3 both lose their guid attribute,
// so both carry the empty guid and GetName("") answers "Current", the name of signal 2.
TEST(ServiceUserFile, TheFirstRecordOfAGuidKeepsTheName) {
    const std::string breaker = "11111111-0000-0000-0000-000000000001";
    const std::string open = "22222222-0000-0000-0000-000000000001";
    const std::string staticFeeder = "44444444-0000-0000-0000-000000000100";
    struct Case {
        const char* description;
        std::vector<std::pair<std::string, std::string>> edits;
        std::string guid;
        const char* name;
    };
    const std::vector<Case> cases{
        {"a later signal", {{"11111111-0000-0000-0000-000000000003", breaker}}, breaker, "Breaker"},
        {"a command after a signal", {{open, breaker}}, breaker, "Breaker"},
        {"a channel after a command",
         {{"33333333-0000-0000-0000-000000000001", open}},
         open,
         "Open"},
        {"a static file's channel after a user channel",
         {{"33333333-0000-0000-0000-000000000003", staticFeeder}},
         staticFeeder,
         "Feeder B"},
        {"two signals without guid",
         {{R"( guid="11111111-0000-0000-0000-000000000002")", ""},
          {R"( guid="11111111-0000-0000-0000-000000000003")", ""}},
         "",
         "Current"},
    };
    // One directory serves every case, and user.xml is rewritten before each load.
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        std::string user = ExampleUser();
        for (const auto& [pattern, replacement] : c.edits) {
            user = Edit(user, pattern, replacement);
        }
        const auto service =
            CreateServiceConfig(ExampleStaticPath(), dir.Write("user.xml", user), nullptr);
        EXPECT_EQ(service->GetName(c.guid), c.name);
    }
}

// The file's own DefaultSet, with Rx signal 4 and an empty Tx, fills the set that exists even
// without it; it is not refused as a duplicate.
TEST(ServiceUserFile, ASetNamedDefaultSetExtendsTheOneAlwaysPresent) {
    const std::string user =
        Edit(ExampleUser(), "<SignalSets>",
             R"(<SignalSets><Set name="DefaultSet"><Rx><Sig ref_id="4"/></Rx><Tx/></Set>)");
    const TempDir dir;
    const auto service =
        CreateServiceConfig(ExampleStaticPath(), dir.Write("user.xml", user), nullptr);
    const SignalSet set = service->GetSignalSet("DefaultSet");
    EXPECT_EQ(set.rx, (std::vector<std::uint32_t>{4}));
    EXPECT_TRUE(set.tx.empty());
}

// Where one channel receives a signal and another sends it, the index names the receiver, so
// signal 1 goes to Feeder B and signal 2 to Feeder A. Signal 4 is received only by the static
// channel 100 and still maps to the empty record.
TEST_F(ExampleService, IndexesEachSignalToTheChannelThatCarriesIt) {
    const ChannelInfo feederA{
        "33333333-0000-0000-0000-000000000001", "MB", "Feeder A", false, {1, 2, 3}};
    const ChannelInfo feederB{
        "33333333-0000-0000-0000-000000000003", "MB", "Feeder B", true, {1, 2}};
    // 1: sent by A, received by B; 2: received by A, sent by B; 3: only sent by A.
    EXPECT_EQ(service->GetChannelInfo(1), feederB);
    EXPECT_EQ(service->GetChannelInfo(2), feederA);
    EXPECT_EQ(service->GetChannelInfo(3), feederA);
    // Carried only by a channel of the static file, and carried by none.
    EXPECT_EQ(service->GetChannelInfo(4), ChannelInfo{});
    EXPECT_EQ(service->GetChannelInfo(77), ChannelInfo{});
}

// Every signal, command and channel of both files is listed by guid. In this map the third field
// is the id, the fourth is 0 for signals, 1 for commands and 2 for channels, and signal directions
// follow the channels that use them.
TEST_F(ExampleService, ListsChannelSignalsCommandsAndChannels) {
    const std::map<std::string, EntityInfo> expected{
        {"11111111-0000-0000-0000-000000000001", {"Breaker", 3, 1, 0, "Breaker state"}},
        {"11111111-0000-0000-0000-000000000002", {"Current", 3, 2, 0, ""}},
        {"11111111-0000-0000-0000-000000000003", {"Voltage", 2, 3, 0, "Busbar voltage"}},
        {"11111111-0000-0000-0000-000000000004", {"Setpoint", 1, 4, 0, ""}},
        {"22222222-0000-0000-0000-000000000001", {"Open", 2, 1, 1, ""}},
        {"22222222-0000-0000-0000-000000000002", {"Adjust", 2, 2, 1, ""}},
        {"33333333-0000-0000-0000-000000000001", {"Feeder A", 0, 1, 2, ""}},
        {"33333333-0000-0000-0000-000000000003", {"Feeder B", 0, 3, 2, ""}},
        {"44444444-0000-0000-0000-000000000100", {"Static feeder", 0, 100, 2, ""}}};
    EXPECT_EQ(service->GetAllInfos(), expected);
}

// A user file for the example static file with two channels whose objects the case gives.
std::string UserWithChannels(const std::string& channel1, const std::string& channel3) {
    // Declares signals 1, 2 and 4, where 4 is the one the static file's channel 100 receives, and
    // command 9, which no channel uses.
    return R"(<Configuration version="1">
    <Signals>
        <Sig id="1" type="BOOLEAN" guid="11111111-0000-0000-0000-000000000001">One</Sig>
        <Sig id="2" type="BOOLEAN" guid="11111111-0000-0000-0000-000000000002">Two</Sig>
        <Sig id="4" type="INT32" guid="11111111-0000-0000-0000-000000000004">Four</Sig>
    </Signals>
    <Commands>
        <Cmd id="9" type="BOOLEAN" service="OPERATE" guid="22222222-0000-0000-0000-000000000009">Unused</Cmd>
    </Commands>
    <SignalSets/>
    <CommunicationServer><Channels>
        <Channel id="1" type="MB" name="A" guid="33333333-0000-0000-0000-000000000001">)" +
           channel1 + R"(</Channel>
        <Channel id="3" type="MB" name="B" guid="33333333-0000-0000-0000-000000000003">)" +
           channel3 + R"(</Channel>
    </Channels></CommunicationServer>
    <ServiceLogger><Settings/></ServiceLogger>
</Configuration>)";
}

// Rx and Tx wrap one reference to the given signal, with address 1, in a list of that direction.
std::string Rx(int id) {
    return "<Rx><Sig ref_id=\"" + std::to_string(id) + "\" addr=\"1\"/></Rx>";
}
std::string Tx(int id) {
    return "<Tx><Sig ref_id=\"" + std::to_string(id) + "\" addr=\"1\"/></Tx>";
}
// A Calc list refers to the signal with an action instead of an address.
std::string Calc(int id) {
    return "<Calc><Sig ref_id=\"" + std::to_string(id) + "\" action=\"connect\"/></Calc>";
}
// Builds a Reports block holding one report "R" whose list of the given direction refers to the
// signal.
std::string Report(const char* direction, int id) {
    return std::string("<Reports><Report name=\"R\"><Settings/><") + direction + "><Sig ref_id=\"" +
           std::to_string(id) + "\" addr=\"1\"/></" + direction + "></Report></Reports>";
}

// One pair of channel bodies, together with the answers expected for signal 1.
struct CarrierCase {
    const char* description;
    std::string channel1;
    std::string channel3;
    // Channel the signal 1 is indexed to; 0 for none.
    std::uint32_t carrier;
    // GetAllInfos' direction of the signal 1; 0 when it is not listed.
    std::int32_t direction;
};

TEST(ServiceChannelInfo, IndexAndEntityDirectionFollowWhoReceivesAndWhoSends) {
    // Read off the table, the index prefers a channel that receives signal 1 through Rx, Calc or
    // an Rx report, taking the later of two receivers; otherwise it takes the earlier of two
    // senders. The listed direction is 1 when some channel has the signal under Rx, 2 when some
    // channel has it under Tx and 3 for both. Otherwise the signal is not listed, and Calc and
    // report lists count toward neither.
    const std::vector<CarrierCase> cases{
        {"received by 3, sent by 1", Tx(1), Rx(1), 3, 3},
        {"received by 1, sent by 3", Rx(1), Tx(1), 1, 3},
        {"received by 1 and 3", Rx(1), Rx(1), 3, 1},
        {"sent by 1 and 3", Tx(1), Tx(1), 1, 3},
        {"sent by 3 only", Rx(2), Tx(1), 3, 2},
        {"received by 1 only", Rx(1), Rx(2), 1, 1},
        {"calculated by 1, received by 3", Calc(1) + Tx(2), Rx(1), 3, 1},
        {"calculated by 3 only", Tx(2), Calc(1) + Tx(2), 3, 0},
        {"Rx report of 1, sent by 3", Report("Rx", 1), Tx(1), 1, 2},
        {"Tx report of 1, received by 3", Report("Tx", 1), Rx(1), 3, 1},
        {"Tx reports of 1 and 3", Report("Tx", 1), Report("Tx", 1), 1, 0},
        {"used by no channel", Tx(2), Rx(2), 0, 0},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string user = dir.Write("user.xml", UserWithChannels(c.channel1, c.channel3));
        const auto service = CreateServiceConfig(ExampleStaticPath(), user, nullptr);
        const ChannelInfo info = service->GetChannelInfo(1);
        // Channel 1 is named A and channel 3 is named B; a signal carried by neither gets the
        // empty record.
        EXPECT_EQ(info.name, c.carrier == 1 ? "A" : c.carrier == 3 ? "B" : "");
        if (c.carrier != 0) {
            EXPECT_EQ(info.signalIds.count(1), 1U);
        }
        const auto infos = service->GetAllInfos();
        const auto listed = infos.find("11111111-0000-0000-0000-000000000001");
        if (c.direction == 0) {
            EXPECT_TRUE(listed == infos.end());
        } else {
            ASSERT_NE(listed, infos.end());
            EXPECT_EQ(listed->second, (EntityInfo{"One", c.direction, 1, 0, ""}));
        }
        // A command no channel uses is listed all the same; the static channel 100 carries 4.
        EXPECT_EQ(infos.at("22222222-0000-0000-0000-000000000009"),
                  (EntityInfo{"Unused", 2, 9, 1, ""}));
        EXPECT_EQ(infos.at("11111111-0000-0000-0000-000000000004").direction, 1);
        // Signal 4 is listed with direction 1 from the static channel 100's Rx list, yet that
        // channel gives it no entry in the index.
        EXPECT_EQ(service->GetChannelInfo(4), ChannelInfo{});
    }
}

// One edit of a sample file and the failure it must cause: the exception kind, the message ending
// or whole message, and the stored code.
struct FileError {
    const char* description;
    std::string pattern;
    std::string replacement;
    Raised kind;
    std::string ending;
    int code;
};

// Configuration errors are matched by their ending, because their messages begin with where they
// were raised. Standard exceptions carry a bare what() such as "stoul", which is compared whole.
// The stored code is compared in every case.
void ExpectFailure(const Testing::Failure& failure, const FileError& c) {
    EXPECT_EQ(failure.kind, c.kind) << failure.what;
    if (c.kind == Raised::Configuration) {
        EXPECT_TRUE(EndsWith(failure.what, c.ending)) << failure.what;
    } else {
        EXPECT_EQ(failure.what, c.ending);
    }
    EXPECT_EQ(failure.code, c.code);
}

// Each case edits one spot of the example static file and loads it with the unedited user file.
// Only some errors store a code: a duplicate service path stores DUPLICATE_SERVICE_PATH while a
// duplicate service name stores none. A MaxSkippedPings value that is not a number surfaces as
// stoul's std::invalid_argument.
TEST(ServiceStaticFile, ErrorsEndWithTheirMessageAndCode) {
    const std::vector<FileError> cases{
        {"no Monitor and no Logger", R"(<Monitor>[\s\S]*</StaticConfiguration>)",
         "</StaticConfiguration>", Raised::Configuration,
         "Required child nodes Logger Monitor not presence", untouchedCode},
        {"no Ping", R"(<Ping interval="5"/>)", "", Raised::Configuration,
         "Required child nodes Ping not presence", untouchedCode},
        {"empty ping interval", R"(interval="5")", R"(interval="")", Raised::Configuration,
         "Ping interval attribute is empty", untouchedCode},
        {"empty MaxSkippedPings", "<MaxSkippedPings>12</MaxSkippedPings>",
         "<MaxSkippedPings></MaxSkippedPings>", Raised::Configuration,
         "Max skiped pings setting is empty", MAX_SKIPPED_PINGS_EMPTY},
        {"MaxSkippedPings not a number", "<MaxSkippedPings>12", "<MaxSkippedPings>many",
         Raised::InvalidArgument, "stoul", untouchedCode},
        {"two services on one path", "<Path>/dev/zero</Path></Service>",
         "<Path>/dev/null</Path></Service>", Raised::Configuration, "Duplicate service path",
         DUPLICATE_SERVICE_PATH},
        {"two services of one name", R"(name="registry")", R"(name="config")",
         Raised::Configuration, "are not unique: Service[config] ", untouchedCode},
        {"a service without name", R"(name="registry")", "", Raised::Configuration,
         "are not unique: Service[] ", untouchedCode},
        {"two algorithm-block libraries on one path",
         "<Path>/dev/zero</Path>\n                <AlgoBlock",
         "<Path>/dev/null</Path>\n                <AlgoBlock", Raised::Configuration,
         "Duplicate algoblock library", DUPLICATE_ALGOBLOCK_LIBRARY},
        {"two blocks of one alias", ">FILTER<", ">ADD<", Raised::Configuration,
         "Duplicate algoblock alias", untouchedCode},
        {"TechProg without Libraries", R"(<TechProg>[\s\S]*</TechProg>)", "<TechProg/>",
         Raised::Configuration, "Required child nodes Libraries not presence", untouchedCode},
        {"two Logging blocks in a section", "</Config>", "<Logging/></Config>",
         Raised::Configuration, "are not unique: Logging[Logging] ", untouchedCode},
        {"Redundancy without DefaultActivity", R"(<DefaultActivity type="ACTIVE"/>)", "",
         Raised::Configuration, "Required child nodes DefaultActivity not presence", untouchedCode},
        {"lower-case activity", R"(type="ACTIVE")", R"(type="active")", Raised::Configuration,
         "Unknown ActivityState for Redundancy", untouchedCode},
        {"Archive without RpcServer", "<RpcServer>127.0.0.1:50056</RpcServer>", "",
         Raised::Configuration, "Required child nodes RpcServer not presence", untouchedCode},
        {"bad endpoint address", "127.0.0.1:50052", "256.1.1.1:50052", Raised::Configuration,
         "Incorrect ip address", untouchedCode},
        {"missing data folder", "<DataFolder>/tmp</DataFolder>",
         "<DataFolder>/no/such/folder</DataFolder>", Raised::Configuration,
         "Path /no/such/folder not found", untouchedCode},
        {"no LoggerManaging", "<LoggerManaging>127.0.0.1:50059</LoggerManaging>", "",
         Raised::Configuration, "Required child nodes LoggerManaging not presence", untouchedCode},
        {"no Channels", R"(<Channels>[\s\S]*</Channels>)", "", Raised::Configuration,
         "Required child nodes Channels not presence", untouchedCode},
        {"static channel with a user channel's id", R"(id="100")", R"(id="3")",
         Raised::Configuration, "Duplicate commserver channel", DUPLICATE_CHANNEL},
        {"static channel on a signal the user file lacks", R"(<Sig ref_id="4")",
         R"(<Sig ref_id="40")", Raised::Configuration,
         "Signal (ref_id = 40) is not in the global Signal section", untouchedCode},
        {"strategy cycle time missing", R"( cycle_time="20")", "", Raised::Configuration,
         "Strategy cyclic time is missing", untouchedCode},
        {"no root element", R"(<StaticConfiguration>[\s\S]*</StaticConfiguration>)", "<Other/>",
         Raised::Configuration, "The XML node of type StaticConfiguration is missing",
         untouchedCode},
        {"malformed XML", "</StaticConfiguration>", "", Raised::Configuration,
         "Incorrect XML format", untouchedCode},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        // Every case writes over the same static.xml, so no case sees another case's edit.
        const std::string path =
            dir.Write("static.xml", Edit(ExampleStatic(), c.pattern, c.replacement));
        ExpectFailure(FailToCreate(path, ExampleUserPath()), c);
    }
}

// A missing static or user file is reported with its full path and FILE_UNAVAILABLE.
TEST(ServiceStaticFile, MissingFilesAreNamedWithCode29) {
    const TempDir dir;
    const std::string missing = dir.Path("none.xml");
    const auto failure = FailToCreate(missing, ExampleUserPath());
    EXPECT_TRUE(EndsWith(failure.what, "File " + missing + " is missing or unavailable"))
        << failure.what;
    EXPECT_EQ(failure.code, FILE_UNAVAILABLE);
    const auto user = FailToCreate(ExampleStaticPath(), missing);
    EXPECT_TRUE(EndsWith(user.what, "File " + missing + " is missing or unavailable"));
    EXPECT_EQ(user.code, FILE_UNAVAILABLE);
}

// Removes the block from Archive through Redundancy, the TechProg section and the registry
// Settings, and adds an unknown element. The load then falls back to an empty archive endpoint, no
// archive logging, redundancy off and UNDEFINED, registry settings of false and 6, and no block
// libraries or programs.
TEST(ServiceStaticFile, OptionalPartsKeepTheirDefaults) {
    std::string trimmed = Edit(ExampleStatic(), R"(<Archive>[\s\S]*</Redundancy>)", "");
    trimmed = Edit(trimmed, R"(<TechProg>[\s\S]*</TechProg>)", "");
    trimmed = Edit(trimmed, R"(<Settings>\s*<UseEnchancedLogging>[\s\S]*?</Settings>)", "");
    // Skipped without a message.
    trimmed = Edit(trimmed, "<Monitor>", "<Unknown><Whatever/></Unknown><Monitor>");
    // The user file's chains need the blocks the static file no longer offers.
    const std::string user = Edit(ExampleUser(), R"(<TechProg>[\s\S]*</TechProg>)", "");
    const TempDir dir;
    const auto service =
        CreateServiceConfig(dir.Write("static.xml", trimmed), dir.Write("user.xml", user), nullptr);
    EXPECT_EQ(service->GetServerConfig("Archive"), GrpcConfig{});
    EXPECT_TRUE(service->GetLoggingConfig("Archive").empty());
    EXPECT_TRUE(service->GetCsRedundancyConfig() ==
                (CsRedundancyConfig{false, ActivityState::UNDEFINED}));
    EXPECT_TRUE(service->GetRegistrySettings() == (RegistrySettings{false, 6}));
    EXPECT_TRUE(service->GetAlgoBlockLibraries().paths.empty());
    EXPECT_TRUE(service->GetTechProgs().empty());
}

// Only "1" turns UseEnchancedLogging on; "true" reads as off and raises no error.
TEST(ServiceStaticFile, RegistryWordsAreComparedExactly) {
    const TempDir dir;
    const std::string path =
        dir.Write("static.xml",
                  Edit(ExampleStatic(), "<UseEnchancedLogging>1<", "<UseEnchancedLogging>true<"));
    EXPECT_FALSE(CreateServiceConfig(path, ExampleUserPath(), nullptr)
                     ->GetRegistrySettings()
                     .UseEnchancedLogging);
}

// Uses the same scheme for the user file, loaded with the unedited static file. A cycle time of
// 4294967296 is 2^32 and 4294967546 is 2^32 + 250, which cut to 32 bits would read as 0 and 250;
// both raise std::out_of_range instead. An empty format raises stoi's std::invalid_argument.
// Malformed XML stores INCORRECT_XML_FORMAT here, unlike in the static file.
TEST(ServiceUserFile, ErrorsEndWithTheirMessageAndCode) {
    const std::vector<FileError> cases{
        {"no ServiceLogger", R"(<ServiceLogger>[\s\S]*</ServiceLogger>)", "", Raised::Configuration,
         "Required child nodes ServiceLogger not presence", untouchedCode},
        {"ServiceLogger without Settings", R"(<Settings>\s*<Sources>[\s\S]*</Settings>)", "",
         Raised::Configuration, "Required child nodes Settings not presence", untouchedCode},
        {"no CommunicationServer", R"(<CommunicationServer>[\s\S]*</CommunicationServer>)", "",
         Raised::Configuration, "Required child nodes CommunicationServer not presence",
         untouchedCode},
        {"no version", R"( version="3.1")", "", Raised::Configuration,
         "Configuration version is missing", untouchedCode},
        {"newer minor format", R"(format="1.44.0")", R"(format="1.45.0")", Raised::Configuration,
         "XSD scheme minor version < XML config minor version", untouchedCode},
        {"other major format", R"(format="1.44.0")", R"(format="2.44.0")", Raised::Configuration,
         "XSD scheme major version != XML config major version", untouchedCode},
        {"empty format", R"(format="1.44.0")", R"(format="")", Raised::InvalidArgument, "stoi",
         untouchedCode},
        {"two global signals of one id", R"(<Sig id="2")", R"(<Sig id="1")", Raised::Configuration,
         "Duplicate signal id", DUPLICATE_SIGNAL_ID},
        {"two sections of one name", "</Configuration>",
         "<ServiceLogger><Settings/></ServiceLogger></Configuration>", Raised::Configuration,
         "are not unique: ServiceLogger[ServiceLogger] ", untouchedCode},
        {"TechProg without a chain", R"(<TechProg>[\s\S]*</TechProg>)", "<TechProg/>",
         Raised::Configuration, "Required child nodes AlgoBlockChain not presence", untouchedCode},
        {"chain item of no registered block", "<FILTER/>", "<Filter/>", Raised::Configuration,
         "Unknown algoblock Filter", untouchedCode},
        {"cycle time 0", R"(cycle_time="250")", R"(cycle_time="0")", Raised::Configuration,
         "TechProg cycle time is missing", untouchedCode},
        {"cycle time beyond 32 bits", R"(cycle_time="250")", R"(cycle_time="4294967296")",
         Raised::OutOfRange, "stoul", untouchedCode},
        {"cycle time that narrows to a small one", R"(cycle_time="250")",
         R"(cycle_time="4294967546")", Raised::OutOfRange, "stoul", untouchedCode},
        {"empty sig_src", R"(<In sig_src="2"/>)", R"(<In sig_src=""/>)", Raised::Configuration,
         "Signal sourse attribute is empty", SIGNAL_SOURCE_EMPTY},
        {"sig_src not a number", R"(<In sig_src="2"/>)", R"(<In sig_src="two"/>)",
         Raised::InvalidArgument, "stoul", untouchedCode},
        {"empty sig_dst", R"(<Out sig_dst="3"/>)", R"(<Out sig_dst=""/>)", Raised::Configuration,
         "Signal destination attribute is empty", SIGNAL_DESTINATION_EMPTY},
        {"two sources of one name", R"(name="archive")", R"(name="commserver")",
         Raised::Configuration, "are not unique: Source[commserver] ", untouchedCode},
        {"source without Severity", "<Severity>INFO</Severity></Source>", "</Source>",
         Raised::Configuration, "Node with name 'Severity' does not exist", untouchedCode},
        {"empty archive time limit", "<TimeLimit>30</TimeLimit>", "<TimeLimit></TimeLimit>",
         Raised::Configuration, "Archive time limit is empty", ARCHIVE_TIME_LIMIT_EMPTY},
        {"empty archive size limit", "<SizeLimit>2048</SizeLimit>", "<SizeLimit/>",
         Raised::Configuration, "Archive size limit is empty", ARCHIVE_SIZE_LIMIT_EMPTY},
        {"two DataBase blocks", "</Archive>", "<DataBase/></Archive>", Raised::Configuration,
         "are not unique: DataBase[DataBase] ", untouchedCode},
        {"malformed XML", "</Configuration>", "", Raised::Configuration, "Incorrect XML format",
         INCORRECT_XML_FORMAT},
    };
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        const std::string path =
            dir.Write("user.xml", Edit(ExampleUser(), c.pattern, c.replacement));
        ExpectFailure(FailToCreate(ExampleStaticPath(), path), c);
    }
}

// These edits load without error. An In without sig_src and an Out without sig_dst add nothing, so
// ADD's inputs become 1, 7 and 8. Of the new inputs only 8, whose upd is -2, joins the second
// list; 7, with upd "x", does not. A capitalised role with its text removed leaves the first
// shared resource with an empty name and all zeros. Enabled "true" reads as off, and a Port of
// "abc" reads as 0.
TEST(ServiceUserFile, ChainInputsSharedSetsAndArchiveWords) {
    std::string user = Edit(ExampleUser(), R"(<In sig_src="2"/>)",
                            R"(<In sig_src="7" upd="x"/><In upd="1"/><In sig_src="8" upd="-2"/>)");
    user = Edit(user, R"(<Out sig_dst="4"/>)", R"(<Out/><Out sig_dst="4"/>)");
    user = Edit(user, R"(role="consumer">Feeder)", R"(role="Consumer">)");
    user = Edit(user, "<Enabled>1</Enabled>", "<Enabled>true</Enabled>");
    user = Edit(user, "<Port>5432</Port>", "<Port>abc</Port>");
    // Only the optional sections are left out of TechProg: a chain with a nameless item set.
    const TempDir dir;
    const auto service =
        CreateServiceConfig(ExampleStaticPath(), dir.Write("user.xml", user), nullptr);
    const auto programs = service->GetTechProgs();
    ASSERT_EQ(programs.size(), 2U);
    EXPECT_EQ(programs[0].items[0], (ChainItemInfo{"ADD", {1, 7, 8}, {1, 8}, {3}}));
    EXPECT_EQ(programs[0].items[1], (ChainItemInfo{"LIMIT", {3}, {}, {4}}));
    EXPECT_EQ(service->GetTechProgSharedResources()[0], (SharedResource{"", 0, 0, 0}));
    EXPECT_FALSE(service->GetCsArchiveConfig().Enabled);
    EXPECT_EQ(service->GetCsExternalArchiveConfig().Port, 0);
}

// TechProg, Archive and the format may all be left out: the format then reads as empty and the
// archive settings take the default record.
TEST(ServiceUserFile, SectionsBeyondTheRequiredOnesAreOptional) {
    std::string user = Edit(ExampleUser(), R"(<TechProg>[\s\S]*</TechProg>)", "");
    user = Edit(user, R"(<Archive>[\s\S]*</Archive>)", "");
    user = Edit(user, R"( format="1.44.0")", "");
    const TempDir dir;
    const auto service =
        CreateServiceConfig(ExampleStaticPath(), dir.Write("user.xml", user), nullptr);
    EXPECT_EQ(service->GetConfigVersion(), (ConfigVersion{"3.1", "", "0007"}));
    EXPECT_TRUE(service->GetTechProgs().empty());
    EXPECT_EQ(service->GetCsArchiveConfig(), CsArchiveConfig{});
}

// Accepted formats have major 1 and a minor of at most 44, whatever follows, so "1.0" and "1"
// pass. Minor 45 and majors 0 and 2 make the load fail with a configuration error.
TEST(ServiceUserFile, FormatIsCheckedAgainstTheBuiltInMajorAndMinor) {
    struct Case {
        const char* format;
        bool accepted;
    };
    const std::vector<Case> cases{{"1.44.0", true},  {"1.43.9", true}, {"1.44.17", true},
                                  {"1.0", true},     {"1", true},      {"1.45.0", false},
                                  {"2.44.0", false}, {"0.44.0", false}};
    const TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const std::string user = dir.Write(
            "user.xml",
            Edit(ExampleUser(), R"(format="1.44.0")", std::string("format=\"") + c.format + "\""));
        if (c.accepted) {
            EXPECT_EQ(
                CreateServiceConfig(ExampleStaticPath(), user, nullptr)->GetConfigVersion().format,
                c.format);
        } else {
            EXPECT_EQ(FailToCreate(ExampleStaticPath(), user).kind, Raised::Configuration);
        }
    }
}

}  // namespace
}  // namespace Korvel::Config
